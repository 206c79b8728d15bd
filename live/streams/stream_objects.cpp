#include "live/streams/stream_objects.h"

#include <QCoreApplication>
#include <atomic>
#include <mutex>
#include <vector>

#include "live/streams/rtsp_events.h"
#include "platform/threads/thread_handoff.h"
#include "streva/streva_ctrl.h"

namespace {

std::atomic<long> g_liveStreamObjects{0};

// The objects whose last reference went, waiting for the UI thread. Never
// destroyed: references may go while the process exits.
struct Released {
  std::mutex mutex;
  std::vector<CRtspEvents*> objects;
};

Released& TheReleased() {
  static auto* released = new Released;
  return *released;
}

void DeleteStreamObject(CRtspEvents* events) {
  if (events->IsStrevaCtrlAlive()) events->StrevaCtrl()->Unadvise(events);
  delete events;
  --g_liveStreamObjects;
}

void FreeStreamObject(void* object) {
  Released& released = TheReleased();
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(released.mutex);
    released.objects.push_back(static_cast<CRtspEvents*>(object));
    first = released.objects.size() == 1;
  }
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    FreeReleasedStreamObjects();  // no UI thread any more: the program is ending
    return;
  }
  // Queued even on the UI thread: the caller may hold a lock, or be inside a
  // call of the object itself. One call takes every object released until it runs.
  if (first) QueueCall(app, [] { FreeReleasedStreamObjects(); });
}

}  // namespace

SharedRef<CRtspEvents> MakeStreamObject(CStrevaCtrl* streva) {
  auto* events = new CRtspEvents(nullptr, streva);
  if (streva != nullptr) streva->Advise(events);
  ++g_liveStreamObjects;
  return SharedRef<CRtspEvents>::Adopt(events, &FreeStreamObject);
}

void FreeReleasedStreamObjects() {
  Released& released = TheReleased();
  for (;;) {
    std::vector<CRtspEvents*> batch;
    {
      std::lock_guard<std::mutex> lock(released.mutex);
      batch.swap(released.objects);
    }
    if (batch.empty()) return;
    for (CRtspEvents* events : batch) DeleteStreamObject(events);
  }
}

long LiveStreamObjects() { return g_liveStreamObjects.load(); }
