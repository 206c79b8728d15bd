/*
 * Carries events from stream threads to the advised sinks. Each Post method captures its values by
 * copy into a call handed to QueueCall. When that call runs, Deliver checks that the stream still
 * exists and copies the sink list under the mutex. Before calling each sink it checks again that
 * the sink is still advised and the stream is still open. PendingSlot ties one unit of a frame
 * counter to the life of the queued call.
 */
#include "streva/streva_dispatcher.h"

#include <algorithm>

#include "platform/threads/thread_handoff.h"

namespace {

// Gives back a pending-frame slot when the posted call is destroyed, delivered or not.
struct PendingSlot {
  explicit PendingSlot(std::shared_ptr<std::atomic<int>> counter) : counter(std::move(counter)) {}
  // The slot is held through a shared_ptr captured by the queued lambda, so the count drops only
  // when the last copy of that lambda is destroyed, whether it ran or not.
  ~PendingSlot() { --*counter; }
  std::shared_ptr<std::atomic<int>> counter;
};

}  // namespace

StrevaDispatcher::StrevaDispatcher(std::function<bool(long)> isOpen) : isOpen_(std::move(isOpen)) {}

void StrevaDispatcher::Advise(IStrevaEvents* sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Null and duplicate sinks are ignored, so a sink advised twice still gets each event once and
  // one Unadvise removes it.
  if (sink && std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}

void StrevaDispatcher::Unadvise(IStrevaEvents* sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void StrevaDispatcher::Deliver(long streamId, const std::function<void(IStrevaEvents*)>& call) {
  if (!isOpen_(streamId)) return;
  std::vector<IStrevaEvents*> snapshot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Sinks are called on a copy with the mutex released, so a sink that calls Advise or Unadvise
    // from its callback does not block on this non-recursive mutex.
    snapshot = sinks_;
  }
  for (IStrevaEvents* sink : snapshot) {
    // A sink called earlier may have unadvised another one or deleted the stream.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) continue;
    }
    if (!isOpen_(streamId)) return;
    call(sink);
  }
}

void StrevaDispatcher::PostState(long streamId, long state, long detail) {
  QueueCall(this, [this, streamId, state, detail] {
    // Capturing by reference is sound here because Deliver calls the inner lambda before the outer
    // lambda returns.
    Deliver(streamId, [&](IStrevaEvents* sink) { sink->OnStreamState(streamId, state, detail); });
  });
}

void StrevaDispatcher::PostMedia(long streamId, const MediaParamBlock& block) {
  // The block is copied into shared storage, so the caller's block may go away before the call
  // runs.
  auto payload = std::make_shared<MediaParamBlock>(block);
  QueueCall(this, [this, streamId, payload] {
    Deliver(streamId, [&](IStrevaEvents* sink) {
      sink->MediaRecv(streamId, kMediaTypeParam, reinterpret_cast<const BYTE*>(payload.get()), sizeof(MediaParamBlock));
    });
  });
}

void StrevaDispatcher::PostFrame(long streamId, bool video, QueuedFrame frame,
                                 std::shared_ptr<std::atomic<int>> pending) {
  // The count rises before the call is queued, so Distribute's cap already includes this frame.
  ++*pending;
  auto slot = std::make_shared<PendingSlot>(std::move(pending));
  QueueCall(this, [this, streamId, video, frame = std::move(frame), slot] {
    Deliver(streamId, [&](IStrevaEvents* sink) {
      const BYTE* data = frame.data->data();
      long length = static_cast<long>(frame.data->size());
      const BYTE* header = reinterpret_cast<const BYTE*>(&frame.header);
      if (video) {
        sink->OnVideoFrame(streamId, data, length, header, sizeof(FrameHeader));
      } else {
        sink->OnAudioFrame(streamId, data, length, header, sizeof(FrameHeader));
      }
    });
  });
}
