// Holds the jobs of every background worker (core/threads/background_worker.h) at
// their start until Release (or the end of the scope), so that a test sees
// what the UI thread does while a long search is still under way.
#pragma once

#include <condition_variable>
#include <mutex>

#include "core/threads/background_worker.h"

class HeldJobs {
 public:
  HeldJobs() {
    CBackgroundWorker::SetJobGateForTest([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      ++waiting_;
      ++inside_;
      wake_.wait(lock, [this] { return released_; });
      --inside_;
      wake_.notify_all();
    });
  }
  // Lets the jobs go, and waits until none is inside the gate any more.
  ~HeldJobs() {
    CBackgroundWorker::SetJobGateForTest(nullptr);
    Release();
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return inside_ == 0; });
  }
  HeldJobs(const HeldJobs&) = delete;
  HeldJobs& operator=(const HeldJobs&) = delete;

  // Jobs that reached the gate.
  int Waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    wake_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  int waiting_ = 0;
  int inside_ = 0;
  bool released_ = false;
};
