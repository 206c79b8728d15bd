/*
 * Runs all device links on one worker thread. Each public method wraps its call in a closure and
 * queues it to the worker. The worker owns the links by device id, and they share one audio hub.
 * Once Stop has run, Queue drops every later call, so nothing reaches a worker that is gone.
 */
#include "maker/gimbro/gimbro_network.h"

#include <QMetaObject>

#include "maker/gimbro/talk/talk_audio_hub.h"
#include "platform/threads/thread_handoff.h"

talkaudio::Hub* GimbroNetwork::Worker::Audio() {
  // The hub is made on the worker thread when the first link needs it, and every later link gets
  // the same pointer.
  if (!audio_) audio_ = std::make_unique<talkaudio::Hub>();
  return audio_.get();
}

void GimbroNetwork::Worker::Clear() {
  // The links go before the hub because each link holds a raw pointer to it.
  links.clear();
  audio_.reset();
}

GimbroNetwork::GimbroNetwork(GimbroEventHub* hub) : hub_(hub), worker_(new Worker) {
  thread_.setObjectName(QString::fromLatin1(kThreadName));
  worker_->moveToThread(&thread_);
  thread_.start();
}

GimbroNetwork::~GimbroNetwork() { Stop(); }

template <typename Fn>
void GimbroNetwork::Queue(Fn&& fn) {
  if (stopped_) return;
  QueueCall(worker_, std::forward<Fn>(fn));
}

void GimbroNetwork::AddDevice(GimbroDeviceParams params, std::shared_ptr<std::atomic<bool>> online) {
  Queue([w = worker_, hub = hub_, params = std::move(params), online = std::move(online)]() mutable {
    const LONG id = params.id;
    auto link = std::make_unique<GimbroLink>(std::move(params), std::move(online), hub, w->Audio());
    GimbroLink* started = link.get();
    // Adding an id that is already present replaces its link, and the old link is destroyed by
    // this assignment. Start runs only after the new link is stored in the map.
    w->links[id] = std::move(link);
    started->Start();
  });
}

void GimbroNetwork::RemoveDevice(LONG id) {
  Queue([w = worker_, id]() { w->links.erase(id); });
}

void GimbroNetwork::Send(LONG id, std::string frame) {
  Queue([w = worker_, id, frame = std::move(frame)]() {
    auto it = w->links.find(id);
    if (it != w->links.end()) it->second->Send(frame);
  });
}

void GimbroNetwork::SetTimeSync(LONG id, bool enable, int difference, int interval) {
  Queue([w = worker_, id, enable, difference, interval]() {
    auto it = w->links.find(id);
    if (it != w->links.end()) it->second->SetTimeSync(enable, difference, interval);
  });
}

void GimbroNetwork::Stop() {
  if (stopped_) return;
  stopped_ = true;
  // The links close their sockets on their own thread; then the worker moves
  // back here so that it can be deleted once the thread has ended.
  QThread* here = QThread::currentThread();
  // The call blocks until the worker has cleared its links, so Stop must not run on the worker
  // thread itself: a blocking queued call to one's own thread never returns.
  QueueCall(
      worker_,
      [w = worker_, here]() {
        w->Clear();
        w->moveToThread(here);
      },
      Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
  delete worker_;
  worker_ = nullptr;
}
