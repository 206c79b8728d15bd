// The road of Harlen's NVR pages through the program: Vemo started as its main
// starts it, with an NVR of the maker's line in its device list (the fake NVR
// on a loopback address of the test's own, its configuration at the fixed
// port 40001 and its device messages on a port of its own), on a virtual
// display with a window manager and without one. With the mouse and the keys
// only: "Config Management", "Remote Config", the NVR in the device tree;
// on Harlen's channel page a channel's display switched off, OK, the message
// answered with Return; the NVR shown again, the channel (still listed, its
// display off) switched on again with a title typed, and saved again. The NVR
// then holds what it held at the start, that display row made anew.
//
// And the console locked while Harlen's pages, moved to the second monitor,
// have a message coming (the acknowledgements of an OK held back by the NVR,
// then let through; an NVR that never sends its configuration, whose message
// comes 30 seconds on): the message waits for the unlock, the lock's button
// and the unlock work as ever, and the message shows after the unlock and is
// answered there.
//
// And on one monitor, where Remote Config must be left to reach the lock:
// the answer to an OK that comes after "Video View" was opened is said over
// the video page, after the unlock when the console was locked meanwhile.
//
// And an NVR that sends values no field takes (a camera alarm's and an alarm
// input's "Enable" of 2 and 7, a brightness of 256): the pages showing them
// viewed, OK with no edit leaves the NVR as it was.
#include <tinyxml.h>

#include <QFontMetrics>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/own_loopback.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "fake_nvr_process.h"
#include "findro_test_support.h"
#include "lock_road_steps.h"
#include "nvr_config_diff.h"
#include "platform/language/string_table.h"
#include "shell/main_window/main_layout.h"
#include "ui/controls/draw_text.h"

namespace {

constexpr int kVideoTab = 1012;
constexpr int kConfigTab = 1015;
constexpr int kRemoteConfigButton = 3;  // its place among the configuration panel's buttons
constexpr int kNvrConfigPort = 40001;

// Harlen's English tab labels (its string table, ids 226 to 235).
std::vector<QString> HarlenTabLabels() {
  TiXmlDocument doc(VEMO_TEST_SOURCE_DIR "/../resources/harlen/Lorvan_En/strings.xml");
  std::vector<QString> labels;
  if (!doc.LoadFile() || doc.RootElement() == nullptr) return labels;
  for (int id = 226; id <= 235; ++id) {
    for (const TiXmlElement* s = doc.RootElement()->FirstChildElement("String"); s != nullptr;
         s = s->NextSiblingElement("String")) {
      int sid = 0;
      if (s->QueryIntAttribute("id", &sid) == TIXML_SUCCESS && sid == id && s->GetText() != nullptr) {
        labels.push_back(QString::fromUtf8(s->GetText()));
      }
    }
  }
  return labels;
}

// Where Harlen's main window puts things on the screen, embedded in the
// configuration manager's remote page: its window is moved 2 pixels up and
// left (its border outside the page), its tab control at (8, 8), each tab as
// wide as its label and 5 pixels on each side twice, the pages below the row
// of tabs (1 and 3 pixels in), in the program's font.
struct HarlenPlaces {
  QPoint origin;
  int row = 0;
  std::vector<QString> tabs;

  QPoint Tab(int index) const {
    const QFontMetrics metrics(DialogFont());
    int x = origin.x() + 8;
    for (int i = 0; i < index; ++i) x += metrics.horizontalAdvance(tabs[i]) + 20;
    return QPoint(x + (metrics.horizontalAdvance(tabs[index]) + 20) / 2, origin.y() + 8 + row / 2);
  }
  // A point of a page's control, given in its dialog's pixels.
  QPoint Page(int x, int y) const { return origin + QPoint(8 + 1 + x, 8 + 3 + row + y); }
  QPoint Ok() const { return origin + QPoint(640 + 40, 564 + 13); }
};

class HarlenRoadTest : public LockRoadTest {
 protected:
  // The fake NVR (nvr_) at a loopback address of the test's own, in the
  // device list after "Gate" and "Yard".
  void StartNvr(const QStringList& more = {}) {
    const std::string address = OwnLoopbackAddress(54);
    nvr_ = std::make_unique<FakeNvrProcess>(kNvrConfigPort,
                                            QStringList{"--address", QString::fromStdString(address), "--discovery",
                                                        QString::number(discovery_.Port()), "--password", "pw"} +
                                                more);
    ASSERT_TRUE(nvr_->Ready());
    const std::string ports = nvr_->Command("onvif");  // "OK <ONVIF port> <device port>"
    ASSERT_EQ(ports.rfind("OK ", 0), 0u) << ports;
    RoadDevice recorder{"Recorder", 4, std::stoi(ports.substr(ports.rfind(' ') + 1))};
    recorder.address = address;
    recorder.nvrFlag = true;
    WriteDevices({{"Gate", 1, camera_->Port()}, {"Yard", 1, device_->Port()}, recorder}, rtsp_.Port());
  }

  // "Remote Config" of the configuration manager whose window is at
  // `manager`, once the NVR is online: where Harlen's window will be.
  HarlenPlaces ToRemoteConfig(const QRect& manager) {
    const QFontMetrics metrics(DialogFont());
    int button = 80;
    for (UINT caption : {550u, 551u, 552u, 553u, 554u, 2223u, 555u}) {
      button = std::max(button, metrics.horizontalAdvance(LoadStringW(caption)) + 12);
    }
    x_->Click(QPoint(manager.left() + button * kRemoteConfigButton + button / 2, manager.top() + 5 + 14));
    EXPECT_FALSE(nvr_->Take("LOGIN", 60).empty()) << "the NVR is online";
    HarlenPlaces harlen;
    harlen.origin = QPoint(manager.left() + 225 - 2, manager.top() + 40 - 2);
    harlen.row = metrics.height() + 12;
    harlen.tabs = HarlenTabLabels();
    return harlen;
  }
  // The NVR, chosen in the device tree of the configuration manager at `manager`: Harlen reads it.
  void ChooseNvr(const QRect& manager) {
    x_->Click(DeviceListRow(manager.topLeft() + QPoint(0, 40), 4));  // Device List, Hall, Gate, Yard, Recorder
  }
  uint32_t HarlenMessage() const { return x_->FindShown("System Configuration"); }

  // Locked on the first monitor while a message of Harlen's is on its way:
  // `letItCome` brings it. It waits for the unlock; the lock's button opens
  // the unlock, the password unlocks, and the message shows then and is
  // answered with Return.
  void MessageWaitsForTheUnlock(const std::function<void()>& letItCome, int comesWithinMs) {
    x_->Click(LockButton());
    ASSERT_TRUE(LogHas("the console is locked"));
    letItCome();
    const bool came = LogHas("a message waits for the unlock, 1 waiting", comesWithinMs);
    Shot("harlen_message_waits");
    ASSERT_TRUE(came) << "the message came; the lock's lines:\n" << LogLines("SetConsoleLocked");
    EXPECT_EQ(HarlenMessage(), 0u) << "the message shows on a locked console";
    const uint32_t unlock = OpenUnlock();
    ASSERT_NE(unlock, 0u) << "the lock's button opens the unlock";
    ASSERT_NO_FATAL_FAILURE(TypePassword(unlock, kPassword));
    ASSERT_TRUE(WaitFor([&] { return UnlockWindow() == 0; })) << "the password unlocks";
    ASSERT_TRUE(WaitFor([&] { return HarlenMessage() != 0; })) << "the message shows after the unlock";
    ASSERT_TRUE(LogHas("1 messages waited for the unlock"));
    Shot("harlen_message_after_unlock");
    x_->Key("Return");
    ASSERT_TRUE(WaitFor([&] { return HarlenMessage() == 0; })) << "Return answers it";
  }
  // The configuration manager moved to the second monitor: its window there.
  void ConfigManagerToSecondMonitor() {
    const uint32_t secondGrid = x_->ClientAt(SecondMonitor().center());
    ASSERT_NO_FATAL_FAILURE(ToFirstExtensionMonitor(kConfigTab));
    ASSERT_TRUE(WaitFor([&] {
      const uint32_t window = x_->ClientAt(SecondMonitor().center());
      return window != 0 && window != secondGrid && x_->Geometry(window) == SecondMonitor();
    })) << "the configuration manager takes the second monitor";
  }

  // The program with the NVR, the configuration manager moved to the second
  // monitor, "Remote Config" there, the NVR chosen in the NVR's fault `mode`
  // (the request for its configuration made): where Harlen's window is.
  void StartWithTheNvrOnTheSecondMonitor(HarlenPlaces* harlen, const std::string& mode) {
    ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
    ASSERT_NO_FATAL_FAILURE(StartNvr());
    uint32_t main = 0;
    ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
    ASSERT_NO_FATAL_FAILURE(ConfigManagerToSecondMonitor());
    *harlen = ToRemoteConfig(SecondMonitor());
    ASSERT_EQ(nvr_->Command("mode " + mode), "OK");
    ChooseNvr(SecondMonitor());
    ASSERT_FALSE(nvr_->Take("GET 0", 30).empty()) << "Harlen asks the NVR's configuration";
  }

  HeldDiscoveryPort discovery_;
  std::unique_ptr<FakeNvrProcess> nvr_;
};

}  // namespace

TEST_P(HarlenRoadTest, AChannelDisplaySwitchedOffAndOnAgainIsTheOnlyChangeTheNvrSees) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  ASSERT_NO_FATAL_FAILURE(StartNvr());
  FakeNvrProcess& nvr = *nvr_;
  const std::string start = nvr.Section(0);
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));

  x.Click(TabPoint(kConfigTab));
  const QRect manager =
      ToQRect(MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight).ConfigManager());
  const HarlenPlaces harlen = ToRemoteConfig(manager);
  ASSERT_EQ(harlen.tabs.size(), 10u);
  const int treeRow = TreeRowHeight();
  const QPoint treeTop = harlen.Page(10, 10);  // the channel page's tree (1001)
  const auto channel = [&](int index) { return treeTop + QPoint(40, 1 + treeRow * index + treeRow / 2); };

  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    nvr.Command("clear");
    ChooseNvr(manager);  // shown anew: Harlen reads the NVR
    ASSERT_FALSE(nvr.Take("GET 0", 30).empty()) << "Harlen reads the NVR's configuration";
    ASSERT_TRUE(WaitFor([&] { return nvr.Count("CTRL 4100") > 0; })) << "and its statuses";
    Settled(QRect(harlen.origin, QSize(820, 600)));
    x.Click(harlen.Tab(1));  // "Channels"
    Settled(QRect(harlen.origin, QSize(820, 600)));
    x.Click(channel(1));  // CAM2
    Settled(QRect(harlen.origin, QSize(820, 600)));
    x.Click(harlen.Page(185 + 8, 32 + 12));  // its display "Enable" (1041), on the box: off, then on again
    if (save == 2) {
      Settled(QRect(harlen.origin, QSize(820, 600)));
      x.Click(harlen.Page(320 + 8, 66 + 12));     // "Enable Title 2" (1048)
      x.Click(harlen.Page(250 + 100, 138 + 13));  // its title (1047)
      x.StartTyping("Back door", 20);
      ASSERT_TRUE(WaitFor([&] { return x.TypingDone(); }));
    }
    Shot(save == 1 ? "harlen_channel" : "harlen_channel_on");
    x.Click(harlen.Ok());
    uint32_t message = 0;
    ASSERT_TRUE(WaitFor([&] { return (message = x.FindShown("System Configuration")) != 0; }))
        << "Harlen says how the save went";
    ASSERT_FALSE(nvr.Take("SET 8", 30).empty()) << "the last section of the save went out";
    Shot("harlen_saved");
    x.Key("Return");
    ASSERT_TRUE(WaitFor([&] { return x.FindShown("System Configuration") == 0; })) << "Return closed the message";
  }
  // Made anew from the defaults, after the other rows.
  const std::string expected =
      WithDisplayRow(start, 2,
                     "<channeldetail id=\"2\" name1enable=\"0\" name1=\"\" name2enable=\"1\" name2=\"Back door\" "
                     "timedisplay=\"0\" brightness=\"128\" contrast=\"128\" saturation=\"128\" chroma=\"128\" />");
  EXPECT_EQ(SectionsThatDiffer(expected, nvr.Section(0)), "");

  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(program_.exitCode(), 0);
}

// Harlen's pages on the second monitor, OK with the NVR's acknowledgements held
// back, "Lock Screen" on the first monitor, the acknowledgements let through:
// "Saved successfully" waits for the unlock and is answered after it.
TEST_P(HarlenRoadTest, ASaveAcknowledgedWhileTheConsoleIsLockedIsSaidAfterTheUnlock) {
  HarlenPlaces harlen;
  ASSERT_NO_FATAL_FAILURE(StartWithTheNvrOnTheSecondMonitor(&harlen, "normal"));
  FakeNvrProcess& nvr = *nvr_;
  ASSERT_TRUE(WaitFor([&] { return nvr.Count("CTRL 4100") > 0; })) << "Harlen reads the NVR's statuses";
  Settled(QRect(harlen.origin, QSize(820, 600)));

  ASSERT_EQ(nvr.Command("mode hold 4382"), "OK");
  x_->Click(harlen.Ok());
  ASSERT_FALSE(nvr.Take("SET 8", 30).empty()) << "the last section of the save went out";
  ASSERT_NO_FATAL_FAILURE(MessageWaitsForTheUnlock([&] { EXPECT_EQ(nvr.Command("release"), "OK 10"); }, 30000));

  // The pages go on: the next OK is said at once.
  ASSERT_EQ(nvr.Command("mode normal"), "OK");
  x_->Click(harlen.Ok());
  ASSERT_TRUE(WaitFor([&] { return HarlenMessage() != 0; })) << "Harlen says how the save went";
  x_->Key("Return");
  ASSERT_TRUE(WaitFor([&] { return HarlenMessage() == 0; }));
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(program_.exitCode(), 0);
}

// An NVR that never sends its configuration, its pages on the second monitor,
// the console locked at once: the message that the configuration was not
// read, 30 seconds on, waits for the unlock and is answered after it.
TEST_P(HarlenRoadTest, AnNvrThatNeverAnswersIsSaidAfterTheUnlock) {
  HarlenPlaces harlen;
  ASSERT_NO_FATAL_FAILURE(StartWithTheNvrOnTheSecondMonitor(&harlen, "unanswered 4390"));
  ASSERT_NO_FATAL_FAILURE(MessageWaitsForTheUnlock([] {}, 60000));
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(program_.exitCode(), 0);
}

// One monitor: Remote Config must be left to reach the lock. OK with the
// NVR's acknowledgements held back, then "Video View" (Harlen's window hidden
// while it waits): the answer, let through then, is said over the video page
// and answered there. Once more, locked on the video page before the answer
// comes: it waits for the unlock and is said then.
TEST_P(HarlenRoadTest, ASaveAnsweredAfterRemoteConfigWasLeftIsSaidOverThePageShown) {
  monitors_ = 1;
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  ASSERT_NO_FATAL_FAILURE(StartNvr());
  FakeNvrProcess& nvr = *nvr_;
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
  const QRect manager =
      ToQRect(MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight).ConfigManager());
  constexpr char kVideoShown[] = "video manager dialog recover video windows";

  x_->Click(TabPoint(kConfigTab));
  const HarlenPlaces harlen = ToRemoteConfig(manager);
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked before the answer" : "not locked");
    if (locked) x_->Click(TabPoint(kConfigTab));  // back on "Remote Config", where the manager was left
    nvr.Command("clear");
    ChooseNvr(manager);
    ASSERT_FALSE(nvr.Take("GET 0", 30).empty()) << "Harlen reads the NVR's configuration";
    ASSERT_TRUE(WaitFor([&] { return nvr.Count("CTRL 4100") > 0; })) << "and its statuses";
    Settled(QRect(harlen.origin, QSize(820, 600)));
    ASSERT_EQ(nvr.Command("mode hold 4382"), "OK");
    x_->Click(harlen.Ok());
    ASSERT_FALSE(nvr.Take("SET 8", 30).empty()) << "the last section of the save went out";

    const int videoShown = LogCount(kVideoShown);
    x_->Click(TabPoint(kVideoTab));
    ASSERT_TRUE(WaitFor([&] { return LogCount(kVideoShown) > videoShown; })) << "Remote Config is left";
    EXPECT_EQ(HarlenMessage(), 0u);
    if (locked) {
      ASSERT_NO_FATAL_FAILURE(MessageWaitsForTheUnlock([&] { EXPECT_EQ(nvr.Command("release"), "OK 10"); }, 30000));
    } else {
      EXPECT_EQ(nvr.Command("release"), "OK 10");
      ASSERT_TRUE(WaitFor([&] { return HarlenMessage() != 0; })) << "the answer is said over the video page";
      Shot("harlen_answer_after_leaving");
      x_->Key("Return");
      ASSERT_TRUE(WaitFor([&] { return HarlenMessage() == 0; })) << "Return answers it";
    }
    ASSERT_EQ(nvr.Command("mode normal"), "OK");
    EXPECT_TRUE(WaitFor([&] { return nvr.Command("connections") == "OK 0"; })) << "the window that said it went";
  }
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(program_.exitCode(), 0);
}

// The NVR's fixture folder copied into `folder`, with each text `from` of a
// file made `to` (its first place).
void OddFixtures(const std::string& folder, const std::vector<std::array<std::string, 3>>& changes) {
  for (const auto& entry : std::filesystem::directory_iterator(NvrFixturePath(""))) {
    std::filesystem::copy_file(entry.path(), folder + entry.path().filename().string());
  }
  for (const auto& [file, from, to] : changes) {
    std::ifstream in(folder + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string changed = text.str();
    const size_t at = changed.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    changed.replace(at, from.size(), to);
    std::ofstream(folder + file, std::ios::binary | std::ios::trunc) << changed;
  }
}

TEST_P(HarlenRoadTest, ValuesNoFieldTakesAreShownAsNotReadAndGoBackAsTheNvrHadThem) {
  TempFolder fixtures;
  ASSERT_NO_FATAL_FAILURE(
      OddFixtures(fixtures.Path(), {{"AlarmLinkage.xml", "<ChannelEntry Enable=\"1\">", "<ChannelEntry Enable=\"2\">"},
                                    {"AlarmLinkage.xml", "<PortEntry Enable=\"1\">", "<PortEntry Enable=\"7\">"},
                                    {"channelcfg.xml", "brightness=\"128\"", "brightness=\"256\""}}));
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  ASSERT_NO_FATAL_FAILURE(StartNvr({"--fixtures", QString::fromStdString(fixtures.Path())}));
  FakeNvrProcess& nvr = *nvr_;
  const std::string start = nvr.Section(0);
  ASSERT_NE(start.find("<PortEntry Enable=\"7\">"), std::string::npos);
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));

  x_->Click(TabPoint(kConfigTab));
  const QRect manager =
      ToQRect(MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight).ConfigManager());
  const HarlenPlaces harlen = ToRemoteConfig(manager);
  ASSERT_EQ(harlen.tabs.size(), 10u);
  ChooseNvr(manager);
  ASSERT_FALSE(nvr.Take("GET 0", 30).empty()) << "Harlen reads the NVR's configuration";
  ASSERT_TRUE(WaitFor([&] { return nvr.Count("CTRL 4100") > 0; })) << "and its statuses";
  const QRect window(harlen.origin, QSize(820, 600));
  Settled(window);
  // The pages that show the odd values, each in turn: the channel page (the
  // first channel's motion detection and brightness), the alarm page (the
  // first input).
  for (const auto& [tab, shot] :
       {std::pair<int, const char*>{1, "harlen_not_read_channel"}, {6, "harlen_not_read_alarm"}}) {
    x_->Click(harlen.Tab(tab));
    Settled(window);
    Shot(shot);
  }
  x_->Click(harlen.Ok());
  uint32_t message = 0;
  ASSERT_TRUE(WaitFor([&] { return (message = HarlenMessage()) != 0; })) << "Harlen says how the save went";
  ASSERT_FALSE(nvr.Take("SET 8", 30).empty()) << "the last section of the save went out";
  x_->Key("Return");
  ASSERT_TRUE(WaitFor([&] { return HarlenMessage() == 0; })) << "Return closed the message";
  EXPECT_EQ(SectionsThatDiffer(start, nvr.Section(0)), "") << "an OK with no edit";

  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(program_.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Display, HarlenRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
