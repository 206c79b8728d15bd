/*
 * Checks the pure layout and rule helpers behind the main window: MainLayout::ForScreen gives
 * every panel's rectangle for a screen size, FirstModuleForRights picks the module to open from
 * seven right flags, and StartAlarmBlink and AlarmBlinkTick drive a blink through flag, count and
 * state ints held by the caller. Each test builds its own values, so the tests share no state.
 */
#include "shell/main_window/main_layout.h"

#include <gtest/gtest.h>

#include "shell/device_tree/alarm_blink.h"
#include "shell/main_window/module_rights.h"

namespace {

// Rectangle as x, y, width and height, so that expected values read like the table and failures
// print through operator<<.
struct Box {
  int x, y, w, h;
  bool operator==(const Box&) const = default;
};

// RECT keeps right and bottom edges; the width and height are their differences from left and top.
Box Of(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x << "," << b.y << " " << b.w << "x" << b.h << ")";
}

// One screen's size, its header height T and the eight rectangles expected for it.
struct ScreenCase {
  int W, H, T;
  Box nav, toolbar, panelLive, panelFull, panelShort, ptz, alarm, page;
};

// Header height and every placed window for several screens: T = H * 52 / 768.
TEST(MainLayout, PlacesEveryWindowByTheScreenSize) {
  // The rows follow from T. For 1024x768, T is 52: the navigation bar sits at T - 35 = 17, the
  // toolbar at T - 1 = 51, the panels at T + 39 = 91, and the page is 1024 - 243 = 781 wide and
  // 768 - 91 - 10 = 667 high.
  const ScreenCase cases[] = {
      {1024,
       768,
       52,
       {0, 17, 1024, 34},
       {10, 51, 1006, 40},
       {10, 91, 219, 621},
       {10, 91, 219, 667},
       {10, 91, 219, 321},
       {10, 435, 219, 300},
       {10, 458, 219, 277},
       {235, 91, 781, 667}},
      {1280,
       1024,
       69,
       {0, 34, 1280, 34},
       {10, 68, 1262, 40},
       {10, 108, 219, 860},
       {10, 108, 219, 906},
       {10, 108, 219, 560},
       {10, 691, 219, 300},
       {10, 714, 219, 277},
       {235, 108, 1037, 906}},
      {1920,
       1080,
       73,
       {0, 38, 1920, 34},
       {10, 72, 1902, 40},
       {10, 112, 219, 912},
       {10, 112, 219, 958},
       {10, 112, 219, 612},
       {10, 747, 219, 300},
       {10, 770, 219, 277},
       {235, 112, 1677, 958}},
      // 800 * 52 / 768 = 54.16..: truncated.
      {1280,
       800,
       54,
       {0, 19, 1280, 34},
       {10, 53, 1262, 40},
       {10, 93, 219, 651},
       {10, 93, 219, 697},
       {10, 93, 219, 351},
       {10, 467, 219, 300},
       {10, 490, 219, 277},
       {235, 93, 1037, 697}},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
    const MainLayout layout = MainLayout::ForScreen(c.W, c.H);
    EXPECT_EQ(layout.T, c.T);
    EXPECT_EQ(Of(layout.NavigationBar()), c.nav);
    EXPECT_EQ(Of(layout.VideoToolbar()), c.toolbar);
    EXPECT_EQ(Of(layout.DevicePanelLive()), c.panelLive);
    EXPECT_EQ(Of(layout.DevicePanelFull()), c.panelFull);
    EXPECT_EQ(Of(layout.DevicePanelShort()), c.panelShort);
    EXPECT_EQ(Of(layout.PtzPanel()), c.ptz);
    EXPECT_EQ(Of(layout.AlarmListPanel()), c.alarm);
    EXPECT_EQ(Of(layout.PageRect()), c.page);
    // The close and settings buttons keep a fixed size and are placed from the right edge.
    EXPECT_EQ(Of(layout.CloseButton()), (Box{c.W - 32, 2, 26, 17}));
    EXPECT_EQ(Of(layout.SettingsButton()), (Box{c.W - 84, 2, 26, 17}));
    // The configuration window starts at the toolbar's top and ends 10 pixels above the screen's
    // bottom.
    EXPECT_EQ(Of(layout.ConfigManager()), (Box{10, c.T - 1, c.W - 18, c.H - 10 - (c.T - 1)}));
  }
}

// The column buttons sit right below the panel and the opened panel.
TEST(MainLayout, ColumnButtonsTouchThePanelsTheyFollow) {
  const MainLayout layout = MainLayout::ForScreen(1024, 768);
  EXPECT_EQ(layout.DevicePanelLive().bottom, layout.PtzButtonTopClosed());
  EXPECT_EQ(layout.DevicePanelShort().bottom, layout.PtzButtonTopOpen());
  EXPECT_EQ(layout.PtzButtonTopClosed() + 23, layout.AlarmButtonTopClosed());
  EXPECT_EQ(layout.PtzButtonTopOpen() + 23, layout.PtzPanel().top);
  EXPECT_EQ(layout.AlarmButtonTopOpen() + 23, layout.AlarmListPanel().top);
  // Column buttons are 23 high, which is why each pair of edges above differs by 23.
  EXPECT_EQ(Of(MainLayout::ColumnButton(100)), (Box{10, 100, 219, 23}));
}

// The rows show the order of the flags: index 0 opens live, then 2 opens record, 1 opens alarm and
// 4 opens configuration.
TEST(ModuleRights, FirstModuleFollowsThePreferenceOrder) {
  struct Case {
    int rights[7];
    MainModule module;
  } cases[] = {
      {{1, 1, 1, 1, 1, 1, 1}, kModuleLive},   {{1, 0, 0, 0, 0, 0, 0}, kModuleLive},
      {{0, 1, 1, 0, 1, 0, 0}, kModuleRecord}, {{0, 1, 0, 0, 1, 0, 0}, kModuleAlarm},
      {{0, 1, 0, 0, 0, 0, 0}, kModuleAlarm},  {{0, 0, 0, 0, 1, 0, 0}, kModuleCfg},
      {{0, 0, 0, 1, 0, 1, 1}, kNoModule},  // PTZ, high level and wall/map rights open nothing
      {{0, 0, 0, 0, 0, 0, 0}, kNoModule},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstModuleForRights(c.rights), c.module);
}

// Ten flips, then the flag clears and the item shows its normal image.
TEST(AlarmBlink, BlinksTenTicksThenStops) {
  // The count of 5 shows that a start resets it to zero whatever it held.
  int flag = 0, count = 5, state = 0;
  StartAlarmBlink(flag, count);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(count, 0);
  std::vector<int> shown;
  while (flag) shown.push_back(AlarmBlinkTick(flag, count, state));
  // Ten alternating looks, then a last tick shows the normal image and clears the flag.
  EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0}));
  EXPECT_EQ(count, 0);
}

// A second alarm while blinking starts the ten seconds again.
TEST(AlarmBlink, NewAlarmRestartsTheCount) {
  int flag = 0, count = 0, state = 0;
  StartAlarmBlink(flag, count);
  for (int i = 0; i < 7; ++i) AlarmBlinkTick(flag, count, state);
  // Restarting after seven ticks resets the count, so the blink still lasts a full eleven ticks
  // from here.
  StartAlarmBlink(flag, count);
  int ticks = 0;
  while (flag) {
    AlarmBlinkTick(flag, count, state);
    ++ticks;
  }
  EXPECT_EQ(ticks, 11);
}

}  // namespace
