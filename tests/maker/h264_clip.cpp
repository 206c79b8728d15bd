/*
 * Makes a short H.264 test clip by running the ffmpeg command line, reads it back with libavformat
 * as one byte vector and one key flag per packet, and can loop such a clip into a record file
 * through RecordFileWriter. MakeH264Clip writes the file and passes its path to ReadH264Clip.
 * WriteClipRecord takes a clip from either and stamps each frame from its index and the clip's
 * rate.
 */
#include "h264_clip.h"

#include <cstdlib>
#include <vector>

#include "clipta/record_file_writer.h"

extern "C" {
#include <libavformat/avformat.h>
}

H264Clip MakeH264Clip(const std::string& folder, int seconds, int width, int height, int frameRate,
                      const std::string& source) {
  H264Clip clip;
  const std::string path = folder + "clip.h264";
  // A lavfi source takes its size and rate as options. A bare name such as testsrc gets them after
  // '=', and one that already has options (color=c=red) gets them after ':'. For example, testsrc
  // at 320x240, 25 fps and 3 s gives testsrc=size=320x240:rate=25 -t 3. -g with the frame rate
  // puts a key frame every second, and -bf 0 keeps B-frames out.
  const std::string command = "ffmpeg -v error -y -f lavfi -i " + source +
                              (source.find('=') == std::string::npos ? "=" : ":") + "size=" + std::to_string(width) +
                              "x" + std::to_string(height) + ":rate=" + std::to_string(frameRate) + " -t " +
                              std::to_string(seconds) + " -c:v libx264 -g " + std::to_string(frameRate) +
                              " -bf 0 -pix_fmt yuv420p '" + path + "'";
  // A failing command returns the empty clip, and callers detect it by its empty frames.
  if (std::system(command.c_str()) != 0) return clip;
  return ReadH264Clip(path, width, height, frameRate);
}

H264Clip ReadH264Clip(const std::string& path, int width, int height, int frameRate) {
  H264Clip clip;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) != 0) return clip;
  AVPacket* packet = av_packet_alloc();
  // Each packet becomes one frame, its bytes copied, with its key flag at the same index in keys,
  // so the two vectors keep the same length.
  while (av_read_frame(input, packet) == 0) {
    clip.frames.emplace_back(packet->data, packet->data + packet->size);
    clip.keys.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
    // The packet's data is released before the next read reuses the packet.
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&input);
  // Size and rate are the caller's values, not read from the file.
  clip.width = width;
  clip.height = height;
  clip.frameRate = frameRate;
  return clip;
}

bool WriteClipRecord(const std::string& path, const H264Clip& clip, int seconds, bool withAudio) {
  // An empty clip would make the modulo below divide by zero, and a rate below 1 would write no
  // frames or divide by zero in the stamps, so both are refused before the file is opened.
  if (clip.frames.empty() || clip.frameRate < 1) return false;
  recordfile::Media media;
  media.video = recordfile::VideoKind::kH264;
  media.width = static_cast<uint32_t>(clip.width);
  media.height = static_cast<uint32_t>(clip.height);
  media.frameRate = static_cast<uint32_t>(clip.frameRate);
  if (withAudio) media.audio = recordfile::AudioKind::kMulaw;
  RecordFileWriter writer;
  if (!writer.Open(path, media)) return false;
  // The clip is cycled. A 75-frame clip at 25 fps written for 10 s gives 250 frames, where frame i
  // uses clip index i % 75 and is stamped at i * 40 ms.
  const int frames = seconds * clip.frameRate;
  const std::vector<uint8_t> sound(320, 0xFF);  // 40 ms of mu-law silence
  for (int i = 0; i < frames; ++i) {
    const size_t k = static_cast<size_t>(i) % clip.frames.size();
    const double ms = i * 1000.0 / clip.frameRate;
    if (!writer.WriteVideo(clip.frames[k].data(), clip.frames[k].size(), clip.keys[k], ms)) return false;
    // Each audio chunk gets the same stamp as the video frame written with it.
    if (withAudio && !writer.WriteAudio(sound.data(), sound.size(), ms)) return false;
  }
  writer.Close();
  return true;
}
