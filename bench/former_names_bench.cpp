// What a device renamed N times costs (N = 100,000 by default), on the worker
// thread that runs each search now (the screen's thread only posts it):
//   former_names_bench [N]
// In a temporary folder: a camera with N former names, three of which (and
// its own name) hold a record file and an alarm of one day; one scheme that
// records it. Prints the median of 5 runs (client log off) of:
//   list read      ReadFormerNames of the N entries (as DevInfo.xml is read)
//   history        the camera's names and times (HistoryOfRecord)
//   by file        the search by file of that day
//   day map        the day map of that day
//   alarm query    the alarm query of that day
//   trim           the check of the N names for anything left of their time
//                  (all but three hold nothing), and their drop
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "alarm_map_wall/alarm/log/alarm_log_queue.h"
#include "alarm_map_wall/alarm/search/alarm_search.h"
#include "core/devices/former_names.h"
#include "core/devices/key_history.h"
#include "core/stores/rec_scheme.h"
#include "core/text/fixed_text.h"
#include "median_time.h"
#include "records/search/rec_day_map.h"
#include "records/search/rec_file_search.h"
#include "records/search/rec_folder_tree.h"
#include "shell/devices/former_names_trim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const fs::path root = fs::temp_directory_path() / ("former-names-bench-" + std::to_string(::getpid()));
  fs::create_directories(root / "Alarm");
  const std::string storage = root.string() + "/store";
  const int64_t noon = 1767268800;  // 2026-01-01 12:00 UTC
  struct tm day {};
  const time_t t = noon;
  localtime_r(&t, &day);
  const std::string date =
      std::to_string(day.tm_year + 1900) + "/" + std::to_string(day.tm_mon + 1) + "/" + std::to_string(day.tm_mday);

  std::string list = "<FormerNameList>";
  for (int i = 0; i < n; ++i) {
    list += "<FormerName><DevId>Cam</DevId><DevName>Cam</DevName><FormerDevId>old-" + std::to_string(i) +
            "</FormerDevId><FormerDevName>old-" + std::to_string(i) + "</FormerDevName><Until>" +
            std::to_string(noon + i) + "</Until><UntilSeq>" + std::to_string(i + 1) + "</UntilSeq></FormerName>";
  }
  list += "</FormerNameList>";
  TiXmlDocument doc;
  doc.Parse(list.c_str());

  AlarmLogQueue::Options options;
  options.programFolder = root.string() + "/";
  options.clock = [noon] { return noon; };
  AlarmLogQueue log(options);
  for (const std::string& name : {std::string("old-7"), std::string("old-500"),
                                  std::string("old-" + std::to_string(n - 1)), std::string("Cam")}) {
    const fs::path folder = fs::path(storage) / "Record" / name / "Local" / "Schedule" / date;
    fs::create_directories(folder);
    std::ofstream(folder / "100000.avi") << "x";
    log.Push(AlarmLogEntry{name, noon - 3600, 14, "m"});
  }
  log.Save();

  DevInfo cam;
  cam.DevType = 1;
  CopyFixedText(cam.DevId, "Cam");
  CopyFixedText(cam.DevName, "Cam");
  CopyFixedText(cam.IPAddr, "10.0.0.1");
  RecSchemeInfo scheme;
  CopyFixedText(scheme.StoragePath1, storage.c_str());
  scheme.lstDev.push_back(cam);
  const std::list<RecSchemeInfo*> schemes{&scheme};

  const double read = MedianMs(kRuns, [&] { ReadFormerNames(doc.RootElement(), {{"Cam", "Cam"}}); });
  size_t names = 0;
  const double history = MedianMs(kRuns, [&] {
    names = HistoryOfRecord({"Cam", "Cam"}, [](const DevKey& key) { return key.second; }).size();
  });
  size_t files = 0;
  const double byFile = MedianMs(kRuns, [&] {
    RecFileQuery query;
    query.start = {day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, 0, 0, 0};
    query.end = {day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, 23, 59, 59};
    std::vector<RecFileItem> items;
    CRecFileSearch(schemes).SearchLocalRecFile(cam, query, items);
    files = items.size();
  });
  size_t dayFiles = 0;
  const double dayMap = MedianMs(kRuns, [&] {
    RecDayInfo info;
    info.wYear = static_cast<WORD>(day.tm_year + 1900);
    info.wMonth = static_cast<WORD>(day.tm_mon + 1);
    info.byDay = static_cast<BYTE>(day.tm_mday);
    ResetDayMap(info.szDayMap);
    CRecDayMapBuilder(schemes).SearchLocalRecByDevice(&info, cam);
    dayFiles = info.lstFile.size();
  });
  size_t alarms = 0;
  const double alarmQuery = MedianMs(kRuns, [&] {
    AlarmQuery query;
    SetLocalDeviceNames(query, cam);
    query.start = noon - 12 * 3600;
    query.end = noon + 11 * 3600;
    alarms = SearchAlarmLogs(options.programFolder, query).size();
  });
  size_t kept = 0;
  const double trim = MedianMs(kRuns, [&] {
    ReadFormerNames(doc.RootElement(), {{"Cam", "Cam"}});
    DropFormerKeys(FormerKeysWithoutHistory(FormerKeysToCheck(), {storage}, options.programFolder));
    kept = KeySpans().size();
  });

  std::printf("%d former names of one camera (median of %d runs)\n", n, kRuns);
  std::printf("  list read     %9.1f ms\n", read);
  std::printf("  history       %9.1f ms  (%zu names)\n", history, names);
  std::printf("  by file       %9.1f ms  (%zu files)\n", byFile, files);
  std::printf("  day map       %9.1f ms  (%zu files)\n", dayMap, dayFiles);
  std::printf("  alarm query   %9.1f ms  (%zu alarms)\n", alarmQuery, alarms);
  std::printf("  trim          %9.1f ms  (%zu former names kept)\n", trim, kept);
  fs::remove_all(root);
  return 0;
}
