// The relay servers this client is logged in to: their device lists, device
// states, video answers and the end of their connections.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "core/stores/dev_info_store.h"
#include "live/streams/relay_video_player.h"
#include "pelk/pelk_engine.h"
#include "pelk/pelk_testing.h"
#include "platform/files/paths.h"
#include "relay/login/relay_former_names.h"
#include "relay/login/vss_info.h"
#include "relay/relay_messages.h"
#include "relay/servers/relay_pane_keys.h"
#include "relay/servers/relay_servers.h"

namespace {

constexpr char kMac[] = "00-1A-2B-3C-4D-5E";

RelayDeviceEntry Entry(int type, const char* ip, const char* mac, const char* name, int state = 1) {
  RelayDeviceEntry entry;
  entry.nType = type;
  std::snprintf(entry.IPAddr, sizeof entry.IPAddr, "%s", ip);
  std::snprintf(entry.MACAddr, sizeof entry.MACAddr, "%s", mac);
  std::snprintf(entry.DevName, sizeof entry.DevName, "%s", name);
  entry.nState = state;
  return entry;
}

class RelayServersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // What the lists tell of renames is kept in the folder of the test.
    std::filesystem::create_directories(folder_.File("Config"));
    paths::SetProgramFolder(folder_.Path());
    ResetRelayFormerNames();
    savedServers_.swap(g_lstVssInfo);
    savedDevices_.swap(g_lstDevInfo);
    host_.LocalMac = [] { return std::string(kMac); };
    host_.IsClosing = [this] { return closing_; };
    host_.RefreshDevList = [this] { ++refreshes_; };
    host_.StopVemo2Watch = [this](const RelayDevice& d, const std::string&) { stopped_.push_back(d.DevName); };
    host_.ResetRelayPanes = [this](const RelayDevice& d) {
      reset_.push_back(d.DevName);
      // "Cam" was shown in the third pane, on its sub stream.
      return std::string(d.DevName) == "Cam" ? std::vector<RelayPaneSlot>{{2, 0, 0}} : std::vector<RelayPaneSlot>{};
    };
    host_.PlaceRelayVideoInPane = [this](const RelayPaneWish& wish, const RelayDevice& d, DWORD mainId, DWORD,
                                         const BYTE*, const BYTE*) {
      if (!paneFree_) return RelayPanePlacing::kPaneTaken;
      placed_.push_back("pane " + std::to_string(wish.slot.pane) + "/" + d.DevName + "/" + std::to_string(mainId) +
                        (wish.slot.sound ? "/sound" : ""));
      return RelayPanePlacing::kShown;
    };
    host_.CloseRelayPane = [this](const RelayDevice& d) { closedPanes_.push_back(d.DevName); };
    host_.DevicePageShown = [this] { return devicePageShown_; };
    host_.ShowDevicePageMessage = [this](int id, const std::string& text) {
      messages_.push_back(std::to_string(id) + ":" + text);
    };
    host_.PlaceRelayVideo = [this](const std::string& paneKey, const RelayDevice& d, DWORD mainId, DWORD subId,
                                   const BYTE* video, const BYTE*) {
      placed_.push_back(paneKey + "/" + d.DevName + "/" + std::to_string(mainId) + "/" + std::to_string(subId) + "/" +
                        reinterpret_cast<const char*>(video));
    };
    host_.StopVemo2Login = [this] { ++loginStops_; };
  }
  void TearDown() override {
    g_lstVssInfo.swap(savedServers_);
    g_lstDevInfo.swap(savedDevices_);
    EXPECT_EQ(Records().Outstanding(), 0u);
    ResetRelayFormerNames();
    paths::SetProgramFolder("");
  }
  static pelk::RecordStore& Records() { return pelk::Engine::Default().Records(); }

  Vemo2Node& AddServer(LONG login, const char* name) {
    Vemo2Node& server = g_lstVssInfo.emplace_back();
    server.nLoginHandle = login;
    std::snprintf(server.DevName, sizeof server.DevName, "%s", name);
    std::snprintf(server.IPAddr, sizeof server.IPAddr, "10.9.0.%d", static_cast<int>(login));
    server.nPort = 8899;
    return server;
  }
  // A list as the library posts it.
  RelayDeviceListRecord* List(const std::vector<RelayDeviceEntry>& entries) {
    auto* record = Records().NewRecord<RelayDeviceListRecord>();
    record->pList = Records().NewArray<RelayDeviceEntry>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) record->pList[i] = entries[i];
    record->dwCount = static_cast<DWORD>(entries.size());
    return record;
  }
  static std::vector<std::string> Names(const Vemo2Node& server) {
    std::vector<std::string> names;
    for (const RelayDevice& d : server.lstRelayDevice) names.push_back(d.DevName);
    return names;
  }

  TempFolder folder_;
  std::list<Vemo2Node> savedServers_;
  std::list<DevInfo> savedDevices_;
  RelayHost host_;
  bool closing_ = false;
  bool devicePageShown_ = true;
  bool paneFree_ = true;
  int refreshes_ = 0;
  int loginStops_ = 0;
  std::vector<std::string> stopped_, reset_, closedPanes_, messages_, placed_;
};

}  // namespace

// A server's device is left out when it is known already by its server and
// its record: this client's own, the same record under another server, or on
// the inner network the very device a local record is (its serial number,
// kind and number at that address). A local device at the same address is
// no reason: cameras behind one router share it.
TEST_F(RelayServersTest, KnownDevicesAreNotTakenIn) {
  Vemo2Node& other = AddServer(7, "Other");
  other.lstRelayDevice.emplace_back(Entry(1, "10.0.0.5", "AA", "Listed"));
  auto local = [](int type, const char* name, const char* serial, int channel = 0) {
    DevInfo& dev = g_lstDevInfo.emplace_back();
    dev.DevType = type;
    dev.CurNVRChannel = channel;
    std::snprintf(dev.IPAddr, sizeof dev.IPAddr, "192.168.0.9");
    std::snprintf(dev.DevName, sizeof dev.DevName, "%s", name);
    std::snprintf(dev.DevSN, sizeof dev.DevSN, "%s", serial);
  };
  local(1, "Own camera", "");          // no serial number
  local(1, "Front", "SN-CAM");         // the server's "Gate" is this camera
  local(4, "Channel-2", "SN-NVR", 2);  // an NVR's channel 2
  local(0, "Dvs-Stream1", "SN-DVS");   // a video server's stream 1
  CRelayServers servers(host_);
  auto serial = [](RelayDeviceEntry entry, const char* sn) {
    std::snprintf(entry.DevSN, sizeof entry.DevSN, "%s", sn);
    return entry;
  };
  struct Case {
    const char* what;
    RelayDeviceEntry entry;
    LONG excluded;
    bool inner;
    bool known;
  };
  const Case cases[] = {
      {"no IP", Entry(1, "", "AA", "Cam"), 0, false, false},
      {"no MAC", Entry(1, "10.0.0.5", "", "Cam"), 0, false, false},
      {"this client's own", Entry(1, "10.0.0.6", kMac, "Cam"), 0, false, true},
      {"another server lists it", Entry(1, "10.0.0.5", "AA", "Listed"), 0, false, true},
      {"... but that server is the one excluded", Entry(1, "10.0.0.5", "AA", "Listed"), 7, false, false},
      {"another device of that server's address", Entry(1, "10.0.0.5", "AA", "Beside"), 0, false, false},
      {"another server's MAC", Entry(1, "10.0.0.5", "BB", "Listed"), 0, false, false},
      {"a local device's address only", Entry(1, "192.168.0.9", "BB", "Cam"), 0, true, false},
      {"the same serial number at another address", serial(Entry(1, "192.168.0.8", "BB", "Gate"), "SN-CAM"), 0, true,
       false},
      {"the local camera itself", serial(Entry(1, "192.168.0.9", "BB", "Gate"), "SN-CAM"), 0, true, true},
      {"... on an outer network it is kept", serial(Entry(1, "192.168.0.9", "BB", "Gate"), "SN-CAM"), 0, false, false},
      {"the NVR's channel 2", serial(Entry(4, "192.168.0.9", "BB", "Channel-2"), "SN-NVR"), 0, true, true},
      {"the NVR's channel 3", serial(Entry(4, "192.168.0.9", "BB", "Channel-3"), "SN-NVR"), 0, true, false},
      {"the video server's stream 1", serial(Entry(0, "192.168.0.9", "BB", "Dvs-1"), "SN-DVS"), 0, true, true},
      {"the video server's stream 2", serial(Entry(0, "192.168.0.9", "BB", "Dvs-2"), "SN-DVS"), 0, true, false},
      {"another kind with that serial number", serial(Entry(4, "192.168.0.9", "BB", "Channel-0"), "SN-CAM"), 0, true,
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(servers.IsRelayDeviceKnown(c.entry, c.excluded, c.inner), c.known) << c.what;
  }
}

TEST_F(RelayServersTest, AFirstListIsTakenInAndALaterOneKeepsWhatIsShown) {
  Vemo2Node& first = AddServer(1, "First");
  first.bHasDeviceList = true;
  first.lstRelayDevice.emplace_back(Entry(1, "10.0.0.9", "CC", "Elsewhere"));
  Vemo2Node& server = AddServer(2, "Second");
  CRelayServers servers(host_);
  servers.OnRelayDeviceList(List({Entry(1, "10.0.0.1", "AA", "Cam"), Entry(1, "10.0.0.2", kMac, "Mine"),
                                  Entry(1, "10.0.0.9", "CC", "Elsewhere"), Entry(4, "10.0.0.3", "AA", "Channel-1"),
                                  Entry(4, "10.0.0.3", "AA", "Channel-2")}),
                            2);
  EXPECT_TRUE(server.bHasDeviceList);
  EXPECT_EQ(Names(server), (std::vector<std::string>{"Cam", "Channel-1", "Channel-2"}));
  EXPECT_EQ(messages_, (std::vector<std::string>{"1067:"}));
  EXPECT_EQ(refreshes_, 1);

  // Shown here: the camera (with a player) and channel 2 (with a player).
  auto camPlayer = std::make_shared<RelayVideoPlayer>(nullptr, FALSE);
  auto channelPlayer = std::make_shared<RelayVideoPlayer>(nullptr, FALSE);
  auto it = server.lstRelayDevice.begin();
  it->nState = 2;
  it->pRelayPlayer = camPlayer;
  std::next(it, 2)->nState = 4;
  std::next(it, 2)->pRelayPlayer = channelPlayer;
  // The later list has the camera and channel 1, and no longer channel 2.
  servers.OnRelayDeviceList(List({Entry(1, "10.0.0.1", "AA", "Cam", 1), Entry(4, "10.0.0.3", "AA", "Channel-1", 1)}),
                            2);
  ASSERT_EQ(Names(server), (std::vector<std::string>{"Cam", "Channel-1"}));
  EXPECT_EQ(server.lstRelayDevice.front().nState, 2);
  EXPECT_EQ(server.lstRelayDevice.front().pRelayPlayer.lock(), camPlayer);
  EXPECT_EQ(stopped_, (std::vector<std::string>{"Channel-2"}));

  // A camera is its record, not its address: another camera at the same
  // address (a renamed one, or one behind the same router) is not the shown
  // one and takes neither its state nor its player; the shown one that is no
  // longer listed has its video stopped.
  stopped_.clear();
  servers.OnRelayDeviceList(
      List({Entry(1, "10.0.0.1", "AA", "Renamed", 1), Entry(4, "10.0.0.3", "AA", "Channel-1", 1)}), 2);
  ASSERT_EQ(Names(server), (std::vector<std::string>{"Renamed", "Channel-1"}));
  EXPECT_EQ(server.lstRelayDevice.front().nState, 1);
  EXPECT_TRUE(server.lstRelayDevice.front().pRelayPlayer.expired());
  EXPECT_EQ(stopped_, (std::vector<std::string>{"Cam"}));
  EXPECT_EQ(messages_.size(), 1u);  // no message for a later list

  // A list for a handle that no server has is only given back.
  servers.OnRelayDeviceList(List({Entry(1, "10.0.0.7", "DD", "Stray")}), 99);
  EXPECT_EQ(refreshes_, 4);
}

// A camera renamed at its server is learned when the server's list changes:
// the name it had goes with it (its alarms stay found under it). A camera
// listed under that name afterwards, in a later list or in the first list of
// another server's login, takes it at that moment (its alarms are its own
// from then on).
TEST_F(RelayServersTest, ACameraRenamedAtItsServerKeepsTheNameItHad) {
  Vemo2Node& server = AddServer(2, "Second");
  CRelayServers servers(host_);
  servers.OnRelayDeviceList(List({Entry(1, "10.0.0.1", "AA", "Cam"), Entry(1, "10.0.0.2", "AA", "Yard")}), 2);
  servers.OnRelayDeviceList(List({Entry(1, "10.0.0.1", "AA", "Porch"), Entry(1, "10.0.0.2", "AA", "Yard")}), 2);
  ASSERT_EQ(Names(server), (std::vector<std::string>{"Porch", "Yard"}));
  const std::vector<RelayFormerName> former = RelayFormerNamesOf(server.lstRelayDevice.front());
  ASSERT_EQ(former.size(), 1u);
  EXPECT_EQ(former[0].name, "Cam");
  EXPECT_TRUE(RelayFormerNamesOf(server.lstRelayDevice.back()).empty());

  const auto took = [](const RelayDeviceEntry& entry) {
    const std::vector<KeySpan> spans = RelayKeySpans();
    return std::any_of(spans.begin(), spans.end(), [&](const KeySpan& span) {
      return span.record == RelayRecordKey(entry) && !span.until && span.since.has_value();
    });
  };
  const RelayDeviceEntry added = Entry(1, "10.0.0.3", "AA", "Cam");
  EXPECT_FALSE(took(server.lstRelayDevice.front())) << "its own name now is no other's";
  servers.OnRelayDeviceList(List({Entry(1, "10.0.0.1", "AA", "Porch"), Entry(1, "10.0.0.2", "AA", "Yard"), added}), 2);
  EXPECT_TRUE(took(added));
  AddServer(3, "Third");
  const RelayDeviceEntry firstListed = Entry(1, "10.0.0.4", "AA", "Cam");
  servers.OnRelayDeviceList(List({firstListed}), 3);
  EXPECT_TRUE(took(firstListed));
}

// The confirmation of a first list is for the user on the device page: the
// lists of the servers logged in to at start, while the user is elsewhere,
// come without a message.
TEST_F(RelayServersTest, AFirstListIsConfirmedOnlyOnTheDevicePage) {
  AddServer(1, "AtStart");
  AddServer(2, "Added");
  CRelayServers servers(host_);
  devicePageShown_ = false;
  servers.OnRelayDeviceList(List({Entry(1, "10.0.0.1", "AA", "Cam")}), 1);
  EXPECT_TRUE(messages_.empty());
  devicePageShown_ = true;
  servers.OnRelayDeviceList(List({Entry(1, "10.0.0.1", "AA", "Cam")}), 1);  // a later list: none either
  EXPECT_TRUE(messages_.empty());
  servers.OnRelayDeviceList(List({Entry(1, "10.0.0.2", "BB", "Yard")}), 2);
  EXPECT_EQ(messages_, (std::vector<std::string>{"1067:"}));
  EXPECT_EQ(refreshes_, 3);
}

// A later list gives every device still listed the server's state; only the
// mark that its video is shown here (2, 4) and its player stay. An NVR's own
// item, whose state no event reports, follows the lists.
TEST_F(RelayServersTest, ALaterListGivesTheServersStatesAndKeepsTheShownMark) {
  Vemo2Node& server = AddServer(2, "B");
  CRelayServers servers(host_);
  servers.OnRelayDeviceList(List({Entry(4, "10.0.0.3", "AA", "NVR", 0), Entry(4, "10.0.0.3", "AA", "Channel-1", 0),
                                  Entry(1, "10.0.0.1", "AA", "Cam", 1), Entry(1, "10.0.0.2", "AA", "Yard", 1)}),
                            2);
  ASSERT_EQ(server.lstRelayDevice.size(), 4u);
  struct Case {
    int before;  // the kept record's state
    int listed;  // the state the later list gives
    int after;
  };
  const Case cases[] = {
      {0, 1, 1}, {1, 0, 0}, {1, 3, 3}, {3, 1, 1}, {0, 3, 3},  // not shown here: the server's state
      {2, 1, 2}, {2, 3, 4}, {4, 1, 2}, {4, 3, 4},             // shown: the mark stays, recording follows
      {2, 0, 2}, {4, 0, 4},                                   // shown, offline: the offline event closes the pane
  };
  auto player = std::make_shared<RelayVideoPlayer>(nullptr, FALSE);
  for (const Case& c : cases) {
    for (RelayDevice& device : server.lstRelayDevice) {
      device.nState = c.before;
      device.pRelayPlayer = player;
    }
    servers.OnRelayDeviceList(
        List({Entry(4, "10.0.0.3", "AA", "NVR", c.listed), Entry(4, "10.0.0.3", "AA", "Channel-1", c.listed),
              Entry(1, "10.0.0.1", "AA", "Cam", c.listed), Entry(1, "10.0.0.2", "AA", "Yard", c.listed)}),
        2);
    ASSERT_EQ(server.lstRelayDevice.size(), 4u);
    for (const RelayDevice& device : server.lstRelayDevice) {
      EXPECT_EQ(device.nState, c.after) << device.DevName << " " << c.before << "/" << c.listed;
      EXPECT_EQ(device.pRelayPlayer.lock(), player) << device.DevName;
    }
  }
  EXPECT_TRUE(stopped_.empty());
}

TEST_F(RelayServersTest, StateEventsMoveTheStates) {
  Vemo2Node& server = AddServer(3, "S");
  server.bHasDeviceList = true;
  RelayDevice& device = server.lstRelayDevice.emplace_back(Entry(1, "10.0.0.1", "AA", "Cam"));
  CRelayServers servers(host_);
  struct Case {
    int before;
    LONG event;
    int after;
    bool paneClosed;
  };
  const Case cases[] = {
      {2, PELK_STATE_OFFLINE, 0, true},
      {4, PELK_STATE_OFFLINE, 0, true},
      {1, PELK_STATE_OFFLINE, 0, false},
      {0, PELK_STATE_ONLINE, 1, false},
      {3, PELK_STATE_ONLINE, 3, false},
      {2, PELK_STATE_RECORDING, 4, false},
      {1, PELK_STATE_RECORDING, 3, false},
      {4, PELK_STATE_RECORD_STOPPED, 2, false},
      {2, PELK_STATE_RECORD_STOPPED, 2, false},
      {3, PELK_STATE_RECORD_STOPPED, 1, false},
      {3, 9, 3, false},
  };
  for (const Case& c : cases) {
    device.nState = c.before;
    closedPanes_.clear();
    auto* record = Records().NewRecord<RelayDeviceStateRecord>();
    std::snprintf(record->szDevKey, sizeof record->szDevKey, "AA:10.0.0.1");
    servers.OnRelayDeviceState(record, c.event);
    EXPECT_EQ(device.nState, c.after) << c.before << " " << c.event;
    EXPECT_EQ(closedPanes_.size(), c.paneClosed ? 1u : 0u) << c.before << " " << c.event;
  }
  // While the main window closes: given back, nothing else.
  closing_ = true;
  device.nState = 1;
  auto* record = Records().NewRecord<RelayDeviceStateRecord>();
  std::snprintf(record->szDevKey, sizeof record->szDevKey, "AA:10.0.0.1");
  servers.OnRelayDeviceState(record, PELK_STATE_OFFLINE);
  EXPECT_EQ(device.nState, 1);
}

TEST_F(RelayServersTest, AServerThatWentAwayStaysOfflineWithoutItsPanesAndPlayers) {
  AddServer(1, "Stays");
  Vemo2Node& server = AddServer(2, "Gone");
  server.bHasDeviceList = true;
  server.lstRelayDevice.emplace_back(Entry(1, "10.0.0.1", "AA", "Cam"));
  server.lstRelayDevice.emplace_back(Entry(4, "10.0.0.2", "AA", "Channel-3"));
  QWidget pane;
  auto player = std::make_shared<RelayVideoPlayer>(&pane, FALSE);
  ASSERT_TRUE(player->HasPlayer());
  server.lstRelayDevice.front().pRelayPlayer = player;
  CRelayServers servers(host_);
  PelkTestReset();
  servers.OnRelayServerClosed(2);
  EXPECT_EQ(reset_, (std::vector<std::string>{"Cam", "Channel-3"}));
  EXPECT_EQ(messages_, (std::vector<std::string>{"1068:Gone"}));
  // Kept in the trees, offline and without devices, until it is back.
  ASSERT_EQ(g_lstVssInfo.size(), 2u);
  EXPECT_TRUE(g_lstVssInfo.front().IsOnline());
  const Vemo2Node& gone = g_lstVssInfo.back();
  EXPECT_STREQ(gone.DevName, "Gone");
  EXPECT_FALSE(gone.IsOnline());
  EXPECT_FALSE(gone.bHasDeviceList);
  EXPECT_TRUE(gone.lstRelayDevice.empty());
  EXPECT_FALSE(player->HasPlayer());
  // This client's own peers learn that the server's camera (by its tag) and
  // channel 3 went offline.
  const std::vector<PelkDeviceStateReport> reports = PelkTestDeviceStates();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].deviceKey, "AA:10.0.0.1");
  EXPECT_EQ(static_cast<DWORD>(reports[0].channel), Pelk_DeviceTag("Cam"));
  EXPECT_EQ(reports[1].channel, 3);
  EXPECT_EQ(reports[1].state, PELK_STATE_OFFLINE);
  EXPECT_EQ(refreshes_, 1);
  servers.OnRelayServerClosed(2);  // unknown now
  EXPECT_EQ(refreshes_, 1);
}

// The server comes back (logged in again): its first list asks for the video
// of the device that was shown, and the answer goes back to its pane; when
// that pane shows something else by then, nobody waits for the video: it
// takes no pane and ends at the server.
TEST_F(RelayServersTest, AServerBackAgainShowsItsDevicesInThePanesThatShowedThem) {
  for (const bool free : {true, false}) {
    g_lstVssInfo.clear();
    placed_.clear();
    paneFree_ = free;
    Vemo2Node& server = AddServer(2, "Back");
    std::snprintf(server.IPAddr, sizeof server.IPAddr, "relay.example");
    server.nPort = 8899;
    server.bHasDeviceList = true;
    server.lstRelayDevice.emplace_back(Entry(1, "10.0.0.1", "AA", "Cam"));
    server.lstRelayDevice.emplace_back(Entry(1, "10.0.0.2", "AA", "Yard"));
    CRelayServers servers(host_);
    servers.OnRelayServerClosed(2);
    EXPECT_EQ(servers.PaneRestore().Waiting(), 1u);

    // Logged in again (a new login handle) with its list: "Cam", recording
    // at the server now, is asked for on the stream its pane had, "Yard" (not
    // shown) is not.
    ASSERT_EQ(g_lstVssInfo.size(), 1u);
    Vemo2Node& again = g_lstVssInfo.front();
    ASSERT_FALSE(again.IsOnline());
    again.nLoginHandle = 3;
    PelkTestReset();
    servers.OnRelayDeviceList(List({Entry(1, "10.0.0.1", "AA", "Cam", 3), Entry(1, "10.0.0.2", "AA", "Yard")}), 3);
    EXPECT_EQ(PelkTestCounts().inviteDeviceVideo, 1);
    auto* answer = Records().NewRecord<RelayVideoAnswer>();
    std::snprintf(answer->szDevKey, sizeof answer->szDevKey, "AA:10.0.0.1");
    answer->dwMainId = 0;
    std::memcpy(answer->VideoParam, "H264", 5);
    servers.OnRelayChannelNotify(answer);
    EXPECT_EQ(placed_, free ? std::vector<std::string>{"pane 2/Cam/0"} : std::vector<std::string>{}) << free;
    EXPECT_EQ(PelkTestCounts().inviteCloseDeviceVideo, free ? 0 : 1);
    EXPECT_EQ(servers.PaneRestore().Waiting(), 0u);
  }
}

// Four cameras at one address, shown in panes of the operator's choice, one
// with its sound on: when their server is back each goes to its own pane, the
// one with sound with its sound, whatever order the answers come in.
TEST_F(RelayServersTest, CamerasAtOneAddressGoBackToTheirOwnPanesWithTheirSound) {
  const char* names[] = {"Demo camera 1", "Demo camera 2", "Demo camera 3", "Demo camera 4"};
  const int panes[] = {2, 0, 3, 1};
  host_.ResetRelayPanes = [&](const RelayDevice& d) {
    for (int i = 0; i < 4; ++i) {
      if (std::string(d.DevName) == names[i]) {
        return std::vector<RelayPaneSlot>{{panes[i], 1, static_cast<long>(Pelk_DeviceTag(names[i])), i == 1}};
      }
    }
    return std::vector<RelayPaneSlot>{};
  };
  Vemo2Node& server = AddServer(2, "A");
  server.bHasDeviceList = true;
  for (const char* name : names) server.lstRelayDevice.emplace_back(Entry(1, "127.0.0.1", "AA", name));
  CRelayServers servers(host_);
  servers.OnRelayServerClosed(2);
  EXPECT_EQ(servers.PaneRestore().Waiting(), 4u);

  g_lstVssInfo.front().nLoginHandle = 3;
  PelkTestReset();
  std::vector<RelayDeviceEntry> listed;
  for (const char* name : names) listed.push_back(Entry(1, "127.0.0.1", "AA", name));
  servers.OnRelayDeviceList(List(listed), 3);
  EXPECT_EQ(PelkTestCounts().inviteDeviceVideo, 4);
  for (const int i : {3, 0, 2, 1}) {
    auto* answer = Records().NewRecord<RelayVideoAnswer>();
    std::snprintf(answer->szDevKey, sizeof answer->szDevKey, "AA:127.0.0.1");
    answer->dwMainId = 1;
    answer->dwSubId = Pelk_DeviceTag(names[i]);
    std::memcpy(answer->VideoParam, "H264", 5);
    servers.OnRelayChannelNotify(answer);
  }
  EXPECT_EQ(placed_, (std::vector<std::string>{"pane 1/Demo camera 4/1", "pane 2/Demo camera 1/1",
                                               "pane 3/Demo camera 3/1", "pane 0/Demo camera 2/1/sound"}));
  EXPECT_EQ(servers.PaneRestore().Waiting(), 0u);
}

// A server that said it stops is said to have stopped, not to have ended
// abnormally; it stays listed, offline, to be logged in to again.
TEST_F(RelayServersTest, AStoppedServerIsSaidToHaveStopped) {
  Vemo2Node& server = AddServer(2, "Vemo A");
  server.bHasDeviceList = true;
  CRelayServers servers(host_);
  servers.OnRelayServerClosed(2, true);
  EXPECT_EQ(messages_, (std::vector<std::string>{"44006:Vemo A"}));
  ASSERT_EQ(g_lstVssInfo.size(), 1u);
  EXPECT_FALSE(g_lstVssInfo.front().IsOnline());
}

// A login that fails keeps the server in the trees, offline, and says why,
// once per cause; when it is back, what was said of its absence goes.
TEST_F(RelayServersTest, AFailedLoginKeepsTheServerOfflineAndSaysWhyOncePerCause) {
  std::vector<std::string> withdrawn;
  host_.WithdrawDevicePageMessage = [&](int id, const std::string& text) {
    withdrawn.push_back(std::to_string(id) + ":" + text);
  };
  CRelayServers servers(host_);
  auto failure = [&](LONG error) {
    auto* node = new Vemo2Node();
    std::snprintf(node->DevName, sizeof node->DevName, "Vemo B");
    std::snprintf(node->IPAddr, sizeof node->IPAddr, "10.0.0.9");
    std::snprintf(node->LoginName, sizeof node->LoginName, "admin");
    node->nPort = 8899;
    node->nLoginError = error;
    servers.OnVssLoginResult(node, kVssLoginFailed);
  };
  for (const LONG error : {PELK_LOGIN_UNREACHABLE, PELK_LOGIN_UNREACHABLE, PELK_LOGIN_KEY_CHANGED,
                           PELK_LOGIN_KEY_CHANGED, PELK_LOGIN_LOCKED_OUT, PELK_LOGIN_BUSY, PELK_LOGIN_REFUSED}) {
    failure(error);
  }
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"44003:Vemo B", "44001:Vemo B", "44004:Vemo B", "44005:Vemo B", "44002:Vemo B"}));
  ASSERT_EQ(g_lstVssInfo.size(), 1u);
  EXPECT_FALSE(g_lstVssInfo.front().IsOnline());
  EXPECT_EQ(g_lstVssInfo.front().nLoginError, PELK_LOGIN_REFUSED);

  // A login whose device list cannot be asked for does not bring it back.
  PelkTestReset();
  auto* login = new Vemo2Node(g_lstVssInfo.front());
  login->nLoginHandle = 77;
  login->nLoginError = PELK_LOGIN_OK;
  servers.OnVssLoginResult(login, 0);  // (no such login here: its list cannot be asked for)
  EXPECT_EQ(PelkTestCounts().loginOut, 1);
  EXPECT_FALSE(g_lstVssInfo.front().IsOnline());
  EXPECT_TRUE(withdrawn.empty()) << "not back yet";
}

TEST_F(RelayServersTest, AVideoAnswerIsPlacedForItsDevice) {
  Vemo2Node& server = AddServer(1, "S");
  server.bHasDeviceList = true;
  server.lstRelayDevice.emplace_back(Entry(1, "10.0.0.1", "AA", "Cam"));
  server.lstRelayDevice.emplace_back(Entry(4, "10.0.0.2", "AA", "Nvr"));
  server.lstRelayDevice.emplace_back(Entry(4, "10.0.0.2", "AA", "Channel-2"));
  server.lstRelayDevice.emplace_back(Entry(0, "10.0.0.3", "AA", "Dvs4"));
  server.lstRelayDevice.emplace_back(Entry(1, "10.0.0.4", "AA", "Gate"));
  server.lstRelayDevice.emplace_back(Entry(1, "10.0.0.4", "AA", "Yard"));
  CRelayServers servers(host_);
  struct Case {
    const char* key;
    DWORD subId;
    bool withBlocks;
    const char* placed;  // "" none
  };
  const DWORD yard = Pelk_DeviceTag("Yard");
  const std::string yardPlaced = "AA:Yard/Yard/1/" + std::to_string(yard) + "/H264";
  const Case cases[] = {
      {"AA:10.0.0.1", 0, true, "AA:Cam/Cam/1/0/H264"},
      {"AA:10.0.0.2", 2, true, "AA:10.0.0.2:Channel-2/Channel-2/1/2/H264"},
      {"AA:10.0.0.2", 5, true, ""},
      {"AA:10.0.0.3", 4, true, "AA:Dvs4/Dvs4/1/4/H264"},
      {"AA:10.0.0.1", 0, false, ""},  // a refused answer
      {"BB:10.0.0.1", 0, true, ""},
      // Two cameras at one address: the tag names one, a plain word neither.
      {"AA:10.0.0.4", yard, true, yardPlaced.c_str()},
      {"AA:10.0.0.4", 0, true, ""},
      {"AA:10.0.0.1", Pelk_DeviceTag("Yard"), true, ""},
  };
  for (const Case& c : cases) {
    placed_.clear();
    auto* answer = Records().NewRecord<RelayVideoAnswer>();
    std::snprintf(answer->szDevKey, sizeof answer->szDevKey, "%s", c.key);
    answer->dwMainId = 1;
    answer->dwSubId = c.subId;
    if (c.withBlocks) std::memcpy(answer->VideoParam, "H264", 5);
    servers.OnRelayChannelNotify(answer);
    EXPECT_EQ(placed_.empty() ? std::string() : placed_[0], c.placed) << c.key << " " << c.subId;
  }
}

TEST_F(RelayServersTest, ALoginWhoseListCannotBeAskedForIsDroppedAndTheEndStopsTheThread) {
  CRelayServers servers(host_);
  PelkTestReset();
  auto* node = new Vemo2Node();
  node->nLoginHandle = 12345;  // no such login
  servers.OnVssLoginResult(node, 0);
  EXPECT_TRUE(g_lstVssInfo.empty());
  EXPECT_EQ(PelkTestCounts().loginOut, 1);
  servers.OnVssLoginResult(nullptr, 1);
  EXPECT_EQ(loginStops_, 1);
}

// A preset list answer reaches the PTZ panel only while the main grid's
// selected pane shows the listed device its key and channel word name (for a
// video server that channel, for a camera among others at its address its tag).
TEST_F(RelayServersTest, APresetListGoesToThePtzPanelForTheShownDeviceOnly) {
  Vemo2Node& server = AddServer(1, "S");
  server.bHasDeviceList = true;
  for (const RelayDeviceEntry& entry :
       {Entry(1, "10.0.0.1", "AA", "Cam"), Entry(0, "10.0.0.3", "AA", "Dvs2"), Entry(0, "10.0.0.3", "AA", "Dvs3"),
        Entry(1, "10.0.0.5", "AA", "Gate"), Entry(1, "10.0.0.5", "AA", "Yard")}) {
    server.lstRelayDevice.emplace_back(entry);
  }
  RelayDeviceEntry shown;
  bool showing = true;
  std::vector<std::string> lists;
  host_.SelectedRelayDevice = [&](RelayDeviceEntry& out) {
    out = shown;
    return showing;
  };
  host_.ShowPresetList = [&](const char* text) { lists.push_back(text); };
  CRelayServers servers(host_);
  struct Case {
    RelayDeviceEntry shown;
    bool showing;
    const char* key;
    DWORD channel;
    bool passed;
  };
  const Case cases[] = {
      {Entry(1, "10.0.0.1", "AA", "Cam"), true, "AA:10.0.0.1", 0, true},
      {Entry(1, "10.0.0.1", "AA", "Cam"), false, "AA:10.0.0.1", 0, false},  // the pane shows no relay video
      {Entry(1, "10.0.0.1", "AA", "Cam"), true, "AA:10.0.0.2", 0, false},
      {Entry(1, "10.0.0.1", "AA", "Cam"), true, "BB:10.0.0.1", 0, false},
      {Entry(0, "10.0.0.3", "AA", "Dvs2"), true, "AA:10.0.0.3", 2, true},
      {Entry(0, "10.0.0.3", "AA", "Dvs2"), true, "AA:10.0.0.3", 3, false},  // another channel of the server
      {Entry(1, "10.0.0.5", "AA", "Yard"), true, "AA:10.0.0.5", Pelk_DeviceTag("Yard"), true},
      {Entry(1, "10.0.0.5", "AA", "Yard"), true, "AA:10.0.0.5", Pelk_DeviceTag("Gate"), false},  // the other camera's
      {Entry(1, "10.0.0.5", "AA", "Yard"), true, "AA:10.0.0.5", 0, false},  // fits both cameras there
  };
  for (const Case& c : cases) {
    shown = c.shown;
    showing = c.showing;
    lists.clear();
    auto* answer = Records().NewRecord<RelayPresetListAnswer>();
    std::snprintf(answer->szDevKey, sizeof answer->szDevKey, "%s", c.key);
    answer->dwChannel = c.channel;
    std::memset(answer->szText, 'p', sizeof answer->szText);  // no end: cut at the field's last byte
    servers.OnRelayPresetListAnswer(answer);
    ASSERT_EQ(lists.size(), c.passed ? 1u : 0u) << c.key << " " << c.channel;
    if (c.passed) {
      EXPECT_EQ(lists[0].size(), PELK_PRESET_TEXT_SIZE - 1);
    }
  }
}

TEST_F(RelayServersTest, PaneKeysNameRelayDevicesAndTheirStates) {
  Vemo2Node& server = AddServer(1, "S");
  server.lstRelayDevice.emplace_back(Entry(1, "10.0.0.1", "AA", "Cam", 2));
  server.lstRelayDevice.emplace_back(Entry(4, "10.0.0.2", "AA", "Channel-3", 1));
  server.lstRelayDevice.emplace_back(Entry(3, "10.0.0.9", "AA", "Node", 1));
  EXPECT_EQ(RelayPaneKey(server.lstRelayDevice.front()), "AA:Cam");
  EXPECT_EQ(RelayPaneKey(*std::next(server.lstRelayDevice.begin())), "AA:10.0.0.2:Channel-3");
  EXPECT_EQ(RelayPaneKeyState("AA:Cam"), 2);
  EXPECT_EQ(RelayPaneKeyState("AA:10.0.0.2:Channel-3"), 1);
  EXPECT_EQ(RelayPaneKeyState("AA:Node"), -1);  // a relay node is no camera
  EXPECT_EQ(RelayPaneKeyState("BB:Cam"), -1);
  const auto choices = RelayPatrolChoices();
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0], (std::pair<std::string, std::string>{"S-Cam", "AA:Cam"}));
  EXPECT_EQ(choices[1].second, "AA:10.0.0.2:Channel-3");
}

// The channels of a relay NVR or video server share its MAC and IP: a state
// event's channel picks the channel it is about.
TEST_F(RelayServersTest, AChannelsStateEventReachesThatChannel) {
  Vemo2Node& server = AddServer(3, "S");
  server.bHasDeviceList = true;
  server.lstRelayDevice.emplace_back(Entry(4, "10.0.0.2", "AA", "Nvr", 1));
  server.lstRelayDevice.emplace_back(Entry(4, "10.0.0.2", "AA", "Channel-1", 2));
  server.lstRelayDevice.emplace_back(Entry(4, "10.0.0.2", "AA", "Channel-2", 2));
  server.lstRelayDevice.emplace_back(Entry(0, "10.0.0.3", "AA", "Dvs1", 1));
  server.lstRelayDevice.emplace_back(Entry(0, "10.0.0.3", "AA", "Dvs2", 1));
  CRelayServers servers(host_);
  auto event = [&](const char* key, DWORD channel, LONG state) {
    auto* record = Records().NewRecord<RelayDeviceStateRecord>();
    std::snprintf(record->szDevKey, sizeof record->szDevKey, "%s", key);
    record->dwChannel = channel;
    servers.OnRelayDeviceState(record, state);
  };
  auto states = [&] {
    std::vector<int> all;
    for (const RelayDevice& d : server.lstRelayDevice) all.push_back(d.nState);
    return all;
  };
  event("AA:10.0.0.2", 2, PELK_STATE_OFFLINE);
  EXPECT_EQ(states(), (std::vector<int>{1, 2, 0, 1, 1}));
  EXPECT_EQ(closedPanes_, (std::vector<std::string>{"Channel-2"}));
  event("AA:10.0.0.3", 2, PELK_STATE_RECORDING);
  EXPECT_EQ(states(), (std::vector<int>{1, 2, 0, 1, 3}));
  event("AA:10.0.0.2", 0, PELK_STATE_OFFLINE);  // channel 0: the first with the key
  EXPECT_EQ(states(), (std::vector<int>{0, 2, 0, 1, 3}));
  event("AA:10.0.0.2", 9, PELK_STATE_OFFLINE);  // no such channel: the first as well
  EXPECT_EQ(states(), (std::vector<int>{0, 2, 0, 1, 3}));
}
