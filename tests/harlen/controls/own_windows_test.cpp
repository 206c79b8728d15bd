// WhenOwnWindowsGone: a Harlen window is deleted only once the windows of its
// own (its message boxes, questions and pickers, each waited in by the
// handler that opened it) are gone, and then at once.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "common/wait_for.h"
#include "harlen/link/controls/own_windows.h"

namespace {

class OwnWindows : public ::testing::Test {
 protected:
  // A window of the window's own, as a message box is.
  QDialog* Open() {
    auto* own = new QDialog(window.get());
    own->show();
    return own;
  }
  // Counts a run once the window's own windows are gone.
  void RunWhenGone() {
    WhenOwnWindowsGone(window.get(), [this] {
      ++runs;
      handlerReturnedFirst = handlerReturned;
    });
  }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  int runs = 0;
  bool handlerReturned = false;
  bool handlerReturnedFirst = false;
};

}  // namespace

TEST_F(OwnWindows, RunAtOnceWhenNoOwnWindowIsOpen) {
  auto* page = new QDialog(window.get());
  page->setWindowFlags(Qt::Widget);  // a dialog embedded as a page is no window of its own
  RunWhenGone();
  EXPECT_EQ(runs, 1);
}

TEST_F(OwnWindows, AWindowOpenedWhileTheyAreAwaitedDelaysTheRun) {
  QDialog* question = Open();
  RunWhenGone();
  QDialog* message = Open();
  delete question;
  ASSERT_TRUE(WaitForPostedEvents());
  EXPECT_EQ(runs, 0) << "a window opened while it waited is still open";

  // The handler that waited in the message opens another before it returns.
  delete message;
  QDialog* picker = Open();
  EXPECT_EQ(runs, 0) << "never inside the destroyed signal";
  ASSERT_TRUE(WaitForPostedEvents());
  EXPECT_EQ(runs, 0) << "the window opened in the same turn is awaited too";

  delete picker;
  ASSERT_TRUE(WaitFor([&] { return runs > 0; }));
  EXPECT_EQ(runs, 1);
}

TEST_F(OwnWindows, RunOnceAfterTheLastOfSeveralWent) {
  QDialog* first = Open();
  QDialog* second = Open();
  auto* inner = new QDialog(first);  // a box the first opened over itself
  inner->show();
  RunWhenGone();
  delete second;
  delete first;  // with the inner one
  ASSERT_TRUE(WaitFor([&] { return runs > 0; }));
  // Windows opened and gone afterwards run nothing more.
  delete Open();
  ASSERT_TRUE(WaitForPostedEvents());
  EXPECT_EQ(runs, 1);
}

// As a window hidden by the host while a handler waits in a question and then
// in a message: it runs once that handler has returned, never in between.
TEST_F(OwnWindows, RunOnceTheHandlerThatWaitedInTheLastOneReturned) {
  QTimer::singleShot(0, window.get(), [this] {
    for (int box = 0; box < 2; ++box) {
      QDialog own(window.get());
      QTimer::singleShot(0, &own, [this, box, &own] {
        if (box == 0) RunWhenGone();  // hidden while the question is open
        own.reject();
      });
      own.exec();
    }
    handlerReturned = true;
  });
  ASSERT_TRUE(WaitFor([&] { return runs > 0; }));
  EXPECT_TRUE(handlerReturnedFirst);
  ASSERT_TRUE(WaitForPostedEvents());
  EXPECT_EQ(runs, 1);
}

TEST_F(OwnWindows, NothingRunsForAWindowDeletedWhileTheyAreAwaited) {
  Open();
  RunWhenGone();
  window.reset();  // with its own windows
  ASSERT_TRUE(WaitForPostedEvents());
  EXPECT_EQ(runs, 0);
}
