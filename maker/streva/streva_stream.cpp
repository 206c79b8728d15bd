/*
 * Pulls one RTSP stream with FFmpeg on its own thread and hands out its frames. Run loops until
 * stop_ is set. Each pass posts Connecting and opens the stream in PullOnce, then posts the media
 * block and Playing and forwards every packet through ReadLoop. When the pass ends it posts Lost
 * or Failed and waits a backoff. Frames go into each registered reader's queues, and those readers
 * wait on framesCv_ in Read. With no readers, frames go out as dispatcher events, capped by
 * pendingEvents_. stop_ is shared by all waits and by InterruptCallback, which makes blocking
 * FFmpeg calls return.
 */
#include "streva/streva_stream.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "maker/gimbro/gimbro_streams.h"
#include "streva/host_resolver.h"
#include "streva/media_blocks.h"
#include "streva/streva_dispatcher.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

StrevaStream::StrevaStream(long id, const rtspaddress::Address& address, bool overTcp, StrevaDispatcher* dispatcher)
    : id_(id), address_(address), overTcp_(overTcp), dispatcher_(dispatcher) {}

// The thread runs on this object, so it must be joined before the members are destroyed.
StrevaStream::~StrevaStream() { Stop(); }

void StrevaStream::Start() {
  thread_ = std::thread([this] { Run(); });
}

void StrevaStream::RequestStop() {
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    stop_ = true;
  }
  waitCv_.notify_all();
  {
    // Taking and releasing the lock means any Read that tested stop_ in its predicate is now
    // blocked in its wait, so the notify below cannot fall between the test and the wait.
    std::lock_guard<std::mutex> lock(readersMutex_);  // a reader between its test and its wait
  }
  framesCv_.notify_all();
}

void StrevaStream::Stop() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
}

int StrevaStream::InterruptCallback(void* opaque) {
  auto* self = static_cast<StrevaStream*>(opaque);
  // FFmpeg polls this during blocking I/O, and a nonzero result aborts the call. Each blocking
  // step must therefore call ArmDeadline first, or a deadline that has already passed aborts it at
  // once.
  return self->stop_.load() || av_gettime_relative() > self->deadlineUs_.load() ? 1 : 0;
}

void StrevaStream::ArmDeadline(int milliseconds) { deadlineUs_ = av_gettime_relative() + int64_t(milliseconds) * 1000; }

void StrevaStream::WaitBeforeRetry(int milliseconds) {
  std::unique_lock<std::mutex> lock(waitMutex_);
  // The predicate ends the wait early on stop, including a stop set before the wait began.
  waitCv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stop_.load(); });
}

int StrevaStream::RetryDelayMs(bool hasPlayed, int failures) {
  const int step = std::min(std::max(failures, 0), 3);
  // With a played stream, failures 0, 1, 2, 3 give 250, 500, 1000 and 1000 ms. With a stream that
  // never played they give 1000, 2000, 4000 and 8000 ms. Negative counts act as 0, and counts
  // above 3 act as 3.
  return hasPlayed ? std::min(250 << step, 1000) : 1000 << step;
}

void StrevaStream::Run() {
  pthread_setname_np(pthread_self(), "streva");
  int failures = 0;
  bool hasPlayed = false;
  while (!stop_) {
    dispatcher_->PostState(id_, kStreamConnecting, 0);
    bool played = false;
    int error = PullOnce(&played);
    // A pass cut short by stop posts no failure state.
    if (stop_) break;
    // After a stream that played is lost, failures is 0 for the delay (250 ms) and then becomes 1.
    if (played) failures = 0;
    hasPlayed = hasPlayed || played;
    // The FFmpeg error code is posted as the state's detail.
    dispatcher_->PostState(id_, played ? kStreamLost : kStreamFailed, error);
    WaitBeforeRetry(RetryDelayMs(hasPlayed, failures));
    ++failures;
  }
}

rtspaddress::Address StrevaStream::DeviceAddress() {
  // A registered ONVIF device serves its own stream addresses: while the
  // device-messaging control is still finding out, wait a little, then take
  // whatever is known.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CStrevaCtrl::kIoTimeoutMs);
  const bool sub = gimbro_streams::IsSubStreamPath(address_.path);
  for (;;) {
    const gimbro_streams::Found found = gimbro_streams::Find(address_.host, address_.port, sub);
    if (found.kind == gimbro_streams::Found::kStream) {
      rtspaddress::Address device;
      // If the device's URI cannot be parsed, the configured address is used.
      if (!rtspaddress::Parse(found.uri, &device)) return address_;
      // Credentials from the device replace those in its URI only when the device gives a user.
      if (!found.user.empty()) {
        device.user = found.user;
        device.password = found.password;
      }
      return device;
    }
    // kNone means no device is known, so there is no wait. Any other kind is polled every 100 ms
    // until kIoTimeoutMs passes or stop is set.
    if (found.kind == gimbro_streams::Found::kNone || stop_ || std::chrono::steady_clock::now() >= deadline) {
      return address_;
    }
    WaitBeforeRetry(100);
  }
}

int StrevaStream::PullOnce(bool* played) {
  const rtspaddress::Address address = DeviceAddress();
  if (stop_) return AVERROR_EXIT;
  std::string host;
  if (!hostresolver::Resolve(address.host, stop_, CStrevaCtrl::kIoTimeoutMs, &host)) {
    return AVERROR(EHOSTUNREACH);
  }
  const std::string url = rtspaddress::ToFfmpegUrl(address, host);

  AVFormatContext* context = avformat_alloc_context();
  if (!context) return AVERROR(ENOMEM);
  context->interrupt_callback.callback = &StrevaStream::InterruptCallback;
  context->interrupt_callback.opaque = this;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "rtsp_transport", overTcp_ ? "tcp" : "udp", 0);
  // The timeout option is in microseconds, so it is kIoTimeoutMs times 1000.
  av_dict_set_int(&options, "timeout", int64_t(CStrevaCtrl::kIoTimeoutMs) * 1000, 0);
  // The parameters come from the stream's description and its first pictures
  // (a key frame decodes to its size and format): no frames are analysed for
  // the frame rate, which the description gives for most cameras. Probing
  // stays bounded by time and bytes for a stream that starts otherwise.
  av_dict_set_int(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
  av_dict_set_int(&options, "probesize", kProbeBytes, 0);
  av_dict_set_int(&options, "fpsprobesize", 0, 0);
  ArmDeadline(CStrevaCtrl::kIoTimeoutMs);
  int error = avformat_open_input(&context, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (error < 0) return error;  // avformat_open_input frees the context on failure

  ArmDeadline(CStrevaCtrl::kIoTimeoutMs);
  error = avformat_find_stream_info(context, nullptr);
  if (error >= 0) {
    int videoIndex = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int audioIndex = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    MediaParamBlock block{};
    std::strncpy(block.szCodecTag, kMediaCodecTag, sizeof(block.szCodecTag) - 1);
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    std::deque<AVPacket*> readAhead;
    if (videoIndex >= 0) {
      AVStream* stream = context->streams[videoIndex];
      AVRational rate = av_guess_frame_rate(context, stream, nullptr);
      // The packets read to measure the rate are kept in readAhead, so none are lost.
      if (!PlausibleFrameRate(rate)) rate = MeasureFrameRate(context, videoIndex, &readAhead);
      if (mediablocks::FillVideo(stream->codecpar, rate, stream->time_base, &block.video)) {
        block.wVideoPresent = 1;
        videoCodec = stream->codecpar->codec_id;
      } else {
        // A video stream the block cannot describe gets index -1, and Forward then drops its
        // packets.
        videoIndex = -1;
      }
    }
    if (audioIndex >= 0) {
      if (mediablocks::FillAudio(context->streams[audioIndex]->codecpar, &block.audio)) {
        block.wAudioPresent = 1;
      } else {
        audioIndex = -1;
      }
    }
    if (videoIndex < 0 && audioIndex < 0) {
      // With neither medium usable, played stays false and Run posts Failed.
      error = AVERROR_DECODER_NOT_FOUND;
    } else {
      // The media block goes out before Playing, and read-ahead packets go out before live reads,
      // so sequence numbers follow read order.
      dispatcher_->PostMedia(id_, block);
      dispatcher_->PostState(id_, kStreamPlaying, 0);
      *played = true;
      for (AVPacket* packet : readAhead) Forward(context, packet, videoIndex, audioIndex, videoCodec);
      error = ReadLoop(context, videoIndex, audioIndex, videoCodec);
    }
    // Read-ahead packets are freed whether or not the read loop ran.
    for (AVPacket* packet : readAhead) av_packet_free(&packet);
  }
  avformat_close_input(&context);
  return error;
}

bool StrevaStream::PlausibleFrameRate(AVRational rate) {
  // For example, 30000/1001 (about 29.97) passes, while 90000/1 fails because it is over
  // kMaxFrameRate.
  if (rate.num <= 0 || rate.den <= 0) return false;
  const double fps = av_q2d(rate);
  return fps >= 1 && fps <= kMaxFrameRate;
}

AVRational StrevaStream::MeasureFrameRate(AVFormatContext* context, int videoIndex, std::deque<AVPacket*>* readAhead) {
  // The description does not say (an MPEG-4 part 2 stream gives its time
  // resolution): the rate is taken from the time stamps of the next few
  // pictures, which are kept and handed on as if just read.
  const AVRational base = context->streams[videoIndex]->time_base;
  std::vector<int64_t> times;
  for (const AVPacket* packet : *readAhead) {
    if (packet->stream_index == videoIndex && packet->pts != AV_NOPTS_VALUE) times.push_back(packet->pts);
  }
  const int64_t until = av_gettime_relative() + int64_t(kFrameRateProbeMs) * 1000;
  // Reading stops at the fourth stamped picture or the sixteenth packet, after 500 ms, on stop, or
  // on any read error.
  while (static_cast<int>(times.size()) < kFrameRateProbePictures &&
         static_cast<int>(readAhead->size()) < kFrameRateProbePackets && av_gettime_relative() < until && !stop_) {
    AVPacket* packet = av_packet_alloc();
    if (!packet) break;
    ArmDeadline(CStrevaCtrl::kIoTimeoutMs);
    if (av_read_frame(context, packet) < 0) {
      av_packet_free(&packet);
      break;
    }
    readAhead->push_back(packet);
    if (packet->stream_index == videoIndex && packet->pts != AV_NOPTS_VALUE) times.push_back(packet->pts);
  }
  // The middle one of the intervals: a picture stamped late (a camera that
  // stamps its pictures as it sends them) moves it little. A rate within 3 %
  // of a whole number is taken as that number.
  std::sort(times.begin(), times.end());
  std::vector<int64_t> intervals;
  for (size_t i = 1; i < times.size(); ++i) {
    // Equal stamps are skipped, so repeated stamps give no zero interval.
    if (times[i] > times[i - 1]) intervals.push_back(times[i] - times[i - 1]);
  }
  // Fewer than two distinct stamps yield {0, 0}, meaning no rate was found.
  if (intervals.empty()) return AVRational{0, 0};
  std::nth_element(intervals.begin(), intervals.begin() + static_cast<long>(intervals.size() / 2), intervals.end());
  // For example, stamps 0, 3600, 7200 and 10800 with a 1/90000 base give intervals of 3600. The
  // rate is then 1 / (3600 / 90000) = 25, which is returned as 25/1.
  const double fps = 1.0 / (static_cast<double>(intervals[intervals.size() / 2]) * av_q2d(base));
  if (fps < 1 || fps > kMaxFrameRate) return AVRational{0, 0};
  const double whole = std::round(fps);
  if (std::fabs(fps - whole) <= whole * 0.03) return AVRational{static_cast<int>(whole), 1};
  // For example, 12.5 rounds to 13, and |12.5 - 13| = 0.5 exceeds 0.39, so av_d2q gives 25/2.
  return av_d2q(fps, 1001000);
}

void StrevaStream::Forward(AVFormatContext* context, const AVPacket* packet, int videoIndex, int audioIndex,
                           int videoCodecId) {
  const bool video = packet->stream_index == videoIndex;
  // Packets of other streams and empty packets are dropped before a sequence number is used.
  if ((!video && packet->stream_index != audioIndex) || packet->size <= 0) return;
  QueuedFrame frame;
  frame.data = std::make_shared<const std::vector<uint8_t>>(packet->data, packet->data + packet->size);
  int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  if (time == AV_NOPTS_VALUE) {
    frame.header.dwFlags |= kFrameFlagNoTime;
  } else {
    AVRational base = context->streams[packet->stream_index]->time_base;
    // For example, pts 180000 at 1/90000 gives 2000 ms. The value is cut to 32 bits, so it wraps
    // after about 49.7 days of stream time.
    frame.header.dwTimeStamp = static_cast<uint32_t>(av_rescale_q(time, base, AVRational{1, 1000}));
  }
  // Every audio frame is marked key. A video frame is key when FFmpeg flags it or when the
  // codec-level check finds one.
  if (!video || (packet->flags & AV_PKT_FLAG_KEY) ||
      mediablocks::IsKeyFrame(static_cast<AVCodecID>(videoCodecId), packet->data, packet->size)) {
    frame.header.dwFlags |= kFrameFlagKey;
  }
  // The counters are separate per medium and are not reset when the stream reconnects.
  frame.header.dwSequence = video ? videoSequence_++ : audioSequence_++;
  Distribute(video, std::move(frame));
}

int StrevaStream::ReadLoop(AVFormatContext* context, int videoIndex, int audioIndex, int videoCodecId) {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return AVERROR(ENOMEM);
  int error = 0;
  while (!stop_) {
    ArmDeadline(CStrevaCtrl::kIoTimeoutMs);
    error = av_read_frame(context, packet);
    if (error < 0) break;
    Forward(context, packet, videoIndex, audioIndex, videoCodecId);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  // End of stream is reported as a connection reset in the posted state's detail.
  if (error == AVERROR_EOF) error = AVERROR(ECONNRESET);
  return error;
}

void StrevaStream::Distribute(bool video, QueuedFrame frame) {
  {
    std::lock_guard<std::mutex> lock(readersMutex_);
    // Registered readers take every frame, and events go out only when there are none.
    if (!readers_.empty()) {
      for (auto& [readerId, reader] : readers_) {
        (video ? reader.video : reader.audio).Push(frame);
      }
      framesCv_.notify_all();
      return;
    }
  }
  // Without readers the frame goes out as an event, unless the receiving
  // thread is that far behind.
  if (pendingEvents_->load() < kMaxPendingEvents) {
    // When the cap is reached the frame is dropped, not delayed.
    dispatcher_->PostFrame(id_, video, std::move(frame), pendingEvents_);
  }
}

long StrevaStream::RegisterReader(long readerId) {
  std::lock_guard<std::mutex> lock(readersMutex_);
  // Registering an existing id keeps its queues and still returns 0.
  readers_.try_emplace(readerId);
  return 0;
}

long StrevaStream::UnregisterReader(long readerId) {
  std::lock_guard<std::mutex> lock(readersMutex_);
  // Removing a reader wakes any Read waiting on it, so that Read re-finds the reader, misses it
  // and returns kReadBadArgs.
  if (!readers_.erase(readerId)) return -1;
  framesCv_.notify_all();
  return 0;
}

long StrevaStream::Read(long readerId, bool video, BYTE* buffer, long* length, BYTE* header, long* headerLength) {
  std::unique_lock<std::mutex> lock(readersMutex_);
  auto it = readers_.find(readerId);
  if (it == readers_.end()) return kReadBadArgs;
  if (it->second.idle) {
    // The map may change while the lock is released, so the predicate looks the reader up again
    // each time it is tested.
    framesCv_.wait_for(lock, std::chrono::milliseconds(kReadWaitMs), [&] {
      it = readers_.find(readerId);
      return stop_.load() || it == readers_.end() || it->second.video.Size() > 0 || it->second.audio.Size() > 0;
    });
    if (it == readers_.end()) return kReadBadArgs;
  }
  FrameQueue& queue = video ? it->second.video : it->second.audio;
  QueuedFrame frame;
  // After a timeout or a stop the queue may still be empty, which returns kReadEmpty and keeps the
  // reader idle.
  if (!queue.Front(&frame)) {
    it->second.idle = true;
    *length = 0;
    return kReadEmpty;
  }
  it->second.idle = false;
  // The frame leaves the queue before the size test. On kReadTooSmall, *length holds the frame's
  // size and the next read gets the following frame.
  queue.PopFront();
  const long size = static_cast<long>(frame.data->size());
  if (size > *length) {
    *length = size;
    return kReadTooSmall;
  }
  std::memcpy(buffer, frame.data->data(), size);
  *length = size;
  if (header && headerLength) {
    // The header copy is cut to the caller's size, but *headerLength always reports the full size.
    long copy = std::min<long>(*headerLength, sizeof(FrameHeader));
    if (copy > 0) std::memcpy(header, &frame.header, copy);
    *headerLength = sizeof(FrameHeader);
  }
  return 0;
}
