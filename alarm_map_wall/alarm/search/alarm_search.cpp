#include "alarm_map_wall/alarm/search/alarm_search.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "alarm_map_wall/alarm/alarm_intake.h"
#include "alarm_map_wall/alarm/log/alarm_log_format.h"
#include "alarm_map_wall/alarm/log/alarm_log_reader.h"
#include "core/devices/former_names.h"
#include "core/devices/key_history.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "platform/files/file_api.h"
#include "relay/login/relay_former_names.h"
#include "relay/login/vss_info.h"

const int kAlarmSearchKinds[kAlarmSearchKindCount] = {1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 17};

namespace {

struct DayFolder {
  int64_t date = 0;
  std::string name;
};

bool ReadInt64(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str()) return false;
  value = v;
  return true;
}

bool KindWanted(const AlarmQuery& query, const std::string& typeText) {
  const int code = std::atoi(typeText.c_str());
  if (query.all)
    return std::find(std::begin(kAlarmSearchKinds), std::end(kAlarmSearchKinds), code) != std::end(kAlarmSearchKinds);
  return std::find(query.kinds.begin(), query.kinds.end(), code) != query.kinds.end();
}

// The day folders whose date lies from firstDay to lastDay (both the starts
// of their days), in the order of their dates.
std::vector<DayFolder> DayFoldersWithin(const std::string& programFolder, int64_t firstDay, int64_t lastDay) {
  std::vector<DayFolder> days;
  fileapi::FindFiles(AlarmFolder(programFolder) + "\\*.*", [&](const fileapi::FoundEntry& entry) {
    int year = 0, month = 0, day = 0;
    if (!entry.IsDirectory() || !ParseAlarmDayName(entry.Name(), year, month, day)) return;
    const int64_t date = AlarmDayStart(year, month, day);
    if (date != -1 && date >= firstDay && date <= lastDay) days.push_back({date, entry.Name()});
  });
  std::stable_sort(days.begin(), days.end(), [](const DayFolder& a, const DayFolder& b) { return a.date < b.date; });
  return days;
}

}  // namespace

std::vector<AlarmResult> SearchAlarmLogs(const std::string& programFolder, const AlarmQuery& query) {
  std::vector<AlarmResult> results;
  const int64_t firstDay = AlarmDayStartOf(query.start);
  const int64_t lastDay = AlarmDayStartOf(query.end);
  if (query.device.empty() || firstDay == -1 || lastDay == -1) return results;
  const std::vector<DayFolder> days = DayFoldersWithin(programFolder, firstDay, lastDay);

  // The names to read each day: the former ones, each up to its moment, then the device's own.
  std::vector<FormerLogName> names = query.formerNames;
  names.push_back(FormerLogName{query.device, INT64_MAX, query.deviceFrom});
  std::vector<int64_t> firstDays;  // the day on which each name's time begins
  for (const FormerLogName& name : names) {
    firstDays.push_back(name.from == INT64_MIN ? INT64_MIN : AlarmDayStartOf(name.from));
  }
  std::vector<AlarmLogRecord> records;
  for (const DayFolder& day : days) {
    for (size_t i = 0; i < names.size(); ++i) {
      const FormerLogName& name = names[i];
      if (name.until < day.date || name.name.empty()) continue;  // the day folder came after the name went
      if (day.date < firstDays[i]) continue;                     // or before the device took it
      records.clear();
      ReadAlarmDayFile(AlarmDayFile(programFolder, day.name, name.name), records);
      for (const AlarmLogRecord& record : records) {
        int64_t time = 0;
        if (record.DevName != name.name || !ReadInt64(record.DateTime, time)) continue;
        if (time < query.start || time > query.end || time > name.until || time < name.from ||
            !KindWanted(query, record.Type)) {
          continue;
        }
        AlarmResult& result = results.emplace_back();
        CopyFixedText(result.DevName, record.DevName.c_str());
        CopyFixedText(result.DateTime, record.DateTime.c_str());
        CopyFixedText(result.Type, record.Type.c_str());
        CopyFixedText(result.AlarmInfo, record.AlarmInfo.c_str());
      }
    }
  }
  return results;
}

namespace {

// The device's log names with their times: the names it had first first, its
// DevName (as it has it now) last.
std::vector<NamedHistory> LogHistoryOf(const DevInfo& dev) {
  return HistoryOfRecord(DevKey{FixedText(dev.DevId), FixedText(dev.DevName)},
                         [](const DevKey& key) { return key.second; });
}

// The query reads `history` within its times: its last time, when it lasts
// until now and is the device's own name, as the device's, the others as
// former names.
void AddHistory(AlarmQuery& query, const NamedHistory& history) {
  for (size_t i = 0; i < history.windows.size(); ++i) {
    const HistoryWindow& window = history.windows[i];
    if (history.name == query.device && i + 1 == history.windows.size() && window.to == kHistoryLast) {
      query.deviceFrom = window.from;  // its time now
    } else {
      query.formerNames.push_back(FormerLogName{history.name, window.to, window.from});
    }
  }
}

}  // namespace

bool AlarmLogsHoldAlarmsWithin(const std::string& programFolder, const std::string& name, int64_t from, int64_t to) {
  if (name.empty() || from > to) return false;
  const int64_t firstDay = from == INT64_MIN ? INT64_MIN : AlarmDayStartOf(from);
  const int64_t lastDay = to == INT64_MAX ? INT64_MAX : AlarmDayStartOf(to);
  std::vector<AlarmLogRecord> records;
  for (const DayFolder& day : DayFoldersWithin(programFolder, firstDay, lastDay)) {
    records.clear();
    ReadAlarmDayFile(AlarmDayFile(programFolder, day.name, name), records);
    for (const AlarmLogRecord& record : records) {
      int64_t time = 0;
      if (record.DevName == name && ReadInt64(record.DateTime, time) && time >= from && time <= to) return true;
    }
  }
  return false;
}

std::vector<FormerLogName> FormerLogNamesOf(const DevInfo& dev) {
  AlarmQuery query;
  SetLocalDeviceNames(query, dev);
  return query.formerNames;
}

void SetLocalDeviceNames(AlarmQuery& query, const DevInfo& dev) {
  query.device = FixedText(dev.DevName);
  query.deviceFrom = INT64_MIN;
  query.formerNames.clear();
  for (const NamedHistory& history : LogHistoryOf(dev)) AddHistory(query, history);
}

namespace {

// Whether a local device is logged under this name, or was before a rename.
bool LocalLogName(std::string_view name) {
  for (const DevInfo& dev : g_lstDevInfo) {
    if (FixedTextView(dev.DevName) == name) return true;
    for (const FormerKey& former : FormerKeysOf(dev)) {
      if (former.devName == name) return true;
    }
  }
  return false;
}

// The relay device's log names with their times: the names it had first
// first, its name now last.
std::vector<NamedHistory> RelayLogHistoryOf(const RelayDeviceEntry& device) {
  return HistoryOfRecord(RelayRecordKey(device), RelayKeySpans(), [](const DevKey& key) {
    return RelayAlarmLogName(RelayKeyMac(key).c_str(), key.second.c_str());
  });
}

}  // namespace

void SetRelayDeviceNames(AlarmQuery& query, const RelayDeviceEntry& device) {
  const std::string mac = FixedText(device.MACAddr);
  const std::string ip = FixedText(device.IPAddr);
  const std::string name = FixedText(device.DevName);
  const std::string current = RelayAlarmLogName(mac.c_str(), name.c_str());
  query.device = current;
  query.deviceFrom = INT64_MIN;
  query.formerNames.clear();
  int atAddress = 0;
  int named = 0;
  for (const Vemo2Node& server : g_lstVssInfo) {
    for (const RelayDevice& other : server.lstRelayDevice) {
      if (other.nType == kRelayKindNode) continue;  // a relay node raises no alarms
      if (FixedTextView(other.MACAddr) == mac && FixedTextView(other.IPAddr) == ip) ++atAddress;
      if (FixedTextView(other.DevName) == name) ++named;
    }
  }
  const std::vector<NamedHistory> histories = RelayLogHistoryOf(device);
  char key[260] = {};
  CopyFixedText(key, (mac + "_" + ip).c_str());
  if (!mac.empty() && !ip.empty() && atAddress <= 1 && key != current) query.formerNames.push_back({key, INT64_MAX});
  if (!name.empty() && named <= 1 && name != current && name != key && !LocalLogName(name)) {
    // Within the times its name was its own: before it took it, the name was another's.
    for (const NamedHistory& history : histories) {
      if (history.name != current) continue;
      for (const HistoryWindow& window : history.windows) query.formerNames.push_back({name, window.to, window.from});
    }
  }
  // The names its server gave it, each within its time, and its own.
  for (const NamedHistory& history : histories) AddHistory(query, history);
}

std::string RelayAlarmShownName(const std::string& logName, const RelayDeviceEntry& device,
                                const std::string& serverName) {
  const std::string mac = FixedText(device.MACAddr);
  const std::string name = FixedText(device.DevName);
  std::string shown = logName;  // an earlier version's name alone
  if (!mac.empty() && logName.size() > mac.size() && logName.compare(0, mac.size() + 1, mac + "_") == 0) {
    shown = logName.substr(mac.size() + 1);
    // An earlier version's "MAC_IP" holds no name.
    if (shown == FixedTextView(device.IPAddr)) shown = name;
  }
  return RelayAlarmRowName(shown, serverName);
}
