// The common add steps: what every record of an added device gets, by type,
// against the fake device of the messaging tests.
#include "settings/devices/dev_add.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "common/file_bytes.h"
#include "common/wait_for.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "fake_device_process.h"
#include "list_lock_probe.h"
#include "live/streams/gimbro_events.h"
#include "live/streams/rtsp_events.h"
#include "maker/gimbro/gimbro.h"
#include "pelk/pelk_testing.h"
#include "settings/devices/cloud_dev_add.h"
#include "settings/devices/dev_form.h"
#include "settings/devices/dev_modify.h"
#include "settings/settings_test_env.h"
#include "streva/streva_ctrl.h"

namespace {

class DevAddTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_NE(LoadDevInfo(), 0);  // the default file, which the add saves into
    g_lstDevInfo.clear();
    services_.controls = DevControls{&gimbro_, &sink_, &streva_};
    services_.sync = SyncTimeInfo{1, 60, 10};
    services_.joinDefaultScheme = [this](const DevInfo& dev) { joined_.push_back(FixedText(dev.DevName)); };
    services_.createDefaultScheme = [this] { calls_.push_back("scheme"); };
    services_.refreshDevList = [this] { calls_.push_back("refresh"); };
  }
  void TearDown() override {
    for (DevInfo& dev : g_lstDevInfo) {
      if (dev.GimbroId > 0) gimbro_.RemoveDevice(dev.GimbroId);
    }
    g_lstDevInfo.clear();  // the records' stream objects go with them
    QCoreApplication::processEvents();
    SettingsTest::TearDown();
  }

  DevForm Form(int type, int port) {
    DevForm form;
    form.group = "Default";
    form.name = "Gate";
    form.address = "127.0.0.1";
    form.videoPort = "554";
    form.ptzPort = std::to_string(port);
    form.login = "admin";
    form.password = "Hidden-pw9";
    form.type = type;
    return form;
  }

  CGimbroCtrl gimbro_;
  CGimbroEvents sink_;
  CStrevaCtrl streva_;
  DevAddServices services_;
  std::vector<std::string> joined_;
  std::vector<std::string> calls_;
};

}  // namespace

TEST_F(DevAddTest, ACameraIsRegisteredSynchronisedAndJoinsTheDefaultScheme) {
  std::filesystem::create_directories(folder_.File("drives/D/Vemo-Log"));
  ASSERT_EQ(OpenLogFile("D:\\Vemo-Log\\clientlog.txt"), 0);
  FakeDeviceProcess device(0, {"--password", "Hidden-pw9"});
  ASSERT_TRUE(device.Ready());
  AddDeviceRecords(BuildDevRecords(Form(kDevFormIpc, device.Port())), services_);
  ASSERT_EQ(g_lstDevInfo.size(), 1u);
  const DevInfo& cam = g_lstDevInfo.front();
  EXPECT_GT(cam.GimbroId, 0);
  EXPECT_EQ(cam.pGimbroCtrl, &gimbro_);
  EXPECT_EQ(cam.pGimbroEvents, &sink_);
  EXPECT_NE(cam.pRtspEvent1, nullptr);
  EXPECT_NE(cam.pRtspEvent2, nullptr);
  EXPECT_EQ(device.Take("LOGIN", 10.0), "LOGIN admin ok");
  EXPECT_EQ(device.Take("TIMESYNC", 10.0).rfind("TIMESYNC 10 ", 0), 0u);
  EXPECT_EQ(joined_, std::vector<std::string>{"Gate"});

  PelkTestReset();
  FinishDeviceAdd(
      services_, [this](bool) { calls_.push_back("message"); }, true);
  EXPECT_EQ(calls_, (std::vector<std::string>{"scheme", "refresh", "message"}));
  EXPECT_EQ(PelkTestCounts().notifyUpdateDeviceList, 1);
  g_lstDevInfo.clear();  // the saved file holds the camera
  ASSERT_EQ(LoadDevInfo(), 0);
  ASSERT_EQ(g_lstDevInfo.size(), 1u);
  EXPECT_STREQ(g_lstDevInfo.front().DevName, "Gate");

  CloseLogFile();
  const std::string log = ReadFile(folder_.File("drives/D/Vemo-Log/clientlog.txt"));
  EXPECT_NE(log.find("CSettingDevInfoDlg::OnBnClickedBtnDevAdd():Add a device channel, DevName=Gate, GimbroId="),
            std::string::npos);
  EXPECT_NE(log.find("name=admin, psw=******"), std::string::npos);
  EXPECT_EQ(log.find("Hidden-pw9"), std::string::npos) << "the password never reaches the log";
}

TEST_F(DevAddTest, EachKindOfDeviceGetsWhatItsRecordsNeed) {
  // A video server's five channels: each its own registration and stream objects, no clock synchronisation.
  DevForm dvs = Form(kDevFormDvs, 1);
  AddDeviceRecords(BuildDevRecords(dvs), services_);
  ASSERT_EQ(g_lstDevInfo.size(), 5u);
  std::set<LONG> ids;
  std::set<CRtspEvents*> streams;
  for (const DevInfo& dev : g_lstDevInfo) {
    ids.insert(dev.GimbroId);
    streams.insert(dev.pRtspEvent1);
    streams.insert(dev.pRtspEvent2);
  }
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_EQ(streams.size(), 10u);
  EXPECT_EQ(joined_.size(), 5u);

  // A decoder: registered, without stream objects, outside the record scheme.
  DevForm decoder = Form(kDevFormDecoder, 1);
  decoder.name = "Wall";
  decoder.visitMode = kVisitNat;  // by address all the same
  AddDeviceRecords(BuildDevRecords(decoder), services_);
  const DevInfo& wall = g_lstDevInfo.back();
  EXPECT_GT(wall.GimbroId, 0);
  EXPECT_EQ(wall.pRtspEvent1, nullptr);
  EXPECT_EQ(wall.pRtspEvent2, nullptr);
  EXPECT_EQ(wall.pGimbroCtrl, &gimbro_);
  EXPECT_EQ(joined_.size(), 5u);

  // Without the controls (no device tree yet) the record is kept as it is:
  // the device tree's start-up gives it its objects and registration.
  services_.controls = DevControls{};
  DevForm later = Form(kDevFormIpc, 1);
  later.name = "Later";
  AddDeviceRecords(BuildDevRecords(later), services_);
  EXPECT_STREQ(g_lstDevInfo.back().DevName, "Later");
  EXPECT_EQ(g_lstDevInfo.back().GimbroId, 0);
  EXPECT_EQ(g_lstDevInfo.back().pRtspEvent1, nullptr);
}

// Every way a camera comes onto the list registers it by its access mode -
// in NAT mode by host, its port taken as 16 bits - and synchronises its clock
// with the settings' difference (10 s), not their interval (60 s).
TEST_F(DevAddTest, EachWayOfAddingRegistersByAccessModeAndSynchronisesTheClock) {
  struct Case {
    const char* what;
    int visitMode;
    std::function<void(const std::vector<DevInfo>&)> add;
  } cases[] = {
      {"typed, RTSP", kVisitRtsp, [this](const std::vector<DevInfo>& r) { AddDeviceRecords(r, services_); }},
      {"typed, NAT", kVisitNat, [this](const std::vector<DevInfo>& r) { AddDeviceRecords(r, services_); }},
      {"changed, NAT", kVisitNat, [this](const std::vector<DevInfo>& r) { AddChangedDeviceRecords(r, services_); }},
      {"cloud", kVisitRtsp, [this](const std::vector<DevInfo>& r) { AddCloudDeviceRecords(r, services_); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDeviceProcess device(0, {"--password", "Hidden-pw9"});
    ASSERT_TRUE(device.Ready());
    DevForm form = Form(kDevFormIpc, device.Port());
    form.name = "Cam" + std::to_string(++n);
    form.visitMode = c.visitMode;
    std::vector<DevInfo> records = BuildDevRecords(form);
    CopyFixedText(records.front().DevSN, form.name.c_str());
    // Only the by-host registration takes the port as 16 bits: registered by
    // address, this port is no port and the device never sees a login.
    if (c.visitMode == kVisitNat) records.front().PtzPort = 65536 + device.Port();
    c.add(records);
    const DevInfo& added = g_lstDevInfo.back();
    EXPECT_GT(added.GimbroId, 0);
    EXPECT_EQ(device.Take("LOGIN", 10.0), "LOGIN admin ok");
    const std::string sync = device.Take("TIMESYNC", 10.0);
    EXPECT_EQ(sync.rfind("TIMESYNC 10 ", 0), 0u) << sync;
    gimbro_.RemoveDevice(added.GimbroId);
  }
}

// The recording thread walks the list under g_csAppData: a record goes in
// only while the lock is held by no one else.
TEST_F(DevAddTest, TheRecordIsAppendedUnderTheListLock) {
  EXPECT_TRUE(WaitedForTheListLock([&] { AddDeviceRecords(BuildDevRecords(Form(kDevFormIpc, 1)), services_); }))
      << "the record went in before the lock was free";
  EXPECT_EQ(g_lstDevInfo.size(), 1u);
}
