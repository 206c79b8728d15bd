// CBackgroundWorker: one thread that runs jobs away from the UI thread, one
// after another, and hands each job's result back to the thread that made the
// worker (the UI thread), so that work whose size the UI thread cannot bound
// (a search through a device's whole history) never holds the screen.
//
// A job must not touch a window, nor a global list that the UI thread changes
// without a lock: it works on copies taken when it was posted, or on what is
// guarded by a lock of its own. Its result reaches `done` on the UI thread in
// the order the jobs were posted; when the worker is gone by then (its window
// closed), the result is dropped.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

class QObject;

class CBackgroundWorker {
 public:
  CBackgroundWorker();
  // Drops the jobs not begun and waits for the one under way (its result is dropped).
  ~CBackgroundWorker();
  CBackgroundWorker(const CBackgroundWorker&) = delete;
  CBackgroundWorker& operator=(const CBackgroundWorker&) = delete;

  // Runs job() on the worker's thread, then done(result) on the thread that made the worker.
  template <class R>
  void Post(std::function<R()> job, std::function<void(R&)> done) {
    Enqueue([this, job = std::move(job), done = std::move(done)]() mutable {
      auto result = std::make_shared<R>(job());
      Deliver([result, done = std::move(done)] { done(*result); });
    });
  }

  // Jobs posted and not yet done (their results not yet delivered).
  bool Busy() const;

  // Test hook: called on the worker's thread before each job (a test holds the
  // jobs there to see what the UI thread does meanwhile). Null: none.
  static void SetJobGateForTest(std::function<void()> gate);

 private:
  void Enqueue(std::function<void()> job);
  void Deliver(std::function<void()> call);
  void Run();

  std::unique_ptr<QObject> m_context;  // lives on the thread that made the worker
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  int m_undelivered = 0;  // posted jobs whose results have not reached `done` yet (UI thread)
  bool m_stop = false;
  std::thread m_thread;
};
