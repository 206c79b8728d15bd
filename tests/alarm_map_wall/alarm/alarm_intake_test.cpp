// What an alarm becomes before a window shows it: its table by device type,
// its text and sound class, its times, the relay report and the relay device.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "alarm_map_wall/alarm/alarm_intake.h"
#include "alarm_map_wall/alarm/alarm_types.h"
#include "alarm_test_env.h"
#include "relay/login/vss_info.h"

using AlarmIntakeTest = AlarmTest;

// Every code of both tables: taken or dropped, its text, its sound class and
// the sound timer of that class, as the alarm types are defined.
TEST_F(AlarmIntakeTest, EachTableTakesDropsAndSoundsItsCodes) {
  struct Case {
    int devType;
    int code;
    int subFlag;
    bool taken;
    const char* text;
    int soundClass;
    UINT timer;
  } cases[] = {
      {1, -1, 0, false, "", 0, 0},
      {1, 0, 0, false, "", 0, 0},
      {1, 1, 0, true, "Device Disconneted", 1, 400},
      {1, 2, 0, true, "Device Connected", 2, 400},
      {1, 3, 0, true, "USB Ready", 3, 400},
      {1, 4, 0, true, "USB not Ready", 4, 400},
      {1, 5, 0, true, "SD1 Ready", 5, 400},
      {1, 6, 0, true, "SD1 not Ready", 6, 300},
      {1, 7, 0, true, "SD2 Ready", 7, 300},
      {1, 8, 0, true, "SD2 not Ready", 8, 300},
      {1, 9, 0, true, "USB Space Shortage", 9, 300},
      {1, 10, 0, true, "SD1 Space Shortage", 10, 200},
      {1, 11, 0, true, "SD2 Space Shortage", 11, 200},
      {1, 12, 0, true, "Video lost", 12, 100},
      {1, 13, 0, true, "Video block", 13, 100},
      {1, 14, 0, true, "Motion Detect", 14, 100},
      {1, 15, 0, true, "Alarm input high to low", 15, 200},
      {1, 16, 0, true, "Alarm input low to high", 16, 200},
      {1, 17, 0, true, "Free Space Lacking", 17, 200},
      {1, 18, 0, true, "Record Begin", 18, 500},
      {1, 19, 0, true, "Record End", 19, 500},
      {1, 20, 0, true, "Record failed", 20, 100},
      {1, 21, 0, true, "GPS", 21, 100},  // 423 to 425 belong to no code
      {1, 22, 0, true, "Emergency Call", 22, 100},
      {1, 23, 0, true, "Control of front capture alarm", 23, 0},
      {1, 24, 0, true, "serial data alarms", 24, 0},
      {1, 25, 1, true, "IP address conflict", 25, 0},
      {1, 25, 7, true, "IP address conflict", 25, 0},
      {1, 25, 0, true, "IP address conflict disappears", 25, 0},
      {1, 26, 0, false, "", 0, 0},
      {1, 27, 0, false, "", 0, 0},
      {0, 14, 0, true, "Motion Detect", 14, 100},  // video servers use the general table
      {2, 12, 0, true, "Video lost", 12, 100},     // decoders too
      {4, -3, 0, false, "", 0, 0},
      {4, 0, 0, false, "", 0, 0},
      {4, 1, 0, true, "Disk Full", 1, 400},
      {4, 2, 0, true, "Disk Error", 2, 400},
      {4, 3, 0, true, "Reticle Disconnect", 3, 400},
      {4, 4, 0, true, "IP Conflict", 4, 400},
      {4, 5, 0, true, "Illege Access", 5, 400},
      {4, 6, 0, true, "Video Standard Exception", 6, 300},
      {4, 7, 0, true, "Video Exception", 7, 300},
      {4, 8, 0, true, "Encode Error", 8, 300},
      {4, 9, 0, false, "", 0, 0},
      {4, 10, 0, true, "Alarm In", 9, 300},
      {4, 11, 0, true, "Motion", 10, 200},
      {4, 12, 0, true, "Video Lost", 11, 200},
      {4, 13, 0, true, "Exception Alarm", 12, 100},
      {4, 14, 0, true, "Video block", 13, 100},
      {4, 15, 0, true, "", 0, 500},  // listed with an empty text
      {4, 25, 1, true, "", 0, 500},
      {4, 1000, 0, true, "", 0, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.devType) + "/" + std::to_string(c.code) + "/" + std::to_string(c.subFlag));
    const AlarmIntake intake = TakeLocalAlarm(c.devType, Alarm(c.code, 2026, 1, 5, 10, 30, 0, c.subFlag), 0);
    EXPECT_EQ(intake.accepted, c.taken);
    if (!c.taken) continue;
    EXPECT_EQ(intake.text, c.text);
    EXPECT_EQ(intake.soundClass, c.soundClass);
    EXPECT_EQ(AlarmSoundTimer(intake.soundClass), c.timer);
  }
  // Relay peers always use the general table: an NVR code means its general kind.
  EXPECT_EQ(TakeRemoteAlarm(AlarmRecordOf(RelayAlarm(11)), 0).text, "SD2 Space Shortage");
}

// The five sounds by class: which timer each class starts and which file
// that timer plays; the classes past the table are silent.
TEST_F(AlarmIntakeTest, EverySoundClassHasItsTimerAndFile) {
  const struct {
    UINT timer;
    const char* file;
    std::vector<int> classes;
  } sounds[] = {
      {100, "Alarm1.wav", {12, 13, 14, 20, 21, 22}},
      {200, "Alarm2.wav", {10, 11, 15, 16, 17}},
      {300, "Alarm3.wav", {6, 7, 8, 9}},
      {400, "Alarm4.wav", {1, 2, 3, 4, 5}},
      {500, "Alarm5.wav", {0, 18, 19}},
      {0, nullptr, {-1, 23, 24, 25, 26, 100}},
  };
  std::set<int> seen;
  for (const auto& sound : sounds) {
    for (int soundClass : sound.classes) {
      EXPECT_EQ(AlarmSoundTimer(soundClass), sound.timer) << soundClass;
      seen.insert(soundClass);
    }
    if (sound.timer == 0) continue;
    const int slot = AlarmSoundSlot(sound.timer);
    ASSERT_GE(slot, 0) << sound.timer;
    EXPECT_STREQ(AlarmSoundFile(slot), sound.file) << sound.timer;
  }
  for (int soundClass = 0; soundClass <= 25; ++soundClass) EXPECT_EQ(seen.count(soundClass), 1u) << soundClass;
  EXPECT_EQ(AlarmSoundSlot(600), -1);
  EXPECT_EQ(AlarmSoundFile(5), nullptr);
}

// The offline-alarm filter drops "Device Disconneted" and "Device Connected"
// (codes 1 and 2 of the general table) of cameras, video servers and relay
// peers, and nothing else: an NVR's 1 and 2 are "Disk Full" and "Disk Error".
TEST_F(AlarmIntakeTest, TheOfflineFilterDropsOnlyTheConnectionCodesOfTheGeneralTable) {
  struct Case {
    int devType;
    int code;
    int filter;
    bool taken;
  } cases[] = {
      {1, 1, 1, false}, {1, 2, 1, false}, {1, 1, 0, true},  {1, 2, 0, true},  {1, 3, 1, true}, {1, 14, 1, true},
      {0, 1, 1, false}, {0, 2, 1, false}, {2, 2, 1, false}, {4, 1, 1, true},  {4, 2, 1, true}, {4, 1, 0, true},
      {4, 2, 0, true},  {4, 3, 1, true},  {4, 9, 1, false}, {1, 2, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.devType) + "/" + std::to_string(c.code) + " filter " + std::to_string(c.filter));
    const AlarmIntake intake = TakeLocalAlarm(c.devType, Alarm(c.code), c.filter);
    EXPECT_EQ(intake.accepted, c.taken);
    if (c.devType == 4 && c.taken && (c.code == 1 || c.code == 2)) {
      EXPECT_EQ(intake.text, c.code == 1 ? "Disk Full" : "Disk Error");
      EXPECT_EQ(AlarmSoundTimer(intake.soundClass), 400u);
    }
  }
  for (int code : {1, 2}) {
    EXPECT_FALSE(TakeRemoteAlarm(AlarmRecordOf(RelayAlarm(code)), 1).accepted) << code;
    EXPECT_TRUE(TakeRemoteAlarm(AlarmRecordOf(RelayAlarm(code)), 0).accepted) << code;
  }
  EXPECT_TRUE(TakeRemoteAlarm(AlarmRecordOf(RelayAlarm(14)), 1).accepted);
}

TEST_F(AlarmIntakeTest, FilteredOnlineAndOfflineAlarmsAndOldDates) {
  for (int type : {1, 2}) {
    EXPECT_FALSE(TakeLocalAlarm(1, Alarm(type), 1).accepted) << type;
    EXPECT_FALSE(TakeRemoteAlarm(AlarmRecordOf(RelayAlarm(type)), 1).accepted) << type;
    EXPECT_TRUE(TakeLocalAlarm(1, Alarm(type), 0).accepted) << type;
  }
  EXPECT_TRUE(TakeLocalAlarm(1, Alarm(14), 1).accepted);

  // A local alarm dated 1980 is taken as 1990, same month, day and time; a peer's keeps its date.
  const AlarmIntake local = TakeLocalAlarm(1, Alarm(14, 1980, 3, 4, 5, 6, 7), 0);
  EXPECT_EQ(local.record.year, 1990);
  EXPECT_EQ(local.timeValue, LocalTime(1990, 3, 4, 5, 6, 7));
  EXPECT_EQ(local.timeText, "05:06:07");
  EXPECT_EQ(FormatAlarmDateTime(local.timeValue), "1990-03-04 05:06:07");
  const AlarmIntake remote = TakeRemoteAlarm(AlarmRecordOf(RelayAlarm(14, 1980, 3, 4, 5, 6, 7)), 0);
  EXPECT_EQ(remote.record.year, 1980);
  EXPECT_EQ(remote.timeValue, LocalTime(1980, 3, 4, 5, 6, 7));
}

// Past 2038-01-19 a time value needs more than 32 bits; it keeps its own time.
// Years and months at the ends of the range neither crash nor wrap.
TEST_F(AlarmIntakeTest, TimesPast2038AndOddYearsKeepTheirOwnTime) {
  const AlarmIntake late = TakeLocalAlarm(1, Alarm(14, 2039, 6, 1, 12, 0, 0), 0);
  EXPECT_GT(late.timeValue, int64_t{INT32_MAX});
  EXPECT_EQ(FormatAlarmDateTime(late.timeValue), "2039-06-01 12:00:00");
  EXPECT_EQ(AlarmDayText(late.timeValue), "2039-6-1");
  EXPECT_EQ(TakeLocalAlarm(1, Alarm(14, 0), 0).record.year, 1990);
  const AlarmIntake far = TakeLocalAlarm(1, Alarm(14, 65535), 0);
  EXPECT_TRUE(far.accepted);
  EXPECT_EQ(FormatAlarmDateTime(far.timeValue).substr(0, 6), "65535-");
  const AlarmIntake zero = TakeRemoteAlarm(AlarmRecordOf(RelayAlarm(14, 0)), 0);
  EXPECT_TRUE(zero.accepted);
  EXPECT_EQ(zero.timeText, "10:30:00");
  EXPECT_TRUE(TakeRemoteAlarm(AlarmRecordOf(RelayAlarm(14, INT32_MAX, 99, -5, 99, 99, 99)), 0).accepted);
  EXPECT_TRUE(TakeRemoteAlarm(AlarmRecordOf(RelayAlarm(14, INT32_MIN, INT32_MIN, INT32_MIN, 0, 0, 0)), 0).accepted);
  EXPECT_EQ(AlarmDayText(LocalTime(2026, 1, 5, 23, 59, 59)), "2026-1-5");
}

TEST_F(AlarmIntakeTest, TheReportNamesThisClientAndTheWordThatNamesTheDevice) {
  struct Case {
    const char* name;
    int devType;
    LONG channel;
  } cases[] = {
      {"Server-3", 0, 3}, {"Server-0", 0, 0},
      {"ServerA", 0, 0},  {"Cam3", 1, static_cast<LONG>(Pelk_DeviceTag("Cam3"))},  // a camera by its tag
      {"Nvr-3", 4, 0},    {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DevInfo dev = AddDevice(c.name, c.devType, "192.168.1.9");
    const AlarmReport report = MakeAlarmReport("00-11-22-33-44-55", dev, Alarm(14, 1990, 2, 3));
    EXPECT_EQ(report.key, "00-11-22-33-44-55:192.168.1.9");
    EXPECT_EQ(report.channel, c.channel);
    EXPECT_EQ(report.record.nYear, 1990);
    EXPECT_EQ(report.record.nType, 14);
  }
}

// A relay device is its server's record: its MAC and address, and among the
// devices that share them the channel word (a camera's tag). A plain word of
// an older peer names a camera only where it is alone at its address.
TEST_F(AlarmIntakeTest, ARelayDeviceIsFoundByItsKeyAndTheWordThatNamesIt) {
  RelayDevice& gate = AddRelayDevice("00-11-22-33-44-55", "192.168.1.9", "Gate");
  RelayDevice& yard = AddRelayDevice("00-11-22-33-44-55", "192.168.1.9", "Yard");
  RelayDevice& alone = AddRelayDevice("00-11-22-33-44-55", "192.168.1.10", "Alone");
  const DWORD gateTag = Pelk_DeviceTag("Gate");
  const DWORD yardTag = Pelk_DeviceTag("Yard");
  struct Case {
    const char* mac;
    const char* ip;
    DWORD channel;
    RelayDevice* found;
  } cases[] = {
      {"00-11-22-33-44-55", "192.168.1.9", gateTag, &gate},
      {"00-11-22-33-44-55", "192.168.1.9", yardTag, &yard},
      {"00-11-22-33-44-55", "192.168.1.9", 0, nullptr},  // two cameras there: neither is taken
      {"00-11-22-33-44-55", "192.168.1.10", 0, &alone},
      {"00-11-22-33-44-55", "192.168.1.10", Pelk_DeviceTag("Alone"), &alone},
      {"00-11-22-33-44-55", "192.168.1.10", gateTag, nullptr},  // another address's camera
      {"00-11-22-33-44-55", "192.168.1.1", 0, nullptr},
      {"00-11-22-33-44-5", "192.168.1.9", gateTag, nullptr},
      {"", "", 0, nullptr},
      {nullptr, "192.168.1.9", gateTag, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mac ? c.mac : "(null)") + " " + c.ip + " " + std::to_string(c.channel));
    EXPECT_EQ(FindRelayDevice(c.mac, c.ip, c.channel), c.found);
  }
  // Two devices there whose names give one tag (listed twice, or two names of
  // one hash): neither is taken for the other; the rest are found as before.
  AddRelayDevice("00-11-22-33-44-55", "192.168.1.9", "Gate");
  EXPECT_EQ(FindRelayDevice("00-11-22-33-44-55", "192.168.1.9", gateTag), nullptr);
  EXPECT_EQ(FindRelayDevice("00-11-22-33-44-55", "192.168.1.9", yardTag), &yard);
}

// A video server's streams and an NVR's channels at one address are named by
// their numbers, the NVR's own entry by 0; a number that two of them share
// names none (two NVRs' channel 2, a video server's stream 3 and an NVR's
// channel 3), on one server or on two that list devices of one MAC.
TEST_F(AlarmIntakeTest, RelayChannelsAreFoundByTheirNumbersAndASharedNumberNamesNone) {
  constexpr char kMac[] = "00-11-22-33-44-55";
  auto add = [&](const char* ip, const char* name, int kind) -> RelayDevice* {
    RelayDevice& device = AddRelayDevice(kMac, ip, name);
    device.nType = kind;
    return &device;
  };
  // One NVR alone at .20; at .21 two NVRs, and a video server beside an NVR.
  RelayDevice* nvr = add("192.168.1.20", "Nvr", kRelayKindNvr);
  RelayDevice* two = add("192.168.1.20", "Channel-2", kRelayKindNvr);
  RelayDevice* twelve = add("192.168.1.20", "Channel-12", kRelayKindNvr);
  add("192.168.1.21", "NvrA", kRelayKindNvr);
  add("192.168.1.21", "Channel-2", kRelayKindNvr);
  add("192.168.1.21", "NvrB", kRelayKindNvr);
  add("192.168.1.21", "Channel-2", kRelayKindNvr);
  add("192.168.1.21", "Channel-3", kRelayKindNvr);
  add("192.168.1.21", "Gate-Stream3", kRelayKindVideoServer);
  RelayDevice* five = add("192.168.1.21", "Channel-5", kRelayKindNvr);
  RelayDevice* stream1 = add("192.168.1.21", "Gate-Stream1", kRelayKindVideoServer);
  struct Case {
    const char* ip;
    DWORD channel;
    RelayDevice* found;
  } cases[] = {
      {"192.168.1.20", 0, nvr},
      {"192.168.1.20", 2, two},
      {"192.168.1.20", 12, twelve},
      {"192.168.1.20", 3, nullptr},                            // no such channel
      {"192.168.1.20", Pelk_DeviceTag("Channel-2"), nullptr},  // a number is no tag
      {"192.168.1.21", 2, nullptr},                            // two NVRs' channel 2
      {"192.168.1.21", 3, nullptr},                            // a stream 3 and a channel 3
      {"192.168.1.21", 0, nullptr},                            // two NVRs' own entries
      {"192.168.1.21", 5, five},
      {"192.168.1.21", 1, stream1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ip) + " " + std::to_string(c.channel));
    EXPECT_EQ(FindRelayDevice(kMac, c.ip, c.channel), c.found);
  }
  // A second server that lists a channel of the same number under the same
  // MAC and address (the same client reached twice): none either.
  g_lstVssInfo.emplace_back();
  RelayDevice& again = g_lstVssInfo.back().lstRelayDevice.emplace_back();
  again.nType = kRelayKindNvr;
  std::snprintf(again.MACAddr, sizeof again.MACAddr, "%s", kMac);
  std::snprintf(again.IPAddr, sizeof again.IPAddr, "192.168.1.20");
  std::snprintf(again.DevName, sizeof again.DevName, "Channel-12");
  EXPECT_EQ(FindRelayDevice(kMac, "192.168.1.20", 12), nullptr);
  EXPECT_EQ(FindRelayDevice(kMac, "192.168.1.20", 2), two);
}
