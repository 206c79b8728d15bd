// The device page's LAN search against fake cameras and a fake NVR that answer
// its probes on the loopback, driven by clicks: the found list and its
// columns, the batch add and its skip rules, a found camera's new network
// settings with their checks, its reset, and this computer's values.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <map>

#include "common/full_disk.h"
#include "common/wait_for.h"
#include "core/text/fixed_text.h"
#include "device_page_fixture.h"
#include "fake_device_process.h"
#include "fake_nvr_process.h"
#include "findro_test_support.h"
#include "list_lock_probe.h"
#include "pelk/pelk_testing.h"
#include "platform/dialogs/ip_address_ctrl.h"
#include "ui/controls/image_button.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

constexpr int kWaitMs = 60000;
const std::string kAdded = "Add device success!";

class DevicePageSearchTest : public DevicePageTest {
 protected:
  void TearDown() override {
    DevicePageTest::TearDown();
    g_lstDevGroupInfo.clear();
  }

  CSortListCtrl* List() const { return page_->FoundList(); }
  // What an image button shows.
  std::string Caption(int id) const {
    return QString::fromStdWString(dynamic_cast<CImageButton*>(Item(id))->GetCaptionW()).toStdString();
  }
  // Clicks the search button and waits until the list has `rows` rows.
  bool SearchUntil(int rows) {
    Click(CSettingDevInfoDlg::IDC_BTN_SEARCH);
    return WaitFor([&] { return List()->GetItemCount() >= rows; }, kWaitMs) && List()->GetItemCount() == rows;
  }
  // The row whose address column is `address`; -1 when none.
  int RowOf(const std::string& address) const {
    for (int row = 0; row < List()->GetItemCount(); ++row) {
      if (List()->GetItemText(row, 0) == address) return row;
    }
    return -1;
  }
  void ClickRow(int row) {
    const QRect cell = List()->visualRect(List()->model()->index(row, 2));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }
  void SetAddress(int id, const char* dotted) {
    SetWindowTextW(qobject_cast<CIPAddressCtrl*>(Item(id)), QString::fromLatin1(dotted));
  }
  std::string ClickForMessage(int id) {
    HideMessage();
    Click(id);
    return Message();
  }

  LoopbackSearchSettings search_;
};

TEST_F(DevicePageSearchTest, SixteenCamerasAndAnNvrAreListedWithTheirFields) {
  FakeOnvifCamera cameras(
      0, QStringList{"--host", "127.0.0.2", "--cameras", "16", "--name", "IPC 200"} + search_.DiscoveryArguments());
  FakeNvrProcess nvr(0, QStringList{"--address", "127.0.0.18"} + search_.DiscoveryArguments());
  ASSERT_TRUE(cameras.Ready() && nvr.Ready());
  EXPECT_FALSE(Item(CSettingDevInfoDlg::IDC_BTN_MODIFY_CAMERA)->isEnabled());

  ASSERT_TRUE(SearchUntil(17)) << List()->GetItemCount();
  EXPECT_EQ(Caption(CSettingDevInfoDlg::IDC_BTN_SEARCH), "Stop search");
  for (int id : {CSettingDevInfoDlg::IDC_BTN_MODIFY_CAMERA, CSettingDevInfoDlg::IDC_BTN_RESTORE,
                 CSettingDevInfoDlg::IDC_BTN_AUTO_GAIN}) {
    EXPECT_TRUE(Item(id)->isEnabled()) << id;
  }
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_FOUND_COUNT), "17 found");
  const int camera = RowOf("127.0.0.9");
  ASSERT_GE(camera, 0);
  const std::string expected[8] = {"127.0.0.9", "255.0.0.0", "127.0.0.254", "127.0.0.53",
                                   "",          "IPC 200",   "SN",          "02:7F:00:09:"};
  for (int column = 0; column < 6; ++column) EXPECT_EQ(List()->GetItemText(camera, column), expected[column]) << column;
  EXPECT_EQ(List()->GetItemText(camera, 6).rfind("SN", 0), 0u);
  EXPECT_EQ(List()->GetItemText(camera, 7).rfind(expected[7], 0), 0u) << List()->GetItemText(camera, 7);
  const int recorder = RowOf("127.0.0.18");
  ASSERT_GE(recorder, 0);
  EXPECT_EQ(List()->GetItemText(recorder, 5), "NVR-16");

  // Stopped: the list stays, the camera buttons go grey; a new search starts from nothing.
  Click(CSettingDevInfoDlg::IDC_BTN_SEARCH);
  EXPECT_FALSE(page_->IsSearching());
  EXPECT_EQ(Caption(CSettingDevInfoDlg::IDC_BTN_SEARCH), "Begin to search");
  EXPECT_FALSE(Item(CSettingDevInfoDlg::IDC_BTN_RESTORE)->isEnabled());
  EXPECT_EQ(List()->GetItemCount(), 17);
  // "All" spoke of that list: the new search starts with it clear, and
  // what is found after it is ticked again is ticked too.
  ClickBox(CSettingDevInfoDlg::IDC_CHECK_ALL);
  Click(CSettingDevInfoDlg::IDC_BTN_SEARCH);
  EXPECT_EQ(List()->GetItemCount(), 0);
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_FOUND_COUNT), "");
  EXPECT_FALSE(qobject_cast<QAbstractButton*>(Item(CSettingDevInfoDlg::IDC_CHECK_ALL))->isChecked());
  ClickBox(CSettingDevInfoDlg::IDC_CHECK_ALL);
  ASSERT_TRUE(WaitFor([&] { return List()->GetItemCount() == 17; }, kWaitMs));
  for (int row = 0; row < List()->GetItemCount(); ++row) EXPECT_TRUE(List()->GetCheck(row)) << row;
  page_->OnStopSearch();  // as when the user leaves the page
  EXPECT_FALSE(page_->IsSearching());
}

// Leaving the page stops a search; with none running, the button keeps the
// caption it opened with: the page shown again reads as it did.
TEST_F(DevicePageSearchTest, LeavingThePageWithoutASearchKeepsTheButtonsCaption) {
  EXPECT_EQ(Caption(CSettingDevInfoDlg::IDC_BTN_SEARCH), "Search Camera");
  page_->OnStopSearch();  // as when the user leaves the page
  EXPECT_FALSE(page_->IsSearching());
  EXPECT_EQ(Caption(CSettingDevInfoDlg::IDC_BTN_SEARCH), "Search Camera");
}

TEST_F(DevicePageSearchTest, ABatchAddAddsTheTickedDevicesOnceWithTheirKinds) {
  FakeOnvifCamera cameras(0, QStringList{"--host", "127.0.0.30", "--cameras", "3"} + search_.DiscoveryArguments());
  FakeOnvifCamera server(0, QStringList{"--host", "127.0.0.35", "--name", "DVS"} + search_.DiscoveryArguments());
  FakeOnvifCamera decoder(0, QStringList{"--host", "127.0.0.36", "--name", "Decoder"} + search_.DiscoveryArguments());
  FakeNvrProcess nvr(0, QStringList{"--address", "127.0.0.37"} + search_.DiscoveryArguments());
  ASSERT_TRUE(cameras.Ready() && server.Ready() && decoder.Ready() && nvr.Ready());
  // "OK <ONVIF port> <device port>"
  const QStringList nvrPorts = QString::fromStdString(nvr.Command("onvif")).split(QLatin1Char(' '));
  ASSERT_EQ(nvrPorts.size(), 3);
  DevInfo known;  // already listed under its address as its name
  CopyFixedText(known.DevName, "127.0.0.31");
  CopyFixedText(known.DevId, "127.0.0.31");
  CopyFixedText(known.GroupName, "Default");
  g_lstDevInfo.push_back(known);
  ASSERT_TRUE(SearchUntil(6));

  PelkTestReset();
  // Nothing ticked: the page says so.
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_BATCH_ADD), "Please select the device.");
  ClickBox(CSettingDevInfoDlg::IDC_CHECK_ALL);
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_BATCH_ADD),
            kAdded + "\nThese cameras were not added:\n127.0.0.31: the name 127.0.0.31 is taken by a listed device.")
      << "the one left out, and why";
  EXPECT_EQ(page_->BatchCameras().size(), 6u);
  // 1 known + 2 cameras + 5 video-server streams + 1 decoder + 1 NVR.
  ASSERT_EQ(g_lstDevInfo.size(), 10u);
  std::map<std::string, const DevInfo*> byName;
  for (const DevInfo& dev : g_lstDevInfo) byName[FixedText(dev.DevName)] = &dev;
  for (const char* name : {"127.0.0.30", "127.0.0.32"}) {
    ASSERT_TRUE(byName.count(name)) << name;
    EXPECT_EQ(byName[name]->DevType, 1);
    EXPECT_GT(byName[name]->GimbroId, 0);
    EXPECT_NE(byName[name]->pRtspEvent1, nullptr);
    EXPECT_STREQ(byName[name]->GroupName, "Default");
    EXPECT_STREQ(byName[name]->LoginPsw, "secret");
  }
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "127.0.0.35-Stream" + std::to_string(i);
    ASSERT_TRUE(byName.count(name)) << name;
    EXPECT_EQ(byName[name]->DevType, 0);
  }
  ASSERT_TRUE(byName.count("127.0.0.36"));
  EXPECT_EQ(byName["127.0.0.36"]->DevType, 2);
  EXPECT_STREQ(byName["127.0.0.36"]->GroupName, "Decoder");
  EXPECT_EQ(byName["127.0.0.36"]->pRtspEvent1, nullptr);
  const DevInfo* recorder = byName["127.0.0.37"];
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(recorder->DevType, kDevTypeNvr);
  EXPECT_EQ(recorder->bNvrFlag, 1);
  EXPECT_EQ(recorder->CfgPort, nvrPorts[1].toInt());
  EXPECT_EQ(recorder->PtzPort, recorder->VideoPort + 1);
  EXPECT_EQ(recorder->PtzPort, nvrPorts[2].toInt());  // its device port
  // PTZ addresses by the count of the list as each device came (the five
  // streams of the video server share theirs).
  int position = 0, expectedAddress = 0;
  std::string device;
  for (const DevInfo& dev : g_lstDevInfo) {
    if (position > 0 && FixedText(dev.DevId) != device) expectedAddress = position + 1;
    device = FixedText(dev.DevId);
    EXPECT_EQ(dev.PtzAddr, expectedAddress) << dev.DevName;
    ++position;
  }
  bool decoderGroup = false;
  for (const DevGroupInfo& group : g_lstDevGroupInfo)
    decoderGroup = decoderGroup || FixedText(group.GroupName) == "Decoder";
  EXPECT_TRUE(decoderGroup);
  const std::string saved = ReadConfig("DevInfo.xml");
  EXPECT_NE(saved.find("<DevName>127.0.0.37</DevName>"), std::string::npos);
  EXPECT_NE(saved.find(">Decoder</GroupName>"), std::string::npos) << saved;
  EXPECT_EQ(PelkTestCounts().notifyUpdateDeviceList, 1);

  // Again: every ticked device is known by now; nothing is added or saved,
  // and each is said left out with why (a video server by its streams' names).
  const std::string again = ClickForMessage(CSettingDevInfoDlg::IDC_BTN_BATCH_ADD);
  EXPECT_EQ(again.rfind("These cameras were not added:\n", 0), 0u) << again;
  for (const char* line :
       {"127.0.0.30: the name 127.0.0.30 is taken", "127.0.0.31: the name 127.0.0.31 is taken",
        "127.0.0.32: the name 127.0.0.32 is taken", "127.0.0.35: the name 127.0.0.35-Stream1 is taken",
        "127.0.0.36: the name 127.0.0.36 is taken", "127.0.0.37: the name 127.0.0.37 is taken"}) {
    EXPECT_NE(again.find(std::string("\n") + line + " by a listed device."), std::string::npos) << line;
  }
  EXPECT_EQ(g_lstDevInfo.size(), 10u);
  EXPECT_EQ(ReadConfig("DevInfo.xml"), saved);
  EXPECT_EQ(PelkTestCounts().notifyUpdateDeviceList, 1);
}

TEST_F(DevicePageSearchTest, ACameraAtTheAddressOfAListedDeviceCountsAsDone) {
  FakeOnvifCamera camera(0, QStringList{"--host", "127.0.0.40"} + search_.DiscoveryArguments());
  ASSERT_TRUE(camera.Ready());
  DevInfo gate;
  CopyFixedText(gate.DevName, "Gate");
  CopyFixedText(gate.DevId, "Gate");
  CopyFixedText(gate.IPAddr, "127.0.0.40");
  CopyFixedText(gate.GroupName, "Default");
  g_lstDevInfo.push_back(gate);
  ASSERT_TRUE(SearchUntil(1));
  ClickBox(CSettingDevInfoDlg::IDC_CHECK_ALL);
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_BATCH_ADD),
            kAdded +
                "\nThese cameras were not added:\n127.0.0.40: the device Gate is at this address (counted as "
                "added).");
  EXPECT_EQ(g_lstDevInfo.size(), 1u);
  EXPECT_NE(ReadConfig("DevInfo.xml").find("<DevName>Gate</DevName>"), std::string::npos);
}

// The recording thread walks the list under g_csAppData: the batch adds its
// records only while nobody else holds it.
TEST_F(DevicePageSearchTest, TheBatchAddWaitsForTheListLock) {
  FakeOnvifCamera camera(0, QStringList{"--host", "127.0.0.45"} + search_.DiscoveryArguments());
  ASSERT_TRUE(camera.Ready());
  ASSERT_TRUE(SearchUntil(1));
  ClickBox(CSettingDevInfoDlg::IDC_CHECK_ALL);
  EXPECT_TRUE(WaitedForTheListLock([&] { Click(CSettingDevInfoDlg::IDC_BTN_BATCH_ADD); }))
      << "the records went in before the lock was free";
  EXPECT_EQ(g_lstDevInfo.size(), 1u);
}

// The whole batch is written to "DevInfo.xml" first: on a full disk no
// camera is added, registered or offered to the default scheme, the group
// "Decoder" is not made, the trees and the relay peers hear nothing, and the
// page says so; once the disk has room the same click adds them all.
TEST_F(DevicePageSearchTest, ABatchAddOnAFullDiskChangesNothingAndSaysSo) {
  FakeOnvifCamera camera(0, QStringList{"--host", "127.0.0.46"} + search_.DiscoveryArguments());
  FakeOnvifCamera decoder(0, QStringList{"--host", "127.0.0.47", "--name", "Decoder"} + search_.DiscoveryArguments());
  ASSERT_TRUE(camera.Ready() && decoder.Ready());
  ShowRecordPage();
  ASSERT_TRUE(SearchUntil(2));
  ClickBox(CSettingDevInfoDlg::IDC_CHECK_ALL);
  const std::string devices = ReadConfig("DevInfo.xml");
  const std::string schemes = ReadConfig("RecInfo.xml");
  PelkTestReset();
  {
    FullDisk full;
    EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_BATCH_ADD), kDevicesNotChanged);
  }
  EXPECT_TRUE(g_lstDevInfo.empty());
  EXPECT_EQ(ComboItems(CSettingDevInfoDlg::IDC_GROUP_COMBO), "Default");
  EXPECT_EQ(g_lstDevGroupInfo.size(), 1u) << "no group Decoder";
  EXPECT_EQ(DefaultSchemeChannels(), "");
  EXPECT_EQ(ReadConfig("DevInfo.xml"), devices);
  EXPECT_EQ(ReadConfig("RecInfo.xml"), schemes);
  EXPECT_EQ(host_.refreshed, 0);
  EXPECT_EQ(PelkTestCounts().notifyUpdateDeviceList, 0);
  EXPECT_TRUE(page_->BatchCameras().empty());

  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_BATCH_ADD), kAdded);
  EXPECT_EQ(g_lstDevInfo.size(), 2u);
  EXPECT_NE(Named("127.0.0.46"), nullptr);
  EXPECT_NE(Named("127.0.0.47"), nullptr);
  EXPECT_EQ(ComboItems(CSettingDevInfoDlg::IDC_GROUP_COMBO), "Default Decoder");
  EXPECT_EQ(DefaultSchemeChannels(), "127.0.0.46") << "a decoder records nothing";
  EXPECT_NE(ReadConfig("RecInfo.xml").find("127.0.0.46"), std::string::npos);
  EXPECT_NE(ReadConfig("DevInfo.xml").find(">Decoder</GroupName>"), std::string::npos);
  EXPECT_EQ(host_.refreshed, 1);
  EXPECT_EQ(PelkTestCounts().notifyUpdateDeviceList, 1);
  EXPECT_EQ(page_->BatchCameras().size(), 2u);
}

TEST_F(DevicePageSearchTest, ModifyCameraChecksItsFieldsThenWritesTheCamera) {
  FakeOnvifCamera camera(0, QStringList{"--host", "127.0.0.41"} + search_.DiscoveryArguments());
  ASSERT_TRUE(camera.Ready());
  ASSERT_TRUE(SearchUntil(1));
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_MODIFY_CAMERA), "IP address not allow blank!");
  // A click on the row puts its addresses into the fields: its DNS 2 is blank,
  // which will do; both blank will not.
  ClickRow(0);
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_CAM_IP), "127.0.0.41");
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_CAM_GATEWAY), "127.0.0.254");
  SetAddress(CSettingDevInfoDlg::IDC_CAM_DNS1, "");
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_MODIFY_CAMERA), "DNS address not allow blank!");
  SetAddress(CSettingDevInfoDlg::IDC_CAM_DNS1, "127.0.0.53");
  SetAddress(CSettingDevInfoDlg::IDC_CAM_IP, "192.168.5.20");
  SetAddress(CSettingDevInfoDlg::IDC_CAM_MASK, "255.255.255.0");
  SetAddress(CSettingDevInfoDlg::IDC_CAM_GATEWAY, "192.168.6.1");
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_MODIFY_CAMERA),
            "IP address and gateway must be in the same network!");
  EXPECT_EQ(camera.Command("count SetNetwork"), "OK 0");
  SetAddress(CSettingDevInfoDlg::IDC_CAM_GATEWAY, "192.168.5.1");
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_MODIFY_CAMERA), "Modify IPC network config success!");
  EXPECT_NE(camera.Take("SetNetworkInterfaces 127.0.0.41 eth0 192.168.5.20/24 DHCP=false"), "");
  EXPECT_NE(camera.Take("SetNetworkDefaultGateway 127.0.0.41 192.168.5.1"), "");
  EXPECT_EQ(camera.Take("SetDNS"), "SetDNS 127.0.0.41 127.0.0.53");
  EXPECT_STREQ(page_->FoundRecord(0)->IPAddr, "192.168.5.20");
}

TEST_F(DevicePageSearchTest, ACameraOfTheLastBatchShowsItsNewAddressesInItsRow) {
  FakeOnvifCamera camera(0, QStringList{"--host", "127.0.0.42"} + search_.DiscoveryArguments());
  ASSERT_TRUE(camera.Ready());
  ASSERT_TRUE(SearchUntil(1));
  ClickBox(CSettingDevInfoDlg::IDC_CHECK_ALL);
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_BATCH_ADD), kAdded);
  ClickRow(0);
  SetAddress(CSettingDevInfoDlg::IDC_CAM_IP, "127.0.0.43");
  SetAddress(CSettingDevInfoDlg::IDC_CAM_DNS2, "127.0.0.54");
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_MODIFY_CAMERA), "Modify IPC network config success!");
  EXPECT_EQ(List()->GetItemText(0, 0), "127.0.0.43");
  EXPECT_EQ(List()->GetItemText(0, 4), "127.0.0.54");
  EXPECT_STREQ(page_->BatchCameras()[0].IPAddr, "127.0.0.43");
}

TEST_F(DevicePageSearchTest, RestoreNeedsAChosenCameraAndReachesIt) {
  FakeOnvifCamera camera(0, QStringList{"--host", "127.0.0.44"} + search_.DiscoveryArguments());
  ASSERT_TRUE(camera.Ready());
  ASSERT_TRUE(SearchUntil(1));
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_RESTORE), "Please select the device.");
  ClickRow(0);
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_RESTORE), "Restore success!");
  EXPECT_NE(camera.Take("SetSystemFactoryDefault"), "");
  // A camera that refuses: the page says so, as it says what went well.
  ASSERT_EQ(camera.Command("mode wrongauth"), "OK");
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_RESTORE), "Restore failed!");
  EXPECT_EQ(ClickForMessage(CSettingDevInfoDlg::IDC_BTN_MODIFY_CAMERA), "Modify IPC network config failed!");
}

TEST_F(DevicePageSearchTest, AutoGainOffersThisComputersValues) {
  Click(CSettingDevInfoDlg::IDC_BTN_SEARCH);
  Click(CSettingDevInfoDlg::IDC_BTN_AUTO_GAIN);
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_CAM_IP), "127.0.0.1");
  EXPECT_EQ(TextOf(CSettingDevInfoDlg::IDC_CAM_MASK), "255.0.0.0");
}

}  // namespace
