// The main window's child windows as the start leaves them: each made, in its
// parent (or a window of its own), on its place, shown or hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "alarm_map_wall/alarm/alarm_list_dlg.h"
#include "alarm_map_wall/alarm/alm_act_dlg.h"
#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/tvwall/draw_tvwall_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "core/logs/log_tool_dlg.h"
#include "core/message_box/res_msg_dlg.h"
#include "live/grid/video_manager_dlg.h"
#include "live/ptz/ptz_dlg.h"
#include "live/toolbar/video_toolbar_dlg.h"
#include "records/search/search_rec_dlg.h"
#include "settings/local/sys_setting_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/navigation/page_dlg.h"
#include "tests/shell/main_window_fixture.h"

namespace {

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

// On a 1280 x 1024 screen (where the title and column buttons are not where
// the main window's template puts them) with one extension monitor in use,
// for a user whose rights open no module: each window stands as the start
// made it.
TEST_F(MainWindowTest, MakesEveryChildWindowInItsParentOnItsPlace) {
  g_nMonitorMode = 1;
  std::fill(std::begin(g_nCurRights), std::end(g_nCurRights), 0);
  CVistarelDlg& dlg = Open(1280, 1024, 1);
  ASSERT_EQ(dlg.ExtScreens().size(), 1u);
  const MainLayout& layout = dlg.Layout();
  const RECT page = layout.PageRect();
  QWidget* main = &dlg;
  QWidget* none = nullptr;
  const struct {
    const char* name;
    QWidget* window;
    QWidget* parent;
    bool ownWindow;  // a window of its own (owned by its parent when it has one)
    std::optional<RECT> place;
    bool shown;
  } children[] = {
      {"settings window", dlg.m_pSysSettingDlg, main, true, {}, false},
      {"alarm window", dlg.m_pAlmActDlg, none, true, {}, false},
      {"close button", dlg.GetDlgItem(1064), main, false, layout.CloseButton(), true},
      {"minimise button", dlg.GetDlgItem(1253), main, false, layout.MinimiseButton(), true},
      {"settings button", dlg.GetDlgItem(1254), main, false, layout.SettingsButton(), true},
      {"navigation bar", dlg.m_pPageDlg, main, false, layout.NavigationBar(), true},
      {"video toolbar", dlg.m_pVideoToolbarDlg, main, false, layout.VideoToolbar(), true},
      {"log tool panel", dlg.m_pLogToolDlg, main, false, layout.LogToolPanel(), false},
      {"device list panel", dlg.m_pDeviceListDlg, main, false, layout.DevicePanelLive(), true},
      {"PTZ button", dlg.GetDlgItem(1061), main, false, MainLayout::ColumnButton(layout.PtzButtonTopClosed()), true},
      {"PTZ panel", dlg.m_pPTZDlg, main, false, layout.PtzPanel(), false},
      {"alarm button", dlg.GetDlgItem(1062), main, false, MainLayout::ColumnButton(layout.AlarmButtonTopClosed()),
       true},
      {"alarm list", dlg.m_pAlarmListDlg, main, false, layout.AlarmListPanel(), false},
      {"main grid", dlg.m_pVideoManagerDlg, main, false, page, true},
      {"extension grid", dlg.ExtScreens().front()->pVideoManagerDlg, none, true, RECT{1280, 0, 2560, 1024}, true},
      {"message box", dlg.m_pResMsgDlg, main, true, {}, false},
      {"configuration manager", dlg.m_pCfgManagerDlg, main, false, layout.ConfigManager(), false},
      {"its device list panel", dlg.m_pCfgDevListDlg, dlg.m_pCfgManagerDlg, false, {}, false},
      {"alarm search", dlg.m_pSearchAlarmDlg, main, false, page, false},
      {"record search", dlg.m_pSearchRecDlg, main, false, page, false},
      {"TV wall", dlg.m_pTVWallManager, main, false, page, false},
      {"e-map", dlg.m_pMapManagerDlg, main, false, page, false},
      {"TV wall layout", dlg.m_pDrawTVwallDlg, main, true, {}, false},
  };
  for (const auto& child : children) {
    SCOPED_TRACE(child.name);
    ASSERT_NE(child.window, nullptr);
    EXPECT_EQ(child.window->parentWidget(), child.parent);
    EXPECT_EQ(child.window->isWindow(), child.ownWindow);
    if (child.place) {
      EXPECT_EQ(child.window->geometry(), ToQRect(*child.place));
    }
    EXPECT_EQ(child.window->isVisible(), child.shown);
  }
}
