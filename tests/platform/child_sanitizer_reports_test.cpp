// The suite's own check of what the processes a test started reported in a
// sanitizer build (tests/common/child_sanitizer_reports.h): a report fails
// the test, a warning that reports nothing does not.
#include "common/child_sanitizer_reports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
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

// A test may run the program as a user without rights to the test's files
// (when the tests run as root): that program's report reaches the folder too,
// so that the test says what it found, not only that the program ended by a
// signal.
TEST(ChildSanitizerReports, AProcessOfAnotherUserReportsIntoTheFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root starts a process as another user";
  TempFolder scratch;
  const std::string folder = scratch.File("sanitizer");
  MakeChildSanitizerReportFolder(folder);
  QProcess child;
  child.setChildProcessModifier([] {
    constexpr uid_t kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(127);
  });
  child.start(QStringLiteral("/bin/sh"),
              {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$0/report.4242\""),
               QString::fromStdString(folder), QString::fromLatin1(kLeak)});
  ASSERT_TRUE(child.waitForFinished(10000));
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
  EXPECT_EQ(PrintChildSanitizerReports(folder), 1);
}

}  // namespace
