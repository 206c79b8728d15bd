// The LAN search against fake devices that answer its probes on the loopback:
// sixteen ONVIF cameras and an NVR found and read, and the search's restart.
#include <gtest/gtest.h>

#include <map>

#include "common/wait_for.h"
#include "fake_device_process.h"
#include "fake_nvr_process.h"
#include "findro_test_support.h"

namespace {

// This is the longest any one wait may take. WaitFor is expected to return true as soon as its
// condition holds.
constexpr int kWaitMs = 60000;

// "127.0.0.2:40001 127.0.0.3:40002 ..." of the fake's "cameras" command: address -> ONVIF port.
std::map<std::string, int> CameraPorts(FakeDeviceProcess& cameras) {
  std::map<std::string, int> ports;
  // mid(3) skips the three characters before the first entry.
  const QString answer = QString::fromStdString(cameras.Command("cameras"));
  for (const QString& entry : answer.mid(3).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    ports[entry.section(QLatin1Char(':'), 0, 0).toStdString()] = entry.section(QLatin1Char(':'), 1).toInt();
  }
  return ports;
}

// Each test gets its own fixture, so each gets a fresh held port and has its settings restored
// afterwards. The fakes are locals of the test body and end before the fixture does.
class LanSearchTest : public ::testing::Test {
 protected:
  LoopbackSearchSettings settings_;
};

TEST_F(LanSearchTest, SixteenCamerasAndAnNvrAreFoundAndRead) {
  FakeOnvifCamera cameras(
      0, QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.2"), QStringLiteral("--cameras"),
                     QStringLiteral("16"), QStringLiteral("--name"), QStringLiteral("IPC 200"),
                     QStringLiteral("--rtsp-main"), QStringLiteral("rtsp://127.0.0.1:8554/h264")} +
             settings_.DiscoveryArguments());
  ASSERT_TRUE(cameras.Ready());
  FakeNvrProcess nvr(
      0, QStringList{QStringLiteral("--address"), QStringLiteral("127.0.0.18")} + settings_.DiscoveryArguments());
  ASSERT_TRUE(nvr.Ready());
  // "OK <ONVIF port> <device port>"
  const QStringList nvrPorts = QString::fromStdString(nvr.Command("onvif")).split(QLatin1Char(' '));
  ASSERT_EQ(nvrPorts.size(), 3);
  const int nvrOnvifPort = nvrPorts[1].toInt();
  const int nvrDevicePort = nvrPorts[2].toInt();
  const std::map<std::string, int> ports = CameraPorts(cameras);
  ASSERT_EQ(ports.size(), 16u);

  CFindroCtrl control;
  control.StartSearch();
  // 17 is the 16 cameras plus the NVR; on failure the count reached is printed.
  ASSERT_TRUE(WaitFor([&] { return control.GetDeviceCount() == 17; }, kWaitMs)) << control.GetDeviceCount();
  const std::vector<FindroDeviceInfo> listed = ListedDevices(control);
  ASSERT_EQ(listed.size(), 17u);

  for (const auto& [address, port] : ports) {
    const FindroDeviceInfo* camera = FindListed(listed, address);
    ASSERT_NE(camera, nullptr) << address;
    EXPECT_EQ(FindroText(camera->SerialNo), "SN" + std::to_string(port) + "@" + address);
    EXPECT_EQ(FindroText(camera->Model), "IPC 200");
    EXPECT_EQ(FindroText(camera->NetMask), "255.0.0.0");
    EXPECT_EQ(FindroText(camera->GateWay), "127.0.0.254");
    EXPECT_EQ(FindroText(camera->DNS1), "127.0.0.53");
    EXPECT_EQ(FindroText(camera->DNS2), "");
    // rfind from position 0 returns 0 only when the MAC address begins with that prefix.
    EXPECT_EQ(FindroText(camera->MACAddr).rfind("02:7F:00:", 0), 0u) << FindroText(camera->MACAddr);
    EXPECT_EQ(FindroText(camera->LoginName), "admin");
    EXPECT_EQ(FindroText(camera->LoginPsw), "secret");
    EXPECT_EQ(FindroText(camera->ServiceAddr),
              "http://" + address + ":" + std::to_string(port) + "/onvif/device_service");
    EXPECT_EQ(camera->Port, port);
    EXPECT_EQ(camera->WebPort, port);
    // 8554 is the port of the --rtsp-main URL given to the cameras.
    EXPECT_EQ(camera->VideoPort, 8554);
    // Auth is 1 here, where the login matches the cameras; compare the devices below that refuse
    // it, which get 0.
    EXPECT_EQ(camera->Auth, 1);
    EXPECT_EQ(camera->EnableDHCP, 0);
  }
  const FindroDeviceInfo* recorder = FindListed(listed, "127.0.0.18");
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(FindroText(recorder->Model), "NVR-16");
  EXPECT_EQ(recorder->Port, nvrOnvifPort);
  // A device port of 8001, for example, means a video port of 8000.
  EXPECT_EQ(recorder->VideoPort, nvrDevicePort - 1);  // its device port is its video port + 1
  // Both kinds of probe reached the devices; the NVR answers the one for every device only.
  EXPECT_NE(cameras.Take("Probe NetworkVideoTransmitter"), "");
  EXPECT_NE(cameras.Take("Probe Device"), "");
  // The NVR is asked for its device information exactly once, though both kinds of probe reached
  // the devices.
  EXPECT_EQ(nvr.Count("GetDeviceInformation"), 1);
}

TEST_F(LanSearchTest, ANewSearchForgetsTheLastAndFindsAgain) {
  FakeOnvifCamera camera(
      0, QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.20")} + settings_.DiscoveryArguments());
  ASSERT_TRUE(camera.Ready());
  CFindroCtrl control;
  control.StartSearch();
  ASSERT_TRUE(WaitFor([&] { return control.GetDeviceCount() == 1; }, kWaitMs));
  control.StopSearch();
  // A new StartSearch empties the list at once, so the count is 0 before any answer comes in.
  EXPECT_EQ(control.GetDeviceCount(), 1);  // the devices found stay after a stop
  control.StartSearch();
  EXPECT_EQ(control.GetDeviceCount(), 0);
  ASSERT_TRUE(WaitFor([&] { return control.GetDeviceCount() == 1; }, kWaitMs));
  EXPECT_EQ(FindroText(ListedDevices(control)[0].IPAddr), "127.0.0.20");
}

TEST_F(LanSearchTest, RecordsAreCopiedOnlyIntoRoomEnoughAndOnlyForListedIndexes) {
  FakeOnvifCamera camera(
      0, QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.21")} + settings_.DiscoveryArguments());
  ASSERT_TRUE(camera.Ready());
  CFindroCtrl control;
  control.StartSearch();
  ASSERT_TRUE(WaitFor([&] { return control.GetDeviceCount() == 1; }, kWaitMs));
  // The buffer is 16 bytes larger than a record and filled with 0xEE, so any byte the call writes
  // shows.
  std::vector<BYTE> record(FINDRO_RECORD_SIZE + 16, 0xEE);
  // One byte too few is refused, and the check on the first byte shows nothing was written.
  EXPECT_EQ(control.GetDeviceInfo(0, record.data(), FINDRO_RECORD_SIZE - 1), FINDRO_ERR_ARGUMENT);
  EXPECT_EQ(record[0], 0xEE);
  EXPECT_EQ(control.GetDeviceInfo(0, nullptr, FINDRO_RECORD_SIZE), FINDRO_ERR_ARGUMENT);
  // With one device listed, both index 1 and index -1 are out of range.
  EXPECT_EQ(control.GetDeviceInfo(1, record.data(), FINDRO_RECORD_SIZE), FINDRO_ERR_NO_DEVICE);
  EXPECT_EQ(control.GetDeviceInfo(-1, record.data(), FINDRO_RECORD_SIZE), FINDRO_ERR_NO_DEVICE);
  EXPECT_EQ(control.GetDeviceInfo(0, record.data(), static_cast<LONG>(record.size())), FINDRO_OK);
  // Only FINDRO_RECORD_SIZE bytes are written, even into a larger buffer.
  EXPECT_EQ(record[FINDRO_RECORD_SIZE], 0xEE);  // nothing written past the record
}

// The three fakes are one with the wrong password, one not a camera, and one that stays silent.
// The test expects each to be listed only with the values of its probe answer: Auth 0, and an
// empty serial and MAC address.
TEST_F(LanSearchTest, DevicesThatRefuseTheLoginOrAreNotOnvifAreListedWithWhatTheyAnswered) {
  FakeOnvifCamera locked(
      0, QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.22"), QStringLiteral("--password"),
                     QStringLiteral("other"), QStringLiteral("--name"), QStringLiteral("Locked")} +
             settings_.DiscoveryArguments());
  FakeOnvifCamera web(0, QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.23"), QStringLiteral("--mode"),
                                     QStringLiteral("notcamera"), QStringLiteral("--name"), QStringLiteral("Web")} +
                             settings_.DiscoveryArguments());
  FakeOnvifCamera silent(0,
                         QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.24"), QStringLiteral("--mode"),
                                     QStringLiteral("silent"), QStringLiteral("--name"), QStringLiteral("Silent")} +
                             settings_.DiscoveryArguments());
  ASSERT_TRUE(locked.Ready() && web.Ready() && silent.Ready());
  CFindroCtrl control;
  control.StartSearch();
  ASSERT_TRUE(WaitFor([&] { return control.GetDeviceCount() == 3; }, kWaitMs)) << control.GetDeviceCount();
  const std::vector<FindroDeviceInfo> listed = ListedDevices(control);
  const struct {
    const char* address;
    const char* model;
    int port;
  } expected[] = {{"127.0.0.22", "Locked", locked.Port()},
                  {"127.0.0.23", "Web", web.Port()},
                  {"127.0.0.24", "Silent", silent.Port()}};
  for (const auto& [address, model, port] : expected) {
    const FindroDeviceInfo* device = FindListed(listed, address);
    ASSERT_NE(device, nullptr) << address;
    EXPECT_EQ(FindroText(device->Model), model);  // from the scopes of its answer
    EXPECT_EQ(FindroText(device->SerialNo), "");
    EXPECT_EQ(FindroText(device->MACAddr), "");
    EXPECT_EQ(device->Port, port);
    EXPECT_EQ(device->Auth, 0);
  }
  // The locked camera logged a refused GetDeviceInformation, so the search did try to log in.
  EXPECT_NE(locked.Take("AUTHFAIL GetDeviceInformation"), "");
}

TEST_F(LanSearchTest, TheLocalValuesAreThoseOfTheProbedInterface) {
  CFindroCtrl control;
  EXPECT_EQ(control.GetLocalAddress(), "127.0.0.1");
  EXPECT_EQ(control.GetLocalNetParam(1), "255.0.0.0");
  EXPECT_EQ(control.GetLocalNetParam(0), "");
  EXPECT_EQ(control.GetLocalNetParam(5), "");
}

}  // namespace
