// The background worker: jobs run away from the UI thread, one after another,
// and their results come back to the UI thread in the order posted; a worker
// that goes drops what has not come back (the window it served is gone).
#include "core/threads/background_worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <vector>

#include "common/held_jobs.h"
#include "common/wait_for.h"

TEST(BackgroundWorker, ResultsComeBackOnTheUiThreadInTheOrderPosted) {
  CBackgroundWorker worker;
  QThread* const ui = QThread::currentThread();
  std::vector<int> delivered;
  std::vector<bool> ranElsewhere;
  for (int i = 0; i < 20; ++i) {
    worker.Post<int>(
        [i, ui, &ranElsewhere] {
          ranElsewhere.push_back(QThread::currentThread() != ui);  // one job at a time: no race
          return i;
        },
        [&delivered, ui](int& value) {
          EXPECT_EQ(QThread::currentThread(), ui);
          delivered.push_back(value);
        });
  }
  EXPECT_TRUE(worker.Busy());
  ASSERT_TRUE(WaitFor([&] { return !worker.Busy(); }));
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[static_cast<size_t>(i)] = i;
  EXPECT_EQ(delivered, expected);
  EXPECT_EQ(ranElsewhere, std::vector<bool>(20, true));
}

TEST(BackgroundWorker, AWorkerThatGoesDropsWhatHasNotComeBack) {
  bool delivered = false;
  int ran = 0;
  {
    HeldJobs held;
    auto worker = std::make_unique<CBackgroundWorker>();
    worker->Post<int>([&ran] { return ++ran; }, [&delivered](int&) { delivered = true; });
    worker->Post<int>([&ran] { return ++ran; }, [&delivered](int&) { delivered = true; });
    ASSERT_TRUE(WaitFor([&] { return held.Waiting() == 1; }));
    held.Release();
    worker.reset();  // waits for the job under way (the next one may begin before it is told to stop)
  }
  QCoreApplication::processEvents();
  EXPECT_GE(ran, 1);
  EXPECT_FALSE(delivered) << "no result reaches the UI thread after the worker went";
}
