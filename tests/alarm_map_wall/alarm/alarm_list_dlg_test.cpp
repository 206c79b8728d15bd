// The alarm panel: its rows, its sounds by class and switch, the blink, the log
// lines it queues and the reports to relay peers, for local and relay alarms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "alarm_map_wall/alarm/alarm_list_dlg.h"
#include "alarm_map_wall/alarm/log/alarm_log_reader.h"
#include "alarm_test_env.h"
#include "common/text_fit.h"
#include "common/wait_for.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "pelk/pelk_testing.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "ui/controls/draw_text.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

class AlarmListDlgTest : public AlarmTest {
 protected:
  void SetUp() override {
    AlarmTest::SetUp();
    CopyAlarmSounds();
    PelkTestReset();
    AlarmLogQueue::Options options;
    options.programFolder = paths::ProgramFolder();
    options.intervalMs = 3600 * 1000;  // written by the stop
    options.clock = [] { return LocalTime(2026, 1, 5, 12); };
    AlarmHost host;
    host.LocalMac = [] { return std::string("00-AA-BB-CC-DD-EE"); };
    dlg_ = std::make_unique<CAlarmListDlg>(&main_);
    dlg_->SetHost(host);
    dlg_->SetLogOptions(options);
    ASSERT_TRUE(dlg_->Create(CAlarmListDlg::IDD, &main_));
  }
  void TearDown() override {
    dlg_.reset();
    AlarmTest::TearDown();
  }
  CSortListCtrl& List() { return *dlg_->GetList(); }
  std::vector<AlarmLogRecord> Logged(const std::string& name) {
    dlg_->StopLogWorker();
    std::vector<AlarmLogRecord> records;
    ReadAlarmDayFile(paths::FromNativePath(File("Alarm/2026-1-5/" + name + ".xml")), records);
    return records;
  }
  void Add(DevInfo& dev, const GimbroAlarmRecord& alarm) { dlg_->AddAlarm(&dev, &alarm); }
  void AddRemote(const char* key, const RelayAlarmRecord& alarm, DWORD channel = 0) {
    dlg_->AddRemoteAlarm(key, channel, &alarm);
  }

  QWidget main_;
  std::unique_ptr<CAlarmListDlg> dlg_;
};

}  // namespace

TEST_F(AlarmListDlgTest, TheSeventeenthAlarmPushesTheOldestRowOut) {
  DevInfo& gate = AddDevice("Gate");
  ASSERT_EQ(List().GetColumnCount(), 3);
  for (int i = 0; i < 17; ++i) Add(gate, Alarm(14, 2026, 1, 5, 10, 0, i));
  ASSERT_EQ(List().GetItemCount(), 16);
  EXPECT_EQ(List().GetItemText(0, 2), "10:00:16");
  EXPECT_EQ(List().GetItemText(15, 2), "10:00:01");
  EXPECT_EQ(List().GetItemText(0, 0), "Gate");
  EXPECT_EQ(List().GetItemText(0, 1), "Motion Detect");
  EXPECT_EQ(Logged("Gate").size(), 17u) << "every alarm is logged";
}

// In the left column's 219 pixels, in the program's font and in both
// languages, the three columns are a third of the list's client width each,
// after as many alarms as a storm brings: beside the vertical scroll bar of a
// full list, with a long NVR alarm text and a long device name, every column
// stands inside the list (nothing scrolls sideways) and every alarm time shows
// whole; a longer text is cut within its own column and shows whole in the
// list's tool tip.
TEST_F(AlarmListDlgTest, TheColumnsAreAThirdOfTheWidthEachAfterAStormInBothLanguages) {
  const QFont font = QApplication::font();
  QApplication::setFont(DialogFont());
  main_.resize(1024, 768);
  main_.show();
  DevInfo& gate = AddDevice("Gate");
  DevInfo& recorder = AddDevice("North loading bay gate recorder", 4);
  for (const bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Chinese");
    if (!english) {
      dlg_.reset();
      FreeLanguageLibrary();
      dlg_ = std::make_unique<CAlarmListDlg>(&main_);
      ASSERT_TRUE(dlg_->Create(CAlarmListDlg::IDD, &main_));
    }
    QCoreApplication::processEvents();  // the panel takes the font
    dlg_->setGeometry(10, 400, 219, 277);
    dlg_->show();
    for (int i = 0; i < 10000; ++i) {
      if (i % 1000 == 999) {
        Add(recorder, Alarm(6, 2026, 1, 5, 10, i / 60 % 60, i % 60));  // "Video Standard Exception"
      } else {
        Add(gate, Alarm(12 + i % 6, 2026, 1, 5, 10, i / 60 % 60, i % 60));
      }
    }
    ASSERT_EQ(List().GetItemCount(), CAlarmListDlg::kMaxRows);
    ASSERT_TRUE(WaitFor([&] { return List().verticalScrollBar()->isVisible(); }));
    QCoreApplication::processEvents();
    const int inside = List().viewport()->width();
    EXPECT_EQ(List().columnWidth(0) + List().columnWidth(1) + List().columnWidth(2), inside);
    for (int column = 0; column < 3; ++column) {
      EXPECT_LE(std::abs(List().columnWidth(column) - inside / 3), 2) << "column " << column;
    }
    EXPECT_EQ(List().horizontalScrollBar()->maximum(), 0) << "the time column stands inside the list";
    // Every text shows whole, or, cut by its column, whole in the list's tool
    // tip: the operator can tell which camera raised the alarm.
    EXPECT_EQ(Describe(TextsThatDoNotFit(dlg_.get())), "");
    const QAbstractItemModel* model = List().model();
    ASSERT_EQ(List().GetItemText(0, 0), "North loading bay gate recorder");
    const QPoint name = List().visualRect(model->index(0, 0)).center();
    EXPECT_EQ(List().CutTextAt(name), "North loading bay gate recorder");
    EXPECT_EQ(List().CutTextAt(List().visualRect(model->index(0, 2)).center()), "");  // the time shows whole
  }
  QApplication::setFont(font);
}

// Without the bell switch an alarm rings only while g_bAlarmAudio is 1; with
// it, a device of that name in the list rings and blinks whatever
// g_bAlarmAudio says.
TEST_F(AlarmListDlgTest, TheBellSwitchAndTheAudioSettingDecideTheSoundAndTheBlink) {
  struct Case {
    int bell;
    int audio;
    bool listed;
    bool rings;
    bool blinks;
  } cases[] = {
      {0, 0, true, false, false},
      {0, 1, true, true, false},
      {1, 0, true, true, true},
      {1, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bell) + std::to_string(c.audio) + (c.listed ? " listed" : ""));
    g_lstDevInfo.clear();
    DevInfo stranger;  // a record whose name is not in the list
    std::snprintf(stranger.DevName, sizeof stranger.DevName, "Stranger");
    DevInfo& dev = c.listed ? AddDevice("Gate") : stranger;
    dev.nAlarmBlinkCount = 7;
    dlg_->SetAlarmLink(c.bell);
    g_bAlarmAudio = c.audio;
    const int starts = dlg_->Sounds().Starts();
    Add(dev, Alarm(14));
    EXPECT_EQ(dlg_->Sounds().Starts() > starts, c.rings);
    EXPECT_EQ(dlg_->SoundTicks(100) > 0, c.rings);
    EXPECT_EQ(dev.bAlarmFlag == 1 && dev.nAlarmBlinkCount == 0, c.blinks);
    for (UINT timer : kAlarmSoundTimers) {
      while (dlg_->SoundTicks(timer) != 0) dlg_->OnTimer(timer);  // let it ring out
    }
  }
  EXPECT_EQ(List().GetItemCount(), 4) << "listed in every case";
  EXPECT_EQ(dlg_->ToggleSoundSwitch(), 0);
  EXPECT_EQ(dlg_->ToggleSoundSwitch(), 1);
}

TEST_F(AlarmListDlgTest, DroppedCodesLeaveNoTraceAndOldDatesBecome1990) {
  DevInfo& camera = AddDevice("Cam");
  DevInfo& nvr = AddDevice("Nvr", 4);
  g_bAlarmAudio = 1;
  LogCapture log(Folder());
  Add(nvr, Alarm(9));
  Add(camera, Alarm(0));
  Add(camera, Alarm(26));
  Add(camera, Alarm(27));
  Add(camera, Alarm(-7));
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(log.Count("dropped"), 5);
  EXPECT_EQ(dlg_->Sounds().Starts(), 0);
  EXPECT_TRUE(PelkTestAlarmReports().empty());

  Add(nvr, Alarm(15));
  ASSERT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(List().GetItemText(0, 1), "");
  EXPECT_EQ(dlg_->SoundTicks(500), 1) << "an NVR code past 14 has class 0";

  Add(camera, Alarm(25, 2026, 1, 5, 10, 30, 0, 1));
  EXPECT_EQ(List().GetItemText(0, 1), "IP address conflict");
  Add(camera, Alarm(25, 2026, 1, 5, 10, 30, 0, 0));
  EXPECT_EQ(List().GetItemText(0, 1), "IP address conflict disappears");

  Add(camera, Alarm(14, 1980, 3, 4, 5, 6, 7));
  EXPECT_EQ(List().GetItemText(0, 2), "05:06:07");
  const auto reports = PelkTestAlarmReports();
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports.back().alarm.nYear, 1990);
  EXPECT_EQ(reports.back().alarm.nMonth, 3);
  EXPECT_EQ(reports.back().deviceKey, "00-AA-BB-CC-DD-EE:192.168.1.20");
  EXPECT_EQ(reports[0].alarm.nType, 15);  // the NVR's own code
  const auto camLog = Logged("Cam");
  ASSERT_EQ(camLog.size(), 3u);
  EXPECT_EQ(camLog[2].DateTime, std::to_string(LocalTime(1990, 3, 4, 5, 6, 7)));
  const auto nvrLog = Logged("Nvr");
  ASSERT_EQ(nvrLog.size(), 1u);
  EXPECT_EQ(nvrLog[0].Type, "15");
  EXPECT_EQ(nvrLog[0].AlarmInfo, "");
}

// With the offline-alarm filter on, a camera's connection alarms leave no
// trace, while an NVR's "Disk Full" and "Disk Error" (its codes 1 and 2) are
// listed, logged and rung like any other alarm.
TEST_F(AlarmListDlgTest, TheOfflineFilterKeepsAnNvrsDiskAlarms) {
  DevInfo& camera = AddDevice("Cam");
  DevInfo& nvr = AddDevice("Nvr", 4);
  g_bFilterAlarm = 1;
  g_bAlarmAudio = 1;
  Add(camera, Alarm(1));
  Add(camera, Alarm(2));
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(dlg_->Sounds().Starts(), 0);
  Add(nvr, Alarm(1, 2026, 1, 5, 10, 0, 0));
  Add(nvr, Alarm(2, 2026, 1, 5, 10, 0, 1));
  ASSERT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(List().GetItemText(0, 1), "Disk Error");
  EXPECT_EQ(List().GetItemText(1, 1), "Disk Full");
  EXPECT_EQ(dlg_->SoundTicks(400), 1);
  const auto logged = Logged("Nvr");
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].Type, "1");
  EXPECT_EQ(logged[0].AlarmInfo, "Disk Full");
  EXPECT_TRUE(Logged("Cam").empty());
  g_bFilterAlarm = 0;
}

// Classes 1, 6 and 12 start timers 400, 300 and 100; each plays its own file
// at its own tick, in place of what plays, ten times; then the sound stops.
TEST_F(AlarmListDlgTest, EachSoundClassRingsItsOwnFileForTenTicks) {
  DevInfo& gate = AddDevice("Gate");
  g_bAlarmAudio = 1;
  Add(gate, Alarm(1));
  Add(gate, Alarm(6));
  Add(gate, Alarm(12));
  const std::string folder = paths::ProgramFolder();
  EXPECT_EQ(dlg_->Sounds().Playing(), folder + "Alarm1.wav");  // the newest starts at once
  for (UINT timer : {400u, 300u, 100u}) EXPECT_EQ(dlg_->SoundTicks(timer), 1) << timer;
  EXPECT_EQ(dlg_->SoundTicks(200), 0);
  dlg_->OnTimer(400);
  EXPECT_EQ(dlg_->Sounds().Playing(), folder + "Alarm4.wav");
  dlg_->OnTimer(300);
  EXPECT_EQ(dlg_->Sounds().Playing(), folder + "Alarm3.wav");
  Add(gate, Alarm(6));  // a running sound restarts its period, not its count
  EXPECT_EQ(dlg_->SoundTicks(300), 2);
  while (dlg_->SoundTicks(400) < 10) dlg_->OnTimer(400);
  EXPECT_EQ(dlg_->Sounds().Playing(), folder + "Alarm4.wav");
  dlg_->OnTimer(400);  // the eleventh tick ends it
  EXPECT_EQ(dlg_->SoundTicks(400), 0);
  EXPECT_EQ(dlg_->Sounds().Playing(), "");
  // Silent classes ring nothing.
  const int starts = dlg_->Sounds().Starts();
  Add(gate, Alarm(23));
  Add(gate, Alarm(25, 2026, 1, 5, 10, 30, 0, 1));
  EXPECT_EQ(dlg_->Sounds().Starts(), starts);
}

// A relay peer's alarm is listed under the device's name and its server's,
// and logged under the server's MAC and the device's name there: a local
// camera and two servers' cameras of one name each keep their own rows and logs.
TEST_F(AlarmListDlgTest, ARelayPeersAlarmIsListedAndLoggedUnderItsServerAndTheDevicesName) {
  RelayDevice& peer = AddRelayDevice("00-11-22-33-44-55", "192.168.1.9", "Demo camera 2");
  LogCapture log(Folder());
  AddRemote("00-11-22-33-44-55:192.168.1.9", RelayAlarm(14, 1980));  // an older peer's plain word
  ASSERT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(List().GetItemText(0, 0), "Demo camera 2 (Relay)");
  EXPECT_EQ(dlg_->Sounds().Starts(), 0);
  EXPECT_EQ(peer.bAlarmFlag, 0);

  dlg_->SetAlarmLink(1);
  peer.nAlarmBlinkCount = 5;
  AddRemote("00-11-22-33-44-55:192.168.1.9", RelayAlarm(15));
  EXPECT_EQ(peer.bAlarmFlag, 1);
  EXPECT_EQ(peer.nAlarmBlinkCount, 0);
  EXPECT_EQ(dlg_->SoundTicks(200), 1);

  // Unknown devices, keys that are not MAC:IP and filtered kinds leave no trace.
  g_bFilterAlarm = 1;
  for (const char* key :
       {"00-11-22-33-44-55:192.168.1.10", "no colon here", ":192.168.1.9", "", "00-11-22-33-44-55:"}) {
    AddRemote(key, RelayAlarm(14));
  }
  AddRemote("00-11-22-33-44-55:192.168.1.9", RelayAlarm(2));
  EXPECT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(log.Count("is not MAC:IP"), 4);
  EXPECT_TRUE(PelkTestAlarmReports().empty()) << "a peer's alarm is not reported on";

  // A local camera and a second server's camera of the same name.
  g_bFilterAlarm = 0;
  DevInfo& local = AddDevice("Demo camera 2", 1, "192.168.1.9");
  Vemo2Node& other = g_lstVssInfo.emplace_back();
  other.nLoginHandle = 8;
  CopyFixedText(other.DevName, "Other");
  AddRelayDevice("00-11-22-33-44-66", "192.168.1.9", "Demo camera 2");
  Add(local, Alarm(16));
  AddRemote("00-11-22-33-44-66:192.168.1.9", RelayAlarm(17));
  ASSERT_EQ(List().GetItemCount(), 4);
  EXPECT_EQ(List().GetItemText(0, 0), "Demo camera 2 (Other)");
  EXPECT_EQ(List().GetItemText(1, 0), "Demo camera 2");

  auto types = [&](const std::string& name) {
    std::vector<std::string> found;
    for (const AlarmLogRecord& record : Logged(name)) {
      EXPECT_EQ(record.DevName, name);
      found.push_back(record.Type);
    }
    return found;
  };
  EXPECT_EQ(types("00-11-22-33-44-55_Demo camera 2"), (std::vector<std::string>{"14", "15"}));
  EXPECT_EQ(types("00-11-22-33-44-66_Demo camera 2"), (std::vector<std::string>{"17"}));
  EXPECT_EQ(types("Demo camera 2"), (std::vector<std::string>{"16"}));
  const auto records = Logged("00-11-22-33-44-55_Demo camera 2");
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0].DateTime, std::to_string(LocalTime(1980, 1, 5, 10, 30)));  // a peer's date is kept
}

// Two cameras of one server at one address: each alarm is the camera's that
// its tag names, listed, logged and blinking under that camera's name; a plain
// word that fits both is taken for neither.
TEST_F(AlarmListDlgTest, AlarmsOfTwoCamerasAtOneAddressAreEachTheirOwn) {
  RelayDevice& two = AddRelayDevice("00-11-22-33-44-55", "127.0.0.1", "Demo camera 2");
  RelayDevice& four = AddRelayDevice("00-11-22-33-44-55", "127.0.0.1", "Demo camera 4");
  LogCapture log(Folder());
  dlg_->ToggleSoundSwitch();
  const char* key = "00-11-22-33-44-55:127.0.0.1";
  AddRemote(key, RelayAlarm(14), Pelk_DeviceTag("Demo camera 4"));
  EXPECT_EQ(four.bAlarmFlag, 1);
  EXPECT_EQ(two.bAlarmFlag, 0);
  AddRemote(key, RelayAlarm(15), Pelk_DeviceTag("Demo camera 2"));
  EXPECT_EQ(two.bAlarmFlag, 1);
  AddRemote(key, RelayAlarm(14));
  ASSERT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(List().GetItemText(0, 0), "Demo camera 2 (Relay)");
  EXPECT_EQ(List().GetItemText(1, 0), "Demo camera 4 (Relay)");
  EXPECT_EQ(log.Count("it fits several devices of different names"), 1);
  AddRemote("00-11-22-33-44-55:127.0.0.2", RelayAlarm(14), Pelk_DeviceTag("Demo camera 4"));
  EXPECT_EQ(log.Count("no logged-in relay server lists the device"), 1);
  const auto fourLogged = Logged("00-11-22-33-44-55_Demo camera 4");
  ASSERT_EQ(fourLogged.size(), 1u);
  EXPECT_EQ(fourLogged[0].Type, "14");
  const auto twoLogged = Logged("00-11-22-33-44-55_Demo camera 2");
  ASSERT_EQ(twoLogged.size(), 1u);
  EXPECT_EQ(twoLogged[0].Type, "15");
}

// Two cameras of one name at one address (the server's list edited by hand):
// the list tells them apart by record, not by name, so an alarm of that name
// may be either's. It is kept as the list names them both: listed and logged
// under that name, and both blink.
TEST_F(AlarmListDlgTest, AnAlarmOfANameTwoCamerasShareIsKeptUnderThatName) {
  RelayDevice& first = AddRelayDevice("00-11-22-33-44-55", "127.0.0.1", "Gate");
  RelayDevice& second = AddRelayDevice("00-11-22-33-44-55", "127.0.0.1", "Gate");
  first.nId = 1;
  second.nId = 2;
  LogCapture log(Folder());
  dlg_->ToggleSoundSwitch();
  AddRemote("00-11-22-33-44-55:127.0.0.1", RelayAlarm(14), Pelk_DeviceTag("Gate"));
  ASSERT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(List().GetItemText(0, 0), "Gate (Relay)");
  EXPECT_EQ(first.bAlarmFlag, 1);
  EXPECT_EQ(second.bAlarmFlag, 1);
  EXPECT_EQ(log.Count("dropped"), 0);
  const auto logged = Logged("00-11-22-33-44-55_Gate");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Type, "14");
}

// Without its files a sound is silent; its timer still runs its ten ticks.
TEST_F(AlarmListDlgTest, MissingSoundFilesAreSilentAndTheTimersRunOn) {
  for (int n = 1; n <= 5; ++n) std::remove(File("Alarm" + std::to_string(n) + ".wav").c_str());
  LogCapture log(Folder());
  DevInfo& gate = AddDevice("Gate");
  g_bAlarmAudio = 1;
  Add(gate, Alarm(14));
  EXPECT_EQ(dlg_->Sounds().Playing(), "");
  EXPECT_EQ(dlg_->SoundTicks(100), 1);
  while (dlg_->SoundTicks(100) != 0) dlg_->OnTimer(100);
  EXPECT_EQ(log.Count("cannot play"), 1) << "one log line per file";
  EXPECT_EQ(List().GetItemCount(), 1);
}

TEST_F(AlarmListDlgTest, NullRecordsAreIgnored) {
  DevInfo& gate = AddDevice("Gate");
  const GimbroAlarmRecord alarm = Alarm(14);
  dlg_->AddAlarm(nullptr, &alarm);
  dlg_->AddAlarm(&gate, nullptr);
  dlg_->AddRemoteAlarm(nullptr, 0, nullptr);
  EXPECT_EQ(List().GetItemCount(), 0);
}
