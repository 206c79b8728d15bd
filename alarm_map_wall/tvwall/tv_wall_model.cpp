/*
 * Turns the TV-wall grid size into cell rectangles and answers geometry questions about them:
 * which cell holds a point, the pixel rectangle between two corner cells, and whether corner
 * numbers form or share a rectangle. BuildCells returns a vector whose index equals each cell's
 * number, and FindCell, CellAt and RectOfCells rely on that. The last two functions search
 * g_lstDevInfo and hold g_csAppData only for the scan.
 */
#include "alarm_map_wall/tvwall/tv_wall_model.h"

#include <cstdlib>
#include <cstring>

#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"

void MonitorInfo::SetRect(const RECT& rect) {
  ptBx = rect.left;
  ptBy = rect.top;
  ptEx = rect.right;
  ptEy = rect.bottom;
}

// Worked cases: "25 " parses 25 and the trailing blank is skipped, giving 20 with the note "above
// 20, 20 taken". "7x" stops at 'x' and "" parses nothing, so both give 8. "-3" gives 1.
int TVWallLinesFromText(const char* text, std::string* note) {
  if (note != nullptr) note->clear();
  const char* begin = text != nullptr ? text : "";
  char* end = nullptr;
  const long value = std::strtol(begin, &end, 10);
  while (end != nullptr && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) ++end;
  if (end == begin || end == nullptr || *end != '\0') {
    if (note != nullptr) *note = "no number, " + std::to_string(kTVWallStartLines) + " taken";
    return kTVWallStartLines;
  }
  // Out of range of a long, strtol gives LONG_MIN or LONG_MAX: held like any other.
  if (value < kTVWallMinLines) {
    if (note != nullptr)
      *note = "below " + std::to_string(kTVWallMinLines) + ", " + std::to_string(kTVWallMinLines) + " taken";
    return kTVWallMinLines;
  }
  if (value > kTVWallMaxLines) {
    if (note != nullptr)
      *note = "above " + std::to_string(kTVWallMaxLines) + ", " + std::to_string(kTVWallMaxLines) + " taken";
    return kTVWallMaxLines;
  }
  return static_cast<int>(value);
}

std::vector<MonitorInfo> BuildCells(int width, int height, int rows, int cols) {
  std::vector<MonitorInfo> cells;
  if (rows < 1 || cols < 1) return cells;
  // Integer division: for 800 x 600 with 3 rows and 4 columns, cw = 200 and rh = 200, so cell 5
  // (column 1, row 2) gets {200, 400, 400, 600}.
  const int cw = width / cols;
  const int rh = height / rows;
  cells.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  int number = 0;
  // The column loop is the outer one, so numbers run down each column before moving right.
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      MonitorInfo cell;
      cell.nIndex = number++;
      cell.SetRect(RECT{c * cw, r * rh, (c + 1) * cw, (r + 1) * rh});
      cells.push_back(cell);
    }
  }
  return cells;
}

bool PtInside(const RECT& rect, POINT pt) {
  // Edges are excluded, so a point on a grid line between two cells lies in neither, and CellAt
  // returns null for it.
  return pt.x > rect.left && pt.x < rect.right && pt.y > rect.top && pt.y < rect.bottom;
}

bool RectsOverlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

const MonitorInfo* FindCell(const std::vector<MonitorInfo>& cells, int number) {
  // Cells are made in number order.
  if (number < 0 || static_cast<size_t>(number) >= cells.size()) return nullptr;
  return &cells[static_cast<size_t>(number)];
}

const MonitorInfo* CellAt(const std::vector<MonitorInfo>& cells, POINT pt) {
  for (const MonitorInfo& cell : cells) {
    if (PtInside(cell.Rect(), pt)) return &cell;
  }
  return nullptr;
}

bool RectOfCells(const std::vector<MonitorInfo>& cells, int nBegin, int nEnd, RECT* out) {
  const MonitorInfo* first = FindCell(cells, nBegin);
  const MonitorInfo* last = FindCell(cells, nEnd);
  if (first == nullptr || last == nullptr) return false;
  *out = RECT{first->ptBx, first->ptBy, last->ptEx, last->ptEy};
  return true;
}

bool CellsFormRectangle(int rows, int cols, int nBegin, int nEnd) {
  if (rows < 1 || cols < 1) return false;
  const int count = rows * cols;
  if (nBegin < 0 || nEnd < 0 || nBegin >= count || nEnd >= count) return false;
  // With column-by-column numbering, n / rows is the column and n % rows the row. For 3 rows, 1
  // (column 0, row 1) and 5 (column 1, row 2) pass. 2 and 4 fail because row 2 is greater than row
  // 1.
  return nBegin / rows <= nEnd / rows && nBegin % rows <= nEnd % rows;
}

bool CellsOverlap(int rows, const MonitorInfo& a, const MonitorInfo& b) {
  if (rows < 1) return false;
  const int aColFirst = a.nBegin / rows, aColLast = a.nEnd / rows, aRowFirst = a.nBegin % rows,
            aRowLast = a.nEnd % rows;
  const int bColFirst = b.nBegin / rows, bColLast = b.nEnd / rows, bRowFirst = b.nBegin % rows,
            bRowLast = b.nEnd % rows;
  // Each monitor covers an inclusive column range and an inclusive row range. Two monitors share a
  // cell exactly when both pairs of ranges intersect.
  return aColFirst <= bColLast && bColFirst <= aColLast && aRowFirst <= bRowLast && bRowFirst <= aRowLast;
}

DevInfo* FindDeviceByName(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  CsLock lock(&g_csAppData);
  for (DevInfo& dev : g_lstDevInfo) {
    if (FixedTextView(dev.DevName) == name) return &dev;
  }
  return nullptr;
}

DevInfo* LiveDevice(DevInfo* ref, const std::string& name) {
  if (ref == nullptr) return nullptr;
  CsLock lock(&g_csAppData);
  for (DevInfo& dev : g_lstDevInfo) {
    // The address is matched before the record is read, so a pointer whose record has gone is
    // never dereferenced. A matching address that now has another name gives null.
    if (&dev == ref) return FixedTextView(dev.DevName) == name ? ref : nullptr;
  }
  return nullptr;
}
