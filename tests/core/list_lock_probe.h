// Whether a change of the global lists waits for g_csAppData: another thread
// holds the lock for a while; the change runs meanwhile and must not end
// before the lock was let go (the recording thread walks the lists under it).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "core/stores/app_data.h"

// True when `change` returned only after the holder had let the lock go.
inline bool WaitedForTheListLock(const std::function<void()>& change) {
  std::atomic<bool> held{false};
  std::atomic<bool> released{false};
  std::thread holder([&] {
    CsLock lock(&g_csAppData);
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    released = true;
  });
  while (!held) std::this_thread::yield();
  change();
  const bool waited = released;
  holder.join();
  return waited;
}
