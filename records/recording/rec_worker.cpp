/*
 * Runs a periodic worker thread. StartThread clears the stop flag and starts the thread, which
 * loops Cycle followed by a timed wait on a condition variable. StopThread sets the flag under the
 * sleep mutex and notifies, so the wait ends at once. It then polls until the deadline and joins.
 */
#include "records/recording/rec_worker.h"

#include <pthread.h>

#include <chrono>
#include <thread>

#include "core/logs/client_log.h"

namespace {
constexpr auto kStopCheck = std::chrono::milliseconds(100);
constexpr auto kStopWait = std::chrono::seconds(5);
}  // namespace

CRecWorker::CRecWorker(int periodMs, std::string startLog, std::string exitLog, std::string busyLog)
    : m_nPeriodMs(periodMs),
      m_strStartLog(std::move(startLog)),
      m_strExitLog(std::move(exitLog)),
      m_strBusyLog(std::move(busyLog)) {}

CRecWorker::~CRecWorker() = default;

int CRecWorker::StartThread() {
  // The flag is reset only here, so a restarted thread does not exit at its first check.
  if (IsRunning()) return -1;
  m_bStop = false;
  if (Start() != 0) return -1;
  WriteLog(6, "%s", m_strStartLog.c_str());
  return 0;
}

void CRecWorker::StopThread() {
  if (!IsRunning()) {
    Kill();  // collects a thread that has ended by itself
    return;
  }
  {
    // The flag is set under m_sleepLock so the store cannot fall between the thread's predicate
    // check and its wait, which would cost a whole period.
    std::lock_guard<std::mutex> lock(m_sleepLock);
    m_bStop = true;
  }
  m_wake.notify_all();
  const auto deadline = std::chrono::steady_clock::now() + kStopWait;
  while (IsRunning() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kStopCheck);
  if (IsRunning()) WriteLog(2, "%s", m_strBusyLog.c_str());
  Kill();  // waits for the thread: its cycle returns at the next check of the flag
}

void CRecWorker::RunOneCycle() {
  Cycle();
  m_loopLog.EndCycle();
}

void* CRecWorker::Thread() {
  pthread_setname_np(pthread_self(), "recworker");
  ThreadStarted();
  for (;;) {
    // The flag is checked before each cycle, so a stop during the sleep ends the thread without
    // another cycle. EndAll runs before the exit text is logged.
    if (m_bStop) {
      m_loopLog.EndAll();
      if (!m_strExitLog.empty()) WriteLog(6, "%s", m_strExitLog.c_str());
      return nullptr;
    }
    RunOneCycle();
    std::unique_lock<std::mutex> lock(m_sleepLock);
    // The predicate ignores spurious wakeups and returns early once a stop is requested.
    m_wake.wait_for(lock, std::chrono::milliseconds(m_nPeriodMs), [this] { return m_bStop.load(); });
  }
}
