// The panes that wait for their relay devices after the server's return: a
// refusal, a device the server no longer lists and an answer that never comes
// each end the wait with a word in the pane, and the device's next video goes
// where it is asked for, not to the pane that waited.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstring>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "common/wait_for.h"
#include "core/dev_info_store.h"
#include "pelk/pelk_engine.h"
#include "pelk/pelk_testing.h"
#include "platform/string_table.h"
#include "live/streams/relay_video_player.h"
#include "relay/login/vss_info.h"
#include "relay/servers/relay_servers.h"

namespace {

constexpr LONG kLogin = 2;
constexpr LONG kLoginAgain = 3;

RelayDeviceEntry Camera(const char* name) {
  RelayDeviceEntry entry;
  entry.nType = 1;
  std::snprintf(entry.IPAddr, sizeof entry.IPAddr, "127.0.0.1");
  std::snprintf(entry.MACAddr, sizeof entry.MACAddr, "AA");
  std::snprintf(entry.DevName, sizeof entry.DevName, "%s", name);
  entry.nState = 1;
  return entry;
}

class RelayPaneWishesTest : public ::testing::Test {
 protected:
  // Cameras "Gate" in pane 2 and "Yard" in pane 0, shown when server "Vemo A"'s
  // connection ended.
  void SetUp() override {
    savedServers_.swap(g_lstVssInfo);
    ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
    host_.ResetRelayPanes = [](const RelayDevice& d) {
      const int pane = std::string(d.DevName) == "Gate" ? 2 : 0;
      return std::vector<RelayPaneSlot>{{pane, 1, static_cast<long>(Pelk_DeviceTag(d.DevName)), false}};
    };
    host_.PlaceRelayVideoInPane = [this](const RelayPaneSlot& slot, const RelayDevice& d, DWORD, DWORD, const BYTE*,
                                         const BYTE*) {
      placed_.push_back(std::string(d.DevName) + " in pane " + std::to_string(slot.pane));
      return true;
    };
    host_.PlaceRelayVideo = [this](const std::string&, const RelayDevice& d, DWORD, DWORD, const BYTE*, const BYTE*) {
      placed_.push_back(std::string(d.DevName) + " where asked");
    };
    host_.SayWhyNotShown = [this](int pane, const std::string& why) {
      said_.push_back(std::to_string(pane) + ": " + why);
    };
    host_.StopVemo2Watch = [this](const RelayDevice& d, const std::string& why) {
      said_.push_back(std::string(d.DevName) + " closed: " + why);
    };
    ResetServer();
  }
  void ResetServer() {
    g_lstVssInfo.clear();
    Vemo2Node& server = g_lstVssInfo.emplace_back();
    server.nLoginHandle = kLogin;
    std::snprintf(server.DevName, sizeof server.DevName, "Vemo A");
    server.bHasDeviceList = true;
    server.lstRelayDevice.emplace_back(Camera("Gate"));
    server.lstRelayDevice.emplace_back(Camera("Yard"));
  }
  void TearDown() override {
    g_lstVssInfo.swap(savedServers_);
    EXPECT_EQ(Records().Outstanding(), 0u);
  }
  static pelk::RecordStore& Records() { return pelk::Engine::Default().Records(); }

  // The connection ends and the server is back with `names` in its list.
  void ServerBackWith(CRelayServers& servers, const std::vector<const char*>& names) {
    servers.OnRelayServerClosed(kLogin);
    ASSERT_EQ(servers.PaneRestore().Waiting(), 2u);
    g_lstVssInfo.front().nLoginHandle = kLoginAgain;
    auto* list = Records().NewRecord<RelayDeviceListRecord>();
    list->pList = Records().NewArray<RelayDeviceEntry>(names.size());
    for (size_t i = 0; i < names.size(); ++i) list->pList[i] = Camera(names[i]);
    list->dwCount = static_cast<DWORD>(names.size());
    servers.OnRelayDeviceList(list, kLoginAgain);
  }
  // The server's answer for a camera: its video, or a refusal (`why`).
  static void Answer(CRelayServers& servers, const char* name, bool refused, DWORD why = PELK_REFUSED_BY_SERVER) {
    auto* answer = Records().NewRecord<RelayVideoAnswer>();
    std::snprintf(answer->szDevKey, sizeof answer->szDevKey, "AA:127.0.0.1");
    answer->dwMainId = 1;
    answer->dwSubId = Pelk_DeviceTag(name);
    if (!refused) std::memcpy(answer->VideoParam, "H264", 5);
    answer->dwRefusal = why;
    servers.OnRelayChannelNotify(answer);
  }

  std::list<Vemo2Node> savedServers_;
  RelayHost host_;
  std::vector<std::string> placed_, said_;
};

}  // namespace

// A refusal frees the pane that waited and says why there, as the server gave
// it; the camera's next video (the operator's drop) goes where it is asked for.
TEST_F(RelayPaneWishesTest, ARefusalFreesThePaneAndSaysWhy) {
  struct Case {
    DWORD why;
    const char* said;
  };
  const Case cases[] = {
      {PELK_REFUSED_VIDEO_LIMIT,
       "2: The relay server Vemo A refused the video of Gate: it forwards as many videos as its settings allow."},
      {PELK_REFUSED_BY_SERVER, "2: The relay server Vemo A refused the video of Gate."},
      {77, "2: The relay server Vemo A refused the video of Gate."},  // a word this client does not know
  };
  for (const Case& c : cases) {
    ResetServer();
    CRelayServers servers(host_);
    ASSERT_NO_FATAL_FAILURE(ServerBackWith(servers, {"Gate", "Yard"}));
    Answer(servers, "Yard", false);
    Answer(servers, "Gate", true, c.why);
    EXPECT_EQ(said_, (std::vector<std::string>{c.said}));
    EXPECT_EQ(servers.PaneRestore().Waiting(), 0u);
    Answer(servers, "Gate", false);
    EXPECT_EQ(placed_, (std::vector<std::string>{"Yard in pane 0", "Gate where asked"}));
    placed_.clear();
    said_.clear();
  }
}

// A camera the returned server no longer lists (renamed or removed there) is
// said in its pane; the others are asked for again.
TEST_F(RelayPaneWishesTest, ACameraNoLongerListedIsSaidInItsPane) {
  CRelayServers servers(host_);
  PelkTestReset();
  ASSERT_NO_FATAL_FAILURE(ServerBackWith(servers, {"Yard", "Gate 2"}));
  EXPECT_EQ(PelkTestCounts().inviteDeviceVideo, 1);
  EXPECT_EQ(said_, (std::vector<std::string>{
                       "2: The relay server Vemo A no longer lists Gate: the camera was renamed or removed there."}));
  EXPECT_EQ(servers.PaneRestore().Waiting(), 1u);

  // Renamed while shown: its pane is closed and says so.
  said_.clear();
  Answer(servers, "Yard", false);
  auto player = std::make_shared<RelayVideoPlayer>(nullptr, FALSE);
  for (RelayDevice& d : g_lstVssInfo.front().lstRelayDevice) {
    if (std::string(d.DevName) == "Yard") d.pRelayPlayer = player;
  }
  auto* list = Records().NewRecord<RelayDeviceListRecord>();
  list->pList = Records().NewArray<RelayDeviceEntry>(1);
  list->pList[0] = Camera("Gate 2");
  list->dwCount = 1;
  servers.OnRelayDeviceList(list, kLoginAgain);
  EXPECT_EQ(said_, (std::vector<std::string>{
                       "Yard closed: The relay server Vemo A no longer lists Yard: the camera was renamed or removed "
                       "there."}));
}

// An answer that does not come in time ends the wait the same way; a late
// answer then goes where it is asked for.
TEST_F(RelayPaneWishesTest, AnAnswerThatNeverComesEndsTheWait) {
  CRelayServers servers(host_);
  servers.SetAnswerWait(std::chrono::milliseconds(50));
  ASSERT_NO_FATAL_FAILURE(ServerBackWith(servers, {"Gate", "Yard"}));
  Answer(servers, "Yard", false);
  ASSERT_TRUE(WaitFor([&] { return !said_.empty(); }, 10000));
  EXPECT_EQ(said_, (std::vector<std::string>{"2: The relay server Vemo A did not answer for the video of Gate."}));
  EXPECT_EQ(servers.PaneRestore().Waiting(), 0u);
  Answer(servers, "Gate", false);
  EXPECT_EQ(placed_, (std::vector<std::string>{"Yard in pane 0", "Gate where asked"}));
}

// The operator asks for a waiting camera himself, or puts something into the
// waiting pane: the answer goes where he asked for it.
TEST_F(RelayPaneWishesTest, TheOperatorsOwnRequestWinsOverTheWait) {
  CRelayServers servers(host_);
  ASSERT_NO_FATAL_FAILURE(ServerBackWith(servers, {"Gate", "Yard"}));
  servers.OperatorAsked(g_lstVssInfo.front().lstRelayDevice.front(), -1);  // Gate, double-clicked
  servers.OperatorAsked(g_lstVssInfo.front().lstRelayDevice.back(), 0);    // Yard dropped on pane 0
  Answer(servers, "Gate", false);
  Answer(servers, "Yard", false);
  EXPECT_EQ(placed_, (std::vector<std::string>{"Gate where asked", "Yard where asked"}));
  EXPECT_TRUE(said_.empty());
}

// The operator's own request refused, or never answered: said in the pane
// he chose (or, without one, in the message box); nothing waits after it.
TEST_F(RelayPaneWishesTest, TheOperatorsRequestRefusedOrNotAnsweredIsSaid) {
  CRelayServers servers(host_);
  servers.SetAnswerWait(std::chrono::milliseconds(50));
  const RelayDevice& gate = g_lstVssInfo.front().lstRelayDevice.front();
  const RelayDevice& yard = g_lstVssInfo.front().lstRelayDevice.back();
  servers.OperatorAsked(yard, 5);   // dropped on pane 5
  servers.OperatorAsked(gate, -1);  // double-clicked
  Answer(servers, "Yard", true, PELK_REFUSED_VIDEO_LIMIT);
  ASSERT_TRUE(WaitFor([&] { return said_.size() == 2u; }, 10000));
  EXPECT_EQ(said_, (std::vector<std::string>{
                       "5: The relay server Vemo A refused the video of Yard: it forwards as many videos as its "
                       "settings allow.",
                       "-1: The relay server Vemo A did not answer for the video of Gate."}));
  EXPECT_EQ(servers.PaneRestore().Waiting(), 0u);
  Answer(servers, "Gate", false);  // late: placed as any answer
  EXPECT_EQ(placed_, (std::vector<std::string>{"Gate where asked"}));
}

// While the main window closes, a refusal is only given back.
TEST_F(RelayPaneWishesTest, ARefusalDuringTheExitSaysNothing) {
  bool closing = false;
  host_.IsClosing = [&] { return closing; };
  CRelayServers servers(host_);
  ASSERT_NO_FATAL_FAILURE(ServerBackWith(servers, {"Gate", "Yard"}));
  closing = true;
  Answer(servers, "Gate", true, PELK_REFUSED_VIDEO_LIMIT);
  EXPECT_TRUE(said_.empty());
}
