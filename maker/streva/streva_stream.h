// One pulled stream: its thread, which connects, reads and reconnects, and its
// readers' frame queues.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "streva/frame_queue.h"
#include "streva/rtsp_address.h"
#include "streva/streva_ctrl.h"

struct AVFormatContext;
struct AVPacket;
class StrevaDispatcher;

extern "C" {
#include <libavutil/rational.h>
}

class StrevaStream {
 public:
  // Per reader and medium: at most this many frames or bytes wait.
  static constexpr size_t kMaxVideoFrames = 100;
  static constexpr size_t kMaxAudioFrames = 200;
  static constexpr size_t kMaxQueuedBytes = 16 << 20;
  // Frame events posted and not yet delivered, per stream.
  static constexpr int kMaxPendingEvents = 50;
  // How long Read waits for the reader's next frame when the reader's previous
  // read found nothing either (longer than a frame's interval at 25 frames per
  // second: a reader that polls is woken by frames, not by its own timer).
  static constexpr int kReadWaitMs = 50;
  // Probing a stream's start: bounded by time and bytes, ended as soon as the
  // description and the first pictures give every parameter.
  static constexpr int64_t kAnalyzeMicroseconds = 1000000;
  static constexpr int64_t kProbeBytes = 1 << 20;
  // A frame rate the description does not give (or gives beyond kMaxFrameRate)
  // is measured on the time stamps of the next kFrameRateProbePictures
  // pictures (their middle interval), reading at most kFrameRateProbePackets
  // packets or for kFrameRateProbeMs; failing that the blocks' default (25)
  // stands. A recording measures its own rate again at its end.
  static constexpr double kMaxFrameRate = 120;
  static constexpr int kFrameRateProbePictures = 4;
  static constexpr int kFrameRateProbePackets = 16;
  static constexpr int kFrameRateProbeMs = 500;

  // The wait before the next attempt to connect, after `failures` attempts
  // failed in a row: a stream that has played (a camera that works and went
  // away: it is expected back, recorded again as soon as it is) is tried again
  // after a quarter, a half, then every second; one that never played after
  // 1, 2, 4, then every 8 seconds.
  static int RetryDelayMs(bool hasPlayed, int failures);

  StrevaStream(long id, const rtspaddress::Address& address, bool overTcp, StrevaDispatcher* dispatcher);
  ~StrevaStream();  // Stop
  StrevaStream(const StrevaStream&) = delete;
  StrevaStream& operator=(const StrevaStream&) = delete;

  void Start();
  void RequestStop();  // asks the thread to end
  void Stop();         // RequestStop, then joins the thread

  long RegisterReader(long readerId);
  long UnregisterReader(long readerId);
  // A read that finds the asked medium empty returns kReadEmpty at once, unless
  // the reader's previous read found nothing too: then it first waits up to
  // kReadWaitMs for a frame of either medium (or the stream's stop).
  long Read(long readerId, bool video, BYTE* buffer, long* length, BYTE* header, long* headerLength);

 private:
  struct Reader {
    FrameQueue video{kMaxVideoFrames, kMaxQueuedBytes};
    FrameQueue audio{kMaxAudioFrames, kMaxQueuedBytes};
    bool idle = false;  // the last read found nothing
  };

  static int InterruptCallback(void* opaque);
  void Run();
  // The address to open now: the stream's own, or a registered ONVIF device's.
  rtspaddress::Address DeviceAddress();
  int PullOnce(bool* played);
  static bool PlausibleFrameRate(AVRational rate);
  // Reads up to the pictures needed into *readAhead; {0, 0} when it found no rate.
  AVRational MeasureFrameRate(AVFormatContext* context, int videoIndex, std::deque<AVPacket*>* readAhead);
  // A packet of the chosen streams to the readers (or as an event).
  void Forward(AVFormatContext* context, const AVPacket* packet, int videoIndex, int audioIndex, int videoCodec);
  int ReadLoop(AVFormatContext* context, int videoIndex, int audioIndex, int videoCodec);
  void Distribute(bool video, QueuedFrame frame);
  void ArmDeadline(int milliseconds);
  void WaitBeforeRetry(int milliseconds);

  const long id_;
  const rtspaddress::Address address_;
  const bool overTcp_;
  StrevaDispatcher* const dispatcher_;

  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> deadlineUs_{0};
  std::mutex waitMutex_;
  std::condition_variable waitCv_;

  std::mutex readersMutex_;
  std::condition_variable framesCv_;  // a frame was queued, a reader went or the stream stops
  std::map<long, Reader> readers_;
  std::shared_ptr<std::atomic<int>> pendingEvents_ = std::make_shared<std::atomic<int>>(0);
  uint32_t videoSequence_ = 0;
  uint32_t audioSequence_ = 0;
};
