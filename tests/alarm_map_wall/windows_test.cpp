/*
 * Creates each alarm, map and TV-wall window from its dialog template. The test checks that each
 * one stays hidden and that it is a child of the test's main widget or a window of its own, as its
 * row of the table says.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>

#include "alarm_map_wall/alarm/alarm_test_env.h"
#include "alarm_map_wall/alarm/alm_act_dlg.h"
#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/tvwall/draw_tvwall_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"

// In a program folder of the test's own: the TV wall's canvas keeps a file there.
class AlarmMapWallWindows : public AlarmTest {};

TEST_F(AlarmMapWallWindows, EachIsCreatedFromItsTemplateAndStaysHidden) {
  QWidget main;
  const struct {
    UINT id;
    bool child;
    std::function<CDialog*()> make;
  } windows[] = {
      {CAlmActDlg::IDD, false, [] { return new CAlmActDlg(nullptr); }},
      {CSearchAlarmDlg::IDD, true, [&] { return new CSearchAlarmDlg(&main); }},
      {CMapManagerDlg::IDD, true, [&] { return new CMapManagerDlg(0, 0, 800, 600, &main); }},
      {CTVWallManager::IDD, true, [&] { return new CTVWallManager(&main); }},
      {CDrawTVwallDlg::IDD, false, [&] { return new CDrawTVwallDlg(nullptr, &main); }},
  };
  for (const auto& w : windows) {
    std::unique_ptr<CDialog> dlg(w.make());
    // Each dialog is created under the parent it was built with, so the ones built with nullptr
    // become windows; the layout window has main as its parent and still counts as a window.
    ASSERT_TRUE(dlg->Create(w.id, dlg->parentWidget())) << w.id;
    EXPECT_EQ(!dlg->isWindow(), w.child) << w.id;
    EXPECT_FALSE(dlg->isVisible()) << w.id;
  }
}
