// The road of the PTZ, patrol and keyboard windows through the real program
// (window_road_fixture.h), with and without a window manager: the PTZ panel
// of the main window steers the camera of the selected pane while its button
// is held and adds a preset typed into it; the system settings window's
// patrol page opens its point dialog, whose device tree, stay time and
// message box take the mouse and the keys, and saves the plan; its PTZ page
// switches the protocol plug-in on; its joystick page sets the running serial
// keyboard to another speed and to every pane's device, and the keyboard's
// bytes then reach the device; the window closes as the user closes it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <filesystem>

#include "common/file_bytes.h"
#include "common/wait_for.h"
#include "live/keyboard/serial_keyboard_test_support.h"
#include "shell/main_window/main_layout.h"
#include "window_road_fixture.h"

namespace {

namespace fs = std::filesystem;

// The box of a check box or radio button (a click right of its text misses it).
QPoint OnTheBox(const QRect& button) { return QPoint(button.left() + 8, button.center().y()); }

class PtzPatrolKeyboardRoadTest : public WindowRoadTest {
 protected:
  // Clicks the OK of the program's message box showing the string `textId`
  // (its title is the program's name; its size follows its text).
  void AnswerMessageBox(UINT textId, const char* what) {
    const auto small = [](const QRect& at) { return at.width() < 600 && at.height() < 300; };
    uint32_t box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = x_->FindShownWhere("Vemo", small)) != 0 && x_->OnTop(box); }))
        << what << ": the message box shows on top";
    x_->Click(MessageBoxOk(box, textId));
    EXPECT_TRUE(WaitFor([&] { return x_->FindShownWhere("Vemo", small) == 0; })) << what << ": its OK closes it";
  }
};

}  // namespace

TEST_P(PtzPatrolKeyboardRoadTest, ThePtzPanelThePatrolPointDialogAndTheJoystickPageTakeMouseAndKeys) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  FakeOnvifCamera& camera = *camera_;
  FakeDeviceProcess& device = *device_;
  // A serial keyboard, switched on, on port 7 of the program folder: one end of a pseudo-terminal pair.
  SocatPair serial;
  ASSERT_TRUE(serial.Ready());
  SwitchSerialKeyboardOn(serial);
  // The PTZ-protocol plug-in in the program folder.
  fs::create_symlink(QCoreApplication::applicationDirPath().toStdString() + "/Tarnex.DLL", folder_.File("Tarnex.DLL"));
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(device, &main));
  const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);

  // Both devices into panes by a double click in the device list; the first pane, Gate's, selected.
  const QPoint list = ToQRect(layout.DevicePanelLive()).topLeft();
  for (const auto& [row, name] : {std::pair<int, std::string>{2, "Gate"}, {3, "Yard"}}) {
    x.DoubleClick(DeviceListRow(list, row));
    ASSERT_TRUE(WaitFor([&, name = name] {
      return LogLines("Add a surveillance stream").find("DevName=" + name + ",") != std::string::npos;
    })) << name
        << " is watched";
  }
  const QRect page = ToQRect(layout.PageRect());
  x.Click(page.topLeft() + QPoint(page.width() / 6, page.height() / 6));

  // The PTZ panel: its up button held moves the camera up until it is released.
  const QRect ptzArea = ToQRect(layout.PtzPanel());
  const std::vector<uint8_t> noPanel = Settled(ptzArea);
  x.Click(Centre(MainLayout::ColumnButton(layout.PtzButtonTopClosed())));
  ASSERT_TRUE(WaitFor([&] { return x.Grab(ptzArea) != noPanel; })) << "the PTZ panel opens";
  const QPoint ptz = ptzArea.topLeft();
  x.MouseDown(ptz + ControlRect(136, 1034).center());
  EXPECT_NE(camera.Take("ContinuousMove", 20.0), "") << "the camera moves while the button is held";
  x.MouseUp();
  EXPECT_NE(camera.Take("Stop", 20.0), "") << "and stops when it is released";
  // A preset typed into its field and added.
  x.Click(ptz + ControlRect(136, 1048).center());
  x.Key("ctrl+a 5");
  x.Click(ptz + ControlRect(136, 1049).center());
  EXPECT_NE(camera.Take("SetPreset", 20.0), "") << "the preset typed is added to the camera";
  Shot("ptz");

  // The settings window from the settings menu; its second tab, the patrol page.
  x.Click(Centre(layout.SettingsButton()));
  ASSERT_TRUE(WaitFor([&] { return x.MenuShown(); })) << "the settings menu opens";
  x.Key("Up Return");
  uint32_t settings = 0;
  ASSERT_TRUE(WaitFor([&] { return (settings = x.FindShown("System Configuration")) != 0; }));
  const QRect settingsPlace = SettledPlace(settings);
  ASSERT_TRUE(settingsPlace.isValid()) << "the settings window stays on top";
  const QPoint pages = settingsPlace.topLeft() + SettingsPageOrigin();
  // The next tab, with the window's keys: after a click on an empty spot of
  // the page shown (the window takes the keyboard back from a closed box).
  auto nextTab = [&](QPoint empty) {
    x.Click(pages + empty);
    x.Key("ctrl+Tab");
  };
  nextTab(QPoint(600, 400));  // the storage page's empty lower part
  // The plan of the first pane: its point dialog from "Add".
  x.Click(pages + QPoint(60, ControlRect(236, 1316).top() + 8));
  x.Click(pages + ControlRect(236, 1140).center());
  uint32_t point = 0;
  ASSERT_TRUE(WaitFor([&] { return (point = x.FindShown("Add Patrol")) != 0; })) << "the point dialog shows";
  const QRect dialog = SettledPlace(point);
  ASSERT_TRUE(dialog.isValid()) << "the point dialog stays on top";
  // "Gate", the first row under the tree's root, then a stay time too short.
  const QRect tree = ControlRect(237, 1318);
  x.Click(dialog.topLeft() + QPoint(tree.left() + 80, tree.top() + 1 + TreeRowHeight() * 3 / 2));
  x.Click(dialog.topLeft() + ControlRect(237, 1048).center());
  x.Key("ctrl+a 7");
  x.Click(dialog.topLeft() + ControlRect(237, 1144).center());
  ASSERT_NO_FATAL_FAILURE(AnswerMessageBox(912, "a stay time under 10 s"));
  ASSERT_NE(x.FindShown("Add Patrol"), 0u) << "the dialog stays for a better stay time";
  x.Click(dialog.topLeft() + ControlRect(237, 1048).center());
  x.Key("ctrl+a 1 5");
  Shot("patrol_point");
  x.Click(dialog.topLeft() + ControlRect(237, 1144).center());
  EXPECT_TRUE(WaitFor([&] { return x.FindShown("Add Patrol") == 0; })) << "the point is added";
  // Another point dialog, left with Escape: nothing is added.
  x.Click(pages + ControlRect(236, 1140).center());
  ASSERT_TRUE(WaitFor([&] { return (point = x.FindShown("Add Patrol")) != 0 && x.OnTop(point); }));
  x.Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return x.FindShown("Add Patrol") == 0; })) << "Escape closes the point dialog";
  x.Click(pages + ControlRect(236, 1143).center());  // "Save"
  ASSERT_NO_FATAL_FAILURE(AnswerMessageBox(888, "the plan saved"));
  const std::string plans = ReadFile(folder_.File("Config/PatrolInfo.xml"));
  EXPECT_NE(plans.find("<DecodeName>Player-1</DecodeName>"), std::string::npos) << plans;
  EXPECT_NE(plans.find("<StayTime>15</StayTime>"), std::string::npos) << plans;
  EXPECT_NE(plans.find("<DevName1>Gate</DevName1>"), std::string::npos) << plans;
  EXPECT_EQ(plans.find("<StayTime>7</StayTime>"), std::string::npos) << plans;

  // The PTZ page: the protocol plug-in chosen and saved.
  nextTab(QPoint(500, 55));  // right of the patrol page's screen buttons
  x.Click(pages + OnTheBox(ControlRect(332, 1363)));
  x.Click(pages + ControlRect(332, 1365).center());
  ASSERT_TRUE(WaitFor([&] { return x.MenuShown(20); })) << "the protocol list opens";
  x.Key("Down Return");
  x.Click(pages + ControlRect(332, 1312).center());
  ASSERT_NO_FATAL_FAILURE(AnswerMessageBox(261, "the protocol saved"));
  EXPECT_NE(ReadFile(folder_.File("Config/PtzProtocol.xml")).find("SelIndex=\"0\""), std::string::npos);

  // The joystick page: 19200 baud and every pane's device; the keyboard's
  // bytes then reach the device of the second pane.
  nextTab(QPoint(500, 150));  // under the PTZ page's buttons
  x.Click(pages + ControlRect(234, 1115).center());
  ASSERT_TRUE(WaitFor([&] { return x.MenuShown(20); })) << "the speed list opens";
  x.Key("Down Return");
  x.Click(pages + OnTheBox(ControlRect(234, 1381)));
  Shot("joystick");
  x.Click(pages + ControlRect(234, 1312).center());
  ASSERT_NO_FATAL_FAILURE(AnswerMessageBox(261, "the keyboard saved"));
  EXPECT_EQ(ReadFile(folder_.File("KeyboardParams.txt")),
            "Switch=1,COMPort=7,BandRate=19200,DataBits=8,StopBits=10,Verify=NONE,FlowControl=NONE");
  EXPECT_TRUE(KeyboardCommandReaches(serial, device)) << "the keyboard's bytes reach the device";

  // The settings window closes as the user closes it.
  ASSERT_NO_FATAL_FAILURE(CloseWindow(settings));
  EXPECT_TRUE(WaitFor([&] { return x.FindShown("System Configuration") == 0; })) << "closed";
}

INSTANTIATE_TEST_SUITE_P(Display, PtzPatrolKeyboardRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
