// Changing a found camera: its network settings written over ONVIF, its reset
// to factory settings, and what is refused before anything is sent.
#include <gtest/gtest.h>

#include <cstring>

#include "common/wait_for.h"
#include "fake_device_process.h"
#include "findro_test_support.h"

namespace {

// Upper bound, in milliseconds, for the search to list the fake camera.
constexpr int kWaitMs = 60000;

class DeviceChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera_ = std::make_unique<FakeOnvifCamera>(
        0, QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.60")} + settings_.DiscoveryArguments());
    ASSERT_TRUE(camera_->Ready());
    control_.StartSearch();
    // The search must list exactly one device, so index 0 is always this camera.
    ASSERT_TRUE(WaitFor([&] { return control_.GetDeviceCount() == 1; }, kWaitMs));
    // Zeroed first, so any byte that GetDeviceInfo does not write is zero rather than left over.
    std::memset(&record_, 0, sizeof(record_));
    ASSERT_EQ(control_.GetDeviceInfo(0, Bytes(), FINDRO_RECORD_SIZE), FINDRO_OK);
  }

  BYTE* Bytes() { return reinterpret_cast<BYTE*>(&record_); }

  // Writes only the five address fields. Endpoint and the other fields stay as the search gave
  // them, so the record still names the listed camera.
  void Address(const char* ip, const char* mask, const char* gateway, const char* dns1, const char* dns2) {
    CopyFixedText(record_.IPAddr, ip);
    CopyFixedText(record_.NetMask, mask);
    CopyFixedText(record_.GateWay, gateway);
    CopyFixedText(record_.DNS1, dns1);
    CopyFixedText(record_.DNS2, dns2);
  }

  LoopbackSearchSettings settings_;
  std::unique_ptr<FakeOnvifCamera> camera_;
  CFindroCtrl control_;
  FindroDeviceInfo record_;
};

TEST_F(DeviceChangeTest, TheNewAddressesReachTheCamera) {
  Address("192.168.7.20", "255.255.255.0", "192.168.7.1", "192.168.7.53", "8.8.8.8");
  ASSERT_EQ(control_.ModifyDeviceNet(0, Bytes(), FINDRO_RECORD_SIZE), FINDRO_OK);
  EXPECT_NE(camera_->Take("SetDNS 127.0.0.60 192.168.7.53 8.8.8.8"), "");
  EXPECT_NE(camera_->Take("SetNetworkDefaultGateway 127.0.0.60 192.168.7.1"), "");
  EXPECT_NE(camera_->Take("SetNetworkInterfaces 127.0.0.60 eth0 192.168.7.20/24 DHCP=false"), "");
  // The listed device is at its new address now.
  FindroDeviceInfo listed;
  // The list entry itself was updated, not only the camera.
  ASSERT_EQ(control_.GetDeviceInfo(0, reinterpret_cast<BYTE*>(&listed), FINDRO_RECORD_SIZE), FINDRO_OK);
  EXPECT_EQ(FindroText(listed.IPAddr), "192.168.7.20");
  EXPECT_EQ(FindroText(listed.NetMask), "255.255.255.0");
  EXPECT_EQ(FindroText(listed.GateWay), "192.168.7.1");
}

TEST_F(DeviceChangeTest, RestoreResetsTheCameraAndKeepsItsNetwork) {
  ASSERT_EQ(control_.RestoreDevice(0, Bytes(), FINDRO_RECORD_SIZE), FINDRO_OK);
  // Restore asks for a soft factory default, the kind that keeps the network settings.
  EXPECT_NE(camera_->Take("SetSystemFactoryDefault Soft"), "");
}

TEST_F(DeviceChangeTest, WhatCannotBeAnAddressIsRefusedBeforeAnythingIsSent) {
  const struct {
    // In order, the cases are: no IP, a mask whose ones are not contiguous, a gateway that is not
    // an address, an octet of 300, and an IPv6 DNS.
    const char *ip, *mask, *gateway, *dns1, *dns2;
  } cases[] = {
      {"", "255.255.255.0", "192.168.7.1", "", ""},
      {"192.168.7.20", "255.0.255.0", "192.168.7.1", "", ""},
      {"192.168.7.20", "255.255.255.0", "gateway", "", ""},
      {"192.168.7.300", "255.255.255.0", "192.168.7.1", "", ""},
      {"192.168.7.20", "255.255.255.0", "192.168.7.1", "::1", ""},
  };
  for (const auto& c : cases) {
    Address(c.ip, c.mask, c.gateway, c.dns1, c.dns2);
    EXPECT_EQ(control_.ModifyDeviceNet(0, Bytes(), FINDRO_RECORD_SIZE), FINDRO_ERR_ARGUMENT) << c.ip << " " << c.mask;
  }
  // A null record and a size other than FINDRO_RECORD_SIZE are refused too.
  EXPECT_EQ(control_.ModifyDeviceNet(0, nullptr, FINDRO_RECORD_SIZE), FINDRO_ERR_ARGUMENT);
  EXPECT_EQ(control_.RestoreDevice(0, Bytes(), 100), FINDRO_ERR_ARGUMENT);
  // The camera counted no Set request of any kind, so every refusal happened before anything was
  // sent.
  EXPECT_EQ(camera_->Command("count Set"), "OK 0");
}

TEST_F(DeviceChangeTest, ARecordOfNoListedDeviceIsRefused) {
  // A record carrying another search's endpoint names no listed device, even at index 0.
  FindroDeviceInfo stranger = record_;
  CopyFixedText(stranger.Endpoint, "urn:uuid:of-another-search");
  EXPECT_EQ(control_.RestoreDevice(0, reinterpret_cast<BYTE*>(&stranger), FINDRO_RECORD_SIZE), FINDRO_ERR_NO_DEVICE);
  // Without an endpoint the index names the device.
  std::memset(stranger.Endpoint, 0, sizeof(stranger.Endpoint));
  // With an empty endpoint the index decides: 3 is past the single listed camera, while 0 is that
  // camera.
  EXPECT_EQ(control_.RestoreDevice(3, reinterpret_cast<BYTE*>(&stranger), FINDRO_RECORD_SIZE), FINDRO_ERR_NO_DEVICE);
  EXPECT_EQ(control_.RestoreDevice(0, reinterpret_cast<BYTE*>(&stranger), FINDRO_RECORD_SIZE), FINDRO_OK);
  EXPECT_NE(camera_->Take("SetSystemFactoryDefault"), "");
}

TEST_F(DeviceChangeTest, ACameraThatRefusesOrFailsReportsIt) {
  Address("192.168.7.20", "255.255.255.0", "192.168.7.1", "192.168.7.53", "");
  // In wrongauth mode the camera rejects the requests, which is reported as refused. In notcamera
  // mode, and once the camera is killed, no answer comes.
  ASSERT_EQ(camera_->Command("mode wrongauth"), "OK");
  EXPECT_EQ(control_.ModifyDeviceNet(0, Bytes(), FINDRO_RECORD_SIZE), FINDRO_ERR_REFUSED);
  EXPECT_EQ(control_.RestoreDevice(0, Bytes(), FINDRO_RECORD_SIZE), FINDRO_ERR_REFUSED);
  ASSERT_EQ(camera_->Command("mode notcamera"), "OK");
  EXPECT_EQ(control_.RestoreDevice(0, Bytes(), FINDRO_RECORD_SIZE), FINDRO_ERR_NO_ANSWER);
  camera_->Kill();
  EXPECT_EQ(control_.ModifyDeviceNet(0, Bytes(), FINDRO_RECORD_SIZE), FINDRO_ERR_NO_ANSWER);
}

}  // namespace
