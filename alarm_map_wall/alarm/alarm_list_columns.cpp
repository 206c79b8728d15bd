#include "alarm_map_wall/alarm/alarm_list_columns.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <numeric>

#include "ui/report_list/sort_list_ctrl.h"

namespace {

// What column `column` needs to show its title whole, with the header's margins.
int TitleWidth(const CSortListCtrl* list, int column) {
  const QHeaderView* header = list->horizontalHeader();
  const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
  return QFontMetrics(header->font()).horizontalAdvance(title) +
         2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

// What column `column` needs to show the texts of rows first..last whole:
// each cell as its item asks (text and margins) and the grid line; 0 for none.
// The cells of an alarm list show text alone (no picture, no check box), so
// the width of a text once asked is its width in every row (`known`).
int CellsWidth(const CSortListCtrl* list, int column, int first, int last, QHash<QString, int>& known) {
  constexpr qsizetype kKnownTexts = 4096;  // texts kept per column; a text seldom repeated is asked each time
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.font = list->font();
  const QAbstractItemModel* model = list->model();
  int needed = 0;
  for (int row = std::max(0, first); row <= last && row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, column);
    const QString text = index.data().toString();
    auto it = known.constFind(text);
    int width = 0;
    if (it != known.constEnd()) {
      width = *it;
    } else {
      width = list->itemDelegateForIndex(index)->sizeHint(option, index).width() + 1;
      if (known.size() < kKnownTexts) known.insert(text, width);
    }
    needed = std::max(needed, width);
  }
  return needed;
}

// Sets the columns when the list has not got them yet.
void SetColumns(CSortListCtrl* list, const std::vector<CString>& titles, int share) {
  const int count = static_cast<int>(titles.size());
  if (list->GetColumnCount() == count) return;
  CString header;
  for (const CString& title : titles) {
    if (!header.empty()) header += "; ";
    header += title + "," + std::to_string(share);
  }
  list->SetColumnHeader(header);
  list->SetCheckboxes(0);
}

}  // namespace

// Measured from the frame, not from the viewport: the viewport takes its width
// only once the list is first shown, and the linkage window lays its list out
// before that.
int AlarmListInsideWidth(const CSortListCtrl* list) {
  const bool bar = list->model()->rowCount() > AlarmListRowsInView(list);
  return list->contentsRect().width() -
         (bar ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0);
}

int AlarmListRowsInView(const CSortListCtrl* list) {
  const int room = list->contentsRect().height() - list->horizontalHeader()->sizeHint().height();
  return std::max(0, room) / std::max(1, list->verticalHeader()->defaultSectionSize());
}

void ShareAlarmColumns(CSortListCtrl* list, const std::vector<CString>& titles) {
  if (list == nullptr || titles.empty()) return;
  const int count = static_cast<int>(titles.size());
  const int inside = std::max(0, AlarmListInsideWidth(list));
  const int share = inside / count;
  SetColumns(list, titles, share);
  for (int i = 0; i < count; ++i) list->setColumnWidth(i, i + 1 < count ? share : inside - share * (count - 1));
}

void LayoutAlarmColumns(CSortListCtrl* list, const std::vector<CString>& titles) {
  AlarmColumnNeeds needs;
  if (list != nullptr) needs.Measure(list, 0, list->model()->rowCount() - 1);
  needs.Layout(list, titles);
}

void AlarmColumnNeeds::Clear() {
  m_cells.clear();
  m_known.clear();
}

void AlarmColumnNeeds::Measure(const CSortListCtrl* list, int first, int last) {
  const size_t columns = static_cast<size_t>(list->model()->columnCount());
  if (m_cells.size() < columns) {
    m_cells.resize(columns, 0);
    m_known.resize(columns);
  }
  for (size_t i = 0; i < columns; ++i) {
    m_cells[i] = std::max(m_cells[i], CellsWidth(list, static_cast<int>(i), first, last, m_known[i]));
  }
}

void AlarmColumnNeeds::Layout(CSortListCtrl* list, const std::vector<CString>& titles) const {
  if (list == nullptr || titles.empty()) return;
  const int count = static_cast<int>(titles.size());
  const int inside = AlarmListInsideWidth(list);
  const int share = inside / count;
  SetColumns(list, titles, share);
  std::vector<int> needed(count);
  for (int i = 0; i < count; ++i) {
    const int cells = i < static_cast<int>(m_cells.size()) ? m_cells[static_cast<size_t>(i)] : 0;
    needed[i] = std::max(TitleWidth(list, i), cells);
  }
  const int total = std::accumulate(needed.begin(), needed.end(), 0);
  const bool equal = std::all_of(needed.begin(), needed.end(), [share](int n) { return n <= share; });
  // Equal shares while every column fits one; else each column what it needs
  // and an equal part of what is left over, if anything is.
  const int spare = equal || total >= inside ? 0 : (inside - total) / count;
  for (int i = 0; i < count; ++i) list->setColumnWidth(i, equal ? share : needed[i] + spare);
}
