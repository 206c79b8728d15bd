// Snapshot file names and the manual-record folder tree.
#include <gtest/gtest.h>

#include <ctime>

#include "live/grid/capture_paths.h"
#include "platform/files/paths.h"

namespace {

// Month is 1-based here and converted to tm's 0-based field; tm_isdst = -1 lets mktime choose
// daylight saving, so the result formats back to the same local fields the expected names contain.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// An empty folder argument falls back to the program folder plus "Picture" or "Video"; the program
// folder is cleared at the end so later tests do not inherit it.
TEST(CapturePaths, FoldersDefaultUnderTheProgramFolder) {
  paths::SetProgramFolder("/opt/vemo/");
  EXPECT_EQ(capturepaths::PictureFolder(""), "/opt/vemo/Picture");
  EXPECT_EQ(capturepaths::VideoFolder(""), "/opt/vemo/Video");
  EXPECT_EQ(capturepaths::VideoFolder("E:\\Rec"), "E:\\Rec");
  paths::SetProgramFolder("");
}

TEST(CapturePaths, SnapshotFileAndRecordFolderNames) {
  const std::time_t when = LocalTime(2026, 3, 7, 9, 5, 2);
  // Trace for 9:05:02 and 42 ms: the stamp is "20260307090502" plus "042"; type 1 gives .jpg, 2
  // gives .bmp, 0 gives .yuv, and a trailing separator on the folder is not doubled.
  EXPECT_EQ(capturepaths::SnapshotFile("D:\\Pic", "Gate", 1, when, 42), "D:\\Pic\\Gate_20260307090502042.jpg");
  EXPECT_EQ(capturepaths::SnapshotFile("D:\\Pic\\", "Gate", 2, when, 7), "D:\\Pic\\Gate_20260307090502007.bmp");
  EXPECT_EQ(capturepaths::SnapshotFile("D:\\Pic\\", "Gate", 0, when, 7), "D:\\Pic\\Gate_20260307090502007.yuv");
  EXPECT_EQ(capturepaths::ManualRecordFolder("/v/Video", "Gate", when), "/v/Video\\Gate\\2026-03-07\\");
  // A picture folder that ends in "淺" (9C 5C) does not end in a separator.
  EXPECT_EQ(capturepaths::SnapshotFile("D:\\\x9C\x5C", "Gate", 1, when, 42),
            "D:\\\x9C\x5C\\Gate_20260307090502042.jpg");
}

TEST(CapturePaths, DeviceNamesBecomeOneSafeNamePart) {
  struct Case {
    const char* name;
    const char* part;
  };
  // Separators, colons and wildcard characters become underscores; a name that is empty or ".."
  // becomes "_".
  const Case cases[] = {
      {"Gate 1", "Gate 1"},
      {"192.168.1.9:ch1", "192.168.1.9_ch1"},
      {"..\\..\\etc/passwd", ".._.._etc_passwd"},
      {"a*b?c\"d<e>f|g", "a_b_c_d_e_f_g"},
      {"", "_"},
      {"..", "_"},
      {"\xc3\xc5\xbf\xda", "\xc3\xc5\xbf\xda"},  // GBK text stays whole
      {"\xb5\\", "\xb5\\"},                      // a GBK trail byte that looks like '\\' is not a separator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(capturepaths::FileNamePart(c.name), c.part);
  }
}

}  // namespace
