// The road tests of the windows: Vemo itself (its own main, its main window
// run as the program runs it) on a virtual display of two monitors (or one,
// where a test sets monitors_; x_session.h), with a window manager and without one (the parameter),
// worked only with the mouse and the keys through the X server as a user
// works it. The fixture gives the program a program folder of its own, writes
// its devices, starts it, finds its main window and helps to look at what the
// screen shows.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_test_env.h"
#include "common/held_port.h"
#include "core/config_files/config_xml.h"
#include "fake_device_process.h"
#include "platform/win_types.h"
#include "rtsp_test_server.h"
#include "x_session.h"

class SocatPair;

// The middle of a rectangle.
QPoint Centre(const RECT& r);
// A control's rectangle in its dialog, from the dialog's template.
QRect ControlRect(UINT dialog, int control);
// A rectangle of the Win32 kind as a QRect.
QRect ToQRect(const RECT& r);
// The middle of row `row` of a device list panel's tree (rows 20 high, the
// tree at (1, 24) in the panel) whose panel's top-left corner is at `panel`.
QPoint DeviceListRow(QPoint panel, int row);
// Where the system settings window puts its pages: a page's top-left corner
// in the window, from a tab widget laid out as the window lays out its own
// (the program's font, the English tab texts, the window's size).
QPoint SettingsPageOrigin();
// The height of a row of a tree without a style of its own, in the program's font.
int TreeRowHeight();

// A device of DevInfo.xml: its name, its type (1 camera, 2 decoder, 4 NVR),
// its port, its address and, for an NVR, its NVR flag.
struct RoadDevice {
  std::string name;
  int type = 1;
  int port = 0;
  std::string address = "127.0.0.1";
  bool nvrFlag = false;
};

class WindowRoadTest : public AppTest, public testing::WithParamInterface<bool> {
 protected:
  static constexpr char kPassword[] = "road";

  void SetUp() override;
  void TearDown() override;

  bool Managed() const { return GetParam(); }
  // The display, with openbox when the parameter says so, the RTSP server
  // (its streams with sound) and the fake ONVIF camera whose streams they
  // are (login admin/pw): x_, rtsp_ and camera_.
  void StartDisplayAndCamera();
  // The same, and the fake device device_; the devices are the camera
  // "Gate" and the device "Yard" (the maker's protocol, the same stream).
  void StartDisplayCameraAndDevice();
  // The devices, in this order, all in the group "Hall" with the login
  // admin/pw and the RTSP server's port for their video.
  void WriteDevices(const std::vector<RoadDevice>& devices, int rtspPort);
  // The files that name devices, naming the camera "Gate" (and "Yard"):
  // recorded all day on "D:\" in a scheme, "Gate" shown in the first pane,
  // in a pane's patrol plan, the broadcast list (with "Yard"), on a TV-wall
  // monitor and on a map.
  void WriteGateStores();
  // The program as main starts it (LaunchProgram), until its main window shows.
  void StartToMainWindow();
  // The record files of a camera's folder on "D:\".
  size_t RecordFilesOf(const std::string& camera) const;

  // The program started as main starts it (in the fixture's program folder,
  // on its display, logging in by itself, with extraEnv_ besides); it runs on
  // when this returns.
  void LaunchProgram();
  // The program, until the camera and `peer` are online and the main window
  // shows on the first monitor, once the splash window (as large, and as
  // named) is gone: *main.
  void StartProgram(FakeDeviceProcess& peer, uint32_t* main);

  // A serial PTZ keyboard, switched on in its settings file (9600 baud), on
  // port 7 of the program folder: the pseudo-terminal pair's end the program opens.
  void SwitchSerialKeyboardOn(const SocatPair& serial);
  // Writes one command of the serial keyboard into `serial` (the selected
  // pane's device gets it as "trans").
  static void WriteKeyboardCommand(SocatPair& serial);
  // Until a command of the serial keyboard written into `serial` reaches
  // `device` (the device of the pane it steers) as "trans"; false when none does.
  static bool KeyboardCommandReaches(SocatPair& serial, FakeDeviceProcess& device);

  bool LogHas(const std::string& text, int limitMs = 15000);
  std::string LogLines(const std::string& text);  // the log's lines that hold `text`
  int LogCount(const std::string& text);
  // Waits until what the screen shows in `area` stays the same for a while.
  std::vector<uint8_t> Settled(const QRect& area);
  // Waits until the window stands still where the window manager put it,
  // with nothing over it; its place then (empty when it does not settle).
  QRect SettledPlace(uint32_t window);
  // Waits until the screen shows the window's pictures in `area` (window
  // coordinates) change, the window on top: it plays video there.
  bool Plays(uint32_t window, const QRect& area);
  // Where the OK button of the program's message box is while it shows the
  // text of the string table's `textId` (as the box lays itself out, in the
  // program's font).
  QPoint MessageBoxOk(uint32_t box, UINT textId) const;
  // The same for a message of this text.
  QPoint MessageBoxOkFor(uint32_t box, const QString& text) const;
  // The program's message box that shows this text (as wide as the box lays
  // itself out for it), or 0 when none shows.
  uint32_t FindMessageBox(const QString& text) const;
  // The exit as the user takes it: the main window's close button, the
  // password asked again, typed, Return; until the program has ended.
  void ExitWithThePassword();
  // Closes a window as the user does: the close button of its frame, or
  // without a window manager the close a task bar sends.
  void CloseWindow(uint32_t window);
  // The video toolbar's bell ("Alarm action") clicked on, until it shows so.
  void SwitchAlarmActionOn();
  // The e-map's files: a floor plan "Plan" whose camera "Gate" was placed in
  // a map window twice as large as this screen's page, in the middle of the
  // picture: it is shown in the middle of the page here.
  void PlaceTheCameraOnAMap();
  // A picture of the whole screen, build/bin/screenshots/road_<mode>_<name>.png.
  void Shot(const char* name);
  // The start's notice of a store file below Config/ that could not be used,
  // as the program words it: its copy beside it, and where the `damaged`
  // text the file held is damaged first.
  static QString StoreNotice(ConfigFileProblem::Kind kind, const char* file, fileapi::EntryKind entry = {},
                             const std::string& damaged = "");

  // The two monitors, side by side.
  static QRect FirstMonitor() { return QRect(0, 0, XSession::kMonitorWidth, XSession::kMonitorHeight); }
  static QRect SecondMonitor() {
    return QRect(XSession::kMonitorWidth, 0, XSession::kMonitorWidth, XSession::kMonitorHeight);
  }
  // The configuration manager's device page, shown by its tab: where the page
  // lies on the screen (*page) and its form's controls in it.
  std::map<int, QRect> ShowDevicePage(QPoint* page);
  // Types each text into its field of the device page's form (its text
  // selected and typed over, as a person does).
  void TypeIntoDeviceForm(QPoint page, const std::map<int, QRect>& form,
                          const std::vector<std::pair<int, std::string>>& fields);
  // A navigation bar tab (1012 video ... 1017 map) of the main window: where to click it.
  static QPoint TabPoint(int tabId);
  // How high a tab's monitor menu is at least: it has one item per extension
  // monitor, one on this display (the tabs have no tool tip to take for it).
  static constexpr int kTabMenuHeight = 20;
  // The monitor menu of a tab (its right click), then its first monitor: the
  // tab's page goes to the extension monitor, or comes back from it.
  void ToFirstExtensionMonitor(int tabId);

  int monitors_ = 2;             // of the display the next StartDisplay… makes: 1 or 2
  std::unique_ptr<XSession> x_;  // outlives the program, which ends first
  // The RTSP server's port stays the test's while the server is down, so that
  // the server started again gets it back.
  const HeldPort rtspPort_;
  RtspTestServer rtsp_;
  std::unique_ptr<FakeOnvifCamera> camera_;
  std::unique_ptr<FakeDeviceProcess> device_;
  QProcess program_;
  QProcessEnvironment extraEnv_;                        // what LaunchProgram adds to the program's environment
  QStringList arguments_{QStringLiteral("autologin")};  // its command line after the program
};
