// Two instances: this test's main window (the viewer) logs in to a second Vemo
// program (the server) whose cameras all have its address 127.0.0.1, as
// cameras behind one router do. The viewer tells them apart by the server's
// record of each: every pane shows the camera the operator put there, also
// after the server was killed and is back, and moves that camera by PTZ; each
// camera's alarm is listed, blinks and is logged under its own name; a search
// by file lists that camera's own files.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include "alarm_map_wall/alarm/alarm_list_dlg.h"
#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"
#include "core/devices/dev_state_image.h"
#include "core/text/fixed_text.h"
#include "h264_clip.h"
#include "records/search/search_rec_dlg.h"
#include "relay/pair/recorder_file.h"
#include "shell/dev_records.h"
#include "shell/relay_cameras_pair_fixture.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace fs = std::filesystem;

namespace {

class RelayCamerasApartPairTest : public RelayCamerasPairTest {};

}  // namespace

// The operator puts the four cameras in panes of their choice; each pane shows
// its camera's own picture and each item shows its camera shown here. The
// server is killed and comes back: every camera goes back to its own pane, the
// sound that was on in one of them is on again, and a pane's PTZ moves its own
// camera. The viewer has a camera of its own "Gate" at the server's address
// too: it hides none of the server's cameras, at the first list or after the
// server's return.
TEST_F(RelayCamerasApartPairTest, EachPaneShowsAndMovesItsOwnCameraAlsoAfterTheServerIsBack) {
  const std::vector<const char*> patterns = {"red", "green", "blue", "white"};
  Server server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, patterns));
  DevInfo own = Dev("Gate", "Gate", 1, "Default");
  CopyFixedText(own.DevSN, "SN-A-1");
  CopyFixedText(own.IPAddr, "127.0.0.1");
  own.PtzPort = 1;  // nothing answers there: offline
  g_lstDevInfo = {own};
  g_lstDevGroupInfo = {Group("Default")};
  maintimers::SetDivisor(5);
  Open();
  ASSERT_TRUE(WaitFor(AllOnline, 60000)) << "the four cameras online in the viewer's list";

  const std::map<std::string, int> paneOf = {{"Gate", 2}, {"Yard", 0}, {"Door", 3}, {"Hall", 1}};
  for (const char* name : kCameras) ASSERT_NO_FATAL_FAILURE(PlayIn(name, paneOf.at(name)));
  auto everyPaneShowsItsCamera = [&] {
    for (int i = 0; i < 4; ++i) {
      if (Shown(paneOf.at(kCameras[i])) != kCameras[i] || !Looks(Colour(paneOf.at(kCameras[i])), patterns[i]))
        return false;
    }
    return true;
  };
  EXPECT_TRUE(WaitFor(everyPaneShowsItsCamera, 30000));
  for (const char* name : kCameras) {
    EXPECT_EQ(Device(name)->nState, 2) << name;
    EXPECT_TRUE(WaitFor([&] { return Image(name) == kImgOnlineWatched; })) << name << " shown here in the tree";
  }
  // The sound is turned on as the operator does it: the pane selected, then
  // the sound button.
  CVideoManagerDlg* grid = dlg_->m_pVideoManagerDlg;
  CVideoWnd* yardPane = grid->Pane(paneOf.at("Yard"));
  grid->SetSelectWnd(paneOf.at("Yard"));
  const bool soundOn = grid->OnOpenSound() == 0 && yardPane->IsSoundOn();

  server.peer.Kill();
  ASSERT_TRUE(
      WaitFor([&] { return Shown(0).empty() && Shown(1).empty() && Shown(2).empty() && Shown(3).empty(); }, 30000));
  ASSERT_TRUE(server.peer.Restart()) << server.peer.Output();
  ASSERT_TRUE(WaitFor([&] { return Plays(0) && Plays(1) && Plays(2) && Plays(3); }, 180000))
      << "the four cameras play again";
  for (const char* name : kCameras) EXPECT_NE(Device(name), nullptr) << name << " listed again";
  for (const char* name : kCameras) EXPECT_EQ(Shown(paneOf.at(name)), name) << "in the pane that showed it";
  EXPECT_TRUE(WaitFor(everyPaneShowsItsCamera, 30000)) << "each pane with its own camera's picture";
  if (soundOn) {
    EXPECT_TRUE(yardPane->IsSoundOn()) << "the sound that was on is on again";
    EXPECT_TRUE(grid->IsSoundOpen()) << "and the sound button shows it";
    for (int i : {0, 1, 2, 3}) EXPECT_EQ(grid->Pane(i)->IsSoundOn(), i == paneOf.at("Yard")) << "one sound, pane " << i;
  }
  for (const char* name : kCameras) EXPECT_TRUE(WaitFor([&] { return Image(name) == kImgOnlineWatched; })) << name;

  // PTZ in Door's pane moves Door, and no other camera at the address.
  CVideoWnd* doorPane = dlg_->m_pVideoManagerDlg->Pane(paneOf.at("Door"));
  EXPECT_EQ(doorPane->SetRelayPtzDirection(1, 5, 6), 0);
  EXPECT_NE(server.cameras[2]->Take("PTZ ", 20.0), "") << "Door moves";
  for (const int other : {0, 1, 3}) EXPECT_EQ(server.cameras[other]->Command("count PTZ "), "OK 0") << kCameras[other];
}

// Motion at two of the server's cameras: two rows, each naming its camera as
// the server names it (and the server), two log files under the server's MAC
// and the camera's name, and only those two items blink.
TEST_F(RelayCamerasApartPairTest, AlarmsOfTwoCamerasAreListedAndLoggedEachUnderItsName) {
  Server server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, {}));
  for (auto& camera : server.cameras) ASSERT_NE(camera->Take("LOGIN admin ok", 30), "");
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor(AllOnline, 60000)) << "the four cameras online in the viewer's list";
  ASSERT_EQ(dlg.ToggleSoundSwitch(), 1);

  ASSERT_EQ(server.cameras[1]->Command("alarm 2026 1 5 0 10 30 0 14 0"), "OK 1");  // Yard
  ASSERT_EQ(server.cameras[3]->Command("alarm 2026 1 5 0 10 31 0 14 0"), "OK 1");  // Hall
  CSortListCtrl* panel = dlg.m_pAlarmListDlg->GetList();
  auto rows = [&] {
    std::vector<std::string> names;
    for (int row = 0; row < panel->GetItemCount(); ++row) {
      if (panel->GetItemText(row, 1) == "Motion Detect") names.push_back(panel->GetItemText(row, 0));
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  ASSERT_TRUE(WaitFor([&] { return rows().size() == 2u; }, 30000));
  EXPECT_EQ(rows(), (std::vector<std::string>{"Hall (Vemo A)", "Yard (Vemo A)"}));
  EXPECT_EQ(Device("Yard")->bAlarmFlag, 1);
  EXPECT_EQ(Device("Hall")->bAlarmFlag, 1);
  EXPECT_EQ(Device("Gate")->bAlarmFlag, 0);
  EXPECT_EQ(Device("Door")->bAlarmFlag, 0);

  CSearchAlarmDlg* search = dlg.m_pSearchAlarmDlg;
  qobject_cast<QDateTimeEdit*>(search->GetDlgItem(CSearchAlarmDlg::IDC_START))
      ->setDateTime(QDateTime(QDate(2026, 1, 5), QTime(0, 0)));
  for (const char* name : {"Yard", "Hall"}) {
    search->SetRemoteDevice(Device(name));
    const std::string logName = std::string(VemoPeer::kMac) + "_" + name;
    EXPECT_EQ(search->DeviceText(), logName);
    auto found = [&] {
      search->OnBnClickedQuery();
      if (!WaitFor([&] { return !search->Querying(); })) return false;
      return search->Results().size() == 1u && std::string(search->Results()[0].DevName) == logName;
    };
    EXPECT_TRUE(WaitFor(found, 20000)) << name << ": its own log, written within the log worker's ten seconds";
  }
}

// Files of two cameras in the server's record tree: a search by file for a
// camera lists that camera's files, also when the camera was chosen while the
// time view was shown.
TEST_F(RelayCamerasApartPairTest, ASearchByFileListsTheChosenCamerasOwnFiles) {
  Server server;
  const H264Clip clip = MakeH264Clip(folder_.File(""), 2, 352, 288, 25);
  ASSERT_FALSE(clip.frames.empty());
  for (const char* name : {"Gate", "Yard"}) {
    const std::string day = server.peer.DriveD() + "/Record/" + name + "/Local/Schedule/2026/12/10/";
    fs::create_directories(day);
    ASSERT_TRUE(WriteRecorderFile(clip, day + (std::string(name) == "Gate" ? "080000-av1.avi" : "090000-av1.avi")));
  }
  ASSERT_NO_FATAL_FAILURE(StartServer(server, {}));
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor(AllOnline, 60000));
  CSearchRecDlg* page = dlg.m_pSearchRecDlg;
  ASSERT_NE(page, nullptr);
  auto search = [&] {
    for (int id : {CSearchRecDlg::IDC_FROM, CSearchRecDlg::IDC_TO}) {
      qobject_cast<QDateTimeEdit*>(page->GetDlgItem(id))
          ->setDateTime(QDateTime(QDate(2026, 12, 10), id == CSearchRecDlg::IDC_FROM ? QTime(7, 0) : QTime(9, 59)));
    }
    qobject_cast<QComboBox*>(page->GetDlgItem(CSearchRecDlg::IDC_MEDIA_TYPE))->setCurrentIndex(1);
    page->OnBnClickedBtnSearch();
    std::vector<std::string> paths;
    // The rows of the last answer (a new device empties the list first).
    if (!WaitFor([&] { return page->GetResultList()->GetItemCount() > 0; }, 20000)) return paths;
    for (const RecFileItem& item : page->GetResults()) paths.push_back(item.strFilePath);
    return paths;
  };
  ASSERT_TRUE(page->SearchVssRecByDate(Device("Gate")));
  EXPECT_EQ(search(), (std::vector<std::string>{"D:\\Record\\Gate\\Local\\Schedule\\2026\\12\\10\\080000-av1.avi"}));
  page->OnBnClickedBtnTimeMode();
  ASSERT_TRUE(page->SearchVssRecByDate(Device("Yard")));
  page->OnBnClickedBtnFileMode();
  EXPECT_EQ(page->GetSearchVssDevice().DevName, std::string("Yard"));
  EXPECT_EQ(search(), (std::vector<std::string>{"D:\\Record\\Yard\\Local\\Schedule\\2026\\12\\10\\090000-av1.avi"}));
}

// The server forwards two videos at most when it is back: two of the four
// panes play again, the other two are free and say why. With its limit raised,
// a refused camera asked for in another pane plays there, and its old pane
// stays as the operator left it.
TEST_F(RelayCamerasApartPairTest, PanesTheServerRefusesAreFreedAndSayWhy) {
  Server server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, {"red", "green", "blue", "white"}));
  maintimers::SetDivisor(5);
  Open();
  ASSERT_TRUE(WaitFor(AllOnline, 60000)) << "the four cameras online in the viewer's list";
  for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(PlayIn(kCameras[i], i));

  server.peer.Options().forwardedVideos = 2;
  server.peer.Stop();
  ASSERT_TRUE(
      WaitFor([&] { return Shown(0).empty() && Shown(1).empty() && Shown(2).empty() && Shown(3).empty(); }, 30000));
  ASSERT_TRUE(server.peer.Restart()) << server.peer.Output();
  std::vector<int> refused;
  auto settled = [&] {
    refused.clear();
    int playing = 0;
    for (int i = 0; i < 4; ++i) {
      if (Plays(i)) ++playing;
      if (!Shown(i).empty() || Notice(i).empty()) continue;
      refused.push_back(i);
    }
    return playing == 2 && refused.size() == 2u;
  };
  ASSERT_TRUE(WaitFor(settled, 180000)) << "two panes play again, two say why not";
  for (const int pane : refused) {
    EXPECT_EQ(Notice(pane), "The relay server Vemo A refused the video of " + std::string(kCameras[pane]) +
                                ": it forwards as many videos as its settings allow.");
  }

  // The limit raised: the two shown come back, a refused one goes where it is dropped.
  const std::string dropped = kCameras[refused[0]];
  server.peer.Options().forwardedVideos = 16;
  server.peer.Stop();
  ASSERT_TRUE(server.peer.Restart()) << server.peer.Output();
  ASSERT_TRUE(WaitFor(
      [&] {
        int playing = 0;
        for (int i = 0; i < 4; ++i) playing += Plays(i) ? 1 : 0;
        return playing == 2 && Device(dropped) != nullptr && Device(dropped)->nState == 1;
      },
      180000));
  auto panes = [&] {
    std::string text;
    for (int i = 0; i < 9; ++i) text += std::to_string(i) + "=" + Shown(i) + "[" + Notice(i) + "] ";
    return text;
  };
  ASSERT_NO_FATAL_FAILURE(PlayIn(dropped, 5)) << panes();
  EXPECT_EQ(Shown(5), dropped);
  EXPECT_EQ(Shown(refused[0]), "") << "not in the pane that waited for it";
  EXPECT_EQ(Shown(refused[1]), "");
}

// A camera renamed at the server while its video was shown here: when the
// server is back, its pane says that the server no longer lists it, and the
// other cameras play again in theirs.
TEST_F(RelayCamerasApartPairTest, ACameraRenamedAtTheServerIsSaidInItsPane) {
  Server server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, {"red", "green"}));
  maintimers::SetDivisor(5);
  Open();
  ASSERT_TRUE(WaitFor(AllOnline, 60000));
  ASSERT_NO_FATAL_FAILURE(PlayIn("Gate", 0));
  ASSERT_NO_FATAL_FAILURE(PlayIn("Yard", 1));

  server.peer.Options().cameras[0].name = "Yard North";
  server.peer.Stop();
  ASSERT_TRUE(WaitFor([&] { return Shown(0).empty() && Shown(1).empty(); }, 30000));
  ASSERT_TRUE(server.peer.Restart()) << server.peer.Output();
  ASSERT_TRUE(WaitFor([&] { return Plays(0); }, 180000)) << "Gate plays again";
  EXPECT_TRUE(WaitFor([&] { return !Notice(1).empty(); }, 30000));
  EXPECT_EQ(Notice(1), "The relay server Vemo A no longer lists Yard: the camera was renamed or removed there.");
  EXPECT_EQ(Shown(1), "");
  EXPECT_NE(Item("Yard North"), nullptr) << "the new name is in the tree";
}
