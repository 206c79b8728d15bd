/*
 * Reads a RIFF record file that holds one video stream, or video plus audio. Open sets up the
 * stdio stream. ReadLayout then finds the movi list and fills the codec description. It turns the
 * idx1 index into a table of key-frame file offsets whose count is the builder's Seconds(), or
 * falls back to WalkChunks, and keeps the codec header of the first video chunk. Header and index
 * reads use pread at given offsets; ReadFrame reads chunks in turn from the stream, and the seek
 * functions place the stream at key-table offsets, with m_dwCurPos following its offset.
 */
#include "records/recfile/rec_file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "maker/streva/media_blocks.h"
#include "platform/files/file_api.h"
#include "records/recfile/rec_key_table.h"

namespace {

constexpr uint32_t kOneStreamHeader = 5672;
constexpr uint32_t kTwoStreamHeader = 9896;
constexpr uint32_t kOneStreamMovi = 5668;  // fixed position of the "movi" code
constexpr uint32_t kTwoStreamMovi = 9892;
// An index entry is 16 bytes: the chunk code at 0, the flags at 4, and the chunk's offset from the
// movi code at 8.
constexpr uint32_t kIndexEntry = 16;
constexpr uint32_t kKeyFlag = 0x10;
constexpr uint32_t kKeyTableSpare = 100;
constexpr size_t kStreamBuffer = 64 * 1024;
constexpr size_t kWaveFormatTag = 4420;  // the audio stream's WAVEFORMATEX
constexpr uint16_t kWaveMuLaw = 7;

// Little-endian, so the bytes 01 02 00 00 read as 513.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool IsCode(const uint8_t* p, const char* code) { return std::memcmp(p, code, 4) == 0; }

bool StartsWithStartCode(const BYTE* f) { return f[0] == 0 && f[1] == 0 && f[2] == 0 && f[3] == 1; }

}  // namespace

CRecFileReader::CRecFileReader() = default;

CRecFileReader::~CRecFileReader() { Reset(); }

int CRecFileReader::Open(const char* pszFileName) {
  m_dwFirstChunkPos = 0;
  m_dwLastIndexOffset = 0;
  // A file that is already open is closed first, which also drops its key table.
  if (m_pFile) Close();
  if (!pszFileName) return 0;
  m_strFileName = pszFileName;
  std::memset(m_szVideoCodec, 0, sizeof m_szVideoCodec);
  m_dwWidth = m_dwHeight = m_dwFrameRate = m_dwVideoBitRate = 0;
  std::memset(m_byCodecHeader, 0, sizeof m_byCodecHeader);
  m_nCodecHeaderLen = 0;
  std::memset(m_szAudioCodec, 0, sizeof m_szAudioCodec);
  m_dwSampleRate = m_dwBitsPerSample = m_dwChannels = m_dwAudioFixed = m_dwAudioBitRate = 0;
  m_dwVideoChunks = m_dwAudioChunks = 0;
  m_bIndexed = false;

  m_pFile = fileapi::OpenDataFile(m_strFileName, fileapi::kAnyDataFileSize);
  if (!m_pFile) {
    m_strFileName.clear();
    return 0;
  }
  // A 64 KiB full buffer for the sequential chunk reads of ReadFrame.
  std::setvbuf(m_pFile, nullptr, _IOFBF, kStreamBuffer);
  if (!ReadLayout()) {
    Close();
    return 0;
  }
  return 1;
}

bool CRecFileReader::ReadLayout() {
  uint8_t header[kTwoStreamHeader];
  uint32_t moviPos = 0;
  uint32_t moviSize = 0;
  uint32_t firstVideoPos = 0;
  if (!ReadHeader(header, moviPos, moviSize)) return false;
  m_dwMoviPos = moviPos;
  m_dwDataStart = moviPos;
  m_dwDataEnd = moviPos + moviSize;
  m_dwCurPos = moviPos;
  ReadDescription(header);
  // The default rate must be set before ReadIndex, whose key-table builder is made with
  // m_dwFrameRate.
  if (m_dwFrameRate == 0) m_dwFrameRate = kRecDefaultFrameRate;
  // kIncomplete means there is no usable index, so the chunks are walked instead; kRefused fails
  // the open.
  switch (ReadIndex(moviPos, firstVideoPos)) {
    case IndexState::kRead: m_bIndexed = true; break;
    case IndexState::kIncomplete:
      if (!WalkChunks(moviPos, firstVideoPos)) return false;
      break;
    case IndexState::kRefused: return false;
  }
  if (!ReadCodecHeader(firstVideoPos)) return false;

  m_dwDataStart = moviPos + 4;  // from here on: the first chunk header
  // The stdio stream is placed only here; until now every read went through pread, which leaves
  // the file offset alone.
  if (!SeekTo(m_dwDataStart)) return false;
  m_dwFirstChunkPos = m_dwDataStart;
  return true;
}

bool CRecFileReader::ReadAt(uint64_t pos, void* buffer, size_t length) {
  return ReadUpTo(pos, buffer, length) == length;
}

size_t CRecFileReader::ReadUpTo(uint64_t pos, void* buffer, size_t length) {
  const int fd = fileno(m_pFile);
  auto* out = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  while (got < length) {
    // pread reads at an absolute offset. An interrupted call is retried, and end of file or an
    // error ends the loop with a short count.
    const ssize_t n = ::pread(fd, out + got, length - got, static_cast<off_t>(pos + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

bool CRecFileReader::ReadHeader(uint8_t* header, uint32_t& moviPos, uint32_t& moviSize) {
  // The first 88 bytes are enough for the stream count at 56, which decides how long the whole
  // header is.
  if (!ReadAt(0, header, 88)) return false;
  const uint32_t streams = U32(header + 56);
  uint32_t headerSize = 0;
  uint32_t fixedMovi = 0;
  uint32_t candidate = 0;
  if (streams == 2) {
    m_byMediaMask = kRecMediaVideoAudio;
    headerSize = kTwoStreamHeader;
    fixedMovi = kTwoStreamMovi;
    candidate = U32(header + 16) + 16;
  } else if (streams == 1) {
    m_byMediaMask = kRecMediaVideo;
    headerSize = kOneStreamHeader;
    fixedMovi = kOneStreamMovi;
    candidate = U32(header + 4) + 4;
  } else {
    return false;
  }
  if (!ReadAt(0, header, headerSize)) return false;

  // The header-size candidate is taken only where the "movi" code really
  // stands: a one-stream file's RIFF size plus 4 is its own length, which for
  // files of about 9.9 to 19.8 KB would point at the end of the file.
  moviPos = fixedMovi;
  // The list's size lies in the 4 bytes before its code, for example at 5664 for a one-stream
  // file.
  moviSize = U32(header + fixedMovi - 4);
  if (candidate >= kRecMoviCandidateLow && candidate <= kRecMoviCandidateHigh && candidate != fixedMovi) {
    uint8_t list[8];
    // Reads the size and code of the list the candidate points at; the candidate is taken only
    // when that code is movi.
    if (ReadAt(candidate - 4, list, sizeof list) && IsCode(list + 4, "movi")) {
      moviPos = candidate;
      moviSize = U32(list);
    }
  }
  return true;
}

void CRecFileReader::ReadDescription(const uint8_t* header) {
  // XVID at byte 112 selects MPEG-4; any other value selects H.264.
  std::strcpy(m_szVideoCodec, IsCode(header + 112, "XVID") ? "MP4V" : "H264");
  m_dwWidth = U32(header + 64);
  m_dwHeight = U32(header + 68);
  // The field at 36 is multiplied by 8 to give bits per second.
  m_dwVideoBitRate = U32(header + 36) * 8;
  m_dwFrameRate = U32(header + 132);
  if (m_byMediaMask != kRecMediaVideoAudio) return;
  m_dwAudioFixed = 8;
  if (U32(header + 4360) == 1) {
    std::strcpy(m_szAudioCodec, "G711");
    // The recorder keeps the law in the wave format (7 mu-law, else A-law); it
    // goes behind the name, which peers read up to its zero.
    if (U16(header + kWaveFormatTag) == kWaveMuLaw) m_szAudioCodec[5] = 'U';
    m_dwSampleRate = 8000;
    m_dwBitsPerSample = 16;
    m_dwChannels = 1;
    m_dwAudioBitRate = 64000;
  } else {
    std::strcpy(m_szAudioCodec, "AAC");
    m_dwSampleRate = U32(header + 4424);
    m_dwChannels = U16(header + 4422);
    // AAC takes the rate at 4424 and the channels at 4422, and derives the rest from them: 2
    // channels at 44100 give 16 bits per sample and 88200.
    m_dwBitsPerSample = m_dwChannels * 8;
    m_dwAudioBitRate = m_dwChannels * m_dwSampleRate;
  }
}

uint64_t CRecFileReader::FileLength() {
  struct stat st {};
  // Returns 0 when fstat fails, which makes any index look too long, so it counts as no index.
  if (::fstat(fileno(m_pFile), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

CRecFileReader::IndexState CRecFileReader::ReadIndex(uint32_t moviPos, uint32_t& firstVideoPos) {
  uint8_t head[8];
  if (!ReadAt(m_dwDataEnd, head, sizeof head) || !IsCode(head, "idx1")) return IndexState::kIncomplete;
  const uint32_t indexLength = U32(head + 4);
  // The index must lie inside the file: its length field never drives more
  // work or memory than the file holds. One cut short is no index.
  const uint64_t indexStart = static_cast<uint64_t>(m_dwDataEnd) + 8;
  // The sum is 64-bit, so a huge length field cannot wrap past the file length.
  if (indexStart + indexLength > FileLength()) return IndexState::kIncomplete;
  // A remainder of less than 16 bytes is ignored.
  const uint32_t entries = indexLength / kIndexEntry;

  // One walk in blocks.
  RecKeyTableBuilder keys(m_dwFrameRate);
  uint32_t audioChunks = 0;
  const uint32_t videoCode = U32(reinterpret_cast<const uint8_t*>("00dc"));
  const uint32_t audioCode = U32(reinterpret_cast<const uint8_t*>("01wb"));
  constexpr uint32_t kBlockEntries = 16384;
  // Entries are read 16384 at a time into a 256 KiB block; if the block cannot be allocated, the
  // result is kRefused.
  const std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kBlockEntries * kIndexEntry]);
  if (!block) return IndexState::kRefused;
  for (uint32_t done = 0; done < entries;) {
    const uint32_t count = std::min(kBlockEntries, entries - done);
    if (!ReadAt(indexStart + static_cast<uint64_t>(done) * kIndexEntry, block.get(), count * kIndexEntry)) {
      return IndexState::kIncomplete;
    }
    for (const uint8_t* entry = block.get(); entry < block.get() + count * kIndexEntry; entry += kIndexEntry) {
      const uint32_t code = U32(entry);
      if (code == videoCode) {
        // A video chunk is key only when its flags word equals 0x10 exactly; its file offset is
        // the movi code's position plus the entry's offset.
        if (!keys.AddVideo(moviPos + U32(entry + 8), U32(entry + 4) == kKeyFlag)) return IndexState::kRefused;
      } else if (code == audioCode) {
        ++audioChunks;
      }
    }
    done += count;
    // The last entry's offset, of whatever chunk kind, marks the end that GetPosRatio measures
    // against.
    if (done == entries) m_dwLastIndexOffset = U32(block.get() + static_cast<size_t>(count - 1) * kIndexEntry + 8);
  }
  m_dwAudioChunks = audioChunks;
  firstVideoPos = keys.FirstVideoPos();
  return KeepKeyTable(keys) ? IndexState::kRead : IndexState::kRefused;
}

bool CRecFileReader::KeepKeyTable(const RecKeyTableBuilder& keys) {
  m_dwVideoChunks = keys.VideoChunks();
  // A file with no video chunk keeps no key table and fails.
  if (m_dwVideoChunks == 0) return false;
  m_pKeyTable = keys.Build(kKeyTableSpare);
  if (!m_pKeyTable) return false;
  m_dwKeyCount = keys.Seconds();
  return true;
}

bool CRecFileReader::ReadCodecHeader(uint32_t firstVideoPos) {
  // The payload follows the chunk's 8-byte code and length.
  const uint32_t payload = firstVideoPos + 8;
  if (std::strcmp(m_szVideoCodec, "H264") == 0) {
    uint8_t start[256];
    if (!ReadAt(payload, start, sizeof start)) return false;
    static const uint8_t kPattern[6] = {0x00, 0x00, 0x00, 0x01, 0x28, 0xCE};
    // Without the pattern, the length depends on the width: 114 bytes from 704 pixels wide, 86
    // below that.
    int length = m_dwWidth >= 704 ? 114 : 86;
    // p stops at 249 so the 6-byte pattern stays inside the 256 bytes read. A match at 60 gives 68
    // bytes: the pattern and the two bytes after it.
    for (int p = 0; p <= 249; ++p) {
      if (std::memcmp(start + p, kPattern, sizeof kPattern) == 0) {
        length = p + 8;
        break;
      }
    }
    m_nCodecHeaderLen = length;
    std::memcpy(m_byCodecHeader, start, length < 256 ? length : 256);
    return true;
  }
  // MPEG-4: the stream headers in front of the first picture. Files of the
  // maker's cameras start with a VO code 00 00 01 01 at 0 (18 bytes of headers)
  // or at 10 (29 bytes). Other encoders write VOS, VO (00 00 01 00) and VOL
  // headers of other lengths: the headers are then what stands in front of the
  // first group-of-VOP or VOP header, when a VOL is among them.
  uint8_t start[sizeof m_byCodecHeader];
  uint8_t lengthField[4];
  if (!ReadAt(firstVideoPos + 4, lengthField, sizeof lengthField)) return false;
  // The chunk's length word limits the bytes searched for headers, but at least 29 bytes are read
  // so that positions 0 and 10 can be checked.
  const size_t available = std::min<size_t>(sizeof start, U32(lengthField));
  const size_t got = ReadUpTo(payload, start, std::max<size_t>(available, 29));
  if (got < 29) return false;
  const size_t headers = mediablocks::Mpeg4HeaderLength(start, std::min(got, available));
  static const uint8_t kVoStart[4] = {0x00, 0x00, 0x01, 0x01};
  size_t length = 0;
  if (std::memcmp(start, kVoStart, 4) == 0) {
    length = 18;
  } else if (std::memcmp(start + 10, kVoStart, 4) == 0) {
    length = 29;
  }
  if (headers > length) length = headers;  // longer headers than the maker's are kept whole
  if (length == 0) return false;
  m_nCodecHeaderLen = static_cast<int>(length);
  std::memcpy(m_byCodecHeader, start, std::min(length, got));
  return true;
}

int CRecFileReader::Close() {
  // Keeps the media description; only the name, the key table and the stream are dropped, and the
  // result is always 1.
  m_strFileName.clear();
  m_pKeyTable.reset();
  m_dwKeyCount = 0;
  if (m_pFile) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
  return 1;
}

int CRecFileReader::Reset() {
  // Also clears the two positions that GetPosRatio measures with.
  m_dwFirstChunkPos = 0;
  m_dwLastIndexOffset = 0;
  return Close();
}

int CRecFileReader::GetMediaInfo(BYTE* pMediaMask, VideoParam* pVideo, AudioParam* pAudio) const {
  if (pMediaMask) *pMediaMask = m_byMediaMask;
  if (pVideo) {
    std::memset(pVideo, 0, sizeof *pVideo);
    // The whole 256-byte name is copied, so a mu-law 'U' stored behind the name's zero reaches the
    // caller.
    std::memcpy(pVideo->szCodec, m_szVideoCodec, sizeof m_szVideoCodec);
    pVideo->dwWidth = m_dwWidth;
    pVideo->dwHeight = m_dwHeight;
    pVideo->dwFrameRate = m_dwFrameRate;
    pVideo->dwBitRate = m_dwVideoBitRate;
    if (m_nCodecHeaderLen >= 1 && m_nCodecHeaderLen <= 256) {
      std::memcpy(pVideo->byCodecHeader, m_byCodecHeader, static_cast<size_t>(m_nCodecHeaderLen));
    }
    pVideo->nCodecHeaderLen = m_nCodecHeaderLen;
  }
  if (pAudio) {
    std::memset(pAudio, 0, sizeof *pAudio);
    std::memcpy(pAudio->szCodec, m_szAudioCodec, sizeof m_szAudioCodec);
    pAudio->dwSampleRate = m_dwSampleRate;
    pAudio->dwBitsPerSample = m_dwBitsPerSample;
    pAudio->dwChannels = m_dwChannels;
    pAudio->dwFixed = m_dwAudioFixed;
    pAudio->dwBitRate = m_dwAudioBitRate;
  }
  // Always 0, whether or not a file is open.
  return 0;
}

int CRecFileReader::ReadFrame(BYTE* pBuf, int nBufSize, int* pbVideo, int* pbKey) {
  if (!m_pFile) return -1;
  // Returns -1 with no file, -2 at the data end, and -3 for a frame over kRecMaxFrameSize, over
  // the buffer, or with no buffer. Returns 0 for a short read or an unknown chunk, and otherwise
  // the payload length.
  if (m_dwCurPos >= m_dwDataEnd) return -2;
  uint8_t head[8];
  if (std::fread(head, 1, sizeof head, m_pFile) != sizeof head) return 0;
  m_dwCurPos += 8;
  const uint32_t length = U32(head + 4);
  if (length > static_cast<uint32_t>(kRecMaxFrameSize)) return -3;
  if (!pBuf || nBufSize < 0 || length > static_cast<uint32_t>(nBufSize)) return -3;
  if (length > 0 && std::fread(pBuf, 1, length, m_pFile) != length) return 0;
  m_dwCurPos += length;
  const int len = static_cast<int>(length);
  int video = 0;
  int key = 0;
  if (IsCode(head, "00dc")) {
    video = 1;
    key = IsKeyFrame(pBuf, len);
  } else if (IsCode(head, "01wb")) {
    // Audio chunks always count as key.
    key = 1;
  } else {
    // An unknown chunk's payload has already been read and m_dwCurPos moved past it, so the next
    // call reads the following chunk.
    return 0;
  }
  if (pbVideo) *pbVideo = video;
  if (pbKey) *pbKey = key;
  return len;
}

bool CRecFileReader::IsMpeg4KeyFrame(const BYTE* f, int nLen) {
  // A VOP start (00 00 01 B6) whose coding type (top two bits) is I, at the
  // start or after the maker's VOL header; or the first VOP behind other stream
  // and group-of-VOP headers.
  if (nLen >= 5 && f[3] == 0xB6 && (f[4] & 0xC0) == 0) return true;
  if (nLen >= 23 && f[3] == 0x01 && f[21] == 0xB6 && (f[22] & 0xC0) == 0) return true;
  return nLen > 0 && mediablocks::IsKeyFrame(AV_CODEC_ID_MPEG4, f, static_cast<size_t>(nLen));
}

bool CRecFileReader::IsKeyFrame(const BYTE* pFrame, int nLen) const {
  // Only the MP4V name starts with M; every other codec goes to the H.264 test.
  return m_szVideoCodec[0] == 'M' ? IsMpeg4KeyFrame(pFrame, nLen) : IsH264KeyFrame(pFrame, nLen) != 0;
}

int CRecFileReader::IsH264KeyFrame(const BYTE* pFrame, int nLen) {
  if (!pFrame || nLen < 7 || !StartsWithStartCode(pFrame)) return 0;
  const int type = pFrame[4] & 0x1F;
  // NAL types 5, 7 and 8 count as key, and type 1 only when its next byte passes one of three bit
  // tests. Frames under 7 bytes or without a 4-byte start code are never key.
  if (type == 7 || type == 8 || type == 5) return 1;
  if (type == 1) {
    const BYTE b = pFrame[5];
    return ((b & 0xB0) == 0xB0 || b == 0x88 || (b & 0x4C) == 0x4C) ? 1 : 0;
  }
  return 0;
}

int IsH264KeyNal(const BYTE* pFrame, int nLen) {
  if (!pFrame || nLen < 7 || !StartsWithStartCode(pFrame)) return 0;
  const int type = pFrame[4] & 0x1F;
  // Unlike IsH264KeyFrame, every type from 5 to 8 counts, and type 1 is not tested.
  return type >= 5 && type <= 8 ? 1 : 0;
}

bool CRecFileReader::SeekTo(uint32_t pos) {
  // m_dwCurPos changes only when the seek succeeds.
  if (::fseeko(m_pFile, static_cast<off_t>(pos), SEEK_SET) != 0) return false;
  m_dwCurPos = pos;
  return true;
}

int CRecFileReader::SeekKeyFrame(DWORD n) {
  // n is a key-table index; the seek's own result is not reported.
  if (!m_pFile || n >= m_dwKeyCount) return -1;
  if (!m_pKeyTable) return -2;
  SeekTo(m_pKeyTable[n]);
  return 0;
}

int CRecFileReader::SeekNextKeyFrame() {
  if (!m_pFile) return -1;
  if (m_dwCurPos >= m_dwDataEnd) return -2;
  if (!m_pKeyTable) return -3;
  for (DWORD i = 0; i < m_dwKeyCount; ++i) {
    // Finds the first key offset strictly after the current position by a linear scan; returns -4
    // when there is none.
    if (m_pKeyTable[i] > m_dwCurPos) {
      SeekTo(m_pKeyTable[i]);
      return 0;
    }
  }
  return -4;
}

double CRecFileReader::GetPosRatio() {
  if (!m_pFile || m_dwLastIndexOffset == 0) return 0.0;
  const uint32_t endPos = m_dwLastIndexOffset + m_dwMoviPos;
  const double span = static_cast<double>(endPos) - static_cast<double>(m_dwFirstChunkPos);
  if (span <= 0.0) return 0.0;  // nothing to measure against; never a division by zero
  // With the first chunk at 5672, the movi code at 5668 and a last index offset of 1000004, the
  // span is 1000000, and m_dwCurPos 505671 gives 0.5.
  const double ratio = (static_cast<double>(m_dwCurPos) + 1.0 - static_cast<double>(m_dwFirstChunkPos)) / span;
  return ratio > 0.0 ? ratio : 0.0;
}

int CRecFileReader::SeekToDataStart() {
  if (!m_pFile) return 0;
  SeekTo(m_dwDataStart);
  return 1;
}

int CRecFileReader::SeekToDataEnd() {
  if (!m_pFile) return 0;
  SeekTo(m_dwDataEnd);
  return 1;
}

int CRecFileReader::SeekKeyFrameBetween(int a, int b) {
  if (!m_pFile) return -1;
  if (m_dwCurPos >= m_dwDataEnd) return -2;
  if (!m_pKeyTable) return -3;
  const int64_t k = m_dwKeyCount;
  // Returns 1 without moving when either index is outside 1 to count - 1, or when both give the
  // same offset; a is used only for this test.
  if (a < 1 || a >= k || b < 1 || b >= k || m_pKeyTable[a] == m_pKeyTable[b]) return 1;
  // Moves only forward, to b's offset.
  if (m_dwCurPos < m_pKeyTable[b]) SeekTo(m_pKeyTable[b]);
  return 0;
}

int CRecFileReader::GetKeyIndex() const {
  if (!m_pKeyTable) return -1;
  for (DWORD i = 0; i < m_dwKeyCount; ++i) {
    // Several seconds can share one key frame, so this steps back to the first of them. For a
    // table 100, 100, 100, 500 at position 100, it gives 0.
    if (m_pKeyTable[i] >= m_dwCurPos) {
      while (i > 0 && m_pKeyTable[i - 1] == m_pKeyTable[i]) --i;
      return static_cast<int>(i);
    }
  }
  return -1;
}

int CRecFileReader::SeekPrevKeyFrame() {
  if (!m_pFile) return -1;
  if (m_dwCurPos <= m_dwDataStart) return -2;
  if (!m_pKeyTable) return 0;
  // Scans from the last entry down to index 1 for the last offset before the current position;
  // returns 0 whether or not one was found.
  for (DWORD i = m_dwKeyCount; i-- > 1;) {
    if (m_pKeyTable[i] < m_dwCurPos) {
      SeekTo(m_pKeyTable[i]);
      break;
    }
  }
  return 0;
}
