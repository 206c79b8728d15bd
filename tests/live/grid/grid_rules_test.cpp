// Free-pane search, stream switching by layout, and patrol plan prefixes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live/grid/grid_rules.h"

namespace {

// Builds the busy table FindFreePane reads. Only an 'x' marks a pane busy, so any other mark, and
// every pane past the end of the string, is free.
std::vector<bool> Busy(const std::string& marks) {  // "x" busy, "." free; the rest of 64 free
  std::vector<bool> busy(64, false);
  for (size_t i = 0; i < marks.size(); ++i) busy[i] = marks[i] == 'x';
  return busy;
}

TEST(GridRules, FreePaneSearch) {
  struct Case {
    const char* name;
    std::string marks;
    int selected, shown, expected;
  };
  // Worked cases. In "xxx.x.xxx" with pane 1 selected, the search goes forward from 1 and stops at
  // 3, the first '.'. In "x.xxxxxxx" from 4, nothing after it is free, so the search wraps to 1.
  // In "xxxx" the panes from 4 on are free in the table, but only 4 are shown, so the selected 2
  // comes back.
  const Case cases[] = {
      {"selected pane free", "x.x......", 1, 9, 1},
      {"first free after the selected one", "xxx.x.xxx", 1, 9, 3},
      {"wraps to the first free from the top", "x.xxxxxxx", 4, 9, 1},
      {"all shown busy: replace the selected", "xxxxxxxxx", 4, 9, 4},
      {"hidden panes are never taken", "xxxx", 2, 4, 2},
      {"one-pane layout keeps the selected", "x", 0, 1, 0},
      {"last shown pane", "xxxxxxxx.", 0, 9, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gridrules::FindFreePane(Busy(c.marks), c.selected, c.shown), c.expected);
  }
}

TEST(GridRules, StreamSwitchAfterLayoutChange) {
  using gridrules::StreamSwitch;
  struct Case {
    int count, previous;
    StreamSwitch expected;
  };
  // As expected here, 9 or more panes switch to the sub-stream only when the previous count was
  // under 9 (16 from 8, 10 from 0), and otherwise give kNone (25 from 16). Counts of 1, 4, 6 and 8
  // give kToMain whatever came before, even 6 from 4. A count of 7 gives kNone.
  const Case cases[] = {
      {9, 4, StreamSwitch::kToSub},  {16, 8, StreamSwitch::kToSub}, {64, 1, StreamSwitch::kToSub},
      {25, 16, StreamSwitch::kNone}, {9, 9, StreamSwitch::kNone},   {4, 16, StreamSwitch::kToMain},
      {1, 9, StreamSwitch::kToMain}, {6, 4, StreamSwitch::kToMain}, {8, 36, StreamSwitch::kToMain},
      {10, 0, StreamSwitch::kToSub}, {7, 4, StreamSwitch::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.previous) + " -> " + std::to_string(c.count));
    EXPECT_EQ(gridrules::AfterLayout(c.count, c.previous), c.expected);
  }
  // Maximising a pane out of 9 goes to the main stream; maximising out of 8 does not.
  EXPECT_TRUE(gridrules::MaximiseToMain(9));
  EXPECT_FALSE(gridrules::MaximiseToMain(8));
}

}  // namespace
