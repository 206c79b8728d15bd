// Many rows put into a report list a batch at a time: the event loop runs
// between batches while the rows come, every row arrives once and in order,
// the hooks tell each batch and the end, and a feed stopped or started anew
// leaves its rows not yet in the list out.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "common/wait_for.h"
#include "ui/report_list/report_row_feed.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

std::vector<std::vector<CString>> Rows(int count, const char* tag) {
  std::vector<std::vector<CString>> rows;
  for (int i = 0; i < count; ++i) rows.push_back({std::string(tag) + std::to_string(i), std::to_string(i * 7)});
  return rows;
}

class ReportRowFeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_ = new CSortListCtrl(&window_);
    list_->SetColumnHeader("Name,100;Number,100");
    list_->resize(300, 200);
    window_.show();
  }

  QWidget window_;
  CSortListCtrl* list_ = nullptr;
};

}  // namespace

TEST_F(ReportRowFeedTest, RowsComeInBatchesWhileTheEventLoopRuns) {
  constexpr int kRows = 50000;
  CReportRowFeed feed(list_);
  std::vector<std::pair<int, int>> batches;
  int done = 0;
  int rowsWhenATimerFired = -1;
  feed.Start(
      Rows(kRows, "row"), [&](int first, int last) { batches.emplace_back(first, last); }, [&] { ++done; });
  EXPECT_TRUE(feed.Feeding());
  QTimer::singleShot(0, &window_, [&] { rowsWhenATimerFired = list_->GetItemCount(); });
  ASSERT_TRUE(WaitFor([&] { return done > 0; }, 60000));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(feed.Feeding());
  EXPECT_GT(rowsWhenATimerFired, 0);
  EXPECT_LT(rowsWhenATimerFired, kRows) << "a timer of the window came before the last rows";
  ASSERT_EQ(list_->GetItemCount(), kRows);
  // The batches follow each other, from the first row to the last.
  ASSERT_GT(batches.size(), 1u);
  int next = 0;
  for (const auto& [first, last] : batches) {
    EXPECT_EQ(first, next);
    EXPECT_GE(last, first);
    next = last + 1;
  }
  EXPECT_EQ(next, kRows);
  for (const int row : {0, 1, kRows / 2, kRows - 1}) {
    EXPECT_EQ(list_->GetItemText(row, 0), "row" + std::to_string(row));
    EXPECT_EQ(list_->GetItemText(row, 1), std::to_string(row * 7));
  }
}

// A feed stopped, or started anew, while its rows come: the rows not yet in
// the list stay out and its hooks are not called again; the new feed's rows
// follow those already in (the caller empties the list when it wants).
TEST_F(ReportRowFeedTest, AFeedStoppedOrStartedAnewLeavesItsOtherRowsOut) {
  CReportRowFeed feed(list_);
  for (const bool anew : {false, true}) {
    SCOPED_TRACE(anew ? "started anew" : "stopped");
    list_->DeleteAllItems();
    int firstDone = 0;
    int firstAdded = 0;
    feed.Start(
        Rows(50000, "old"), [&](int, int) { ++firstAdded; }, [&] { ++firstDone; });
    const int before = list_->GetItemCount();
    ASSERT_GT(before, 0);
    ASSERT_LT(before, 50000);
    int secondDone = 0;
    if (anew) {
      feed.Start(Rows(3, "new"), nullptr, [&] { ++secondDone; });
    } else {
      feed.Stop();
    }
    EXPECT_FALSE(feed.Feeding());
    const int addedThen = firstAdded;
    bool settled = false;
    QTimer::singleShot(50, &window_, [&] { settled = true; });
    ASSERT_TRUE(WaitFor([&] { return settled; }));
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(firstAdded, addedThen);
    ASSERT_EQ(list_->GetItemCount(), before + (anew ? 3 : 0));
    EXPECT_EQ(list_->GetItemText(before - 1, 0), "old" + std::to_string(before - 1));
    if (anew) {
      EXPECT_EQ(secondDone, 1);
      EXPECT_EQ(list_->GetItemText(before, 0), "new0");
      EXPECT_EQ(list_->GetItemText(before + 2, 0), "new2");
    }
  }
}
