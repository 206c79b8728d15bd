// Several devices behind one address, as cameras behind one router: every
// operation of the maintenance page reaches the device of its row and only it,
// and a device that leaves takes only its own row with it.
#include <gtest/gtest.h>

#include <QFile>
#include <array>
#include <cstdlib>
#include <fstream>

#include "common/wait_for.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "maint_page_fixture.h"
#include "settings/devices/dev_delete.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

constexpr char kAddress[] = "127.0.0.1";

class MaintSharedAddressTest : public MaintPageTest {
 protected:
  void SetUp() override {
    MaintPageTest::SetUp();
    if (HasFatalFailure()) return;
    camera_ = AddDevice("Demo camera 1", kAddress);
    nvr_ = AddDevice("Demo NVR", kAddress, false, kDevTypeNvr);
    lead_ = AddDevice("Lead cam", kAddress, true);
    ASSERT_NE(camera_, nullptr);
    ASSERT_NE(nvr_, nullptr);
    ASSERT_NE(lead_, nullptr);
    ASSERT_EQ(page_->List()->GetItemCount(), 3);
  }

  // Ticks the row of `name` alone.
  void TickOnly(const std::string& name) {
    for (int i = 0; i < page_->List()->GetItemCount(); ++i) page_->List()->SetCheck(i, FALSE);
    Tick(name);
  }

  // How many records starting with its prefix each device kept (fake device,
  // fake device, ONVIF camera), as "camera N, nvr N, lead N".
  std::array<int, 3> Counts(const std::string& devicePrefix, const std::string& cameraPrefix) {
    auto count = [](FakeDeviceProcess* device, const std::string& prefix) {
      const std::string answer = device->Command("count " + prefix);
      return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
    };
    return {count(camera_, devicePrefix), count(nvr_, devicePrefix), count(lead_, cameraPrefix)};
  }
  static std::string Text(const std::array<int, 3>& n) {
    return "camera " + std::to_string(n[0]) + ", nvr " + std::to_string(n[1]) + ", lead " + std::to_string(n[2]);
  }

  FakeDeviceProcess* camera_ = nullptr;
  FakeDeviceProcess* nvr_ = nullptr;
  FakeDeviceProcess* lead_ = nullptr;
};

TEST_F(MaintSharedAddressTest, EachOperationReachesTheDeviceOfItsRowOnly) {
  const std::string config = folder_.File("config.xml");
  std::ofstream(config, std::ios::binary) << "<Config Lens=\"wide\" />";
  const std::string image = folder_.File("image.bin");
  std::ofstream(image, std::ios::binary) << std::string(64 * 1024, 'f');
  TempFolder saveFolder;
  SetText(CSettingMaintDlg::IDC_SAVE_PATH, saveFolder.Path());
  ASSERT_EQ(nvr_->Command("upgrade wait"), "OK");

  struct Case {
    const char* what;
    const char* row;
    int button;
    const char* pathEdit;      // the path edit filled: "config", "firmware" or none
    const char* devicePrefix;  // the record a fake device keeps for it
    const char* cameraPrefix;  // the ONVIF camera's
    const char* expected;      // what each device got of it
  } cases[] = {
      {"clock of the NVR", "Demo NVR", CSettingMaintDlg::IDC_SYNC_TIME, "", "AUX 1005", "SetSystemDateAndTime",
       "camera 0, nvr 1, lead 0"},
      {"clock of the ONVIF camera", "Lead cam", CSettingMaintDlg::IDC_SYNC_TIME, "", "AUX 1005", "SetSystemDateAndTime",
       "camera 0, nvr 0, lead 1"},
      {"configuration of the camera", "Demo camera 1", CSettingMaintDlg::IDC_CONFIG_DOWNLOAD, "", "DOWNLOAD", "Unknown",
       "camera 1, nvr 0, lead 0"},
      {"configuration to the NVR", "Demo NVR", CSettingMaintDlg::IDC_CONFIG_UPLOAD, "config", "UPLOAD_DONE", "Unknown",
       "camera 0, nvr 1, lead 0"},
      {"factory reset of the ONVIF camera", "Lead cam", CSettingMaintDlg::IDC_DEFAULT_CONFIG, "", "AUX 1002",
       "SetSystemFactoryDefault", "camera 0, nvr 0, lead 1"},
      {"restart of the camera", "Demo camera 1", CSettingMaintDlg::IDC_REBOOT, "", "AUX 1007", "SystemReboot",
       "camera 1, nvr 0, lead 0"},
      {"firmware of the NVR", "Demo NVR", CSettingMaintDlg::IDC_UPGRADE, "firmware", "UPLOAD_DONE", "Unknown",
       "camera 0, nvr 1, lead 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A row that restarted comes back before the next operation.
    ASSERT_TRUE(WaitFor([&] { return page_->List()->GetItemCount() == 3; }, 30000));
    ASSERT_TRUE(WaitFor(
        [&] { return page_->Busy().configUpload == 0 && page_->Busy().download == 0 && page_->Busy().upgrade == 0; }));
    SetText(CSettingMaintDlg::IDC_CONFIG_PATH, std::string(c.pathEdit) == "config" ? config : "");
    SetText(CSettingMaintDlg::IDC_FIRMWARE_PATH, std::string(c.pathEdit) == "firmware" ? image : "");
    TickOnly(c.row);
    // Devices get some of these on their own (a clock at login): what counts
    // is what each gets from the click.
    const std::array<int, 3> before = Counts(c.devicePrefix, c.cameraPrefix);
    auto got = [&] {
      std::array<int, 3> now = Counts(c.devicePrefix, c.cameraPrefix);
      for (size_t i = 0; i < now.size(); ++i) now[i] -= before[i];
      return now;
    };
    Click(c.button);
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(WaitFor([&] { return Text(got()) == c.expected; })) << Text(got());
    // Nothing more comes to the others later.
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(Text(got()), c.expected);
    // The camera's yes to its factory reset is followed by its restart.
    if (c.button == CSettingMaintDlg::IDC_DEFAULT_CONFIG) {
      EXPECT_FALSE(Received(*lead_, "SystemReboot").empty());
    }
  }
  // The firmware row of the NVR, not another, follows the upload.
  EXPECT_TRUE(WaitFor([&] { return Status("Demo NVR") == "Upgrading..."; })) << Status("Demo NVR");
  EXPECT_EQ(Status("Demo camera 1"), "");
  EXPECT_EQ(Status("Lead cam"), "");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(saveFolder.File("Demo camera 1.xml"))));
}

TEST_F(MaintSharedAddressTest, ADeviceThatLeavesTakesOnlyItsOwnRow) {
  // An offline camera at the same address that was never on the page.
  DevInfo& offline = g_lstDevInfo.emplace_back();
  CopyFixedText(offline.DevId, "Cam WP");
  CopyFixedText(offline.DevName, "Cam WP");
  CopyFixedText(offline.IPAddr, kAddress);
  offline.DevType = 1;
  DevRemovalHost host;
  host.removeFromMaintenance = [this](const DevInfo& dev) { page_->RemoveDevice(dev); };
  EXPECT_EQ(RemoveDeviceRecords([](const DevInfo& dev) { return FixedTextView(dev.DevId) == "Cam WP"; },
                                DevRemoval::kDelete, host),
            1);
  EXPECT_EQ(page_->List()->GetItemCount(), 3);

  // An NVR channel's record that goes leaves the NVR's row.
  DevInfo channel = *Record("Demo NVR");
  CopyFixedText(channel.DevName, "Channel-2");
  channel.CurNVRChannel = 2;
  channel.GimbroId = 0;
  channel.pGimbroCtrl = nullptr;
  page_->RemoveDevice(channel);
  EXPECT_GE(ListRow("Demo NVR"), 0);

  // The camera that goes offline leaves; the others stay, and a command to
  // all that remain reaches them and not the camera.
  camera_->Kill();
  ASSERT_TRUE(WaitFor([&] { return ListRow("Demo camera 1") < 0; }, 20000));
  EXPECT_GE(ListRow("Demo NVR"), 0);
  EXPECT_GE(ListRow("Lead cam"), 0);
  Tick("Demo NVR");
  Tick("Lead cam");
  Click(CSettingMaintDlg::IDC_SYNC_TIME);
  EXPECT_FALSE(Received(*nvr_, "AUX 1005").empty());
  EXPECT_FALSE(Received(*lead_, "SetSystemDateAndTime").empty());
}

// A device deleted while its configuration goes up: the page says the
// transfer stopped, and the next ticks ask no other device at that address.
TEST_F(MaintSharedAddressTest, ATransferStoppedByARemovalIsSaid) {
  ASSERT_EQ(camera_->Command("upload hold"), "OK");
  const std::string config = folder_.File("big.xml");
  std::ofstream(config, std::ios::binary) << std::string(400 * 1024, 'c');
  SetText(CSettingMaintDlg::IDC_CONFIG_PATH, config);
  TickOnly("Demo camera 1");
  Click(CSettingMaintDlg::IDC_CONFIG_UPLOAD);
  ASSERT_TRUE(WaitFor([&] { return Status("Demo camera 1").rfind("Config file upload", 0) == 0; }));
  DevRemovalHost host;
  host.removeFromMaintenance = [this](const DevInfo& dev) { page_->RemoveDevice(dev); };
  ASSERT_EQ(RemoveDeviceRecords([](const DevInfo& dev) { return FixedTextView(dev.DevId) == "Demo camera 1"; },
                                DevRemoval::kDelete, host),
            1);
  EXPECT_EQ(Message(), "The file transfer of Demo camera 1 was stopped: the device went offline or was removed.");
  EXPECT_EQ(page_->Busy().configUpload, 0);
  for (int i = 0; i < 3; ++i) page_->OnTimer(CSettingMaintDlg::TIMER_CONFIG_UPLOAD);
  EXPECT_EQ(Status("Demo NVR"), "");
  EXPECT_EQ(nvr_->Command("count UPLOAD"), "OK 0");
}

}  // namespace
