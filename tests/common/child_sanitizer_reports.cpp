/*
 * Points the sanitizers of every child process at one report folder, and afterwards counts what
 * they left there. SendChildSanitizerReportsTo prepares the folder and adds a log_path option to
 * each sanitizer's options variable. PrintChildSanitizerReports reads each file in the folder and
 * uses WithoutNonReportWarnings to tell a real report from a file holding only the
 * thread-suspension warning: it prints both kinds, but counts only real reports.
 */
#include "common/child_sanitizer_reports.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "common/file_bytes.h"

void MakeChildSanitizerReportFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  // The permissions are replaced, not added: any user may write a report, and the sticky bit keeps
  // a user from removing another's.
  fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
  fs::path path(folder);
  // A path with a trailing slash has an empty filename; without this step, "/t/x/sanitizer/" would
  // give "/t/x/sanitizer" as its parent instead of "/t/x".
  if (!path.has_filename()) path = path.parent_path();  // "…/sanitizer/"
  const fs::path parent = path.parent_path();
  // Only search bits are added: the parent keeps its own mode, and children can reach the folder
  // without listing the parent.
  fs::permissions(parent, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
}

void SendChildSanitizerReportsTo(const std::string& folder) {
  MakeChildSanitizerReportFolder(folder);
  // A sanitizer writes "<log_path>.<pid>"; options are separated by ':'.
  const std::string option = "log_path=" + folder + "/report";
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* current = std::getenv(name);
    // Options already set are kept, with log_path after them; an unset or empty variable gets
    // log_path alone.
    const std::string value = current != nullptr && *current != '\0' ? std::string(current) + ":" + option : option;
    setenv(name, value.c_str(), 1);
  }
}

std::string WithoutNonReportWarnings(const std::string& report) {
  // "==<pid>==Running thread <tid> was not suspended. False leaks are possible."
  static const std::regex notSuspended(
      R"(^(==\d+==)?Running thread \d+ was not suspended\. False leaks are possible\.$)");
  std::istringstream lines(report);
  std::string rest;
  bool anything = false;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, notSuspended)) continue;
    rest += line + "\n";
    // A file left with only blank lines counts as empty, so stray whitespace is no report.
    anything = anything || line.find_first_not_of(" \t\r") != std::string::npos;
  }
  return anything ? rest : std::string();
}

int PrintChildSanitizerReports(const std::string& folder) {
  int count = 0;
  std::error_code ec;
  // With the error code, a missing folder yields no entries and a count of 0 instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string report = ReadFile(entry.path());
    if (report.empty()) continue;
    if (WithoutNonReportWarnings(report).empty()) {
      std::fprintf(stderr, "A process this test started warned, reporting nothing (%s):\n%s\n",
                   entry.path().filename().c_str(), report.c_str());
      continue;
    }
    ++count;
    std::fprintf(stderr, "A process this test started reported (%s):\n%s\n", entry.path().filename().c_str(),
                 report.c_str());
  }
  return count;
}
