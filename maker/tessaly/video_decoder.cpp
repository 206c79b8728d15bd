/*
 * Wraps one libavcodec decoder: Open builds a single-threaded context from the parameter block,
 * and Decode sends a block and drains every frame it yields. Decode keeps only the newest usable
 * picture after the first key frame and hands over its buffers through TakeDecodedPicture. Close
 * frees everything and leaves the pointers null, so IsOpen turns false and Close can run again.
 */
#include "tessaly/video_decoder.h"

#include <cstring>

#include "streva/media_blocks.h"
#include "tessaly/codec_context.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

VideoDecoder::~VideoDecoder() { Close(); }

bool VideoDecoder::Open(const VideoParamBlock& block) {
  Close();
  context_ = codeccontext::Create(mediablocks::VideoCodecId(block), block.byExtra, block.dwExtraSize);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  // A partly built decoder is freed again before false is returned.
  if (!context_ || !frame_ || !packet_) return Close(), false;
  context_->thread_count = 1;  // one stream per pump thread already
  if (avcodec_open2(context_, context_->codec, nullptr) < 0) return Close(), false;
  sawKeyFrame_ = false;
  return true;
}

void VideoDecoder::Close() {
  avcodec_free_context(&context_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
}

bool VideoDecoder::Decode(const uint8_t* data, size_t length, DecodedPicture* picture) {
  // Blocks longer than 1 GiB (1<<30 bytes) are refused before they reach the codec.
  if (!context_ || !data || length == 0 || length > (1u << 30)) return false;
  if (!codeccontext::SendPacket(context_, packet_, data, length)) return false;
  bool got = false;
  // One block can yield several frames; each newer picture replaces the one already in *picture.
  while (avcodec_receive_frame(context_, frame_) == 0) {
    // A stream joined between key frames decodes into grey blocks until its
    // next key frame: nothing is shown before the first one.
    if (!sawKeyFrame_ && (frame_->key_frame != 0 || frame_->pict_type == AV_PICTURE_TYPE_I)) sawKeyFrame_ = true;
    if (sawKeyFrame_ && frame_->width > 0 && frame_->height > 0 && frame_->width <= 8192 && frame_->height <= 8192) {
      // The frame's buffers move into the handle and frame_ is left empty; if the handle cannot be
      // made, the picture is dropped.
      if (DecodedPicture taken = TakeDecodedPicture(frame_)) {
        *picture = std::move(taken);
        got = true;
      }
    }
    // Releases frames that were skipped; a frame that was taken is already empty.
    av_frame_unref(frame_);
  }
  return got;
}
