/*
 * An owner-drawn grid of schedule cells. Each top-level item is a row, and column 0 holds its
 * label. Every other column keeps an int32 value in m_model, painted with SchedCellColour. A left
 * click toggles a cell, and a left drag toggles each new cell it enters. A right drag draws a
 * rubber band and fills the cells under it with m_nPaintValue. Each change made with the mouse
 * posts WM_SCHEDULE_CHANGED to m_hNotifyWnd. SetColumns and InsertRow keep m_model sized to the
 * items and columns.
 */
#include "harlen/link/controls/sched_grid_ctrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <algorithm>

#include "harlen/link/controls/colour.h"
#include "harlen/link/controls/row_height_delegate.h"
#include "platform/windows/post_message.h"

CSchedGridCtrl::CSchedGridCtrl(QWidget* parent) : QTreeWidget(parent), m_pDelegate(new RowHeightDelegate(this)) {
  SetUpOwnerDrawnList(*this, m_pDelegate);
  setFont(QFont(QStringLiteral("宋体")));
  // With tracking on, moves without a button also arrive; mouseMoveEvent drops those unless a drag
  // is under way.
  viewport()->setMouseTracking(true);
}

// Widths past the column count are ignored, and columns without a width keep their default width.
// The model is resized to the rows present now.
void CSchedGridCtrl::SetColumns(const QStringList& titles, const std::vector<int>& widths) {
  setColumnCount(static_cast<int>(titles.size()));
  setHeaderLabels(titles);
  for (int i = 0; i < static_cast<int>(widths.size()) && i < columnCount(); ++i) setColumnWidth(i, widths[i]);
  m_model.Resize(topLevelItemCount(), columnCount());
}

// The new item is appended, so the returned index is always the last row.
int CSchedGridCtrl::InsertRow(const QString& label) {
  auto* item = new QTreeWidgetItem(this);
  item->setText(0, label);
  m_model.Resize(topLevelItemCount(), columnCount());
  return topLevelItemCount() - 1;
}

void CSchedGridCtrl::SetRowHeight(int height) {
  m_pDelegate->SetRowHeight(height);
  // Lays the rows out again, so the new height the delegate reports takes effect on rows that
  // already exist.
  doItemsLayout();
}

// Sets a value without posting a change notice: only mouse edits notify.
void CSchedGridCtrl::SetCell(int row, int column, int32_t value) {
  m_model.SetCell(row, column, value);
  viewport()->update(CellRect(row, column));
}

bool CSchedGridCtrl::HitCell(const QPoint& point, int& row, int& column) const {
  const QTreeWidgetItem* item = itemAt(point);
  if (item == nullptr) return false;
  row = indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
  // columnAt gives -1 past the last column, and the range check then turns the hit down.
  column = columnAt(point.x());
  return row >= 0 && row < m_model.Rows() && column >= 0 && column < m_model.Columns();
}

QRect CSchedGridCtrl::CellRect(int row, int column) const {
  QTreeWidgetItem* item = topLevelItem(row);
  // An empty rect for row or column -1 makes the update calls in SetCurrent do nothing.
  if (item == nullptr || column < 0 || column >= columnCount()) return QRect();
  const QRect line = visualItemRect(item);
  return QRect(columnViewportPosition(column), line.top(), columnWidth(column), line.height());
}

// Paints every cell itself instead of using the default row painting: a colour fill, right and
// bottom grid lines in the Mid colour, centred text, and a dotted frame on the current cell.
void CSchedGridCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int row = index.row();
  const COLORREF background = FromQColor(palette().color(QPalette::Base));
  const QColor lines = palette().color(QPalette::Mid);
  painter->save();
  painter->setFont(font());
  for (int column = 0; column < columnCount(); ++column) {
    QRect cell(columnViewportPosition(column), option.rect.top(), columnWidth(column), option.rect.height());
    // Column 0 starts two pixels left of its viewport position, so the fill also covers that
    // strip.
    if (column == 0) cell.setLeft(cell.left() - 2);
    // The label column has no model value; it is coloured as value 0 would be.
    const int32_t value = column == 0 ? 0 : m_model.Cell(row, column);
    painter->fillRect(cell, ToQColor(SchedCellColour(value, background)));
    painter->setPen(lines);
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->setPen(palette().color(QPalette::Text));
    painter->drawText(cell, Qt::AlignCenter, index.siblingAtColumn(column).data().toString());
    // Left release resets the current cell to -1, so this frame stays only while the keys move the
    // current cell.
    if (hasFocus() && row == m_nCurRow && column == m_nCurCol) {
      painter->setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
      painter->drawRect(cell.adjusted(1, 1, -2, -2));
    }
  }
  painter->restore();
}

void CSchedGridCtrl::ToggleCell(int row, int column) {
  // Toggle reports whether the cell changed; only then is the cell repainted and the notice
  // posted.
  if (m_model.Toggle(row, column, m_nPaintValue)) {
    viewport()->update(CellRect(row, column));
    NotifyChanged();
  }
}

void CSchedGridCtrl::SetCurrent(int row, int column) {
  const QRect old = CellRect(m_nCurRow, m_nCurCol);
  m_nCurRow = row;
  m_nCurCol = column;
  viewport()->update(old);
  viewport()->update(CellRect(row, column));
}

void CSchedGridCtrl::NotifyChanged() {
  if (m_hNotifyWnd != nullptr) PostMessage(m_hNotifyWnd, WM_SCHEDULE_CHANGED, 0, 0);
}

// Ends both drags and hides the band, so a right drag that leaves the grid fills nothing when the
// button is later released.
void CSchedGridCtrl::OnMouseLeave() {
  m_bLeftDrag = false;
  m_bRightDrag = false;
  if (m_pBand != nullptr) m_pBand->hide();
  m_bLeftWindow = true;
  NotifyChanged();
}

// A left press only records the press cell. The toggle happens on release, or during moves, so
// that a click toggles the cell exactly once. The band is created on the first right press and
// reused afterwards.
void CSchedGridCtrl::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint point = event->position().toPoint();
  int row = -1, column = -1;
  const bool onCell = HitCell(point, row, column);
  if (event->button() == Qt::LeftButton) {
    m_bLeftDrag = true;
    m_bLeftMoved = false;
    m_bLeftWindow = false;
    m_nPressRow = onCell ? row : -1;
    m_nPressCol = onCell ? column : -1;
  } else if (event->button() == Qt::RightButton && onCell) {
    m_bRightDrag = true;
    m_nAnchorRow = row;
    m_nAnchorCol = column;
    m_ptAnchor = point;
    m_ptBandEnd = point;
    if (m_pBand == nullptr) m_pBand = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_pBand->setGeometry(QRect(m_ptAnchor, m_ptBandEnd).normalized());
    m_pBand->show();
  }
  event->accept();
}

// Qt sends press, release, double-click, release. Treating the double-click as a press lets the
// second release toggle the cell again.
void CSchedGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CSchedGridCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // While a button is held, moves arrive from outside the viewport as well. The first such move
  // counts as leaving, and m_bLeftWindow keeps it from repeating.
  if (!viewport()->rect().contains(point)) {
    if (event->buttons() != Qt::NoButton && !m_bLeftWindow) OnMouseLeave();
    return;
  }
  if (m_bRightDrag && (event->buttons() & Qt::RightButton)) {
    m_ptBandEnd = point;
    m_pBand->setGeometry(QRect(m_ptAnchor, m_ptBandEnd).normalized());
    return;
  }
  if (!(event->buttons() & Qt::LeftButton)) return;
  int row = -1, column = -1;
  // Skipping the current cell toggles each cell once per entry. For example: press on (2,3) with
  // current at (-1,-1). A move inside (2,3) toggles it and sets m_bLeftMoved, so the release does
  // not toggle it again.
  if (!HitCell(point, row, column) || (row == m_nCurRow && column == m_nCurCol)) return;
  SetCurrent(row, column);
  m_bLeftMoved = true;
  ToggleCell(row, column);
}

void CSchedGridCtrl::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  int row = -1, column = -1;
  const bool onCell = viewport()->rect().contains(point) && HitCell(point, row, column);
  if (event->button() == Qt::LeftButton) {
    // A click counts only when no move has toggled anything and the release lands on the press
    // cell.
    if (m_bLeftDrag && !m_bLeftMoved && onCell && row == m_nPressRow && column == m_nPressCol) {
      SetCurrent(row, column);
      ToggleCell(row, column);  // the click
    }
    m_bLeftDrag = false;
    SetCurrent(-1, -1);
  } else if (event->button() == Qt::RightButton) {
    if (m_pBand != nullptr) m_pBand->hide();
    if (m_bRightDrag && onCell && m_model.FillBand(m_nAnchorRow, m_nAnchorCol, row, column, m_nPaintValue)) {
      // The band can span many cells, so the whole viewport is repainted.
      viewport()->update();
      NotifyChanged();
    }
    m_bRightDrag = false;
  }
  event->accept();
}

bool CSchedGridCtrl::viewportEvent(QEvent* event) {
  // Leave runs OnMouseLeave once, and Enter allows it to run again.
  if (event->type() == QEvent::Leave && !m_bLeftWindow) {
    OnMouseLeave();
  } else if (event->type() == QEvent::Enter) {
    m_bLeftWindow = false;
  }
  return QTreeWidget::viewportEvent(event);
}

void CSchedGridCtrl::keyPressEvent(QKeyEvent* event) {
  const int lastRow = m_model.Rows() - 1;
  const int lastCol = m_model.Columns() - 1;
  // An empty grid passes keys on to the parent.
  if (lastRow < 0 || lastCol < 0) {
    event->ignore();
    return;
  }
  // With no current cell, movement starts from (0,0). For example, Down from (-1,-1) goes to
  // (1,0).
  int row = std::max(m_nCurRow, 0);
  int column = std::max(m_nCurCol, 0);
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Up: row = std::max(row - 1, 0); break;
    case Qt::Key_Down: row = std::min(row + 1, lastRow); break;
    case Qt::Key_Left: column = std::max(column - 1, 0); break;
    case Qt::Key_Right: column = std::min(column + 1, lastCol); break;
    // PageUp and PageDown jump straight to the first or last row, not by a page.
    case Qt::Key_PageUp: row = 0; break;
    case Qt::Key_PageDown: row = lastRow; break;
    case Qt::Key_Home:
      column = 0;
      if (ctrl) row = 0;
      break;
    case Qt::Key_End:
      column = lastCol;
      if (ctrl) row = lastRow;
      break;
    default: QTreeWidget::keyPressEvent(event); return;
  }
  SetCurrent(row, column);
  // Home and End also make that row the tree's current item.
  if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) setCurrentItem(topLevelItem(row));
  event->accept();
}
