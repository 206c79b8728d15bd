// The TV wall as a module of the main window: the page in the page area, the
// devices the main window hands it, the toolbar's buttons, and the page moved
// to an extension monitor with its own device list and toolbar.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include "alarm_map_wall/tvwall/draw_tvwall_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "common/wait_for.h"
#include "core/message_box/res_msg_dlg.h"
#include "live/toolbar/video_toolbar_dlg.h"
#include "shell/navigation/page_dlg.h"
#include "tests/shell/dev_records.h"
#include "tests/shell/main_window_fixture.h"

namespace {

class TVWallModuleTest : public MainWindowTest {
 protected:
  CTVWallDlg& Canvas() { return *dlg_->m_pTVWallManager->GetCanvas(); }
  const CTVWallBoard& Wall() { return Canvas().Board(); }
  // Where monitor i is drawn, from its cells.
  QRect Drawn(size_t i) {
    const MonitorInfo& m = Wall().Monitors().at(i);
    RECT r{};
    EXPECT_TRUE(RectOfCells(Wall().Cells(), m.nBegin, m.nEnd, &r));
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  QPoint CellMid(int column, int row) {
    const MonitorInfo& cell = Wall().Cells().at(static_cast<size_t>(column * Wall().TVWallX() + row));
    return QPoint((cell.ptBx + cell.ptEx) / 2, (cell.ptBy + cell.ptEy) / 2);
  }
  void DrawMonitor(int c0, int r0, int c1, int r1) {
    QTest::mousePress(&Canvas(), Qt::LeftButton, {}, CellMid(c0, r0));
    QTest::mouseMove(&Canvas(), CellMid(c1, r1));
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, CellMid(c1, r1));
  }
  DevInfo& Record(const char* name) {
    for (DevInfo& dev : g_lstDevInfo)
      if (FixedTextView(dev.DevName) == name) return dev;
    throw std::runtime_error(name);
  }
  static void Click(QWidget* toolbar, int id) {
    static_cast<QAbstractButton*>(static_cast<CVideoToolbarDlg*>(toolbar)->GetDlgItem(id))->click();
  }
};

TEST_F(TVWallModuleTest, ThePageTakesDecodersAndCamerasTheMainWindowHandsIt) {
  g_lstDevGroupInfo = {Group("Entrance")};
  g_lstDevInfo = {Dev("dec", "Decoder A", 2, "Entrance"), Dev("cam", "Front Door", 1, "Entrance")};
  g_lstDevInfo.front().PtzPort = 80;  // registered with the messaging control (which reaches nothing there)
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(UseEnglishTexts());
  dlg.m_pPageDlg->OnBnClickedTVWall();
  CTVWallManager* page = dlg.m_pTVWallManager;
  ASSERT_TRUE(page->isVisible());
  const RECT area = dlg.Layout().PageRect();
  EXPECT_EQ(Canvas().geometry(), QRect(0, 0, area.right - area.left, area.bottom - area.top));
  EXPECT_FALSE(page->GetDeviceList()->isVisible());
  EXPECT_FALSE(page->GetToolbar()->isVisible());
  ASSERT_TRUE(WaitFor([&] { return Record("Decoder A").GimbroId >= 1; }));  // registered by the device tree

  DrawMonitor(1, 1, 2, 2);
  ASSERT_EQ(Wall().Monitors().size(), 1u);
  const QPoint at = Canvas().mapToGlobal(Drawn(0).center());
  DevInfo& decoder = Record("Decoder A");
  DevInfo& camera = Record("Front Door");
  decoder.nOnline = 0;
  dlg.DropDevOnTVWall(at.x(), at.y(), &decoder);
  EXPECT_EQ(Wall().Monitors()[0].Status, MONITOR_FREE);  // an offline device is refused
  EXPECT_TRUE(dlg.m_pResMsgDlg->isVisible());
  dlg.m_pResMsgDlg->OnBnClickedOk();  // read
  decoder.nOnline = 1;
  camera.nOnline = 1;
  dlg.DropDevOnTVWall(at.x(), at.y(), &decoder);
  EXPECT_EQ(Wall().Monitors()[0].Status, MONITOR_BOUND);
  dlg.DropChannelOnTVWall(at.x(), at.y(), &camera);  // the decoder does not answer: sent all the same
  EXPECT_EQ(Wall().Monitors()[0].Status, MONITOR_PLAYING);
  EXPECT_EQ(Wall().Monitors()[0].pDevice, &camera);

  // The main toolbar's patrol button: the decoder has no patrol plan.
  Click(dlg.m_pVideoToolbarDlg, vtb::IDC_PATROL);
  EXPECT_TRUE(Canvas().MsgDlg()->isVisible());
  EXPECT_EQ(Wall().Monitors()[0].Status, MONITOR_PLAYING);
  // Its layout button opens the layout window, which shows the wall as it is.
  Click(dlg.m_pVideoToolbarDlg, vtb::IDC_DRAW_TVWALL);
  ASSERT_TRUE(dlg.m_pDrawTVwallDlg->isVisible());
  EXPECT_EQ(dlg.m_pDrawTVwallDlg->GetCanvas(), &Canvas());
  EXPECT_EQ(dlg.m_pDrawTVwallDlg->RowsBox()->currentText(), "8");
  dlg.m_pDrawTVwallDlg->hide();

  // A drawing that the pointer leaves the canvas with ends on the main window's release.
  QTest::mousePress(&Canvas(), Qt::LeftButton, {}, CellMid(5, 5));
  EXPECT_TRUE(Wall().IsDrawing());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&dlg, &release);
  EXPECT_FALSE(Wall().IsDrawing());
}

TEST_F(TVWallModuleTest, OnAnExtensionMonitorThePageHasItsOwnPanelAndToolbarAndTheMonitorsFollow) {
  g_nMonitorMode = 1;
  CVistarelDlg& dlg = Open(1024, 768, 1);
  dlg.m_pPageDlg->OnBnClickedTVWall();
  DrawMonitor(2, 2, 3, 3);
  const QRect before = Drawn(0);
  dlg.ShowVideoModule();  // the module shown in the main window does not move
  auto move = [&] {
    dlg.m_pPageDlg->OnTabRButtonDown(1016, QPoint(10, 10));
    dlg.m_pPageDlg->GetMonitorMenu()->hide();
    dlg.m_pPageDlg->GetMonitorMenu()->actions()[0]->trigger();
  };
  move();
  CTVWallManager* page = dlg.m_pTVWallManager;
  EXPECT_EQ(page->geometry(), QRect(1024, 0, 1024, 768));
  EXPECT_TRUE(page->IsActive());
  EXPECT_EQ(page->m_nScreenNo, 1);
  EXPECT_TRUE(page->GetDeviceList()->isVisible());
  EXPECT_EQ(page->GetDeviceList()->geometry(), QRect(0, 40, 220, 728));
  EXPECT_TRUE(page->GetToolbar()->isVisible());
  EXPECT_EQ(page->GetToolbar()->GetPageActive(), 1);
  EXPECT_EQ(Canvas().geometry(), QRect(225, 40, 799, 728));
  EXPECT_NE(Drawn(0), before);
  // A click where the monitor is drawn now selects it; the page's own patrol
  // button then reaches the wall (no decoder bound: the canvas says so).
  QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, Drawn(0).center());
  EXPECT_EQ(Wall().Selection(), (RECT{Drawn(0).left(), Drawn(0).top(), Drawn(0).right() + 1, Drawn(0).bottom() + 1}));
  Click(page->GetToolbar(), vtb::IDC_PATROL);
  EXPECT_TRUE(Canvas().MsgDlg()->isVisible());

  move();  // back to the main window
  EXPECT_FALSE(page->IsActive());
  EXPECT_EQ(page->m_nScreenNo, 0);
  EXPECT_EQ(page->GetToolbar()->GetPageActive(), 0);
  EXPECT_FALSE(page->GetDeviceList()->isVisible());
  const RECT area = dlg.Layout().PageRect();
  EXPECT_EQ(Wall().Width(), area.right - area.left);
  EXPECT_EQ(Wall().Height(), area.bottom - area.top);
  EXPECT_EQ(Drawn(0), before);
}

}  // namespace
