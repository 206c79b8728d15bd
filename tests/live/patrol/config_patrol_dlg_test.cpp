// The patrol settings page and its point dialog, on real templates and the
// English string table.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>
#include <cstring>

#include "common/full_disk.h"
#include "live/patrol/config_patrol_dlg.h"
#include "live/patrol/patrol_point_dlg.h"
#include "platform/windows/window_text.h"
#include "tests/live/live_config_env.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

// Adds two readers on top of LiveDialogTest, whose SetUp loads the built templates and LangEn.dll,
// so every text compared below is the English one.
class ConfigPatrolTest : public LiveDialogTest {
 protected:
  static QString Text(QWidget* w) { return GetWindowTextW(w); }
  // Reads every column of one row, left to right, so a whole row compares against a Cells list in
  // one expectation; the count follows the list's current columns, 2 on the pane tab and 6 on the
  // TV tab.
  static std::vector<std::string> Row(CSortListCtrl* list, int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < list->GetColumnCount(); ++c) cells.push_back(list->GetItemText(row, c));
    return cells;
  }
};

using Cells = std::vector<std::string>;

}  // namespace

TEST_F(ConfigPatrolTest, TabsFillTheNameListAndColumns) {
  // Added before Create so that the TV tab's name list has exactly one decoder to show; the pane
  // tab still lists its 64 panes.
  AddDevice("D1", "Decoder A", 2, 1);
  CConfigPatrol page;
  ASSERT_TRUE(page.Create(CConfigPatrol::IDD, nullptr));
  auto* names = qobject_cast<QListWidget*>(page.GetDlgItem(CConfigPatrol::IDC_PATROL_NAMES));
  auto* tab = qobject_cast<QTabBar*>(page.GetDlgItem(CConfigPatrol::IDC_PATROL_TAB));
  ASSERT_TRUE(names && tab);
  EXPECT_EQ(tab->tabText(0), "Player Patrol");
  EXPECT_EQ(tab->tabText(1), "TV Patrol");
  EXPECT_EQ(Text(page.GetDlgItem(CConfigPatrol::IDC_SCREEN)), "Screen");
  EXPECT_EQ(Text(page.GetDlgItem(CConfigPatrol::IDC_PATROL_LIST_LABEL)), "Player Window List:");
  ASSERT_EQ(names->count(), 64);
  EXPECT_EQ(names->item(63)->text(), "Player-64");
  EXPECT_EQ(page.GetPointList()->GetColumnCount(), 2);

  {
    // Pressing this screen's button refills the name list with that screen's panes, PlayerEx2-1
    // onward.
    auto* ex2 = qobject_cast<QPushButton*>(page.GetDlgItem(CConfigPatrol::IDC_SCREEN_EX2));
    ASSERT_TRUE(ex2);
    ex2->click();
    EXPECT_EQ(names->item(0)->text(), "PlayerEx2-1");
  }

  // The tab is changed through the tab bar itself, as a click would, and the page must follow: the
  // label changes, the screen buttons hide, the names become the decoders and the point list grows
  // to six columns.
  tab->setCurrentIndex(1);
  EXPECT_EQ(page.GetCurTab(), 1);
  EXPECT_EQ(Text(page.GetDlgItem(CConfigPatrol::IDC_PATROL_LIST_LABEL)), "Decoder List :");
  EXPECT_TRUE(page.GetDlgItem(CConfigPatrol::IDC_SCREEN)->isHidden());
  ASSERT_EQ(names->count(), 1);
  EXPECT_EQ(names->item(0)->text(), "Decoder A");
  EXPECT_EQ(page.GetPointList()->GetColumnCount(), 6);
}

// A renamed decoder and camera: the decoder list and the plan shown follow;
// a plan being edited that does not name them keeps its edits.
TEST_F(ConfigPatrolTest, TheShownPlanFollowsARenamedDecoderAndCamera) {
  // decoder is a reference to the stored record, so renaming it below changes what the page reads;
  // camera is a copy that keeps the name from before the rename.
  DevInfo& decoder = AddDevice("D1", "解码器1", 2, 1);
  const DevInfo camera = AddDevice("C1", "a", 1, 1);
  // Runs after the two AddDevice calls, so it adds only the fixture's other devices, and "解码器1"
  // and "a" each keep a single record.
  InstallPatrolFixture();
  CConfigPatrol page;
  ASSERT_TRUE(page.Create(CConfigPatrol::IDD, nullptr));
  auto* names = qobject_cast<QListWidget*>(page.GetDlgItem(CConfigPatrol::IDC_PATROL_NAMES));
  CSortListCtrl* list = page.GetPointList();
  // Tab 1, first name: the one decoder, whose plan in the fixture has one point, with camera a in
  // its third column.
  page.SelectTab(1);
  page.SelectName(0);
  ASSERT_EQ(list->GetItemCount(), 1);

  DevInfo renamedCamera = camera;
  std::strcpy(renamedCamera.DevName, "Arch");
  EXPECT_TRUE(page.RenameDevice(camera, renamedCamera));
  EXPECT_EQ(Row(list, 0)[2], "Arch");
  // before keeps the old name while the stored record takes the new one, which is the state the
  // device page leaves the list in when it renames.
  const DevInfo before = decoder;
  std::strcpy(decoder.DevName, "Decoder Z");
  EXPECT_TRUE(page.RenameDevice(before, decoder));
  // The chosen name, the list entry and its selection all follow the decoder's new name, and the
  // plan's one point stays shown.
  EXPECT_EQ(page.GetCurName(), "Decoder Z");
  ASSERT_EQ(names->count(), 1);
  EXPECT_EQ(names->item(0)->text(), "Decoder Z");
  EXPECT_EQ(names->currentRow(), 0);
  EXPECT_EQ(list->GetItemCount(), 1);

  // A pane's plan being edited (a row taken out, not saved) is left as it is.
  page.SelectTab(0);
  // Player-3 has two points in the fixture; deleting the second leaves an edit that is not saved.
  page.SelectName(2);  // "Player-3"
  list->SetItemStates(1, RLS_SELECTED);
  page.OnBnClickedDelete();
  ASSERT_EQ(list->GetItemCount(), 1);
  DevInfo renamedAgain = renamedCamera;
  std::strcpy(renamedAgain.DevName, "Arch 2");
  // The rename reaches the page's plans, but the edited list keeps its single row and is not
  // reloaded from them.
  EXPECT_TRUE(page.RenameDevice(renamedCamera, renamedAgain));
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_STREQ(page.GetPlans()[1].points[0].DevName1, "Arch 2");
}

TEST_F(ConfigPatrolTest, ChosenPlanIsEditedAndSaved) {
  InstallPatrolFixture();
  CConfigPatrol page;
  ASSERT_TRUE(page.Create(CConfigPatrol::IDD, nullptr));
  CSortListCtrl* list = page.GetPointList();
  page.SelectName(2);  // "Player-3"
  EXPECT_EQ(page.GetCurName(), "Player-3");
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(Row(list, 1), (Cells{"192.168.1.20:Cam-02", "10"}));
  // Delete is enabled only while a row is selected.
  EXPECT_FALSE(page.GetDlgItem(CConfigPatrol::IDC_PATROL_DELETE)->isEnabled());

  list->SetItemStates(1, RLS_SELECTED);
  EXPECT_TRUE(page.GetDlgItem(CConfigPatrol::IDC_PATROL_DELETE)->isEnabled());
  page.OnBnClickedDelete();
  ASSERT_EQ(list->GetItemCount(), 1);
  // After the selected last row is deleted, the remaining row 0 is selected.
  EXPECT_EQ(list->GetItemStates(0) & RLS_SELECTED, static_cast<DWORD>(RLS_SELECTED));

  page.OnBnClickedSave();
  EXPECT_EQ(ShownMessage(&page), "Save success!");
  std::vector<PatrolPlan> plans;
  // LoadPatrolInfo returns 0 on success; reading the file back gives three plans, with the saved
  // one last and only its first point, 大门, stored in GBK as the device names are.
  ASSERT_EQ(LoadPatrolInfo(plans), 0);
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_STREQ(plans.back().DecodeName, "Player-3");
  ASSERT_EQ(plans.back().points.size(), 1u);
  EXPECT_EQ(plans.back().points[0].DevName1, Gbk("大门"));
}

TEST_F(ConfigPatrolTest, PointDialogAddsCheckedRows) {
  AddDevice("C1", "Gate", 1, 1);
  // Two records with one DevId and address: channel 0 is the NVR itself, and channel 1 is its
  // channel, which the tree shows as the NVR's child.
  AddDevice("N1", "NVR", kDevTypeNvr, 1, "10.0.0.5", 0);
  AddDevice("N1", "Ch-1", kDevTypeNvr, 1, "10.0.0.5", 1);
  CSortListCtrl list;
  list.InsertColumn(0, "Device Name", ColumnAlign::Left, 100);
  list.InsertColumn(1, "Stay Time(sec.)", ColumnAlign::Left, 100);
  std::vector<PatrolPlan> plans;

  CAddPatrolDlg dlg(false, false, -1, &list, plans);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Add Patrol");
  auto* tree = qobject_cast<QTreeWidget*>(dlg.GetDlgItem(CAddPatrolDlg::IDC_DEV_TREE));
  ASSERT_TRUE(tree);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 2);
  dlg.OnTreeItemClicked(root->child(1));  // the NVR itself names nothing
  EXPECT_EQ(Text(dlg.GetDlgItem(CAddPatrolDlg::IDC_DEV_NAME1)), "");
  dlg.OnTreeItemClicked(root->child(1)->child(0));
  EXPECT_EQ(Text(dlg.GetDlgItem(CAddPatrolDlg::IDC_DEV_NAME1)), "10.0.0.5:Ch-1");

  // A stay time of 9 is refused with a message box and no row is added; ShownMessage answers the
  // box so the dialog can go on.
  SetWindowTextW(dlg.GetDlgItem(CAddPatrolDlg::IDC_STAY_TIME), "9");
  dlg.OnBnClickedAdd();
  EXPECT_EQ(ShownMessage(&dlg), "The patrol stay time must greater than 10 sec.");
  EXPECT_EQ(list.GetItemCount(), 0);

  // A stay time of 10 is accepted: the row is added and the dialog closes itself.
  SetWindowTextW(dlg.GetDlgItem(CAddPatrolDlg::IDC_STAY_TIME), "10");
  dlg.OnBnClickedAdd();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(Row(&list, 0), (Cells{"10.0.0.5:Ch-1", "10"}));
  EXPECT_FALSE(dlg.isVisible());

  // Nine filler rows bring the list to ten, so the next add is refused whatever the device.
  for (int i = 1; i < 10; ++i) list.InsertItem(i, "x");
  CAddPatrolDlg eleventh(false, false, -1, &list, plans);
  eleventh.show();
  SetWindowTextW(eleventh.GetDlgItem(CAddPatrolDlg::IDC_STAY_TIME), "10");
  // The name is typed straight into the edit rather than picked from the tree.
  SetWindowTextW(eleventh.GetDlgItem(CAddPatrolDlg::IDC_DEV_NAME1), "Gate");
  eleventh.OnBnClickedAdd();
  EXPECT_EQ(ShownMessage(&eleventh), "Only allowed to  add ten patrol points.");
  EXPECT_EQ(list.GetItemCount(), 10);
}

TEST_F(ConfigPatrolTest, FourVideoPointFillsTheEditsInTurn) {
  AddDevice("C1", "A", 1, 1);
  AddDevice("C2", "B", 1, 1);
  CSortListCtrl list;
  for (int c = 0; c < 6; ++c) list.InsertColumn(c, "c", ColumnAlign::Left, 60);
  std::vector<PatrolPlan> plans;
  // The six-column list matches the TV tab's rows, and the four-video choice is enabled here.
  CAddPatrolDlg dlg(true, false, -1, &list, plans);
  dlg.show();
  auto* four = qobject_cast<QRadioButton*>(dlg.GetDlgItem(CAddPatrolDlg::IDC_FOUR_VIDEO));
  ASSERT_TRUE(four && four->isEnabled());
  four->setChecked(true);
  QTreeWidgetItem* root = qobject_cast<QTreeWidget*>(dlg.GetDlgItem(CAddPatrolDlg::IDC_DEV_TREE))->topLevelItem(0);
  // With four-video checked, each tree click fills the next device edit in turn, so three clicks
  // give A, B and A and the fourth edit stays empty; the row's first cell, 1, marks the four-video
  // mode.
  dlg.OnTreeItemClicked(root->child(0));
  dlg.OnTreeItemClicked(root->child(1));
  dlg.OnTreeItemClicked(root->child(0));
  SetWindowTextW(dlg.GetDlgItem(CAddPatrolDlg::IDC_STAY_TIME), "12");
  dlg.OnBnClickedAdd();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(Row(&list, 0), (Cells{"1", "12", "A", "B", "A", ""}));
}

// After a tab change no plan is chosen: Save must not write the emptied point
// list over the plan that was shown before.
TEST_F(ConfigPatrolTest, SaveAfterATabChangeKeepsThePlanShownBefore) {
  InstallPatrolFixture();
  const std::string before = ReadBytes(ConfigFile("PatrolInfo.xml"));
  CConfigPatrol page;
  ASSERT_TRUE(page.Create(CConfigPatrol::IDD, nullptr));
  // Choosing Player-3 and then switching tab empties the list and leaves no plan chosen.
  page.SelectName(2);
  page.SelectTab(1);
  EXPECT_EQ(page.GetPointList()->GetItemCount(), 0);
  // A Save with no plan chosen writes nothing and shows no message; the file is compared byte for
  // byte.
  page.OnBnClickedSave();
  EXPECT_EQ(ReadBytes(ConfigFile("PatrolInfo.xml")), before);
  EXPECT_EQ(ShownMessage(&page), "");
}

// On a full disk a plan's save, a renamed camera and a renamed decoder are
// said not saved and the file stays as it was; the list keeps them, and the
// next save, of another plan, writes them too (the decoder's plan under its
// new name only). A page that goes with a plan unsaved writes it then.
TEST_F(ConfigPatrolTest, ASaveOnAFullDiskSaysSoAndTheNextSaveWritesTheChange) {
  const DevInfo camera = AddDevice("C1", "a", 1, 1);
  const DevInfo decoder = AddDevice("D1", "解码器1", 2, 1);
  InstallPatrolFixture();
  const std::string before = ReadBytes(ConfigFile("PatrolInfo.xml"));
  const QString notSaved =
      "Not saved: the file Config/PatrolInfo.xml cannot be written (is the disk full?). The change is kept and "
      "written with the next save.";
  auto page = std::make_unique<CConfigPatrol>();
  ASSERT_TRUE(page->Create(CConfigPatrol::IDD, nullptr));
  CSortListCtrl* list = page->GetPointList();
  auto plan = [](const std::vector<PatrolPlan>& plans, const char* name) -> const PatrolPlan* {
    for (const PatrolPlan& p : plans) {
      if (std::strcmp(p.DecodeName, name) == 0) return &p;
    }
    return nullptr;
  };
  {
    // While full is in scope, every save of PatrolInfo.xml fails, as the messages and the
    // unchanged file below show.
    FullDisk full;
    page->SelectName(2);  // "Player-3", two points
    list->SetItemStates(1, RLS_SELECTED);
    page->OnBnClickedDelete();
    page->OnBnClickedSave();
    EXPECT_EQ(ShownMessage(page.get()), notSaved);
    // The devices renamed (in the list as the device page renames them).
    DevInfo renamed = camera;
    std::strcpy(renamed.DevName, "Arch");
    // The stored record is renamed first, as the device page does, so g_lstDevInfo already holds
    // the new name when RenameDevice runs.
    std::strcpy(FindDevInfoByName("a")->DevName, "Arch");
    // RenameDevice returns false when the file could not be written, and shows the same not-saved
    // message.
    EXPECT_FALSE(page->RenameDevice(camera, renamed));
    EXPECT_EQ(ShownMessage(page.get()), notSaved);
    DevInfo renamedDecoder = decoder;
    std::strcpy(renamedDecoder.DevName, "Decoder Z");
    std::strcpy(FindDevInfoByName(Gbk("解码器1"))->DevName, "Decoder Z");
    EXPECT_FALSE(page->RenameDevice(decoder, renamedDecoder));
    EXPECT_EQ(ShownMessage(page.get()), notSaved);
    EXPECT_EQ(ReadBytes(ConfigFile("PatrolInfo.xml")), before);
  }
  // Saving Player-1 also writes the pending changes: Player-3 with one point, and the decoder's
  // plan under Decoder Z only, pointing at Arch.
  page->SelectName(0);  // "Player-1": another plan's save
  page->OnBnClickedSave();
  EXPECT_EQ(ShownMessage(page.get()), "Save success!");
  std::vector<PatrolPlan> plans;
  ASSERT_EQ(LoadPatrolInfo(plans), 0);
  ASSERT_NE(plan(plans, "Player-1"), nullptr);
  ASSERT_NE(plan(plans, "Player-3"), nullptr);
  EXPECT_EQ(plan(plans, "Player-3")->points.size(), 1u);
  EXPECT_EQ(plan(plans, Gbk("解码器1").c_str()), nullptr);
  ASSERT_NE(plan(plans, "Decoder Z"), nullptr);
  EXPECT_STREQ(plan(plans, "Decoder Z")->points.at(0).DevName1, "Arch");
  EXPECT_EQ(plans.size(), 4u);  // the three of the file and Player-1

  {
    FullDisk full;
    // Player-3's last point is deleted under a full disk, so that save fails too.
    page->SelectName(2);
    list->SetItemStates(0, RLS_SELECTED);
    page->OnBnClickedDelete();
    page->OnBnClickedSave();
    EXPECT_EQ(ShownMessage(page.get()), notSaved);
  }
  // Destroying the page writes the plan it left unsaved, so the file now holds Player-3 with no
  // points.
  page.reset();
  ASSERT_EQ(LoadPatrolInfo(plans), 0);
  ASSERT_NE(plan(plans, "Player-3"), nullptr);
  EXPECT_TRUE(plan(plans, "Player-3")->points.empty());
}
