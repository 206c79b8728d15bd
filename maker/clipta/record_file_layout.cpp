/*
 * Builds the fixed-size AVI header of a record file and encodes and decodes the closing summary.
 * HeaderWriter holds a zero-filled buffer of the header's size, and BuildHeader writes codes, list
 * sizes and little-endian fields into it at absolute offsets, so every byte it skips stays zero.
 * EncodeSummary and DecodeSummary share SummaryCheck, which mixes the four figures in a fixed
 * order, so a decoder accepts only bytes whose check word matches them.
 */
#include "clipta/record_file_layout.h"

#include <algorithm>
#include <cstring>

namespace recordfile {
namespace {

// End of the video strl list: in a two-stream header the audio strl list starts here, in a
// one-stream header the JUNK filler up to the movi list does.
constexpr uint32_t kVideoStrlEnd = 4336;
// End of the audio strl list, from which JUNK runs to the movi list head at 9884.
constexpr uint32_t kAudioStrlEnd = 8584;
constexpr uint16_t kWaveAlaw = 6;
constexpr uint16_t kWaveMulaw = 7;
// Serves both as the WAVE format tag and as the AAC stream's handler.
constexpr uint16_t kWaveAac = 0xFF;
constexpr uint32_t kAudioHandlerG711 = 1;
// Longer AAC configs are cut to this many bytes in strf.
constexpr size_t kMaxAudioConfig = 32;
constexpr char kSummaryMark[4] = {'v', 's', 'u', 'm'};
constexpr uint32_t kSummarySeed = 0x5EC0A5D1u;

uint32_t GetLe32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
         static_cast<uint32_t>(in[3]) << 24;
}

// Each figure is XORed in and the result multiplied, wrapping mod 2^32, so swapping two figures
// changes the check word.
uint32_t SummaryCheck(const Summary& s) {
  uint32_t check = kSummarySeed;
  for (uint32_t figure : {s.fileLength, s.indexAt, s.indexEntries, s.videoChunks}) {
    check = (check ^ figure) * 0x01000193u;
  }
  return check;
}

class HeaderWriter {
 public:
  explicit HeaderWriter(size_t size) : bytes_(size, 0) {}
  void Code(size_t at, const char* code) { std::memcpy(&bytes_[at], code, 4); }
  void U16(size_t at, uint16_t value) { PutLe16(&bytes_[at], value); }
  void U32(size_t at, uint32_t value) { PutLe32(&bytes_[at], value); }
  // A chunk or list head at `at` whose content runs to `end`.
  void Head(size_t at, const char* code, size_t end) {
    Code(at, code);
    // The size counts only content after the 8-byte head: Head(24, "avih", 88) writes 56.
    U32(at + 4, static_cast<uint32_t>(end - at - 8));
  }
  void Junk(size_t at, size_t end) { Head(at, "JUNK", end); }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// AVIStreamHeader fields from `at` (the strh content).
void StreamHeader(HeaderWriter& w, size_t at, const char* type, uint32_t handler, uint32_t scale, uint32_t rate,
                  uint32_t sampleSize) {
  w.Code(at, type);
  w.U32(at + 4, handler);
  w.U32(at + 20, scale);
  w.U32(at + 24, rate);
  w.U32(at + 40, 0xFFFFFFFFu);  // quality: default
  w.U32(at + 44, sampleSize);
}

}  // namespace

void EncodeSummary(const Summary& summary, uint8_t (&out)[kSummarySize]) {
  std::memcpy(out, kSummaryMark, 4);
  PutLe32(out + 4, summary.fileLength);
  PutLe32(out + 8, summary.indexAt);
  PutLe32(out + 12, summary.indexEntries);
  PutLe32(out + 16, summary.videoChunks);
  PutLe32(out + 20, SummaryCheck(summary));
}

// Rejects a wrong mark, a check mismatch, or more video chunks than index entries; `summary` may
// be null to test intactness only, and on false it is left untouched.
bool DecodeSummary(const uint8_t* bytes, Summary* summary) {
  if (std::memcmp(bytes, kSummaryMark, 4) != 0) return false;
  Summary read;
  read.fileLength = GetLe32(bytes + 4);
  read.indexAt = GetLe32(bytes + 8);
  read.indexEntries = GetLe32(bytes + 12);
  read.videoChunks = GetLe32(bytes + 16);
  if (GetLe32(bytes + 20) != SummaryCheck(read) || read.videoChunks > read.indexEntries) return false;
  if (summary) *summary = read;
  return true;
}

std::vector<uint8_t> BuildHeader(const Media& media) {
  const bool two = TwoStreams(media);
  // The movi LIST head sits 8 bytes before the "movi" code: 5660 for one stream, 9884 for two.
  const uint32_t moviList = MoviPosition(media) - 8;
  const uint32_t hdrlEnd = two ? kAudioStrlEnd : kVideoStrlEnd;
  // A zero frame rate is taken as 1 so the division below cannot be by zero.
  const uint32_t rate = media.frameRate ? media.frameRate : 1;
  HeaderWriter w(HeaderSize(media));

  // RIFF size of an empty file is the header size less 8, e.g. 5664 for one stream.
  w.Head(0, "RIFF", HeaderSize(media));
  w.Code(8, "AVI ");
  w.Head(12, "LIST", hdrlEnd);
  w.Code(20, "hdrl");

  w.Head(24, "avih", 88);
  // For example 25 fps gives 40000 microseconds per frame.
  w.U32(kAvihMicroSecPerFrame, 1000000 / rate);
  w.U32(44, 0x10);  // AVIF_HASINDEX
  w.U32(56, two ? 2 : 1);
  w.U32(64, media.width);
  w.U32(68, media.height);

  w.Head(88, "LIST", kVideoStrlEnd);
  w.Code(96, "strl");
  const char* fourcc = media.video == VideoKind::kMpeg4 ? "XVID" : "H264";
  w.Head(100, "strh", 164);
  uint32_t handler = 0;
  std::memcpy(&handler, fourcc, 4);
  StreamHeader(w, 108, "vids", handler, 1, rate, 0);
  // rcFrame starts at strh content offset 48 (left, top), so right and bottom are at 52 and 54,
  // cut to 16 bits.
  w.U16(108 + 52, static_cast<uint16_t>(media.width));  // rcFrame right, bottom
  w.U16(108 + 54, static_cast<uint16_t>(media.height));
  w.Head(164, "strf", 212);
  w.U32(172, 40);  // BITMAPINFOHEADER
  w.U32(176, media.width);
  w.U32(180, media.height);
  w.U16(184, 1);
  w.U16(186, 24);
  w.Code(188, fourcc);
  // Image size for 24 bits per pixel, e.g. 1920 by 1080 gives 6220800.
  w.U32(192, media.width * media.height * 3);
  // The summary at 220 is later written inside this filler's content.
  w.Junk(212, kVideoStrlEnd);

  if (two) {
    const bool aac = media.audio == AudioKind::kAac;
    const uint16_t channels = media.channels ? media.channels : 1;
    const size_t configSize = aac ? std::min(media.audioConfig.size(), kMaxAudioConfig) : 0;
    w.Head(kVideoStrlEnd, "LIST", kAudioStrlEnd);
    w.Code(4344, "strl");
    w.Head(4348, "strh", 4412);
    if (aac) {
      // One block per 1024 samples, so the stream length counts AAC chunks.
      StreamHeader(w, 4356, "auds", kWaveAac, 1024, media.sampleRate, 0);
    } else {
      // Scale and sample size are the channel count and rate is sampleRate times channels, so 8000
      // Hz mono gives 8000 one-byte blocks per second.
      StreamHeader(w, 4356, "auds", kAudioHandlerG711, channels, media.sampleRate * channels, channels);
    }
    // An 18-byte WAVEFORMATEX plus the config, padded to an even end: a 5-byte config ends at 4443
    // and strf at 4444.
    const size_t waveEnd = 4420 + 18 + configSize;
    const size_t strfEnd = waveEnd + (waveEnd & 1);
    w.Head(4412, "strf", strfEnd);
    w.U16(4420, aac ? kWaveAac : media.audio == AudioKind::kMulaw ? kWaveMulaw : kWaveAlaw);
    w.U16(4422, channels);
    w.U32(4424, media.sampleRate);
    w.U32(4428, aac ? 2000u * channels : media.sampleRate * channels);    // bytes per second
    w.U16(4432, static_cast<uint16_t>(aac ? 768 * channels : channels));  // block align
    w.U16(4434, aac ? 16 : 8);
    w.U16(4436, static_cast<uint16_t>(configSize));
    if (configSize) std::memcpy(&w.Bytes()[4438], media.audioConfig.data(), configSize);
    w.Junk(strfEnd, kAudioStrlEnd);
  }

  w.Junk(hdrlEnd, moviList);
  // Content is only the "movi" code (size 4) until the writer patches it.
  w.Head(moviList, "LIST", HeaderSize(media));
  w.Code(moviList + 8, "movi");
  return std::move(w.Bytes());
}

}  // namespace recordfile
