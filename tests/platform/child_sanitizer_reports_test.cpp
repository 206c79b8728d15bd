// The suite's own check of what the processes a test started reported in a
// sanitizer build (tests/common/child_sanitizer_reports.h): a report fails
// the test, a warning that reports nothing does not.
#include "common/child_sanitizer_reports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/temp_folder.h"

namespace {

constexpr char kNotSuspended[] = "==4242==Running thread 4250 was not suspended. False leaks are possible.\n";
constexpr char kLeak[] =
    "\n=================================================================\n"
    "==4242==ERROR: LeakSanitizer: detected memory leaks\n\n"
    "Direct leak of 48 byte(s) in 1 object(s) allocated from:\n"
    "    #0 0x55d0 in operator new[](unsigned long)\n\n"
    "SUMMARY: AddressSanitizer: 48 byte(s) leaked in 1 allocation(s).\n";

TEST(ChildSanitizerReports, AWarningThatReportsNothingIsNoReport) {
  const struct {
    const char* name;
    std::string text;
    int reports;
  } cases[] = {
      {"thread not suspended", std::string(kNotSuspended) + kNotSuspended, 0},
      {"empty", "", 0},
      {"a leak", kLeak, 1},
      {"a leak after the warning", std::string(kNotSuspended) + kLeak, 1},
      {"anything else", "==4242==AddressSanitizer CHECK failed: something\n", 1},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    std::ofstream(folder.File("report.4242"), std::ios::binary) << c.text;
    EXPECT_EQ(PrintChildSanitizerReports(folder.Path()), c.reports) << c.name;
  }
}

}  // namespace
