// The rules of the record tree for its readers (the search by file, the day
// map, and with them a peer's searches): no symbolic link below "Record" is
// followed, a device whose name is no folder name (".", "..", a separator) is
// skipped, and a GBK name whose second byte is 0x5C is a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/text/fixed_text.h"
#include "records/search/rec_day_map.h"
#include "records/search/rec_file_search.h"
#include "records/search/rec_folder_tree.h"
#include "records/search/rec_tree.h"

namespace fs = std::filesystem;

namespace {

RecFileQuery WholeDay() {
  RecFileQuery query;
  query.start = {2026, 3, 7, 0, 0, 0};
  query.end = {2026, 3, 7, 23, 59, 59};
  query.nMediaType = -1;
  return query;
}

std::vector<std::string> Searched(const RecTree& tree, const DevInfo& dev) {
  std::vector<RecFileItem> items;
  CRecFileSearch(tree.Schemes()).SearchLocalRecFile(dev, WholeDay(), items);
  std::vector<std::string> names;
  for (const RecFileItem& item : items) names.push_back(item.strFilePath.substr(item.strFilePath.size() - 10));
  return names;
}

// The day's files as the day map lists them: by device, and by address (a peer's by-date search).
std::vector<std::string> Mapped(const RecTree& tree, const DevInfo& dev, bool byAddress) {
  RecDayInfo day;
  CopyFixedText(day.szDevIp, dev.IPAddr);
  day.wYear = 2026;
  day.wMonth = 3;
  day.byDay = 7;
  ResetDayMap(day.szDayMap);
  CRecDayMapBuilder builder(tree.Schemes());
  if (byAddress) {
    builder.SearchLocalRecByDate(&day, 0);
  } else {
    builder.SearchLocalRecByDevice(&day, dev);
  }
  std::vector<std::string> names;
  for (const RecDayFile& file : day.lstFile) names.push_back(file.strFilePath.substr(file.strFilePath.size() - 10));
  if (names.empty()) {
    EXPECT_FALSE(DayMapHasRecords(day.szDayMap));
  }
  return names;
}

// Every reader finds exactly `expected` for the device.
void ExpectReaders(const RecTree& tree, const DevInfo& dev, const std::vector<std::string>& expected) {
  EXPECT_EQ(Searched(tree, dev), expected) << "search by file";
  EXPECT_EQ(Mapped(tree, dev, false), expected) << "day map of the device";
  EXPECT_EQ(Mapped(tree, dev, true), expected) << "day map of the address";
}

TEST(RecTreeRules, ReadersNeverFollowALinkBelowRecord) {
  RecTree tree;
  const std::string store = tree.Storage("store");
  // Outside the tree: folders shaped like the tree's, each with a canary record.
  const std::string outside = tree.Storage("outside");
  RecTree::WriteRecord(tree.DayFolder(outside, "cam", "Schedule", 2026, 3, 7) + "100000.avi", 60);
  fs::create_directories(outside + "/day");
  RecTree::WriteRecord(outside + "/day/110000.avi", 60);

  // A device folder that is a link.
  fs::create_directories(store + "/Record");
  fs::create_directory_symlink(outside + "/Record/cam", store + "/Record/linked");
  // A day folder that is a link.
  fs::create_directories(store + "/Record/dayl/Local/Schedule/2026/3");
  fs::create_directory_symlink(outside + "/day", store + "/Record/dayl/Local/Schedule/2026/3/7");
  // A file that is a link, beside a real file.
  const std::string day = tree.DayFolder(store, "filel", "Schedule", 2026, 3, 7);
  RecTree::WriteRecord(day + "120000.avi", 60);
  fs::create_symlink(outside + "/day/110000.avi", day + "110000.avi");
  // A storage path that is itself a link, to a folder with a real tree.
  const std::string disk = tree.Storage("disk");
  RecTree::WriteRecord(tree.DayFolder(disk, "ondisk", "Schedule", 2026, 3, 7) + "130000.avi", 60);
  fs::create_directory_symlink(disk, tree.Storage("storelink"));

  RecSchemeInfo& first = tree.AddScheme(store);
  RecSchemeInfo& second = tree.AddScheme(tree.Storage("storelink"));
  const DevInfo linked = MakeDevice(1, "linked", "10.0.0.1");
  const DevInfo dayLinked = MakeDevice(1, "dayl", "10.0.0.2");
  const DevInfo fileLinked = MakeDevice(1, "filel", "10.0.0.3");
  const DevInfo onDisk = MakeDevice(1, "ondisk", "10.0.0.4");
  for (const DevInfo& dev : {linked, dayLinked, fileLinked}) first.lstDev.push_back(dev);
  second.lstDev.push_back(onDisk);

  ExpectReaders(tree, linked, {});
  ExpectReaders(tree, dayLinked, {});
  ExpectReaders(tree, fileLinked, {"120000.avi"});
  ExpectReaders(tree, onDisk, {"130000.avi"});
}

// A device named "." or "..", or with a separator in its name, would reach
// folders beside "Record" or above it: no reader goes there.
TEST(RecTreeRules, DeviceNamesThatAreNoFolderNamesAreSkipped) {
  RecTree tree;
  const std::string store = tree.Storage("store");
  // Where "Record\..\", "Record\.\" and "Record\x\..\..\" lead.
  RecTree::WriteRecord(tree.DayFolder(store, "..", "Schedule", 2026, 3, 7) + "100000.avi", 60);
  RecTree::WriteRecord(tree.DayFolder(store, ".", "Schedule", 2026, 3, 7) + "110000.avi", 60);
  fs::create_directories(store + "/Record/x");
  RecTree::WriteRecord(tree.DayFolder(store + "/other", "..", "Schedule", 2026, 3, 7) + "120000.avi", 60);
  RecSchemeInfo& scheme = tree.AddScheme(store);
  const char* names[] = {"..", ".", "x\\..\\..", "../other/Record/..", "x/.."};
  for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
    const std::string ip = "10.0.0." + std::to_string(i + 1);
    scheme.lstDev.push_back(MakeDevice(1, names[i], ip.c_str()));
  }
  for (const DevInfo& dev : scheme.lstDev) {
    SCOPED_TRACE(dev.DevName);
    EXPECT_EQ(RecDeviceFolderName(dev), "");
    ExpectReaders(tree, dev, {});
  }
  // An NVR channel's folder is "DevId-DevName": a separator in either part counts.
  EXPECT_EQ(RecDeviceFolderName(MakeDevice(4, "Cam1", "10.0.0.9", 1, "..\\x")), "");
  EXPECT_EQ(RecDeviceFolderName(MakeDevice(4, "Cam1", "10.0.0.9", 1, "..")), "..-Cam1");
}

// "淺水" (9C 5C CB AE) and "乗水" (81 5C CB AE): the second byte of their first
// character is 0x5C. Each finds its own folder, and only that.
TEST(RecTreeRules, GbkNamesWithABackslashByteFindTheirOwnFolders) {
  RecTree tree;
  const std::string store = tree.Storage("store");
  RecTree::WriteRecord(tree.DayFolder(store, "淺水", "Schedule", 2026, 3, 7) + "100000.avi", 60);
  RecTree::WriteRecord(tree.DayFolder(store, "乗水", "Motion", 2026, 3, 7) + "110000.avi", 120);
  RecTree::WriteRecord(tree.DayFolder(store, "\xEF\xBF\xBD/水", "Schedule", 2026, 3, 7) + "120000.avi", 60);
  RecSchemeInfo& scheme = tree.AddScheme(store);
  const DevInfo shallow = MakeDevice(1, "\x9C\x5C\xCB\xAE", "10.0.0.1");
  const DevInfo ride = MakeDevice(1, "\x81\x5C\xCB\xAE", "10.0.0.2");
  scheme.lstDev.push_back(shallow);
  scheme.lstDev.push_back(ride);
  ExpectReaders(tree, shallow, {"100000.avi"});
  ExpectReaders(tree, ride, {"110000.avi"});
  EXPECT_EQ(RecDeviceFolderName(shallow), "\x9C\x5C\xCB\xAE");
}

}  // namespace
