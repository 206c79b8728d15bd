// The system's request to end the program (SIGTERM): the subscribers are told
// on the UI thread, and nothing modal holds the end up, whether it was open
// before the request or opened afterwards.
#include "platform/desktop/end_request.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <memory>

#include "common/wait_for.h"
#include "platform/input_lock/lock_gate.h"

namespace {

// A dialog whose Cancel does nothing, as a page that swallows Escape.
class StubbornDialog : public QDialog {
 public:
  void reject() override {}
};

class EndRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { endrequest::Install(); }
  void TearDown() override { endrequest::Uninstall(); }
  static void AskToEnd() { std::raise(SIGTERM); }
};

TEST_F(EndRequestTest, SubscribersAreToldOnTheUiThreadOnceAndLateOnesAtOnce) {
  QObject receiver;
  int told = 0;
  bool onUiThread = false;
  endrequest::Subscribe(&receiver, [&] {
    ++told;
    onUiThread = QThread::currentThread() == receiver.thread();
  });
  {
    QObject gone;
    endrequest::Subscribe(&gone, [] { ADD_FAILURE() << "a receiver that is gone is not told"; });
  }
  EXPECT_FALSE(endrequest::Requested());
  AskToEnd();
  AskToEnd();
  ASSERT_TRUE(WaitFor([&] { return told > 0; }));
  EXPECT_TRUE(endrequest::Requested());
  EXPECT_TRUE(onUiThread);
  int late = 0;
  endrequest::Subscribe(&receiver, [&] { ++late; });
  EXPECT_TRUE(WaitFor([&] { return late == 1; }));
  EXPECT_EQ(told, 1) << "a second request changes nothing";
}

// What is open when the end is asked, and what opens afterwards (a message
// the program shows while it ends), is closed as its Cancel would.
TEST_F(EndRequestTest, ModalWindowsAndMenusOpenBeforeOrAfterTheRequestAreClosed) {
  QDialog outer;
  StubbornDialog inner;
  int innerResult = -1;
  QTimer::singleShot(0, &outer, [&] {
    QTimer::singleShot(0, &inner, [] { AskToEnd(); });
    innerResult = inner.exec();
  });
  EXPECT_EQ(outer.exec(), QDialog::Rejected);
  EXPECT_EQ(innerResult, QDialog::Rejected);
  ASSERT_TRUE(endrequest::Requested());

  QMessageBox later(QMessageBox::Warning, "Vemo", "not saved", QMessageBox::Ok);
  EXPECT_NE(later.exec(), QMessageBox::Ok);
  QMenu menu;
  menu.addAction("Exit");
  EXPECT_EQ(menu.exec(QPoint(10, 10)), nullptr);
}

// A box that waits for the unlock of a locked console goes on without being
// shown: the unlock will not come.
TEST_F(EndRequestTest, ABoxWaitingForTheUnlockGoesOnUnshown) {
  lockgate::Shut();
  QWidget owner;
  QDialog box(&owner);
  QTimer::singleShot(0, &owner, [] { AskToEnd(); });
  EXPECT_EQ(lockgate::RunModal(&box, -7), -7);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(lockgate::WaitingBoxes(), 0);
  EXPECT_EQ(lockgate::RunModal(&box, -8), -8) << "a later one does not wait either";
  lockgate::Open();
}

TEST_F(EndRequestTest, AfterUninstallTheSignalHasItsDefaultBack) {
  endrequest::Uninstall();
  struct sigaction current {};
  sigaction(SIGTERM, nullptr, &current);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
  EXPECT_FALSE(endrequest::Requested());
}

}  // namespace
