#include "live/streams/stream_objects.h"

#include <QCoreApplication>
#include <atomic>
#include <memory>

#include "live/streams/rtsp_events.h"
#include "platform/thread_handoff.h"
#include "streva/streva_ctrl.h"

namespace {

std::atomic<long> g_liveStreamObjects{0};

void DeleteStreamObject(CRtspEvents* events) {
  if (events->IsStrevaCtrlAlive()) events->StrevaCtrl()->Unadvise(events);
  delete events;
  --g_liveStreamObjects;
}

// Deletes the object when the posted call goes, run or discarded.
struct PendingDelete {
  explicit PendingDelete(CRtspEvents* e) : events(e) {}
  PendingDelete(const PendingDelete&) = delete;
  PendingDelete& operator=(const PendingDelete&) = delete;
  ~PendingDelete() { DeleteStreamObject(events); }
  CRtspEvents* events;
};

void FreeStreamObject(void* object) {
  auto* events = static_cast<CRtspEvents*>(object);
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    DeleteStreamObject(events);  // no UI thread any more: the program is ending
    return;
  }
  auto pending = std::make_shared<PendingDelete>(events);
  // Queued even on the UI thread: the caller may hold a lock, or be inside a
  // call of the object itself.
  QueueCall(app, [pending] {});
}

}  // namespace

SharedRef<CRtspEvents> MakeStreamObject(CStrevaCtrl* streva) {
  auto* events = new CRtspEvents(nullptr, streva);
  if (streva != nullptr) streva->Advise(events);
  ++g_liveStreamObjects;
  return SharedRef<CRtspEvents>::Adopt(events, &FreeStreamObject);
}

long LiveStreamObjects() { return g_liveStreamObjects.load(); }
