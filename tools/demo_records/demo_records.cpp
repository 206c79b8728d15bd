// demo_records: writes a record file of the client's own recorder from an
// H.264 stream, so that a simulated NVR (tools/fake_device.py --records) has
// real recordings to list, play and serve as downloads.
//
//   demo_records CLIP.h264 OUT.avi SECONDS [WIDTH HEIGHT RATE]
//
// CLIP.h264 is a raw H.264 stream (ffmpeg ... -c:v libx264 -bf 0 -f h264),
// 352 x 288 at 25 frames a second unless told; it is written over and over
// until the file holds SECONDS of video. Exit status 0 when the file was written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "maker/clipta/record_file_writer.h"

namespace {

struct Frame {
  std::vector<uint8_t> data;
  bool key = false;
};

std::vector<Frame> ReadFrames(const char* path) {
  std::vector<Frame> frames;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path, nullptr, nullptr) != 0) return frames;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(input, packet) == 0) {
    frames.push_back(
        {std::vector<uint8_t>(packet->data, packet->data + packet->size), (packet->flags & AV_PKT_FLAG_KEY) != 0});
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&input);
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 7) {
    std::fprintf(stderr, "usage: demo_records CLIP.h264 OUT.avi SECONDS [WIDTH HEIGHT RATE]\n");
    return 2;
  }
  const int seconds = std::atoi(argv[3]);
  recordfile::Media media;
  media.video = recordfile::VideoKind::kH264;
  media.width = argc == 7 ? static_cast<uint32_t>(std::atoi(argv[4])) : 352;
  media.height = argc == 7 ? static_cast<uint32_t>(std::atoi(argv[5])) : 288;
  media.frameRate = argc == 7 ? static_cast<uint32_t>(std::atoi(argv[6])) : 25;
  const std::vector<Frame> frames = ReadFrames(argv[1]);
  if (frames.empty() || !frames.front().key || seconds < 1 || media.frameRate < 1) {
    std::fprintf(stderr, "demo_records: no usable clip in %s\n", argv[1]);
    return 1;
  }
  RecordFileWriter writer;
  if (!writer.Open(argv[2], media)) {
    std::fprintf(stderr, "demo_records: cannot write %s\n", argv[2]);
    return 1;
  }
  const int count = seconds * static_cast<int>(media.frameRate);
  for (int i = 0; i < count; ++i) {
    const Frame& frame = frames[static_cast<size_t>(i) % frames.size()];
    if (!writer.WriteVideo(frame.data.data(), frame.data.size(), frame.key, i * 1000.0 / media.frameRate)) {
      std::fprintf(stderr, "demo_records: cannot write %s\n", argv[2]);
      return 1;
    }
  }
  writer.Close();
  return 0;
}
