// The demo's devices, all at 127.0.0.1, in a running main window: what the
// user does on one device's row reaches that device and no other. Each
// maintenance operation goes to the device of the ticked row; a double click
// on a day row of the record query by time plays that device's own
// recordings - a camera its files on this computer, the NVR's channel what
// the NVR streams.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <array>
#include <fstream>

#include "common/wait_for.h"
#include "records/search/search_rec_dlg.h"
#include "settings/maintenance/setting_maint_dlg.h"
#include "tests/shell/demo_site_window_fixture.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

class SharedAddressRoadTest : public DemoSiteWindowTest {
 protected:
  void TearDown() override {
    CSettingMaintDlg::SetRestartWait(0);
    DemoSiteWindowTest::TearDown();
  }

  // The maintenance page of the configuration manager, shown as its button shows it.
  CSettingMaintDlg* ShowMaintenancePage(CVistarelDlg& dlg) {
    dlg.m_pPageDlg->OnBnClickedConfig();
    dlg.ShowCfgPage(4);
    QCoreApplication::processEvents();
    CSettingMaintDlg* page = dlg.m_pCfgManagerDlg->GetMaintDlg();
    page->SetConfirm([](CSettingMaintDlg::Question, const QString&) { return true; });
    return page;
  }
  static int Row(CSettingMaintDlg* page, const std::string& name) {
    for (int i = 0; i < page->List()->GetItemCount(); ++i) {
      if (page->List()->GetItemText(i, 0) == name) return i;
    }
    return -1;
  }
  static void TickOnly(CSettingMaintDlg* page, const std::string& name) {
    for (int i = 0; i < page->List()->GetItemCount(); ++i) page->List()->SetCheck(i, i == Row(page, name));
  }
  static void SetText(CSettingMaintDlg* page, int id, const std::string& text) {
    SetWindowTextW(page->GetDlgItem(id), QString::fromStdString(text));
  }
};

TEST_F(SharedAddressRoadTest, EachMaintenanceOperationReachesTheDeviceOfItsRowOnly) {
  ASSERT_NO_FATAL_FAILURE(StartSite());
  CSettingMaintDlg::SetRestartWait(60000);
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(SiteOnline());
  CSettingMaintDlg* page = ShowMaintenancePage(dlg);
  const char* const rows[] = {kCamera1, kCamera2, kYard, kNvr, kDecoder};
  auto allRows = [&] {
    for (const char* name : rows) {
      if (Row(page, name) < 0) return false;
    }
    return true;
  };
  ASSERT_TRUE(WaitFor(allRows, 30000));

  const std::string config = folder_.File("config.xml");
  std::ofstream(config, std::ios::binary) << "<Config Lens=\"wide\" />";
  const std::string image = folder_.File("image.bin");
  std::ofstream(image, std::ios::binary) << std::string(64 * 1024, 'f');
  const std::string saveFolder = folder_.File("saved");
  std::filesystem::create_directories(saveFolder);
  SetText(page, CSettingMaintDlg::IDC_SAVE_PATH, saveFolder);

  // What reaches a device of the maker's protocol, and an ONVIF camera, of each operation.
  struct Case {
    const char* what;
    const char* row;
    int button;
    const char* pathEdit;      // "config", "firmware" or none
    const char* devicePrefix;  // what a fake device (the NVR, the decoder, "Yard") keeps of it
    const char* cameraPrefix;  // what an ONVIF camera keeps of it
  } cases[] = {
      {"clock of the NVR", kNvr, CSettingMaintDlg::IDC_SYNC_TIME, "", "AUX 1005", "SetSystemDateAndTime"},
      {"clock of the second camera", kCamera2, CSettingMaintDlg::IDC_SYNC_TIME, "", "AUX 1005", "SetSystemDateAndTime"},
      {"configuration of the decoder", kDecoder, CSettingMaintDlg::IDC_CONFIG_DOWNLOAD, "", "DOWNLOAD", "Unknown"},
      {"configuration to the NVR", kNvr, CSettingMaintDlg::IDC_CONFIG_UPLOAD, "config", "UPLOAD_DONE", "Unknown"},
      {"firmware of Yard", kYard, CSettingMaintDlg::IDC_UPGRADE, "firmware", "UPLOAD_DONE", "Unknown"},
      {"restart of the first camera", kCamera1, CSettingMaintDlg::IDC_REBOOT, "", "AUX 1007", "SystemReboot"},
      {"restart of the NVR", kNvr, CSettingMaintDlg::IDC_REBOOT, "", "AUX 1007", "SystemReboot"},
      {"factory reset of the second camera", kCamera2, CSettingMaintDlg::IDC_DEFAULT_CONFIG, "", "AUX 1002",
       "SetSystemFactoryDefault"},
      {"factory reset of Yard", kYard, CSettingMaintDlg::IDC_DEFAULT_CONFIG, "", "AUX 1002", "SetSystemFactoryDefault"},
  };
  ASSERT_EQ(Peer(kYard).Command("upgrade 0"), "OK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A device that restarted is back, and nothing runs, before the next operation.
    ASSERT_TRUE(WaitFor([&] { return allRows() && SiteOnline(); }, 60000));
    ASSERT_TRUE(WaitFor(
        [&] { return page->Busy().configUpload == 0 && page->Busy().download == 0 && page->Busy().upgrade == 0; },
        30000));
    SetText(page, CSettingMaintDlg::IDC_CONFIG_PATH, std::string(c.pathEdit) == "config" ? config : "");
    SetText(page, CSettingMaintDlg::IDC_FIRMWARE_PATH, std::string(c.pathEdit) == "firmware" ? image : "");
    TickOnly(page, c.row);
    // Devices get some of these of their own accord (a clock at login): what
    // counts is what each gets after the click.
    auto counts = [&] {
      std::map<std::string, int> n;
      for (const char* name : rows) {
        const bool camera = std::string(name) == kCamera1 || std::string(name) == kCamera2;
        n[name] = Count(name, camera ? c.cameraPrefix : c.devicePrefix);
      }
      return n;
    };
    const std::map<std::string, int> before = counts();
    auto got = [&] {
      std::string text;
      for (const auto& [name, n] : counts()) {
        if (n != before.at(name)) text += name + " +" + std::to_string(n - before.at(name)) + "; ";
      }
      return text;
    };
    const std::string expected = std::string(c.row) + " +1; ";
    QTest::mouseClick(page->GetDlgItem(c.button), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return got() == expected; }, 20000)) << got();
    // Nothing more comes to the others later.
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(got(), expected);
  }
  // The file downloaded from the decoder is named after it, the firmware's row
  // is Yard's; the others show no upgrade.
  EXPECT_TRUE(QFile::exists(QString::fromStdString(saveFolder + "/" + kDecoder + ".xml")));
  for (const char* name : {kCamera1, kCamera2, kNvr, kDecoder}) {
    const int row = Row(page, name);
    if (row < 0) continue;
    EXPECT_EQ(page->List()->GetItemText(row, 2).find("Upgrad"), std::string::npos) << name;
  }
  Exit();
}

TEST_F(SharedAddressRoadTest, ADoubleClickedDayRowPlaysItsOwnDevicesRecordings) {
  // Each camera recorded from 08:00:00 to 08:02:00 of 2024-01-05 on this
  // computer, each a colour of its own; the NVR's channel 1 has a recording of
  // its own then.
  TempFolder clips;
  const H264Clip red = MakeH264Clip(clips.File("red."), 4, 320, 240, 25, "color=c=red");
  const H264Clip blue = MakeH264Clip(clips.File("blue."), 4, 320, 240, 25, "color=c=blue");
  const H264Clip green = MakeH264Clip(clips.File("green."), 4, 320, 240, 25, "color=c=green");
  ASSERT_FALSE(red.frames.empty() || blue.frames.empty() || green.frames.empty()) << "ffmpeg made no clip";
  NvrRecordTree nvrRecords;
  ASSERT_NE(nvrRecords.Add(green, 1, "Schedule", 2024, 1, 5, 8, 0, 0, 120), "");
  ASSERT_NO_FATAL_FAILURE(StartSite(&nvrRecords));
  ASSERT_TRUE(WriteClipRecord(LocalRecordFile(kCamera1, 2024, 1, 5, "080000"), red, 120));
  ASSERT_TRUE(WriteClipRecord(LocalRecordFile(kCamera2, 2024, 1, 5, "080000"), blue, 120));
  KeepRecordingsOf({kCamera1, kCamera2});

  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(SiteOnline());
  // The record query by time, on that day; the two cameras and the NVR's
  // channel chosen in the device list, one day row each.
  dlg.m_pPageDlg->OnBnClickedRecord();
  CSearchRecDlg* page = dlg.m_pSearchRecDlg;
  QTest::mouseClick(page->GetDlgItem(CSearchRecDlg::IDC_TIME_MODE), Qt::LeftButton);
  qobject_cast<QDateTimeEdit*>(page->GetDlgItem(CSearchRecDlg::IDC_QUERY_DAY))->setDate(QDate(2024, 1, 5));
  for (const char* name : {kCamera1, kCamera2, "Channel-1"}) ASSERT_NO_FATAL_FAILURE(ClickDevice(dlg, name));
  ASSERT_TRUE(WaitFor([&] { return !page->LocalSearchesUnderWay(); })) << "the cameras' days are found";
  const PlaybackSlots& days = page->Slots();
  ASSERT_EQ(days.pb[0].strDevName, kCamera1);
  ASSERT_EQ(days.pb[1].strDevName, kCamera2);
  ASSERT_EQ(days.pb[2].strDevName, "Channel-1");
  ASSERT_TRUE(WaitFor([&] { return days.pb[2].day.szDayMap[8 * 60] != 'C'; }, 15000)) << "the NVR's day came";

  struct Case {
    int row;
    char colour;  // what its player shows
  } cases[] = {{0, 'r'}, {1, 'b'}, {2, 'g'}};
  const int nvrReplaysBefore = Count(kNvr, "REPLAY_TIME ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // At 07:55, a little before the recordings: each plays from its start.
    DoubleClickDay(page->GetTimeBar(), c.row, 7 * 3600 + 55 * 60);
    const PlaybackStatus& slot = days.pb[c.row];
    ASSERT_TRUE(WaitFor([&] { return slot.bPlaying == 1 && slot.nPlayer >= 0; }));
    CPlayBackAtl* player = page->GetPlayer(slot.nPlayer);
    EXPECT_TRUE(WaitFor([&] { return Colour(player->LastPicture()) == c.colour; }, 15000))
        << Colour(player->LastPicture());
    // Only the NVR's own row asks the NVR for anything.
    EXPECT_EQ(Count(kNvr, "REPLAY_TIME "), nvrReplaysBefore + (c.row == 2 ? 1 : 0));
  }
  for (const char* name : {kCamera1, kCamera2, kYard, kDecoder}) EXPECT_EQ(Count(name, "REPLAY"), 0) << name;

  // The first camera changed on the device page (its password typed again,
  // as the form asks): its day plays on from this computer's files.
  CSettingDevInfoDlg* devices = ShowDevicePage(dlg);
  devices->DisplayDevInfo(Record(kCamera1));
  Type(devices, CSettingDevInfoDlg::IDC_PASSWORD, "pw");
  Click(devices, CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY);
  EXPECT_TRUE(WaitFor([&] { return PageMessage(devices) == "Modify device information success!"; }))
      << PageMessage(devices);
  EXPECT_EQ(days.pb[0].bPlaying, 1);

  // The second camera, then the NVR, removed on the device page while all
  // three play: each one's row leaves, its replay stops, the user is told,
  // and the other rows play on.
  struct Removal {
    const char* device;
    int row;
    const char* message;
  } removals[] = {
      {kCamera2, 1, "Remove device success!\nThe replay of Demo camera 2 on the Record Query page was stopped."},
      {kNvr, 2, "Remove device success!\nThe replay of Channel-1 on the Record Query page was stopped."},
  };
  std::vector<int> playing = {0, 1, 2};
  const int nvrClosedBefore = Count(kNvr, "CLOSED");
  for (const Removal& r : removals) {
    SCOPED_TRACE(r.device);
    const int player = days.pb[r.row].nPlayer;
    devices->DisplayDevInfo(Record(r.device));
    Click(devices, CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
    EXPECT_EQ(PageMessage(devices), r.message);
    EXPECT_EQ(days.pb[r.row].nRow, -1);
    EXPECT_EQ(page->GetTimeBar()->GetRow(r.row), nullptr);
    EXPECT_EQ(page->GetPlayer(player)->IsPlaying(), 0);
    playing.erase(std::find(playing.begin(), playing.end(), r.row));
    for (int row : playing) EXPECT_EQ(days.pb[row].bPlaying, 1) << "row " << row;
  }
  // The NVR's connections of its two records closed: nothing streams from it any more.
  EXPECT_TRUE(WaitFor([&] { return Count(kNvr, "CLOSED") >= nvrClosedBefore + 2; })) << Count(kNvr, "CLOSED");
  for (const char* name : {kCamera1, kYard, kDecoder}) EXPECT_EQ(Count(name, "REPLAY"), 0) << name;
  Exit();
}

}  // namespace
