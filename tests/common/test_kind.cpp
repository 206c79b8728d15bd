/*
 * Tells road tests by name against the ':'-separated patterns in VEMO_ROAD_TESTS, and fails a
 * running test, or each test of a suite being set up, that is not one.
 */
#include "common/test_kind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Whether `text` matches `pattern` whole, '*' standing for any text.
bool Matches(const char* pattern, const char* text) {
  if (*pattern == '\0') return *text == '\0';
  // '*' first matches nothing, then takes one character at a time: "A*.B" against "Ab.B" fails on
  // empty, then matches after taking "b".
  if (*pattern == '*') return Matches(pattern + 1, text) || (*text != '\0' && Matches(pattern, text + 1));
  return *pattern == *text && Matches(pattern + 1, text + 1);
}

}  // namespace

bool IsRoadTestName(const std::string& testName) {
  const std::string patterns = VEMO_ROAD_TESTS;
  size_t from = 0;
  // Using <= lets the text after the last ':' be tried too; an empty list or a trailing ':' yields
  // an empty pattern that matches only an empty name.
  while (from <= patterns.size()) {
    const size_t end = std::min(patterns.find(':', from), patterns.size());
    if (Matches(patterns.substr(from, end - from).c_str(), testName.c_str())) return true;
    from = end + 1;
  }
  return false;
}

void ExpectRoadTest(const char* does) {
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  // In a test, that test; in a suite's set-up, every test of the suite.
  std::vector<const ::testing::TestInfo*> tests;
  if (run.current_test_info() != nullptr) {
    tests.push_back(run.current_test_info());
  } else if (const ::testing::TestSuite* suite = run.current_test_suite()) {
    for (int i = 0; i < suite->total_test_count(); ++i) tests.push_back(suite->GetTestInfo(i));
  }
  for (const ::testing::TestInfo* test : tests) {
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    EXPECT_TRUE(IsRoadTestName(name)) << name << " " << does << ": it needs a road test's name (" << VEMO_ROAD_TESTS
                                      << "), so that it is labelled road, not quick";
  }
}
