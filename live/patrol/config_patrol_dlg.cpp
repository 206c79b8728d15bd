/*
 * Edits the patrol plans kept in m_plans, one tab for the player panes' plans and one for the
 * decoders'. The name list picks m_strCurName, which is the plan's name kept in each item's
 * UserRole. The point list shows that plan's points and is its working copy until Save writes it
 * back through SavePatrolPlan. Device renames and removals change m_plans and the file underneath;
 * ShowChangedPlans then brings the names and points up to date. OnInitDialog loads the plans
 * before the first SelectTab.
 */
#include "live/patrol/config_patrol_dlg.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>
#include <cstring>

#include "core/config_files/config_xml.h"
#include "core/config_files/save_failure.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/text/fixed_text.h"
#include "live/patrol/patrol_edit.h"
#include "live/patrol/patrol_keys.h"
#include "live/patrol/patrol_point_dlg.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

// The DevType that RenameDevice treats as a decoder, whose name is also the name of its TV plan.
constexpr int kDevTypeDecoder = 2;

enum : UINT {
  IDS_STAY_TIME = 882,
  IDS_DEVICE_NAME = 883,
  IDS_DISPLAY_MODE = 881,
  IDS_ADD = 884,
  IDS_DELETE = 885,
  IDS_MODIFY = 886,
  IDS_SAVE = 887,
  IDS_SAVE_SUCCESS = 888,
  IDS_DECODER_LIST = 889,
  IDS_PLAYER_PATROL = 890,
  IDS_TV_PATROL = 891,
  IDS_PLAYER_LIST = 892,
  IDS_SCREEN_EX1 = 1426,
  IDS_SCREEN_EX2 = 1427,
  IDS_SCREEN_EX3 = 1428,
  IDS_SCREEN = 1429,
};

// Player columns are 2 × 110 = 220 wide, and TV columns 110 − 35 = 75.
constexpr int kColumnWidth = 110;

}  // namespace

CConfigPatrol::CConfigPatrol(QWidget* parent) : CDialog(IDD, parent) {}

// A plan whose save failed is tried once more; the exit names the file when
// that fails too.
CConfigPatrol::~CConfigPatrol() {
  if (SaveUnsavedPatrolPlans(m_plans) != 0) NoteUnsavedFile(ConfigFilePath("PatrolInfo.xml"));
}

// m_pTab and m_pNames come from qobject_cast, so they are null when the widget is of another type,
// and every use checks them. The point list is replaced by a CSortListCtrl and is used unchecked
// from here on.
BOOL CConfigPatrol::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::pair<int, UINT> texts[] = {
      {IDC_PATROL_ADD, IDS_ADD},        {IDC_PATROL_DELETE, IDS_DELETE},  {IDC_PATROL_MODIFY, IDS_MODIFY},
      {IDC_PATROL_SAVE, IDS_SAVE},      {IDC_SCREEN, IDS_SCREEN},         {IDC_SCREEN_EX1, IDS_SCREEN_EX1},
      {IDC_SCREEN_EX2, IDS_SCREEN_EX2}, {IDC_SCREEN_EX3, IDS_SCREEN_EX3},
  };
  for (const auto& [id, text] : texts) SetWindowTextW(GetDlgItem(id), LoadStringW(text));

  m_pTab = qobject_cast<QTabBar*>(GetDlgItem(IDC_PATROL_TAB));
  m_pNames = qobject_cast<QListWidget*>(GetDlgItem(IDC_PATROL_NAMES));
  m_pPointList = ReplaceDlgItem(IDC_PATROL_POINTS, new CSortListCtrl(this));
  m_pMsgDlg = new CResMsgDlg(this);
  if (m_pTab) {
    m_pTab->addTab(LoadStringW(IDS_PLAYER_PATROL));
    m_pTab->addTab(LoadStringW(IDS_TV_PATROL));
    QObject::connect(m_pTab, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
  }
  if (m_pNames) {
    QObject::connect(m_pNames, &QListWidget::currentRowChanged, this, [this](int row) { SelectName(row); });
  }
  // Delete and Modify are enabled only while a row of the point list is selected.
  QObject::connect(m_pPointList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { UpdateRowButtons(); });

  OnClicked(IDC_PATROL_ADD, [this] { OnBnClickedAdd(); });
  OnClicked(IDC_PATROL_DELETE, [this] { OnBnClickedDelete(); });
  OnClicked(IDC_PATROL_MODIFY, [this] { OnBnClickedModify(); });
  OnClicked(IDC_PATROL_SAVE, [this] { OnBnClickedSave(); });
  // Each screen button puts its screen's pane names in the name list (ext 0 to 3). The current
  // name and the points shown stay until a row is picked.
  const std::pair<int, int> screens[] = {
      {IDC_SCREEN, 0}, {IDC_SCREEN_EX1, 1}, {IDC_SCREEN_EX2, 2}, {IDC_SCREEN_EX3, 3}};
  for (const auto& [id, ext] : screens) {
    OnClicked(id, [this, ext = ext] { FillNames(PatrolPaneNames(PatrolPlanPrefix(ext))); });
  }

  // The plans are loaded before the first tab is chosen, so a name picked there finds its plan.
  LoadPatrolInfo();
  SelectTab(kPatrolTabPlayer);
  return TRUE;
}

int CConfigPatrol::LoadPatrolInfo() { return ::LoadPatrolInfo(m_plans); }

// The plan is rebuilt from the list's text: each row is read cell by cell in column order and
// turned into a point. SavePatrolPlan then merges it into m_plans under the current name.
int CConfigPatrol::SavePatrolInfo() {
  PatrolPlan plan;
  CopyFixedText(plan.DecodeName, m_strCurName.c_str());
  const int columns = m_pPointList->GetColumnCount();
  for (int row = 0; row < m_pPointList->GetItemCount(); ++row) {
    PatrolRow cells;
    for (int c = 0; c < columns; ++c) cells.push_back(m_pPointList->GetItemText(row, c));
    plan.points.push_back(PatrolPointOf(cells));
  }
  return SavePatrolPlan(m_plans, plan);
}

// The points shown are taken before the change, so ShowChangedPlans can tell whether the plan
// shown was touched. A decoder's plan carries the decoder's name, so when the renamed decoder is
// the one shown, for example "A" to "B", the current name becomes "B" and its plan stays shown.
bool CConfigPatrol::RenameDevice(const DevInfo& before, const DevInfo& after) {
  PatrolRename rename;
  rename.oldKey = LocalDeviceKey(before);
  rename.newKey = LocalDeviceKey(after);
  rename.oldName = FixedText(before.DevName);
  rename.newName = FixedText(after.DevName);
  rename.decoder = before.DevType == kDevTypeDecoder;
  const std::vector<PatrolPoint> shown = ShownPlanPoints();
  const bool saved = RenamePatrolDevice(m_plans, rename) == 0;
  if (rename.decoder && m_strCurName == rename.oldName) m_strCurName = rename.newName;
  ShowChangedPlans(shown, saved);
  return saved;
}

bool CConfigPatrol::ForgetGoneDevices() {
  const std::vector<PatrolPoint> shown = ShownPlanPoints();
  const bool saved = ::ForgetGoneDevices(m_plans) == 0;
  ShowChangedPlans(shown, saved);
  return saved;
}

// When several plans share the name, the last one wins. The result is empty when none matches or
// no name is chosen.
std::vector<PatrolPoint> CConfigPatrol::ShownPlanPoints() const {
  std::vector<PatrolPoint> points;
  for (const PatrolPlan& plan : m_plans) {
    if (FixedTextView(plan.DecodeName) == m_strCurName) points = plan.points;
  }
  return points;
}

// On the TV tab the decoder names are refilled, because a rename can change them. The current row
// is set again with signals blocked so SelectName does not reload the points. The points are
// compared byte for byte, and the list is refilled only when they differ, so edits not yet saved
// in an unchanged plan survive.
void CConfigPatrol::ShowChangedPlans(const std::vector<PatrolPoint>& shownBefore, bool saved) {
  if (m_nCurTab == kPatrolTabTv && m_pNames != nullptr) {
    FillNames(PatrolDecoderNames());
    for (int row = 0; row < m_pNames->count(); ++row) {
      if (codepage::FromQString(m_pNames->item(row)->data(Qt::UserRole).toString()) != m_strCurName) continue;
      const QSignalBlocker block(m_pNames);
      m_pNames->setCurrentRow(row);
    }
  }
  const std::vector<PatrolPoint> now = ShownPlanPoints();
  const bool changed = now.size() != shownBefore.size() || !std::equal(now.begin(), now.end(), shownBefore.begin(),
                                                                       [](const PatrolPoint& a, const PatrolPoint& b) {
                                                                         return std::memcmp(&a, &b, sizeof a) == 0;
                                                                       });
  if (!m_strCurName.empty() && changed && m_pPointList != nullptr) FillPoints();
  if (!saved && m_pMsgDlg != nullptr) {
    m_pMsgDlg->ShowMsg(SaveFailedText(ConfigFilePath("PatrolInfo.xml")), 2);
  }
}

// Any tab but the TV tab counts as the player tab. The blocker keeps setCurrentIndex from calling
// back into SelectTab. Clearing the name leaves the point list empty until a name is picked.
void CConfigPatrol::SelectTab(int tab) {
  m_nCurTab = tab == kPatrolTabTv ? kPatrolTabTv : kPatrolTabPlayer;
  if (m_pTab && m_pTab->currentIndex() != m_nCurTab) {
    const QSignalBlocker block(m_pTab);
    m_pTab->setCurrentIndex(m_nCurTab);
  }
  const bool player = m_nCurTab == kPatrolTabPlayer;
  SetWindowTextW(GetDlgItem(IDC_PATROL_LIST_LABEL), LoadStringW(player ? IDS_PLAYER_LIST : IDS_DECODER_LIST));
  for (int id : {IDC_SCREEN, IDC_SCREEN_EX1, IDC_SCREEN_EX2, IDC_SCREEN_EX3}) {
    if (QWidget* button = GetDlgItem(id)) button->setVisible(player);
  }
  m_strCurName.clear();
  SetPointColumns();
  FillNames(player ? PatrolPaneNames(PatrolPlanPrefix(0)) : PatrolDecoderNames());
}

// Signals are blocked so that clearing and filling do not raise currentRowChanged and SelectName;
// the current name is left as it was.
void CConfigPatrol::FillNames(const std::vector<std::string>& names) {
  if (!m_pNames) return;
  const QSignalBlocker block(m_pNames);
  m_pNames->clear();
  for (const std::string& name : names) {
    // The list shows the name in the interface language and keeps the plan's name.
    const std::string shown = m_nCurTab == kPatrolTabPlayer ? PatrolNameLabel(name) : name;
    auto* item = new QListWidgetItem(codepage::ToQString(shown), m_pNames);
    item->setData(Qt::UserRole, codepage::ToQString(name));
  }
}

// An index outside the list is ignored. The name taken is the plan's name from UserRole, not the
// label shown.
void CConfigPatrol::SelectName(int index) {
  if (!m_pNames || index < 0 || index >= m_pNames->count()) return;
  if (m_pNames->currentRow() != index) {
    const QSignalBlocker block(m_pNames);
    m_pNames->setCurrentRow(index);
  }
  m_strCurName = codepage::FromQString(m_pNames->item(index)->data(Qt::UserRole).toString());
  FillPoints();
}

// Deleting the columns drops every row too. The player tab gets two columns of 220; the TV tab
// gets six of 75, four of them titled as device names.
void CConfigPatrol::SetPointColumns() {
  m_pPointList->DeleteAllItems();
  m_pPointList->DeleteAllColumns();
  std::vector<UINT> titles = {IDS_DEVICE_NAME, IDS_STAY_TIME};
  if (m_nCurTab == kPatrolTabTv) {
    titles = {IDS_DISPLAY_MODE, IDS_STAY_TIME, IDS_DEVICE_NAME, IDS_DEVICE_NAME, IDS_DEVICE_NAME, IDS_DEVICE_NAME};
  }
  for (size_t i = 0; i < titles.size(); ++i) {
    const int width = m_nCurTab == kPatrolTabPlayer ? 2 * kColumnWidth : kColumnWidth - 35;
    m_pPointList->InsertColumn(static_cast<int>(i), LoadStringA(titles[i]), ColumnAlign::Left, width);
  }
  UpdateRowButtons();
}

// The columns are rebuilt first, which clears the rows. Then the points of every plan with the
// current name are added in order, the first cell through InsertItem and the others by column.
void CConfigPatrol::FillPoints() {
  SetPointColumns();
  for (const PatrolPlan& plan : m_plans) {
    if (FixedTextView(plan.DecodeName) != m_strCurName) continue;
    for (const PatrolPoint& point : plan.points) {
      const PatrolRow cells = PatrolRowOf(point, m_nCurTab);
      const int row = m_pPointList->InsertItem(m_pPointList->GetItemCount(), cells[0]);
      for (size_t c = 1; c < cells.size(); ++c) m_pPointList->SetItemText(row, static_cast<int>(c), cells[c]);
    }
  }
  WidenPointColumns();
  UpdateRowButtons();
}

// A column narrower than its title or a camera's name grows to show it whole
// (the list scrolls across); a column never shrinks below its set width.
void CConfigPatrol::WidenPointColumns() {
  // For example, a column set to 75 whose contents need 140 keeps 140. If the contents need 40, it
  // goes back to 75.
  for (int column = 0; column < m_pPointList->GetColumnCount(); ++column) {
    const int set = m_pPointList->columnWidth(column);
    m_pPointList->resizeColumnToContents(column);
    if (m_pPointList->columnWidth(column) < set) m_pPointList->setColumnWidth(column, set);
  }
}

void CConfigPatrol::UpdateRowButtons() {
  const bool selected = m_pPointList && m_pPointList->GetItemCount(RLS_SELECTED) > 0;
  for (int id : {IDC_PATROL_DELETE, IDC_PATROL_MODIFY}) {
    if (QWidget* button = GetDlgItem(id)) button->setEnabled(selected);
  }
}

// The first selected row is passed, or -1 when none is selected. Add opens even without a
// selection, and Modify returns without one. The columns are widened again once the dialog closes.
void CConfigPatrol::OpenPointDialog(bool modify) {
  int row = -1;
  for (int r = 0; r < m_pPointList->GetItemCount() && row < 0; ++r) {
    if (m_pPointList->GetItemStates(r) & RLS_SELECTED) row = r;
  }
  if (modify && row < 0) return;
  CAddPatrolDlg dlg(m_nCurTab == kPatrolTabTv, modify, row, m_pPointList, m_plans, this);
  dlg.DoModal();
  WidenPointColumns();
}

void CConfigPatrol::OnBnClickedAdd() { OpenPointDialog(false); }

void CConfigPatrol::OnBnClickedModify() { OpenPointDialog(true); }

// Only the first selected row is deleted. After that the selection moves to row 0, which also gets
// the focus.
void CConfigPatrol::OnBnClickedDelete() {
  for (int row = 0; row < m_pPointList->GetItemCount(); ++row) {
    if (!(m_pPointList->GetItemStates(row) & RLS_SELECTED)) continue;
    m_pPointList->DeleteItem(row);
    if (m_pPointList->GetItemCount() > 0) {
      m_pPointList->SetAllItemStates(RLS_ALL, RLS_UNSELECTED);
      m_pPointList->SetItemStates(0, RLS_SELECTED | RLS_FOCUSED);
    }
    break;
  }
  UpdateRowButtons();
}

// With no plan chosen, nothing is saved and no message is shown.
void CConfigPatrol::OnBnClickedSave() {
  if (m_strCurName.empty()) return;
  // Not written (a full disk, a file that cannot be read): the plan stays in
  // the list and is written with the next save.
  const CStringW text = SavePatrolInfo() == 0 ? LoadStringW(IDS_SAVE_SUCCESS).toStdWString()
                                              : SaveFailedText(ConfigFilePath("PatrolInfo.xml"));
  m_pMsgDlg->ShowMsg(text, 2);
}
