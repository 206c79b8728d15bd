// A renamed device's recordings stay in the folders of the names it had: the
// search by file, the day map (by the device and by its address, as a relay
// peer asks) and the housekeeping find them there, each folder up to the
// moment its name went (later files there are a newer device's of that name).
#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <string>
#include <vector>

#include "core/devices/dev_key_change.h"
#include "core/devices/former_names.h"
#include "core/text/fixed_text.h"
#include "records/recording/record_days.h"
#include "records/search/rec_day_map.h"
#include "records/search/rec_file_search.h"
#include "records/search/rec_folder_tree.h"
#include "records/search/rec_tree.h"

namespace {

int64_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

DevInfo Camera(const char* name) {
  DevInfo dev = MakeDevice(1, name, "10.0.0.1", 0, name);
  return dev;
}

// The file names found, each with its device folder ("Gate/100000.avi").
std::vector<std::string> Found(const std::vector<RecFileItem>& items) {
  std::vector<std::string> names;
  for (const RecFileItem& item : items) {
    std::string path = item.strFilePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t record = path.find("/Record/");
    const std::string device = path.substr(record + 8, path.find('/', record + 8) - record - 8);
    names.push_back(device + "/" + path.substr(path.find_last_of('/') + 1));
  }
  return names;
}

class RenamedDeviceHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFormerNames();
    storage_ = tree_.Storage("d1");
    // "Gate" recorded until 2026-03-07 12:00:00, then was renamed "Porch"; later
    // a new camera took the name "Gate" and records there too.
    gateUntil_ = LocalTime(2026, 3, 7, 12, 0, 0);
    NoteKeyChange(MakeDevKeyChange({Camera("Gate")}, {Camera("Porch")}), gateUntil_);
    Record("Gate", "Schedule", 6, "100000.avi", 60);
    Record("Gate", "Motion", 7, "110000.avi", 120);
    Record("Gate", "Schedule", 7, "120000.avi", 60);  // at the moment of the rename: the porch's
    Record("Gate", "Schedule", 7, "130000.avi", 60);  // the new gate's
    Record("Gate", "Schedule", 8, "090000.avi", 60);  // the new gate's
    Record("Porch", "Schedule", 7, "121000.avi", 60);
    Record("Porch", "Schedule", 8, "080000.avi", 60);
    RecSchemeInfo& scheme = tree_.AddScheme(storage_);
    scheme.lstDev.push_back(Camera("Porch"));
    scheme.lstDev.push_back(Camera("Yard"));
  }
  void TearDown() override { ClearFormerNames(); }

  void Record(const char* device, const char* kind, int day, const char* name, int seconds) {
    RecTree::WriteRecord(tree_.DayFolder(storage_, device, kind, 2026, 3, day) + name, seconds);
  }
  std::vector<std::string> SearchFiles(const DevInfo& dev, RecSearchTime start, RecSearchTime end) {
    RecFileQuery query;
    query.start = start;
    query.end = end;
    std::vector<RecFileItem> items;
    EXPECT_EQ(CRecFileSearch(tree_.Schemes()).SearchLocalRecFile(dev, query, items), 0);
    return Found(items);
  }

  RecTree tree_;
  std::string storage_;
  int64_t gateUntil_ = 0;
};

}  // namespace

TEST_F(RenamedDeviceHistoryTest, TheSearchByFileFindsWhatWasRecordedUnderTheFormerNameUntilTheRename) {
  EXPECT_EQ(
      RecDeviceFolders(Camera("Porch")),
      (std::vector<RecDeviceFolder>{{"Gate", gateUntil_, kRecFolderFirst}, {"Porch", kRecFolderNow, kRecFolderFirst}}));
  EXPECT_EQ(SearchFiles(Camera("Porch"), {2026, 3, 1, 0, 0, 0}, {2026, 3, 31, 23, 59, 59}),
            (std::vector<std::string>{"Gate/100000.avi", "Gate/110000.avi", "Gate/120000.avi", "Porch/121000.avi",
                                      "Porch/080000.avi"}));
  // A span that ends before the rename, and one that starts after it.
  EXPECT_EQ(SearchFiles(Camera("Porch"), {2026, 3, 6, 0, 0, 0}, {2026, 3, 7, 11, 0, 0}),
            (std::vector<std::string>{"Gate/100000.avi", "Gate/110000.avi"}));
  EXPECT_EQ(SearchFiles(Camera("Porch"), {2026, 3, 7, 12, 0, 1}, {2026, 3, 8, 23, 0, 0}),
            (std::vector<std::string>{"Porch/121000.avi", "Porch/080000.avi"}));
  // Another device has no such past.
  EXPECT_TRUE(SearchFiles(Camera("Yard"), {2026, 3, 1, 0, 0, 0}, {2026, 3, 31, 23, 59, 59}).empty());
}

TEST_F(RenamedDeviceHistoryTest, TheDayMapOfTheDeviceAndOfItsAddressHoldsTheFormerFolders) {
  for (bool byAddress : {false, true}) {
    SCOPED_TRACE(byAddress ? "a relay peer's day, by the device's address" : "the page's day, by the device");
    RecDayInfo day;
    CopyFixedText(day.szDevIp, "10.0.0.1");
    day.wYear = 2026;
    day.wMonth = 3;
    day.byDay = 7;
    ResetDayMap(day.szDayMap);
    CRecDayMapBuilder builder(tree_.Schemes());
    if (byAddress) {
      builder.SearchLocalRecByDate(&day, 0);
    } else {
      builder.SearchLocalRecByDevice(&day, Camera("Porch"));
    }
    const std::string map(day.szDayMap, kDayMinutes);
    EXPECT_EQ(map.substr(660, 2), "BB") << "the motion file of the former name";
    EXPECT_EQ(map[720], 'A') << "the file written at the moment of the rename";
    EXPECT_EQ(map[730], 'A');
    EXPECT_EQ(map[780], 'C') << "the new gate's file is not the porch's";
    std::vector<std::string> files;
    for (const RecDayFile& file : day.lstFile)
      files.push_back(file.strFilePath.substr(file.strFilePath.find_last_of("\\/") + 1));
    EXPECT_EQ(files, (std::vector<std::string>{"110000.avi", "120000.avi", "121000.avi"}));
  }
}

// An overwrite scheme's housekeeping frees the oldest day of the device's
// folders, its former ones too: they would fill the disk otherwise.
TEST_F(RenamedDeviceHistoryTest, TheHousekeepingSeesTheFormerFoldersAsTheDevicesOwn) {
  const RecDate oldest = recorddays::FindOldestDayInPath(*tree_.Schemes().front(), storage_, RecDate::None());
  EXPECT_EQ(oldest.year, 2026);
  EXPECT_EQ(oldest.month, 3);
  EXPECT_EQ(oldest.day, 6);
}
