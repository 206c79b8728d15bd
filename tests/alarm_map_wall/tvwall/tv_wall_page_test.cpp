// The TV-wall page and its layout window as a person uses them: the mouse on
// the canvas, the page moved to an extension monitor and back, the layout's lists.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "alarm_map_wall/tvwall/draw_tvwall_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "core/message_box/res_msg_dlg.h"
#include "tv_wall_test_env.h"

namespace {

class TVWallPageTest : public TVWallTest {
 protected:
  void SetUp() override {
    TVWallTest::SetUp();
    main_.resize(1200, 800);
    page_ = new CTVWallManager(&main_);
    // The panel's callback counts each regroup in regrouped_; the extension-monitor test expects
    // at least one after SetActive(1).
    page_->SetDeviceListMaker([this](QWidget* parent) {
      auto* panel = new QWidget(parent);
      return TVWallDeviceListPanel{panel, [this] { ++regrouped_; }};
    });
    // The plans are read from plans_ at each call, so a test may set them after SetUp.
    page_->SetPatrolPlans([this] { return plans_; });
    ASSERT_TRUE(page_->Create(CTVWallManager::IDD, &main_));
    page_->setGeometry(100, 50, 1000, 700);
    page_->show();
    main_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
  }
  // The page is a child of main_ and is deleted first; Qt takes a deleted child off its parent, so
  // main_ does not delete it a second time when the fixture ends.
  void TearDown() override {
    delete page_;
    TVWallTest::TearDown();
  }

  CTVWallDlg& Canvas() { return *page_->GetCanvas(); }
  const CTVWallBoard& Wall() { return Canvas().Board(); }
  // The middle of cell (column, row) of the canvas as it is now.
  QPoint CellMid(int column, int row) {
    // Cells are numbered down each column first, and TVWallX is the row count, so the index is
    // column * rows + row: on the 8 x 8 grid, (1, 1) is cell 9 and (2, 3) is cell 19.
    const MonitorInfo& cell = Wall().Cells().at(static_cast<size_t>(column * Wall().TVWallX() + row));
    return QPoint((cell.ptBx + cell.ptEx) / 2, (cell.ptBy + cell.ptEy) / 2);
  }
  // The middle of monitor i where it is drawn (from its cells).
  QPoint MonitorMid(size_t i) {
    const MonitorInfo& m = Wall().Monitors().at(i);
    RECT r{};
    // RectOfCells fails when nBegin and nEnd do not span a rectangle of cells; the test is then
    // marked failed, and the point is the middle of an empty rectangle.
    EXPECT_TRUE(RectOfCells(Wall().Cells(), m.nBegin, m.nEnd, &r));
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Press, move and release come in this order, in the canvas's own coordinates; the monitor spans
  // from the cell under the press to the cell under the release.
  void DrawWithMouse(QPoint from, QPoint to) {
    QTest::mousePress(&Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&Canvas(), to);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, to);
  }

  QWidget main_;
  CTVWallManager* page_ = nullptr;
  int regrouped_ = 0;
};

TEST_F(TVWallPageTest, MonitorsAreDrawnSelectedAndRemovedWithTheMouse) {
  EXPECT_EQ(Canvas().geometry(), QRect(0, 0, 1000, 700));
  EXPECT_FALSE(page_->GetDeviceList()->isVisible());
  ASSERT_EQ(Wall().Cells().size(), 64u);  // 8 x 8 before the file was ever read
  // The corners are cell 9 (column 1, row 1) and cell 19 (column 2, row 3), so the monitor covers
  // 2 columns by 3 rows.
  DrawWithMouse(CellMid(1, 1), CellMid(2, 3));
  ASSERT_EQ(Wall().Monitors().size(), 1u);
  EXPECT_EQ(Wall().Monitors()[0].nBegin, 9);
  EXPECT_EQ(Wall().Monitors()[0].nEnd, 19);
  QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, MonitorMid(0));
  EXPECT_EQ(Wall().Selection(), Wall().Monitors()[0].Rect());
  EXPECT_EQ(Canvas().cursor().shape(), Qt::ArrowCursor);
  QTest::mouseClick(&Canvas(), Qt::RightButton, {}, MonitorMid(0));
  EXPECT_TRUE(Wall().Monitors().empty());
}

TEST_F(TVWallPageTest, OnAnExtensionMonitorThePageShowsItsPanelAndTheMonitorsFollowTheSmallerCanvas) {
  DevInfo& decoder = AddDecoder("Decoder A");
  DrawWithMouse(CellMid(4, 4), CellMid(5, 5));
  ASSERT_EQ(Wall().Monitors().size(), 1u);
  page_->SetActive(1);
  EXPECT_TRUE(page_->IsActive());
  EXPECT_TRUE(page_->GetDeviceList()->isVisible());
  EXPECT_EQ(page_->GetDeviceList()->geometry(), QRect(0, 40, 220, 660));
  EXPECT_EQ(Canvas().geometry(), QRect(225, 40, 775, 660));
  EXPECT_GE(regrouped_, 1);
  // Clicks and drops find the monitor where it is drawn now.
  QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, MonitorMid(0));
  EXPECT_EQ(Wall().Selection(), Wall().Monitors()[0].Rect());
  // BindDecoder takes screen coordinates, as a drop gives them, so the monitor's middle is mapped
  // to global coordinates first.
  const QPoint screen = Canvas().mapToGlobal(MonitorMid(0));
  page_->BindDecoder(screen.x(), screen.y(), &decoder);
  EXPECT_EQ(Wall().Monitors()[0].Status, MONITOR_BOUND);

  // Back on the main monitor, the canvas fills the page again. The right click still finds the
  // monitor, because MonitorMid works it out from the larger cells.
  page_->SetActive(0);
  EXPECT_FALSE(page_->GetDeviceList()->isVisible());
  EXPECT_EQ(Canvas().geometry(), QRect(0, 0, 1000, 700));
  QTest::mouseClick(&Canvas(), Qt::RightButton, {}, MonitorMid(0));
  EXPECT_TRUE(Wall().Monitors().empty());
}

TEST_F(TVWallPageTest, APatrolWithoutDecoderIsExplainedInTheCanvasMessageBox) {
  // Both points lie in cell (0, 0), so the monitor is that one cell. With no decoder bound to it,
  // Patrol answers -1 and opens the canvas's message box.
  DrawWithMouse(CellMid(0, 0), CellMid(0, 0) + QPoint(3, 3));
  QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, MonitorMid(0));
  EXPECT_EQ(page_->Patrol(), -1);
  ASSERT_NE(Canvas().MsgDlg(), nullptr);
  EXPECT_TRUE(Canvas().MsgDlg()->isVisible());
}

TEST_F(TVWallPageTest, TheLayoutWindowSetsRowsAndColumnsAndEveryOkEmptiesTheWall) {
  // The layout window is given the canvas it changes; its combo boxes list 1 to 20 and open at the
  // wall's current rows and columns.
  CDrawTVwallDlg layout(&Canvas(), &main_);
  ASSERT_TRUE(layout.Create(CDrawTVwallDlg::IDD, &main_));
  layout.show();
  QComboBox* rows = layout.RowsBox();
  QComboBox* cols = layout.ColsBox();
  ASSERT_NE(rows, nullptr);
  ASSERT_NE(cols, nullptr);
  EXPECT_EQ(rows->count(), 20);
  EXPECT_EQ(rows->itemText(19), "20");
  EXPECT_EQ(rows->currentText(), "8");
  EXPECT_EQ(cols->currentText(), "8");
  EXPECT_EQ(layout.windowTitle(), "TV Wall layout");

  DrawWithMouse(CellMid(0, 0), CellMid(1, 1));
  // Index 2 is "3" rows and index 4 is "5" columns, so OK leaves 3 x 5 = 15 cells, with TVWallX
  // holding the rows and TVWallY the columns.
  rows->setCurrentIndex(2);
  cols->setCurrentIndex(4);
  static_cast<QPushButton*>(layout.GetDlgItem(CDrawTVwallDlg::IDC_OK))->click();
  EXPECT_FALSE(layout.isVisible());
  EXPECT_EQ(Wall().TVWallX(), 3);
  EXPECT_EQ(Wall().TVWallY(), 5);
  EXPECT_TRUE(Wall().Monitors().empty());
  EXPECT_EQ(Wall().Cells().size(), 15u);

  DrawWithMouse(CellMid(0, 0), CellMid(1, 1));
  layout.show();
  EXPECT_EQ(rows->currentText(), "3");
  // Index 9 is "10"; Cancel discards it, so the grid and the one monitor drawn on it stay.
  rows->setCurrentIndex(9);
  static_cast<QPushButton*>(layout.GetDlgItem(CDrawTVwallDlg::IDC_CANCEL))->click();
  EXPECT_EQ(Wall().TVWallX(), 3);
  EXPECT_EQ(Wall().Monitors().size(), 1u);
  layout.show();
  EXPECT_EQ(rows->currentText(), "3");  // the wall as it is, not the cancelled choice
  // OK removes every monitor even when the grid is left as it was.
  static_cast<QPushButton*>(layout.GetDlgItem(CDrawTVwallDlg::IDC_OK))->click();
  EXPECT_TRUE(Wall().Monitors().empty());
  EXPECT_EQ(Wall().TVWallX(), 3);
}

}  // namespace
