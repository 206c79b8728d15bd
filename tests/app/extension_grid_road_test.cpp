// The road of the extension monitor's live grid through the real program
// (window_road_fixture.h): "Full Screen" from a pane's right-click menu on the
// second monitor covers that monitor and nothing else - the main window stays
// on the first monitor, uncovered - and Escape, then "Exit Full Screen", bring
// the grid back to its place on the second monitor; full screen stays above
// the main window moved over it.
#include <gtest/gtest.h>

#include "common/wait_for.h"
#include "window_road_fixture.h"

namespace {

// The grid's right-click menu from the top: the layouts, four mouse modes,
// "Full Display", then "Full Screen" or "Exit Full Screen".
constexpr char kFullScreenItem[] = "Down Down Down Down Down Down Down Return";

class ExtensionGridRoadTest : public WindowRoadTest {
 protected:
  // The right-click menu of the pane at `at`, then its full-screen item.
  void FullScreenItem(QPoint at) {
    x_->Click(at, 3);
    ASSERT_TRUE(WaitFor([&] { return x_->MenuShown(); })) << "the pane's menu opens";
    x_->Key(kFullScreenItem);
    ASSERT_TRUE(WaitFor([&] { return !x_->MenuShown(); }));
  }
  // The grid covers the second monitor, shown there, and the main window
  // stands on the first monitor with nothing over it.
  void BothMonitorsAsTheyWere(uint32_t grid, uint32_t main, const QRect& mainPlace) {
    Settled(QRect(FirstMonitor().topLeft(), QSize(2 * XSession::kMonitorWidth, XSession::kMonitorHeight)));
    EXPECT_EQ(x_->Geometry(grid), SecondMonitor());
    EXPECT_EQ(x_->ClientAt(SecondMonitor().center()), grid) << "the second monitor shows its grid";
    EXPECT_EQ(x_->Geometry(main), mainPlace);
    EXPECT_TRUE(x_->OnTop(main)) << "nothing covers the main window";
  }
};

}  // namespace

TEST_P(ExtensionGridRoadTest, FullScreenCoversTheSecondMonitorAndComesBackThere) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
  const QRect mainPlace = x.Geometry(main);
  const QRect second = SecondMonitor();
  const uint32_t grid = x.ClientAt(second.center());
  ASSERT_NE(grid, 0u) << "the second monitor shows its grid";
  ASSERT_NE(grid, main);
  ASSERT_EQ(x.Geometry(grid), second);
  const QPoint pane = second.topLeft() + QPoint(second.width() / 6, second.height() / 6);
  const std::string on = "ToggleFullScreen(): full screen on, monitor=1,";
  const std::string off = "ToggleFullScreen(): full screen off, monitor=1,";

  // "Full Screen": the grid covers its own monitor, not the first one.
  ASSERT_NO_FATAL_FAILURE(FullScreenItem(pane));
  ASSERT_TRUE(LogHas(on)) << LogLines("ToggleFullScreen");
  BothMonitorsAsTheyWere(grid, main, mainPlace);
  EXPECT_EQ(LogCount(on + " rect=(1280, 0, 2560, 1024)"), 1) << LogLines("ToggleFullScreen");
  Shot("extension_full_screen");

  // Escape, pressed there, leaves it: the grid stays where it was.
  x.Key("Escape");
  ASSERT_TRUE(WaitFor([&] { return LogCount(off) == 1; })) << LogLines("ToggleFullScreen");
  BothMonitorsAsTheyWere(grid, main, mainPlace);
  EXPECT_EQ(LogCount(off + " rect=(1280, 0, 2560, 1024)"), 1) << "back at its place";

  // Again, and out through the menu's "Exit Full Screen".
  ASSERT_NO_FATAL_FAILURE(FullScreenItem(pane));
  ASSERT_TRUE(WaitFor([&] { return LogCount(on) == 2; })) << LogLines("ToggleFullScreen");
  BothMonitorsAsTheyWere(grid, main, mainPlace);
  ASSERT_NO_FATAL_FAILURE(FullScreenItem(pane));
  ASSERT_TRUE(WaitFor([&] { return LogCount(off) == 2; })) << LogLines("ToggleFullScreen");
  BothMonitorsAsTheyWere(grid, main, mainPlace);
  EXPECT_EQ(LogCount("ToggleFullScreen(): full screen on, monitor=0"), 0) << "the main window's grid stayed as it was";
}

// In full screen the extension monitor's grid stands above the console's
// other windows on its monitor: the main window moved over it (Alt and a drag,
// as a window manager moves a window; none moves it without one) stays under it.
TEST_P(ExtensionGridRoadTest, AFullScreenGridStaysAboveTheMainWindowMovedOverIt) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
  const QRect second = SecondMonitor();
  const uint32_t grid = x.ClientAt(second.center());
  ASSERT_NE(grid, 0u);
  ASSERT_NE(grid, main);
  ASSERT_NO_FATAL_FAILURE(FullScreenItem(second.topLeft() + QPoint(second.width() / 6, second.height() / 6)));
  ASSERT_TRUE(LogHas("ToggleFullScreen(): full screen on, monitor=1,")) << LogLines("ToggleFullScreen");
  if (Managed()) {
    const QPoint from = FirstMonitor().center();
    x.AltDrag(from, from + QPoint(XSession::kMonitorWidth, 0));  // pressed, it is raised and takes the focus
    ASSERT_TRUE(WaitFor([&] { return x.Geometry(main).center().x() > XSession::kMonitorWidth; }))
        << "the window manager moved the main window onto the second monitor";
  }
  Settled(second);
  EXPECT_TRUE(x.Above(grid, main)) << "the full-screen grid stands above the main window";
  EXPECT_EQ(x.ClientAt(second.center()), grid) << "the second monitor shows its grid";
  Shot("extension_full_screen_over_main");

  // Out of full screen, it is a window like any other again.
  ASSERT_NO_FATAL_FAILURE(FullScreenItem(second.topLeft() + QPoint(second.width() / 6, second.height() / 6)));
  EXPECT_TRUE(LogHas("ToggleFullScreen(): full screen off, monitor=1,")) << LogLines("ToggleFullScreen");
}

INSTANTIATE_TEST_SUITE_P(Display, ExtensionGridRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
