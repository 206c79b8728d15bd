// The road of the windows through the real program: Vemo itself (its own main,
// its main window run as the program runs it) on a virtual display of two
// monitors, with a window manager and without one, with a fake ONVIF camera
// whose stream has sound and a fake device of the maker's protocol. Worked
// only with the mouse and the keys through the X server, as a user works it:
// the alarm action on, a motion alarm brings up the alarm window on top of
// the main window; its sound button, a double click on its video (full
// screen and back), its list's wheel and its close answer; a pane of the
// extension monitor's grid takes a click; the settings window closes with
// Escape; what is typed into a dialog while 50 alarms a second come is kept
// whole; and the exit asks the password and ends the program.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "alarm_map_wall/emap/map_records.h"
#include "common/wait_for.h"
#include "platform/files/paths.h"
#include "shell/main_window/main_layout.h"
#include "window_road_fixture.h"

TEST_P(WindowRoadTest, EveryWindowTakesMouseKeysAndClose) {
  const bool managed = Managed();
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  FakeOnvifCamera& camera = *camera_;
  FakeDeviceProcess& device = *device_;
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(device, &main));
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  const QSize screen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  const QRect first = FirstMonitor();

  if (!managed) {
    // Nothing can minimise the window here: it stays, and alarms come up as ever.
    x.Click(Centre(layout.MinimiseButton()));
    ASSERT_TRUE(LogHas("no window manager minimises windows here"));
    EXPECT_EQ(x.FindShownAt("Vemo", first), main);
  }

  // The toolbar's alarm action, then the camera's motion.
  ASSERT_NO_FATAL_FAILURE(SwitchAlarmActionOn());
  ASSERT_EQ(camera.Command("motion on"), "OK 1");
  uint32_t alarm = 0;
  ASSERT_TRUE(WaitFor([&] { return (alarm = x.FindShown("Alarm Action")) != 0; }, 30000))
      << "the alarm window comes up";
  const QRect list = ControlRect(231, 1304);
  // On top: nothing stands over it, it stands above the main window, and the
  // screen shows its own list there.
  const QRect window = SettledPlace(alarm);
  ASSERT_TRUE(window.isValid()) << "the alarm window stays on top";
  const QRect pane(window.left() + list.right() + 6, window.top() + 2, window.right() - list.right() - 11,
                   window.height() - 4);
  ASSERT_TRUE(Plays(alarm, pane.translated(-window.topLeft()).adjusted(20, 20, -20, -20)))
      << "the alarm window plays the camera";
  EXPECT_TRUE(x.Above(alarm, main));
  Settled(list.translated(window.topLeft()));
  EXPECT_EQ(x.Grab(list.translated(window.topLeft())), x.GrabWindow(alarm, list))
      << "the screen shows the alarm window";
  Shot("alarm");

  // "Open sound".
  x.Click(window.topLeft() + ControlRect(231, 1307).center());
  EXPECT_TRUE(LogHas("CVideoWnd::OpenSound(): open sound success, DevName=Gate")) << LogLines("OpenSound");

  // A double click on the video: full screen, and back.
  x.DoubleClick(pane.center());
  EXPECT_TRUE(WaitFor([&] { return x.Geometry(alarm) == QRect(QPoint(0, 0), screen); })) << "full screen";
  x.DoubleClick(QPoint(screen.width() / 2, screen.height() / 2));
  EXPECT_TRUE(WaitFor([&] { return x.Geometry(alarm) == window; })) << "back to its place";

  // More alarms than the list shows; its wheel scrolls it.
  for (int n = 0; n < 24; ++n)
    ASSERT_EQ(device.Command("alarm 2026 1 5 0 10 30 " + std::to_string(n) + " 14 0"), "OK 1");
  const QRect onScreen = list.translated(window.topLeft());
  const std::vector<uint8_t> before = Settled(onScreen);
  x.Wheel(onScreen.center(), 3);
  EXPECT_TRUE(Settled(onScreen) != before) << "the list scrolled";

  // Its close: the frame's close button, or without a frame the close a window manager sends.
  ASSERT_NO_FATAL_FAILURE(CloseWindow(alarm));
  EXPECT_TRUE(WaitFor([&] { return x.FindShown("Alarm Action") == 0; })) << "closed";
  EXPECT_TRUE(LogHas("CVideoWnd::StopWatch(): Stop watch, DevName=Gate"));

  // A pane of the extension monitor's grid takes the click: its frame turns red.
  const QRect second = SecondMonitor();
  const std::vector<uint8_t> grid = Settled(second);
  x.Click(second.topLeft() + QPoint(second.width() * 3 / 4, second.height() * 3 / 4));
  EXPECT_TRUE(Settled(second) != grid) << "the pane clicked is selected";
  Shot("extension");

  // The settings window, from the settings menu's last item, closes with Escape.
  x.Click(Centre(layout.SettingsButton()));
  ASSERT_TRUE(WaitFor([&] { return x.MenuShown(); })) << "the settings menu opens";
  x.Key("Up Return");
  ASSERT_TRUE(WaitFor([&] { return x.FindShown("System Configuration") != 0; })) << "the settings window shows";
  Shot("settings");
  x.Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return x.FindShown("System Configuration") == 0; })) << "Escape closed it";

  // The e-map's add-map dialog: a name and a picture typed while 50 alarms a
  // second come and bring the alarm window up again; both arrive whole.
  const QRect tabs = ToQRect(layout.NavigationBar());
  const std::vector<uint8_t> videoTab = Settled(tabs);
  x.Click(TabPoint(1017));
  ASSERT_TRUE(WaitFor([&] { return x.Grab(tabs) != videoTab; })) << "the map's tab is chosen";
  x.Click(Centre(layout.PageRect()), 3);
  ASSERT_TRUE(WaitFor([&] { return x.MenuShown(); })) << "the map's menu opens";
  x.Key("Down Return");
  uint32_t addMap = 0;
  ASSERT_TRUE(WaitFor([&] { return (addMap = x.FindShown("Add Map")) != 0; })) << "the add-map dialog shows";
  const QRect dialog = x.Geometry(addMap);
  const std::string name = "Floor 7 north wing";
  const std::string picture = "/srv/maps/floor7-north.jpg";
  int alarms = 0;
  // Clicked once; then the keys alone, as the alarm window comes up over the dialog.
  x.Click(dialog.topLeft() + ControlRect(319, 1048).center());
  for (const std::string& text : {name, picture}) {
    x.StartTyping(text, 40);
    while (!x.TypingDone()) {
      const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
      ASSERT_EQ(device.Command("alarm 2026 1 5 0 11 0 " + std::to_string(alarms++ % 60) + " 14 0"), "OK 1");
      std::this_thread::sleep_until(next);
    }
    if (text == name) {
      ASSERT_TRUE(WaitFor([&] { return x.FindShown("Alarm Action") != 0; })) << "the storm raised it";
      x.Key("Tab");  // to the picture's edit
    }
  }
  Shot("typing");
  // The alarm window, topmost, may cover the dialog: its "Add" by the keys
  // (from the picture's edit over "Browser" to "Add"), which go where the user typed.
  x.Key("Tab Tab space");
  std::vector<MapInfo> maps;
  EXPECT_TRUE(WaitFor([&] {
    maps = ReadMapInfoFile(MapInfoFilePath(paths::ProgramFolder()));
    return !maps.empty();
  })) << alarms
      << " alarms came while typing";
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(FieldText(maps[0].szName), name) << "nothing typed was lost";
  EXPECT_EQ(FieldText(maps[0].szPicture), picture);
  EXPECT_GE(alarms, 20);

  // The exit asks the password again and then ends the program.
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(program_.exitCode(), 0);
  EXPECT_EQ(LogCount("End Vemo2"), 1);
}

INSTANTIATE_TEST_SUITE_P(Display, WindowRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
