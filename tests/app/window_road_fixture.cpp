/*
 * Shared fixture for tests that run the real program as its own process on a virtual X display,
 * against a fake camera, fake device and RTSP server. SetUp fills the program folder; the
 * StartDisplay… helpers bring up the display and peers and write the device list, and
 * WriteGateStores writes the other configuration files. LaunchProgram then starts the process with
 * its folders, registry and display redirected into the test folder. It reads x_ for DISPLAY, so a
 * display must be started first. The other helpers drive the program by clicking points computed
 * from the program's own layout code. They judge the result by polling the log, screen grabs and
 * window geometry, and TearDown ends the process before the base teardown.
 */
#include "window_road_fixture.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QProcessEnvironment>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "alarm_map_wall/emap/map_store.h"
#include "common/peer_lifetime.h"
#include "common/program_end.h"
#include "common/test_kind.h"
#include "common/wait_for.h"
#include "core/config_files/config_file_notice.h"
#include "core/message_box/res_msg_layout.h"
#include "live/keyboard/serial_keyboard_test_support.h"
#include "live/toolbar/video_toolbar_buttons.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/language/string_table.h"
#include "platform/text/bounded_xml.h"
#include "settings/devices/dev_page_layout.h"
#include "shell/main_window/main_layout.h"
#include "shell/navigation/nav_tabs.h"
#include "ui/controls/draw_text.h"

namespace fs = std::filesystem;

// Integer midpoint, rounded down: left 10 and right 21 give x 15.
QPoint Centre(const RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// RECT right and bottom are exclusive, so {10,20,110,70} becomes a 100 by 50 rect at (10,20).
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Returns the control's rectangle in the dialog template's own units, or an empty QRect when the
// dialog or the control id is not found. Callers add it to a window's top-left, treating those
// units as pixels.
QRect ControlRect(UINT dialog, int control) {
  DialogTemplate t;
  if (!dlgtemplate::Find(dialog, t)) return QRect();
  for (const ControlTemplate& c : t.controls) {
    if (c.id == control) return QRect(c.x, c.y, c.width, c.height);
  }
  return QRect();
}

// Row 0 lands 35 pixels below the panel point and row 2 lands 75 below (24 + 1 + 40 + 10), always
// 120 pixels to the right.
QPoint DeviceListRow(QPoint panel, int row) { return panel + QPoint(120, 24 + 1 + 20 * row + 10); }

// Builds a tabbed dialog with the dialog font and the same tab titles, sized from template 334. It
// shows the dialog and processes events so the layout runs, then reports where the first page
// starts inside the dialog.
QPoint SettingsPageOrigin() {
  QDialog window;
  window.setFont(DialogFont());
  auto* tabs = new QTabWidget(&window);
  (new QVBoxLayout(&window))->addWidget(tabs);
  for (UINT text : {1052, 1053, 1054, 1055, 1056, 294, 1069, 1059}) tabs->addTab(new QWidget, LoadStringW(text));
  DialogTemplate t;
  if (dlgtemplate::Find(334, t)) window.resize(t.width, t.height);
  window.show();
  QCoreApplication::processEvents();
  return tabs->widget(0)->mapTo(&window, QPoint(0, 0));
}

// The tree must be shown and its events processed; before layout, visualItemRect has no real size.
int TreeRowHeight() {
  QTreeWidget tree;
  tree.setFont(DialogFont());
  auto* item = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Device List")));
  tree.resize(200, 200);
  tree.show();
  QCoreApplication::processEvents();
  return tree.visualItemRect(item).height();
}

// The run folder is limited to its owner because it becomes XDG_RUNTIME_DIR, which Qt expects to
// be private. Sound links are made with an error code, so a link that already exists or fails does
// not throw.
void WindowRoadTest::SetUp() {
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

void WindowRoadTest::TearDown() {
  EndProgram(program_);  // before the display, whose member goes after
  AppTest::TearDown();
}

// The camera is given both RTSP stream URLs of the server just started. The ASSERTs return only
// from this function, so callers must wrap it in ASSERT_NO_FATAL_FAILURE, as
// StartDisplayCameraAndDevice does.
void WindowRoadTest::StartDisplayAndCamera() {
  x_ = std::make_unique<XSession>(Managed(), monitors_);
  ASSERT_TRUE(x_->Ready()) << x_->Problem();
  ASSERT_GT(rtspPort_.Port(), 0);
  ASSERT_TRUE(rtsp_.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", rtspPort_.Port(), true,
                          {"--camera-audio", "aac"}));
  camera_ = std::make_unique<FakeOnvifCamera>(
      0, QStringList{"--password", "pw", "--rtsp-main", QString::fromStdString(rtsp_.Url("/mpeg4")), "--rtsp-sub",
                     QString::fromStdString(rtsp_.Url("/mpeg4cif"))});
  ASSERT_TRUE(camera_->Ready());
}

// Gate points at the fake camera's port and Yard at the fake device's port; both use the RTSP
// server's port for video.
void WindowRoadTest::StartDisplayCameraAndDevice() {
  ASSERT_NO_FATAL_FAILURE(StartDisplayAndCamera());
  device_ = std::make_unique<FakeDeviceProcess>(0, QStringList{"--password", "pw"});
  ASSERT_TRUE(device_->Ready());
  WriteDevices({{"Gate", 1, camera_->Port()}, {"Yard", 1, device_->Port()}}, rtsp_.Port());
}

// Truncates and rewrites the whole device list. Each device's name serves as its serial suffix, id
// and display name, and every device joins the single group Hall. nvrFlag is written as 0 or 1.
void WindowRoadTest::WriteDevices(const std::vector<RoadDevice>& devices, int rtspPort) {
  std::ofstream file(folder_.File("Config/DevInfo.xml"), std::ios::binary | std::ios::trunc);
  file << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevInfo>\n\t<DevList>";
  for (const RoadDevice& dev : devices) {
    file << "<Dev><DevType>" << dev.type << "</DevType><DevSN>SN-" << dev.name << "</DevSN><DevId>" << dev.name
         << "</DevId><DevName>" << dev.name << "</DevName><GroupName>Hall</GroupName><LoginName>admin</LoginName>"
         << "<LoginPsw>pw</LoginPsw><IPAddr>" << dev.address << "</IPAddr><ProtocolType>RTSP</ProtocolType>"
         << "<DefRes>D1</DefRes><VisitMod>0</VisitMod><PtzPort>" << dev.port << "</PtzPort><VideoPort>" << rtspPort
         << "</VideoPort><RtpOverRtsp>1</RtpOverRtsp><NvrFlag>" << (dev.nvrFlag ? 1 : 0) << "</NvrFlag></Dev>";
  }
  file << "</DevList>\n\t<GroupList><Group><GroupName nType=\"1\">Hall</GroupName></Group>"
       << "</GroupList>\n</DevInfo>\n";
}

// Writes a recording scheme for both devices onto D:, a recover state, patrol, broadcast and TV
// wall files, and a map with a Gate point. drives/D is created so the scheme's storage path exists
// under the redirected drive root.
void WindowRoadTest::WriteGateStores() {
  const std::string config = folder_.File("Config/");
  std::ofstream(config + "RecInfo.xml")
      << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo>\n<RecScheme><SchemeName>Default Strategy</SchemeName>"
         "<StoragePath1>D:\\</StoragePath1><StoragePath2></StoragePath2><StoragePath3></StoragePath3><SaveDate>0"
         "</SaveDate><StorageScheme>1</StorageScheme><StartType>0</StartType><OnOff>1</OnOff><PreRecTime>0"
         "</PreRecTime><RecFileTime>60</RecFileTime><DetRecTime>10</DetRecTime><RecAudio>0</RecAudio>"
         "<RecStreamType>1</RecStreamType><Dev><DevName DevId=\"Gate\">Gate</DevName><DevName DevId=\"Yard\">Yard"
         "</DevName></Dev><RecTimeList><RecTime><TimeDuration>1</TimeDuration><DayOfWeek>8</DayOfWeek><StartTime>"
         "00:00:00</StartTime><EndTime>23:59:59</EndTime></RecTime></RecTimeList></RecScheme>\n</RecInfo>\n";
  std::ofstream(config + "Recover.xml")
      << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecoverInfo>\n\t<SurStauts UserName=\"admin\" DevId=\"Gate\" "
         "DevName=\"Gate\" WndNo=\"0\" MonitorNum=\"0\" DispMode=\"4\" />\n\t<DispStatus UserName=\"admin\" "
         "DispMode=\"4\" />\n</RecoverInfo>\n";
  std::ofstream(config + "PatrolInfo.xml")
      << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<PatrolList><Patrol><DecodeName>Player-2</DecodeName><Point>"
         "<StayTime>10</StayTime><DevName1>Gate</DevName1></Point></Patrol></PatrolList>\n";
  std::ofstream(config + "BroadcastInfo.xml")
      << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<BroadcastList audio=\"1\">\n\t<DevInfo DevId=\"Gate\" "
         "DevName=\"Gate\" />\n\t<DevInfo DevId=\"Yard\" DevName=\"Yard\" />\n</BroadcastList>\n";
  std::ofstream(config + "TVWall.xml")
      << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<TVWallInfo><TVWallX>4</TVWallX><TVWallY>4</TVWallY>"
         "<MonitorList><Monitor><nBegin>0</nBegin><nEnd>0</nEnd><Status>1</Status><DevName>Gate</DevName>"
         "<DecName></DecName></Monitor></MonitorList></TVWallInfo>\n";
  CMapStore maps;
  maps.AddMap("Site", "plan.jpg", 0, "", POINT{});
  maps.PlacePoint("Site", "Gate", POINT{120, 90});
  ASSERT_TRUE(maps.Save(folder_.Path()).empty());
  fs::create_directories(folder_.File("drives/D"));
}

void WindowRoadTest::StartToMainWindow() {
  // Counting first means a matching line left in the log by an earlier start in the same test
  // cannot satisfy the wait.
  const int started = LogCount("CVistarelDlg::CreateActiveDlg():End");
  ASSERT_NO_FATAL_FAILURE(LaunchProgram());
  ASSERT_TRUE(WaitFor([&] { return LogCount("CVistarelDlg::CreateActiveDlg():End") > started; }, 60000))
      << "the main window came up";
  ASSERT_TRUE(WaitFor([&] { return x_->FindShownAt("Vemo", FirstMonitor()) != 0; }));
}

// Returns 0 when the folder is missing, because the directory iterator would throw. Each .avi adds
// the bool's 0 or 1.
size_t WindowRoadTest::RecordFilesOf(const std::string& camera) const {
  size_t count = 0;
  const fs::path folder = folder_.File("drives/D/Record/" + camera);
  if (!fs::exists(folder)) return 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.path().extension() == ".avi";
  return count;
}

void WindowRoadTest::LaunchProgram() {
  ExpectRoadTest("starts Vemo on a virtual display");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEMO_PROGRAM_DIR", QString::fromStdString(folder_.Path()));
  env.insert("VEMO_DRIVE_ROOT", QString::fromStdString(folder_.File("drives")));
  env.insert("VEMO_REGISTRY_FILE", QString::fromStdString(folder_.File("registry.ini")));
  // The runtime folder is where the single-instance socket goes, so each test gets its own guard.
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder_.File("run")));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(folder_.File("xdg")));
  env.insert("VEMO_LOCAL_MAC", "02-00-00-00-00-65");
  env.insert("DISPLAY", QString::fromStdString(x_->Display()));
  env.insert("QT_QPA_PLATFORM", "xcb");
  // Inserted last so a test's own variables override the defaults above.
  env.insert(extraEnv_);
  program_.setProcessEnvironment(env);
  program_.setProcessChannelMode(QProcess::ForwardedChannels);
  DieWithParent(program_);
  program_.start(QCoreApplication::applicationDirPath() + "/vemo", arguments_);
  ASSERT_TRUE(program_.waitForStarted(10000));
}

// Waits for three signs in order: the camera has one subscription, the peer reports the admin
// login, and the log shows the main window created.
void WindowRoadTest::StartProgram(FakeDeviceProcess& peer, uint32_t* main) {
  ASSERT_NO_FATAL_FAILURE(LaunchProgram());
  ASSERT_TRUE(WaitFor([&] { return camera_->Command("subscriptions") == "OK 1"; }, 60000)) << "the camera is online";
  ASSERT_EQ(peer.Take("LOGIN", 60.0), "LOGIN admin ok");
  ASSERT_TRUE(LogHas("CVistarelDlg::CreateActiveDlg():End", 60000));
  *main = 0;
  // The window id must be found on two polls running, so the first sighting only primes *main; an
  // id of 0 never counts.
  ASSERT_TRUE(WaitFor([&] {
    const uint32_t found = x_->FindShownAt("Vemo", FirstMonitor());
    const bool same = found != 0 && found == *main;
    *main = found;
    return same;
  })) << "the main window shows";
}

// The password window is recognised by its 420 by 300 size. The click targets a control of its
// dialog template, offset by that window's top-left, before the password is typed.
void WindowRoadTest::ExitWithThePassword() {
  XSession& x = *x_;
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  x.Click(Centre(layout.CloseButton()));
  uint32_t password = 0;
  ASSERT_TRUE(WaitFor([&] { return (password = x.FindShown("Vemo", QSize(420, 300))) != 0; }))
      << "the exit asks the password";
  x.Click(x.Geometry(password).topLeft() + ControlRect(130, 1003).center());
  x.StartTyping(kPassword, 30);
  ASSERT_TRUE(WaitFor([&] { return x.TypingDone(); }));
  x.Key("Return");
  ASSERT_TRUE(WaitFor([&] { return program_.state() == QProcess::NotRunning; }, 60000)) << "the program ended";
}

// The link name COM7 matches COMPort=7 in the parameters file, so the program opens the socket
// pair through it.
void WindowRoadTest::SwitchSerialKeyboardOn(const SocatPair& serial) {
  fs::create_symlink(serial.Port(), folder_.File("COM7"));
  std::ofstream(folder_.File("KeyboardParams.txt"), std::ios::binary)
      << "Switch=1,COMPort=7,BandRate=9600,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE";
}

void WindowRoadTest::WriteKeyboardCommand(SocatPair& serial) {
  serial.Write({0xA0, 0x01, 0x00, 0x08, 0x1F, 0x00, 0xAF, 0x37});
}

// Each poll resends the command and waits up to one second for a PTZ line. The text after the
// first space is hex-decoded and searched. With an empty reply, find gives npos and npos + 1 wraps
// to 0, so nothing matches and the poll repeats.
bool WindowRoadTest::KeyboardCommandReaches(SocatPair& serial, FakeDeviceProcess& device) {
  return WaitFor(
      [&] {
        WriteKeyboardCommand(serial);
        const std::string ptz = device.Take("PTZ ", 1.0);
        return QByteArray::fromHex(QByteArray::fromStdString(ptz.substr(ptz.find(' ') + 1))).contains("trans");
      },
      30000);
}

bool WindowRoadTest::LogHas(const std::string& text, int limitMs) {
  return WaitFor([&] { return Log().find(text) != std::string::npos; }, limitMs);
}

// Collects every log line containing the text, each ended by a newline; returns empty when none
// match.
std::string WindowRoadTest::LogLines(const std::string& text) {
  std::istringstream log(Log());
  std::string lines;
  for (std::string line; std::getline(log, line);) {
    if (line.find(text) != std::string::npos) lines += line + "\n";
  }
  return lines;
}

int WindowRoadTest::LogCount(const std::string& text) {
  const std::string log = Log();
  int count = 0;
  // Searching again from at + 1 counts overlapping hits: "aa" in "aaa" counts 2.
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

// Returns once three grabs running match the one before, or after 100 rounds of about 250 ms each.
// In that case the picture returned may still be changing.
std::vector<uint8_t> WindowRoadTest::Settled(const QRect& area) {
  std::vector<uint8_t> last = x_->Grab(area);
  for (int same = 0, round = 0; same < 3 && round < 100; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::vector<uint8_t> now = x_->Grab(area);
    same = now == last ? same + 1 : 0;
    last = std::move(now);
  }
  return last;
}

namespace {

// Recomputes the message box layout the program itself uses for this text, so the box's size and
// OK button can be predicted.
ResMsgLayout MessageLayout(const QString& text) {
  return LayoutResMsg(MeasureMessageText(text, QFontMetrics(DialogFont())), 2,
                      ResMsgTitleWidth(QStringLiteral("Vemo"), DialogFont()));  // the program's title
}

}  // namespace

QPoint WindowRoadTest::MessageBoxOk(uint32_t box, UINT textId) const {
  return MessageBoxOkFor(box, LoadStringW(textId));
}

// The OK centre is relative to the box, so the box's on-screen top-left is added.
QPoint WindowRoadTest::MessageBoxOkFor(uint32_t box, const QString& text) const {
  return x_->Geometry(box).topLeft() + Centre(MessageLayout(text).ok);
}

uint32_t WindowRoadTest::FindMessageBox(const QString& text) const {
  // Its client area: the layout's width less the sides of the frame the window
  // manager adds, once the box knows that frame (a box shown again), and its
  // height less the frame the window system adds (none without a window
  // manager: the layout's 34 pixels).
  const SIZE window = MessageLayout(text).window;
  // A layout 300 by 200 accepts windows 290 to 300 wide and 120 to 200 high; the first shown
  // "Vemo" window in range is returned.
  return x_->FindShownWhere("Vemo", [&](const QRect& at) {
    return at.width() <= window.cx && at.width() >= window.cx - 10 && at.height() <= window.cy &&
           at.height() >= window.cy - 80;
  });
}

// Needs two polls with the same geometry while the window is on top. The empty start value never
// matches the first poll, and a timeout returns an empty QRect.
QRect WindowRoadTest::SettledPlace(uint32_t window) {
  QRect place;
  const bool settled = WaitFor([&] {
    const QRect now = x_->Geometry(window);
    const bool same = now == place && x_->OnTop(window);
    place = now;
    return same;
  });
  return settled ? place : QRect();
}

bool WindowRoadTest::Plays(uint32_t window, const QRect& area) {
  // What the screen shows there (the video is drawn by windows of its own
  // inside, which the window's own pictures need not hold), while the window
  // stays on top in the same place: a new picture three times running, as
  // video gives and a window's first paint does not.
  int changes = 0;
  // Any still frame, move or loss of top place resets the count, so the three changes must run in
  // a row; each try takes about 600 ms.
  return WaitFor(
      [&] {
        const QRect place = x_->Geometry(window);
        const QRect onScreen = area.translated(place.topLeft());
        const std::vector<uint8_t> first = x_->Grab(onScreen);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const bool changed = x_->Geometry(window) == place && x_->OnTop(window) && x_->Grab(onScreen) != first;
        changes = changed ? changes + 1 : 0;
        return changes >= 3;
      },
      30000);
}

// With no window manager there is no frame to click, so the window is asked to close directly.
// Otherwise the click lands 12 pixels inside the frame's right edge, halfway down the title bar.
void WindowRoadTest::CloseWindow(uint32_t window) {
  if (!Managed()) {
    x_->AskToClose(window);
    return;
  }
  const QRect frame = x_->FrameGeometry(window);
  const int titleHeight = x_->Geometry(window).top() - frame.top();
  // The title height is the client top less the frame top; zero means the frame has no title bar
  // to click.
  ASSERT_GT(titleHeight, 0) << "a frame with a title bar";
  x_->Click(QPoint(frame.right() - 12, frame.top() + titleHeight / 2));
}

void WindowRoadTest::SwitchAlarmActionOn() {
  // The button set is configured as shown so X() places the alarm action button as in the
  // program's toolbar.
  vtb::CToolbarButtonSet buttons;
  buttons.ShowPlaybackButtons(false);
  buttons.ShowLiveButtons(false, false, 0);
  const RECT toolbar = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight).VideoToolbar();
  const QRect bell(toolbar.left + buttons.X(vtb::IDC_ALARM_ACTION), toolbar.top + vtb::CToolbarButtonSet::kTop,
                   vtb::CToolbarButtonSet::kSize, vtb::CToolbarButtonSet::kSize);
  // Waiting for a settled picture first keeps a half-painted toolbar from passing as the change.
  const std::vector<uint8_t> off = Settled(bell);
  x_->Click(bell.center());
  ASSERT_TRUE(WaitFor([&] { return x_->Grab(bell) != off; })) << "the bell shows the alarm action on";
}

// The map is twice the page in each direction with Gate at its centre: a 800 by 600 page gives a
// 1600 by 1200 map and a point at (800,600).
void WindowRoadTest::PlaceTheCameraOnAMap() {
  const RECT page = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight).PageRect();
  const int width = page.right - page.left;
  const int height = page.bottom - page.top;
  const std::string bin = QCoreApplication::applicationDirPath().toStdString();
  for (const char* icon : {"Point.png", "camera.png", "camera_alarm.png"}) {
    fs::create_symlink(bin + "/MapData/" + icon, folder_.File(std::string("MapData/") + icon));
  }
  CMapStore maps;
  maps.AddMap("Plan", folder_.Path() + "Resources/emap/FloorPlan.jpg", 0, "", POINT{});
  maps.EnsurePlaceSize("Plan", SIZE{2 * width, 2 * height});
  maps.PlacePoint("Plan", "Gate", POINT{width, height});
  ASSERT_TRUE(maps.Save(folder_.Path()).empty());
}

// Builds the problem record for Config\file with a .bad copy, and returns the notice text the
// program would show for it. Parsing damaged text fills problem.fault; empty text leaves fault as
// constructed.
QString WindowRoadTest::StoreNotice(ConfigFileProblem::Kind kind, const char* file, fileapi::EntryKind entry,
                                    const std::string& damaged) {
  ConfigFileProblem problem;
  problem.kind = kind;
  problem.path = std::string("Config\\") + file;
  problem.copy = problem.path + ".bad";
  problem.entry = entry;
  if (!damaged.empty()) {
    std::string text = damaged;
    ToParserLineEnds(text);
    TiXmlDocument doc;
    ParseBoundedXml(doc, text, "the damaged file", TIXML_ENCODING_LEGACY, {}, &problem.fault);
  }
  // Only a set-aside DevInfo.xml counts as left in place.
  problem.leftInPlace = kind == ConfigFileProblem::kSetAside && std::string(file) == "DevInfo.xml";
  return QString::fromStdWString(StoreFilesNotice({problem}));
}

void WindowRoadTest::Shot(const char* name) {
  const std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/screenshots";
  fs::create_directories(folder);
  // The name records whether a window manager ran, so both runs keep separate pictures.
  x_->Shot(folder + "/road_" + (Managed() ? "openbox_" : "bare_") + name + ".png");
}

// Opens the configuration tab and waits for it to settle. The form's rects are laid out for the
// manager area less 225 pixels on the left and 40 at the top, and are relative to the point stored
// in *page.
std::map<int, QRect> WindowRoadTest::ShowDevicePage(QPoint* page) {
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  x_->Click(TabPoint(1015));
  const RECT manager = layout.ConfigManager();
  Settled(ToQRect(manager));
  *page = QPoint(manager.left + 225, manager.top + 40);
  return DevPageLayout(QRect(0, 0, manager.right - manager.left - 225, manager.bottom - manager.top - 40));
}

void WindowRoadTest::TypeIntoDeviceForm(QPoint page, const std::map<int, QRect>& form,
                                        const std::vector<std::pair<int, std::string>>& fields) {
  // Each field is clicked, emptied with select-all and backspace, then typed into; typing must
  // finish before the next click. form.at throws for a field the layout lacks.
  for (const auto& [field, text] : fields) {
    x_->Click(page + form.at(field).center());
    x_->Key("ctrl+a BackSpace");
    x_->StartTyping(text, 20);
    ASSERT_TRUE(WaitFor([&] { return x_->TypingDone(); }));
  }
}

// Returns the tab's centre within the navigation bar, or QPoint() at (0,0) when the id is not in
// the strip.
QPoint WindowRoadTest::TabPoint(int tabId) {
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
  const RECT nav = layout.NavigationBar();
  for (const StripPiece& piece : TabStripLayout(1)) {
    if (piece.id == tabId) return QPoint(nav.left + piece.x + piece.width / 2, nav.top + piece.height / 2);
  }
  return QPoint();
}

void WindowRoadTest::ToFirstExtensionMonitor(int tabId) {
  x_->Click(TabPoint(tabId), 3);
  ASSERT_TRUE(WaitFor([&] { return x_->MenuShown(kTabMenuHeight); })) << "the tab's monitor menu opens";
  // After the menu opens, Down then Return picks its first entry.
  x_->Key("Down Return");
}
