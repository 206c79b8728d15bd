// The live view through the real program (window_road_fixture.h), with a
// window manager and without one:
//   - the camera's RTSP server dies while the camera records (the camera
//     still answers its control port): the pane says the video is lost
//     instead of holding a frozen picture, the record mark goes, the device
//     tree's item no longer shows it recording, the log names the camera; when
//     the server is back, the video, the recording, its mark and the item's
//     look come back;
//   - the same stream shown beside the pane in the map's pop-up and in the
//     Alarm Action window: each says the video is lost and drops the record
//     mark with the pane, and shows the mark again when the stream is back;
//   - two cameras recorded by a schedule show it in every view whatever the
//     layout and the stream shown: panes through 4 -> 9 -> 16 -> 4 (the panes
//     switch to the sub-stream and back), the Alarm Action window and the
//     map's pop-up beside a pane on the sub-stream; what is recorded stays the
//     main stream the scheme names;
//   - a double click on a pane does one thing on a grid of 1, 4 and 16 panes
//     and in full screen;
//   - a device that goes away and comes back five times is told offline and
//     online again every time.
#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "alarm_map_wall/alarm/alm_act_dlg.h"
#include "common/program_end.h"
#include "common/wait_for.h"
#include "core/stores/user_info_store.h"
#include "core/stores/user_settings.h"
#include "shell/main_window/main_layout.h"
#include "window_road_fixture.h"

namespace fs = std::filesystem;

namespace {

// The grid's right-click menu: its first item opens the layouts ("1", "4",
// "6", "8", "9", "16", ...); the seventh item is "Full Screen".
constexpr char kLayoutOne[] = "Down Right Return";
constexpr char kLayoutFour[] = "Down Right Down Return";
constexpr char kLayoutNine[] = "Down Right Down Down Down Down Return";
constexpr char kLayoutSixteen[] = "Down Right Down Down Down Down Down Return";
constexpr char kFullScreenItem[] = "Down Down Down Down Down Down Down Return";
constexpr int kVideoTab = 1012;
constexpr int kMapTab = 1017;

// The picture size of a record file's video, "640x360", as ffprobe reads it.
std::string PictureSize(const fs::path& file) {
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                          "csv=p=0:s=x", QString::fromStdString(file.string())});
  if (!probe.waitForFinished(30000)) return "ffprobe did not end";
  return probe.readAllStandardOutput().trimmed().toStdString();
}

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
  // The cameras in the first panes of four, in this order, recorded all day
  // (their main stream) by a schedule on drive D.
  void WriteRecordedCameras(const std::vector<std::string>& cameras) {
    fs::create_directories(folder_.File("drives/D"));
    std::string devices, panes;
    for (size_t i = 0; i < cameras.size(); ++i) {
      const std::string& name = cameras[i];
      devices += "<Dev><DevName>" + name + "</DevName><DevId>" + name + "</DevId></Dev>";
      panes += "\t<SurStauts UserName=\"admin\" DevId=\"" + name + "\" DevName=\"" + name + "\" WndNo=\"" +
               std::to_string(i) + "\" MonitorNum=\"0\" DispMode=\"4\" />\n";
    }
    WriteConfig("RecInfo.xml",
                "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo>\n<RecScheme><SchemeName>Plan</SchemeName>"
                "<StoragePath1>D:\\</StoragePath1><StoragePath2></StoragePath2><StoragePath3></StoragePath3>"
                "<SaveDate>0</SaveDate><StorageScheme>1</StorageScheme><StartType>0</StartType><OnOff>1</OnOff>"
                "<PreRecTime>0</PreRecTime><RecFileTime>600</RecFileTime><DetRecTime>0</DetRecTime>"
                "<RecAudio>0</RecAudio><RecStreamType>1</RecStreamType>" +
                    devices +
                    "<RecTimeList><RecTime><TimeDuration>1</TimeDuration><DayOfWeek>8</DayOfWeek>"
                    "<StartTime>00:00:00</StartTime><EndTime>23:59:59</EndTime></RecTime></RecTimeList></RecScheme>\n"
                    "</RecInfo>\n");
    WriteConfig("Recover.xml", "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecoverInfo>\n" + panes +
                                   "\t<DispStatus UserName=\"admin\" DispMode=\"4\" />\n</RecoverInfo>\n");
  }
  // The camera in the first of four panes, recorded all day by a schedule on
  // drive D; the program started: *main.
  void StartRecordingTheCamera(uint32_t* main) {
    WriteRecordedCameras({"Gate"});
    ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, main));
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
    int colour = 0;  // bright and of one or two colours (the test picture's bars), not a mix with white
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
      looks.colour += std::max({r, g, b}) > 150 && std::min({r, g, b}) < 60;
      ++looks.total;
    }
    return looks;
  }
  // A view's middle rows, where a lost video says so: while the video plays
  // they show the test picture's colour bars; lost, the last picture kept by
  // the keep-last-frame setting, darkened under the white words "Video Lost".
  static QRect MiddleRows(const QRect& view) {
    return QRect(view.left() + 4, view.center().y() - 3, view.width() - 8, 7);
  }
  // The record mark of a view: a red dot in its player's corner.
  static QRect RecordDot(const QRect& view) { return QRect(view.left() + 8, view.top() + 8, 6, 6); }
  bool ShowsRecordMark(const QRect& view) const { return Look(RecordDot(view)).red == 36; }

  // The map page with its map list, and a click on the camera's point: the
  // camera's pop-up, playing it (*popUp).
  void OpenTheMapPopUp(uint32_t* popUp) {
    XSession& x = *x_;
    x.Click(TabPoint(kMapTab));
    const RECT panel = layout_.DevicePanelFull();
    x.Click(QPoint(panel.left + 147 + 36, panel.bottom - 23 + 11));  // "Map List"
    Settled(Page());
    x.Click(Page().center());
    ASSERT_TRUE(WaitFor([&] { return (*popUp = x.FindShown("Gate")) != 0; })) << "the camera's pop-up shows";
    ASSERT_TRUE(Plays(*popUp, MiddleRows(QRect(QPoint(2, 2), PopUpView(*popUp).size()))))
        << "the pop-up plays the camera";
  }
  // The pop-up's view: its pane covers it, its picture 2 pixels in.
  QRect PopUpView(uint32_t popUp) const {
    return QRect(x_->Geometry(popUp).topLeft() + QPoint(2, 2), x_->Geometry(popUp).size() - QSize(4, 4));
  }
  // The camera's motion alarm (the alarm action on): the Alarm Action window
  // comes up, playing the camera (*alarm).
  void RaiseTheAlarmWindow(uint32_t* alarm) {
    XSession& x = *x_;
    ASSERT_EQ(camera_->Command("motion on"), "OK 1");
    ASSERT_TRUE(WaitFor([&] { return (*alarm = x.FindShown("Alarm Action")) != 0; }, 30000))
        << "the alarm window comes up";
    EXPECT_EQ(camera_->Command("motion off"), "OK 1");
    ASSERT_TRUE(Plays(*alarm, MiddleRows(AlarmView(*alarm).translated(-x.Geometry(*alarm).topLeft()))))
        << "the alarm window plays the camera";
  }
  // The alarm window's view: its pane right of its list, its picture 2 pixels in.
  QRect AlarmView(uint32_t alarm) const {
    const QRect window = x_->Geometry(alarm);
    const int left = AlarmList().right() + 1 + 5;
    return QRect(window.left() + left + 2, window.top() + 2 + 2, window.width() - left - 5 - 4,
                 window.height() - 4 - 4);
  }
  static QRect AlarmList() { return ControlRect(CAlmActDlg::IDD, CAlmActDlg::IDC_ALARM_LIST); }
};

}  // namespace

TEST_P(LiveViewRoadTest, AStreamThatStopsIsShownAsLostAndItsRecordingComesBackWithIt) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartRecordingTheCamera(&main));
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
  ASSERT_TRUE(rtsp_.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", rtspPort_.Port(), true,
                          {"--camera-audio", "aac"}));
  ASSERT_TRUE(LogHas("video back after", 60000)) << LogLines("CRtspEvents::OnStreamState");
  EXPECT_TRUE(Plays(main, picture.translated(-x.Geometry(main).topLeft()))) << "the pane plays again";
  EXPECT_TRUE(WaitFor([&] { return LogCount("start record success") >= 2; }, 30000)) << LogLines("CRecSchemeManager");
  EXPECT_TRUE(WaitFor([&] { return Look(dot).red == dot.width() * dot.height(); })) << "the record mark is back";
  EXPECT_TRUE(WaitFor([&] { return x.Grab(item) == recordingItem; })) << "the item shows it recording again";
  EXPECT_EQ(LogCount("video lost, DevName=Gate"), 1) << "said once for the whole loss";
  Shot("stream_back");
}

// The camera recorded in its pane is shown beside it in the map's pop-up and
// in the Alarm Action window. When its stream is lost, each of them says so
// and shows no record mark, as the pane does, for nothing is recorded; when the
// stream is back, the mark is back. The keep-last-frame setting is on: the
// words stand over the last picture, so a mark left on would show.
TEST_P(LiveViewRoadTest, TheMapPopUpAndTheAlarmWindowShowALostStreamAndItsRecordingAsThePaneDoes) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  g_bShowLastFrame = 1;
  ASSERT_TRUE(SaveUserInfo());
  ASSERT_NO_FATAL_FAILURE(PlaceTheCameraOnAMap());
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartRecordingTheCamera(&main));
  const QRect paneDot = RecordDot(PaneOf(0, 2).adjusted(2, 2, -2, -2));
  ASSERT_TRUE(LogHas("start record success", 60000)) << LogLines("CRecSchemeManager");
  ASSERT_TRUE(WaitFor([&] { return Look(paneDot).red == paneDot.width() * paneDot.height(); }))
      << "the pane shows the record mark";
  ASSERT_NO_FATAL_FAILURE(SwitchAlarmActionOn());

  // The map's pop-up of the camera.
  uint32_t popUp = 0;
  ASSERT_NO_FATAL_FAILURE(OpenTheMapPopUp(&popUp));
  const auto popUpView = [&] { return PopUpView(popUp); };
  ASSERT_TRUE(WaitFor([&] { return ShowsRecordMark(popUpView()); })) << "the pop-up shows the record mark";

  // The camera's alarm: the Alarm Action window plays it too.
  uint32_t alarm = 0;
  ASSERT_NO_FATAL_FAILURE(RaiseTheAlarmWindow(&alarm));
  const QRect list = AlarmList();
  const auto alarmView = [&] { return AlarmView(alarm); };
  ASSERT_TRUE(WaitFor([&] { return ShowsRecordMark(alarmView()); })) << "the alarm window shows the record mark";
  Shot("views_recording");

  // The camera's RTSP server dies: the recording stops until it is back.
  rtsp_.Kill();
  ASSERT_TRUE(LogHas("video lost, DevName=Gate", 30000)) << LogLines("CRtspEvents::OnStreamState");
  ASSERT_TRUE(LogHas("the record stream stopped, record ends until it is back. DevName=Gate", 30000))
      << LogLines("CRecSchemeManager");
  // A view that says so over its darkened last picture, without the mark.
  const auto expectLost = [&](const QRect& view, const char* what) {
    SCOPED_TRACE(what);
    Settled(view);
    const Looks lost = Look(MiddleRows(view));
    EXPECT_EQ(lost.colour, 0) << "the picture stands darkened under the words";
    EXPECT_GT(lost.white, 10) << "it says the video is lost";
    EXPECT_EQ(Look(RecordDot(view)).red, 0) << "no record mark while nothing is recorded";
    Shot(what);
  };
  // The alarm window stands over every other.
  expectLost(alarmView(), "alarm_window_lost");
  // Closed, it uncovers the pop-up.
  x.Click(list.translated(x.Geometry(alarm).topLeft()).center());
  x.Key("Escape");
  ASSERT_TRUE(WaitFor([&] { return x.FindShown("Alarm Action") == 0; })) << "the alarm window closed";
  ASSERT_TRUE(WaitFor([&] { return x.OnTop(popUp); })) << "nothing covers the pop-up";
  expectLost(popUpView(), "map_pop_up_lost");

  // Back: the pop-up plays again, and shows the mark with the new recording.
  ASSERT_TRUE(rtsp_.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", rtspPort_.Port(), true,
                          {"--camera-audio", "aac"}));
  ASSERT_TRUE(LogHas("video back after", 60000)) << LogLines("CRtspEvents::OnStreamState");
  EXPECT_TRUE(Plays(popUp, MiddleRows(QRect(QPoint(2, 2), popUpView().size())))) << "the pop-up plays again";
  EXPECT_TRUE(WaitFor([&] { return LogCount("start record success") >= 2; }, 30000)) << LogLines("CRecSchemeManager");
  EXPECT_TRUE(WaitFor([&] { return Look(RecordDot(popUpView())).red == 36; })) << "the pop-up's record mark is back";
  Shot("map_pop_up_back");
  // The pane too, on the live view.
  x.Click(x.Geometry(popUp).center());
  x.Key("Escape");
  ASSERT_TRUE(WaitFor([&] { return x.FindShown("Gate") == 0; })) << "the pop-up closed";
  x.Click(TabPoint(kVideoTab));
  EXPECT_TRUE(WaitFor([&] { return Look(paneDot).red == paneDot.width() * paneDot.height(); }))
      << "the pane shows the record mark";
}

// Gate and Yard are recorded all day by a schedule of the main stream and
// shown in the first two panes. Every view of them shows the record mark,
// whatever stream it shows and however the grid got to its layout: 4 panes
// (the main stream, the one recorded), 9 (the panes switch to the sub-stream,
// which nothing records), 16 (no switch) and 4 again (back to the main
// stream); at 9 panes the Alarm Action window and the map's pop-up too, each
// beside a pane on the sub-stream. What is recorded stays the main stream:
// one recording per camera goes on through every change, in files of the main
// stream's picture size (640 x 360; the sub-stream's is 320 x 180).
TEST_P(LiveViewRoadTest, EveryViewShowsARecordedCameraRecordingWhateverTheLayout) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  ASSERT_NO_FATAL_FAILURE(PlaceTheCameraOnAMap());
  WriteRecordedCameras({"Gate", "Yard"});
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));
  ASSERT_TRUE(WaitFor([&] { return LogCount("start record success") == 2; }, 60000)) << LogLines("CRecSchemeManager");

  // The panes' views, their pictures 2 pixels in.
  const auto expectPanesMarked = [&](int columns, const char* what) {
    SCOPED_TRACE(what);
    for (int index : {0, 1}) {
      const QRect view = PaneOf(index, columns).adjusted(2, 2, -2, -2);
      EXPECT_TRUE(Plays(main, MiddleRows(view).translated(-x.Geometry(main).topLeft())))
          << "pane " << index << " plays";
      EXPECT_TRUE(WaitFor([&] { return ShowsRecordMark(view); })) << "pane " << index << " shows the record mark";
    }
    Shot(what);
  };
  expectPanesMarked(2, "record_marks_4_panes");

  // Nine panes: the panes go to the sub-stream.
  ASSERT_NO_FATAL_FAILURE(PaneMenu(PaneOf(0, 2).center(), kLayoutNine));
  ASSERT_TRUE(WaitFor([&] { return LogCount("switch main-stream to sub-stream") == 2; }, 30000))
      << LogLines("CVideoWnd");
  expectPanesMarked(3, "record_marks_9_panes");

  // The Alarm Action window, beside the pane: the camera's alarm.
  ASSERT_NO_FATAL_FAILURE(SwitchAlarmActionOn());
  uint32_t alarm = 0;
  ASSERT_NO_FATAL_FAILURE(RaiseTheAlarmWindow(&alarm));
  EXPECT_TRUE(WaitFor([&] { return ShowsRecordMark(AlarmView(alarm)); })) << "the alarm window shows the record mark";
  Shot("record_mark_alarm_window");
  x.Click(AlarmList().translated(x.Geometry(alarm).topLeft()).center());
  x.Key("Escape");
  ASSERT_TRUE(WaitFor([&] { return x.FindShown("Alarm Action") == 0; })) << "the alarm window closed";

  // The map's pop-up of the camera.
  uint32_t popUp = 0;
  ASSERT_NO_FATAL_FAILURE(OpenTheMapPopUp(&popUp));
  EXPECT_TRUE(WaitFor([&] { return ShowsRecordMark(PopUpView(popUp)); })) << "the pop-up shows the record mark";
  Shot("record_mark_map_pop_up");
  x.Click(x.Geometry(popUp).center());
  x.Key("Escape");
  ASSERT_TRUE(WaitFor([&] { return x.FindShown("Gate") == 0; })) << "the pop-up closed";
  x.Click(TabPoint(kVideoTab));

  // Sixteen panes (no switch), and back to four (the main stream again).
  ASSERT_NO_FATAL_FAILURE(PaneMenu(PaneOf(0, 3).center(), kLayoutSixteen));
  ASSERT_TRUE(LogHas("display mode. mode=16"));
  expectPanesMarked(4, "record_marks_16_panes");
  ASSERT_NO_FATAL_FAILURE(PaneMenu(PaneOf(0, 4).center(), kLayoutFour));
  ASSERT_TRUE(WaitFor([&] { return LogCount("switch sub-stream to main-stream") == 2; }, 30000))
      << LogLines("CVideoWnd");
  expectPanesMarked(2, "record_marks_4_panes_again");

  // The recordings: one per camera, on through it all, of the main stream.
  EXPECT_EQ(LogCount("start record success"), 2) << LogLines("CRecSchemeManager");
  EndProgram(program_);
  for (const char* camera : {"Gate", "Yard"}) {
    SCOPED_TRACE(camera);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.File(std::string("drives/D/Record/") + camera))) {
      if (entry.path().extension() != ".avi") continue;
      ++files;
      EXPECT_EQ(PictureSize(entry.path()), "640x360") << entry.path();
    }
    EXPECT_EQ(files, 1u);
  }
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
    ASSERT_TRUE(WaitFor([&] { return device.Command("count CONNECT") != connected; }, 60000))
        << "an attempt met it gone";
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
