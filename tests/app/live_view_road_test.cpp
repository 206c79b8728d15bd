// The live view through the real program (window_road_fixture.h), with a
// window manager and without one:
//   - the camera's RTSP server dies while the camera records (the camera
//     still answers its control port): the pane says the video is lost
//     instead of holding a frozen picture, the record mark goes, the device
//     tree's item no longer shows it recording, the log names the camera; when
//     the server is back, the video, the recording, its mark and the item's
//     look come back;
//   - a double click on a pane does one thing on a grid of 1, 4 and 16 panes
//     and in full screen;
//   - a device that goes away and comes back five times is told offline and
//     online again every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/wait_for.h"
#include "shell/main_layout.h"
#include "window_road_fixture.h"

namespace fs = std::filesystem;

namespace {

// The grid's right-click menu: its first item opens the layouts ("1", "4",
// "6", "8", "9", "16", ...); the seventh item is "Full Screen".
constexpr char kLayoutOne[] = "Down Right Return";
constexpr char kLayoutFour[] = "Down Right Down Return";
constexpr char kLayoutSixteen[] = "Down Right Down Down Down Down Down Return";
constexpr char kFullScreenItem[] = "Down Down Down Down Down Down Down Return";

class LiveViewRoadTest : public WindowRoadTest {
 protected:
  const MainLayout layout_ = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);

  QRect Page() const { return ToQRect(layout_.PageRect()); }
  // Pane `index` of a grid of `columns` x `columns` panes over the page.
  QRect PaneOf(int index, int columns) const {
    const QRect page = Page();
    const int w = page.width() / columns;
    const int h = page.height() / columns;
    return QRect(page.left() + (index % columns) * w, page.top() + (index / columns) * h, w, h);
  }
  void WriteConfig(const std::string& name, const std::string& text) {
    std::ofstream(folder_.File("Config/" + name), std::ios::binary | std::ios::trunc) << text;
  }
  // The pane's menu at `at`, then `keys`.
  void PaneMenu(QPoint at, const char* keys) {
    x_->Click(at, 3);
    ASSERT_TRUE(WaitFor([&] { return x_->MenuShown(); })) << "the pane's menu opens";
    x_->Key(keys);
    ASSERT_TRUE(WaitFor([&] { return !x_->MenuShown(); }));
  }
  // A screen area's pixels: how many are near black, how many near white.
  struct Looks {
    int black = 0;
    int white = 0;
    int red = 0;
    int total = 0;
  };
  Looks Look(const QRect& area) const {
    const std::vector<uint8_t> pixels = x_->Grab(area);
    Looks looks;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
      const int b = pixels[i], g = pixels[i + 1], r = pixels[i + 2];
      looks.black += r < 40 && g < 40 && b < 40;
      looks.white += r > 220 && g > 220 && b > 220;
      looks.red += r > 180 && g < 70 && b < 70;
      ++looks.total;
    }
    return looks;
  }
};

}  // namespace

TEST_P(LiveViewRoadTest, AStreamThatStopsIsShownAsLostAndItsRecordingComesBackWithIt) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  // The camera in the first of four panes, recorded all day by a schedule on drive D.
  fs::create_directories(folder_.File("drives/D"));
  WriteConfig("RecInfo.xml",
              "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo>\n<RecScheme><SchemeName>Plan</SchemeName>"
              "<StoragePath1>D:\\</StoragePath1><StoragePath2></StoragePath2><StoragePath3></StoragePath3>"
              "<SaveDate>0</SaveDate><StorageScheme>1</StorageScheme><StartType>0</StartType><OnOff>1</OnOff>"
              "<PreRecTime>0</PreRecTime><RecFileTime>600</RecFileTime><DetRecTime>0</DetRecTime>"
              "<RecAudio>0</RecAudio><RecStreamType>1</RecStreamType><Dev><DevName>Gate</DevName><DevId>Gate</DevId>"
              "</Dev><RecTimeList><RecTime><TimeDuration>1</TimeDuration><DayOfWeek>8</DayOfWeek>"
              "<StartTime>00:00:00</StartTime><EndTime>23:59:59</EndTime></RecTime></RecTimeList></RecScheme>\n"
              "</RecInfo>\n");
  WriteConfig("Recover.xml",
              "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecoverInfo>\n\t<SurStauts UserName=\"admin\" "
              "DevId=\"Gate\" DevName=\"Gate\" WndNo=\"0\" MonitorNum=\"0\" DispMode=\"4\" />\n\t<DispStatus "
              "UserName=\"admin\" DispMode=\"4\" />\n</RecoverInfo>\n");
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
  const QRect pane = PaneOf(0, 2);
  // The record mark: a red dot in the player's corner (the picture starts 2 pixels in).
  const QRect dot(pane.left() + 2 + 8, pane.top() + 2 + 8, 6, 6);
  const QRect picture = pane.adjusted(30, 30, -30, -30);
  // The camera's item in the device list: "Device List", "Hall", then "Gate".
  const RECT panel = layout_.DevicePanelLive();
  const QRect item(panel.left + 1, panel.top + 24 + 1 + 20 * 2, 200, 20);

  ASSERT_TRUE(LogHas("start record success", 60000)) << LogLines("CRecSchemeManager");
  ASSERT_TRUE(Plays(main, picture.translated(-x.Geometry(main).topLeft()))) << "the pane plays the camera";
  ASSERT_TRUE(WaitFor([&] { return Look(dot).red == dot.width() * dot.height(); })) << "the record mark shows";
  const std::vector<uint8_t> recordingItem = Settled(item);
  Shot("stream_recording");

  // The camera's RTSP server dies; the camera itself goes on answering.
  rtsp_.Kill();
  ASSERT_TRUE(LogHas("video lost, DevName=Gate", 30000)) << LogLines("CRtspEvents::OnStreamState");
  ASSERT_TRUE(LogHas("the record stream stopped, record ends until it is back. DevName=Gate", 30000))
      << LogLines("CRecSchemeManager");
  Settled(pane);
  const Looks lost = Look(pane.adjusted(4, 4, -4, -4));
  EXPECT_GT(lost.black, lost.total * 3 / 4) << "the lost video is not shown as a frozen picture";
  EXPECT_GT(lost.white, 20) << "the pane says the video is lost";
  EXPECT_EQ(Look(dot).red, 0) << "no record mark while nothing is recorded";
  EXPECT_TRUE(Settled(item) != recordingItem) << "the tree's item no longer shows the camera recording";
  EXPECT_TRUE(WaitFor([&] { return camera_->Command("subscriptions") == "OK 1"; })) << "the camera answers";
  Shot("stream_lost");

  // Back: the video, the recording in a new file, the mark and the item's look.
  ASSERT_TRUE(rtsp_.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", rtsp_.Port(), true,
                          {"--camera-audio", "aac"}));
  ASSERT_TRUE(LogHas("video back after", 60000)) << LogLines("CRtspEvents::OnStreamState");
  EXPECT_TRUE(Plays(main, picture.translated(-x.Geometry(main).topLeft()))) << "the pane plays again";
  EXPECT_TRUE(WaitFor([&] { return LogCount("start record success") >= 2; }, 30000)) << LogLines("CRecSchemeManager");
  EXPECT_TRUE(WaitFor([&] { return Look(dot).red == dot.width() * dot.height(); })) << "the record mark is back";
  EXPECT_TRUE(WaitFor([&] { return x.Grab(item) == recordingItem; })) << "the item shows it recording again";
  EXPECT_EQ(LogCount("video lost, DevName=Gate"), 1) << "said once for the whole loss";
  Shot("stream_back");
}

TEST_P(LiveViewRoadTest, ADoubleClickDoesOneThingOnEveryGrid) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
  const std::string on = "ToggleFullScreen(): full screen on, monitor=0";
  const std::string off = "ToggleFullScreen(): full screen off, monitor=0";
  const auto maximised = [](int pane) { return "OnWndMouseMsg(): pane " + std::to_string(pane) + " maximised"; };
  const auto restored = [](int pane) { return "OnWndMouseMsg(): pane " + std::to_string(pane) + " restored"; };
  // What the log says after the double click has had time to do anything more.
  const auto settle = [&] { Settled(FirstMonitor()); };

  // One pane: full screen, and back.
  ASSERT_NO_FATAL_FAILURE(PaneMenu(Page().center(), kLayoutOne));
  ASSERT_TRUE(LogHas("display mode. mode=1"));
  x.DoubleClick(Page().center());
  ASSERT_TRUE(WaitFor([&] { return LogCount(on) == 1; })) << LogLines("ToggleFullScreen");
  settle();
  EXPECT_EQ(LogCount(off), 0) << "the same double click did not leave full screen again";
  Shot("one_pane_full_screen");
  x.DoubleClick(FirstMonitor().center());
  ASSERT_TRUE(WaitFor([&] { return LogCount(off) == 1; })) << LogLines("ToggleFullScreen");
  settle();
  EXPECT_EQ(LogCount(on), 1);

  // Four and sixteen panes: the pane maximised, and restored.
  const struct {
    const char* keys;
    int columns;
    int pane;
  } grids[] = {{kLayoutFour, 2, 1}, {kLayoutSixteen, 4, 6}};
  for (const auto& grid : grids) {
    SCOPED_TRACE(grid.columns * grid.columns);
    ASSERT_NO_FATAL_FAILURE(PaneMenu(PaneOf(0, grid.columns).center(), grid.keys));
    ASSERT_TRUE(LogHas("display mode. mode=" + std::to_string(grid.columns * grid.columns)));
    x.DoubleClick(PaneOf(grid.pane, grid.columns).center());
    ASSERT_TRUE(WaitFor([&] { return LogCount(maximised(grid.pane)) == 1; })) << LogLines("OnWndMouseMsg");
    settle();
    EXPECT_EQ(LogCount(restored(grid.pane)), 0) << "the same double click did not restore it again";
    x.DoubleClick(Page().center());
    ASSERT_TRUE(WaitFor([&] { return LogCount(restored(grid.pane)) == 1; })) << LogLines("OnWndMouseMsg");
    settle();
    EXPECT_EQ(LogCount(maximised(grid.pane)), 1);
  }
  EXPECT_EQ(LogCount(on), 1) << "no full screen on the way";

  // Full screen of four panes: the double click leaves it, and maximises nothing.
  ASSERT_NO_FATAL_FAILURE(PaneMenu(PaneOf(0, 4).center(), kLayoutFour));
  ASSERT_TRUE(LogHas("display mode. mode=4"));
  ASSERT_NO_FATAL_FAILURE(PaneMenu(PaneOf(0, 2).center(), kFullScreenItem));
  ASSERT_TRUE(WaitFor([&] { return LogCount(on) == 2; })) << LogLines("ToggleFullScreen");
  x.DoubleClick(QPoint(FirstMonitor().width() * 3 / 4, FirstMonitor().height() / 4));
  ASSERT_TRUE(WaitFor([&] { return LogCount(off) == 2; })) << LogLines("ToggleFullScreen");
  settle();
  EXPECT_EQ(LogCount("maximised"), 2) << LogLines("OnWndMouseMsg");
  EXPECT_EQ(LogCount(on), 2);
}

TEST_P(LiveViewRoadTest, ADeviceThatComesAndGoesIsToldOfflineAndOnlineEveryTime) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
  FakeDeviceProcess& device = *device_;
  const std::string offline = "The device offline. DevName=Yard";
  const std::string online = "DevName=Yard login ok!";
  ASSERT_TRUE(LogHas(online));
  constexpr int kOutages = 5;
  for (int outage = 1; outage <= kOutages; ++outage) {
    SCOPED_TRACE(outage);
    // Gone: every connection closed at once, new ones too, until the
    // program's attempts have met it gone.
    ASSERT_EQ(device.Command("mode close"), "OK");
    const std::string connected = device.Command("count CONNECT");
    ASSERT_EQ(device.Command("drop"), "OK");
    ASSERT_TRUE(WaitFor([&] { return LogCount(offline) == outage; }, 60000)) << LogLines("DevName=Yard");
    ASSERT_TRUE(WaitFor([&] { return device.Command("count CONNECT") != connected; }, 60000)) << "an attempt met it gone";
    ASSERT_EQ(device.Command("mode normal"), "OK");
    // Back for a moment only: gone again as soon as it has answered (no keep-alive falls in it).
    ASSERT_TRUE(WaitFor([&] { return LogCount(online) == outage + 1; }, 60000)) << LogLines("DevName=Yard");
  }
  EXPECT_EQ(LogCount(offline), kOutages);
  EXPECT_EQ(LogCount(online), kOutages + 1);
}

INSTANTIATE_TEST_SUITE_P(Display, LiveViewRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
