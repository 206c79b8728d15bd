// The lock of the console through the real program, started as main starts
// it with automatic login on, on two monitors, with and without a window
// manager: the toolbar's "Lock Screen" locks the main grid and the extension
// monitor's grid together, and with them every other way in (the tabs, the
// menus, the device tree, a page moved to the second monitor, the keys, the
// serial keyboard); the unlock asks the logged-in user's password in the
// login window's lock mode (automatic login never answers it), a wrong
// password is told and the console stays locked, Cancel, Escape and the
// prompt's close button leave it locked, and the right password gives it back
// as it was. On the users page (the administrator's) the logged-in user
// cannot remove himself nor leave his group, and a changed password is the one
// the unlock and the exit take from then on.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <fstream>

#include "common/file_bytes.h"
#include "common/wait_for.h"
#include "core/stores/user_info.h"
#include "core/stores/user_info_store.h"
#include "core/text/fixed_text.h"
#include "live/keyboard/serial_keyboard_test_support.h"
#include "lock_road_steps.h"
#include "platform/language/string_table.h"
#include "settings/users/user_page_layout.h"
#include "shell/main_window/main_layout.h"
#include "ui/controls/draw_text.h"

namespace {

constexpr int kVideoTab = 1012, kRecordTab = 1013, kAlarmTab = 1014, kConfigTab = 1015, kWallTab = 1016, kMapTab = 1017;

// The text of a user's field in an accounts file (its user list, not its
// saved logins); empty when the file has no such user.
std::string UserField(const std::string& file, const std::string& user, const std::string& field) {
  const size_t at = file.find("<UserName>" + user + "</UserName>", file.find("<UserList>"));
  if (at == std::string::npos) return "";
  const size_t start = file.find("<" + field + ">", at);
  const size_t end = file.find("</" + field + ">", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  return file.substr(start + field.size() + 2, end - start - field.size() - 2);
}

// The configuration manager's window at `cfg`: its tool panel's buttons
// across the top (as wide as the widest caption needs, at least 80), the user
// list's user tree on the left (rows 20 high) and the page right of it.
QPoint ToolButton(const QRect& cfg, int index) {
  const QFontMetrics metrics(DialogFont());
  int width = 80;
  for (UINT caption : {550, 551, 552, 553, 554, 2223, 555}) {
    width = std::max(width, metrics.horizontalAdvance(LoadStringW(caption)) + 12);
  }
  return cfg.topLeft() + QPoint(width * index + width / 2, 5 + 14);
}
QPoint UserTreeRow(const QRect& cfg, int row) { return cfg.topLeft() + QPoint(110, 40 + 2 + 20 * row + 10); }
QRect UserPage(const QRect& cfg) {
  return QRect(cfg.left() + 225, cfg.top() + 40, cfg.width() - 225, cfg.height() - 40);
}
QPoint UserPageControl(const QRect& cfg, int id) {
  const QRect page = UserPage(cfg);
  return page.topLeft() + UserPageLayout(QRect(QPoint(0, 0), page.size())).at(id).center();
}

class LockScreenRoadTest : public LockRoadTest {
 protected:
  // A click on a pane of the grid shown in `area`: true when the screen shows
  // it selected (what the area shows changes).
  bool GridTakesAClick(const QRect& area, QPoint at) {
    const std::vector<uint8_t> before = Settled(area);
    x_->Click(at);
    return Settled(area) != before;
  }
  bool SecondGridTakesAClick(QPoint at) { return GridTakesAClick(SecondMonitor(), at); }

  // No pop-up menu (at least `minHeight` high) opens within a while.
  bool NoMenuOpens(int minHeight = 60) {
    return !WaitFor([&] { return x_->MenuShown(minHeight); }, 2000);
  }
};

}  // namespace

TEST_P(LockScreenRoadTest, TheUnlockAsksTheLoggedInUsersPassword) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  const QPoint lock = LockButton();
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

// Locked, every way into the console is tried and none answers: the tabs and
// a tab's monitor menu, the settings menu, the device tree's double click,
// drag onto a pane and menu, the serial keyboard, the configuration page on
// the second monitor (its tool buttons, the users page's password boxes and
// Modify, a close from outside), Escape and the unlock's close button. The
// right password gives the console back as it was, and it answers again.
TEST_P(LockScreenRoadTest, ALockedConsoleTakesOnlyItsUnlockAndComesBackAsItWas) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  FakeDeviceProcess& device = *device_;
  SocatPair serial;
  ASSERT_TRUE(serial.Ready());
  SwitchSerialKeyboardOn(serial);
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(device, &main));
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  const QPoint list = ToQRect(layout.DevicePanelLive()).topLeft();
  const QRect grid = ToQRect(layout.PageRect());
  const QRect nav = ToQRect(layout.NavigationBar());
  const QRect second = SecondMonitor();
  const auto gateWatched = [&] {
    return LogLines("Add a surveillance stream").find("DevName=Gate,") != std::string::npos;
  };

  // "Yard" plays in the selected pane, and the serial keyboard steers it.
  x.DoubleClick(DeviceListRow(list, 3));
  ASSERT_TRUE(WaitFor([&] { return LogLines("Add a surveillance stream").find("DevName=Yard,") != std::string::npos; }))
      << "Yard is watched";
  ASSERT_TRUE(KeyboardCommandReaches(serial, device)) << "the keyboard steers the selected pane's device";

  // The configuration manager on the second monitor, its users page showing admin.
  const uint32_t secondGrid = x.ClientAt(second.center());
  ASSERT_NO_FATAL_FAILURE(ToFirstExtensionMonitor(kConfigTab));
  uint32_t cfgWindow = 0;
  ASSERT_TRUE(WaitFor([&] {
    cfgWindow = x.ClientAt(second.center());
    return cfgWindow != 0 && cfgWindow != secondGrid && x.Geometry(cfgWindow) == second;
  })) << "the configuration page takes the second monitor";
  x.Click(ToolButton(second, 1));   // "User Config"
  x.Click(UserTreeRow(second, 2));  // admin, under the group "default"
  const QRect page = UserPage(second);
  const std::string accounts = ReadFile(folder_.File("Config/UserInfo.xml"));
  ASSERT_FALSE(accounts.empty());

  x.Click(LockButton());
  const std::vector<uint8_t> navShown = Settled(nav);
  const std::vector<uint8_t> pageShown = Settled(page);
  Shot("locked");

  // Every way in, while locked.
  WriteKeyboardCommand(serial);
  for (int tab : {kRecordTab, kAlarmTab, kWallTab, kMapTab}) x.Click(TabPoint(tab));
  x.Click(TabPoint(kRecordTab), 3);
  EXPECT_TRUE(NoMenuOpens(kTabMenuHeight)) << "a tab's monitor menu opens";
  x.Click(Centre(layout.SettingsButton()));
  EXPECT_TRUE(NoMenuOpens()) << "the settings menu opens";
  x.DoubleClick(DeviceListRow(list, 2));  // Gate
  x.Drag(DeviceListRow(list, 2), grid.topLeft() + QPoint(grid.width() * 3 / 4, grid.height() * 3 / 4));
  x.Click(DeviceListRow(list, 2), 3);
  EXPECT_TRUE(NoMenuOpens()) << "the device tree's menu opens";
  x.Click(ToolButton(second, 0));  // "Device Config"
  ASSERT_NO_FATAL_FAILURE(TypeInto(UserPageControl(second, 1084), "taken"));
  ASSERT_NO_FATAL_FAILURE(TypeInto(UserPageControl(second, 1086), "taken"));
  x.Click(UserPageControl(second, 1087));  // "Modify user"
  x.AskToClose(cfgWindow);
  // The unlock opens: what was done before it has been taken, or held back.
  uint32_t unlock = OpenUnlock();
  ASSERT_NE(unlock, 0u) << "the unlock asks the password";
  Shot("locked_tried");
  EXPECT_EQ(Settled(nav), navShown) << "a tab answered";
  EXPECT_EQ(Settled(page), pageShown) << "the page on the second monitor answered";
  EXPECT_EQ(x.ClientAt(second.center()), cfgWindow) << "the page on the second monitor was closed";
  EXPECT_EQ(MessageBox(), 0u) << "something answered with a message";
  EXPECT_EQ(ReadFile(folder_.File("Config/UserInfo.xml")), accounts) << "the accounts were changed";
  EXPECT_FALSE(gateWatched()) << "the device tree put Gate into a pane";
  EXPECT_EQ(device.Take("PTZ ", 1.0), "") << "the keyboard steered the camera";

  // Escape and the unlock's close button leave the console locked.
  x.Click(x.Geometry(unlock).topLeft() + ControlRect(130, 1003).center());
  x.Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return UnlockWindow() == 0; })) << "Escape closes the unlock";
  unlock = OpenUnlock();
  ASSERT_NE(unlock, 0u) << "the unlock asks again";
  ASSERT_NO_FATAL_FAILURE(CloseWindow(unlock));
  EXPECT_TRUE(WaitFor([&] { return UnlockWindow() == 0; })) << "its close button closes the unlock";
  x.Click(TabPoint(kRecordTab));
  unlock = OpenUnlock();
  ASSERT_NE(unlock, 0u) << "the unlock asks again";
  EXPECT_EQ(Settled(nav), navShown) << "a tab answered after the unlock was left";

  // The right password: everything as it was, and taking input again.
  ASSERT_NO_FATAL_FAILURE(TypePassword(unlock, kPassword));
  ASSERT_TRUE(WaitFor([&] { return UnlockWindow() == 0; })) << "the right password closes the unlock";
  EXPECT_EQ(Settled(nav), navShown) << "the module changed";
  EXPECT_EQ(Settled(page), pageShown) << "the page on the second monitor changed";
  Shot("unlocked");
  EXPECT_TRUE(KeyboardCommandReaches(serial, device)) << "the keyboard steers again";
  x.Click(TabPoint(kRecordTab));
  EXPECT_TRUE(WaitFor([&] { return x.Grab(nav) != navShown; })) << "the tabs answer again";
  x.Click(ToolButton(second, 0));
  EXPECT_TRUE(WaitFor([&] { return x.Grab(page) != pageShown; })) << "the page on the second monitor answers again";
  x.Click(TabPoint(kVideoTab));
  x.DoubleClick(DeviceListRow(list, 2));
  EXPECT_TRUE(WaitFor(gateWatched)) << "the device tree answers again";
}

// A table over the users page, which only "admin" opens: what the logged-in
// administrator does to his own account there, then the lock, the unlock and
// the exit, each asking the password his account has then. Removing himself
// and moving into another group are refused and said; a changed password is
// the one the unlock and the exit take at once (the old one is refused).
TEST_P(LockScreenRoadTest, TheLoggedInUsersOwnAccountOnTheUsersPageThenLockUnlockAndExit) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  const QRect cfg = ToQRect(layout.ConfigManager());
  // The group "watch", whose role "watcher" only plays video: the tree shows it after admin.
  GroupInfo watch;
  CopyFixedText(watch.GroupName, "watch");
  CopyFixedText(watch.RoleName, "watcher");
  g_lstGroupInfo.push_back(watch);
  RoleInfo watcher;
  CopyFixedText(watcher.RoleName, "watcher");
  watcher.SurPTZ = 1;
  g_lstRoleInfo.push_back(watcher);
  ASSERT_TRUE(SaveUserInfo());
  const std::string accounts = ReadFile(folder_.File("Config/UserInfo.xml"));

  enum class Change { kRemoveSelf, kOwnGroup, kOwnPassword };
  const struct {
    const char* name;
    Change change;
    UINT said;            // the page's message
    const char* opens;    // the password the unlock and the exit take afterwards
    const char* refused;  // one they refuse, or null
    const char* field;    // admin's field in the accounts file afterwards
    std::string value;
  } rows[] = {
      {"remove self", Change::kRemoveSelf, 695, kPassword, nullptr, "GroupName", "default"},
      {"own group", Change::kOwnGroup, 715, kPassword, nullptr, "GroupName", "default"},
      {"own password", Change::kOwnPassword, 702, "fresh", kPassword, "Password", Md5("fresh")},
  };
  const auto answerPrompt = [&](uint32_t prompt, const char* refused, const char* opens) {
    if (refused != nullptr) {
      ASSERT_NO_FATAL_FAILURE(TypePassword(prompt, refused));
      ASSERT_NO_FATAL_FAILURE(AnswerMessageBox(226, "the password of before: Wrong password!"));
      ASSERT_EQ(UnlockWindow(), prompt) << "the password of before was taken";
      ASSERT_NO_FATAL_FAILURE(TypeInto(x.Geometry(prompt).topLeft() + ControlRect(130, 1003).center(), opens));
      x.Key("Return");
    } else {
      ASSERT_NO_FATAL_FAILURE(TypePassword(prompt, opens));
    }
  };
  int starts = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    {
      std::ofstream file(folder_.File("Config/UserInfo.xml"), std::ios::binary | std::ios::trunc);
      file << accounts;  // the accounts as they were
    }
    uint32_t main = 0;
    if (starts++ == 0) {
      ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
    } else {
      ASSERT_NO_FATAL_FAILURE(LaunchProgram());
      ASSERT_TRUE(WaitFor([&] { return LogCount("CVistarelDlg::CreateActiveDlg():End") == starts; }, 60000));
      ASSERT_TRUE(WaitFor([&] { return (main = x.FindShownAt("Vemo", FirstMonitor())) != 0; }))
          << "the main window shows";
    }
    x.Click(TabPoint(kConfigTab));
    x.Click(ToolButton(cfg, 1));   // "User Config"
    x.Click(UserTreeRow(cfg, 2));  // admin, under the group "default"
    switch (row.change) {
      case Change::kRemoveSelf:
        x.Click(UserPageControl(cfg, 1088));  // "Remove user"
        break;
      case Change::kOwnGroup:
        // The group chosen in the tree is the one the user part adds to, and
        // opens the name: admin typed there, moved into "watch".
        x.Click(UserTreeRow(cfg, 3));  // "watch"
        ASSERT_NO_FATAL_FAILURE(TypeInto(UserPageControl(cfg, 1083), "admin"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(UserPageControl(cfg, 1084), kPassword));
        ASSERT_NO_FATAL_FAILURE(TypeInto(UserPageControl(cfg, 1086), kPassword));
        x.Click(UserPageControl(cfg, 1087));  // "Modify user"
        break;
      case Change::kOwnPassword:
        ASSERT_NO_FATAL_FAILURE(TypeInto(UserPageControl(cfg, 1084), "fresh"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(UserPageControl(cfg, 1086), "fresh"));
        x.Click(UserPageControl(cfg, 1087));  // "Modify user"
        break;
    }
    Shot(("own_account_" + std::to_string(starts)).c_str());
    ASSERT_NO_FATAL_FAILURE(AnswerMessageBox(row.said, "the page says what became of the change"));
    EXPECT_EQ(UserField(ReadFile(folder_.File("Config/UserInfo.xml")), "admin", row.field), row.value);

    x.Click(TabPoint(kVideoTab));
    x.Click(LockButton());
    const uint32_t unlock = OpenUnlock();
    ASSERT_NE(unlock, 0u) << "the unlock asks the password";
    ASSERT_NO_FATAL_FAILURE(answerPrompt(unlock, row.refused, row.opens));
    ASSERT_TRUE(WaitFor([&] { return UnlockWindow() == 0; })) << "the unlock takes the password of now";

    x.Click(Centre(layout.CloseButton()));
    uint32_t exit = 0;
    ASSERT_TRUE(WaitFor([&] { return (exit = UnlockWindow()) != 0; })) << "the exit asks the password";
    ASSERT_NO_FATAL_FAILURE(answerPrompt(exit, row.refused, row.opens));
    ASSERT_TRUE(WaitFor([&] { return program_.state() == QProcess::NotRunning; }, 60000))
        << "the exit takes the password of now";
    EXPECT_EQ(program_.exitCode(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Display, LockScreenRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
