// The lock of the live view through the real program, started as main starts
// it with automatic login on: the toolbar's "Lock Screen" locks the main grid
// and the extension monitor's grid together; the unlock asks the logged-in
// user's password in the login window's lock mode (automatic login never
// answers it), a wrong password is told and the grids stay locked, Cancel
// leaves them locked, and the right password unlocks them.
#include <gtest/gtest.h>

#include "common/wait_for.h"
#include "live/toolbar/video_toolbar_buttons.h"
#include "shell/main_layout.h"
#include "window_road_fixture.h"

namespace {

class LockScreenRoadTest : public WindowRoadTest {
 protected:
  // A click on a pane of the grid shown in `area`: true when the screen shows
  // it selected (what the area shows changes).
  bool GridTakesAClick(const QRect& area, QPoint at) {
    const std::vector<uint8_t> before = Settled(area);
    x_->Click(at);
    return Settled(area) != before;
  }
  bool SecondGridTakesAClick(QPoint at) { return GridTakesAClick(SecondMonitor(), at); }

  // The unlock window: the login window's size, the program's title.
  uint32_t UnlockWindow() { return x_->FindShown("Vemo", QSize(420, 300)); }

  void TypePassword(uint32_t window, const char* password) {
    x_->Click(x_->Geometry(window).topLeft() + ControlRect(130, 1003).center());
    x_->StartTyping(password, 30);
    ASSERT_TRUE(WaitFor([&] { return x_->TypingDone(); }));
    x_->Key("Return");
  }
};

}  // namespace

TEST_P(LockScreenRoadTest, TheUnlockAsksTheLoggedInUsersPassword) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  vtb::CToolbarButtonSet buttons;
  buttons.ShowPlaybackButtons(false);
  buttons.ShowLiveButtons(false, false, 0);
  const RECT toolbar = layout.VideoToolbar();
  const QPoint lock(toolbar.left + buttons.X(vtb::IDC_LOCK) + vtb::CToolbarButtonSet::kSize / 2,
                    toolbar.top + vtb::CToolbarButtonSet::kTop + vtb::CToolbarButtonSet::kSize / 2);
  const QRect second = SecondMonitor();
  // Two panes other than the first, which the grid selects at its start.
  const QPoint panes[] = {second.topLeft() + QPoint(second.width() / 2, second.height() / 2),
                          second.topLeft() + QPoint(second.width() * 5 / 6, second.height() * 5 / 6)};
  int pane = 0;
  auto nextPane = [&] { return panes[pane++ % 2]; };

  x.Click(lock);
  const QRect page = ToQRect(layout.PageRect());
  EXPECT_FALSE(GridTakesAClick(page, page.center())) << "the main grid is locked";
  EXPECT_FALSE(SecondGridTakesAClick(nextPane())) << "the extension monitor's grid is locked with the main grid";

  // Automatic login is on: the unlock asks all the same.
  x.Click(lock);
  uint32_t unlock = 0;
  ASSERT_TRUE(WaitFor([&] { return (unlock = UnlockWindow()) != 0; })) << "the unlock asks the password";
  Shot("unlock");
  ASSERT_NO_FATAL_FAILURE(TypePassword(unlock, "nope"));
  const auto small = [](const QRect& at) { return at.width() < 600 && at.height() < 300; };
  uint32_t box = 0;
  ASSERT_TRUE(WaitFor([&] { return (box = x.FindShownWhere("Vemo", small)) != 0; })) << "a wrong password is told";
  x.Click(MessageBoxOk(box, 226));  // "Wrong password!"
  ASSERT_TRUE(WaitFor([&] { return x.FindShownWhere("Vemo", small) == 0; }));
  EXPECT_EQ(UnlockWindow(), unlock) << "the unlock still asks";
  x.Click(x.Geometry(unlock).topLeft() + ControlRect(130, 1001).center());  // Cancel
  ASSERT_TRUE(WaitFor([&] { return UnlockWindow() == 0; })) << "Cancel closes the unlock";
  EXPECT_FALSE(SecondGridTakesAClick(nextPane())) << "Cancel leaves the grids locked";
  EXPECT_EQ(program_.state(), QProcess::Running);

  // The logged-in user's password unlocks.
  x.Click(lock);
  ASSERT_TRUE(WaitFor([&] { return (unlock = UnlockWindow()) != 0; })) << "the unlock asks again";
  ASSERT_NO_FATAL_FAILURE(TypePassword(unlock, kPassword));
  ASSERT_TRUE(WaitFor([&] { return UnlockWindow() == 0; })) << "the right password closes the unlock";
  EXPECT_TRUE(SecondGridTakesAClick(nextPane())) << "the extension monitor's grid is unlocked";
}

INSTANTIATE_TEST_SUITE_P(Display, LockScreenRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
