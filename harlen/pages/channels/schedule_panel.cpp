#include "harlen/pages/channels/schedule_panel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <algorithm>

#include "harlen/link/controls/colour.h"
#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/controls/rgb_page.h"
#include "harlen/link/controls/sched_grid_ctrl.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/pages/common/copy_to_rule.h"
#include "harlen/pages/common/dlg_copy_to.h"

namespace {

constexpr int kRowHeight = 19;
constexpr int kKinds = 5;

// The kind (1 to 5) that fills every cell of the schedule; 0 when the cells
// are not all of one kind (or all empty).
int AllDayKind(const SchedTable& row) {
  const SchedCell first = row.cells[0][0];
  if (first < 1 || first > kKinds) return 0;
  for (const auto& day : row.cells) {
    for (SchedCell cell : day) {
      if (cell != first) return 0;
    }
  }
  return static_cast<int>(first);
}

}  // namespace

SchedulePanel::SchedulePanel(CRgbPage* page, const SchedulePanelIds& ids, SchedList& list, std::function<int()> current)
    : m_pPage(page), m_ids(ids), m_list(list), m_current(std::move(current)) {}

// The rows of the list are its first `count`: a channel beyond has none.
SchedTable* SchedulePanel::Row() const {
  const int channel = m_current();
  return channel >= 0 && channel < static_cast<int>(std::min<uint32_t>(m_list.count, kNvrChannels))
             ? &m_list.tables[channel]
             : nullptr;
}

void SchedulePanel::SetUp(const QStringList& kindTexts) {
  m_pGrid = m_pPage->ReplaceDlgItem(m_ids.grid, new CSchedGridCtrl());
  QStringList titles{harlenres::LoadString(IDS_GRID_DAY_HOUR)};
  std::vector<int> widths{80};
  for (int hour = 0; hour < kSchedHours; ++hour) {
    titles << QString::number(hour);
    widths.push_back(28);  // 24 hours and the day column fit the page's width
  }
  m_pGrid->SetColumns(titles, widths);
  for (int day = 0; day < kSchedDays; ++day)
    m_pGrid->InsertRow(harlenres::LoadString(IDS_DAY_SUNDAY + static_cast<UINT>(day)));
  m_pGrid->SetRowHeight(kRowHeight);
  m_pGrid->SetPaintValue(1);
  m_pGrid->SetNotifyWindow(m_pPage->GetSafeHwnd());
  m_pGrid->header()->setSectionsClickable(false);
  m_pGrid->header()->setSectionResizeMode(QHeaderView::Fixed);
  m_pGrid->header()->setEnabled(false);

  FillDropList(m_pPage, m_ids.allDayKind, kindTexts);
  if (auto* kind = DlgItem<QComboBox>(m_pPage, m_ids.allDayKind)) {
    QObject::connect(kind, &QComboBox::currentIndexChanged, m_pPage, [this] { FillAllDay(); });
  }
  for (int i = 0; i < 5; ++i) {
    if (auto* button = DlgItem<QAbstractButton>(m_pPage, m_ids.legend[i])) {
      button->setCheckable(true);
      button->setAutoExclusive(true);
      button->setChecked(i == 0);
      const QColor colour = ToQColor(SchedCellColour(i + 1, 0));
      button->setStyleSheet(QStringLiteral("QAbstractButton { background-color: %1; }").arg(colour.name()));
    }
    m_pPage->OnClicked(m_ids.legend[i], [this, i] { OnLegend(i); });
  }
  m_pPage->OnClicked(m_ids.enable, [this] { OnEnable(); });
  m_pPage->OnClicked(m_ids.allDay, [this] { OnAllDay(); });
  m_pPage->OnClicked(m_ids.copyTo, [this] { OnCopyTo(); });
}

void SchedulePanel::BindNotRead(NotReadControls& notRead, int section) {
  notRead.BindWhen(section, {m_ids.enable}, [this] {
    const SchedTable* row = Row();
    return IsListUnread(m_list) || (row != nullptr && IsUnread(m_list, row->enable));
  });
  notRead.BindWhen(section, {m_ids.grid, m_ids.allDay, m_ids.allDayKind}, [this] {
    const SchedTable* row = Row();
    return IsListUnread(m_list) || (row != nullptr && IsUnread(m_list, row->cells));
  });
  notRead.BindWhen(section, {m_ids.copyTo}, [this] { return IsListUnread(m_list); });
}

bool SchedulePanel::CellsRead() const {
  const SchedTable* row = Row();
  return row != nullptr && !IsUnread(m_list, row->cells);
}

void SchedulePanel::Show() {
  if (m_pGrid == nullptr || m_current() < 0) return;
  const SchedTable* row = Row();
  // A channel whose row the NVR did not send shows an empty schedule that
  // takes no edit: there is nothing to write it into.
  static const SchedTable kNone = {};
  if (row == nullptr) row = &kNone;
  EnableDlgItems(m_pPage, {m_ids.enable, m_ids.copyTo}, Row() != nullptr);
  CheckDlgButton(m_pPage, m_ids.enable, row->enable != 0);
  m_pPage->PostClick(m_ids.enable);
  // "All day" and its kind are the channel's: checked with that kind when one
  // kind fills the whole schedule, else unchecked with the first kind. Set
  // quietly: showing fills nothing.
  const int kind = CellsRead() ? AllDayKind(*row) : 0;
  CheckDlgButton(m_pPage, m_ids.allDay, kind != 0);
  if (auto* kinds = DlgItem<QComboBox>(m_pPage, m_ids.allDayKind)) {
    const QSignalBlocker quiet(kinds);
    kinds->setCurrentIndex(kind != 0 ? kind - 1 : 0);
  }
  for (int day = 0; day < kSchedDays; ++day) {
    for (int hour = 0; hour < kSchedHours; ++hour)
      m_pGrid->SetCell(day, hour + 1, static_cast<int32_t>(row->cells[day][hour]));
  }
  EnableLegendAndGrid();
  m_pGrid->viewport()->repaint();
}

// What was not read stays as the NVR has it.
void SchedulePanel::ReadBack() {
  SchedTable* row = Row();
  if (row == nullptr || m_pGrid == nullptr) return;
  StoreRead(m_list, row->enable, IsDlgButtonChecked(m_pPage, m_ids.enable) ? 1 : 0);
  if (!CellsRead()) return;
  for (int day = 0; day < kSchedDays; ++day) {
    for (int hour = 0; hour < kSchedHours; ++hour)
      row->cells[day][hour] = static_cast<SchedCell>(m_pGrid->GetCell(day, hour + 1));
  }
}

// An enable box not read leaves the schedule usable.
void SchedulePanel::EnableLegendAndGrid() {
  const bool enabled = CellsRead() && CheckedOrBlanked(m_pPage, m_ids.enable);
  const bool allDay = IsDlgButtonChecked(m_pPage, m_ids.allDay);
  for (int id : m_ids.legend) EnableDlgItems(m_pPage, {id}, enabled && !allDay);
  if (m_pGrid != nullptr) m_pGrid->setEnabled(enabled && !allDay);
  EnableDlgItems(m_pPage, {m_ids.allDayKind}, enabled && allDay);
}

void SchedulePanel::OnEnable() {
  const bool on = Row() != nullptr && CheckedOrBlanked(m_pPage, m_ids.enable);
  EnableDlgItems(m_pPage, {m_ids.allDay, m_ids.alsoEnabled}, on);
  EnableLegendAndGrid();
  if (SchedTable* row = Row()) StoreRead(m_list, row->enable, IsDlgButtonChecked(m_pPage, m_ids.enable) ? 1 : 0);
}

void SchedulePanel::OnAllDay() {
  EnableLegendAndGrid();
  if (IsDlgButtonChecked(m_pPage, m_ids.allDay)) FillAllDay();
}

void SchedulePanel::FillAllDay() {
  const int kind = GetCurSel(m_pPage, m_ids.allDayKind);
  if (m_pGrid == nullptr || kind < 0 || !IsDlgButtonChecked(m_pPage, m_ids.allDay) || !CellsRead()) return;
  for (int day = 0; day < kSchedDays; ++day) {
    for (int column = 1; column <= kSchedHours; ++column) m_pGrid->SetCell(day, column, kind + 1);
  }
  m_pGrid->viewport()->repaint();
  ReadBack();
}

void SchedulePanel::OnLegend(int index) {
  if (m_pGrid != nullptr) m_pGrid->SetPaintValue(index + 1);
}

void SchedulePanel::OnCopyTo() {
  const int current = m_current();
  if (current < 0 || Row() == nullptr) return;
  // The rows the schedule list holds (and save-all writes), whatever other
  // lists hold: a channel whose display is off still has its schedule.
  const int rows = static_cast<int>(std::min<uint32_t>(m_list.count, kNvrChannels));
  int32_t flags[CDlgCopyTo::kBoxes] = {};
  CDlgCopyTo dlg(m_pPage);
  dlg.SetResult(flags);
  dlg.SetVisibleCount(rows);
  if (dlg.DoModal() != IDOK) return;
  CopyReadToTicked(m_list, m_list.tables, rows, current, flags);
}
