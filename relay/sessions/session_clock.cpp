/*
 * The real session clock: Now reads GetTickCount's wrapping milliseconds, and Sleep blocks the
 * calling thread.
 */
#include "relay/sessions/session_clock.h"

#include "platform/threads/tick_count.h"

namespace {

class SystemClock final : public ISessionClock {
 public:
  DWORD Now() override { return GetTickCount(); }
  void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

ISessionClock& SystemSessionClock() {
  static SystemClock clock;
  return clock;
}
