// The road of the windows through the real program: Vemo itself (its own main,
// its main window run as the program runs it) on a virtual display of two
// monitors, with a window manager and without one, with a fake ONVIF camera
// whose stream has sound and a fake device of the maker's protocol. Worked
// only with the mouse and the keys through the X server, as a user works it:
// the alarm action on, a motion alarm brings up the alarm window on top of
// the main window; its sound button, a double click on its video (full
// screen and back), its list's wheel and its close answer; a pane of the
// extension monitor's grid takes a click; the settings window closes with
// Escape; what is typed into a dialog while 50 alarms a second come is kept
// whole; and the exit asks the password and ends the program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "app_test_env.h"
#include "alarm_map_wall/emap/map_records.h"
#include "common/peer_lifetime.h"
#include "common/wait_for.h"
#include "fake_device_process.h"
#include "live/toolbar/video_toolbar_buttons.h"
#include "platform/dialog_template.h"
#include "platform/paths.h"
#include "rtsp_test_server.h"
#include "shell/main_layout.h"
#include "shell/nav_tabs.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPassword[] = "road";

QPoint Centre(const RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// A control's rectangle in its dialog, from the dialog's template.
QRect ControlRect(UINT dialog, int control) {
  DialogTemplate t;
  if (!dlgtemplate::Find(dialog, t)) return QRect();
  for (const ControlTemplate& c : t.controls) {
    if (c.id == control) return QRect(c.x, c.y, c.width, c.height);
  }
  return QRect();
}

class WindowRoadTest : public AppTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    PrepareAccounts(kPassword, true);
    fs::create_directories(folder_.File("MapData"));
    fs::create_directories(folder_.File("run"));
    fs::permissions(folder_.File("run"), fs::perms::owner_all);
    const std::string bin = QCoreApplication::applicationDirPath().toStdString();
    for (int n = 1; n <= 5; ++n) {
      const std::string sound = "Alarm" + std::to_string(n) + ".wav";
      std::error_code ignored;
      fs::create_symlink(bin + "/" + sound, folder_.File(sound), ignored);
    }
  }
  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(10000);
    }
    AppTest::TearDown();
  }

  // The camera "Gate" (ONVIF, its stream with sound) and the device "Yard"
  // (the maker's protocol, the same stream), both in the group "Hall".
  void WriteDevices(int cameraPort, int devicePort, int rtspPort) {
    auto dev = [&](const char* name, int ptzPort) {
      return std::string("<Dev><DevType>1</DevType><DevSN>SN-") + name + "</DevSN><DevId>" + name +
             "</DevId><DevName>" + name + "</DevName><GroupName>Hall</GroupName><LoginName>admin</LoginName>"
             "<LoginPsw>pw</LoginPsw><IPAddr>127.0.0.1</IPAddr><ProtocolType>RTSP</ProtocolType><DefRes>D1</DefRes>"
             "<VisitMod>0</VisitMod><PtzPort>" + std::to_string(ptzPort) + "</PtzPort><VideoPort>" +
             std::to_string(rtspPort) + "</VideoPort><RtpOverRtsp>1</RtpOverRtsp></Dev>";
    };
    std::ofstream(folder_.File("Config/DevInfo.xml"), std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevInfo>\n\t<DevList>" << dev("Gate", cameraPort)
        << dev("Yard", devicePort) << "</DevList>\n\t<GroupList><Group><GroupName nType=\"1\">Hall</GroupName></Group>"
        << "</GroupList>\n</DevInfo>\n";
  }

  bool StartProgram(const XSession& x) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEMO_PROGRAM_DIR", QString::fromStdString(folder_.Path()));
    env.insert("VEMO_DRIVE_ROOT", QString::fromStdString(folder_.File("drives")));
    env.insert("VEMO_REGISTRY_FILE", QString::fromStdString(folder_.File("registry.ini")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder_.File("run")));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(folder_.File("xdg")));
    env.insert("VEMO_LOCAL_MAC", "02-00-00-00-00-65");
    env.insert("DISPLAY", QString::fromStdString(x.Display()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    program_.setProcessEnvironment(env);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    DieWithParent(program_);
    program_.start(QCoreApplication::applicationDirPath() + "/vemo", {"autologin"});
    return program_.waitForStarted(10000);
  }

  bool LogHas(const std::string& text, int limitMs = 15000) {
    return WaitFor([&] { return Log().find(text) != std::string::npos; }, limitMs);
  }
  // The log's lines that hold `text`.
  std::string LogLines(const std::string& text) {
    std::istringstream log(Log());
    std::string lines;
    for (std::string line; std::getline(log, line);) {
      if (line.find(text) != std::string::npos) lines += line + "\n";
    }
    return lines;
  }
  int LogCount(const std::string& text) {
    const std::string log = Log();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
  // Waits until what the screen shows in `area` stays the same for a while.
  std::vector<uint8_t> Settled(const XSession& x, const QRect& area) {
    std::vector<uint8_t> last = x.Grab(area);
    for (int same = 0, round = 0; same < 3 && round < 100; ++round) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      std::vector<uint8_t> now = x.Grab(area);
      same = now == last ? same + 1 : 0;
      last = std::move(now);
    }
    return last;
  }
  void Shot(const XSession& x, const char* name) {
    fs::create_directories(QCoreApplication::applicationDirPath().toStdString() + "/screenshots");
    x.Shot(QCoreApplication::applicationDirPath().toStdString() + "/screenshots/road_" +
           (GetParam() ? "openbox_" : "bare_") + name + ".png");
  }

  // Pictures that change: the screen there shows moving video.
  bool Moving(const XSession& x, const QRect& area) {
    return WaitFor([&] {
      const std::vector<uint8_t> first = x.Grab(area);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return x.Grab(area) != first;
    }, 30000);
  }

  std::unique_ptr<XSession> x_;  // outlives the program, which ends first
  QProcess program_;
};

}  // namespace

TEST_P(WindowRoadTest, EveryWindowTakesMouseKeysAndClose) {
  const bool managed = GetParam();
  x_ = std::make_unique<XSession>(managed);
  XSession& x = *x_;
  ASSERT_TRUE(x.Ready()) << x.Problem();
  RtspTestServer rtsp;
  ASSERT_TRUE(rtsp.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", 0, true, {"--camera-audio", "aac"}));
  FakeOnvifCamera camera(0, {"--password", "pw", "--rtsp-main", QString::fromStdString(rtsp.Url("/mpeg4")),
                             "--rtsp-sub", QString::fromStdString(rtsp.Url("/mpeg4cif"))});
  ASSERT_TRUE(camera.Ready());
  FakeDeviceProcess device(0, {"--password", "pw"});
  ASSERT_TRUE(device.Ready());
  WriteDevices(camera.Port(), device.Port(), rtsp.Port());
  ASSERT_TRUE(StartProgram(x));

  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  const QSize screen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  ASSERT_TRUE(WaitFor([&] { return camera.Command("subscriptions") == "OK 1"; }, 60000)) << "the camera is online";
  ASSERT_EQ(device.Take("LOGIN", 60.0), "LOGIN admin ok");
  // The main window, once the splash window (as large, and as named) is gone.
  const QRect first(QPoint(0, 0), screen);
  uint32_t main = 0;
  ASSERT_TRUE(LogHas("CVistarelDlg::CreateActiveDlg():End"));
  ASSERT_TRUE(WaitFor([&] {
    const uint32_t found = x.FindShownAt("Vemo", first);
    const bool same = found != 0 && found == main;
    main = found;
    return same;
  })) << "the main window shows";

  if (!managed) {
    // Nothing can minimise the window here: it stays, and alarms come up as ever.
    x.Click(Centre(layout.MinimiseButton()));
    ASSERT_TRUE(LogHas("no window manager minimises windows here"));
    EXPECT_EQ(x.FindShownAt("Vemo", first), main);
  }

  // The toolbar's alarm action, then the camera's motion.
  vtb::CToolbarButtonSet buttons;
  buttons.ShowPlaybackButtons(false);
  buttons.ShowLiveButtons(false, false, 0);
  const RECT toolbar = layout.VideoToolbar();
  const QRect bell(toolbar.left + buttons.X(vtb::IDC_ALARM_ACTION), toolbar.top + vtb::CToolbarButtonSet::kTop,
                   vtb::CToolbarButtonSet::kSize, vtb::CToolbarButtonSet::kSize);
  const std::vector<uint8_t> bellOff = Settled(x, bell);
  x.Click(bell.center());
  ASSERT_TRUE(WaitFor([&] { return x.Grab(bell) != bellOff; })) << "the bell shows the alarm action on";
  ASSERT_EQ(camera.Command("motion on"), "OK 1");
  uint32_t alarm = 0;
  ASSERT_TRUE(WaitFor([&] { return (alarm = x.FindShown("Alarm Action")) != 0; }, 30000)) << "the alarm window comes up";
  const QRect list = ControlRect(231, 1304);
  const QRect window = x.Geometry(alarm);
  const QRect pane(window.left() + list.right() + 6, window.top() + 2, window.right() - list.right() - 11,
                   window.height() - 4);
  ASSERT_TRUE(Moving(x, pane.adjusted(20, 20, -20, -20))) << "the alarm window plays the camera";
  // On top: it stands above the main window, and the screen shows its own list there.
  EXPECT_TRUE(x.Above(alarm, main));
  Settled(x, list.translated(window.topLeft()));
  EXPECT_EQ(x.Grab(list.translated(window.topLeft())), x.GrabWindow(alarm, list)) << "the screen shows the alarm window";
  Shot(x, "alarm");

  // "Open sound".
  x.Click(window.topLeft() + ControlRect(231, 1307).center());
  EXPECT_TRUE(LogHas("CVideoWnd::OpenSound(): open sound success, DevName=Gate")) << LogLines("OpenSound");

  // A double click on the video: full screen, and back.
  x.DoubleClick(pane.center());
  EXPECT_TRUE(WaitFor([&] { return x.Geometry(alarm) == QRect(QPoint(0, 0), screen); })) << "full screen";
  x.DoubleClick(QPoint(screen.width() / 2, screen.height() / 2));
  EXPECT_TRUE(WaitFor([&] { return x.Geometry(alarm) == window; })) << "back to its place";

  // More alarms than the list shows; its wheel scrolls it.
  for (int n = 0; n < 24; ++n) ASSERT_EQ(device.Command("alarm 2026 1 5 0 10 30 " + std::to_string(n) + " 14 0"), "OK 1");
  const QRect onScreen = list.translated(window.topLeft());
  const std::vector<uint8_t> before = Settled(x, onScreen);
  x.Wheel(onScreen.center(), 3);
  EXPECT_TRUE(Settled(x, onScreen) != before) << "the list scrolled";

  // Its close: the frame's close button, or without a frame the close a window manager sends.
  if (managed) {
    const QRect frame = x.FrameGeometry(alarm);
    const int titleHeight = x.Geometry(alarm).top() - frame.top();
    ASSERT_GT(titleHeight, 0) << "a frame with a title bar";
    x.Click(QPoint(frame.right() - 12, frame.top() + titleHeight / 2));
  } else {
    x.AskToClose(alarm);
  }
  EXPECT_TRUE(WaitFor([&] { return x.FindShown("Alarm Action") == 0; })) << "closed";
  EXPECT_TRUE(LogHas("CVideoWnd::StopWatch(): Stop watch, DevName=Gate"));

  // A pane of the extension monitor's grid takes the click: its frame turns red.
  const QRect second(XSession::kMonitorWidth, 0, screen.width(), screen.height());
  const std::vector<uint8_t> grid = Settled(x, second);
  x.Click(second.topLeft() + QPoint(second.width() * 3 / 4, second.height() * 3 / 4));
  EXPECT_TRUE(Settled(x, second) != grid) << "the pane clicked is selected";
  Shot(x, "extension");

  // The settings window, from the settings menu's last item, closes with Escape.
  x.Click(Centre(layout.SettingsButton()));
  ASSERT_TRUE(WaitFor([&] { return x.MenuShown(); })) << "the settings menu opens";
  x.Key("Up Return");
  ASSERT_TRUE(WaitFor([&] { return x.FindShown("System Configuration") != 0; })) << "the settings window shows";
  Shot(x, "settings");
  x.Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return x.FindShown("System Configuration") == 0; })) << "Escape closed it";

  // The e-map's add-map dialog: a name and a picture typed while 50 alarms a
  // second come and bring the alarm window up again; both arrive whole.
  const RECT nav = layout.NavigationBar();
  const QRect tabs(nav.left, nav.top, nav.right - nav.left, nav.bottom - nav.top);
  const std::vector<uint8_t> videoTab = Settled(x, tabs);
  for (const StripPiece& piece : TabStripLayout(1)) {
    if (piece.id == 1017) x.Click(QPoint(nav.left + piece.x + piece.width / 2, nav.top + piece.height / 2));
  }
  ASSERT_TRUE(WaitFor([&] { return x.Grab(tabs) != videoTab; })) << "the map's tab is chosen";
  x.Click(Centre(layout.PageRect()), 3);
  ASSERT_TRUE(WaitFor([&] { return x.MenuShown(); })) << "the map's menu opens";
  x.Key("Down Return");
  uint32_t addMap = 0;
  ASSERT_TRUE(WaitFor([&] { return (addMap = x.FindShown("Add Map")) != 0; })) << "the add-map dialog shows";
  const QRect dialog = x.Geometry(addMap);
  const std::string name = "Floor 7 north wing";
  const std::string picture = "/srv/maps/floor7-north.jpg";
  int alarms = 0;
  // Clicked once; then the keys alone, as the alarm window comes up over the dialog.
  x.Click(dialog.topLeft() + ControlRect(319, 1048).center());
  for (const std::string& text : {name, picture}) {
    x.StartTyping(text, 40);
    while (!x.TypingDone()) {
      const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
      ASSERT_EQ(device.Command("alarm 2026 1 5 0 11 0 " + std::to_string(alarms++ % 60) + " 14 0"), "OK 1");
      std::this_thread::sleep_until(next);
    }
    if (text == name) {
      ASSERT_TRUE(WaitFor([&] { return x.FindShown("Alarm Action") != 0; })) << "the storm raised it";
      x.Key("Tab");  // to the picture's edit
    }
  }
  Shot(x, "typing");
  // The alarm window, topmost, may cover the dialog: its "Add" by the keys
  // (from the picture's edit over "Browser" to "Add"), which go where the user typed.
  x.Key("Tab Tab space");
  std::vector<MapInfo> maps;
  EXPECT_TRUE(WaitFor([&] {
    maps = ReadMapInfoFile(MapInfoFilePath(paths::ProgramFolder()));
    return !maps.empty();
  })) << alarms << " alarms came while typing";
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(FieldText(maps[0].szName), name) << "nothing typed was lost";
  EXPECT_EQ(FieldText(maps[0].szPicture), picture);
  EXPECT_GE(alarms, 20);

  // The exit asks the password again and then ends the program.
  x.Click(Centre(layout.CloseButton()));
  uint32_t password = 0;
  ASSERT_TRUE(WaitFor([&] { return (password = x.FindShown("Vemo", QSize(420, 300))) != 0; }))
      << "the exit asks the password";
  x.Click(x.Geometry(password).topLeft() + ControlRect(130, 1003).center());
  x.StartTyping(kPassword, 30);
  ASSERT_TRUE(WaitFor([&] { return x.TypingDone(); }));
  x.Key("Return");
  EXPECT_TRUE(WaitFor([&] { return program_.state() == QProcess::NotRunning; }, 60000)) << "the program ended";
  EXPECT_EQ(program_.exitCode(), 0);
  EXPECT_EQ(LogCount("End Vemo2"), 1);
}

INSTANTIATE_TEST_SUITE_P(Display, WindowRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
