// A camera removed on the device page of a running main window while
// everything uses it: it plays in a pane, the recording thread records it, it
// is a point of a map, a TV-wall monitor shows it, and a relay peer watches
// it. Afterwards nothing of it is left anywhere.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/emap/map_store.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "common/own_network.h"
#include "common/wait_for.h"
#include "core/stores/rec_scheme.h"
#include "core/stores/user_settings.h"
#include "core/text/md5.h"
#include "fake_device_process.h"
#include "h264_clip.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/patrol/config_patrol_dlg.h"
#include "live/streams/rtsp_events.h"
#include "live/streams/stream_objects.h"
#include "maker/pelk/pelk_engine.h"
#include "maker/pelk/pelk_server.h"
#include "maker_test_support.h"
#include "pelk/pelk.h"
#include "pelk/pelk_testing.h"
#include "quick_timings.h"
#include "records/search/search_rec_dlg.h"
#include "rtsp_test_server.h"
#include "settings/devices/dev_add.h"
#include "settings/local/sys_setting_dlg.h"
#include "tessaly/tessaly_ctrl.h"
#include "tests/shell/dev_records.h"
#include "tests/shell/device_page_window_fixture.h"

namespace {

// A relay peer (tests/peers/pelk_peer.py) watching one device's live video.
class RelayWatcher {
 public:
  RelayWatcher(int port, const std::string& key, const char* digest) {
    process_.start("/usr/bin/python3", {VEMO_TEST_PEERS_DIR "/pelk_peer.py", QString::number(port), "video", "--key",
                                        QString::fromStdString(key), "--password", digest});
  }
  ~RelayWatcher() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  // Everything it printed so far.
  std::string Output() {
    output_ += process_.readAllStandardOutput().toStdString();
    return output_;
  }
  // The frames it counted (the last "FRAMES <n>").
  int Frames() {
    const std::string out = Output();
    const size_t at = out.rfind("FRAMES ");
    return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 7);
  }

 private:
  QProcess process_;
  std::string output_;
};

class DevicePageDeleteRoadTest : public DevicePageWindowTest {
 protected:
  // The camera "Porch" (a fake ONVIF camera streaming the RTSP test server)
  // and "Wall decoder" (the fake decoder), both at 127.0.0.1, in the device
  // list; "Porch" is a point of the map "Site" at (120, 90).
  struct PorchSite {
    RtspTestServer rtsp;
    std::unique_ptr<FakeOnvifCamera> camera;
    std::unique_ptr<FakeDeviceProcess> decoder;
  };
  void StartPorchSite(PorchSite& site) {
    GimbroTimingsForNewLinks() = QuickGimbroTimings();
    ASSERT_TRUE(site.rtsp.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", 0, true));
    site.camera = std::make_unique<FakeOnvifCamera>(
        0, QStringList{"--password", "pw", "--rtsp-main", QString::fromStdString(site.rtsp.Url("/h264")), "--rtsp-sub",
                       QString::fromStdString(site.rtsp.Url("/mpeg4cif"))});
    ASSERT_TRUE(site.camera->Ready());
    site.decoder = std::make_unique<FakeDeviceProcess>(0, QStringList{"--password", "secret"}, "fake_decoder.py");
    ASSERT_TRUE(site.decoder->Ready());
    DevInfo decoder = Dev("Wall decoder", "Wall decoder", 2, "Default");
    CopyFixedText(decoder.IPAddr, "127.0.0.1");
    decoder.PtzPort = site.decoder->Port();
    CopyFixedText(decoder.LoginName, "admin");
    CopyFixedText(decoder.LoginPsw, "secret");
    g_lstDevInfo = {Camera("Porch", site.rtsp.Port(), site.camera->Port(), "pw"), decoder};
    std::filesystem::create_directories(folder_.File("MapData"));
    CMapStore maps;
    maps.AddMap("Site", programFolder_ + "Resources/emap/FloorPlan.jpg", 0, "", POINT{});
    maps.PlacePoint("Site", "Porch", POINT{120, 90});
    maps.Save(folder_.Path());
  }
  // A monitor drawn on the TV wall, selected, with the decoder bound to it:
  // the place on the screen where devices are dropped on it.
  static QPoint MonitorWithDecoder(CVistarelDlg& dlg) {
    dlg.m_pPageDlg->OnBnClickedTVWall();
    CTVWallDlg& canvas = *dlg.m_pTVWallManager->GetCanvas();
    const CTVWallBoard& wall = canvas.Board();
    auto cellMid = [&](int column, int row) {
      const MonitorInfo& cell = wall.Cells().at(static_cast<size_t>(column * wall.TVWallX() + row));
      return QPoint((cell.ptBx + cell.ptEx) / 2, (cell.ptBy + cell.ptEy) / 2);
    };
    QTest::mousePress(&canvas, Qt::LeftButton, {}, cellMid(1, 1));
    QTest::mouseMove(&canvas, cellMid(2, 2));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, cellMid(2, 2));
    EXPECT_EQ(wall.Monitors().size(), 1u);
    const QPoint at = canvas.mapToGlobal(cellMid(1, 1));
    dlg.DropDevOnTVWall(at.x(), at.y(), Record("Wall decoder"));
    return at;
  }
  // The camera sent to the monitor: the decoder gets the play list.
  static void PlayOnWall(CVistarelDlg& dlg, const char* camera, FakeDeviceProcess& decoderPeer) {
    const QPoint at = MonitorWithDecoder(dlg);
    dlg.DropChannelOnTVWall(at.x(), at.y(), Record(camera));
    ASSERT_EQ(dlg.m_pTVWallManager->GetCanvas()->Board().Monitors().at(0).Status, MONITOR_PLAYING);
    ASSERT_NE(decoderPeer.Take("PLAYLIST ", 30.0), "");
  }
  // "PatrolInfo.xml" with one plan of one point (its elements besides the stay time).
  void WritePatrolPlan(const char* plan, const std::string& point) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<PatrolList><Patrol><DecodeName>" +
                             std::string(plan) + "</DecodeName><Point><StayTime>10</StayTime>" + point +
                             "</Point></Patrol></PatrolList>\n";
    fileapi::WriteWhole(folder_.File("Config/PatrolInfo.xml"), text.data(), text.size());
  }
  void TearDown() override {
    Pelk_StopTS();
    g_szCurUser[0] = '\0';
    g_szCurPassword[0] = '\0';
    DevicePageWindowTest::TearDown();
  }
};

}  // namespace

TEST_F(DevicePageDeleteRoadTest, ACameraInUseEverywhereLeavesNoTraceOfIt) {
  // The relay peer names this client by the hardware address of its network
  // adapter: the test runs in a network of its own, which has one.
  if (!InOwnNetwork()) return;
  // The camera and the decoder, the camera on a map; a scheme that records
  // the camera all day on "D:\", where it also recorded on 2024-01-05; the
  // user a relay peer logs in as.
  PorchSite site;
  ASSERT_NO_FATAL_FAILURE(StartPorchSite(site));
  FakeDeviceProcess& decoderPeer = *site.decoder;
  const DevInfo porch = g_lstDevInfo.front();
  TempFolder clipFolder;
  ASSERT_TRUE(WriteClipRecord(LocalRecordFile("Porch", 2024, 1, 5, "080000"), MakeH264Clip(clipFolder.Path(), 4), 4));
  RecSchemeInfo* plan = NewScheme("Plan", 1, TimeOfDay::FromHms(0, 0, 0), TimeOfDay::FromHms(23, 59, 59));
  plan->RecStreamType = 1;
  plan->PreRecTime = 0;
  plan->lstDev.push_back(porch);
  g_lstRecSchemeInfo.push_back(plan);
  CopyFixedText(g_szCurUser, "admin");
  Md5UpperHex("relay", g_szCurPassword);

  // The map and the record query each on an extension monitor of their own,
  // where they stay while the device page shows.
  g_nMonitorMode = 1;
  CVistarelDlg& dlg = Open(1024, 768, 2);
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));  // the device tree is up
  ASSERT_TRUE(WaitFor([&] { return Record("Porch")->nOnline == 1 && Record("Wall decoder")->nOnline == 1; }, 60000));
  auto moveToMonitor = [&](int tabId, int monitor) {  // the tab's monitor menu (right click), then the monitor
    dlg.m_pPageDlg->OnTabRButtonDown(tabId, QPoint(10, 10));
    dlg.m_pPageDlg->GetMonitorMenu()->hide();
    dlg.m_pPageDlg->GetMonitorMenu()->actions()[monitor - 1]->trigger();
  };
  moveToMonitor(1017, 1);
  moveToMonitor(1013, 2);
  ASSERT_EQ(dlg.m_pMapManagerDlg->IsActive(), 1);
  ASSERT_EQ(dlg.m_pSearchRecDlg->IsExtScreen(), 1);
  const long objectsBefore = LiveStreamObjects();
  ASSERT_GE(objectsBefore, 2);

  // Playing in a pane.
  dlg.m_pPageDlg->OnBnClickedVideo();
  ASSERT_EQ(dlg.m_pVideoManagerDlg->AddWatch(0, Record("Porch"), TRUE, FALSE, 0, 0, FALSE, FALSE), 0);
  CVideoWnd* pane = dlg.m_pVideoManagerDlg->Pane(0);
  ASSERT_TRUE(WaitFor(
      [&] {
        const CRtspEvents* events = pane->RenderingStream();
        return events != nullptr && events->Player(1) != nullptr && events->Player(1)->PicturesDecoded() > 0;
      },
      60000));
  // Recorded by the recording thread.
  ASSERT_TRUE(WaitFor([&] { return Record("Porch")->bRecording != 0 && !RecordFiles().empty(); }, 60000));
  // A point of the map.
  CMapDlg* map = dlg.m_pMapManagerDlg->m_pMapDlg;
  ASSERT_NE(map->Store().FindPoint("Porch"), nullptr);
  // Shown on a monitor of the TV wall through the decoder.
  ASSERT_NO_FATAL_FAILURE(PlayOnWall(dlg, "Porch", decoderPeer));
  const CTVWallBoard& wall = dlg.m_pTVWallManager->GetCanvas()->Board();
  // Watched by a relay peer.
  ASSERT_EQ(Pelk_StartTS("127.0.0.1", 0, 8, 8), 1);
  const std::string key = std::string(dlg.AdapterAddress()) + ":127.0.0.1";
  RelayWatcher peer(pelk::Engine::Default().server().Port(), key, g_szCurPassword);
  ASSERT_TRUE(WaitFor([&] { return peer.Frames() >= 20; }, 60000)) << peer.Output();
  // Its video pop-up open on the map.
  if (map->CurrentMap() != "Site") map->ShowMap("Site");
  QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(120, 90));
  CMapVideodlg* popup = map->VideoDlg();
  ASSERT_TRUE(popup->isVisible());
  ASSERT_TRUE(WaitFor([&] { return popup->Pane()->IsWatching() && popup->Pane()->RenderingStream() != nullptr; }));
  // Replayed by time on the record query page.
  CSearchRecDlg* records = dlg.m_pSearchRecDlg;
  QTest::mouseClick(records->GetDlgItem(CSearchRecDlg::IDC_TIME_MODE), Qt::LeftButton);
  qobject_cast<QDateTimeEdit*>(records->GetDlgItem(CSearchRecDlg::IDC_QUERY_DAY))->setDate(QDate(2024, 1, 5));
  ASSERT_NO_FATAL_FAILURE(ClickDevice(dlg, "Porch"));
  ASSERT_TRUE(WaitFor([&] { return !records->LocalSearchesUnderWay(); })) << "the day's files are found";
  DoubleClickDay(records->GetTimeBar(), 0, 7 * 3600 + 55 * 60);
  const PlaybackStatus& day = records->Slots().pb[0];
  ASSERT_TRUE(WaitFor([&] { return day.bPlaying == 1 && day.nPlayer >= 0; }));
  CPlayBackAtl* player = records->GetPlayer(day.nPlayer);
  ASSERT_TRUE(WaitFor([&] { return player->HasPicture(); }));

  // Removed on the device page: the user is told what stopped with it.
  dlg.m_pPageDlg->OnBnClickedConfig();
  CSettingDevInfoDlg* page = ShowDevicePage(dlg);
  page->DisplayDevInfo(Record("Porch"));
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
  EXPECT_EQ(PageMessage(page),
            "Remove device success!\n"
            "The decoder Wall decoder was told to stop showing Porch.\n"
            "The video of Porch on the map was closed.\n"
            "The replay of Porch on the Record Query page was stopped.\n"
            "A relay peer no longer gets the live video of Porch.");

  // The list and the file.
  EXPECT_EQ(Record("Porch"), nullptr);
  ASSERT_NE(Record("Wall decoder"), nullptr);
  EXPECT_EQ(ConfigText("DevInfo.xml").find("Porch"), std::string::npos);
  // The pane is black: nothing plays there.
  EXPECT_FALSE(pane->IsWatching());
  EXPECT_EQ(pane->RenderingStream(), nullptr);
  EXPECT_TRUE(pane->Picture()->findChildren<CTessalyCtrl*>().isEmpty());
  // The recording ended: its file is closed and plays.
  const std::vector<std::string> files = RecordFiles();
  ASSERT_FALSE(files.empty());
  EXPECT_TRUE(UnclosedRecordFiles().empty()) << UnclosedRecordFiles().front();
  for (const std::string& file : files) {
    const ProbeResult probe = Ffprobe(file);
    EXPECT_TRUE(probe.ok) << file;
    EXPECT_GT(probe.videoFrames, 0) << file;
  }
  // Its day row left the record query page, and its player stopped.
  EXPECT_EQ(records->GetTimeBar()->GetRow(0), nullptr);
  for (const PlaybackStatus& slot : records->Slots().pb) EXPECT_NE(slot.strDevName, "Porch");
  EXPECT_EQ(player->IsPlaying(), 0);
  // The map's pop-up closed.
  EXPECT_FALSE(popup->isVisible());
  EXPECT_FALSE(popup->Pane()->IsWatching());
  // Its point left the map, and the map files.
  EXPECT_EQ(map->Store().FindPoint("Porch"), nullptr);
  CMapStore saved;
  saved.Load(folder_.Path());
  EXPECT_EQ(saved.FindPoint("Porch"), nullptr);
  EXPECT_NE(saved.FindMap("Site"), nullptr);
  // The monitor shows it no more; the decoder stays bound, and while it is,
  // it can be neither removed nor changed.
  ASSERT_EQ(wall.Monitors().size(), 1u);
  EXPECT_EQ(wall.Monitors()[0].pDevice, nullptr);
  EXPECT_NE(wall.Monitors()[0].pDecoder, nullptr);
  page->DisplayDevInfo(Record("Wall decoder"));
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
  EXPECT_EQ(PageMessage(page), "The decoder is using, not allowed to modify or delete the device!");
  EXPECT_NE(Record("Wall decoder"), nullptr);
  // The relay peer was told its channel is gone, and gets no more frames.
  // The camera is named by its name's tag: other devices share its address.
  const std::string state = "STATE " + key + " " + std::to_string(Pelk_DeviceTag("Porch")) + " 0";
  EXPECT_TRUE(WaitFor([&] { return peer.Output().find(state) != std::string::npos; }, 30000)) << peer.Output();
  const int framesAfter = peer.Frames();
  WaitFor([] { return false; }, 1000);
  EXPECT_LE(peer.Frames(), framesAfter + 20) << "frames still come";
  // No stream, pump or stream object of it is left.
  EXPECT_TRUE(WaitFor(
      [&] {
        QCoreApplication::processEvents();
        return LiveStreamObjects() == objectsBefore - 2 && StreamThreadCount() == 0;
      },
      30000))
      << LiveStreamObjects() << " stream objects, " << StreamThreadCount() << " stream threads";
  Exit();
}

TEST_F(DevicePageDeleteRoadTest, ACameraGivenANewNameAddressAndPasswordComesOnlineAndPlaysAgainInItsPane) {
  GimbroTimingsForNewLinks() = QuickGimbroTimings();
  RtspTestServer rtsp;
  ASSERT_TRUE(rtsp.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", 0, true));
  const QStringList streams{"--rtsp-main", QString::fromStdString(rtsp.Url("/h264")), "--rtsp-sub",
                            QString::fromStdString(rtsp.Url("/mpeg4cif"))};
  FakeOnvifCamera before(0, QStringList{"--password", "pw"} + streams);
  FakeOnvifCamera after(0, QStringList{"--password", "new-pw"} + streams);
  ASSERT_TRUE(before.Ready());
  ASSERT_TRUE(after.Ready());
  g_lstDevInfo = {Camera("Gate", rtsp.Port(), before.Port(), "pw")};

  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return Record("Gate")->nOnline == 1; }, 60000));
  const LONG oldId = Record("Gate")->GimbroId;
  dlg.m_pPageDlg->OnBnClickedVideo();
  ASSERT_EQ(dlg.m_pVideoManagerDlg->AddWatch(0, Record("Gate"), TRUE, FALSE, 0, 0, FALSE, FALSE), 0);
  CVideoWnd* pane = dlg.m_pVideoManagerDlg->Pane(0);
  auto plays = [&] {
    const CRtspEvents* events = pane->RenderingStream();
    return pane->IsWatching() && events != nullptr && events->Player(1) != nullptr &&
           events->Player(1)->PicturesDecoded() > 0;
  };
  ASSERT_TRUE(WaitFor(plays, 60000));

  // The camera moved and was renamed: another name, address (the host's name)
  // and port, another password.
  dlg.m_pPageDlg->OnBnClickedConfig();
  CSettingDevInfoDlg* page = ShowDevicePage(dlg);
  page->DisplayDevInfo(Record("Gate"));
  Type(page, CSettingDevInfoDlg::IDC_DEV_NAME, "North gate");
  Type(page, CSettingDevInfoDlg::IDC_ADDRESS, "localhost");
  Type(page, CSettingDevInfoDlg::IDC_PTZ_PORT, QString::number(after.Port()));
  Type(page, CSettingDevInfoDlg::IDC_PASSWORD, "new-pw");
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY);
  // The host's name is looked up first; the page stays usable meanwhile.
  EXPECT_TRUE(WaitFor([&] { return PageMessage(page) == "Modify device information success!"; }, 15000))
      << PageMessage(page);
  EXPECT_EQ(Record("Gate"), nullptr);
  DevInfo* changed = Record("North gate");
  ASSERT_NE(changed, nullptr);
  EXPECT_STREQ(changed->IPAddr, "localhost");
  EXPECT_NE(changed->GimbroId, oldId);
  EXPECT_NE(ConfigText("DevInfo.xml").find("<IPAddr>localhost</IPAddr>"), std::string::npos);

  // Registered anew with the camera at its new place, and played again under
  // its new name in the pane that showed it.
  EXPECT_NE(after.Take("GetStreamUri", 30.0), "");
  ASSERT_TRUE(WaitFor([&] { return Record("North gate") != nullptr && Record("North gate")->nOnline == 1; }, 60000));
  dlg.m_pPageDlg->OnBnClickedVideo();
  EXPECT_TRUE(WaitFor(plays, 60000));
  EXPECT_STREQ(pane->WatchedDev().IPAddr, "localhost");
  EXPECT_STREQ(pane->WatchedDev().DevName, "North gate");
  Exit();
}

// A camera whose RTSP server stopped answering mid-stream (its connection
// open, nothing coming) is removed at once, twice in quick succession: no
// hang, and nothing of it is left.
TEST_F(DevicePageDeleteRoadTest, ACameraWhoseStreamStalledIsRemovedTwiceInQuickSuccession) {
  RtspTestServer rtsp;
  ASSERT_TRUE(rtsp.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py"));
  std::filesystem::create_directories(folder_.File("drives/D"));
  RecSchemeInfo* plan = NewScheme("Plan", 1, TimeOfDay::FromHms(0, 0, 0), TimeOfDay::FromHms(23, 59, 59));
  plan->RecStreamType = 1;
  plan->PreRecTime = 0;
  plan->lstDev.push_back(Dev("Yard", "Yard", 1, "Default"));
  g_lstRecSchemeInfo.push_back(plan);
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));
  const long objectsBefore = LiveStreamObjects();
  // A camera of the RTSP test server alone (nothing answers the messaging control's port).
  DevAddServices services;
  services.controls.streva = dlg.GetDevControls().streva;
  AddDeviceChannel(Camera("Yard", rtsp.Port(), 1), ChannelSteps{}, services);
  dlg.RefreshDevList();
  dlg.m_pPageDlg->OnBnClickedVideo();
  ASSERT_EQ(dlg.m_pVideoManagerDlg->AddWatch(0, Record("Yard"), TRUE, FALSE, 0, 0, FALSE, FALSE), 0);
  CVideoWnd* pane = dlg.m_pVideoManagerDlg->Pane(0);
  ASSERT_TRUE(WaitFor(
      [&] {
        const CRtspEvents* events = pane->RenderingStream();
        return events != nullptr && events->HasMediaParam() && Record("Yard")->bRecording != 0 &&
               !RecordFiles().empty();
      },
      60000));

  rtsp.Pause();
  WaitFor([] { return false; }, 1500);  // the pull waits for data that does not come
  CSettingDevInfoDlg* page = ShowDevicePage(dlg);
  page->DisplayDevInfo(Record("Yard"));
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
  EXPECT_EQ(PageMessage(page), "Remove device success!");
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_DEL);  // its message answered, the button again
  EXPECT_EQ(PageMessage(page), "The device to be removed does not exist!");

  EXPECT_EQ(Record("Yard"), nullptr);
  EXPECT_FALSE(pane->IsWatching());
  EXPECT_TRUE(WaitFor(
      [&] {
        QCoreApplication::processEvents();
        return LiveStreamObjects() == objectsBefore && StreamThreadCount() == 0;
      },
      30000))
      << LiveStreamObjects() - objectsBefore << " stream objects, " << StreamThreadCount() << " stream threads";
  EXPECT_FALSE(RecordFiles().empty());
  EXPECT_TRUE(UnclosedRecordFiles().empty()) << UnclosedRecordFiles().front();
  rtsp.Resume();
  Exit();
}

// A removed camera that the decoder's patrol shows ends the patrol, and the
// user is told; a decoder that cannot be reached any more is said to show a
// removed camera still. The wall's file forgets the cameras.
TEST_F(DevicePageDeleteRoadTest, TheUserIsToldOfTheDecodersThatShowedARemovedCamera) {
  PorchSite site;
  ASSERT_NO_FATAL_FAILURE(StartPorchSite(site));
  FakeDeviceProcess& decoderPeer = *site.decoder;
  FakeOnvifCamera gateCamera(0, QStringList{"--password", "pw"});
  ASSERT_TRUE(gateCamera.Ready());
  g_lstDevInfo.push_back(Camera("Gate", 554, gateCamera.Port(), "pw"));
  // The decoder's patrol: one point of one camera, Porch (Gate, named second, is not shown).
  WritePatrolPlan("Wall decoder", "<DispMode>0</DispMode><DevName1>Porch</DevName1><DevName2>Gate</DevName2>");
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));
  ASSERT_TRUE(WaitFor(
      [&] {
        return Record("Porch")->nOnline == 1 && Record("Wall decoder")->nOnline == 1 && Record("Gate")->nOnline == 1;
      },
      60000));
  const QPoint monitor = MonitorWithDecoder(dlg);
  const CTVWallBoard& wall = dlg.m_pTVWallManager->GetCanvas()->Board();
  ASSERT_EQ(dlg.m_pTVWallManager->Patrol(), 0);
  ASSERT_EQ(wall.Monitors().at(0).Status, MONITOR_PATROL);
  const std::string list = decoderPeer.Take("PLAYLIST ", 30.0);
  ASSERT_NE(list, "");
  ASSERT_NE(list.find(Hex("rtsp://127.0.0.1:" + std::to_string(site.rtsp.Port()))), std::string::npos) << list;

  dlg.m_pPageDlg->OnBnClickedConfig();
  CSettingDevInfoDlg* page = ShowDevicePage(dlg);
  page->DisplayDevInfo(Record("Porch"));
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
  EXPECT_EQ(PageMessage(page),
            "Remove device success!\nThe patrol of the decoder Wall decoder was stopped: it showed Porch.");
  EXPECT_NE(decoderPeer.Take("STOP ", 30.0), "");
  EXPECT_EQ(wall.Monitors().at(0).Status, MONITOR_BOUND);
  EXPECT_NE(ConfigText("TVWall.xml").find("<Status>2</Status>"), std::string::npos) << ConfigText("TVWall.xml");

  // Gate on the monitor, then the decoder is gone (as when it loses power).
  dlg.m_pPageDlg->OnBnClickedTVWall();
  dlg.DropChannelOnTVWall(monitor.x(), monitor.y(), Record("Gate"));
  ASSERT_EQ(wall.Monitors().at(0).Status, MONITOR_PLAYING);
  ASSERT_NE(decoderPeer.Take("PLAYLIST ", 30.0), "");
  decoderPeer.Kill();
  ASSERT_TRUE(WaitFor([&] { return Record("Wall decoder")->nOnline == 0; }, 30000));
  page = ShowDevicePage(dlg);
  page->DisplayDevInfo(Record("Gate"));
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
  EXPECT_EQ(PageMessage(page),
            "Remove device success!\nThe decoder Wall decoder could not be told to stop: it may still show Gate.");
  EXPECT_EQ(wall.Monitors().at(0).Status, MONITOR_BOUND);
  EXPECT_EQ(ConfigText("TVWall.xml").find("Gate"), std::string::npos) << ConfigText("TVWall.xml");
  Exit();
}

// A camera shown on a map, played by the TV wall's decoder, named by a
// grid's patrol plan and kept on its main stream is renamed on the device
// page, the form's password typed again and nothing else touched: its map
// point, its monitor (and "TVWall.xml"), the plan ("PatrolInfo.xml") and its
// stream go with it, and the decoder plays it under its new name. Then it is
// removed: the wall's file forgets it and the decoder is told to stop.
TEST_F(DevicePageDeleteRoadTest, ARenamedCameraKeepsItsMapPointWallMonitorPatrolPlanAndStream) {
  PorchSite site;
  ASSERT_NO_FATAL_FAILURE(StartPorchSite(site));  // "Porch" stored with DefRes empty: the main stream
  FakeDeviceProcess& decoderPeer = *site.decoder;
  WritePatrolPlan("Player-1", "<DevName1>Porch</DevName1>");
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return Record("Porch")->nOnline == 1 && Record("Wall decoder")->nOnline == 1; }, 60000));
  ASSERT_NO_FATAL_FAILURE(PlayOnWall(dlg, "Porch", decoderPeer));
  const CTVWallBoard& wall = dlg.m_pTVWallManager->GetCanvas()->Board();

  // Only a new name (the password typed again, as the form asks).
  dlg.m_pPageDlg->OnBnClickedConfig();
  CSettingDevInfoDlg* page = ShowDevicePage(dlg);
  page->DisplayDevInfo(Record("Porch"));
  EXPECT_EQ(qobject_cast<QComboBox*>(page->GetDlgItem(CSettingDevInfoDlg::IDC_STREAM))->currentIndex(), 1)
      << "the form shows the stored main stream";
  Type(page, CSettingDevInfoDlg::IDC_DEV_NAME, "Back porch");
  Type(page, CSettingDevInfoDlg::IDC_PASSWORD, "pw");
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY);
  EXPECT_EQ(PageMessage(page), "Modify device information success!");
  DevInfo* renamed = Record("Back porch");
  ASSERT_NE(renamed, nullptr);
  EXPECT_STREQ(renamed->DefRes, "") << "still the main stream";
  // The map point, in the window and in its file, at its place.
  CMapDlg* map = dlg.m_pMapManagerDlg->m_pMapDlg;
  EXPECT_EQ(map->Store().FindPoint("Porch"), nullptr);
  const MapDevInfo* point = map->Store().FindPoint("Back porch");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->x, 120);
  CMapStore saved;
  saved.Load(folder_.Path());
  EXPECT_NE(saved.FindPoint("Back porch"), nullptr);
  // The monitor, in the canvas and in its file; the decoder plays the camera as it is now.
  EXPECT_EQ(wall.Monitors()[0].Status, MONITOR_PLAYING);
  EXPECT_EQ(wall.CameraOf(wall.Monitors()[0]), renamed);
  EXPECT_NE(ConfigText("TVWall.xml").find("<DevName>Back porch</DevName>"), std::string::npos)
      << ConfigText("TVWall.xml");
  EXPECT_EQ(ConfigText("TVWall.xml").find("<DevName>Porch</DevName>"), std::string::npos);
  EXPECT_NE(decoderPeer.Take("PLAYLIST ", 30.0), "");
  // The grid's patrol plan, in the patrol settings and in its file.
  const std::vector<PatrolPlan>& plans = dlg.m_pSysSettingDlg->PatrolPage()->GetPlans();
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_STREQ(plans[0].points.at(0).DevName1, "Back porch");
  EXPECT_NE(ConfigText("PatrolInfo.xml").find("<DevName1>Back porch</DevName1>"), std::string::npos)
      << ConfigText("PatrolInfo.xml");

  // Removed: the wall's file forgets it and the decoder stops showing it.
  page->DisplayDevInfo(Record("Back porch"));
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
  EXPECT_EQ(PageMessage(page), "Remove device success!\nThe decoder Wall decoder was told to stop showing Back porch.");
  EXPECT_EQ(wall.Monitors()[0].Status, MONITOR_BOUND);
  EXPECT_EQ(ConfigText("TVWall.xml").find("Back porch"), std::string::npos) << ConfigText("TVWall.xml");
  EXPECT_NE(decoderPeer.Take("STOP ", 30.0), "");
  Exit();
}
