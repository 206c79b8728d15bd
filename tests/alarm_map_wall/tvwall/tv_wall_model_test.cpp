#include <gtest/gtest.h>

#include "alarm_map_wall/tvwall/tv_wall_model.h"

namespace {

TEST(TVWallCells, AreNumberedDownEachColumnFirst) {
  // 2 rows x 3 columns on 300 x 100: cells 0 and 1 form the first column.
  const std::vector<MonitorInfo> cells = BuildCells(300, 100, 2, 3);
  ASSERT_EQ(cells.size(), 6u);
  const RECT expected[] = {{0, 0, 100, 50},     {0, 50, 100, 100}, {100, 0, 200, 50},
                           {100, 50, 200, 100}, {200, 0, 300, 50}, {200, 50, 300, 100}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(cells[i].nIndex, i);
    EXPECT_EQ(cells[i].Rect(), expected[i]) << "cell " << i;
  }
  RECT monitor;
  ASSERT_TRUE(RectOfCells(cells, 2, 3, &monitor));  // the middle column
  EXPECT_EQ(monitor, (RECT{100, 0, 200, 100}));
  ASSERT_TRUE(RectOfCells(cells, 1, 5, &monitor));  // the lower row
  EXPECT_EQ(monitor, (RECT{0, 50, 300, 100}));
  EXPECT_FALSE(RectOfCells(cells, 0, 6, &monitor));
}

TEST(TVWallCells, TheRemainderOfTheCanvasBelongsToNoCell) {
  const std::vector<MonitorInfo> cells = BuildCells(1000, 90, 1, 3);
  for (const MonitorInfo& cell : cells) EXPECT_EQ(cell.ptEx - cell.ptBx, 333);
  EXPECT_EQ(CellAt(cells, POINT{998, 40})->nIndex, 2);
  EXPECT_EQ(CellAt(cells, POINT{999, 40}), nullptr);
  EXPECT_EQ(CellAt(cells, POINT{333, 40}), nullptr);  // on the edge between two cells
}

TEST(TVWallCells, InsideIsStrictAndSharedEdgesDoNotOverlap) {
  const RECT r{10, 10, 20, 20};
  EXPECT_TRUE(PtInside(r, POINT{11, 19}));
  for (POINT edge : {POINT{10, 15}, POINT{20, 15}, POINT{15, 10}, POINT{15, 20}}) EXPECT_FALSE(PtInside(r, edge));
  EXPECT_FALSE(RectsOverlap(r, RECT{20, 10, 30, 20}));
  EXPECT_TRUE(RectsOverlap(r, RECT{19, 19, 30, 30}));
  // A band crossing the rectangle from side to side has no corner inside it, nor it in the band.
  EXPECT_TRUE(RectsOverlap(r, RECT{0, 12, 30, 18}));
}

TEST(TVWallCells, CellNumbersFormARectangleOnlyDownAndRight) {
  // 3 rows x 4 columns: cell 4 is row 1 of column 1.
  EXPECT_TRUE(CellsFormRectangle(3, 4, 4, 4));
  EXPECT_TRUE(CellsFormRectangle(3, 4, 0, 11));
  EXPECT_FALSE(CellsFormRectangle(3, 4, 4, 6));   // row 1 down to row 0 of the next column
  EXPECT_FALSE(CellsFormRectangle(3, 4, 4, 1));   // up and left
  EXPECT_FALSE(CellsFormRectangle(3, 4, 0, 12));  // past the last cell
  EXPECT_FALSE(CellsFormRectangle(3, 4, -1, 2));
  MonitorInfo a, b;
  a.nBegin = 0, a.nEnd = 4;  // columns 0-1, rows 0-1
  b.nBegin = 4, b.nEnd = 8;  // columns 1-2, rows 1-2
  EXPECT_TRUE(CellsOverlap(3, a, b));
  b.nBegin = 5, b.nEnd = 8;  // columns 1-2, row 2
  EXPECT_FALSE(CellsOverlap(3, a, b));
}

TEST(TVWallGridSize, IsHeldToOneToTwentyAndUnreadableTextGivesEight) {
  const struct {
    const char* text;
    int lines;
    bool noted;
  } cases[] = {{"10", 10, false}, {"1", 1, false},  {"20", 20, false},  {" 7\n", 7, false},
               {"0", 1, true},    {"21", 20, true}, {"-5", 1, true},    {"99999999999999999999", 20, true},
               {"", 8, true},     {"abc", 8, true}, {"12abc", 8, true}, {nullptr, 8, true}};
  for (const auto& c : cases) {
    std::string note;
    EXPECT_EQ(TVWallLinesFromText(c.text, &note), c.lines) << (c.text ? c.text : "(none)");
    EXPECT_EQ(!note.empty(), c.noted) << (c.text ? c.text : "(none)");
  }
}

}  // namespace
