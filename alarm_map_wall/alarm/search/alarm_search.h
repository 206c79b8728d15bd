// The alarm log search: one device's alarms of a span of time and of chosen
// kinds, read back from the day files (alarm_log_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DevInfo;
struct RelayDeviceEntry;

// One alarm found: the log's four attribute texts, each cut to its field with
// its terminating zero (376 bytes).
struct AlarmResult {
  char DevName[256] = {};
  char DateTime[50] = {};
  char Type[20] = {};
  char AlarmInfo[50] = {};
};
static_assert(sizeof(AlarmResult) == 376);

// The kinds the search page offers: codes 1 to 8 and 12 to 17 (device on and
// offline, storage, video lost and blocked, motion, alarm inputs, free space).
constexpr int kAlarmSearchKindCount = 14;
extern const int kAlarmSearchKinds[kAlarmSearchKindCount];

// A log name a device's alarms were logged under before it was renamed, and
// the moment (seconds since 1970) it stopped being its name: later alarms of
// that name are another device's; and, when another device had the name
// before, the moment it took it: earlier alarms of that name are that one's.
struct FormerLogName {
  std::string name;
  int64_t until = 0;
  int64_t from = INT64_MIN;
};

struct AlarmQuery {
  std::string device;                      // the log name searched for: as the alarm panel logs it
  int64_t deviceFrom = INT64_MIN;          // its alarms from then on are the device's (it took the name then)
  std::vector<FormerLogName> formerNames;  // and the names it was logged under before
  int64_t start = 0;                       // seconds since 1970, both inclusive
  int64_t end = 0;
  bool all = true;         // every kind of kAlarmSearchKinds
  std::vector<int> kinds;  // the chosen codes when not `all`
};

// The names a local device's alarms were logged under before it was renamed
// (its former DevNames, former_names.h), the one it gave up first first, each
// within the time it was the device's (key_history.h); its own name too when
// it had it at an earlier time apart.
std::vector<FormerLogName> FormerLogNamesOf(const DevInfo& dev);
// A query of a local device's alarms: under its DevName from the moment it
// took it, and under the names it had before, each within its time.
void SetLocalDeviceNames(AlarmQuery& query, const DevInfo& dev);

// A query of a relay device's alarms: under "MAC_name" (its server's MAC and
// its name there) within the times the name was its own (from the moment it
// took it when another device of its server had it before: its rename, or
// the first list that showed it), and under "MAC_name" of each name its
// server gave it before a rename this client was told of, each within its
// time (relay_former_names.h, key_history.h). Then under the names earlier
// versions of this program logged it under: "MAC_IP" (its key), and its name
// alone within the times of its name; each only where it holds no other
// device's alarms: "MAC_IP" when no other device of the logged-in servers has
// that MAC and address, the name when no other of their devices has it and no
// local device has or had it. What one log mixed cannot be told apart
// afterwards; what it did not mix stays found.
void SetRelayDeviceNames(AlarmQuery& query, const RelayDeviceEntry& device);

// What the alarm query shows of a relay device's alarm found under
// `logName`: "name (server)" with the name the device had at its server when
// the alarm was logged ("MAC_name"), or its name now for a log of an earlier
// version, which did not keep it ("MAC_IP", or the name alone).
std::string RelayAlarmShownName(const std::string& logName, const RelayDeviceEntry& device,
                                const std::string& serverName);

// Searches the day folders of "<program folder>Alarm" whose date lies from
// start's day to end's day, in the order of their dates, each in its device
// files (the mapped name, as the writer makes it): the AlarmLog elements of
// the device's former names (each within its time), then of the device text
// (from deviceFrom on),
// whose time lies in the span and whose code is a chosen kind, in file order.
// Folders that are not dates, missing and damaged files give fewer results (a
// damaged file is logged).
std::vector<AlarmResult> SearchAlarmLogs(const std::string& programFolder, const AlarmQuery& query);

// Whether the logs hold an alarm logged under `name` whose time lies within
// [from, to] (seconds since 1970, both included; INT64_MIN and INT64_MAX for
// no bound), of any kind. Only the day folders of those dates are read.
bool AlarmLogsHoldAlarmsWithin(const std::string& programFolder, const std::string& name, int64_t from, int64_t to);
