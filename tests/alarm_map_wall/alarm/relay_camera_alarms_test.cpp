// A relay camera's alarm query shows that camera's alarms, and only its own,
// whatever the viewer saw of its server's changes: the name "Gate" changes
// hands at the server (given up by a rename or a removal, taken by a rename
// or an add, at one address or another), while the viewer is logged in, has
// lost its connection, is closed, or is restarted right after the change.
// The viewer is its relay handlers as the main window has them, fed the
// server's device lists as the relay library posts them; each camera it
// lists raises an alarm after each list, logged under the camera's name in
// that list as the alarm panel logs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "alarm_map_wall/alarm/log/alarm_log_queue.h"
#include "alarm_map_wall/alarm/search/alarm_search.h"
#include "alarm_test_env.h"
#include "core/text/fixed_text.h"
#include "pelk/pelk_engine.h"
#include "platform/files/paths.h"
#include "relay/login/relay_former_names.h"
#include "relay/login/vss_info.h"
#include "relay/servers/relay_servers.h"

namespace {

constexpr char kMac[] = "00-11-22-33-44-0A";

// A camera of the server: who it is (its serial number), where and how named.
struct Camera {
  const char* who;
  const char* ip;
  const char* name;
  const char* sn;
};

// The viewer at a moment of change at the server.
enum class Viewer {
  kLoggedIn,     // sees the list change at once
  kReconnected,  // its connection to the server ended before; it logs in again after
  kClosed,       // ended before; started again after
  kRestarted,    // sees the change at once, and is started again right after
};

const char* Text(Viewer viewer) {
  switch (viewer) {
    case Viewer::kLoggedIn: return "logged in";
    case Viewer::kReconnected: return "its connection lost";
    case Viewer::kClosed: return "closed";
    default: return "restarted right after";
  }
}

class RelayCameraAlarmsTest : public AlarmTest {
 protected:
  void SetUp() override {
    AlarmTest::SetUp();
    std::filesystem::create_directories(File("Config"));
    host_.Now = [this] { return now_; };
  }
  void TearDown() override {
    servers_.reset();
    EXPECT_EQ(pelk::Engine::Default().Records().Outstanding(), 0u);
    AlarmTest::TearDown();
  }

  // The viewer starts (what it learned before is read from its files) and
  // logs in to the server; Stop ends it.
  void Start() {
    ResetRelayFormerNames();
    servers_ = std::make_unique<CRelayServers>(host_);
    g_lstVssInfo.clear();
    Vemo2Node& server = g_lstVssInfo.emplace_back();
    std::snprintf(server.DevName, sizeof server.DevName, "Vemo A");
    std::snprintf(server.IPAddr, sizeof server.IPAddr, "192.168.1.20");
    server.nPort = 8899;
    server.nLoginHandle = ++login_;
  }
  void Stop() {
    servers_.reset();
    g_lstVssInfo.clear();
  }
  // The connection ends; the viewer logs in again.
  void ConnectionEnds() {
    servers_->OnRelayServerClosed(login_);
    ASSERT_FALSE(g_lstVssInfo.front().IsOnline());
  }
  void LogsInAgain() { g_lstVssInfo.front().nLoginHandle = ++login_; }

  // The server's list reaches the viewer at `when`; ten seconds later each
  // listed camera raises an alarm, which the viewer logs under the name it
  // lists it by.
  void Listed(const std::vector<Camera>& list, int64_t when) {
    now_ = when;
    pelk::RecordStore& records = pelk::Engine::Default().Records();
    auto* record = records.NewRecord<RelayDeviceListRecord>();
    record->pList = records.NewArray<RelayDeviceEntry>(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      RelayDeviceEntry& entry = record->pList[i];
      entry.nType = kRelayKindCamera;
      entry.nState = 1;
      CopyFixedText(entry.MACAddr, kMac);
      CopyFixedText(entry.IPAddr, list[i].ip);
      CopyFixedText(entry.DevName, list[i].name);
      CopyFixedText(entry.DevSN, list[i].sn);
    }
    record->dwCount = static_cast<DWORD>(list.size());
    servers_->OnRelayDeviceList(record, login_);
    ASSERT_EQ(g_lstVssInfo.front().lstRelayDevice.size(), list.size());
    AlarmLogQueue::Options options;
    options.programFolder = paths::ProgramFolder();
    options.clock = [when] { return when; };
    AlarmLogQueue queue(options);
    for (const Camera& camera : list) {
      const std::string info = std::string(camera.who) + " as " + camera.name + " at " + std::to_string(when - t0_);
      queue.Push({RelayAlarmLogName(kMac, camera.name), when + 10, 14, info});
      raised_[camera.who].push_back(info);
    }
    queue.Save();
  }

  // The server's list changes to `list` at `when`, the viewer as `viewer`
  // then; it has learned the change 30 seconds later at the latest.
  void Change(const std::vector<Camera>& list, int64_t when, Viewer viewer) {
    switch (viewer) {
      case Viewer::kLoggedIn: Listed(list, when); break;
      case Viewer::kReconnected:
        ConnectionEnds();
        LogsInAgain();
        Listed(list, when + 30);
        break;
      case Viewer::kClosed:
        Stop();
        Start();
        Listed(list, when + 30);
        break;
      case Viewer::kRestarted:
        Listed(list, when);
        Stop();
        Start();
        Listed(list, when + 30);
        break;
    }
  }

  // Each camera the viewer lists is shown its own alarms, all of them.
  void EachShownItsOwn(const char* when) {
    SCOPED_TRACE(when);
    for (const RelayDevice& device : g_lstVssInfo.front().lstRelayDevice) {
      AlarmQuery query;
      query.start = t0_ - 3600;
      query.end = t0_ + 3600;
      SetRelayDeviceNames(query, device);
      std::vector<std::string> shown;
      for (const AlarmResult& result : SearchAlarmLogs(paths::ProgramFolder(), query))
        shown.push_back(result.AlarmInfo);
      const std::string who = WhoIs(device);
      EXPECT_EQ(shown, raised_[who]) << who << " listed as " << device.DevName;
    }
  }
  // The camera the listed device is (its serial number).
  static std::string WhoIs(const RelayDevice& device) {
    const std::string sn = FixedText(device.DevSN);
    return sn == "SN1" ? "A" : sn == "SN2" ? "B" : "C";
  }

  RelayHost host_;
  std::unique_ptr<CRelayServers> servers_;
  LONG login_ = 0;
  int64_t now_ = 0;
  const int64_t t0_ = LocalTime(2026, 1, 5, 10);
  std::map<std::string, std::vector<std::string>> raised_;  // the alarms each camera raised, in time order
};

}  // namespace

// "Gate" (camera A) is given up at t1 by a rename of A to Porch or by A's
// removal, and taken at t2 by a rename of Door (camera B) or by a camera C
// added under it (at A's address, as behind one router, or at an address of
// its own), with the viewer logged in, reconnected, closed or restarted at
// either moment: each camera is shown its own alarms before and after each
// moment, and after a later start of the viewer.
TEST_F(RelayCameraAlarmsTest, EachCameraIsShownItsOwnAlarmsWhateverTheViewerSawOfTheChanges) {
  const Camera a{"A", "10.0.0.1", "Gate", "SN1"}, porch{"A", "10.0.0.1", "Porch", "SN1"};
  const Camera b{"B", "10.0.0.2", "Door", "SN2"}, bAsGate{"B", "10.0.0.2", "Gate", "SN2"};
  const Camera cAtA{"C", "10.0.0.1", "Gate", "SN3"}, cAtOwn{"C", "10.0.0.3", "Gate", "SN3"};
  const struct {
    const char* order;
    std::vector<Camera> atT1, atT2;
  } orders[] = {
      {"A renamed to Porch, then B renamed to Gate", {porch, b}, {porch, bAsGate}},
      {"A renamed to Porch, then C added as Gate at A's address", {porch, b}, {porch, b, cAtA}},
      {"A renamed to Porch, then C added as Gate at its own address", {porch, b}, {porch, b, cAtOwn}},
      {"A removed, then C added as Gate at A's address", {b}, {b, cAtA}},
      {"A removed, then C added as Gate at its own address", {b}, {b, cAtOwn}},
      {"A removed, then B renamed to Gate", {b}, {bAsGate}},
  };
  const Viewer viewers[] = {Viewer::kLoggedIn, Viewer::kReconnected, Viewer::kClosed, Viewer::kRestarted};
  for (const auto& order : orders) {
    for (const Viewer atT1 : viewers) {
      for (const Viewer atT2 : viewers) {
        SCOPED_TRACE(std::string(order.order) + "; the viewer " + Text(atT1) + " at t1, " + Text(atT2) + " at t2");
        Start();
        Listed({a, b}, t0_);
        EachShownItsOwn("before t1");
        Change(order.atT1, t0_ + 100, atT1);
        EachShownItsOwn("after t1");
        Change(order.atT2, t0_ + 200, atT2);
        EachShownItsOwn("after t2");
        Stop();
        Start();
        Listed(order.atT2, t0_ + 300);
        EachShownItsOwn("after a later start");
        if (HasFailure()) return;
        // The next case starts afresh.
        Stop();
        raised_.clear();
        std::filesystem::remove_all(File("Alarm"));
        std::filesystem::remove(File("Config/RelayFormerNames.xml"));
      }
    }
  }
}
