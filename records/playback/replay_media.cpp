/*
 * Copies, compares and Base64-encodes the record files' video and audio description blocks, builds
 * and reads the 16-byte relay frame header with its time in milliseconds at byte 8, splits NVR
 * packets and frame times, and reads an NVR's media parameters from XML. The functions share no
 * state. The copy functions zero the whole target first, so a null source leaves an empty block
 * that IsPresent reports as absent.
 */
#include "records/playback/replay_media.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/text/base64.h"
#include "platform/text/bounded_xml.h"

namespace replaymedia {

namespace {

constexpr int kParamTextSize = 5120;

// Compares at most the whole 256-byte arrays and stops at the first zero.
bool SameName(const char (&a)[256], const char (&b)[256]) { return strncmp(a, b, sizeof(a)) == 0; }

}  // namespace

bool IsPresent(const VideoParam& video) { return video.szCodec[0] != '\0'; }
bool IsPresent(const AudioParam& audio) { return audio.szCodec[0] != '\0'; }

void CopyVideoParam(const VideoParam* from, VideoParam* to) {
  std::memset(to, 0, sizeof(*to));
  if (!from) return;
  // At most 255 bytes are copied, so the zero left by memset in the last byte always ends the
  // name.
  std::memcpy(to->szCodec, from->szCodec, sizeof(to->szCodec) - 1);
  to->dwWidth = from->dwWidth;
  to->dwHeight = from->dwHeight;
  to->dwReserved = 0;
  to->dwFrameRate = from->dwFrameRate;
  to->dwBitRate = from->dwBitRate;
  // The length word comes from a peer: the bytes copied stay inside the block.
  const int32_t stated = from->nCodecHeaderLen;
  // A stated length of -5 becomes 0, and one of 300 becomes 256, the size of byCodecHeader.
  const int32_t length = std::clamp<int32_t>(stated, 0, static_cast<int32_t>(sizeof(to->byCodecHeader)));
  std::memcpy(to->byCodecHeader, from->byCodecHeader, static_cast<size_t>(length));
  to->nCodecHeaderLen = length;
}

void CopyAudioParam(const AudioParam* from, AudioParam* to) {
  std::memset(to, 0, sizeof(*to));
  if (!from) return;
  std::memcpy(to->szCodec, from->szCodec, sizeof(to->szCodec) - 1);
  to->dwSampleRate = from->dwSampleRate;
  to->dwBitsPerSample = from->dwBitsPerSample;
  to->dwChannels = from->dwChannels;
  to->dwFixed = from->dwFixed;
  to->dwBitRate = from->dwBitRate;
}

// Frame rate, bit rate and the codec header are left out of the comparison; SameAudio likewise
// ignores dwFixed and the bit rate.
bool SameVideo(const VideoParam& a, const VideoParam& b) {
  return SameName(a.szCodec, b.szCodec) && a.dwWidth == b.dwWidth && a.dwHeight == b.dwHeight &&
         a.dwReserved == b.dwReserved;
}

bool SameAudio(const AudioParam& a, const AudioParam& b) {
  return SameName(a.szCodec, b.szCodec) && a.dwSampleRate == b.dwSampleRate && a.dwBitsPerSample == b.dwBitsPerSample &&
         a.dwChannels == b.dwChannels;
}

std::string ParamText(const void* block, size_t size) {
  std::vector<char> text(kParamTextSize, '\0');
  // Returns an empty string when there is no block or when its Base64 length would not leave room
  // for the closing zero of the 5120-byte buffer.
  if (!block || CBase64::GetLength(static_cast<int>(size), TRUE) >= kParamTextSize) return std::string();
  CBase64::Encode(static_cast<const BYTE*>(block), text.data(), static_cast<int>(size));
  return std::string(text.data());
}

void RelayFrameHeader(const RelayFrameInfo* info, BYTE (&header)[16]) {
  std::memset(header, 0, sizeof(header));
  if (!info) return;
  std::memcpy(header, &info->dwKeyFlag, sizeof(info->dwKeyFlag));
  std::memcpy(header + 8, &info->dTime, sizeof(info->dTime));
}

bool ParseNvrPacket(const BYTE* packet, long length, NvrPacket* out) {
  if (!packet || length < static_cast<long>(kNvrPrefixSize)) return false;
  out->kind = packet[14];
  out->payload = packet + kNvrPrefixSize;
  out->length = length - static_cast<long>(kNvrPrefixSize);
  return true;
}

DayPiece SplitDayTime(double frameMs) {
  DayPiece piece;
  const int64_t ms = static_cast<int64_t>(frameMs);
  // msInPiece is the time inside a piece of kPieceSeconds seconds. pieceStart is the frame's whole
  // second less the seconds of msInPiece, so it is rounded down to a multiple of kPieceSeconds.
  piece.msInPiece = ms % (kPieceSeconds * 1000);
  piece.pieceStart = static_cast<int>(static_cast<int64_t>(frameMs / 1000) - piece.msInPiece / 1000);
  return piece;
}

double HeaderTimeMs(const BYTE* header) {
  if (!header) return -1;
  double ms = 0;
  std::memcpy(&ms, header + 8, sizeof(ms));
  // A NaN, infinite or negative time reads as -1, the same value a null header gives.
  return std::isfinite(ms) && ms >= 0 ? ms : -1;
}

void SetHeaderTimeMs(BYTE (&header)[16], double ms) { std::memcpy(header + 8, &ms, sizeof(ms)); }

bool ParseNvrMediaParam(const std::string& text, NvrMediaParam* out) {
  TiXmlDocument doc;
  ParseBoundedXml(doc, text.c_str(), "an NVR's replay media parameters");
  const TiXmlElement* root = doc.RootElement();
  if (doc.Error() || !root) return false;
  NvrMediaParam param;
  if (const char* video = root->Attribute("VideoParam")) {
    param.hasVideo = true;
    param.video = video;
  }
  if (const char* audio = root->Attribute("AudioParam")) {
    param.hasAudio = true;
    param.audio = audio;
  }
  // atoi turns text that is not a number into 0. An absent attribute leaves that member as a fresh
  // NvrMediaParam has it, and out is written only after the parse succeeds.
  if (const char* seconds = root->Attribute("VideoSeconds")) param.seconds = std::atoi(seconds);
  *out = std::move(param);
  return true;
}

// Base64 gives 3 bytes for each 4 characters, so 8 characters give 6; padding is not subtracted.
long TextBlockSize(const std::string& text) { return static_cast<long>(text.size() * 3 / 4); }

}  // namespace replaymedia
