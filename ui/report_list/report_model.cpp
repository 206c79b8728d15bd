/*
 * Backs the report list's view with a Qt table model over rows and columns held in vectors. Each
 * per-row vector (texts, images and the record's colour arrays) holds one entry per column: NewRow
 * sizes them, and InsertColumn and RemoveColumn insert or erase the same position in every row.
 * data relies on this and indexes them by column directly. Every change is wrapped in Qt's
 * begin/end calls or followed by dataChanged so attached views update. Row records are shared
 * pointers, so a copied ReportRow shares its record with the original.
 */
#include "ui/report_list/report_model.h"

#include <algorithm>
#include <iterator>

#include "platform/text/codepage.h"
#include "ui/skin/sys_colors.h"

namespace {

Qt::Alignment CellAlignment(ColumnAlign align) {
  switch (align) {
    case ColumnAlign::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

template <class T>
void InsertAt(std::vector<T>& values, int index, T value) {
  // The index is clamped into 0..size, so an out-of-range position inserts at the nearer end.
  values.insert(values.begin() + std::clamp<int>(index, 0, static_cast<int>(values.size())), std::move(value));
}

template <class T>
void EraseAt(std::vector<T>& values, int index) {
  // An out-of-range index leaves the vector unchanged.
  if (index >= 0 && index < static_cast<int>(values.size())) values.erase(values.begin() + index);
}

}  // namespace

ReportModel::ReportModel(QObject* parent) : QAbstractTableModel(parent) {}

// A table has no children, so only the invalid root parent reports rows.
int ReportModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows(); }

int ReportModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columns(); }

ReportRowInfo* ReportModel::Record(int row) const { return IsRow(row) ? Row(row).record.get() : nullptr; }

QVariant ReportModel::data(const QModelIndex& index, int role) const {
  int row = index.row(), column = index.column();
  if (!IsRow(row) || !IsColumn(column)) return QVariant();
  const ReportRow& r = Row(row);
  switch (role) {
    case Qt::DisplayRole:
      // Column 0 shows the shown text when one is set; otherwise the stored ANSI text is converted
      // through the code page.
      if (column == 0 && !r.shown.isEmpty()) return r.shown;
      return codepage::ToQString(r.texts[static_cast<size_t>(column)]);
    case Qt::TextAlignmentRole: return QVariant::fromValue(CellAlignment(Column(column).align));
    case Qt::CheckStateRole:
      // Check states are reported only in column 0 and only while check boxes are shown.
      if (column == 0 && m_bCheckboxes) return r.checked ? Qt::Checked : Qt::Unchecked;
      return QVariant();
    case Qt::DecorationRole: {
      int image = r.images[static_cast<size_t>(column)];
      // Image numbers index the list's pixmaps; -1 or any number past the end shows no image.
      if (image >= 0 && image < static_cast<int>(m_images.size())) return m_images[static_cast<size_t>(image)];
      return QVariant();
    }
    case Qt::ForegroundRole:
      // Rows without a record fall back to the view's default colours.
      if (r.record) return ToQColor(r.record->crText[static_cast<size_t>(column)]);
      return QVariant();
    case Qt::BackgroundRole:
      if (r.record) return ToQColor(r.record->crBack[static_cast<size_t>(column)]);
      return QVariant();
    default: return QVariant();
  }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || !IsColumn(section)) return QVariant();
  if (role == Qt::DisplayRole) return codepage::ToQString(Column(section).title);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(CellAlignment(Column(section).align));
  return QVariant();
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const {
  // Check boxes change only through the list's own click handling.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

ReportRow ReportModel::NewRow(std::vector<CString> texts) const {
  ReportRow row;
  // Extra texts are cut off and missing ones become empty, so {"a"} in a three-column list gives
  // "a", "", "".
  texts.resize(m_columns.size());
  row.texts = std::move(texts);
  row.images.assign(m_columns.size(), -1);
  row.record = std::make_shared<ReportRowInfo>();
  // Each cell starts with the system window text and window colours.
  row.record->crText.assign(m_columns.size(), GetSysColor(COLOR_WINDOWTEXT));
  row.record->crBack.assign(m_columns.size(), GetSysColor(COLOR_WINDOW));
  return row;
}

int ReportModel::InsertRow(int index, const CString& text, int image, DWORD data) {
  index = std::clamp(index, 0, Rows());
  ReportRow row = NewRow({text});
  // With no columns the images vector is empty, and the image is dropped.
  if (!row.images.empty()) row.images[0] = image;
  row.record->dwData = data;
  // Qt requires the model to announce the insertion before the vector changes and to close it once
  // the change is done.
  beginInsertRows(QModelIndex(), index, index);
  m_rows.insert(m_rows.begin() + index, std::move(row));
  endInsertRows();
  return index;
}

void ReportModel::AppendRows(std::vector<ReportRow> rows) {
  if (rows.empty()) return;
  // The new range runs from the current count to count + n - 1, computed before the rows are
  // added; 3 rows added to 10 announce rows 10..12.
  beginInsertRows(QModelIndex(), Rows(), Rows() + static_cast<int>(rows.size()) - 1);
  m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  endInsertRows();
}

void ReportModel::RemoveRow(int row) {
  if (!IsRow(row)) return;
  beginRemoveRows(QModelIndex(), row, row);
  m_rows.erase(m_rows.begin() + row);
  endRemoveRows();
}

void ReportModel::RemoveAllRows() {
  beginResetModel();
  m_rows.clear();
  endResetModel();
}

void ReportModel::SetRow(int row, ReportRow content) {
  if (!IsRow(row)) return;
  m_rows[static_cast<size_t>(row)] = std::move(content);
  // The whole row is reported as changed, from column 0 to the last column.
  emit dataChanged(index(row, 0), index(row, std::max(0, Columns() - 1)));
}

void ReportModel::CellChanged(int row, int column) {
  QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell);
}

void ReportModel::SetText(int row, int column, const CString& text) {
  if (!IsRow(row) || !IsColumn(column)) return;
  m_rows[static_cast<size_t>(row)].texts[static_cast<size_t>(column)] = text;
  // A new column-0 text drops any shown replacement so that the new text appears.
  if (column == 0) m_rows[static_cast<size_t>(row)].shown.clear();
  CellChanged(row, column);
}

void ReportModel::SetShown(int row, const QString& text) {
  if (!IsRow(row) || Columns() == 0) return;
  m_rows[static_cast<size_t>(row)].shown = text;
  CellChanged(row, 0);
}

CString ReportModel::Text(int row, int column) const {
  return IsRow(row) && IsColumn(column) ? Row(row).texts[static_cast<size_t>(column)] : CString();
}

void ReportModel::SetImage(int row, int column, int image) {
  if (!IsRow(row) || !IsColumn(column)) return;
  m_rows[static_cast<size_t>(row)].images[static_cast<size_t>(column)] = image;
  CellChanged(row, column);
}

void ReportModel::SetChecked(int row, bool checked) {
  if (!IsRow(row)) return;
  m_rows[static_cast<size_t>(row)].checked = checked;
  // Only column 0 carries the check state, so only that cell is refreshed.
  if (Columns() > 0) CellChanged(row, 0);
}

void ReportModel::SetTextColor(int row, int column, COLORREF colour) {
  if (ReportRowInfo* record = Record(row); record && IsColumn(column)) {
    record->crText[static_cast<size_t>(column)] = colour;
    CellChanged(row, column);
  }
}

void ReportModel::SetBackColor(int row, int column, COLORREF colour) {
  if (ReportRowInfo* record = Record(row); record && IsColumn(column)) {
    record->crBack[static_cast<size_t>(column)] = colour;
    CellChanged(row, column);
  }
}

int ReportModel::InsertColumn(int index, const ReportColumn& column) {
  // Clamping lets an index past the end append, and -5 inserts at the front.
  index = std::clamp(index, 0, Columns());
  beginInsertColumns(QModelIndex(), index, index);
  InsertAt(m_columns, index, column);
  for (ReportRow& row : m_rows) {
    InsertAt(row.texts, index, CString());
    InsertAt(row.images, index, -1);
    // Rows without a record get no colour entries.
    if (row.record) {
      InsertAt(row.record->crText, index, GetSysColor(COLOR_WINDOWTEXT));
      InsertAt(row.record->crBack, index, GetSysColor(COLOR_WINDOW));
    }
  }
  endInsertColumns();
  return index;
}

void ReportModel::RemoveColumn(int column) {
  if (!IsColumn(column)) return;
  beginRemoveColumns(QModelIndex(), column, column);
  EraseAt(m_columns, column);
  for (ReportRow& row : m_rows) {
    EraseAt(row.texts, column);
    EraseAt(row.images, column);
    if (row.record) {
      EraseAt(row.record->crText, column);
      EraseAt(row.record->crBack, column);
    }
  }
  endRemoveColumns();
}

void ReportModel::SetCheckboxesShown(bool shown) {
  if (m_bCheckboxes == shown) return;
  m_bCheckboxes = shown;
  // Only column 0 shows check boxes, so only that column is refreshed.
  if (Rows() > 0 && Columns() > 0) emit dataChanged(index(0, 0), index(Rows() - 1, 0));
}

void ReportModel::SetRowImages(std::vector<QPixmap> images) {
  m_images = std::move(images);
  // Any cell may change its image, so the whole table is refreshed.
  if (Rows() > 0 && Columns() > 0) emit dataChanged(index(0, 0), index(Rows() - 1, Columns() - 1));
}
