// The console's windows of their own through the real program
// (window_road_fixture.h), with a window manager and without one:
//   - once "Web Config" has been shown (its page takes a web view, and the
//     main window's own window is made anew for it), an alarm still brings
//     the Alarm Action window up over the main window, by the X stacking order;
//   - the map's video pop-up and the Alarm Action window close with the keys
//     (Escape, Alt+F4), also where no window manager gives them a close
//     button; the map's points, placed in a map window of another size, are
//     where the picture has them.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "common/wait_for.h"
#include "platform/language/string_table.h"
#include "shell/main_window/main_layout.h"
#include "ui/controls/draw_text.h"
#include "window_road_fixture.h"

namespace {

constexpr int kConfigTab = 1015;
constexpr int kMapTab = 1017;

class ConsoleWindowsRoadTest : public WindowRoadTest {
 protected:
  const MainLayout layout_ = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);

  // An alarm of the camera: the Alarm Action window comes up.
  uint32_t Alarm() {
    EXPECT_EQ(camera_->Command("motion on"), "OK 1");
    uint32_t alarm = 0;
    EXPECT_TRUE(WaitFor([&] { return (alarm = x_->FindShown("Alarm Action")) != 0; }, 30000))
        << "the alarm window comes up";
    EXPECT_EQ(camera_->Command("motion off"), "OK 1");
    return alarm;
  }
  // The configuration manager's "Web Config" button: the tool panel's sixth,
  // each as wide as the widest caption (at least 80).
  QPoint WebConfigButton() const {
    const QFontMetrics metrics(DialogFont());
    int width = 80;
    for (UINT caption : {550, 551, 552, 553, 554, 2223, 555}) {
      width = std::max(width, metrics.horizontalAdvance(LoadStringW(caption)) + 12);
    }
    const RECT manager = layout_.ConfigManager();
    return QPoint(manager.left + 5 * width + width / 2, manager.top + 5 + 14);
  }
};

}  // namespace

TEST_P(ConsoleWindowsRoadTest, AfterWebConfigAnAlarmStillComesUpOverTheMainWindow) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
  ASSERT_NO_FATAL_FAILURE(SwitchAlarmActionOn());

  // "Config Management", then "Web Config": its page takes its web view.
  const std::vector<uint8_t> liveTabs = Settled(ToQRect(layout_.NavigationBar()));
  x.Click(TabPoint(kConfigTab));
  ASSERT_TRUE(WaitFor([&] { return x.Grab(ToQRect(layout_.NavigationBar())) != liveTabs; })) << "the tab is chosen";
  x.Click(WebConfigButton());
  ASSERT_TRUE(LogHas("the web configuration pages start.", 60000)) << "the web configuration page shows";
  // The main window, made anew for the web view, shows again.
  ASSERT_TRUE(WaitFor([&] { return (main = x.FindShownAt("Vemo", FirstMonitor())) != 0 && x.OnTop(main); }, 30000));
  Settled(FirstMonitor());
  Shot("web_config");
  // Back to the live view, where the operator is when alarms come.
  x.Click(TabPoint(1012));

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const uint32_t alarm = Alarm();
    ASSERT_NE(alarm, 0u);
    main = x.FindShownAt("Vemo", FirstMonitor());
    ASSERT_NE(main, 0u);
    EXPECT_TRUE(WaitFor([&] { return x.Above(alarm, main); })) << "the alarm window stands above the main window";
    EXPECT_TRUE(SettledPlace(alarm).isValid()) << "nothing covers the alarm window";
    Shot("alarm_after_web_config");
    CloseWindow(alarm);
    ASSERT_TRUE(WaitFor([&] { return x.FindShown("Alarm Action") == 0; })) << "closed";
  }
}

TEST_P(ConsoleWindowsRoadTest, TheMapPopUpAndTheAlarmWindowCloseWithTheKeys) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  // The camera in the middle of a map placed in a larger window.
  const QRect page = ToQRect(layout_.PageRect());
  ASSERT_NO_FATAL_FAILURE(PlaceTheCameraOnAMap());
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));

  // The map, from the map list under the device tree.
  x.Click(TabPoint(kMapTab));
  const RECT panel = layout_.DevicePanelFull();
  x.Click(QPoint(panel.left + 147 + 36, panel.bottom - 23 + 11));  // "Map List"
  const QPoint middle = page.center();
  Settled(page);
  Shot("map_placed_elsewhere");
  ASSERT_TRUE(WaitFor([&] {
    // The camera's icon: its blue plate above the point.
    const std::vector<uint8_t> plate = x.Grab(QRect(middle.x() - 1, middle.y() - 11, 3, 3));
    return plate.size() >= 4 && plate[0] > plate[2] + 40;
  })) << "the camera's icon stands in the middle of the picture";
  // Where the point's pixels would have put it in this window: nothing.
  x.Click(QPoint(page.left() + page.width() - 20, page.top() + page.height() - 20));
  Settled(page);
  EXPECT_EQ(x.FindShown("Gate"), 0u);
  x.Click(middle);
  uint32_t popUp = 0;
  ASSERT_TRUE(WaitFor([&] { return (popUp = x.FindShown("Gate")) != 0; })) << "the camera's pop-up shows";
  Shot("map_pop_up");

  // Escape closes the pop-up (its video first takes the keys from a click).
  x.Click(x.Geometry(popUp).center());
  x.Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return x.FindShown("Gate") == 0; })) << "Escape closed the pop-up";
  EXPECT_TRUE(LogHas("CVideoWnd::StopWatch(): Stop watch, DevName=Gate")) << "its video stopped";
  // Alt+F4 too. A window manager takes the closed pop-up's frame away after
  // the pop-up: the click waits until the screen shows the main window there.
  ASSERT_TRUE(WaitFor([&] { return x.TopLevelAt(middle) == x.TopLevel(main); })) << "the pop-up's frame is gone";
  x.Click(middle);
  ASSERT_TRUE(WaitFor([&] { return (popUp = x.FindShown("Gate")) != 0; }));
  x.Click(x.Geometry(popUp).center());
  x.Key("alt+F4");
  EXPECT_TRUE(WaitFor([&] { return x.FindShown("Gate") == 0; })) << "Alt+F4 closed the pop-up";
  EXPECT_EQ(program_.state(), QProcess::Running);

  // The Alarm Action window: Escape, then Alt+F4, each on a new alarm.
  x.Click(TabPoint(1012));
  ASSERT_NO_FATAL_FAILURE(SwitchAlarmActionOn());
  for (const char* keys : {"Escape", "alt+F4"}) {
    SCOPED_TRACE(keys);
    const uint32_t alarm = Alarm();
    ASSERT_NE(alarm, 0u);
    const QRect list = ControlRect(231, 1304).translated(x.Geometry(alarm).topLeft());
    x.Click(list.center());
    x.Key(keys);
    EXPECT_TRUE(WaitFor([&] { return x.FindShown("Alarm Action") == 0; })) << keys << " closed the alarm window";
    EXPECT_EQ(program_.state(), QProcess::Running);
    EXPECT_TRUE(x.FindShownAt("Vemo", FirstMonitor()) != 0) << "the main window stays";
  }
}

INSTANTIATE_TEST_SUITE_P(Display, ConsoleWindowsRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
