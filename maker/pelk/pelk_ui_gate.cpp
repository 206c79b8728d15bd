/*
 * Lets any thread run a job on the Qt UI thread and wait for its result with a timeout. Run queues
 * the job and posts a Drain to the application; RunJob moves each job from queued to running to
 * done under mutex_, so a timed-out caller can cancel a job only before it starts. Shut cuts an
 * owner off, so its queued jobs are dropped and its later Runs fail. UiWait lets the UI thread
 * block on a condition while still draining queued jobs, so a thread waiting for one of those jobs
 * is not stuck behind it.
 */
#include "pelk/pelk_ui_gate.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>

#include "platform/threads/thread_handoff.h"

namespace pelk {

// A single gate for the process, held by shared_ptr so queued Drain calls can hold it weakly.
std::shared_ptr<UiGate> UiGate::Instance() {
  static const std::shared_ptr<UiGate> gate = std::make_shared<UiGate>();
  return gate;
}

// Each call hands out a new id, starting at 1.
uint64_t UiGate::NewOwner() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

bool UiGate::OnUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void UiGate::RunJob(const std::shared_ptr<Job>& job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A job that was cancelled, or that another drain already started, is not run again.
    if (job->state != Job::kQueued) return;
    job->state = Job::kRunning;
  }
  const LRESULT result = job->run();
  std::lock_guard<std::mutex> lock(mutex_);
  job->result = result;
  job->state = Job::kDone;
  doneCv_.notify_all();
}

bool UiGate::Run(uint64_t owner, std::function<LRESULT()> run, int timeoutMs, LRESULT* result) {
  auto job = std::make_shared<Job>();
  job->owner = owner;
  job->run = std::move(run);
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application, or when already on the UI thread, the job runs here at once.
  if (!app || OnUiThread()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (shut_.count(owner)) return false;
    }
    RunJob(job);
  } else {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (shut_.count(owner)) return false;
      queue_.push_back(job);
    }
    std::weak_ptr<UiGate> weak = weak_from_this();
    QueueCall(app, [weak] {
      if (auto gate = weak.lock()) gate->Drain();
    });
    // Wakes a UI thread blocked in UiWait, so it drains this job without waiting out its 20 ms
    // poll.
    Notify();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  doneCv_.wait_until(lock, deadline, [&] { return job->state == Job::kDone || job->state == Job::kCancelled; });
  // Timed out before start: the job is marked cancelled so a later Drain skips it.
  if (job->state == Job::kQueued) job->state = Job::kCancelled;
  // A job that the UI thread has begun is waited for: it uses what the caller owns.
  doneCv_.wait(lock, [&] { return job->state != Job::kRunning; });
  queue_.erase(std::remove(queue_.begin(), queue_.end(), job), queue_.end());
  if (job->state != Job::kDone) return false;
  if (result) *result = job->result;
  return true;
}

// Each job runs without mutex_ held; a posted Drain that finds the queue already emptied returns
// at once.
void UiGate::Drain() {
  while (true) {
    std::shared_ptr<Job> job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) return;
      job = queue_.front();
      queue_.pop_front();
    }
    RunJob(job);
  }
}

bool UiGate::UiWait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, int timeoutMs,
                    const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Off the UI thread this is a plain timed wait.
  if (!OnUiThread()) {
    wake.wait_until(lock, deadline, done);
    return done();
  }
  {
    std::lock_guard<std::mutex> guard(waitersMutex_);
    waiters_.push_back(&wake);
  }
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    // The caller's lock is released while jobs run, so the jobs, and the threads that make done()
    // true, can take it.
    lock.unlock();
    Drain();
    lock.lock();
    if (done()) break;
    wake.wait_for(lock, std::chrono::milliseconds(20), done);
  }
  {
    std::lock_guard<std::mutex> guard(waitersMutex_);
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), &wake), waiters_.end());
  }
  return done();
}

void UiGate::Notify() {
  std::lock_guard<std::mutex> guard(waitersMutex_);
  for (std::condition_variable* waiter : waiters_) waiter->notify_all();
}

// A job already running is not stopped; its caller still waits for it in Run.
void UiGate::Shut(uint64_t owner) {
  std::lock_guard<std::mutex> lock(mutex_);
  shut_.insert(owner);
  for (auto& job : queue_) {
    if (job->owner == owner && job->state == Job::kQueued) job->state = Job::kCancelled;
  }
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const auto& job) { return job->owner == owner; }),
               queue_.end());
  doneCv_.notify_all();
}

}  // namespace pelk
