// Two instances: this test's main window (the viewer) logs in to a second Vemo
// program (the server "Vemo A"). A relay video goes to the pane that asked for
// it: a pane restored after the server's return, a pane the operator dropped a
// camera on, a pane of an extension monitor's grid shown at the last exit. A
// video nobody waits for any more takes no pane; a request that ends with the
// server's connection is said in its pane and asked for again when the server
// is back.
#include <gtest/gtest.h>

#include <string>

#include "core/stores/sur_status.h"
#include "platform/files/file_api.h"
#include "shell/relay_cameras_pair_fixture.h"

namespace {

const std::string kEnded = "The connection to the relay server Vemo A ended: the video of ";
const std::string kAsking = "Asking the relay server Vemo A for the video of ";

class RelayPaneRequestsPairTest : public RelayCamerasPairTest {
 protected:
  // The camera's item dropped on a pane (of the main grid when none is given).
  void DropOn(const std::string& name, int pane, CVideoManagerDlg* grid = nullptr) {
    ASSERT_NE(Item(name), nullptr) << name;
    CVideoWnd* target = (grid != nullptr ? grid : dlg_->m_pVideoManagerDlg)->Pane(pane);
    dlg_->m_pDeviceListDlg->OpenRelayChannel(Item(name), target->Picture());
  }
  // The panes of the main grid's first nine that show the camera.
  std::vector<int> PanesShowing(const std::string& name) {
    std::vector<int> panes;
    for (int i = 0; i < 9; ++i) {
      if (Shown(i) == name) panes.push_back(i);
    }
    return panes;
  }
};

}  // namespace

// The server comes back while the camera of one of its restored panes hangs:
// that pane still waits when the operator drops another camera on it, and
// then selects another pane. His camera plays where he dropped it (not in the
// pane selected), the other restored pane gets its own camera back, and
// when the hung camera answers at last its video takes no pane: the viewer
// ends it at the server.
TEST_F(RelayPaneRequestsPairTest, ARestorePendingAndTheOperatorsDropOnItsPaneEachVideoInItsOwnPane) {
  Server server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, {"red", "green", "blue"}));
  maintimers::SetDivisor(5);
  Open();
  ASSERT_TRUE(WaitFor(AllOnline, 60000)) << "the four cameras online in the viewer's list";
  ASSERT_NO_FATAL_FAILURE(PlayIn("Gate", 0));
  ASSERT_NO_FATAL_FAILURE(PlayIn("Door", 1));

  server.rtsp[0]->Pause();  // Gate's camera hangs
  server.peer.Kill();       // vanishes
  ASSERT_TRUE(WaitFor([&] { return Shown(0).empty() && Shown(1).empty(); }, 30000));
  EXPECT_EQ(Notice(0), kEnded + "Gate is asked for again when it is back.");
  ASSERT_TRUE(server.peer.Restart()) << server.peer.Output();
  ASSERT_TRUE(WaitFor([&] { return Plays(1); }, 180000)) << "Door plays again in its pane";
  ASSERT_EQ(Notice(0), kAsking + "Gate...") << "pane 0 still waits for Gate";

  ASSERT_NO_FATAL_FAILURE(DropOn("Yard", 0));
  EXPECT_EQ(Notice(0), kAsking + "Yard...") << "said at once";
  // The drop selected its pane; the operator selects another one before the
  // answer comes (it is handled with the events, after this step).
  dlg_->m_pVideoManagerDlg->SetSelectWnd(4);
  ASSERT_TRUE(WaitFor([&] { return Plays(0); }, 30000)) << "Yard plays in the pane it was dropped on";
  EXPECT_EQ(Shown(0), "Yard");
  EXPECT_EQ(Shown(4), "") << "not in the pane selected now";
  EXPECT_TRUE(WaitFor([&] { return Looks(Colour(0), "green"); }, 30000));
  EXPECT_EQ(Notice(0), "");

  // Gate's camera answers at last: its video goes nowhere and ends at the server.
  server.rtsp[0]->Resume();
  const std::string closed = "no peer and no pane needs stream id";
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::string log = server.peer.Log();
        const size_t at = log.find(closed);
        return at != std::string::npos && log.find("of Gate", at) != std::string::npos;
      },
      90000))
      << "the server answered Gate and the viewer ended it";
  EXPECT_TRUE(PanesShowing("Gate").empty());
  EXPECT_EQ(Shown(0), "Yard");
  EXPECT_EQ(Shown(1), "Door");
  EXPECT_TRUE(WaitFor([&] { return Looks(Colour(1), "blue"); }, 30000));
  EXPECT_EQ(Device("Gate")->nState, 1) << "not shown here";
}

// The server stops answering (its program hangs) just before the operator
// drops a camera: his pane says at once that it asks for it, and when the
// viewer takes the server for gone, that the camera is asked for again when it
// is back, as the pane that showed a camera says. The server goes on: both
// cameras play in their panes again.
TEST_F(RelayPaneRequestsPairTest, AServerThatStopsAnsweringDuringADropIsSaidAndItsCameraComesBack) {
  Server server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, {"red", "green"}));
  maintimers::SetDivisor(5);
  Open();
  ASSERT_TRUE(WaitFor(AllOnline, 60000)) << "the four cameras online in the viewer's list";
  ASSERT_NO_FATAL_FAILURE(PlayIn("Yard", 0));

  server.peer.Pause();
  ASSERT_NO_FATAL_FAILURE(DropOn("Gate", 3));
  EXPECT_EQ(Notice(3), kAsking + "Gate...") << "not silence";
  ASSERT_TRUE(WaitFor([&] { return Notice(3) == kEnded + "Gate is asked for again when it is back."; }, 90000))
      << Notice(3);
  EXPECT_EQ(Notice(0), kEnded + "Yard is asked for again when it is back.");
  EXPECT_EQ(Shown(3), "");

  server.peer.Resume();
  ASSERT_TRUE(WaitFor([&] { return Plays(3) && Plays(0); }, 180000)) << "both cameras play again";
  EXPECT_EQ(Shown(3), "Gate");
  EXPECT_EQ(Shown(0), "Yard");
  EXPECT_TRUE(WaitFor([&] { return Looks(Colour(3), "red") && Looks(Colour(0), "green"); }, 30000));
  EXPECT_EQ(Notice(3), "");
  EXPECT_EQ(Notice(0), "");
}

// The viewer's relay cameras come back after its own restart in the panes they
// were in, on the main grid and on extension monitor 2's grid, and monitor 2's
// grid in the layout the operator chose last, not the one its cameras were
// dropped in.
TEST_F(RelayPaneRequestsPairTest, ARestartRestoresRelayPanesAndTheLayoutChosenLast) {
  Server server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, {"red", "green", "blue"}));
  g_nMonitorMode = 1;  // the multi-screen option
  maintimers::SetDivisor(5);
  CVistarelDlg& first = Open(1024, 768, 2);
  ASSERT_EQ(first.ExtScreens().size(), 2u);
  CVideoManagerDlg* second = first.ExtScreens().back()->pVideoManagerDlg;
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->GetMonitorNum(), 2);
  ASSERT_TRUE(WaitFor(AllOnline, 60000)) << "the four cameras online in the viewer's list";
  ASSERT_NO_FATAL_FAILURE(PlayIn("Gate", 2));
  ASSERT_EQ(second->GetDisplayMode(), 9);
  ASSERT_NO_FATAL_FAILURE(DropOn("Yard", 1, second));
  ASSERT_TRUE(WaitFor([&] { return Plays(1, second); }, 30000)) << "Yard plays on monitor 2";
  ASSERT_NO_FATAL_FAILURE(DropOn("Door", 3, second));
  ASSERT_TRUE(WaitFor([&] { return Plays(3, second); }, 30000)) << "Door plays on monitor 2";
  second->OnPaneCommand(32798);  // the pane menu's "4"
  ASSERT_EQ(second->GetDisplayMode(), 4);

  Exit();
  std::string saved;
  fileapi::ReadWhole(folder_.File("Config/RemoteDevInfo.xml"), saved);
  EXPECT_NE(saved.find("DevName=\"Yard\" MonitorNum=\"2\" WndNo=\"1\""), std::string::npos) << saved;
  g_lstVssInfo.clear();
  g_lstSurStatus.clear();  // a new program reads the file anew

  CVistarelDlg& again = Open(1024, 768, 2);
  second = again.ExtScreens().back()->pVideoManagerDlg;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetDisplayMode(), 4);
  EXPECT_EQ(second->GetShownCount(), 4);
  ASSERT_TRUE(WaitFor([&] { return Plays(2) && Plays(1, second) && Plays(3, second); }, 90000))
      << "the three cameras play again";
  EXPECT_EQ(Shown(2), "Gate");
  EXPECT_EQ(Shown(1, second), "Yard");
  EXPECT_EQ(Shown(3, second), "Door");
  EXPECT_EQ(PanesShowing("Yard"), std::vector<int>{}) << "not in the main grid";
  EXPECT_TRUE(WaitFor(
      [&] { return Looks(Colour(2), "red") && Looks(Colour(1, second), "green") && Looks(Colour(3, second), "blue"); },
      30000));
  EXPECT_EQ(second->GetDisplayMode(), 4);
}

// Two of the server's cameras have one name (its device list edited by hand):
// the server refuses a request for either at once, as it cannot tell which one
// is meant, and the pane the operator dropped one on says so at once, with the
// reason, not as an answer that never came.
TEST_F(RelayPaneRequestsPairTest, TwoCamerasOfOneNameAreRefusedAtOnceInThePane) {
  Server server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, {"red", "green"}, {"Gate", "Door", "Hall"}));
  Open();
  auto twins = [] {
    int online = 0;
    for (const Vemo2Node& listing : g_lstVssInfo) {
      for (const RelayDevice& device : listing.lstRelayDevice) {
        if (std::string(device.DevName) == "Gate" && device.nState == 1) ++online;
      }
    }
    return online;
  };
  ASSERT_TRUE(WaitFor([&] { return twins() == 2; }, 60000)) << "both cameras named Gate online in the viewer's list";
  ASSERT_NO_FATAL_FAILURE(DropOn("Gate", 4));
  EXPECT_EQ(Notice(4), kAsking + "Gate...");
  EXPECT_TRUE(WaitFor(
      [&] {
        return Notice(4) == "The relay server Vemo A refused the video of Gate: two of its devices have this name.";
      },
      10000))
      << Notice(4);
  EXPECT_EQ(Shown(4), "");
}
