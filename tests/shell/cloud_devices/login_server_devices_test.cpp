// Devices the login server announces, added to the device list.
#include "shell/cloud_devices/login_server_devices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "cloud_server_process.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "list_lock_probe.h"
#include "live/streams/rtsp_events.h"
#include "relay/udp/cloud_device_fetch.h"
#include "relay/udp/udp_login_testing.h"

namespace {

// The DevID matches the id given to OnCloudAnswer below. The record fields checked in the test are
// built from this answer.
constexpr char kAnswer[] =
    "<xml><err>0</err><ls><dev><DevID>2001</DevID><devsn>SN-L</devsn><devtype>200</devtype>"
    "<devip>10.0.0.1</devip></dev></ls></xml>";

class LoginServerDevicesTest : public testing::Test {
 protected:
  void TearDown() override {
    // Any events still queued are processed here, so nothing posted during one test is delivered
    // during the next.
    g_lstDevInfo.clear();  // the records' stream objects go with them
    QCoreApplication::processEvents();
  }
};

// The recording thread walks the list under g_csAppData: the new record goes
// in only while the lock is held by no one else.
TEST_F(LoginServerDevicesTest, TheRecordIsAppendedUnderTheListLock) {
  int refreshed = 0;
  // The callback counts how many times the device list is refreshed. It is expected to run once
  // for each record actually added.
  CLoginServerDevices devices(nullptr, {}, [&] { ++refreshed; });
  EXPECT_TRUE(WaitedForTheListLock([&] {
    devices.OnCloudAnswer(1, CloudDeviceAnswer{"2001", 0, kAnswer});
  })) << "the record went in before the lock was free";
  ASSERT_EQ(g_lstDevInfo.size(), 1u);
  const DevInfo& nvr = g_lstDevInfo.front();
  EXPECT_EQ(nvr.DevType, 4);
  EXPECT_EQ(nvr.VisitMod, 1) << "an NVR is reached by vmq";
  EXPECT_EQ(nvr.RtpOverRtsp, 2);
  EXPECT_EQ(nvr.GimbroId, 0) << "no login name and password: no registration";
  EXPECT_EQ(refreshed, 1);

  // The same serial number again adds nothing. A non-zero error code with an empty body adds
  // nothing either, and neither case triggers a refresh.
  devices.OnCloudAnswer(2, CloudDeviceAnswer{"2001", 0, kAnswer});
  EXPECT_EQ(g_lstDevInfo.size(), 1u) << "its serial number is listed already";
  devices.OnCloudAnswer(3, CloudDeviceAnswer{"2002", 7, ""});
  EXPECT_EQ(g_lstDevInfo.size(), 1u) << "no answer from the cloud service";
  EXPECT_EQ(refreshed, 1);
}

TEST_F(LoginServerDevicesTest, OnlyNoticesOfKindTwoCount) {
  CLoginServerDevices devices(nullptr, {}, {});
  // The text at offset 28 carries the device's fields as CRLF-separated lines.
  uint8_t block[1232] = {};
  block[24] = 0xEC, block[25] = 0xE4, block[26] = 0xF5, block[27] = 0x05;  // 100001004
  std::snprintf(reinterpret_cast<char*>(block + 28), 100, "ip:10.0.0.2\r\nptz:1\r\nw\r\nvideo:2\r\nx");
  // Bytes 16 to 23 of the block are zero, which matches this listed record's DevId "0", so the
  // notice updates that record.
  DevInfo listed;
  std::snprintf(listed.DevId, sizeof listed.DevId, "0");
  g_lstDevInfo = {listed};
  devices.OnDeviceNotice(3, block, sizeof block);
  EXPECT_STREQ(g_lstDevInfo.front().IPAddr, "") << "wParam 3 is no notice";
  devices.OnDeviceNotice(2, block, 100);
  EXPECT_STREQ(g_lstDevInfo.front().IPAddr, "") << "too short for a notice";
  devices.OnDeviceNotice(2, block, sizeof block);
  EXPECT_STREQ(g_lstDevInfo.front().IPAddr, "10.0.0.2");
  EXPECT_EQ(g_lstDevInfo.front().PtzPort, 1);
  EXPECT_EQ(g_lstDevInfo.front().VideoPort, 2);
  // A notice that updates an existing record starts no fetch.
  EXPECT_EQ(devices.PendingFetches(), 0u);
}

std::vector<uint8_t> AddedNotice(uint64_t id) {
  std::vector<uint8_t> block(1232, 0);
  // The id is written low byte first into bytes 16 to 23. For example, 42 puts 0x2A at byte 16 and
  // zeros in bytes 17 to 23.
  for (int i = 0; i < 8; ++i) block[16 + i] = static_cast<uint8_t>(id >> (8 * i));
  block[24] = 0xE9, block[25] = 0xE4, block[26] = 0xF5, block[27] = 0x05;  // 100001001
  return block;
}

// A server that floods "device added" notices gets a bounded number of
// fetches, one per device.
TEST_F(LoginServerDevicesTest, FetchesAreBoundedAndOnePerDevice) {
  // Pointing fetches at a closed port means they never get an answer, so they stay pending. The
  // port is reset to 0 afterwards.
  SetCloudDevicePortForTesting(ClosedPort());
  {
    // Leaving this scope destroys the object while its fetches are still pending, and the device
    // list must stay empty.
    CLoginServerDevices devices(nullptr, {}, {});  // no window: the answers never come back
    for (int round = 0; round < 3; ++round) {
      const std::vector<uint8_t> same = AddedNotice(42);
      devices.OnDeviceNotice(2, same.data(), same.size());
    }
    EXPECT_EQ(devices.PendingFetches(), 1u) << "a device being asked for is not asked for again";
    // Fifty more distinct ids are sent, and the pending count is expected to stop at kMaxFetches.
    for (uint64_t id = 100; id < 150; ++id) {
      const std::vector<uint8_t> block = AddedNotice(id);
      devices.OnDeviceNotice(2, block.data(), block.size());
    }
    EXPECT_EQ(devices.PendingFetches(), CLoginServerDevices::kMaxFetches);
  }
  SetCloudDevicePortForTesting(0);
  EXPECT_TRUE(g_lstDevInfo.empty());
}

}  // namespace
