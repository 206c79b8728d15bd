// A "TVWall.xml" of arbitrary bytes (damaged, hand-edited, of another grid)
// is read without crashing; the wall it gives fits its grid (1 to 20 rows and
// columns, monitors of whole cells that do not overlap), is drawn on a canvas
// of any size, is written back and read again as the same wall.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "alarm_map_wall/tvwall/tv_wall_file.h"
#include "common/temp_folder.h"
#include "platform/files/paths.h"

namespace {

const TempFolder& Folder() {
  static TempFolder folder;
  return folder;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  paths::SetProgramFolder(Folder().Path());
  std::filesystem::create_directories(Folder().File("Config"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  // The first two bytes give the canvas size; the rest is the file.
  const int width = data[0] * 8;
  const int height = data[1] * 8;
  {
    std::ofstream out(Folder().File("Config/TVWall.xml"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
  }
  TVWallFileContent wall;
  if (!LoadTVWallFile(TVWallFilePath(), wall)) return 0;
  Check(wall.nRows >= kTVWallMinLines && wall.nRows <= kTVWallMaxLines);
  Check(wall.nCols >= kTVWallMinLines && wall.nCols <= kTVWallMaxLines);
  const std::vector<MonitorInfo> cells = BuildCells(width, height, wall.nRows, wall.nCols);
  for (size_t i = 0; i < wall.monitors.size(); ++i) {
    const MonitorInfo& m = wall.monitors[i];
    Check(CellsFormRectangle(wall.nRows, wall.nCols, m.nBegin, m.nEnd));
    Check(m.Status >= MONITOR_FREE && m.Status <= MONITOR_PATROL);
    RECT drawn;
    Check(RectOfCells(cells, m.nBegin, m.nEnd, &drawn));
    for (size_t k = 0; k < i; ++k) Check(!CellsOverlap(wall.nRows, m, wall.monitors[k]));
  }
  if (!SaveTVWallFile(TVWallFilePath(), wall)) return 0;
  TVWallFileContent back;
  Check(LoadTVWallFile(TVWallFilePath(), back));
  Check(back.nRows == wall.nRows && back.nCols == wall.nCols && back.monitors.size() == wall.monitors.size());
  for (size_t i = 0; i < wall.monitors.size(); ++i) {
    Check(back.monitors[i].nBegin == wall.monitors[i].nBegin && back.monitors[i].nEnd == wall.monitors[i].nEnd);
    Check(back.monitors[i].Rect() == wall.monitors[i].Rect() && back.monitors[i].Status == wall.monitors[i].Status);
  }
  return 0;
}
