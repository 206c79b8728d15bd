/*
 * Implements CSortListCtrl as a QTableView over its own ReportModel, turning a list-control
 * interface of row indexes, state masks and a column string into model calls and selection-model
 * changes. Row, column and text changes first close any in-place edit with EndEdit, and inserts
 * and text changes also clear the sort column. SortItems orders row indexes with listcompare,
 * rewrites each row with its selection, check and focus states in that order, then notifies the
 * parent. Mouse presses run the table's own handling before applying the check-box mode and
 * deciding whether to open the edit box. Keys typed in the box come back through eventFilter to
 * OnEditKey.
 */
#include "ui/report_list/sort_list_ctrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "platform/text/codepage.h"
#include "platform/windows/post_message.h"
#include "platform/windows/wnd.h"
#include "ui/controls/cut_text_tip.h"
#include "ui/report_list/list_compare.h"
#include "ui/skin/sys_colors.h"

namespace {

// Gives the window-message code reported as lParam of WM_REPORT_CHECKCHANGED; the left button and
// any button not listed fall to the left-button codes.
UINT MouseMessage(Qt::MouseButton button, bool doubleClick) {
  switch (button) {
    case Qt::RightButton: return doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
    case Qt::MiddleButton: return doubleClick ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
    default: return doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
  }
}

}  // namespace

// Sorting stays off in the view itself, so a header click reaches only OnColumnClick through
// sectionClicked; rows are the font height plus 8 pixels tall.
CSortListCtrl::CSortListCtrl(QWidget* parent) : QTableView(parent) {
  setModel(&m_model);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setShowGrid(false);
  setWordWrap(false);
  setSortingEnabled(false);  // sorting is ours, on the header click
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, ToQColor(GetSysColor(COLOR_WINDOW)));
  pal.setColor(QPalette::Text, ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
  setPalette(pal);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
  horizontalHeader()->viewport()->installEventFilter(this);  // the tool tips of cut titles
}

// The needed width is the delegate's size hint plus one pixel while grid lines show; e.g. a hint
// of 120 in a 100-pixel column returns the text, one of 90 returns empty, as do misses and empty
// cells.
QString CSortListCtrl::CutTextAt(const QPoint& at) const {
  const QModelIndex index = indexAt(at);
  if (!index.isValid()) return QString();
  const QString text = index.data().toString();
  if (text.isEmpty()) return QString();
  QStyleOptionViewItem option;
  option.initFrom(this);
  option.font = font();
  const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width() + (showGrid() ? 1 : 0);
  return needed > columnWidth(index.column()) ? text : QString();
}

// Needs the title's advance in the header font plus the style's header margin on both sides; left
// of the first or past the last section, logicalIndexAt is negative and nothing is returned.
QString CSortListCtrl::CutTitleAt(int x) const {
  const QHeaderView* header = horizontalHeader();
  const int section = header->logicalIndexAt(x);
  if (section < 0) return QString();
  const QString title = m_model.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
  const int needed = QFontMetrics(header->font()).horizontalAdvance(title) +
                     2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  return needed > header->sectionSize(section) ? title : QString();
}

bool CSortListCtrl::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip)
    return ShowCutTextTip(event, CutTextAt(static_cast<QHelpEvent*>(event)->pos()), viewport());
  return QTableView::viewportEvent(event);
}

CSortListCtrl::~CSortListCtrl() = default;

// Only a parent that is a CWnd gets the message; with any other parent, or none, nothing is sent
// and 0 is returned.
LRESULT CSortListCtrl::NotifyParent(UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* owner = dynamic_cast<CWnd*>(parentWidget());
  return owner ? SendMessage(owner->GetSafeHwnd(), msg, wParam, lParam) : 0;
}

// ---- set-up ---------------------------------------------------------------

BOOL CSortListCtrl::SetColumnHeader(const CString& headerText) {
  // DeleteAllItems ends an open edit without keeping its text, so the EndEdit after it finds none
  // open.
  DeleteAllItems(RLS_ALL);
  DeleteAllColumns();
  EndEdit(TRUE);
  BOOL added = FALSE;
  for (const ReportColumn& column : ParseColumnHeader(headerText)) {
    if (InsertColumn(GetColumnCount(), column.title, column.align, column.width, -1) >= 0) added = TRUE;
  }
  return added;
}

void CSortListCtrl::SetGridLines(BOOL on) {
  m_dwExStyle = on ? (m_dwExStyle | LVS_EX_GRIDLINES) : (m_dwExStyle & ~LVS_EX_GRIDLINES);
  setShowGrid(on != FALSE);
}

void CSortListCtrl::SetCheckboxes(int mode) {
  m_nCheckMode = mode;
  EndEdit(TRUE);
  m_dwExStyle = mode ? (m_dwExStyle | LVS_EX_CHECKBOXES) : (m_dwExStyle & ~LVS_EX_CHECKBOXES);
  m_model.SetCheckboxesShown(mode != 0);
}

void CSortListCtrl::SetEditable(BOOL on) {
  // The edit is ended, keeping its text, before the flag drops, because IsEditing is false once
  // m_bEditable is FALSE and EndEdit would then leave the box open.
  if (!on) EndEdit(TRUE);
  m_bEditable = on;
}

void CSortListCtrl::SetImageList(std::vector<QPixmap> rowImages) { m_model.SetRowImages(std::move(rowImages)); }

// ---- rows -----------------------------------------------------------------

void CSortListCtrl::ResetSortState() {
  // A sort column of -1 means the rows are not known to be in order; the next header click on any
  // column then sorts ascending.
  m_nSortColumn = -1;
  m_bSortAscending = TRUE;
}

int CSortListCtrl::InsertItem(int index, const CString& text) { return InsertImageItem(index, text, -1); }

int CSortListCtrl::InsertImageItem(int index, const CString& text, int image) {
  EndEdit(TRUE);
  ResetSortState();
  if (index < 0) return -1;
  return m_model.InsertRow(index, text, image, 0);
}

int CSortListCtrl::AppendItems(std::vector<std::vector<CString>> rows) {
  EndEdit(TRUE);
  ResetSortState();
  if (rows.empty()) return -1;
  // The first new row is the old count: with 5 rows and 3 appended, the new rows are 5..7 and 5 is
  // returned. All of them go to the model in one AppendRows call.
  const int first = m_model.Rows();
  std::vector<ReportRow> made;
  made.reserve(rows.size());
  for (std::vector<CString>& texts : rows) made.push_back(m_model.NewRow(std::move(texts)));
  m_model.AppendRows(std::move(made));
  return first;
}

BOOL CSortListCtrl::SetItemText(int row, int column, const CString& text) {
  EndEdit(TRUE);
  ResetSortState();
  if (!m_model.IsRow(row) || !m_model.IsColumn(column)) return FALSE;
  m_model.SetText(row, column, text);
  return TRUE;
}

CString CSortListCtrl::GetItemText(int row, int column) const { return m_model.Text(row, column); }

BOOL CSortListCtrl::SetItemShownText(int row, const QString& text) {
  if (!m_model.IsRow(row)) return FALSE;
  m_model.SetShown(row, text);
  return TRUE;
}

BOOL CSortListCtrl::DeleteItem(int row, BOOL selectNext) {
  // An edit on the row being deleted is dropped without keeping its text; one on any other row is
  // committed first.
  EndEdit(row == m_nEditRow ? FALSE : TRUE);
  if (!m_model.IsRow(row)) return FALSE;
  if (selectNext && m_model.IsRow(row + 1)) SetItemStates(row + 1, RLS_SELECTED);
  m_model.RemoveRow(row);
  return TRUE;
}

int CSortListCtrl::GetItemCount(DWORD states) const {
  // RLS_ALL alone counts every row without reading states; any other mask counts rows holding all
  // its bits, e.g. RLS_SELECTED | RLS_CHECKED counts rows both selected and checked.
  if (states == RLS_ALL) return m_model.Rows();
  int count = 0;
  for (int row = 0; row < m_model.Rows(); ++row) count += RowHasStates(row, states) ? 1 : 0;
  return count;
}

BOOL CSortListCtrl::SetCheck(int row, BOOL checked) {
  if (!m_model.IsRow(row)) return FALSE;
  m_model.SetChecked(row, checked != FALSE);
  return TRUE;
}

BOOL CSortListCtrl::GetCheck(int row) const { return m_model.IsRow(row) && m_model.Row(row).checked ? TRUE : FALSE; }

BOOL CSortListCtrl::SetItemData(int row, DWORD data) {
  ReportRowInfo* record = m_model.Record(row);
  if (!record) return FALSE;
  record->dwData = data;
  return TRUE;
}

DWORD CSortListCtrl::GetItemData(int row) const {
  ReportRowInfo* record = m_model.Record(row);
  return record ? record->dwData : 0;
}

void CSortListCtrl::ForEachCell(int row, int column, const std::function<void(int, int)>& fn) {
  // Each bound falls back to the full range when its index is out of range: row -1 with column 2
  // walks column 2 of every row; with no rows lastRow is -1 and fn is never called.
  int firstRow = m_model.IsRow(row) ? row : 0, lastRow = m_model.IsRow(row) ? row : m_model.Rows() - 1;
  int firstCol = m_model.IsColumn(column) ? column : 0;
  int lastCol = m_model.IsColumn(column) ? column : m_model.Columns() - 1;
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstCol; c <= lastCol; ++c) fn(r, c);
  }
}

void CSortListCtrl::SetItemTextColor(int row, int column, COLORREF colour, BOOL) {
  if (colour == static_cast<COLORREF>(-1)) colour = GetSysColor(COLOR_WINDOWTEXT);
  ForEachCell(row, column, [&](int r, int c) { m_model.SetTextColor(r, c, colour); });
}

void CSortListCtrl::SetItemBkColor(int row, int column, COLORREF colour, BOOL) {
  if (colour == static_cast<COLORREF>(-1)) colour = GetSysColor(COLOR_WINDOW);
  ForEachCell(row, column, [&](int r, int c) { m_model.SetBackColor(r, c, colour); });
}

void CSortListCtrl::EnsureVisible(int row) {
  if (m_model.IsRow(row)) scrollTo(m_model.index(row, 0));
}

int CSortListCtrl::DeleteAllItems(DWORD states) {
  EndEdit(FALSE);
  setUpdatesEnabled(false);
  int deleted = 0;
  if (states & RLS_ALL) {
    deleted = m_model.Rows();
    m_model.RemoveAllRows();
  } else {
    // Walking from the last row down keeps the indexes still to visit valid while rows go: with
    // rows 2 and 3 selected, 3 is removed first, then 2.
    for (int row = m_model.Rows() - 1; row >= 0; --row) {
      if (RowHasStates(row, states) && DeleteItem(row, FALSE)) ++deleted;
    }
  }
  setUpdatesEnabled(true);
  return deleted;
}

// ---- columns --------------------------------------------------------------

BOOL CSortListCtrl::DeleteAllColumns() {
  while (GetColumnCount() > 0) DeleteColumn(0);
  return TRUE;
}

int CSortListCtrl::InsertColumn(int index, const CString& title, ColumnAlign format, int width, int) {
  EndEdit(TRUE);
  if (index < 0) return -1;
  int column = m_model.InsertColumn(index, ReportColumn{title, width, format});
  setColumnWidth(column, std::max(0, width));
  return column;
}

BOOL CSortListCtrl::DeleteColumn(int column) {
  EndEdit(TRUE);
  if (!m_model.IsColumn(column)) return FALSE;
  m_model.RemoveColumn(column);
  return TRUE;
}

// ---- states ---------------------------------------------------------------

DWORD CSortListCtrl::GetItemStates(int row) const {
  // Each pair of opposite bits has exactly one set, so a valid row always yields three bits; focus
  // means the view's current index is on that row. Rows out of range give 0.
  if (!m_model.IsRow(row)) return 0;
  QModelIndex index = m_model.index(row, 0);
  DWORD states = selectionModel()->isRowSelected(row, QModelIndex()) ? RLS_SELECTED : RLS_UNSELECTED;
  states |= m_model.Row(row).checked ? RLS_CHECKED : RLS_UNCHECKED;
  states |= currentIndex().isValid() && currentIndex().row() == index.row() ? RLS_FOCUSED : RLS_UNFOCUSED;
  return states;
}

bool CSortListCtrl::RowHasStates(int row, DWORD states) const {
  if (!m_model.IsRow(row)) return false;
  if (states & RLS_ALL) return true;
  return (GetItemStates(row) & states) == states;
}

BOOL CSortListCtrl::SetItemStates(int row, DWORD states) {
  // Bits are applied in pair order, so when both bits of a pair are given the second wins:
  // SELECTED|UNSELECTED ends deselected, FOCUSED|UNFOCUSED leaves no focus. Focus moves with
  // NoUpdate so the selection is untouched. Any nonzero mask on a valid row returns TRUE, even
  // RLS_ALL alone, which changes nothing.
  if (!states) return FALSE;
  if (!m_model.IsRow(row)) return FALSE;
  QModelIndex index = m_model.index(row, 0);
  QItemSelectionModel* selection = selectionModel();
  auto rows = QItemSelectionModel::Rows;
  if (states & RLS_SELECTED) selection->select(index, QItemSelectionModel::Select | rows);
  if (states & RLS_UNSELECTED) selection->select(index, QItemSelectionModel::Deselect | rows);
  if (states & RLS_CHECKED) m_model.SetChecked(row, true);
  if (states & RLS_UNCHECKED) m_model.SetChecked(row, false);
  if (states & RLS_FOCUSED) selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  if ((states & RLS_UNFOCUSED) && currentIndex().isValid() && currentIndex().row() == row) {
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
  return TRUE;
}

int CSortListCtrl::SetAllItemStates(DWORD filter, DWORD states) {
  // The filter is tested on each row just before it changes; e.g. filter RLS_SELECTED with states
  // RLS_UNSELECTED deselects every selected row and returns how many.
  if (!filter || !states) return 0;
  int changed = 0;
  for (int row = 0; row < m_model.Rows(); ++row) {
    if (RowHasStates(row, filter) && SetItemStates(row, states)) ++changed;
  }
  return changed;
}

void CSortListCtrl::UnselectAll() { selectionModel()->clearSelection(); }

// Adds the row to the selection and makes it current without clearing other rows; callers run
// UnselectAll first when the row must stand alone.
void CSortListCtrl::SelectAndFocus(int row) {
  QModelIndex index = m_model.index(row, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// ---- sorting --------------------------------------------------------------

int CSortListCtrl::CompareItems(int row1, int row2) const {
  return listcompare::CompareTexts(m_model.Text(row1, m_nSortColumn), m_model.Text(row2, m_nSortColumn));
}

void CSortListCtrl::OnColumnClick(int column) {
  if (!m_bSortOnClick) return;
  // Clicking the sorted column again flips the direction, a different column starts ascending:
  // column 2 ascending, click 2 gives descending, then click 4 gives ascending.
  BOOL ascending = column == m_nSortColumn ? !m_bSortAscending : TRUE;
  SortItems(column, ascending);
}

BOOL CSortListCtrl::SortItems(int column, BOOL ascending) {
  EndEdit(TRUE);
  if (column < 0 || column >= GetColumnCount() || !horizontalHeader() || !horizontalHeader()->sectionsClickable()) {
    return FALSE;
  }
  // Set before sorting because CompareItems reads the sort column from this member.
  m_nSortColumn = column;
  m_bSortAscending = ascending ? TRUE : FALSE;
  int count = m_model.Rows();
  // The sort permutes row indexes, not rows: order[i] ends as the old index of the row that
  // belongs at i.
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  if (count > 1) {
    listcompare::QuickSortRows(order, 0, count - 1, m_bSortAscending != FALSE,
                               [this](int a, int b) { return CompareItems(a, b); });
  }
  // Snapshot every row in sorted order (states and content), then write it
  // back row by row from row 0.
  std::vector<DWORD> states;
  std::vector<ReportRow> rows;
  for (int row : order) {
    states.push_back(GetItemStates(row));
    rows.push_back(m_model.Row(row));
  }
  // Rows are written over their old places in the model, so the snapshot above must be complete
  // before the first SetRow.
  for (int i = 0; i < count; ++i) {
    DWORD s = states[static_cast<size_t>(i)];
    m_model.SetRow(i, rows[static_cast<size_t>(i)]);
    // Each state as the opposite bit of the pair where it is not set.
    SetItemStates(i, s & (RLS_SELECTED | RLS_UNSELECTED | RLS_CHECKED | RLS_UNCHECKED));
  }
  // Focus is set in a second pass, once every row is written, and only on the row that held it;
  // RLS_UNFOCUSED is never replayed, so the current index moves at most once.
  for (int i = 0; i < count; ++i) {
    if (states[static_cast<size_t>(i)] & RLS_FOCUSED) SetItemStates(i, RLS_FOCUSED);
  }
  NotifyParent(WM_REPORT_SORTED, static_cast<WPARAM>(column), m_bSortAscending ? 1 : 0);
  return TRUE;
}

// ---- in-place edit --------------------------------------------------------

bool CSortListCtrl::IsEditing() const {
  // The box is made once and kept hidden after an edit, so the edit row and column, reset to -1,
  // are what mark that no edit is open.
  return m_bEditable && m_model.IsRow(m_nEditRow) && m_model.IsColumn(m_nEditColumn) && m_pEdit;
}

BOOL CSortListCtrl::StartEdit(int row, int column) {
  if (!m_bEditable || !m_model.IsRow(row) || !m_model.IsColumn(column)) return FALSE;
  if (IsEditing() && row == m_nEditRow && column == m_nEditColumn) return TRUE;
  EndEdit(TRUE);
  m_nEditRow = row;
  m_nEditColumn = column;
  UnselectAll();
  SelectAndFocus(row);

  // Made on first use as a child of the viewport, with this list filtering its events so its keys
  // reach OnEditKey.
  if (!m_pEdit) {
    m_pEdit = new QLineEdit(viewport());
    m_pEdit->setFrame(true);
    m_pEdit->installEventFilter(this);
  }
  switch (m_model.Column(column).align) {
    case ColumnAlign::Center: m_pEdit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter); break;
    case ColumnAlign::Right: m_pEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
    default: m_pEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter); break;
  }
  m_pEdit->setFont(font());
  QModelIndex index = m_model.index(row, column);
  scrollTo(index);
  QRect cell = visualRect(index);
  // In a column other than 0 whose cell has an image, the box starts 16 pixels further right so it
  // leaves the image uncovered.
  if (column != 0 && m_model.HasRowImages() && m_model.Row(row).images[static_cast<size_t>(column)] >= 0) {
    cell.setLeft(cell.left() + 16);
  }
  m_pEdit->setGeometry(cell);
  m_pEdit->setText(codepage::ToQString(m_model.Text(row, column)));
  m_pEdit->show();
  m_pEdit->selectAll();
  m_pEdit->setFocus();
  return TRUE;
}

BOOL CSortListCtrl::EndEdit(BOOL commit) {
  if (!IsEditing()) return FALSE;
  CString typed = codepage::FromQString(m_pEdit->text());
  int row = m_nEditRow, column = m_nEditColumn;
  BOOL changed = commit && typed != m_model.Text(row, column) ? TRUE : FALSE;
  // The edit position is cleared before the box hides and the text is written, so any EndEdit
  // reached meanwhile finds no edit and returns FALSE. The text goes to the model directly, not
  // through SetItemText, so the sort state stays.
  m_nEditRow = -1;
  m_nEditColumn = -1;
  // Focus is read before hiding, since a hidden box loses it; the list takes focus back only when
  // the box had it.
  bool hadFocus = m_pEdit->hasFocus();
  m_pEdit->hide();
  // A committed edit keeps the typed text in its cell.
  if (changed) m_model.SetText(row, column, typed);
  if (hadFocus) setFocus();
  return changed;
}

bool CSortListCtrl::OnEditKey(int key) {
  // Row and column are read before EndEdit clears them. True means the key was used; false lets it
  // go on to the box or the table.
  int row = m_nEditRow, column = m_nEditColumn;
  switch (key) {
    case Qt::Key_Tab: {
      EndEdit(TRUE);
      // Tab moves right and wraps after the last column: with 8 columns, Tab from column 7 edits
      // column 0 of the same row.
      int next = column + 1 < GetColumnCount() ? column + 1 : 0;
      StartEdit(row, next);
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: EndEdit(TRUE); return true;
    case Qt::Key_Escape: EndEdit(FALSE); return true;
    case Qt::Key_Up:
      if (row <= 0) return false;
      EndEdit(TRUE);
      StartEdit(row - 1, column);
      EnsureVisible(row - 1);
      return true;
    case Qt::Key_Down:
      if (row >= m_model.Rows() - 1) return false;
      EndEdit(TRUE);
      StartEdit(row + 1, column);
      EnsureVisible(row + 1);
      return true;
    default: return false;
  }
}

bool CSortListCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::ToolTip)
    return ShowCutTextTip(event, CutTitleAt(static_cast<QHelpEvent*>(event)->pos().x()),
                          horizontalHeader()->viewport());
  // Keys typed in the edit box reach OnEditKey before the line edit sees them; keys it does not
  // use go to the box as usual.
  if (watched == m_pEdit && event->type() == QEvent::KeyPress && IsEditing()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (OnEditKey(key->key())) return true;
  }
  return QTableView::eventFilter(watched, event);
}

void CSortListCtrl::keyPressEvent(QKeyEvent* event) {
  if (IsEditing() && OnEditKey(event->key())) return;
  // Check boxes never change by keyboard.
  if (!IsEditing() && event->key() == Qt::Key_Space) return;
  QTableView::keyPressEvent(event);
}

// ---- mouse ----------------------------------------------------------------

bool CSortListCtrl::HitCheckBox(const QModelIndex& index, const QPoint& pos) const {
  // Only column 0 of a list with LVS_EX_CHECKBOXES has a box. The style's indicator rect is
  // widened by 2 pixels on each side: one at (4,5) sized 13 by 13 accepts x 2..18, y 3..19.
  if (!index.isValid() || index.column() != 0 || !(m_dwExStyle & LVS_EX_CHECKBOXES)) return false;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
  return box.adjusted(-2, -2, 2, 2).contains(pos);
}

bool CSortListCtrl::OnCheckChange(int row, bool oldCheck, bool newCheck, UINT message) {
  // True means the click counts as a check change, which keeps OnMouseDown from opening the edit
  // box; an invalid row, mode 0 or an unchanged check give false.
  if (!m_model.IsRow(row) || m_nCheckMode == 0 || oldCheck == newCheck) return false;
  // Mode 3 puts the old value back, so the mouse never changes the check.
  if (m_nCheckMode == 3) {
    m_model.SetChecked(row, oldCheck);
    return true;
  }
  // Mode 1 selects the row alone and sends the parent the row and the mouse message; any other
  // nonzero mode keeps the change without notice.
  if (m_nCheckMode == 1) {
    UnselectAll();
    SelectAndFocus(row);
    NotifyParent(WM_REPORT_CHECKCHANGED, static_cast<WPARAM>(row), static_cast<LPARAM>(message));
  }
  return true;
}

void CSortListCtrl::OnMouseDown(QMouseEvent* event, bool doubleClick) {
  bool editAllowed = event->button() == Qt::LeftButton;
  QPoint pos = event->position().toPoint();
  QModelIndex hit = indexAt(pos);
  int row = hit.isValid() ? hit.row() : -1;
  int column = hit.isValid() ? hit.column() : -1;

  // Check, edit and selection state are read before the table's own handling changes them; the
  // edit may open only when the clicked row was already both selected and focused.
  bool oldCheck = GetCheck(row) != FALSE;
  bool wasEditing = IsEditing();
  bool wasSelectedFocused =
      editAllowed && row >= 0 && (GetItemStates(row) & (RLS_SELECTED | RLS_FOCUSED)) == (RLS_SELECTED | RLS_FOCUSED);
  EndEdit(TRUE);

  // The list's own handling: selection, and a click on the check box toggles it.
  bool onCheckBox = HitCheckBox(hit, pos);
  // The box hit is taken before the table handles the press; a double click runs both the press
  // and double-click handling, then a hit sets the check to the opposite of its old value.
  QTableView::mousePressEvent(event);
  if (doubleClick) QTableView::mouseDoubleClickEvent(event);
  if (onCheckBox) m_model.SetChecked(row, !oldCheck);

  bool newCheck = GetCheck(row) != FALSE;
  bool changed = OnCheckChange(row, oldCheck, newCheck, MouseMessage(event->button(), doubleClick));
  // A click that closed an edit never opens one; e.g. in an editable list, a left click on column
  // 6 of the selected, focused row with no check change opens its edit.
  if (editAllowed && m_bEditable && !changed && !wasEditing && wasSelectedFocused && column == kEditColumn) {
    StartEdit(row, kEditColumn);
  }
}

void CSortListCtrl::mousePressEvent(QMouseEvent* event) { OnMouseDown(event, false); }

void CSortListCtrl::mouseDoubleClickEvent(QMouseEvent* event) { OnMouseDown(event, true); }
