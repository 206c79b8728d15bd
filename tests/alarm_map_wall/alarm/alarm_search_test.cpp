// The alarm log search over day files written by the log worker: spans, kinds,
// devices (local under DevName, relay under MAC_DevName and the names earlier
// versions logged them under), and damaged days.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>

#include "alarm_map_wall/alarm/log/alarm_log_queue.h"
#include "alarm_map_wall/alarm/search/alarm_search.h"
#include "alarm_test_env.h"
#include "common/relay_camera.h"
#include "core/devices/dev_key_change.h"
#include "core/devices/former_names.h"
#include "core/stores/dev_info_store.h"
#include "platform/files/paths.h"
#include "relay/login/relay_former_names.h"
#include "relay/login/vss_info.h"

namespace fs = std::filesystem;

namespace {

class AlarmSearchTest : public AlarmTest {
 protected:
  // Writes alarms of one day as the worker does on that day.
  void Log(int year, int month, int day, const std::vector<AlarmLogEntry>& entries) {
    AlarmLogQueue::Options options;
    options.programFolder = paths::ProgramFolder();
    const int64_t now = LocalTime(year, month, day, 12);
    options.clock = [now] { return now; };
    AlarmLogQueue queue(options);
    for (const AlarmLogEntry& entry : entries) queue.Push(entry);
    queue.Save();
  }
  std::vector<std::string> Times(const AlarmQuery& query) {
    std::vector<std::string> times;
    for (const AlarmResult& result : SearchAlarmLogs(paths::ProgramFolder(), query)) times.push_back(result.DateTime);
    return times;
  }
  static AlarmQuery Query(const std::string& device, int64_t start, int64_t end) {
    AlarmQuery query;
    query.device = device;
    query.start = start;
    query.end = end;
    return query;
  }
  // What the search of a relay device's alarms from `start` to `end` finds
  // (the rows' alarm texts, in their order): the query the page makes of it,
  // under its log name now and the names it was logged under before.
  static std::vector<std::string> RelayAlarmInfos(const RelayDevice& device, int64_t start, int64_t end) {
    AlarmQuery query = Query("", start, end);
    SetRelayDeviceNames(query, device);
    std::vector<std::string> found;
    for (const AlarmResult& result : SearchAlarmLogs(paths::ProgramFolder(), query)) found.push_back(result.AlarmInfo);
    return found;
  }
  static std::string T(int64_t value) { return std::to_string(value); }
};

// The server gives this list at `when`.
void Listed(const std::vector<RelayDeviceEntry>& list, int64_t when) {
  NoteRelayDeviceList("192.168.1.20", 8899, list, when);
}

}  // namespace

// A span inside one day keeps its ends and reads that day's folder only.
TEST_F(AlarmSearchTest, ASpanKeepsItsEndsAndItsDaysOnly) {
  const int64_t ten = LocalTime(2026, 1, 5, 10), eleven = LocalTime(2026, 1, 5, 11);
  Log(2026, 1, 5,
      {{"Gate", ten - 1, 14, "m"},
       {"Gate", ten, 14, "m"},
       {"Gate", eleven, 15, "i"},
       {"Gate", eleven + 1, 14, "m"},
       {"Yard", ten + 5, 14, "m"}});
  Log(2026, 1, 6, {{"Gate", LocalTime(2026, 1, 6, 0, 30), 14, "m"}});
  Log(2026, 1, 4, {{"Gate", ten, 14, "m"}});  // a time of the 5th, logged on the 4th: its folder is not read
  EXPECT_EQ(Times(Query("Gate", ten, eleven)), (std::vector<std::string>{T(ten), T(eleven)}));

  // From the 5th 23:00 to the 6th 01:00: both folders, in the order of their days.
  Log(2026, 1, 5, {{"Gate", LocalTime(2026, 1, 5, 23, 30), 16, "i"}});
  EXPECT_EQ(Times(Query("Gate", LocalTime(2026, 1, 5, 23), LocalTime(2026, 1, 6, 1))),
            (std::vector<std::string>{T(LocalTime(2026, 1, 5, 23, 30)), T(LocalTime(2026, 1, 6, 0, 30))}));
  EXPECT_TRUE(Times(Query("Nobody", ten, eleven)).empty());
  EXPECT_TRUE(Times(Query("", ten, eleven)).empty());
}

TEST_F(AlarmSearchTest, AllKindsMeansTheFourteenKindsOfThePage) {
  const int64_t t = LocalTime(2026, 1, 5, 10);
  std::vector<AlarmLogEntry> entries;
  for (int code = 0; code <= 26; ++code) entries.push_back({"Gate", t + code, code, "x"});
  Log(2026, 1, 5, entries);
  auto codes = [&](const AlarmQuery& query) {
    std::vector<int> found;
    for (const AlarmResult& result : SearchAlarmLogs(paths::ProgramFolder(), query))
      found.push_back(std::atoi(result.Type));
    return found;
  };
  AlarmQuery all = Query("Gate", t, t + 100);
  const std::vector<int> fourteen{1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 17};
  EXPECT_EQ(codes(all), fourteen);
  AlarmQuery each = all;
  each.all = false;
  each.kinds.assign(std::begin(kAlarmSearchKinds), std::end(kAlarmSearchKinds));
  EXPECT_EQ(codes(each), fourteen);
  AlarmQuery none = all;
  none.all = false;
  EXPECT_TRUE(codes(none).empty());
  AlarmQuery some = none;
  some.kinds = {16, 2};
  EXPECT_EQ(codes(some), (std::vector<int>{2, 16}));
}

// The search looks under the name the panel logs: a local channel's DevName
// (not its DevId), a relay device's MAC_IP, names with quotes, ampersands,
// colons and slashes; a time past 2038 is found at its own time.
TEST_F(AlarmSearchTest, DevicesAreFoundUnderTheNamesTheyAreLoggedUnder) {
  const int64_t t = LocalTime(2026, 1, 5, 10);
  const std::string odd = "Gate \"A\" & cam:1/../x";
  Log(2026, 1, 5,
      {{"Front door", t, 14, "m"},
       {"00-11-22-33-44-55_192.168.1.9", t, 14, "m"},
       {odd, t, 15, "i"},
       {"Gate \"A\" & cam_1_.._x", t + 1, 15, "i"}});
  EXPECT_EQ(Times(Query("Front door", t, t)).size(), 1u);
  EXPECT_EQ(Times(Query("00-11-22-33-44-55_192.168.1.9", t, t)).size(), 1u);
  // Both names map to one file; each is found under its own name only.
  EXPECT_EQ(Times(Query(odd, t, t + 1)), (std::vector<std::string>{T(t)}));
  const std::vector<AlarmResult> found = SearchAlarmLogs(paths::ProgramFolder(), Query(odd, t, t));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(std::string(found[0].DevName), odd);

  const int64_t late = LocalTime(2039, 3, 1, 8);
  Log(2039, 3, 1, {{"Front door", late, 14, "m"}});
  const std::vector<std::string> times = Times(Query("Front door", LocalTime(2039, 3, 1), LocalTime(2039, 3, 1, 23)));
  EXPECT_EQ(times, (std::vector<std::string>{T(late)}));
}

// A local camera "Gate" and two servers' cameras "Gate" each have a log of
// their own. What earlier versions logged under "MAC_IP" or under the relay
// camera's bare name is still found where it can be no other device's: a
// bare "Gate" log was mixed with the local camera's and is left to it, and
// "MAC_IP" is left where two cameras of the server share the address.
TEST_F(AlarmSearchTest, RelayDevicesOfOneNameHaveTheirOwnLogsAndTheirEarlierLogsStayFound) {
  constexpr char kMac1[] = "00-11-22-33-44-01";
  constexpr char kMac2[] = "00-11-22-33-44-02";
  AddDevice("Gate", 1, "192.168.1.9");
  RelayDevice gate1 = AddRelayDevice(kMac1, "192.168.1.9", "Gate");
  RelayDevice yard1 = AddRelayDevice(kMac1, "192.168.1.10", "Yard");
  g_lstVssInfo.emplace_back().nLoginHandle = 8;  // a second server
  RelayDevice gate2 = AddRelayDevice(kMac2, "192.168.1.9", "Gate");
  RelayDevice door2 = AddRelayDevice(kMac2, "192.168.1.9", "Door");

  const int64_t t = LocalTime(2026, 1, 5, 10);
  const std::string gate1Log = RelayAlarmLogName(kMac1, "Gate"), gate2Log = RelayAlarmLogName(kMac2, "Gate");
  EXPECT_EQ(gate1Log, "00-11-22-33-44-01_Gate");
  Log(2026, 1, 5,
      {{"Gate", t, 14, "local"},
       {gate1Log, t + 1, 14, "server 1"},
       {gate2Log, t + 2, 14, "server 2"},
       // Written by earlier versions:
       {"00-11-22-33-44-01_192.168.1.9", t + 3, 14, "server 1 by key"},
       {"Gate", t + 4, 14, "either Gate"},
       {"Yard", t + 5, 14, "server 1 Yard by name"},
       {"00-11-22-33-44-02_192.168.1.9", t + 6, 14, "Gate or Door of server 2"},
       {"Door", t + 7, 14, "server 2 Door by name"}});
  auto infos = [&](const std::string& name, const std::vector<FormerLogName>& earlier) {
    AlarmQuery query = Query(name, t, t + 10);
    query.formerNames = earlier;
    std::vector<std::string> found;
    for (const AlarmResult& result : SearchAlarmLogs(paths::ProgramFolder(), query)) found.push_back(result.AlarmInfo);
    std::sort(found.begin(), found.end());
    return found;
  };
  const auto relayInfos = [&](const RelayDevice& device) {
    AlarmQuery query;
    SetRelayDeviceNames(query, device);
    EXPECT_EQ(query.device, RelayAlarmLogName(FixedText(device.MACAddr).c_str(), FixedText(device.DevName).c_str()));
    return infos(query.device, query.formerNames);
  };
  EXPECT_EQ(infos("Gate", FormerLogNamesOf(g_lstDevInfo.front())), (std::vector<std::string>{"either Gate", "local"}));
  EXPECT_EQ(relayInfos(gate1), (std::vector<std::string>{"server 1", "server 1 by key"}));
  EXPECT_EQ(relayInfos(gate2), (std::vector<std::string>{"server 2"}));
  EXPECT_EQ(relayInfos(yard1), (std::vector<std::string>{"server 1 Yard by name"}));
  EXPECT_EQ(relayInfos(door2), (std::vector<std::string>{"server 2 Door by name"}));

  // A local device that was called "Yard" before a rename keeps that log:
  // the relay "Yard" no longer reads it.
  DevInfo porch = AddDevice("Porch", 1, "192.168.1.30");
  DevInfo formerYard = porch;
  std::snprintf(formerYard.DevName, sizeof formerYard.DevName, "Yard");
  std::snprintf(formerYard.DevId, sizeof formerYard.DevId, "Yard");
  NoteKeyChange(MakeDevKeyChange({formerYard}, {porch}), t + 100);
  EXPECT_EQ(relayInfos(yard1), std::vector<std::string>{});
}

// A server renames its camera "Gate" to "Porch", and later to "Door"; this
// client learns each rename when the server's list changes. The camera's
// alarms are found under each name it had, each up to its rename, also after
// the program starts again; a camera that takes the name "Gate" afterwards
// and the renamed one lend each other nothing, nor does a camera that comes
// after one that left the list; the very camera that left (its record and
// serial number) has its past back when it is listed again.
TEST_F(AlarmSearchTest, ARenamedRelayDevicesAlarmsAreFoundUnderTheNamesItsServerGaveIt) {
  constexpr char kMac[] = "00-11-22-33-44-01";
  const auto device = [&](const char* ip, const char* name, const char* serial = "") {
    return RelayCamera(kMac, ip, name, serial);
  };
  const auto names = [](const RelayDeviceEntry& entry) {  // the newest first
    std::vector<std::string> found;
    for (const RelayFormerName& name : RelayFormerNamesOf(entry)) found.push_back(name.name);
    return found;
  };
  std::filesystem::create_directories(paths::ProgramFolder() + "Config");
  const int64_t t = LocalTime(2026, 1, 5, 10);
  const RelayDevice gate = device("192.168.1.9", "Gate"), yard = device("192.168.1.10", "Yard");
  const RelayDevice porch = device("192.168.1.9", "Porch"), door = device("192.168.1.9", "Door");
  Listed({gate, yard}, t);
  Listed({porch, yard}, t + 100);
  Listed({door, yard}, t + 200);
  Log(2026, 1, 5,
      {{RelayAlarmLogName(kMac, "Gate"), t, 14, "as Gate"},
       {RelayAlarmLogName(kMac, "Porch"), t + 150, 14, "as Porch"},
       {RelayAlarmLogName(kMac, "Door"), t + 250, 14, "as Door"},
       {RelayAlarmLogName(kMac, "Gate"), t + 300, 14, "another Gate"}});
  EXPECT_EQ(RelayAlarmInfos(door, t, t + 1000), (std::vector<std::string>{"as Gate", "as Porch", "as Door"}));
  // Known after a new start too.
  ResetRelayFormerNames();
  EXPECT_EQ(names(door), (std::vector<std::string>{"Porch", "Gate"}));
  EXPECT_EQ(RelayAlarmInfos(gate, t, t + 1000), (std::vector<std::string>{"another Gate"}))
      << "the new Gate has no past";

  // Two cameras of the address changed at once cannot be told apart: no rename.
  const RelayDevice east = device("192.168.1.9", "East"), west = device("192.168.1.9", "West");
  Listed({door, yard, gate}, t + 350);
  Listed({east, west, yard}, t + 400);
  EXPECT_TRUE(names(east).empty());
  EXPECT_TRUE(names(west).empty());
  // A serial number tells them apart; a camera that left takes its past with
  // it, and has it back when it is listed again; another one of its name and
  // address is lent nothing.
  const RelayDevice one = device("192.168.1.9", "One", "SN1"), two = device("192.168.1.9", "Two", "SN2");
  const RelayDevice uno = device("192.168.1.9", "Uno", "SN1");
  Listed({one, two}, t + 500);
  Listed({uno, two}, t + 600);
  EXPECT_EQ(names(uno), std::vector<std::string>{"One"});
  Listed({two}, t + 700);
  EXPECT_TRUE(names(uno).empty());
  Listed({two, uno}, t + 800);
  EXPECT_EQ(names(uno), std::vector<std::string>{"One"});
  Listed({two}, t + 900);
  Listed({two, device("192.168.1.9", "Uno", "SN3")}, t + 1000);
  EXPECT_TRUE(names(device("192.168.1.9", "Uno", "SN3")).empty());
}

// A server renames its camera Gate (A) to Porch at t1; at t2 the name Gate is
// taken there: by Door (B) renamed to it, or by a camera added under it (C),
// seen in a later list or in the first list after this client was away.
// Each camera is shown its own alarms, before and after each moment, and
// after a new start (whose first list shows the same cameras) too: the
// alarms logged under Gate are A's up to t1 and the taker's from t2; an
// earlier version's log of the bare name Gate is not the taker's.
TEST_F(AlarmSearchTest, ANameTakenAtARelayServerLendsNoCameraTheAlarmsOfAnother) {
  std::filesystem::create_directories(paths::ProgramFolder() + "Config");
  const int64_t t = LocalTime(2026, 1, 5, 10), t1 = t + 100, t2 = t + 200;
  enum class Taken { kByRename, kByAdd, kByAddWhileAway };
  const struct {
    const char* how;
    Taken taken;
    const char* mac;
    // What each camera is shown (rows of the query in their order).
    std::vector<std::string> a, b, c;
  } cases[] = {
      {"renamed to it",
       Taken::kByRename,
       "00-11-22-33-44-01",
       {"Gate before t1", "Gate at t1", "Porch"},
       {"Door before t2", "Gate at t2", "Gate after t2"},
       {}},
      {"added under it",
       Taken::kByAdd,
       "00-11-22-33-44-02",
       {"Gate before t1", "Gate at t1", "Porch"},
       {"Door before t2", "Door after t2"},
       {"Gate at t2", "Gate after t2"}},
      {"added under it while this client was away",
       Taken::kByAddWhileAway,
       "00-11-22-33-44-03",
       {"Gate before t1", "Gate at t1", "Porch"},
       {"Door before t2", "Door after t2"},
       {"Gate at t2", "Gate after t2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const auto camera = [&](const char* ip, const char* name, const char* serial) {
      return RelayCamera(c.mac, ip, name, serial);
    };
    const RelayDevice a = camera("10.0.0.1", "Gate", "SN1"), porch = camera("10.0.0.1", "Porch", "SN1");
    const RelayDevice b = camera("10.0.0.2", "Door", "SN2"), bAsGate = camera("10.0.0.2", "Gate", "SN2");
    const RelayDevice added = camera("10.0.0.3", "Gate", "SN3");
    const std::list<RelayDevice> atT1{porch, b};
    const std::list<RelayDevice> atT2 =
        c.taken == Taken::kByRename ? std::list<RelayDevice>{porch, bAsGate} : std::list<RelayDevice>{porch, b, added};
    const auto listed = [](const std::list<RelayDevice>& list) {
      g_lstVssInfo.clear();
      Vemo2Node& server = g_lstVssInfo.emplace_back();
      server.nLoginHandle = 7;
      server.lstRelayDevice = list;
    };
    const auto note = [&](const std::list<RelayDevice>& list, int64_t when) {
      NoteRelayDeviceList(c.mac, 8899, std::vector<RelayDeviceEntry>(list.begin(), list.end()), when);
    };
    note({a, b}, t);
    note(atT1, t1);
    if (c.taken == Taken::kByAddWhileAway)
      ResetRelayFormerNames();  // a new start: its first list shows the added camera
    note(atT2, t2);
    listed(atT2);
    const auto log = [&](const char* name) { return RelayAlarmLogName(c.mac, name); };
    Log(2026, 1, 5,
        {{"Gate", t + 10, 14, "Gate by an earlier version"},
         {log("Gate"), t + 50, 14, "Gate before t1"},
         {log("Door"), t + 50, 14, "Door before t2"},
         {log("Gate"), t1, 14, "Gate at t1"},
         {log("Gate"), t + 150, 14, "Gate while no camera had the name"},
         {log("Porch"), t + 150, 14, "Porch"},
         {log("Gate"), t2, 14, "Gate at t2"},
         {log("Gate"), t + 250, 14, "Gate after t2"},
         {log("Door"), t + 250, 14, "Door after t2"}});
    for (const bool restarted : {false, true}) {
      SCOPED_TRACE(restarted ? "after a new start" : "as learned");
      if (restarted) {
        ResetRelayFormerNames();
        note(atT2, t + 300);
      }
      EXPECT_EQ(RelayAlarmInfos(porch, t, t + 1000), c.a);
      if (c.taken == Taken::kByRename) {
        EXPECT_EQ(RelayAlarmInfos(bAsGate, t, t + 1000), c.b);
      } else {
        EXPECT_EQ(RelayAlarmInfos(b, t, t + 1000), c.b);
        EXPECT_EQ(RelayAlarmInfos(added, t, t + 1000), c.c);
      }
    }
    std::filesystem::remove_all(File("Alarm"));
  }
}

// What the query shows of a relay device's alarm: its name then (or now, for
// a log of an earlier version, which held none) and its server.
TEST_F(AlarmSearchTest, ARelayDevicesAlarmIsShownWithItsNameAndServer) {
  RelayDeviceEntry porch;
  CopyFixedText(porch.MACAddr, "00-11-22-33-44-01");
  CopyFixedText(porch.IPAddr, "192.168.1.9");
  CopyFixedText(porch.DevName, "Porch");
  const struct {
    const char* logName;
    const char* shown;
  } cases[] = {
      {"00-11-22-33-44-01_Porch", "Porch (Vemo A)"},
      {"00-11-22-33-44-01_Gate", "Gate (Vemo A)"},
      {"00-11-22-33-44-01_192.168.1.9", "Porch (Vemo A)"},
      {"Porch", "Porch (Vemo A)"},
  };
  for (const auto& c : cases) EXPECT_EQ(RelayAlarmShownName(c.logName, porch, "Vemo A"), c.shown) << c.logName;
  EXPECT_EQ(RelayAlarmShownName("00-11-22-33-44-01_Porch", porch, ""), "Porch");
}

// A damaged day gives what it holds; the other days are read as ever.
TEST_F(AlarmSearchTest, ADamagedDayDoesNotSpoilTheOthers) {
  const int64_t t5 = LocalTime(2026, 1, 5, 10), t6 = LocalTime(2026, 1, 6, 10), t7 = LocalTime(2026, 1, 7, 10);
  Log(2026, 1, 5, {{"Gate", t5, 14, "m"}});
  Log(2026, 1, 6, {{"Gate", t6, 14, "m"}, {"Gate", t6 + 1, 14, "m"}});
  Log(2026, 1, 7, {{"Gate", t7, 14, "m"}});
  WriteBytes(File("Alarm/2026-1-6/Gate.xml"), ReadBytes(File("Alarm/2026-1-6/Gate.xml")).substr(0, 150));
  WriteBytes(File("Alarm/2026-1-7/Gate.xml"), "\xff\xfe garbage");
  fs::create_directories(File("Alarm/backup"));
  fs::create_directories(File("Alarm/2026-1-99"));
  EXPECT_EQ(Times(Query("Gate", t5, t7)), (std::vector<std::string>{T(t5), T(t6)}));
  fs::remove_all(File("Alarm"));
  EXPECT_TRUE(Times(Query("Gate", t5, t7)).empty());
}

// A device named in 90 Chinese characters (270 bytes of a file name on the
// disk, where one name holds 255): its alarms are written into the day folder
// under a name cut to fit, and found. Two such names that begin alike keep
// files of their own.
TEST_F(AlarmSearchTest, AlarmsOfADeviceWithAVeryLongChineseNameAreWrittenAndFound) {
  std::string utf8Long, utf8Other;
  for (int i = 0; i < 90; ++i) utf8Long += "门";
  utf8Other = utf8Long.substr(0, 89 * 3) + "窗";
  const std::string longName = Gbk(utf8Long.c_str()), otherName = Gbk(utf8Other.c_str());
  const int64_t t = LocalTime(2026, 1, 5, 10);
  Log(2026, 1, 5, {{longName, t, 14, "m"}, {otherName, t + 1, 15, "i"}, {longName, t + 2, 16, "i"}});

  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(File("Alarm/2026-1-5"))) {
    files.push_back(entry.path().filename().string());
    EXPECT_LE(files.back().size(), 255u) << files.back();
    EXPECT_EQ(files.back().substr(files.back().size() - 4), ".xml");
    EXPECT_EQ(files.back().substr(0, 30), utf8Long.substr(0, 30));
  }
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(Times(Query(longName, t, t + 10)), (std::vector<std::string>{T(t), T(t + 2)}));
  const std::vector<AlarmResult> other = SearchAlarmLogs(paths::ProgramFolder(), Query(otherName, t, t + 10));
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(std::string(other[0].Type), "15");
}

// A renamed device's alarms stay in the files of the names it had: its query
// reads them too, each name up to the moment it went (alarms logged under
// that name later are a newer device's), then its own name.
TEST_F(AlarmSearchTest, ARenamedDevicesAlarmsAreFoundUnderItsFormerNamesUntilEachRename) {
  const int64_t renamed = LocalTime(2026, 1, 5, 12);
  Log(2026, 1, 4, {{"Gate", LocalTime(2026, 1, 4, 9), 14, "m"}});
  Log(2026, 1, 5,
      {{"Gate", LocalTime(2026, 1, 5, 10), 15, "i"},
       {"Gate", renamed, 14, "m"},
       {"Gate", renamed + 1, 14, "the new gate's"},
       {"Porch", LocalTime(2026, 1, 5, 13), 16, "i"}});
  Log(2026, 1, 6,
      {{"Gate", LocalTime(2026, 1, 6, 9), 14, "the new gate's"}, {"Porch", LocalTime(2026, 1, 6, 9), 14, "m"}});
  AlarmQuery porch = Query("Porch", LocalTime(2026, 1, 4), LocalTime(2026, 1, 6, 23));
  porch.formerNames = {{"Gate", renamed}};
  EXPECT_EQ(Times(porch),
            (std::vector<std::string>{T(LocalTime(2026, 1, 4, 9)), T(LocalTime(2026, 1, 5, 10)), T(renamed),
                                      T(LocalTime(2026, 1, 5, 13)), T(LocalTime(2026, 1, 6, 9))}));
  const std::vector<AlarmResult> found = SearchAlarmLogs(paths::ProgramFolder(), porch);
  EXPECT_EQ(std::string(found.front().DevName), "Gate") << "listed under the name it was logged under";
  // Without its past (another device, or before anything was renamed) only its own name.
  EXPECT_EQ(Times(Query("Porch", LocalTime(2026, 1, 4), LocalTime(2026, 1, 6, 23))).size(), 2u);
}
