/*
 * Runs posted jobs in order on one thread that starts on demand, and sends each result back
 * through a queued call on m_context. m_undelivered counts a job from Enqueue until its delivery
 * runs, and Busy reports that count.
 */
#include "core/threads/background_worker.h"

#include <QObject>

#include "platform/threads/thread_handoff.h"

namespace {

std::mutex g_gateMutex;
std::function<void()> g_gate;

}  // namespace

CBackgroundWorker::CBackgroundWorker() : m_context(std::make_unique<QObject>()) {}

CBackgroundWorker::~CBackgroundWorker() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    m_jobs.clear();
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
  m_context.reset();  // results still on their way are dropped with it
}

bool CBackgroundWorker::Busy() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_undelivered > 0;
}

void CBackgroundWorker::SetJobGateForTest(std::function<void()> gate) {
  std::lock_guard<std::mutex> lock(g_gateMutex);
  g_gate = std::move(gate);
}

void CBackgroundWorker::Enqueue(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(std::move(job));
    ++m_undelivered;
    // The thread starts on the first post, under the lock, so two posts at the same time never
    // start two threads.
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
  }
  m_wake.notify_one();
}

void CBackgroundWorker::Deliver(std::function<void()> call) {
  QueueCall(m_context.get(), [this, call = std::move(call)] {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // The count drops on the UI thread just before done runs, so Busy stays true until the
      // result is delivered, not merely computed.
      --m_undelivered;
    }
    call();
  });
}

void CBackgroundWorker::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
      if (m_stop) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    std::function<void()> gate;
    {
      std::lock_guard<std::mutex> lock(g_gateMutex);
      gate = g_gate;
    }
    if (gate) gate();
    job();
  }
}
