// The panes that wait for their relay videos: after the server's return, at
// the operator's request or both. A refusal, a device the server no longer
// lists, an answer that never comes and the end of the server's connection
// are each said in the pane; a video goes to the pane that waited for it, and
// one that nobody waits for any more takes no pane.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstring>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "common/wait_for.h"
#include "core/stores/dev_info_store.h"
#include "live/streams/relay_video_player.h"
#include "pelk/pelk_engine.h"
#include "pelk/pelk_testing.h"
#include "platform/language/string_table.h"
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
    host_.PlaceRelayVideoInPane = [this](const RelayPaneWish& wish, const RelayDevice& d, DWORD, DWORD, const BYTE*,
                                         const BYTE*) {
      placed_.push_back(std::string(d.DevName) + " in pane " + std::to_string(wish.slot.pane) +
                        (wish.byOperator ? " asked" : ""));
      return RelayPanePlacing::kShown;
    };
    host_.PlaceRelayVideo = [this](const std::string&, const RelayDevice& d, DWORD, DWORD, const BYTE*, const BYTE*) {
      placed_.push_back(std::string(d.DevName) + " where asked");
    };
    host_.SayWhyNotShown = [this](const RelayPaneSlot& slot, const std::string& why) {
      said_.push_back(std::to_string(slot.pane) + ": " + why);
    };
    host_.SayInPane = [this](const RelayPaneSlot& slot, const std::string& text) {
      inPane_.push_back(std::to_string(slot.monitor) + "/" + std::to_string(slot.pane) + ": " + text);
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

  // The operator's request for the device for a pane (of the main grid when
  // no monitor is given).
  static RelayPaneSlot Pane(int pane, int monitor = 0, const char* name = nullptr) {
    RelayPaneSlot slot;
    slot.pane = pane;
    slot.monitor = monitor;
    if (name != nullptr) slot.channel = static_cast<long>(Pelk_DeviceTag(name));
    return slot;
  }
  static const RelayDevice& Listed(const char* name) {
    for (const RelayDevice& d : g_lstVssInfo.front().lstRelayDevice) {
      if (std::string(d.DevName) == name) return d;
    }
    return g_lstVssInfo.front().lstRelayDevice.front();
  }
  static int Closed() { return PelkTestCounts().inviteCloseDeviceVideo; }

  std::list<Vemo2Node> savedServers_;
  RelayHost host_;
  std::vector<std::string> placed_, said_, inPane_;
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

// Two of the server's cameras have one name: the server refuses a request that
// fits both at once, and the pane says so at once, with the reason.
TEST_F(RelayPaneWishesTest, TwoCamerasOfOneNameAreRefusedAtOnceWithTheReason) {
  g_lstVssInfo.front().lstRelayDevice.emplace_back(Camera("Gate"));
  CRelayServers servers(host_);
  servers.SetAnswerWait(std::chrono::milliseconds(50));
  servers.OperatorAsked(Listed("Gate"), Pane(4, 0, "Gate"));
  Answer(servers, "Gate", true);
  EXPECT_EQ(said_, (std::vector<std::string>{
                       "4: The relay server Vemo A refused the video of Gate: two of its devices have this name."}));
  EXPECT_EQ(servers.PaneRestore().Waiting(), 0u);
  EXPECT_FALSE(servers.PaneRestore().AnyAsked()) << "no answer is waited for: nothing more is said of it";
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

// An answer that does not come in time ends the wait the same way; the late
// answer then takes no pane: nobody waits for it, and it ends at the server.
TEST_F(RelayPaneWishesTest, AnAnswerThatNeverComesEndsTheWait) {
  CRelayServers servers(host_);
  servers.SetAnswerWait(std::chrono::milliseconds(50));
  ASSERT_NO_FATAL_FAILURE(ServerBackWith(servers, {"Gate", "Yard"}));
  Answer(servers, "Yard", false);
  ASSERT_TRUE(WaitFor([&] { return !said_.empty(); }, 10000));
  EXPECT_EQ(said_, (std::vector<std::string>{"2: The relay server Vemo A did not answer for the video of Gate."}));
  EXPECT_EQ(servers.PaneRestore().Waiting(), 0u);
  PelkTestReset();
  Answer(servers, "Gate", false);
  EXPECT_EQ(placed_, (std::vector<std::string>{"Yard in pane 0"}));
  EXPECT_EQ(Closed(), 1);
}

// While the server is back and a pane waits for its camera, the operator asks
// for a camera in that pane, or for that camera elsewhere: each video goes to
// the pane asked for last, and the video nobody waits for any more takes none,
// in whatever order the answers come.
TEST_F(RelayPaneWishesTest, TheOperatorsOwnRequestWinsOverTheWait) {
  for (const bool restoreFirst : {true, false}) {
    SCOPED_TRACE(restoreFirst ? "the restore's answer first" : "the operator's answer first");
    ResetServer();
    placed_.clear();
    inPane_.clear();
    CRelayServers servers(host_);
    ASSERT_NO_FATAL_FAILURE(ServerBackWith(servers, {"Gate", "Yard"}));
    const std::string ended = "The connection to the relay server Vemo A ended: the video of ";
    EXPECT_EQ(inPane_, (std::vector<std::string>{"0/2: " + ended + "Gate is asked for again when it is back.",
                                                 "0/0: " + ended + "Yard is asked for again when it is back.",
                                                 "0/2: Asking the relay server Vemo A for the video of Gate...",
                                                 "0/0: Asking the relay server Vemo A for the video of Yard..."}));
    inPane_.clear();
    // Yard (waited for in pane 0) dropped on pane 2, where Gate is waited for.
    servers.OperatorAsked(Listed("Yard"), Pane(2, 0, "Yard"));
    EXPECT_EQ(inPane_,
              (std::vector<std::string>{"0/0: ", "0/2: Asking the relay server Vemo A for the video of Yard..."}));
    EXPECT_EQ(servers.PaneRestore().Waiting(), 1u);
    PelkTestReset();
    for (const char* name :
         restoreFirst ? std::vector<const char*>{"Gate", "Yard"} : std::vector<const char*>{"Yard", "Gate"}) {
      Answer(servers, name, false);
    }
    EXPECT_EQ(placed_, (std::vector<std::string>{"Yard in pane 2 asked"}));
    EXPECT_EQ(Closed(), 1) << "Gate's video, which nobody waits for";
    EXPECT_TRUE(said_.empty());
  }
  // Double-clicked (no pane known): the answer is placed as usual.
  ResetServer();
  placed_.clear();
  CRelayServers servers(host_);
  ASSERT_NO_FATAL_FAILURE(ServerBackWith(servers, {"Gate", "Yard"}));
  servers.OperatorAsked(Listed("Gate"), Pane(-1, 0, "Gate"));
  Answer(servers, "Gate", false);
  EXPECT_EQ(placed_, (std::vector<std::string>{"Gate where asked"}));
}

// The pane the operator's video is for shows something else by the time it
// comes (he put a camera there), or was emptied by him: nobody waits for it.
TEST_F(RelayPaneWishesTest, AVideoWhosePaneWasGivenSomethingElseTakesNoPane) {
  RelayPanePlacing placing = RelayPanePlacing::kPaneTaken;
  host_.PlaceRelayVideoInPane = [&](const RelayPaneWish&, const RelayDevice&, DWORD, DWORD, const BYTE*, const BYTE*) {
    return placing;
  };
  CRelayServers servers(host_);
  PelkTestReset();
  servers.OperatorAsked(Listed("Gate"), Pane(3, 1, "Gate"));
  Answer(servers, "Gate", false);
  EXPECT_EQ(Closed(), 1);
  EXPECT_TRUE(placed_.empty());

  servers.OperatorAsked(Listed("Yard"), Pane(4, 1, "Yard"));
  servers.ForgetPane(1, 4);  // stopped
  EXPECT_EQ(servers.PaneRestore().Waiting(), 0u);
  placing = RelayPanePlacing::kShown;
  Answer(servers, "Yard", false);
  EXPECT_EQ(Closed(), 2);
  // A grid that is not there (extension monitors switched off): placed as usual.
  placing = RelayPanePlacing::kNoPane;
  servers.OperatorAsked(Listed("Yard"), Pane(4, 3, "Yard"));
  Answer(servers, "Yard", false);
  EXPECT_EQ(placed_, (std::vector<std::string>{"Yard where asked"}));
  EXPECT_EQ(Closed(), 2);
}

// The operator's own request refused, or never answered: said in the pane
// he chose (or, without one, in the message box); nothing waits after it.
TEST_F(RelayPaneWishesTest, TheOperatorsRequestRefusedOrNotAnsweredIsSaid) {
  CRelayServers servers(host_);
  servers.SetAnswerWait(std::chrono::milliseconds(50));
  servers.OperatorAsked(Listed("Yard"), Pane(5, 0, "Yard"));   // dropped on pane 5
  servers.OperatorAsked(Listed("Gate"), Pane(-1, 0, "Gate"));  // double-clicked
  EXPECT_EQ(inPane_, (std::vector<std::string>{"0/5: Asking the relay server Vemo A for the video of Yard..."}));
  Answer(servers, "Yard", true, PELK_REFUSED_VIDEO_LIMIT);
  ASSERT_TRUE(WaitFor([&] { return said_.size() == 2u; }, 10000));
  EXPECT_EQ(said_, (std::vector<std::string>{
                       "5: The relay server Vemo A refused the video of Yard: it forwards as many videos as its "
                       "settings allow.",
                       "-1: The relay server Vemo A did not answer for the video of Gate."}));
  EXPECT_EQ(servers.PaneRestore().Waiting(), 0u);
  PelkTestReset();
  Answer(servers, "Gate", false);  // late: nobody waits for it
  EXPECT_TRUE(placed_.empty());
  EXPECT_EQ(Closed(), 1);
}

// The server's connection ends while the operator's request waits (it stopped
// answering): his pane says so, and his camera is asked for again with the
// server's next list and shown in his pane, on the stream he asked for, as the
// panes that showed the server's cameras are.
TEST_F(RelayPaneWishesTest, HisRequestThatEndsWithTheConnectionIsAskedAgainWhenTheServerIsBack) {
  host_.ResetRelayPanes = [](const RelayDevice& d) {
    return std::string(d.DevName) == "Gate"
               ? std::vector<RelayPaneSlot>{{2, 1, static_cast<long>(Pelk_DeviceTag(d.DevName)), false}}
               : std::vector<RelayPaneSlot>{};
  };
  CRelayServers servers(host_);
  RelayPaneSlot his = Pane(5, 2, "Yard");
  his.stream = 0;
  servers.OperatorAsked(Listed("Yard"), his);
  inPane_.clear();
  servers.OnRelayServerClosed(kLogin);
  EXPECT_EQ(inPane_, (std::vector<std::string>{
                         "2/5: The connection to the relay server Vemo A ended: the video of Yard is asked for again "
                         "when it is back.",
                         "0/2: The connection to the relay server Vemo A ended: the video of Gate is asked for again "
                         "when it is back."}));
  EXPECT_EQ(servers.PaneRestore().Waiting(), 2u);

  g_lstVssInfo.front().nLoginHandle = kLoginAgain;
  auto* list = Records().NewRecord<RelayDeviceListRecord>();
  list->pList = Records().NewArray<RelayDeviceEntry>(2);
  list->pList[0] = Camera("Gate");
  list->pList[1] = Camera("Yard");
  list->dwCount = 2;
  PelkTestReset();
  servers.OnRelayDeviceList(list, kLoginAgain);
  EXPECT_EQ(PelkTestCounts().inviteDeviceVideo, 2);
  auto* answer = Records().NewRecord<RelayVideoAnswer>();
  std::snprintf(answer->szDevKey, sizeof answer->szDevKey, "AA:127.0.0.1");
  answer->dwMainId = 0;  // the sub-stream he asked for
  answer->dwSubId = Pelk_DeviceTag("Yard");
  std::memcpy(answer->VideoParam, "H264", 5);
  servers.OnRelayChannelNotify(answer);
  Answer(servers, "Gate", false);
  EXPECT_EQ(placed_, (std::vector<std::string>{"Yard in pane 5 asked", "Gate in pane 2"}));
  EXPECT_TRUE(said_.empty());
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
