// The TV wall's data: a grid of cells on which monitors (rectangles of whole
// cells) are drawn, each a picture of one screen of the physical video wall,
// with the decoder bound to it and the camera last sent to that decoder.
//
// The grid has TVWallX rows and TVWallY columns (1 to 20 each). Cells are
// numbered column by column: cell c * TVWallX + r is row r of column c, so the
// numbers run down the first column first. A cell's rectangle comes from the
// canvas size: column width = width / TVWallY, row height = height / TVWallX
// (integer division; the remainder belongs to no cell).
//
// Inside always means strictly inside: a point on a rectangle's edge is
// outside it, and two rectangles that share an edge do not overlap.
#pragma once

#include <string>
#include <vector>

#include "core/devices/dev_info.h"
#include "platform/win_types.h"

// Monitor states.
enum : int {
  MONITOR_DRAFT = 0,    // rubber band while a monitor is being drawn, never stored
  MONITOR_FREE = 1,     // no decoder
  MONITOR_BOUND = 2,    // a decoder, nothing sent
  MONITOR_PLAYING = 3,  // one camera sent to the decoder
  MONITOR_PATROL = 4,   // the decoder runs a patrol plan
};

// One record type for the cells and the monitors.
//   cell:    nIndex = cell number; ptBx..ptEy = the cell's rectangle.
//   monitor: nBegin / nEnd = its top-left / bottom-right cell; Status; ptBx..ptEy
//            = its rectangle in canvas pixels, kept in step with the canvas size;
//            pDecoder / pDevice point into g_lstDevInfo (never owned), made with
//            the names kept beside them.
struct MonitorInfo {
  int nIndex = 0;
  int nBegin = 0;
  int nEnd = 0;
  int Status = 0;
  int ptBx = 0;
  int ptBy = 0;
  int ptEx = 0;
  int ptEy = 0;
  DevInfo* pDecoder = nullptr;
  DevInfo* pDevice = nullptr;
  std::string strDecName;  // DevName of pDecoder when it was set
  std::string strDevName;  // DevName of pDevice when it was set

  RECT Rect() const { return RECT{ptBx, ptBy, ptEx, ptEy}; }
  void SetRect(const RECT& rect);
};

constexpr int kTVWallMinLines = 1;
constexpr int kTVWallMaxLines = 20;
constexpr int kTVWallStartLines = 8;  // before the file is read, and for a number that cannot be read

// A grid size read from "TVWall.xml": the decimal number of `text` held to 1..20;
// kTVWallStartLines when the text is empty or not a number. `note` (may be null)
// says what was changed, empty when the value stood as it was.
int TVWallLinesFromText(const char* text, std::string* note);

// The cells of a canvas width x height with `rows` x `cols` cells, column by column.
std::vector<MonitorInfo> BuildCells(int width, int height, int rows, int cols);

// Strictly inside.
bool PtInside(const RECT& rect, POINT pt);
// True when the insides of the two rectangles share a point.
bool RectsOverlap(const RECT& a, const RECT& b);
// True when top-left equals bottom-right (the selection's "nothing").
inline bool RectIsEmpty(const RECT& rect) { return rect.left == rect.right && rect.top == rect.bottom; }

// The cell of that number, or null.
const MonitorInfo* FindCell(const std::vector<MonitorInfo>& cells, int number);
// The cell that holds the point strictly inside, or null.
const MonitorInfo* CellAt(const std::vector<MonitorInfo>& cells, POINT pt);
// The rectangle from cell nBegin's top-left to cell nEnd's bottom-right; false
// when either number names no cell.
bool RectOfCells(const std::vector<MonitorInfo>& cells, int nBegin, int nEnd, RECT* out);

// True when nBegin and nEnd name cells of a rows x cols grid with nBegin up and
// left of (or at) nEnd: the corners of a rectangle of cells.
bool CellsFormRectangle(int rows, int cols, int nBegin, int nEnd);
// True when the cell rectangles of two monitors of a grid of `rows` rows share a cell.
bool CellsOverlap(int rows, const MonitorInfo& a, const MonitorInfo& b);

// The first record of g_lstDevInfo whose DevName equals the name (exact bytes),
// or null; also null for an empty name.
DevInfo* FindDeviceByName(const char* name);
// `ref` when it is still a record of g_lstDevInfo and still has the name it was
// set with; null otherwise (its device was deleted or changed).
DevInfo* LiveDevice(DevInfo* ref, const std::string& name);
