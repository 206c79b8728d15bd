// The map's video pop-up against real peers: a click on a camera point plays
// the camera of the RTSP test server; talk goes to the fake device; closing
// the pop-up ends talk (the device hears it), sound and manual recording;
// full screen and back restore its place.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <memory>

#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "common/wait_for.h"
#include "core/message_box/res_msg_dlg.h"
#include "fake_device_process.h"
#include "gimbro/gimbro.h"
#include "live/grid/video_wnd.h"
#include "live/live_messages.h"
#include "live/streams/gimbro_events.h"
#include "maker_test_support.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "platform/windows/window_text.h"
#include "rtsp_test_server.h"
#include "tessaly/tessaly_ctrl.h"
#include "tests/live/live_view_fixture.h"
#include "tests/live/message_window.h"

namespace {

class MapVideoDlgTest : public LiveViewFixture {
 protected:
  void SetUp() override {
    stringtable::SetFolder(paths::NativePath(paths::ProgramFolder() + "Lang/"));
    ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
    LiveViewFixture::SetUp();
    // The map's files are written where a program folder has them: a save
    // that cannot write would be noted for the exit, for the whole process.
    std::filesystem::create_directories(folder_.File("MapData"));
    host_.videoFolder = paths::FromNativePath(folder_.File("Video"));
    map_ = std::make_unique<CMapDlg>(&window_);
    ASSERT_TRUE(map_->Create(CMapDlg::IDD, &window_));
    AlarmHost alarmHost;
    alarmHost.IsTalkOpen = [this] { return talkElsewhere_ ? -1 : 0; };
    alarmHost.CloseAllSound = [this] {
      ++soundsClosed_;
      return -1;
    };
    map_->SetVideoHost(alarmHost);
    map_->SetPlaceRect(QRect(0, 0, 800, 600));
    map_->show();
    map_->AddMap("Site", "/plans/site.jpg");
  }
  void TearDown() override {
    map_.reset();
    LiveViewFixture::TearDown();
    server_.Stop();
    FreeLanguageLibrary();
    stringtable::SetFolder("");
  }
  // A camera of the RTSP test server whose talk goes to the fake device.
  DevInfo& Camera(const char* name) {
    EXPECT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py", 0, false, {"--camera-audio", "pcma"}));
    DevInfo& dev = AddCamera(name, server_.Port());
    EXPECT_TRUE(device_.Ready());
    events_.SetMainWindow(events_window_.GetSafeHwnd());
    gimbro_.Advise(&events_);
    dev.GimbroId = gimbro_.AddDevice("127.0.0.1", device_.Port(), "admin", "secret");
    dev.pGimbroCtrl = &gimbro_;
    EXPECT_TRUE(WaitFor([&] {
      for (const ReceivedMessage& m : events_window_.received) {
        if (m.msg == WM_DEVSTATUSRESPONSE && m.lParam == GIMBRO_STATUS_LOGIN_OK) return true;
      }
      return false;
    }));
    return dev;
  }
  bool Plays(const DevInfo& dev) {
    return WaitFor(
        [&] {
          CVideoWnd* pane = Popup()->Pane();
          const CRtspEvents* events = pane->RenderingStream();
          const CTessalyCtrl* player = events ? (events->Player(2) ? events->Player(2) : events->Player(1)) : nullptr;
          return pane->IsWatching() && std::string(pane->WatchedDev().DevName) == dev.DevName && player &&
                 player->HasPicture();
        },
        30000);
  }
  CMapVideodlg* Popup() const { return map_->VideoDlg(); }
  void Drop(const DevInfo& dev, QPoint at) {
    const QPoint global = map_->mapToGlobal(at);
    map_->AddDevicePoint(global.x(), global.y(), &dev);
  }

  RtspTestServer server_;
  FakeDeviceProcess device_;
  MessageWindow events_window_;
  CGimbroEvents events_;
  CGimbroCtrl gimbro_;
  std::unique_ptr<CMapDlg> map_;
  bool talkElsewhere_ = false;
  int soundsClosed_ = 0;
};

TEST_F(MapVideoDlgTest, AClickedPointPlaysItsCameraAndClosingEndsTalkSoundAndRecording) {
  DevInfo& gate = Camera("Gate");
  Drop(gate, QPoint(120, 140));
  QTest::mouseClick(map_.get(), Qt::LeftButton, {}, QPoint(120, 140));
  ASSERT_TRUE(Popup()->isVisible());
  EXPECT_EQ(GetWindowTextW(Popup()), "Gate");
  EXPECT_TRUE(Popup()->Pane()->IsMapPane());
  ASSERT_TRUE(Plays(gate));
  CRtspEvents* stream = Popup()->Pane()->RenderingStream();

  // Talk waits while another pane talks; then it reaches the device.
  talkElsewhere_ = true;
  Popup()->OnPaneCommand(CMapVideodlg::ID_TALK);
  EXPECT_EQ(GetWindowTextW(Popup()->MsgDlg()->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)),
            "There is a device in speaking, please comfirm it's on stop!");
  talkElsewhere_ = false;
  Popup()->OnPaneCommand(CMapVideodlg::ID_TALK);
  EXPECT_EQ(device_.Take("TALK"), "TALK 1");
  EXPECT_FALSE(Popup()->SetSpeakStatus("Yard", 1)) << "a report for another device";
  EXPECT_TRUE(Popup()->SetSpeakStatus("Gate", 1));  // the device's answer, through the main window
  EXPECT_TRUE(Popup()->Pane()->IsTalking());

  Popup()->OnPaneCommand(CMapVideodlg::ID_SOUND);
  EXPECT_EQ(soundsClosed_, 2) << "the talk and the sound each closed the other panes' sound";
  const bool soundOn = Popup()->Pane()->IsSoundOn();
  Popup()->OnPaneCommand(CMapVideodlg::ID_MANUAL_RECORD);
  ASSERT_TRUE(Popup()->Pane()->IsManualRecording());
  const std::string recordFolder = paths::NativePath(Popup()->Pane()->ManualRecordFolder());
  // Pictures reach the file (past the file's fixed head and index room).
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto files = FilesIn(recordFolder, ".avi");
        return files.size() == 1 && std::filesystem::file_size(files[0]) > 20000;
      },
      30000));

  Popup()->OnClose();
  EXPECT_FALSE(Popup()->isVisible());
  EXPECT_EQ(device_.Take("TALK"), "TALK 0") << "the device hears the talk end";
  CVideoWnd* pane = Popup()->Pane();
  EXPECT_FALSE(pane->IsTalking());
  EXPECT_FALSE(pane->IsSoundOn());
  EXPECT_FALSE(pane->IsManualRecording());
  EXPECT_FALSE(pane->IsWatching());
  EXPECT_EQ(host_.pictures[1021], 177) << "the main toolbar's talk button off";
  if (soundOn) {
    EXPECT_EQ(host_.pictures[1022], 176) << "and its sound button";
  }
  EXPECT_EQ(gate.bWatched, 0);
  EXPECT_EQ(stream->GetStreamId(), 0) << "the stream the pop-up opened ends with it";
  const auto files = FilesIn(recordFolder, ".avi");
  ASSERT_EQ(files.size(), 1u);
  const ProbeResult probe = Ffprobe(files[0]);
  EXPECT_TRUE(probe.ok) << "the manual recording was closed whole";
  EXPECT_GT(probe.videoFrames, 0);

  // Another click plays it again; a second camera takes the pop-up's place.
  QTest::mouseClick(map_.get(), Qt::LeftButton, {}, QPoint(120, 140));
  ASSERT_TRUE(Plays(gate));
  DevInfo& yard = AddCamera("Yard", server_.Port());
  Drop(yard, QPoint(400, 200));
  QTest::mouseClick(map_.get(), Qt::LeftButton, {}, QPoint(400, 200));
  ASSERT_TRUE(Plays(yard));
  EXPECT_EQ(GetWindowTextW(Popup()), "Yard");
  EXPECT_EQ(gate.bWatched, 0);
  // "Stop" closes the pop-up: nothing is left to show in it.
  Popup()->OnPaneCommand(CMapVideodlg::ID_STOP);
  EXPECT_FALSE(Popup()->Pane()->IsWatching());
  EXPECT_FALSE(Popup()->isVisible());
}

// A double click on the pane fills the window the map is in (the pane leaves
// 30 pixels under it); another puts the pop-up back exactly; closing in full
// screen leaves it at its own size.
TEST_F(MapVideoDlgTest, FullScreenAndBackRestoreThePopUp) {
  window_.setGeometry(50, 40, 900, 700);
  QTest::mouseClick(map_.get(), Qt::LeftButton, {}, QPoint(5, 5));  // nothing there
  EXPECT_FALSE(Popup()->isVisible());
  Popup()->show();
  const QRect normal = Popup()->geometry();
  const QRect pane = Popup()->Pane()->geometry();
  QTest::mouseDClick(Popup()->Pane()->Picture(), Qt::LeftButton);
  ASSERT_TRUE(Popup()->IsFullScreen());
  EXPECT_EQ(Popup()->geometry(), window_.geometry());
  EXPECT_EQ(Popup()->Pane()->geometry(), QRect(0, 0, 900, 670));
  QTest::mouseDClick(Popup()->Pane()->Picture(), Qt::LeftButton);
  EXPECT_FALSE(Popup()->IsFullScreen());
  EXPECT_EQ(Popup()->geometry(), normal);
  EXPECT_EQ(Popup()->Pane()->geometry(), pane);
  Popup()->ToggleFullScreen();
  Popup()->OnClose();
  EXPECT_FALSE(Popup()->IsFullScreen());
  EXPECT_EQ(Popup()->geometry(), normal);

  // The keys close it where no window manager gives it a close button:
  // Escape leaves full screen, then closes; Alt+F4 closes at once.
  Popup()->show();
  Popup()->ToggleFullScreen();
  QTest::keyClick(Popup()->Pane()->Picture(), Qt::Key_Escape);
  EXPECT_FALSE(Popup()->IsFullScreen());
  EXPECT_EQ(Popup()->geometry(), normal);
  EXPECT_TRUE(Popup()->isVisible());
  QTest::keyClick(Popup()->Pane()->Picture(), Qt::Key_Escape);
  EXPECT_FALSE(Popup()->isVisible());
  Popup()->show();
  QTest::keyClick(Popup(), Qt::Key_F4, Qt::AltModifier);
  EXPECT_FALSE(Popup()->isVisible());
}

}  // namespace
