// Where the main window puts the relay's answer to its own video invitation:
// the pane the operator asked for it in, else the pane whose patrol waits for
// the device, else the main grid's selected (or first free) pane unless the
// video was asked for an extension grid.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdio>
#include <cstring>

#include "common/wait_for.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "pelk/pelk_engine.h"
#include "platform/windows/post_message.h"
#include "relay/login/vss_info.h"
#include "shell/main_window_fixture.h"

namespace {

class RelayPlacementTest : public MainWindowTest {
 protected:
  void TearDown() override {
    dlg_.reset();
    g_lstVssInfo.clear();
    MainWindowTest::TearDown();
  }
  static void AddServer() {
    Vemo2Node& server = g_lstVssInfo.emplace_back();
    server.nLoginHandle = 77;  // no such login: what the panes ask of it is refused
    std::snprintf(server.DevName, sizeof server.DevName, "Vemo B");
    server.bHasDeviceList = true;
    int address = 1;
    for (const char* name : {"Cam", "Yard", "Door"}) {
      RelayDevice& dev = server.lstRelayDevice.emplace_back();
      dev.nType = 1;
      dev.nState = 1;
      dev.nStream = 1;  // asked for on the main stream, as the answers below give it
      std::snprintf(dev.IPAddr, sizeof dev.IPAddr, "10.0.0.%d", address++);
      std::snprintf(dev.MACAddr, sizeof dev.MACAddr, "02-00-00-00-00-0B");
      std::snprintf(dev.DevName, sizeof dev.DevName, "%s", name);
    }
  }
  // The relay's answer with its two blocks, as the library posts it (for the
  // channel word it was asked with).
  void Answer(const char* ip, DWORD channel = 0) {
    auto* answer = pelk::Engine::Default().Records().NewRecord<RelayVideoAnswer>();
    std::snprintf(answer->szDevKey, sizeof answer->szDevKey, "02-00-00-00-00-0B:%s", ip);
    answer->dwMainId = 1;
    answer->dwSubId = channel;
    std::memcpy(answer->VideoParam, "H264", 5);
    PostMessage(dlg_->GetSafeHwnd(), WM_RELAY_CHANNEL_NOTIFY, reinterpret_cast<WPARAM>(answer), 77);
  }
  std::string Shown(int pane, CVideoManagerDlg* grid = nullptr) {
    CVideoWnd* wnd = (grid != nullptr ? grid : dlg_->m_pVideoManagerDlg)->Pane(pane);
    return wnd->IsRelaying() ? wnd->RelayDev().DevName : "";
  }
  static const RelayDevice& Listed(const char* name) {
    for (const RelayDevice& dev : g_lstVssInfo.front().lstRelayDevice) {
      if (std::strcmp(dev.DevName, name) == 0) return dev;
    }
    return g_lstVssInfo.front().lstRelayDevice.front();
  }
  // The main window in English with the server's cameras and one extension
  // monitor in use.
  CVistarelDlg& OpenWithExtensionGrid() {
    EXPECT_TRUE(UseEnglishTexts());
    AddServer();
    g_nMonitorMode = 1;
    return Open(1024, 768, 1);
  }
  static CVideoManagerDlg* Extension(CVistarelDlg& dlg) { return dlg.ExtScreens().front()->pVideoManagerDlg; }
  // The operator's drop of the device on a pane, as the device list makes it.
  void DropOn(const char* name, CVideoWnd* pane) {
    int grid = -1;
    ASSERT_TRUE(dlg_->SelectDropPane(pane, &grid));
    dlg_->RelayChannelAsked(Listed(name), grid);
  }
};

}  // namespace

TEST_F(RelayPlacementTest, APatrolsPaneFirstThenTheSelectedPaneUnlessAskedForAnExtensionGrid) {
  AddServer();
  CVistarelDlg& dlg = Open();
  CVideoManagerDlg* grid = dlg.m_pVideoManagerDlg;
  grid->SetDisplayMode(4, FALSE);
  // Pane 3 patrols over the relay camera "Cam": it waits for its video.
  PatrolRunPoint point;
  std::snprintf(point.szDevKey, sizeof point.szDevKey, "02-00-00-00-00-0B:Cam");
  point.nStayTime = 30;
  grid->AddPatrolPoint(3, point);
  grid->StartPatrol(3);
  int waiting = -1;
  ASSERT_TRUE(WaitFor([&] { return grid->FindPatrolWnd(point.szDevKey, &waiting); }, 10000))
      << "the patrol shows its online relay camera";
  EXPECT_EQ(waiting, 3);
  grid->SetSelectWnd(1);
  Answer("10.0.0.1");
  ASSERT_TRUE(WaitFor([&] { return Shown(3) == "Cam"; }));
  EXPECT_EQ(Shown(1), "");

  // No patrol waits for "Yard": the selected pane takes it.
  Answer("10.0.0.2");
  ASSERT_TRUE(WaitFor([&] { return Shown(1) == "Yard"; }));

  // Asked for an extension grid, and none is on: no pane of the main grid takes it.
  dlg.SetExtGridRelayFlag(1);
  grid->SetSelectWnd(0);
  Answer("10.0.0.2");
  QTest::qWait(200);
  EXPECT_EQ(Shown(0), "");
  // A refused answer (no blocks) places nothing.
  dlg.SetExtGridRelayFlag(0);
  auto* refused = pelk::Engine::Default().Records().NewRecord<RelayVideoAnswer>();
  std::snprintf(refused->szDevKey, sizeof refused->szDevKey, "02-00-00-00-00-0B:10.0.0.1");
  PostMessage(dlg.GetSafeHwnd(), WM_RELAY_CHANNEL_NOTIFY, reinterpret_cast<WPARAM>(refused), 77);
  QTest::qWait(200);
  EXPECT_EQ(Shown(0), "");
  grid->StopPatrol(3);
  grid->RemoveAllWatch();
}

// The operator's requests go to his panes: the pane he dropped a camera on,
// on the main grid or an extension monitor's, and for a double click the pane
// the answer would take, passing over a pane that waits for another camera.
// Each says at once what it waits for, whatever order the answers come in.
TEST_F(RelayPlacementTest, TheOperatorsRequestsGoToTheirPanes) {
  CVistarelDlg& dlg = OpenWithExtensionGrid();
  CVideoManagerDlg* grid = dlg.m_pVideoManagerDlg;
  CVideoManagerDlg* extension = Extension(dlg);
  grid->SetDisplayMode(4, FALSE);
  ASSERT_NO_FATAL_FAILURE(DropOn("Cam", grid->Pane(0)));
  EXPECT_EQ(grid->GetSelectedIndex(), 0);
  dlg.RelayChannelAsked(Listed("Yard"), -1);  // double-clicked while pane 0 waits
  ASSERT_NO_FATAL_FAILURE(DropOn("Door", extension->Pane(2)));
  dlg.SetExtGridRelayFlag(1);  // as the drop on an extension grid sets it
  EXPECT_EQ(grid->Pane(0)->Notice(), "Asking the relay server Vemo B for the video of Cam...");
  EXPECT_EQ(grid->Pane(1)->Notice(), "Asking the relay server Vemo B for the video of Yard...");
  EXPECT_EQ(extension->Pane(2)->Notice(), "Asking the relay server Vemo B for the video of Door...");

  Answer("10.0.0.3", Pelk_ChannelWord(1, "Door"));
  Answer("10.0.0.2", Pelk_ChannelWord(1, "Yard"));
  Answer("10.0.0.1", Pelk_ChannelWord(1, "Cam"));
  ASSERT_TRUE(WaitFor([&] { return Shown(0) == "Cam"; }));
  EXPECT_EQ(Shown(1), "Yard");
  EXPECT_EQ(Shown(2, extension), "Door");
  EXPECT_EQ(Shown(2), "");
  EXPECT_EQ(dlg.GetExtRelayFlag(), 0) << "the answer asked for the extension grid came";
  for (int i : {0, 1}) EXPECT_EQ(grid->Pane(i)->Notice(), "") << i;
  grid->RemoveAllWatch();
  extension->RemoveAllWatch();
}

// The server's connection ends while a pane of an extension monitor's grid
// shows its camera: the pane goes black and says that the camera is asked for
// again when the server is back, as a main-grid pane does.
TEST_F(RelayPlacementTest, AnExtensionGridsPaneWaitsForItsServersReturnToo) {
  CVistarelDlg& dlg = OpenWithExtensionGrid();
  CVideoManagerDlg* extension = Extension(dlg);
  ASSERT_NO_FATAL_FAILURE(DropOn("Door", extension->Pane(2)));
  Answer("10.0.0.3", Pelk_ChannelWord(1, "Door"));
  ASSERT_TRUE(WaitFor([&] { return Shown(2, extension) == "Door"; }));
  PostMessage(dlg.GetSafeHwnd(), WM_RELAY_SERVER_CLOSED, 0, 77);
  ASSERT_TRUE(WaitFor([&] { return Shown(2, extension).empty(); }));
  EXPECT_EQ(extension->Pane(2)->Notice(),
            "The connection to the relay server Vemo B ended: the video of Door is asked for again when it is back.");
}
