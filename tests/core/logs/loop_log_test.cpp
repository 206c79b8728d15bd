// The log of a loop's conditions: a line when a condition begins, one when it
// ends with the count of cycles that met it, nothing in between.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/temp_folder.h"
#include "core/logs/client_log.h"
#include "core/logs/loop_log.h"

namespace {

class LoopLogTest : public ::testing::Test {
 protected:
  LoopLogTest() { OpenLogFile((folder_.Path() + "clientlog.txt").c_str()); }
  ~LoopLogTest() override { CloseLogFile(); }

  // The messages logged since the test began, without their time stamps.
  std::vector<std::string> Lines() const {
    FlushLog();
    std::ifstream in(folder_.Path() + "clientlog.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find("  ");
      lines.push_back(at == std::string::npos ? line : line.substr(at + 2));
    }
    return lines;
  }

  TempFolder folder_;
  CLoopLog loop_;
};

TEST_F(LoopLogTest, AConditionIsLoggedWhenItBeginsAndWhenItEndsWithItsCount) {
  for (int cycle = 0; cycle < 100; ++cycle) {
    EXPECT_EQ(loop_.Met("wait\nCam1\n", 3, "Cam1 waits for its stream (try %d)", cycle), cycle == 0);
    loop_.EndCycle();
  }
  EXPECT_EQ(loop_.Count("wait\nCam1\n"), 100u);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Cam1 waits for its stream (try 0)"}));
  loop_.EndCycle();  // a cycle that no longer met it
  EXPECT_FALSE(loop_.Active("wait\nCam1\n"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Cam1 waits for its stream (try 0)",
                                               "Cam1 waits for its stream (try 0) -- over, met 100 times"}));
}

TEST_F(LoopLogTest, ConditionsOfOtherKeysBeginAndEndApart) {
  const std::string a = CLoopLog::Key("wait", "Cam1");
  const std::string b = CLoopLog::Key("wait", "Cam2");
  EXPECT_NE(CLoopLog::Key("ab", "c"), CLoopLog::Key("a", "bc"));
  loop_.Met(a, 6, "a");
  loop_.Met(b, 6, "b");
  loop_.EndCycle();
  loop_.Met(a, 6, "a");
  loop_.EndCycle();  // b ends here
  EXPECT_TRUE(loop_.End(a));
  EXPECT_FALSE(loop_.End(a));  // ended already: nothing more
  loop_.Met(b, 6, "b again");
  loop_.EndAll();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "b", "b -- over, met once", "a -- over, met 2 times", "b again",
                                               "b again -- over, met once"}));
}

}  // namespace
