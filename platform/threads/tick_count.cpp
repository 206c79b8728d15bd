/*
 * Ticks come from steady_clock in milliseconds, truncated to DWORD so they wrap; Sleep blocks
 * through std::this_thread::sleep_for.
 */
#include "platform/threads/tick_count.h"

#include <chrono>
#include <thread>

DWORD GetTickCount() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
