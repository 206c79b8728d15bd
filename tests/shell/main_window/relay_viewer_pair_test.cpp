// Two instances: this test's main window (A) views the camera of a second
// Vemo program (B) through the relay. B's camera is a fake device with a
// stream of the RTSP test server; A lists B in "VssInfo.xml".
//
// What A sees: B's camera in its device tree, playing in a pane after a
// double click; recording while B's schedule records it; played again after
// A's own restart; offline with its pane stopped when the camera goes away at
// B; the server gone, with its message, when B ends.
#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include <QDateTimeEdit>
#include "alarm_map_wall/alarm/alarm_list_dlg.h"
#include "alarm_map_wall/alarm/alarm_record.h"
#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"
#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "core/devices/dev_state_image.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/text/fixed_text.h"
#include "fake_device_process.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/streams/relay_video_player.h"
#include "pelk/pelk_client.h"
#include "pelk/pelk_engine.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/windows/window_text.h"
#include "relay/login/relay_former_names.h"
#include "relay/login/vss_info.h"
#include "relay/pair/vemo_peer.h"
#include "rtsp_test_server.h"
#include "shell/dev_records.h"
#include "shell/device_tree/dev_tree.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/relay_viewer_window_fixture.h"
#include "tessaly/tessaly_ctrl.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

// B's clock at its start, whatever the time of day: B's recording schedules
// are set by it, and neither they nor the test run past B's midnight.
constexpr int kBsClock = 12 * 3600;

class RelayViewerPairTest : public RelayViewerWindowTest {
 protected:
  // B's camera as A keeps it, or null.
  static RelayDevice* Gate() {
    for (Vemo2Node& server : g_lstVssInfo) {
      for (RelayDevice& device : server.lstRelayDevice) {
        if (std::string(device.DevName) == "Gate") return &device;
      }
    }
    return nullptr;
  }
  static int GateState() {
    const RelayDevice* gate = Gate();
    return gate != nullptr ? gate->nState : -1;
  }
  // The camera's item in A's device list panel, or null.
  QTreeWidgetItem* GateItem() {
    QTreeWidget* tree = dlg_->m_pDeviceListDlg->GetTree();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      if ((*it)->text(0) == "Gate" && CDevTree::ItemKind(*it) == DevTreeData::kRelayDevice) return *it;
    }
    return nullptr;
  }
  // The image of B's own item in A's device list panel, or -1.
  int ServerImage() {
    for (QTreeWidgetItemIterator it(dlg_->m_pDeviceListDlg->GetTree()); *it; ++it) {
      if ((*it)->text(0) == "Vemo B") return CDevTree::ItemImage(*it);
    }
    return -1;
  }
  int GateImage() {
    QTreeWidgetItem* item = GateItem();
    return item != nullptr ? CDevTree::ItemImage(item) : -1;
  }
  // The main-grid pane that shows B's camera, or null.
  CVideoWnd* GatePane() {
    for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
      CVideoWnd* pane = dlg_->m_pVideoManagerDlg->Pane(i);
      if (pane != nullptr && pane->IsRelaying() && std::string(pane->RelayDev().DevName) == "Gate") return pane;
    }
    return nullptr;
  }
  bool GatePlays() {
    CVideoWnd* pane = GatePane();
    return pane != nullptr && pane->RelayPlayer() != nullptr && pane->RelayPlayer()->FramesFed() > 10;
  }
  void WriteViewerConfig(int relayPort) {
    const std::string vss =
        "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<VssList>\n<Vemo2Node DevName=\"Vemo B\" "
        "IPAddr=\"127.0.0.1\" LoginName=\"admin\" Password=\"" +
        std::string(VemoPeer::kDigest) + "\" nPort=\"" + std::to_string(relayPort) + "\" />\n</VssList>\n";
    fileapi::WriteWhole(folder_.File("Config/VssInfo.xml"), vss.data(), vss.size());
    const std::string empty = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevList>\n</DevList>";
    fileapi::WriteWhole(folder_.File("Config/RemoteDevInfo.xml"), empty.data(), empty.size());
  }
  // B with its camera "Gate": a fake device whose stream comes from the RTSP
  // test server. Members end in reverse: B first, then its camera.
  struct StreamingPeer {
    RtspTestServer rtsp;
    std::unique_ptr<FakeDeviceProcess> device;
    VemoPeer peer;
  };
  static void StartStreamingPeer(StreamingPeer& b, VemoPeerOptions options = {}) {
    ASSERT_TRUE(b.rtsp.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", 0, true));
    b.device = std::make_unique<FakeDeviceProcess>(0, QStringList{"--user", "admin", "--password", "secret"});
    ASSERT_TRUE(b.device->Ready());
    options.rtspPort = b.rtsp.Port();
    // B's forwarding page starts its saved server 10 s after B's start.
    ASSERT_TRUE(b.peer.Start(b.device->Port(), options)) << b.peer.Output();
  }
  // A double click on B's camera in A's device list plays it in a pane.
  void DoubleClickGate() {
    CDeviceListDlg* panel = dlg_->m_pDeviceListDlg;
    QTreeWidget* tree = panel->GetTree();
    tree->scrollToItem(GateItem());
    panel->OnDblclkDevTree(tree->visualItemRect(GateItem()).center());
    ASSERT_TRUE(WaitFor([&] { return GatePlays(); }, 30000)) << "B's camera plays in A's pane";
  }
  std::string RemoteDevInfo() {
    std::string text;
    fileapi::ReadWhole(folder_.File("Config/RemoteDevInfo.xml"), text);
    return text;
  }
};

TEST_F(RelayViewerPairTest, AViewerFollowsThePeersCameraThroughTheRelay) {
  VemoPeerOptions options;
  // B records its camera for 20 s, a minute after it starts: by then A shows it.
  options.clockAt = kBsClock;
  options.recordFrom = kBsClock + 60;
  options.recordSeconds = 20;
  StreamingPeer b;
  ASSERT_NO_FATAL_FAILURE(StartStreamingPeer(b, options));
  VemoPeer& peer = b.peer;

  WriteViewerConfig(peer.Port());
  maintimers::SetDivisor(5);
  Open();
  ASSERT_TRUE(WaitFor([&] { return GateState() == 1; }, 30000)) << "B's camera online in A's list";
  EXPECT_TRUE(WaitFor([&] { return GateImage() == kImgOnline; }));
  ASSERT_EQ(GateState(), 1) << "the recording began before A saw the camera (a slow machine)";

  // A double click on the item plays it in a pane.
  ASSERT_NO_FATAL_FAILURE(DoubleClickGate());
  EXPECT_EQ(GateState(), 2);
  EXPECT_TRUE(WaitFor([&] { return GateImage() == kImgOnlineWatched; }));

  // B's schedule records the camera: A's item shows it recording, then shown again.
  ASSERT_TRUE(WaitFor([&] { return GateState() == 4; }, 90000)) << peer.Log();
  EXPECT_TRUE(WaitFor([&] { return GateImage() == kImgOnlineWatchedRecording; }));
  ASSERT_TRUE(WaitFor([&] { return GateState() == 2; }, 60000));
  EXPECT_TRUE(GatePlays());

  // A ends while the camera plays, and plays it again after its next start.
  Exit();
  EXPECT_NE(RemoteDevInfo().find("DevName=\"Gate\""), std::string::npos) << RemoteDevInfo();
  EXPECT_NE(RemoteDevInfo().find("Mac=\"" + std::string(VemoPeer::kMac) + "\""), std::string::npos);
  g_lstVssInfo.clear();
  CVistarelDlg& again = Open();
  ASSERT_TRUE(WaitFor([&] { return GatePlays(); }, 30000)) << "played again after A's restart";

  // The camera goes away at B: A's item shows it offline and its pane stops.
  b.device->Kill();
  ASSERT_TRUE(WaitFor([&] { return GateState() == 0; }, 30000));
  EXPECT_TRUE(WaitFor([&] { return GatePane() == nullptr; }));
  EXPECT_TRUE(WaitFor([&] { return GateImage() == kImgOffline; }));

  // B ends, asked to (as at a shutdown): A says B was stopped and keeps the
  // server, offline, without its devices. (A killed B is said otherwise:
  // AKilledAndRestartedServer...)
  peer.Stop();
  ASSERT_TRUE(WaitFor([&] { return g_lstVssInfo.size() == 1 && !g_lstVssInfo.front().IsOnline(); }, 30000));
  EXPECT_EQ(GateItem(), nullptr);
  CResMsgDlg* box = again.m_pResMsgDlg;
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(GetWindowTextW(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)), "The relay server Vemo B was stopped.");
}

// B's NVR tells its channels and their states: B adds the channel records and
// tells its peers, A lists the channels and shows each channel's state; when
// the NVR has fewer channels, A's list loses the others.
TEST_F(RelayViewerPairTest, AnNvrsChannelsAndTheirStatesReachTheViewer) {
  auto device = std::make_unique<FakeDeviceProcess>(0, QStringList{"--user", "admin", "--password", "secret"});
  ASSERT_TRUE(device->Ready());
  VemoPeerOptions options;
  options.nvr = true;
  VemoPeer peer;
  ASSERT_TRUE(peer.Start(device->Port(), options)) << peer.Output();
  ASSERT_NE(device->Take("LOGIN admin ok", 30), "");  // B's NVR is logged in

  WriteViewerConfig(peer.Port());
  Open();
  auto channels = [&] {
    std::vector<std::string> listed;
    for (const Vemo2Node& server : g_lstVssInfo) {
      for (const RelayDevice& dev : server.lstRelayDevice) {
        if (dev.nType == 4) listed.push_back(std::string(dev.DevName) + "=" + std::to_string(dev.nState));
      }
    }
    return listed;
  };
  ASSERT_TRUE(WaitFor([&] { return channels().size() == 1u; }, 30000)) << "B's NVR in A's list";

  ASSERT_EQ(device->Command("status 26 3"), "OK 1");  // three channels
  ASSERT_TRUE(WaitFor([&] { return channels().size() == 4u; }, 30000)) << "the new list reaches A";
  // The NVR's own item came online at B with its channels: B reports no state
  // of an NVR's own, so A has it from the new list.
  EXPECT_EQ(channels(), (std::vector<std::string>{"Nvr=1", "Channel-1=1", "Channel-2=1", "Channel-3=1"}));
  // Each channel record has a connection of its own to the NVR; a state text
  // reaches every one of them.
  ASSERT_TRUE(WaitFor([&] { return std::stoi(device->Command("count LOGIN admin ok").substr(3)) == 3; }, 30000));
  EXPECT_EQ(device->Command("status 27 010"), "OK 4");
  ASSERT_TRUE(WaitFor(
      [&] {
        return channels() == std::vector<std::string>{"Nvr=1", "Channel-1=0", "Channel-2=1", "Channel-3=0"};
      },
      30000))
      << "channel states";
  auto image = [&](const char* name) {
    for (QTreeWidgetItemIterator it(dlg_->m_pDeviceListDlg->GetTree()); *it; ++it) {
      if ((*it)->text(0) == name && CDevTree::ItemKind(*it) == DevTreeData::kRelayDevice)
        return CDevTree::ItemImage(*it);
    }
    return -1;
  };
  EXPECT_TRUE(WaitFor([&] { return image("Channel-1") == kImgOffline && image("Channel-2") == kImgOnline; }));

  ASSERT_EQ(device->Command("status 26 1"), "OK 4");  // one channel left
  ASSERT_TRUE(WaitFor([&] { return channels().size() == 2u; }, 30000));
  // Channel 1 stays as its state text left it, though the count came on its
  // connection too.
  EXPECT_EQ(channels(), (std::vector<std::string>{"Nvr=1", "Channel-1=0"}));
}

// A second viewer asks for B's camera while A's pane plays it: B pulls the
// camera once, both get its frames, and when the second one goes A's pane
// plays on.
TEST_F(RelayViewerPairTest, TwoViewersWatchBsCameraAtOnce) {
  StreamingPeer b;
  ASSERT_NO_FATAL_FAILURE(StartStreamingPeer(b));
  VemoPeer& peer = b.peer;
  WriteViewerConfig(peer.Port());
  Open();
  ASSERT_TRUE(WaitFor([&] { return GateState() == 1; }, 30000)) << "B's camera online in A's list";
  ASSERT_NO_FATAL_FAILURE(DoubleClickGate());
  const RelayDevice gate = *Gate();

  // The second viewer: a relay instance of its own in this process.
  TempFolder secondFolder;
  pelk::EngineOptions secondOptions;
  secondOptions.configFolder = secondFolder.Path();
  pelk::Engine second(secondOptions);
  const LONG login = second.client().Login("127.0.0.1", peer.Port(), VemoPeer::kUser, VemoPeer::kDigest);
  ASSERT_NE(login, 0);
  const std::string key = FormatDeviceKey(gate.MACAddr, gate.IPAddr);
  // It names the camera as every viewer does: by its name's tag.
  const DWORD channel = Pelk_ChannelWord(gate.nType, gate.DevName);
  std::atomic<int> frames{0};
  second.RealData().Register(
      key, static_cast<DWORD>(gate.nStream), channel,
      [](LONG, DWORD, DWORD, LONG, const BYTE*, LONG, const RelayFrameInfo*, void* context) -> LONG {
        ++*static_cast<std::atomic<int>*>(context);
        return 1;
      },
      &frames);
  ASSERT_EQ(second.client().InviteDeviceVideo(login, key.c_str(), gate.nStream, static_cast<LONG>(channel)), 0);
  ASSERT_TRUE(WaitFor([&] { return frames > 25; }, 30000)) << "the second viewer gets B's frames";
  const long fed = GatePane()->RelayPlayer()->FramesFed();
  EXPECT_TRUE(WaitFor([&] { return GatePane()->RelayPlayer()->FramesFed() > fed + 25; })) << "A's pane still plays";
  const std::string log = peer.Log();
  size_t opened = 0;
  for (size_t at = log.find("OpenRelayLiveVideo(): open stream"); at != std::string::npos;
       at = log.find("OpenRelayLiveVideo(): open stream", at + 1)) {
    ++opened;
  }
  EXPECT_EQ(opened, 1u) << "B pulls its camera once for both";

  second.RealData().Unregister(key, static_cast<DWORD>(gate.nStream), channel);
  second.client().LogOut(login);
  const long after = GatePane()->RelayPlayer()->FramesFed();
  EXPECT_TRUE(WaitFor([&] { return GatePane()->RelayPlayer()->FramesFed() > after + 25; }))
      << "A's pane plays on after the second viewer left";
}

// B is killed while A plays its camera, then starts again (same port, same
// key): A keeps B offline in its tree, logs in again by itself, lists B's
// camera again and plays it in the pane that showed it, without a click, also
// when B records the camera (a recording camera is online too); the message
// of B's disconnection goes once B is back. A's log says the end of the
// connection once, with its reason, over the whole time B is down.
TEST_F(RelayViewerPairTest, AKilledAndRestartedServerIsLoggedInToAgainAndItsPanePlaysAgain) {
  for (const bool records : {false, true}) {
    SCOPED_TRACE(records ? "B records the camera" : "B does not record the camera");
    VemoPeerOptions options;
    options.clockAt = kBsClock;
    if (records) {
      options.recordFrom = 0;  // from midnight to the end of the test
      options.recordSeconds = kBsClock + 600;
    }
    StreamingPeer b;
    ASSERT_NO_FATAL_FAILURE(StartStreamingPeer(b, options));
    VemoPeer& peer = b.peer;
    WriteViewerConfig(peer.Port());
    maintimers::SetDivisor(5);
    CVistarelDlg& a = Open();
    const int listed = records ? 3 : 1;
    ASSERT_TRUE(WaitFor([&] { return GateState() == listed; }, 60000)) << "B's camera online in A's list";
    CVideoManagerDlg* grid = a.m_pVideoManagerDlg;
    grid->SetSelectWnd(2);
    ASSERT_NO_FATAL_FAILURE(DoubleClickGate());
    ASSERT_EQ(GatePane(), grid->Pane(2));

    const std::string log = folder_.File("clientlog.txt");
    CloseLogFile();
    std::filesystem::remove(log);
    ASSERT_EQ(OpenLogFile(paths::FromNativePath(log).c_str()), 0);
    peer.Kill();
    ASSERT_TRUE(WaitFor([&] { return GatePane() == nullptr && !g_lstVssInfo.front().IsOnline(); }, 30000));
    EXPECT_EQ(g_lstVssInfo.size(), 1u) << "kept, offline";
    EXPECT_EQ(GateItem(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return ServerImage() == kImgOffline; })) << "the tree shows B offline";
    CResMsgDlg* box = a.m_pResMsgDlg;
    const QString gone = "The Vemo with the remote:Vemo B abnormal disconnect";
    EXPECT_TRUE(box->isVisible() && GetWindowTextW(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)) == gone);

    ASSERT_TRUE(peer.Restart()) << peer.Output();
    const auto up = std::chrono::steady_clock::now();
    // The waits between A's tries grow to 60 s at most: within 70 s of B being
    // up A is in again; the limit here leaves a loaded machine its time.
    ASSERT_TRUE(WaitFor([&] { return GatePlays(); }, 180000)) << "B's camera plays again in A";
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - up);
    std::printf("B's camera played again in A %lld s after B was up\n", static_cast<long long>(took.count()));
    RecordProperty(records ? "replay_recording_after_restart_s" : "replay_after_restart_s",
                   static_cast<int>(took.count()));
    EXPECT_EQ(GatePane(), grid->Pane(2)) << "in the pane that showed it";
    EXPECT_NE(GateItem(), nullptr);
    EXPECT_EQ(GateState(), records ? 4 : 2);
    EXPECT_FALSE(box->isVisible() && GetWindowTextW(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)) == gone)
        << "the disconnection is no longer said";
    CloseLogFile();
    // The lines of the end (the tries to log in again say their own ends).
    std::vector<std::string> ends;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
      if (line.find("ended") != std::string::npos && line.find("login failed") == std::string::npos) {
        ends.push_back(line);
      }
    }
    ASSERT_EQ(ends.size(), 1u) << ::testing::PrintToString(ends);
    EXPECT_NE(
        ends[0].find("relay connection to 127.0.0.1:" + std::to_string(peer.Port()) + " ended: closed by the peer"),
        std::string::npos)
        << ends[0];
    dlg_.reset();
    g_lstVssInfo.clear();
  }
}

// An alarm of B's camera travels through the relay, while A has a camera of
// its own of the same name at the same address: A still lists B's camera (the
// address hides nothing of B's), lists B's alarm as "Gate (Vemo B)" and logs it
// under B's MAC and the camera's name, its own camera's under that name alone,
// makes B's camera's item blink while its alarm action is on, and each
// camera's alarm query lists that camera's alarms only. What an earlier version logged of B's camera under
// B's key "MAC_IP" is found with them; its log under the bare name, which
// mixed both cameras, stays with A's own camera.
TEST_F(RelayViewerPairTest, APeersAlarmAndALocalCameraOfOneNameAreListedLoggedAndFoundApart) {
  auto device = std::make_unique<FakeDeviceProcess>(0, QStringList{"--user", "admin", "--password", "secret"});
  ASSERT_TRUE(device->Ready());
  FakeDeviceProcess own(0, QStringList{"--user", "admin", "--password", "pw"});
  ASSERT_TRUE(own.Ready());
  VemoPeer peer;
  ASSERT_TRUE(peer.Start(device->Port())) << peer.Output();
  ASSERT_NE(device->Take("LOGIN admin ok", 30), "");  // B's camera is logged in
  WriteViewerConfig(peer.Port());
  g_lstDevGroupInfo = {Group("Default")};
  DevInfo gate = Dev("Gate", "Gate", 1, "Default");
  CopyFixedText(gate.DevSN, "SN-A-1");
  CopyFixedText(gate.IPAddr, "127.0.0.1");  // B's address
  CopyFixedText(gate.LoginName, "admin");
  CopyFixedText(gate.LoginPsw, "pw");
  gate.PtzPort = own.Port();
  g_lstDevInfo = {gate};
  // A's alarm log runs on the test's clock, at noon of the 5th of January.
  const int64_t now = QDateTime(QDate(2026, 1, 5), QTime(12, 0)).toSecsSinceEpoch();
  alarmClock_ = [now] { return now; };
  // Written by an earlier version the day before (within the days the panel
  // keeps), of its alarms of that day: under B's key, and under the bare name.
  const int64_t before = QDateTime(QDate(2026, 1, 4), QTime(9, 0)).toSecsSinceEpoch();
  const std::string day = "Alarm/" + AlarmDayText(now - 24 * 3600);
  const std::string earlier = "<?xml version=\"1.0\" encoding=\"gb2312\" />\n";
  const std::string byKey = earlier + "<AlarmLog DevName=\"02-00-00-00-00-0B_127.0.0.1\" DateTime=\"" +
                            std::to_string(before) + "\" Type=\"16\" AlarmInfo=\"by key\" />\n";
  const std::string byName = earlier + "<AlarmLog DevName=\"Gate\" DateTime=\"" + std::to_string(before + 1) +
                             "\" Type=\"16\" AlarmInfo=\"by name\" />\n";
  std::filesystem::create_directories(folder_.File(day));
  fileapi::WriteWhole(folder_.File(day + "/02-00-00-00-00-0B_127.0.0.1.xml"), byKey.data(), byKey.size());
  fileapi::WriteWhole(folder_.File(day + "/Gate.xml"), byName.data(), byName.size());

  CVistarelDlg& a = Open();
  ASSERT_TRUE(WaitFor([&] { return GateState() == 1; }, 30000)) << "B's camera online in A's list";
  ASSERT_TRUE(WaitFor([&] { return g_lstDevInfo.front().nOnline == 1; }, 30000)) << "A's own camera online";
  ASSERT_EQ(a.ToggleSoundSwitch(), 1);

  const std::string relayName = "02-00-00-00-00-0B_Gate";
  CSortListCtrl* panel = a.m_pAlarmListDlg->GetList();
  auto listed = [&](const std::string& name, const char* text) {
    for (int row = 0; row < panel->GetItemCount(); ++row) {
      if (panel->GetItemText(row, 0) == name && panel->GetItemText(row, 1) == text) return true;
    }
    return false;
  };
  ASSERT_EQ(device->Command("alarm 2026 1 5 0 10 30 0 14 0"), "OK 1");
  ASSERT_EQ(own.Command("alarm 2026 1 5 0 10 31 0 15 0"), "OK 1");
  ASSERT_TRUE(WaitFor([&] { return listed("Gate (Vemo B)", "Motion Detect"); }, 30000)) << "B's alarm in A's panel";
  ASSERT_TRUE(WaitFor([&] { return listed("Gate", "Alarm input high to low"); }, 30000)) << "A's own alarm";
  EXPECT_FALSE(listed("Gate", "Motion Detect"));
  EXPECT_EQ(Gate()->bAlarmFlag, 1);

  CSearchAlarmDlg* search = a.m_pSearchAlarmDlg;
  qobject_cast<QDateTimeEdit*>(search->GetDlgItem(CSearchAlarmDlg::IDC_START))
      ->setDateTime(QDateTime(QDate(2026, 1, 4), QTime(0, 0)));
  qobject_cast<QDateTimeEdit*>(search->GetDlgItem(CSearchAlarmDlg::IDC_END))
      ->setDateTime(QDateTime(QDate(2026, 1, 5), QTime(23, 59, 59)));
  // The alarms the query lists (the cameras' logins are listed too).
  auto found = [&] {
    std::set<std::string> infos;
    search->OnBnClickedQuery();
    if (!WaitFor([&] { return !search->Querying(); })) return infos;
    for (const AlarmResult& result : search->Results()) infos.insert(result.AlarmInfo);
    return infos;
  };
  search->SetRemoteDevice(Gate());
  EXPECT_EQ(search->DeviceText(), relayName);
  std::set<std::string> infos;
  EXPECT_TRUE(WaitFor([&] { return (infos = found()).count("Motion Detect") == 1; }, 20000))
      << "written within the log worker's ten seconds";
  EXPECT_EQ(infos.count("by key"), 1u);
  EXPECT_EQ(infos.count("Alarm input high to low"), 0u) << "A's own camera's alarm";
  EXPECT_EQ(infos.count("by name"), 0u) << "a log that mixed both cameras";
  // What a person sees of both: the panel's rows and B's camera's query.
  const QString shots = QString::fromStdString(programFolder_) + "screenshots/";
  QDir().mkpath(shots);
  a.m_pAlarmListDlg->grab().save(shots + "relay_alarm_panel_one_name.png");
  search->grab().save(shots + "relay_alarm_query_one_name.png");
  search->SetLocalDevice(&g_lstDevInfo.front());
  EXPECT_EQ(search->DeviceText(), "Gate");
  EXPECT_TRUE(WaitFor([&] { return (infos = found()).count("Alarm input high to low") == 1; }, 20000));
  EXPECT_EQ(infos.count("by name"), 1u);
  EXPECT_EQ(infos.count("Motion Detect"), 0u) << "B's camera's alarm";
  EXPECT_EQ(infos.count("by key"), 0u);
}

// While A is closed, B renames its camera Gate to Porch and a camera added
// there takes the name Gate. A's next start compares B's first list with the
// list it saw last: Porch is shown the alarm A logged of it as Gate and its
// own since, the new Gate its own alarm only, not the one of the camera that
// had its name before.
TEST_F(RelayViewerPairTest, ACameraRenamedWhileTheViewerWasClosedKeepsItsAlarmsAndLendsNoneToTheNextOfItsName) {
  auto first = std::make_unique<FakeDeviceProcess>(0, QStringList{"--user", "admin", "--password", "secret"});
  auto second = std::make_unique<FakeDeviceProcess>(0, QStringList{"--user", "admin", "--password", "secret"});
  ASSERT_TRUE(first->Ready() && second->Ready());
  VemoPeer peer;
  ASSERT_TRUE(peer.Start(first->Port())) << peer.Output();
  WriteViewerConfig(peer.Port());
  // An alarm of the device now, of the kind `type`, as it sends it.
  const auto raise = [](FakeDeviceProcess& device, int type) {
    const QDateTime now = QDateTime::currentDateTime();
    const std::string command = "alarm " + std::to_string(now.date().year()) + " " +
                                std::to_string(now.date().month()) + " " + std::to_string(now.date().day()) + " 0 " +
                                std::to_string(now.time().hour()) + " " + std::to_string(now.time().minute()) + " " +
                                std::to_string(now.time().second()) + " " + std::to_string(type) + " 0";
    return device.Command(command);
  };
  const auto listed = [&](const QString& name, const QString& kind) {
    CSortListCtrl* panel = dlg_->m_pAlarmListDlg->GetList();
    for (int row = 0; row < panel->GetItemCount(); ++row) {
      if (QString::fromStdString(panel->GetItemText(row, 0)) == name &&
          QString::fromStdString(panel->GetItemText(row, 1)) == kind) {
        return true;
      }
    }
    return false;
  };
  const auto named = [](const char* name) -> RelayDevice* {
    for (Vemo2Node& server : g_lstVssInfo) {
      for (RelayDevice& device : server.lstRelayDevice) {
        if (std::string(device.DevName) == name) return &device;
      }
    }
    return nullptr;
  };

  Open();
  ASSERT_TRUE(WaitFor([&] { return GateState() == 1; }, 60000)) << "B's camera online in A's list";
  ASSERT_EQ(raise(*first, 14), "OK 1");
  ASSERT_TRUE(WaitFor([&] { return listed("Gate (Vemo B)", "Motion Detect"); }, 30000));
  // A ends (its alarm log is written as it ends); B renames its camera and
  // adds another under its old name meanwhile.
  dlg_.reset();
  g_lstVssInfo.clear();
  ResetRelayFormerNames();
  peer.Stop();
  peer.Options().name = "Porch";
  peer.Options().formerName = "Gate";
  peer.Options().renamedAt = QDateTime::currentSecsSinceEpoch();
  peer.Options().cameras = {{"Gate", second->Port(), 1}};
  ASSERT_TRUE(peer.Restart()) << peer.Output();

  CVistarelDlg& a = Open();
  ASSERT_TRUE(WaitFor(
      [&] { return named("Porch") != nullptr && named("Gate") != nullptr && named("Gate")->nState == 1; }, 60000))
      << "A lists both";
  // The alarms come after the second in which A saw the change (alarms of
  // that second are the old camera's: A cannot tell them apart by time).
  const int64_t seen = QDateTime::currentSecsSinceEpoch();
  ASSERT_TRUE(WaitFor([&] { return QDateTime::currentSecsSinceEpoch() > seen; }));
  ASSERT_EQ(raise(*first, 15), "OK 1");
  ASSERT_EQ(raise(*second, 16), "OK 1");
  ASSERT_TRUE(WaitFor([&] { return listed("Porch (Vemo B)", "Alarm input high to low"); }, 30000));
  ASSERT_TRUE(WaitFor([&] { return listed("Gate (Vemo B)", "Alarm input low to high"); }, 30000));

  CSearchAlarmDlg* search = a.m_pSearchAlarmDlg;
  const QDateTime now = QDateTime::currentDateTime();
  qobject_cast<QDateTimeEdit*>(search->GetDlgItem(CSearchAlarmDlg::IDC_START))->setDateTime(now.addSecs(-3600));
  qobject_cast<QDateTimeEdit*>(search->GetDlgItem(CSearchAlarmDlg::IDC_END))->setDateTime(now.addSecs(3600));
  // The motion, IO and camera alarms each camera's query lists (their logins
  // are listed too, and left out here).
  const auto found = [&](const char* name) {
    std::multiset<std::string> kinds;
    search->SetRemoteDevice(named(name));
    search->OnBnClickedQuery();
    if (!WaitFor([&] { return !search->Querying(); })) return kinds;
    for (const AlarmResult& result : search->Results()) {
      const std::string kind = result.AlarmInfo;
      if (kind == "Motion Detect" || kind.rfind("Alarm input", 0) == 0) kinds.insert(kind);
    }
    return kinds;
  };
  const std::multiset<std::string> porch{"Motion Detect", "Alarm input high to low"};
  const std::multiset<std::string> gate{"Alarm input low to high"};
  std::multiset<std::string> kinds;
  EXPECT_TRUE(WaitFor([&] { return (kinds = found("Porch")) == porch; }, 30000))
      << "written within the log worker's ten seconds: " << ::testing::PrintToString(kinds);
  EXPECT_TRUE(WaitFor([&] { return (kinds = found("Gate")) == gate; }, 30000)) << ::testing::PrintToString(kinds);
}

// B's two cameras share B's address, as cameras behind one router do: A asks
// for each, and each pane shows that camera's own pictures (one camera's
// stream is red, the other's blue), pulled by B from that camera's own stream.
TEST_F(RelayViewerPairTest, TwoCamerasAtOneAddressEachPlayTheirOwnPictures) {
  const std::string script = std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py";
  RtspTestServer red, blue;
  ASSERT_TRUE(red.Start(script, 0, true, {"--pattern", "red"}));
  ASSERT_TRUE(blue.Start(script, 0, true, {"--pattern", "blue"}));
  FakeDeviceProcess gate(0, QStringList{"--user", "admin", "--password", "secret"});
  FakeDeviceProcess yard(0, QStringList{"--user", "admin", "--password", "secret"});
  ASSERT_TRUE(gate.Ready() && yard.Ready());
  VemoPeerOptions options;
  options.rtspPort = red.Port();
  options.yardPtzPort = yard.Port();
  options.yardRtspPort = blue.Port();
  VemoPeer peer;
  ASSERT_TRUE(peer.Start(gate.Port(), options)) << peer.Output();

  WriteViewerConfig(peer.Port());
  Open();
  auto device = [](const char* name) -> RelayDevice* {
    for (Vemo2Node& server : g_lstVssInfo) {
      for (RelayDevice& each : server.lstRelayDevice) {
        if (std::string(each.DevName) == name) return &each;
      }
    }
    return nullptr;
  };
  auto online = [&](const char* name) { return device(name) != nullptr && device(name)->nState == 1; };
  ASSERT_TRUE(WaitFor([&] { return online("Gate") && online("Yard"); }, 30000)) << "both cameras online in A";
  auto item = [&](const char* name) -> QTreeWidgetItem* {
    for (QTreeWidgetItemIterator it(dlg_->m_pDeviceListDlg->GetTree()); *it; ++it) {
      if ((*it)->text(0) == name && CDevTree::ItemKind(*it) == DevTreeData::kRelayDevice) return *it;
    }
    return nullptr;
  };
  auto pane = [&](const char* name) -> CVideoWnd* {
    for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
      CVideoWnd* each = dlg_->m_pVideoManagerDlg->Pane(i);
      if (each != nullptr && each->IsRelaying() && std::string(each->RelayDev().DevName) == name) return each;
    }
    return nullptr;
  };
  // The colour of the middle of the pane's picture, by a snapshot of its player.
  auto colour = [&](const char* name) {
    CVideoWnd* shown = pane(name);
    const std::string file = folder_.File(std::string(name) + ".jpg");
    std::filesystem::remove(file);
    if (shown == nullptr || shown->RelayPlayer() == nullptr || shown->RelayPlayer()->SnapShot(file) != 0)
      return QColor();
    const QImage picture(QString::fromStdString(file));
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
  };
  auto reddish = [](QColor c) { return c.isValid() && c.red() > 150 && c.blue() < 100; };
  auto bluish = [](QColor c) { return c.isValid() && c.blue() > 150 && c.red() < 100; };
  CDeviceListDlg* panel = dlg_->m_pDeviceListDlg;
  for (const char* name : {"Gate", "Yard"}) {
    ASSERT_NE(item(name), nullptr) << name;
    panel->GetTree()->scrollToItem(item(name));
    panel->OnDblclkDevTree(panel->GetTree()->visualItemRect(item(name)).center());
    ASSERT_TRUE(WaitFor([&] { return pane(name) != nullptr; }, 30000)) << name << " gets a pane";
  }
  EXPECT_TRUE(WaitFor([&] { return reddish(colour("Gate")); }, 30000)) << colour("Gate").name().toStdString();
  EXPECT_TRUE(WaitFor([&] { return bluish(colour("Yard")); }, 30000)) << colour("Yard").name().toStdString();
  EXPECT_NE(pane("Gate"), pane("Yard"));
}

}  // namespace
