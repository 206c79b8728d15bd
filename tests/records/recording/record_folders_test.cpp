// The record folder tree's names and the folder maker, and the small rules of
// the recording: stream addresses, the storage switch table, relay channels.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "common/temp_folder.h"
#include "core/devices/dev_info.h"
#include "pelk/pelk.h"
#include "platform/files/file_api.h"
#include "records/recording/rec_scheme_rules.h"
#include "records/recording/rec_stream_address.h"
#include "records/recording/record_folders.h"
#include "records/search/rec_folder_tree.h"

namespace {

// Only the type, visit mode, name and id are set; every other field keeps its DevInfo default.
DevInfo Device(int devType, const char* name, const char* id = "", int visitMode = 0) {
  DevInfo dev;
  dev.DevType = devType;
  dev.VisitMod = visitMode;
  std::snprintf(dev.DevName, sizeof dev.DevName, "%s", name);
  std::snprintf(dev.DevId, sizeof dev.DevId, "%s", id);
  return dev;
}

}  // namespace

// The layout is storage path, then Record, device, Local, kind, year, month, day, each followed by
// a backslash, with month and day unpadded (3 and 7).
TEST(RecordFolders, DayFolderNamesFollowTheTree) {
  // One separator after the storage path, whichever way the path ends.
  EXPECT_EQ(RecordDayFolder("D:\\", "Cam1", "Schedule", 2026, 3, 7), "D:\\Record\\Cam1\\Local\\Schedule\\2026\\3\\7\\");
  EXPECT_EQ(RecordDayFolder("E:\\Video\\", "Cam1", "IO", 2026, 3, 7),
            "E:\\Video\\Record\\Cam1\\Local\\IO\\2026\\3\\7\\");
  // Even after a path ending in '/', the tree below it uses backslashes.
  EXPECT_EQ(RecordDayFolder("/srv/video/", "Cam1", "Motion", 2026, 3, 7),
            "/srv/video/Record\\Cam1\\Local\\Motion\\2026\\3\\7\\");
  // Device type 4 prefixes the id with a dash; type 1 uses the name alone.
  EXPECT_EQ(RecDeviceFolderName(Device(4, "Cam1", "NVR01")), "NVR01-Cam1");
  EXPECT_EQ(RecDeviceFolderName(Device(1, "Cam1", "NVR01")), "Cam1");
  EXPECT_STREQ(RecordKindWord(0), "Schedule");
  EXPECT_STREQ(RecordKindWord(1), "Motion");
  EXPECT_STREQ(RecordKindWord(2), "IO");
  // Only kinds 0 to 2 have a word.
  EXPECT_EQ(RecordKindWord(3), nullptr);
  // Names that would leave the tree have no folder; a GBK character whose
  // second byte is 0x5C is no separator.
  for (const char* bad : {"", ".", "..", "a\\b", "../x", "a/b"}) {
    // The empty name, "." and "..", or any name with either slash, all give an empty folder name.
    EXPECT_EQ(RecDeviceFolderName(Device(1, bad)), "") << bad;
  }
  EXPECT_EQ(RecDeviceFolderName(Device(1,
                                       "\xD5\x5C"
                                       "1")),
            "\xD5\x5C"
            "1");
}

TEST(RecordFolders, CreateRecordFolderMakesEveryMissingLevel) {
  TempFolder temp;
  const std::string root = temp.Path() + "drive";
  // The root must already exist; CreateRecordFolder only adds levels below it.
  ASSERT_TRUE(fileapi::MakeDirectory(root));
  // Two new levels below an existing folder, given with a trailing backslash.
  EXPECT_TRUE(CreateRecordFolder(root + "\\one\\two\\"));
  // The same folder is checked with '/' separators, so the backslash form must land on the real
  // directory.
  EXPECT_TRUE(fileapi::IsDirectory(root + "/one/two"));
  EXPECT_TRUE(CreateRecordFolder(root + "\\one\\two"));  // exists: true, nothing made
  // A file in the way, and texts too short to name a folder.
  std::ofstream(root + "/file").put('x');
  // A regular file on the way makes the whole call fail.
  EXPECT_FALSE(CreateRecordFolder(root + "\\file\\sub"));
  EXPECT_FALSE(CreateRecordFolder(""));
  EXPECT_FALSE(CreateRecordFolder("x"));
  EXPECT_FALSE(CreateRecordFolder("relative"));  // no parent to make it in
}

TEST(RecordStreamAddress, FollowsDeviceTypeVisitModeAndKind) {
  struct Case {
    int devType;
    int visitMode;
    const char* resolution;
    int kind;
    const char* url;  // or the path when opened by host
    bool byHost;
  } cases[] = {
      {1, 0, "", 1, "rtsp://192.168.1.10:554/mpeg4", false},
      {1, 0, "", 0, "rtsp://192.168.1.10:554/mpeg4cif", false},
      {1, 1, "", 0, "vmq://192.168.1.10:554/mpeg4cif", false},
      {1, 2, "", 1, "mpeg4", true},
      {0, 0, "cif", 1, "rtsp://192.168.1.10:554/h264cif", false},
      {0, 0, "cif", 0, "rtsp://192.168.1.10:554/h264cif", false},
      {0, 0, "D1", 0, "rtsp://192.168.1.10:554/h264-D1", false},
      {0, 1, "D1", 1, "vmq://192.168.1.10:554/h264-D1", false},
      {0, 2, "cif", 1, "h264cif", true},
      {2, 0, "", 1, "", false},
  };
  // Type 1 picks mpeg4 or mpeg4cif by kind. Type 0 picks by resolution alone, so cif gives h264cif
  // for both kinds and D1 gives h264-D1. Visit mode 1 swaps the rtsp scheme for vmq, visit mode 2
  // opens by host with only the path, and type 2 has no address.
  for (const Case& c : cases) {
    DevInfo dev = Device(c.devType, "Cam", "", c.visitMode);
    std::snprintf(dev.IPAddr, sizeof dev.IPAddr, "192.168.1.10");
    std::snprintf(dev.Resolution, sizeof dev.Resolution, "%s", c.resolution);
    std::snprintf(dev.DevSN, sizeof dev.DevSN, "cam.example");
    dev.VideoPort = 554;
    const RecStreamOpen open = RecordStreamOpen(dev, dev, c.kind);
    EXPECT_EQ(open.byHost, c.byHost) << c.url;
    // Only the field that matters for the mode is compared: path when opened by host, else the
    // URL.
    EXPECT_EQ(c.byHost ? open.path : open.url, c.url);
    if (c.byHost) {
      // The host comes from DevSN.
      EXPECT_EQ(open.host, "cam.example");
    }
  }
  DevInfo nvr = Device(4, "Cam3", "NVR01", 2);
  std::snprintf(nvr.IPAddr, sizeof nvr.IPAddr, "192.168.1.20");
  nvr.VideoPort = 554;
  nvr.CurNVRChannel = 3;
  // Type 4 in visit mode 2 still gets a full vmq URL rather than a by-host open, with the NVR
  // channel appended after a dash.
  EXPECT_EQ(RecordStreamOpen(nvr, nvr, 0).url, "vmq://192.168.1.20:554/mpeg4cif-3");
  EXPECT_EQ(RecordStreamOpen(nvr, nvr, 1).url, "vmq://192.168.1.20:554/mpeg4-3");
  // An address of any length is kept whole (no fixed buffer cuts it).
  DevInfo far = Device(1, "Far");
  // Every byte but the terminator is 'h', giving the longest address the field can hold.
  std::memset(far.IPAddr, 'h', sizeof far.IPAddr - 1);
  far.VideoPort = 8554;
  const std::string url = RecordStreamOpen(far, far, 1).url;
  EXPECT_EQ(url, "rtsp://" + std::string(sizeof far.IPAddr - 1, 'h') + ":8554/mpeg4");
}

TEST(RecSchemeRules, StorageSwitchTable) {
  struct Case {
    int current;
    bool has1, has2, has3;
    int storageScheme;
    bool stop;
    int target;
  } cases[] = {
      {1, true, false, false, 0, true, 0},  {1, true, false, false, 1, false, 0}, {1, true, false, true, 0, false, 3},
      {1, true, true, true, 0, false, 2},   {2, true, true, false, 0, true, 0},   {2, true, true, false, 1, false, 1},
      {2, false, true, false, 1, false, 0}, {2, true, true, true, 0, false, 3},   {3, true, true, true, 0, true, 0},
      {3, true, true, true, 1, false, 1},   {3, false, true, true, 1, false, 2},  {3, false, false, true, 1, false, 0},
  };
  // Each row gives the current storage slot, which of the three paths exist, and the storage
  // scheme. With scheme 0, being on the last existing path means stop: from 1 with only path 1, or
  // from 3. Scheme 1 wraps round instead, from 3 to 1, or to 2 when path 1 is missing. Target 0
  // without stop means there is no other path, and a missing path is skipped (1 goes to 3 when 2
  // is absent).
  for (const Case& c : cases) {
    const recrules::StorageDecision d =
        recrules::DecideStorageSwitch(c.current, c.has1, c.has2, c.has3, c.storageScheme);
    // The streamed fields name the failing row, since the table has no labels.
    EXPECT_EQ(d.stop, c.stop) << c.current << c.has1 << c.has2 << c.has3 << c.storageScheme;
    EXPECT_EQ(d.target, c.target) << c.current << c.has1 << c.has2 << c.has3 << c.storageScheme;
  }
}

TEST(RecSchemeRules, ReportChannelIsTheNumberAfterTheLastDashOrACamerasTag) {
  struct Case {
    int devType;
    const char* name;
    long channel;
  } cases[] = {{0, "Server-3", 3},
               {4, "NVR-A-12", 12},
               {4, "7", 7},
               {0, "Server-x", 0},
               {1, "Cam-5", static_cast<long>(Pelk_DeviceTag("Cam-5"))},
               {4, "Cam1", 0}};
  // The number after the last dash counts, and a bare number is taken whole. A non-numeric tail,
  // or a type 4 name with no dash, gives 0. Type 1 uses Pelk_DeviceTag of the name instead.
  for (const Case& c : cases) EXPECT_EQ(recrules::ReportChannel(Device(c.devType, c.name)), c.channel) << c.name;
}
