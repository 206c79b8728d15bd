/*
 * Exercises the thread wrappers: JThread's start, kill and kept return value, JMutex's need for
 * Init and its locking across threads, and CCriticalSection's re-entry by one thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/threads/critical_section.h"
#include "platform/threads/jmutex.h"
#include "platform/threads/jthread.h"

namespace {

// Worker spins until stop is set; with callStarted false it never calls ThreadStarted, so Start
// must return without that signal.
class Worker : public JThread {
 public:
  std::atomic<bool> stop{false};
  std::atomic<int> loops{0};
  bool callStarted = true;
  void* Thread() override {
    if (callStarted) ThreadStarted();
    while (!stop.load()) {
      ++loops;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return reinterpret_cast<void*>(42);
  }
};

TEST(JThread, StartRunsUntilStoppedAndKeepsItsReturnValue) {
  Worker w;
  EXPECT_EQ(w.Kill(), ERR_JTHREAD_NOTRUNNING);
  ASSERT_EQ(w.Start(), 0);
  EXPECT_TRUE(w.IsRunning());
  EXPECT_EQ(w.Start(), ERR_JTHREAD_ALREADYRUNNING);
  EXPECT_EQ(w.GetReturnValue(), nullptr);
  w.stop = true;
  // Setting stop first lets Thread return, so after Kill the value 42 is readable and IsRunning is
  // false.
  EXPECT_EQ(w.Kill(), 0);
  EXPECT_FALSE(w.IsRunning());
  EXPECT_EQ(w.GetReturnValue(), reinterpret_cast<void*>(42));
  // It can be started again.
  w.stop = false;
  ASSERT_EQ(w.Start(), 0);
  w.stop = true;
  w.Kill();
}

TEST(JThread, StartReturnsEvenWhenThreadNeverSignals) {
  Worker w;
  w.callStarted = false;
  w.stop = true;
  ASSERT_EQ(w.Start(), 0);
  w.Kill();
  EXPECT_EQ(w.GetReturnValue(), reinterpret_cast<void*>(42));
}

TEST(JMutex, NeedsInitAndSerialises) {
  JMutex m;
  EXPECT_EQ(m.Lock(), ERR_JMUTEX_NOTINIT);
  EXPECT_EQ(m.Init(), 0);
  EXPECT_EQ(m.Init(), ERR_JMUTEX_ALREADYINIT);
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        JMutexAutoLock lock(m);
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  // Four threads of 10000 increments reach 40000 only if JMutexAutoLock serialises every
  // increment.
  EXPECT_EQ(counter, 40000);
}

TEST(CriticalSection, IsReentrantForOneThread) {
  CCriticalSection cs;
  CsLock a(cs);
  CsLock b(cs);  // would deadlock with a plain mutex
  SUCCEED();
}

}  // namespace
