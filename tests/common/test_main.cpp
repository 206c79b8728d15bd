// Test entry: one QApplication (offscreen unless the environment says otherwise)
// for every test of the binary.
//
// The environment is set here, once, before any thread starts, and never again:
// setenv while another thread reads the environment can crash the process. The
// folders the program would take from the user's home (drives, configuration,
// runtime files) point into a scratch folder of this process; a test that wants
// a folder of its own sets it with paths::SetDriveRoot, paths::SetConfigHome or
// regstore::SetFilePath.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/child_sanitizer_reports.h"
#include "common/temp_folder.h"
#include "platform/desktop/web_engine.h"
#include "platform/files/storage_drive.h"

// A test binary that needs a time zone of its own defines this (a TZ value);
// the others run in the zone of the machine.
extern "C" const char* const vemo_test_time_zone __attribute__((weak));

namespace {

constexpr char kScratchVariable[] = "VEMO_TEST_SCRATCH";

// The recorder starts no recording on a drive with less than 5 GiB free, so
// every test that records fails on a fuller disk, after its wait: say why
// first, in the output that comes with a failure.
void WarnWhenTooFullToRecord(const std::string& drives) {
  constexpr uint64_t kRecordingFloor = uint64_t{5} << 30;
  uint64_t free = 0;
  if (storage::FreeBytes(drives, &free) && free < kRecordingFloor) {
    std::fprintf(stderr,
                 "note: the tests' drive (%s) has %.1f GiB free; the recorder needs 5 GiB, so a test that "
                 "records cannot pass here\n",
                 drives.c_str(), static_cast<double>(free) / (uint64_t{1} << 30));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (&vemo_test_time_zone != nullptr) setenv("TZ", vemo_test_time_zone, 1);
  // A test process started by another test (a child run that is killed on
  // purpose, a run in a network of its own) makes its scratch folder inside
  // its parent's, which the parent removes whatever way the child ended.
  if (const char* parent = std::getenv(kScratchVariable)) setenv("TMPDIR", parent, 1);
  TempFolder scratch;
  setenv(kScratchVariable, scratch.Path().c_str(), 1);
  for (const char* sub : {"drives", "config", "run"}) std::filesystem::create_directory(scratch.File(sub));
  std::filesystem::permissions(scratch.File("run"), std::filesystem::perms::owner_all);
  setenv("VEMO_DRIVE_ROOT", scratch.File("drives").c_str(), 1);
  setenv("XDG_CONFIG_HOME", scratch.File("config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", scratch.File("run").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  WarnWhenTooFullToRecord(scratch.File("drives"));
#ifdef VEMO_SANITIZER
  SendChildSanitizerReportsTo(scratch.File("sanitizer"));
#endif
  PrepareWebEngine();  // the pages under test run in the embedded browser
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  int result = RUN_ALL_TESTS();
#ifdef VEMO_SANITIZER
  if (PrintChildSanitizerReports(scratch.File("sanitizer")) > 0) result = 1;
#endif
  return result;
}
