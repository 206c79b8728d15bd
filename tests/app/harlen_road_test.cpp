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
#include <tinyxml.h>

#include <QFontMetrics>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/wait_for.h"
#include "fake_nvr_process.h"
#include "findro_test_support.h"
#include "nvr_config_diff.h"
#include "platform/string_table.h"
#include "shell/main_layout.h"
#include "ui/draw_text.h"
#include "window_road_fixture.h"

namespace {

constexpr int kConfigTab = 1015;
constexpr int kRemoteConfigButton = 3;  // its place among the configuration panel's buttons
constexpr int kNvrConfigPort = 40001;

// A loopback address of this process's own: the NVR's configuration port is
// always 40001, so tests running at once each need an address of their own.
std::string OwnLoopbackAddress() {
  const unsigned n = static_cast<unsigned>(getpid()) % 65000u + 256u;
  return "127.54." + std::to_string(n / 256) + "." + std::to_string(n % 256 == 0 ? 1 : n % 256);
}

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

class HarlenRoadTest : public WindowRoadTest {};

}  // namespace

TEST_P(HarlenRoadTest, AChannelDisplaySwitchedOffAndOnAgainIsTheOnlyChangeTheNvrSees) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  const std::string address = OwnLoopbackAddress();
  HeldDiscoveryPort discovery;
  FakeNvrProcess nvr(kNvrConfigPort, {"--address", QString::fromStdString(address), "--discovery",
                                      QString::number(discovery.Port()), "--password", "pw"});
  ASSERT_TRUE(nvr.Ready());
  const std::string ports = nvr.Command("onvif");  // "OK <ONVIF port> <device port>"
  ASSERT_EQ(ports.rfind("OK ", 0), 0u) << ports;
  const int devicePort = std::stoi(ports.substr(ports.rfind(' ') + 1));
  RoadDevice recorder{"Recorder", 4, devicePort};
  recorder.address = address;
  recorder.nvrFlag = true;
  WriteDevices({{"Gate", 1, camera_->Port()}, {"Yard", 1, device_->Port()}, recorder}, rtsp_.Port());
  const std::string start = nvr.Section(0);
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));

  // "Config Management", then "Remote Config": its buttons are as wide as the widest caption needs.
  x.Click(TabPoint(kConfigTab));
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  const RECT manager = layout.ConfigManager();
  const QFontMetrics metrics(DialogFont());
  int button = 80;
  for (UINT caption : {550u, 551u, 552u, 553u, 554u, 2223u, 555u}) {
    button = std::max(button, metrics.horizontalAdvance(LoadStringW(caption)) + 12);
  }
  x.Click(QPoint(manager.left + button * kRemoteConfigButton + button / 2, manager.top + 5 + 14));
  ASSERT_FALSE(nvr.Take("LOGIN", 60).empty()) << "the NVR is online";
  const QPoint panel(manager.left, manager.top + 40);
  const QPoint recorderRow = DeviceListRow(panel, 4);  // Device List, Hall, Gate, Yard, Recorder

  HarlenPlaces harlen;
  harlen.origin = QPoint(manager.left + 225 - 2, manager.top + 40 - 2);
  harlen.row = metrics.height() + 12;
  harlen.tabs = HarlenTabLabels();
  ASSERT_EQ(harlen.tabs.size(), 10u);
  const int treeRow = TreeRowHeight();
  const QPoint treeTop = harlen.Page(10, 10);  // the channel page's tree (1001)
  const auto channel = [&](int index) { return treeTop + QPoint(40, 1 + treeRow * index + treeRow / 2); };

  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    nvr.Command("clear");
    x.Click(recorderRow);  // shown anew: Harlen reads the NVR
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
      x.Click(harlen.Page(320 + 8, 66 + 12));    // "Enable Title 2" (1048)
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

INSTANTIATE_TEST_SUITE_P(Display, HarlenRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
