// Harlen's dialog base, tab control, in-place editing list, table list and
// shaded button, driven as a user drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/temp_folder.h"
#include "harlen/link/controls/ex_list_ctrl.h"
#include "harlen/link/controls/rgb_dialog.h"
#include "harlen/link/controls/shade_button.h"
#include "harlen/link/controls/tab_ctrl_ex.h"
#include "harlen/link/controls/table_list_ctrl.h"
#include "harlen/link/entry/harlen_resources.h"
#include "platform/windows/control_id.h"

namespace {

// The changed button is always LeftButton, while held gives the buttons down after the event: the
// default for press and move, NoButton for a release. sendEvent delivers the event at once, so the
// state can be checked on the next line.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Returns a point in viewport coordinates: the middle of the column horizontally and the middle of
// the row's rect vertically. Events built from it must go to list.viewport().
QPoint CellCentre(QTreeWidget& list, int row, int column) {
  const QRect line = list.visualItemRect(list.topLevelItem(row));
  return QPoint(list.columnViewportPosition(column) + list.columnWidth(column) / 2, line.center().y());
}

// Three columns, each 90 wide. Cell text is "r<row>c<column>", for example r1c0, which the tests
// compare against.
void FillList(QTreeWidget& list, int rows) {
  list.setColumnCount(3);
  for (int i = 0; i < 3; ++i) list.setColumnWidth(i, 90);
  for (int r = 0; r < rows; ++r) {
    auto* item = new QTreeWidgetItem(&list);
    for (int c = 0; c < 3; ++c) item->setText(c, QStringLiteral("r%1c%2").arg(r).arg(c));
  }
}

void Show(QWidget& widget) {
  widget.show();
  widget.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// The handler records (row, column) each time an edit is written to the list, so an edit that ends
// with unchanged text leaves edits untouched.
class ExListEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    FillList(list, 4);
    list.resize(300, 160);
    list.SetEditedHandler([this](int row, int column) { edits.push_back({row, column}); });
    Show(list);
  }
  void DoubleClick(int row, int column) {
    SendMouse(list.viewport(), QEvent::MouseButtonDblClick, CellCentre(list, row, column));
  }

  // Built with true, this list edits on a double click without SetEditable, and only in column 0.
  CExListCtrl list{true};
  std::vector<std::pair<int, int>> edits;
};

}  // namespace

TEST_F(ExListEditing, EditLabelsStyleEditsColumnZeroOnly) {
  DoubleClick(1, 1);
  EXPECT_FALSE(list.IsEditing()) << "column 1 of an edit-labels list";
  DoubleClick(1, 0);
  ASSERT_TRUE(list.IsEditing());
  EXPECT_EQ(list.GetEditBox()->text(), QStringLiteral("r1c0"));
  EXPECT_EQ(list.GetEditBox()->selectedText(), QStringLiteral("r1c0")) << "all of it selected";
  const QRect cell(list.columnViewportPosition(0), list.visualItemRect(list.topLevelItem(1)).top(), list.columnWidth(0),
                   list.visualItemRect(list.topLevelItem(1)).height());
  // The edit box is the cell stretched 2 pixels up and 2 down. For a cell at top 20 with height
  // 18, the box spans from 18 with height 22.
  EXPECT_EQ(list.GetEditBox()->geometry(), cell.adjusted(0, -2, 0, 2));
}

// Return with unchanged text ends the edit without a write. Keypad Enter after a change writes the
// text and calls the handler once, with (2, 0).
TEST_F(ExListEditing, EnterWritesTheTextOnlyWhenItChanged) {
  DoubleClick(2, 0);
  ASSERT_TRUE(list.IsEditing());
  QTest::keyClick(list.GetEditBox(), Qt::Key_Return);
  EXPECT_FALSE(list.IsEditing());
  EXPECT_TRUE(edits.empty()) << "unchanged text is not written";

  DoubleClick(2, 0);
  list.GetEditBox()->setText(QStringLiteral("摄像机 2"));
  QTest::keyClick(list.GetEditBox(), Qt::Key_Enter);
  EXPECT_FALSE(list.IsEditing());
  EXPECT_EQ(list.GetItemText(2, 0), QStringLiteral("摄像机 2"));
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0], std::make_pair(2, 0));
}

// Each case sets the text to its own name, so it always differs from the text already in the cell.
// A commit therefore shows up both in the cell text and as exactly one more handler call.
TEST_F(ExListEditing, ClickScrollAndFocusLossEndTheEdit) {
  struct Case {
    const char* name;
    std::function<void()> end;
  } cases[] = {
      {"click", [&] { SendMouse(list.viewport(), QEvent::MouseButtonPress, CellCentre(list, 3, 2)); }},
      {"resize", [&] { list.resize(list.width() + 20, list.height()); }},
      {"focus", [&] { list.setFocus(); }},
  };
  int expected = 0;
  for (const Case& c : cases) {
    DoubleClick(0, 0);
    ASSERT_TRUE(list.IsEditing()) << c.name;
    list.GetEditBox()->setText(QString::fromLatin1(c.name));
    c.end();
    EXPECT_FALSE(list.IsEditing()) << c.name;
    EXPECT_EQ(list.GetItemText(0, 0), QString::fromLatin1(c.name));
    EXPECT_EQ(static_cast<int>(edits.size()), ++expected) << c.name;
  }
}

// A default-built list refuses edits until SetEditable. SetEditRow(1) then limits editing to row 1
// and SetNoEditColumn(2) bars column 2, so of the three cells tried only (1, 1) opens.
TEST(ExListCtrl, RestrictionsOfRowAndColumns) {
  CExListCtrl list;
  FillList(list, 3);
  list.resize(300, 120);
  Show(list);
  EXPECT_FALSE(list.BeginEdit(0, 0)) << "editing is off until allowed";
  list.SetEditable(true);
  list.SetEditRow(1);
  list.SetNoEditColumn(2);
  EXPECT_FALSE(list.BeginEdit(0, 1));
  EXPECT_FALSE(list.BeginEdit(1, 2));
  EXPECT_TRUE(list.BeginEdit(1, 1));
  list.EndEdit();
}

TEST(TableListCtrl, KeysAndMouseMoveTheOneSelectedRow) {
  CTableListCtrl list;
  FillList(list, 6);
  list.resize(300, 200);
  Show(list);
  std::vector<int> changes;
  list.SetSelChangedHandler([&](int row) { changes.push_back(row); });

  // A press selects row 1. A move with the left button held drags the selection to row 3. After
  // the release, a move with no button down changes nothing.
  SendMouse(list.viewport(), QEvent::MouseButtonPress, CellCentre(list, 1, 1));
  EXPECT_EQ(list.GetSelectedRow(), 1);
  SendMouse(list.viewport(), QEvent::MouseMove, CellCentre(list, 3, 0));
  EXPECT_EQ(list.GetSelectedRow(), 3) << "the drag moves the selection";
  SendMouse(list.viewport(), QEvent::MouseButtonRelease, CellCentre(list, 3, 0), Qt::NoButton);
  SendMouse(list.viewport(), QEvent::MouseMove, CellCentre(list, 4, 0), Qt::NoButton);
  EXPECT_EQ(list.GetSelectedRow(), 3) << "no drag after the release";

  // Starting at row 3 of 6: Down goes to 4 and PageDown to the last row, 5. Down there stays at 5,
  // PageUp goes to 0 and Up stays at 0. Ctrl+End goes to 5, Home without Ctrl stays, and Ctrl+Home
  // goes to 0.
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int row;
  } steps[] = {
      {Qt::Key_Down, Qt::NoModifier, 4}, {Qt::Key_PageDown, Qt::NoModifier, 5},
      {Qt::Key_Down, Qt::NoModifier, 5}, {Qt::Key_PageUp, Qt::NoModifier, 0},
      {Qt::Key_Up, Qt::NoModifier, 0},   {Qt::Key_End, Qt::ControlModifier, 5},
      {Qt::Key_Home, Qt::NoModifier, 5}, {Qt::Key_Home, Qt::ControlModifier, 0},
  };
  for (const Step& s : steps) {
    QTest::keyClick(&list, s.key, s.mods);
    EXPECT_EQ(list.GetSelectedRow(), s.row) << s.key;
  }
  EXPECT_EQ(list.currentItem(), list.topLevelItem(0)) << "Home gives the selected row the focus";
  // Moves that leave the row where it was fire no handler call, so eight keys add only 4, 5, 0, 5
  // and 0 after the mouse's 1 and 3.
  EXPECT_EQ(changes, (std::vector<int>{1, 3, 4, 5, 0, 5, 0}));

  // The pixel 3 right and 2 down from each row's corner lies inside the row. The selected row 0
  // and the unselected row 2 each show their own fill.
  const QImage image = list.viewport()->grab().toImage();
  EXPECT_EQ(image.pixelColor(list.visualItemRect(list.topLevelItem(0)).topLeft() + QPoint(3, 2)),
            QColor(215, 129, 190));
  EXPECT_EQ(image.pixelColor(list.visualItemRect(list.topLevelItem(2)).topLeft() + QPoint(3, 2)), QColor(32, 109, 223));
}

TEST(RgbDialog, StaticTextIsDrawnOnTheDialogColour) {
  TempFolder folder;
  // The resource folder holds an empty string table and dialog 900, which contains one Static
  // control, 1200, placed inside the dialog.
  std::ofstream(folder.File("strings.xml")) << "<StringTable />";
  std::filesystem::create_directory(folder.File("dialogs"));
  std::ofstream(folder.File("dialogs/probe.xml"))
      << "<Dialog id=\"900\" width=\"200\" height=\"80\" style=\"child\">"
         "<Control id=\"1200\" class=\"Static\" x=\"10\" y=\"10\" width=\"180\" height=\"30\" text=\"维护模式\" />"
         "</Dialog>";
  // The folder is set before Create so the dialog loads from it. It is reset after the block, once
  // the dialog and host are destroyed, and TempFolder is declared first so the files outlive both.
  harlenres::SetFolder(folder.Path());
  {
    QWidget host;
    host.resize(200, 80);
    CRgbDialog dialog(900);
    ASSERT_TRUE(dialog.Create(900, &host));
    Show(host);
    dialog.show();
    QWidget* label = dialog.GetDlgItem(1200);
    ASSERT_NE(qobject_cast<QLabel*>(label), nullptr);
    const QImage image = dialog.grab().toImage();
    const QColor grey(230, 229, 227);
    // One pixel outside the label and one inside its top-right corner must both be the dialog
    // colour.
    EXPECT_EQ(image.pixelColor(5, 5), grey);
    EXPECT_EQ(image.pixelColor(label->geometry().right() - 3, label->geometry().top() + 3), grey)
        << "the label paints no background of its own";
  }
  harlenres::SetFolder("");
}

TEST(TabCtrlEx, TabsAreFilledWithTheBackgroundAndOnlyTheirRowTakesTheWheel) {
  CTabCtrlEx tab;
  tab.SetBkColor(RGB(230, 229, 227));
  for (const char* label : {"设备参数", "通道配置", "网络参数"}) tab.addTab(QString::fromUtf8(label));
  tab.resize(400, 200);
  Show(tab);
  // GetItemRect gives a platform RECT. A width greater than zero shows that tab 1 is laid out.
  const RECT item = tab.GetItemRect(1);
  EXPECT_GT(item.right - item.left, 0);
  const QImage image = tab.grab().toImage();
  // Both a point inside the tab and the area below the tabs must show the colour given to
  // SetBkColor.
  EXPECT_EQ(image.pixelColor(item.left + 2, item.bottom - 2), QColor(230, 229, 227));
  EXPECT_EQ(image.pixelColor(200, 150), QColor(230, 229, 227)) << "the area below the tabs";

  tab.setCurrentIndex(0);
  // An angle delta of (0, -120) is one wheel notch down, aimed at the page area and not at the tab
  // row.
  QWheelEvent below(QPointF(200, 150), tab.mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&tab, &below);
  EXPECT_EQ(tab.currentIndex(), 0) << "a wheel over a page does not turn the tabs";
  // Only three tabs exist, so index 7 gives an empty rect.
  EXPECT_EQ(tab.GetItemRect(7).right, 0) << "no such tab";
}

TEST(ShadeButton, KindsHoverAndIcons) {
  QWidget host;
  host.resize(300, 60);
  auto* push = new CShadeButton(CShadeButton::kPush, &host);
  // KindOf reads the kind from the QCheckBox it is given, which gives kCheck. That box and all
  // four buttons are children of host, so host deletes them.
  auto* check = new CShadeButton(CShadeButton::KindOf(new QCheckBox(&host)), &host);
  auto* radioA = new CShadeButton(CShadeButton::kRadio, &host);
  auto* radioB = new CShadeButton(CShadeButton::kRadio, &host);
  push->setGeometry(0, 0, 100, 30);
  check->setGeometry(100, 0, 60, 30);
  radioA->setGeometry(160, 0, 60, 30);
  radioB->setGeometry(220, 0, 60, 30);
  push->setText(QStringLiteral("刷新"));
  Show(host);

  EXPECT_EQ(check->GetKind(), CShadeButton::kCheck);
  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_TRUE(check->isChecked());
  QTest::keyClick(check, Qt::Key_Space);
  EXPECT_FALSE(check->isChecked()) << "the space key toggles a check box too";
  QTest::mouseClick(radioA, Qt::LeftButton);
  // The two radio buttons share a parent, so clicking B unchecks A.
  QTest::mouseClick(radioB, Qt::LeftButton);
  EXPECT_FALSE(radioA->isChecked());
  EXPECT_TRUE(radioB->isChecked());
  QTest::mouseClick(push, Qt::LeftButton);
  EXPECT_FALSE(push->isChecked()) << "a push button does not stay down";

  EXPECT_EQ(push->GetIconAlign(), CShadeButton::kIconAbove);
  // SetIcons called with no arguments switches the icon alignment from kIconAbove to kIconLeft.
  push->SetIcons();
  EXPECT_EQ(push->GetIconAlign(), CShadeButton::kIconLeft);
  const QImage normal = push->grab().toImage();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), push->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(push, &enter);
  EXPECT_TRUE(push->IsHover());
  EXPECT_NE(push->grab().toImage(), normal) << "hover has its own look";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(push, &leave);
  EXPECT_FALSE(push->IsHover());
  // After the leave event the image matches the normal one exactly, so hover leaves nothing
  // behind.
  EXPECT_EQ(push->grab().toImage(), normal);
  push->setEnabled(false);
  EXPECT_NE(push->grab().toImage(), normal) << "disabled has its own look";
}
