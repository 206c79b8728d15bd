// Which window a window belongs to: a page's message box goes with the page,
// and a page comes back from an extension monitor to its own place in the
// main window.
#include <gtest/gtest.h>

#include <QMenu>
#include <functional>

#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"
#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "core/message_box/res_msg_dlg.h"
#include "records/search/search_rec_dlg.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/navigation/page_dlg.h"
#include "tests/shell/main_window_fixture.h"

namespace {

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

class WindowOwnershipTest : public MainWindowTest {
 protected:
  // The monitor menu of a tab (right click), then one of its monitors.
  void MoveToMonitor(int tabId, int monitor) {
    dlg_->m_pPageDlg->OnTabRButtonDown(tabId, QPoint(10, 10));
    dlg_->m_pPageDlg->GetMonitorMenu()->hide();
    dlg_->m_pPageDlg->GetMonitorMenu()->actions()[monitor - 1]->trigger();
  }
};

}  // namespace

// A notice belongs to the page that gave it: when another module takes the
// page's place the notice goes too; the main window's own box stays.
TEST_F(WindowOwnershipTest, APagesMessageBoxGoesWithThePage) {
  CVistarelDlg& dlg = Open();
  struct Case {
    const char* page;
    std::function<void()> open;
    std::function<CResMsgDlg*()> box;
  } cases[] = {
      {"alarm query", [&] { dlg.ShowAlarmModule(); }, [&] { return dlg.m_pSearchAlarmDlg->MsgDlg(); }},
      {"record query", [&] { dlg.ShowRecordModule(); }, [&] { return dlg.m_pSearchRecDlg->GetMsgDlg(); }},
      {"device page",
       [&] {
         dlg.ShowConfigModule();
         dlg.ShowCfgPage(0);
       },
       [&] { return dlg.m_pCfgManagerDlg->GetDevInfoDlg()->GetMsgDlg(); }},
      {"e-map", [&] { dlg.ShowMapModule(); }, [&] { return dlg.m_pMapManagerDlg->m_pMapDlg->MsgDlg(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    c.open();
    CResMsgDlg* box = c.box();
    ASSERT_NE(box, nullptr);
    box->ShowMsg(L"查询完成!共 2 条报警记录!", 2);
    ASSERT_TRUE(box->isVisible());
    dlg.ShowVideoModule();
    EXPECT_FALSE(box->isVisible()) << "the page went, its notice with it";
  }
  dlg.ShowAlarmModule();
  dlg.ShowResMsg(L"Version:4.6", 2);
  dlg.ShowVideoModule();
  EXPECT_TRUE(dlg.m_pResMsgDlg->isVisible()) << "the main window's own box stays";
}

// Each movable page, moved to an extension monitor and brought back, is a
// child of the main window again on its own place; the TV-wall, alarm query
// and e-map pages keep that place also when the window system moves them
// afterwards (a late move of the window they were on the monitor).
TEST_F(WindowOwnershipTest, APageComesBackFromAMonitorToItsPlace) {
  g_nMonitorMode = 1;
  CVistarelDlg& dlg = Open(1024, 768, 1);
  const QRect page = ToQRect(dlg.Layout().PageRect());
  struct Case {
    int tab;
    std::function<QWidget*()> window;
    std::function<void()> open;  // its tab; null: the page has no place of its own to keep
  } cases[] = {
      {1013, [&] { return static_cast<QWidget*>(dlg.m_pSearchRecDlg); }, nullptr},
      {1014, [&] { return static_cast<QWidget*>(dlg.m_pSearchAlarmDlg); }, [&] { dlg.ShowAlarmModule(); }},
      {1016, [&] { return static_cast<QWidget*>(dlg.m_pTVWallManager); }, [&] { dlg.ShowTVWallModule(); }},
      {1017, [&] { return static_cast<QWidget*>(dlg.m_pMapManagerDlg); }, [&] { dlg.ShowMapModule(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    QWidget* window = c.window();
    MoveToMonitor(c.tab, 1);
    ASSERT_TRUE(window->isWindow());
    EXPECT_EQ(window->geometry(), QRect(1024, 0, 1024, 768));
    MoveToMonitor(c.tab, 1);  // the monitor that shows it: back home
    EXPECT_FALSE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), &dlg);
    EXPECT_EQ(window->geometry(), page);
    if (!c.open) continue;
    window->setGeometry(1024, 0, 1024, 768);  // where it stood on the monitor
    c.open();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), page) << "back on its place";
    window->move(1024, 0);
    EXPECT_EQ(window->geometry(), page);
    dlg.ShowVideoModule();
  }
  // The TV wall's canvas covers the page again.
  dlg.ShowTVWallModule();
  EXPECT_EQ(dlg.m_pTVWallManager->GetCanvas()->geometry(), QRect(QPoint(0, 0), page.size()));
}
