// The demo's layout in a running main window: cameras, an NVR and a TV-wall
// decoder all at 127.0.0.1, told apart only by their ports, as cameras behind
// one router are. Each device is a peer of its own that counts what reaches
// it: two fake ONVIF cameras, a camera of the maker's protocol (the fake
// device), the fake device playing an NVR with recordings of its channel 1,
// and the fake decoder.
#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "core/stores/rec_scheme.h"
#include "fake_device_process.h"
#include "h264_clip.h"
#include "quick_timings.h"
#include "records/search/nvr_record_tree.h"
#include "tests/shell/dev_records.h"
#include "tests/shell/device_page_window_fixture.h"

class DemoSiteWindowTest : public DevicePageWindowTest {
 protected:
  static constexpr char kCamera1[] = "Demo camera 1";  // ONVIF
  static constexpr char kCamera2[] = "Demo camera 2";  // ONVIF
  static constexpr char kYard[] = "Yard";              // the maker's protocol
  static constexpr char kNvr[] = "Demo NVR";
  static constexpr char kDecoder[] = "Demo decoder";

  void TearDown() override {
    dlg_.reset();
    peers_.clear();
    DevicePageWindowTest::TearDown();
  }

  // Starts the peers and puts their records into the device list, as the
  // demo's DevInfo.xml has them; the NVR plays the recordings of `nvrRecords`
  // (none when null).
  void StartSite(const NvrRecordTree* nvrRecords = nullptr) {
    GimbroTimingsForNewLinks() = QuickGimbroTimings();
    const QStringList onvif{"--password", "pw", "--reboot-seconds", "1"};
    QStringList nvr{"--password", "pw", "--state-report", "1"};
    if (nvrRecords != nullptr) nvr << "--records" << QString::fromStdString(nvrRecords->Root());
    Start(kCamera1, std::make_unique<FakeOnvifCamera>(0, onvif));
    Start(kCamera2, std::make_unique<FakeOnvifCamera>(0, onvif));
    Start(kYard, std::make_unique<FakeDeviceProcess>(0, QStringList{"--password", "pw"}));
    Start(kNvr, std::make_unique<FakeDeviceProcess>(0, nvr));
    Start(kDecoder, std::make_unique<FakeDeviceProcess>(0, QStringList{"--password", "pw"}, "fake_decoder.py"));
    if (::testing::Test::HasFatalFailure()) return;
    for (const char* device : {kYard, kNvr, kDecoder}) ASSERT_EQ(Peer(device).Command("reboot 1"), "OK");
    g_lstDevInfo = {Device(kCamera1, 1), Device(kCamera2, 1), Device(kYard, 1), Device(kNvr, kDevTypeNvr),
                    Device(kDecoder, 2)};
    DevInfo& recorder = *Record(kNvr);
    recorder.VisitMod = 1;
    CopyFixedText(recorder.ProtocolType, "VMQ");
    recorder.VideoPort = recorder.PtzPort - 1;
    recorder.bNvrFlag = 1;
  }

  // Waits until every device of the site is online, the NVR with its one
  // channel: once online, the NVR tells its channel count.
  ::testing::AssertionResult SiteOnline() {
    const bool online = WaitFor(
        [this] {
          const DevInfo* nvr = Record(kNvr);
          if (nvr != nullptr && nvr->nOnline == 1 && nvr->NVRChannels == 0) Peer(kNvr).Command("status 26 1");
          return OfflineDevices().empty();
        },
        60000);
    if (online) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "offline: " << OfflineDevices();
  }
  static std::string OfflineDevices() {
    std::string offline;
    for (const char* name : {kCamera1, kCamera2, kYard, kNvr, kDecoder, "Channel-1"}) {
      const DevInfo* dev = Record(name);
      if (dev == nullptr || dev->nOnline != 1) offline += std::string(name) + (dev == nullptr ? " (none) " : " ");
    }
    return offline;
  }

  FakeDeviceProcess& Peer(const std::string& name) { return *peers_.at(name); }

  // How many records starting with `prefix` the device's peer kept; -1 when it does not answer.
  int Count(const std::string& name, const std::string& prefix) {
    const std::string answer = Peer(name).Command("count " + prefix);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }

  // A scheme that keeps the cameras' recordings on "D:\" and records nothing now.
  static void KeepRecordingsOf(std::initializer_list<const char*> cameras) {
    RecSchemeInfo* plan = NewScheme("Plan", 0, TimeOfDay::FromHms(0, 0, 0), TimeOfDay::FromHms(23, 59, 59));
    for (const char* camera : cameras) plan->lstDev.push_back(*Record(camera));
    g_lstRecSchemeInfo.push_back(plan);
  }

  // Which of red, green and blue a picture shows most of at its centre ('r',
  // 'g', 'b'; '?' for an empty picture).
  static char Colour(const QImage& picture) {
    if (picture.isNull()) return '?';
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    if (c.red() > c.green() && c.red() > c.blue()) return 'r';
    return c.green() > c.blue() ? 'g' : 'b';
  }

 private:
  void Start(const char* name, std::unique_ptr<FakeDeviceProcess> peer) {
    ASSERT_TRUE(peer->Ready()) << name;
    peers_[name] = std::move(peer);
  }
  DevInfo Device(const char* name, int type) {
    DevInfo dev = Dev(name, name, type, "Default");
    CopyFixedText(dev.IPAddr, "127.0.0.1");
    dev.PtzPort = Peer(name).Port();
    dev.VideoPort = 554;
    dev.RtpOverRtsp = 1;
    CopyFixedText(dev.LoginName, "admin");
    CopyFixedText(dev.LoginPsw, "pw");
    return dev;
  }

  std::map<std::string, std::unique_ptr<FakeDeviceProcess>> peers_;
};
