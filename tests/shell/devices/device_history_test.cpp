// A device's history is its own. A camera "Gate" records and raises alarms, is
// renamed "Porch", and a new camera is given the name "Gate" afterwards: every
// way this console shows a history (the search by file, the day map of the
// page, a relay viewer's search by file and by day, the alarm query) shows
// each camera what it recorded and raised itself, before and after each
// moment, and nothing of the other's. Also when the clock was set back before
// the new camera was added: the time both may have written in is neither's.
#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <string>
#include <vector>

#include "alarm_map_wall/alarm/log/alarm_log_queue.h"
#include "alarm_map_wall/alarm/search/alarm_search.h"
#include "common/temp_folder.h"
#include "core/devices/dev_key_change.h"
#include "core/devices/former_names.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "records/search/rec_day_map.h"
#include "records/search/rec_file_search.h"
#include "records/search/rec_tree.h"
#include "relay/serving/relay_record_search.h"

namespace {

int64_t LocalTime(int day, int h, int mi, int s) {
  return QDateTime(QDate(2026, 3, day), QTime(h, mi, s)).toSecsSinceEpoch();
}

enum Owner { kRenamed, kNew, kNeither };

// A record file or an alarm, written at a moment under a name.
struct Row {
  const char* name;  // the folder or log name it was written under
  int day;           // of March 2026
  int hour, minute, second;
  Owner owner;           // whose it is when the new camera came after the rename
  Owner ownerClockBack;  // and when the clock was set back before it came
  std::string File() const {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d.avi", hour, minute, second);
    return text;
  }
  std::string Text() const { return std::string(name) + "/" + std::to_string(day) + "/" + File(); }
  int64_t Moment() const { return LocalTime(day, hour, minute, second); }
};

// The renamed camera gave "Gate" up on the 7th at 12:00:00; the new camera
// took it on the 7th at 14:00:00 (or, the clock set back, at 11:00:00).
const std::vector<Row> kRows = {
    {"Gate", 6, 10, 0, 0, kRenamed, kRenamed},   {"Gate", 7, 10, 59, 59, kRenamed, kRenamed},
    {"Gate", 7, 11, 30, 0, kRenamed, kNeither},  // the clock set back: the new one may have written it
    {"Gate", 7, 12, 0, 0, kRenamed, kNeither},   // the moment of the rename
    {"Gate", 7, 12, 0, 1, kNeither, kNew},       // before the new camera took the name (clock set back: after)
    {"Gate", 7, 14, 30, 0, kNew, kNew},          {"Gate", 8, 9, 0, 0, kNew, kNew},
    {"Porch", 7, 12, 10, 0, kRenamed, kRenamed}, {"Porch", 8, 8, 0, 0, kRenamed, kRenamed},
};

DevInfo Camera(const char* name, const char* ip) { return MakeDevice(1, name, ip, 0, name); }

class DeviceHistoryTest : public ::testing::TestWithParam<bool> {
 protected:
  bool ClockSetBack() const { return GetParam(); }
  Owner OwnerOf(const Row& row) const { return ClockSetBack() ? row.ownerClockBack : row.owner; }

  void SetUp() override {
    ClearFormerNames();
    g_lstDevInfo.clear();
    storage_ = tree_.Storage("d1");
    // The first camera, renamed; then the new one, given its former name.
    g_lstDevInfo.push_back(Camera("Porch", "10.0.0.1"));
    NoteKeyChange(MakeDevKeyChange({Camera("Gate", "10.0.0.1")}, {Camera("Porch", "10.0.0.1")}),
                  LocalTime(7, 12, 0, 0));
    g_lstDevInfo.push_back(Camera("Gate", "10.0.0.2"));
    NoteKeyTaken("Gate", "Gate", ClockSetBack() ? LocalTime(7, 11, 0, 0) : LocalTime(7, 14, 0, 0));
    RecSchemeInfo& scheme = tree_.AddScheme(storage_);
    scheme.lstDev.push_back(Camera("Porch", "10.0.0.1"));
    scheme.lstDev.push_back(Camera("Gate", "10.0.0.2"));

    for (const Row& row : kRows) {
      RecTree::WriteRecord(tree_.DayFolder(storage_, row.name, "Schedule", 2026, 3, row.day) + row.File(), 30);
      // Logged on its day, as the alarm panel's worker logs it.
      AlarmLogQueue::Options options;
      options.programFolder = alarms_.Path();
      const int64_t moment = row.Moment();
      options.clock = [moment] { return moment; };
      AlarmLogQueue log(options);
      log.Push(AlarmLogEntry{row.name, moment, 14, row.Text()});
      log.Save();
    }
  }
  void TearDown() override {
    ClearFormerNames();
    g_lstDevInfo.clear();
  }

  // The rows of a camera, as "name/day/file", in time order.
  std::vector<std::string> Expected(Owner owner) const {
    std::vector<Row> rows;
    for (const Row& row : kRows) {
      if (OwnerOf(row) == owner) rows.push_back(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.Moment() < b.Moment(); });
    std::vector<std::string> texts;
    for (const Row& row : rows) texts.push_back(row.Text());
    return texts;
  }

  // "name/day/file" of a found path ("...\Record\Gate\Local\Schedule\2026\3\7\120000.avi").
  static std::string RowOfPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t record = path.find("/Record/");
    const std::string device = path.substr(record + 8, path.find('/', record + 8) - record - 8);
    const size_t file = path.find_last_of('/');
    const size_t dayStart = path.find_last_of('/', file - 1);
    return device + "/" + path.substr(dayStart + 1, file - dayStart - 1) + "/" + path.substr(file + 1);
  }

  std::vector<std::string> SearchByFile(const DevInfo& dev) const {
    RecFileQuery query;
    query.start = {2026, 3, 1, 0, 0, 0};
    query.end = {2026, 3, 31, 23, 59, 59};
    std::vector<RecFileItem> items;
    EXPECT_EQ(CRecFileSearch(tree_.Schemes()).SearchLocalRecFile(dev, query, items), 0);
    std::vector<std::string> rows;
    for (const RecFileItem& item : items) rows.push_back(RowOfPath(item.strFilePath));
    return rows;
  }

  std::vector<std::string> PeerSearchByFile(const DevInfo& dev) const {
    PeerRecordSearch search;
    search.ip = FixedText(dev.IPAddr);
    search.start = {2026, 3, 1, 0, 0, 0};
    search.end = {2026, 3, 31, 23, 59, 59};
    std::vector<std::string> rows;
    for (const RecFileItem& item : SearchLocalRecords(tree_.Schemes(), search))
      rows.push_back(RowOfPath(item.strFilePath));
    return rows;
  }

  // The day maps of the 6th to the 8th: the files listed and the minutes marked.
  std::vector<std::string> DayMaps(const DevInfo& dev, bool byAddress) const {
    std::vector<std::string> rows;
    for (int day = 6; day <= 8; ++day) {
      RecDayInfo info;
      CopyFixedText(info.szDevIp, dev.IPAddr);
      info.wYear = 2026;
      info.wMonth = 3;
      info.byDay = static_cast<BYTE>(day);
      ResetDayMap(info.szDayMap);
      CRecDayMapBuilder builder(tree_.Schemes());
      if (byAddress) {
        builder.SearchLocalRecByDate(&info, 0);
      } else {
        builder.SearchLocalRecByDevice(&info, dev);
      }
      std::vector<std::string> listed;
      for (const RecDayFile& file : info.lstFile) {
        listed.push_back(RowOfPath(file.strFilePath));
        EXPECT_EQ(info.szDayMap[file.nStartSecond / 60], kDayMapSchedule) << listed.back();
      }
      // No minute is marked but those of the files listed.
      int marked = 0;
      for (int minute = 0; minute < kDayMinutes; ++minute) marked += info.szDayMap[minute] == kDayMapSchedule;
      EXPECT_EQ(marked, static_cast<int>(listed.size())) << "day " << day;
      std::sort(listed.begin(), listed.end(), [&](const std::string& a, const std::string& b) {
        return a.substr(a.find_last_of('/')) < b.substr(b.find_last_of('/'));
      });
      rows.insert(rows.end(), listed.begin(), listed.end());
    }
    return rows;
  }

  std::vector<std::string> Alarms(const DevInfo& dev) const {
    AlarmQuery query;
    SetLocalDeviceNames(query, dev);
    query.start = LocalTime(1, 0, 0, 0);
    query.end = LocalTime(31, 23, 59, 59);
    std::vector<std::string> rows;
    for (const AlarmResult& result : SearchAlarmLogs(alarms_.Path(), query)) rows.push_back(result.AlarmInfo);
    std::sort(rows.begin(), rows.end(),
              [&](const std::string& a, const std::string& b) { return Moment(a) < Moment(b); });
    return rows;
  }
  static int64_t Moment(const std::string& text) {
    for (const Row& row : kRows) {
      if (row.Text() == text) return row.Moment();
    }
    return 0;
  }

  RecTree tree_;
  std::string storage_;
  TempFolder alarms_;
};

}  // namespace

TEST_P(DeviceHistoryTest, EachCameraIsShownWhatItRecordedAndRaisedItselfAndNothingOfTheOthers) {
  const DevInfo renamed = Camera("Porch", "10.0.0.1");
  const DevInfo fresh = Camera("Gate", "10.0.0.2");
  for (const auto& [camera, owner] : {std::pair{renamed, kRenamed}, std::pair{fresh, kNew}}) {
    SCOPED_TRACE(owner == kRenamed ? "the renamed camera" : "the new camera");
    const std::vector<std::string> expected = Expected(owner);
    EXPECT_EQ(SearchByFile(camera), expected) << "the page's search by file, in time order";
    EXPECT_EQ(PeerSearchByFile(camera), expected) << "a relay viewer's search by file";
    EXPECT_EQ(DayMaps(camera, false), expected) << "the page's day maps";
    EXPECT_EQ(DayMaps(camera, true), expected) << "a relay viewer's day maps (by address)";
    EXPECT_EQ(Alarms(camera), expected) << "the alarm query";
  }
}

INSTANTIATE_TEST_SUITE_P(, DeviceHistoryTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ClockSetBackBeforeTheNewCamera" : "InOrder";
                         });
