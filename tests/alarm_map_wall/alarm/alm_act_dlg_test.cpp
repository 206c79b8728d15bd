// The alarm linkage window against the RTSP peer: the alarmed device plays in
// its pane, rows turn black once their video shows, a double click switches
// the video or the full screen; its talk and sound buttons give way to a
// broadcast and to a talk elsewhere; closing it ends its video.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>

#include "alarm_map_wall/alarm/alm_act_dlg.h"
#include "common/wait_for.h"
#include "core/message_box/res_msg_dlg.h"
#include "fake_device_process.h"
#include "gimbro/gimbro.h"
#include "live/grid/video_wnd.h"
#include "maker_test_support.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "platform/windows/post_message.h"
#include "platform/windows/window_text.h"
#include "rtsp_test_server.h"
#include "tessaly/tessaly_ctrl.h"
#include "tests/live/live_view_fixture.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

class AlmActDlgTest : public LiveViewFixture {
 protected:
  void SetUp() override {
    stringtable::SetFolder(paths::NativePath(paths::ProgramFolder() + "Lang/"));
    ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
    LiveViewFixture::SetUp();
    AlarmHost host;
    host.IsMainMinimized = [this] { return minimized_; };
    host.IsBroadcastRunning = [this] { return broadcasting_; };
    host.IsTalkOpen = [this] { return talkElsewhere_ ? -1 : 0; };
    host.CloseAllSound = [this] {
      ++soundsClosed_;
      return -1;
    };
    dlg_ = std::make_unique<CAlmActDlg>(nullptr);
    dlg_->SetHost(host);
    ASSERT_TRUE(dlg_->Create(CAlmActDlg::IDD, nullptr));
  }
  void TearDown() override {
    dlg_.reset();
    LiveViewFixture::TearDown();
    server_.Stop();
    FreeLanguageLibrary();
    stringtable::SetFolder("");
  }
  bool Plays(const DevInfo& dev) {
    return WaitFor(
        [&] {
          CVideoWnd* pane = dlg_->Pane();
          const CRtspEvents* events = pane->RenderingStream();
          // Its own stream draws in the pane's first view, a stream a grid shows in the second.
          const CTessalyCtrl* player = events ? (events->Player(2) ? events->Player(2) : events->Player(1)) : nullptr;
          return pane->IsWatching() && std::string(pane->WatchedDev().DevName) == dev.DevName && player &&
                 player->HasPicture();
        },
        30000);
  }
  bool Red(int row) {
    const QColor colour = List().model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
    return colour == QColor(255, 0, 0);
  }
  CSortListCtrl& List() { return *dlg_->GetList(); }
  QString Button(int id) { return GetWindowTextW(dlg_->GetDlgItem(id)); }
  // The window's message, read and answered (a message stands until its OK).
  QString Notice() {
    const QString said = GetWindowTextW(dlg_->MsgDlg()->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT));
    if (dlg_->MsgDlg()->isVisible()) dlg_->MsgDlg()->OnBnClickedOk();
    return said;
  }

  RtspTestServer server_;
  std::unique_ptr<CAlmActDlg> dlg_;
  bool minimized_ = false;
  bool broadcasting_ = false;
  bool talkElsewhere_ = false;
  int soundsClosed_ = 0;
};

}  // namespace

TEST_F(AlmActDlgTest, TheAlarmedDevicePlaysAndARowTurnsBlackWhenItsVideoShows) {
  ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py"));
  DevInfo& gate = AddCamera("Gate", server_.Port());
  DevInfo& yard = AddCamera("Yard", server_.Port());
  EXPECT_EQ(GetWindowTextW(dlg_.get()), "Alarm Action");
  EXPECT_EQ(Button(CAlmActDlg::IDC_TALK), "Begin speak");
  EXPECT_EQ(Button(CAlmActDlg::IDC_SOUND), "Open sound");
  EXPECT_EQ(dlg_->Pane()->GetIndex(), CAlmActDlg::kPaneIndex);
  EXPECT_TRUE(dlg_->Pane()->IsAlarmPane());

  dlg_->AddAlarm(&gate, "Motion Detect", "10:30:00");
  ASSERT_TRUE(Plays(gate));
  EXPECT_FALSE(Red(0));
  EXPECT_EQ(List().GetItemText(0, 1), "Motion Detect");

  // Another device's alarm while the pane plays: a red row, the video stays.
  dlg_->AddAlarm(&yard, "Alarm input high to low", "10:31:00");
  EXPECT_TRUE(Red(0));
  EXPECT_EQ(std::string(dlg_->Pane()->WatchedDev().DevName), "Gate");
  dlg_->show();
  QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, List().visualRect(List().model()->index(0, 1)).center());
  ASSERT_TRUE(Plays(yard));
  EXPECT_FALSE(Red(0));
  dlg_->OnDblclkAlarmList(0);  // the device shown already: left as it is
  EXPECT_TRUE(dlg_->Pane()->IsWatching());

  for (int i = 0; i < 19; ++i) dlg_->AddAlarm(&gate, "Motion Detect", std::to_string(i).c_str());
  EXPECT_EQ(List().GetItemCount(), 20);
  EXPECT_EQ(List().GetItemText(19, 2), "10:31:00") << "the 21st alarm pushed the oldest out";

  CRtspEvents* stream = dlg_->Pane()->RenderingStream();
  ASSERT_NE(stream, nullptr);
  dlg_->OnClose();
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_FALSE(dlg_->Pane()->IsWatching());
  EXPECT_EQ(List().GetItemCount(), 20) << "the rows stay";
  EXPECT_EQ(yard.bWatched, 0);
  EXPECT_EQ(stream->GetStreamId(), 0) << "the stream the pane opened ends with it";
  EXPECT_EQ(stream->Player(1), nullptr);
}

TEST_F(AlmActDlgTest, ItComesToTheTopUnlessTheMainWindowIsMinimized) {
  minimized_ = true;
  PostMessage(dlg_->GetSafeHwnd(), CAlmActDlg::WM_ALARM_ACT_SHOW, 0, 0);
  QTest::qWait(100);
  EXPECT_FALSE(dlg_->isVisible());
  minimized_ = false;
  PostMessage(dlg_->GetSafeHwnd(), CAlmActDlg::WM_ALARM_ACT_SHOW, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return dlg_->isVisible(); }));
  EXPECT_TRUE(dlg_->windowFlags() & Qt::WindowStaysOnTopHint);
  PostMessage(dlg_->GetSafeHwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return !dlg_->isVisible(); }));
}

// A broadcast blocks both buttons with notice 1079; a talk in another pane
// with notice 443. Otherwise the other sounds close and the pane's own toggles.
TEST_F(AlmActDlgTest, TheButtonsGiveWayToABroadcastAndToATalkElsewhere) {
  ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py"));
  DevInfo& gate = AddCamera("Gate", server_.Port());
  dlg_->AddAlarm(&gate, "Motion Detect", "10:30:00");
  ASSERT_TRUE(Plays(gate));

  broadcasting_ = true;
  dlg_->OnBnClickedTalk();
  EXPECT_EQ(Notice(), "Ongoing radio, turn off and then operate");
  dlg_->MsgDlg()->hide();
  dlg_->OnBnClickedSound();
  EXPECT_EQ(Notice(), "Ongoing radio, turn off and then operate");
  broadcasting_ = false;
  talkElsewhere_ = true;
  dlg_->OnBnClickedTalk();
  EXPECT_EQ(Notice(), "There is a device in speaking, please comfirm it's on stop!");
  dlg_->OnBnClickedSound();
  EXPECT_EQ(soundsClosed_, 0);
  EXPECT_FALSE(dlg_->Pane()->IsSoundOn());

  talkElsewhere_ = false;
  dlg_->OnBnClickedSound();  // the stream has no audio: the pane's sound stays off
  EXPECT_EQ(soundsClosed_, 1);
  EXPECT_EQ(Button(CAlmActDlg::IDC_SOUND), dlg_->Pane()->IsSoundOn() ? "Close sound" : "Open sound");
  EXPECT_EQ(dlg_->GetDlgItem(CAlmActDlg::IDC_TALK)->isEnabled(), !dlg_->Pane()->IsSoundOn());

  // Talk reports for another device leave the pane alone.
  EXPECT_FALSE(dlg_->SetSpeakStatus("Yard", 1));
  EXPECT_TRUE(dlg_->SetSpeakStatus("Gate", 0));
  EXPECT_EQ(Button(CAlmActDlg::IDC_TALK), "Begin speak");
}

TEST_F(AlmActDlgTest, ADoubleClickOnThePaneSwitchesFullScreen) {
  const QRect normal = dlg_->geometry();
  const QRect pane = dlg_->Pane()->geometry();
  dlg_->show();
  QTest::mouseDClick(dlg_->Pane()->Picture(), Qt::LeftButton);
  ASSERT_TRUE(dlg_->IsFullScreen());
  EXPECT_EQ(dlg_->size(), QGuiApplication::primaryScreen()->geometry().size());
  EXPECT_EQ(dlg_->Pane()->size(), dlg_->size());
  EXPECT_FALSE(List().isVisible());
  QTest::mouseDClick(dlg_->Pane()->Picture(), Qt::LeftButton);
  EXPECT_FALSE(dlg_->IsFullScreen());
  EXPECT_EQ(dlg_->Pane()->geometry(), pane);
  EXPECT_EQ(dlg_->size(), normal.size());
  EXPECT_TRUE(List().isVisible());

  // Closed while full screen, it comes back at its own size.
  dlg_->ToggleFullScreen();
  dlg_->OnClose();
  EXPECT_FALSE(dlg_->IsFullScreen());
  EXPECT_EQ(dlg_->size(), normal.size());
}

// With no window manager to give it a close button, the keys close it: Escape
// leaves full screen first, then closes it, wherever in the window it is
// pressed (its video, its list); Alt+F4 closes it at once. Enter leaves it open.
TEST_F(AlmActDlgTest, EscapeAndAltF4CloseTheWindow) {
  for (QWidget* where : {static_cast<QWidget*>(dlg_->Pane()->Picture()), static_cast<QWidget*>(&List())}) {
    SCOPED_TRACE(where == &List() ? "in the list" : "on the video");
    dlg_->show();
    QTest::keyClick(where, Qt::Key_Return);
    EXPECT_TRUE(dlg_->isVisible());
    dlg_->ToggleFullScreen();
    QTest::keyClick(where, Qt::Key_Escape);
    EXPECT_FALSE(dlg_->IsFullScreen());
    EXPECT_TRUE(dlg_->isVisible()) << "the first Escape leaves full screen only";
    QTest::keyClick(where, Qt::Key_Escape);
    EXPECT_FALSE(dlg_->isVisible());
  }
  dlg_->show();
  QTest::keyClick(&List(), Qt::Key_F4, Qt::AltModifier);
  EXPECT_FALSE(dlg_->isVisible());
}

// A camera that a grid pane plays: the linkage pane shows it in a view of its
// own, and closing the window leaves the grid's pane playing it, watched, so
// the next alarm is shown the same way.
TEST_F(AlmActDlgTest, ACameraAGridPlaysKeepsPlayingThereAfterTheWindowCloses) {
  ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py"));
  DevInfo& gate = AddCamera("Gate", server_.Port());
  CVideoWnd grid(&window_, FALSE, FALSE);
  grid.Create(CVideoWnd::IDD, &window_);
  grid.SetWndPos(0, 0, 320, 180);
  grid.show();
  ASSERT_EQ(grid.AddWatch(&gate), 0);
  CRtspEvents* stream = grid.RenderingStream();
  ASSERT_TRUE(WaitFor([&] { return stream->Player(1) && stream->Player(1)->HasPicture(); }, 30000));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    dlg_->AddAlarm(&gate, "Motion Detect", "10:30:00");
    ASSERT_TRUE(Plays(gate));
    EXPECT_NE(stream->Player(2), nullptr) << "a view of the window's own";
    EXPECT_EQ(grid.RenderingStream(), stream) << "the grid's pane keeps its picture";
    dlg_->OnClose();
    EXPECT_EQ(stream->Player(2), nullptr);
    EXPECT_EQ(gate.bWatched, 1) << "the grid's pane still watches it";
    EXPECT_NE(stream->GetStreamId(), 0);
  }
  grid.StopWatch(TRUE);
  EXPECT_EQ(gate.bWatched, 0);
}

namespace {

// The talk and sound buttons, as the window shows them.
struct Buttons {
  const char* talk;
  bool talkEnabled;
  const char* sound;
  bool soundEnabled;
};

}  // namespace

// With a camera whose stream has sound: the pane's sound on disables the talk
// button and reads "Close sound"; a talk the device answered disables the
// sound button and reads "Stop speak"; a talk asked for and not answered yet,
// or refused, changes nothing; each off brings the first state back.
TEST_F(AlmActDlgTest, TheTalkAndSoundButtonsFollowThePanesTalkAndSoundWithAStreamWithSound) {
  ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py", 0, false, {"--camera-audio", "aac"}));
  DevInfo& gate = AddCamera("Gate", server_.Port());
  dlg_->AddAlarm(&gate, "Motion Detect", "10:30:00");
  ASSERT_TRUE(Plays(gate));
  ASSERT_TRUE(WaitFor([&] { return dlg_->Pane()->RenderingStream()->HasAudio(); }, 30000)) << "a stream with sound";
  CVideoWnd* pane = dlg_->Pane();
  const std::string key = pane->SpeakKey();
  const Buttons idle{"Begin speak", true, "Open sound", true};
  const struct {
    const char* step;
    std::function<void()> act;
    Buttons shown;
    bool soundOn;
    bool talking;
  } steps[] = {
      {"sound on", [&] { dlg_->OnBnClickedSound(); }, {"Begin speak", false, "Close sound", true}, true, false},
      {"sound off", [&] { dlg_->OnBnClickedSound(); }, idle, false, false},
      {"talk asked for", [&] { dlg_->OnBnClickedTalk(); }, idle, false, false},
      {"talk answered",
       [&] { EXPECT_TRUE(dlg_->SetSpeakStatus(key.c_str(), 1)); },
       {"Stop speak", true, "Open sound", false},
       true,
       true},
      {"talk off", [&] { dlg_->OnBnClickedTalk(); }, idle, false, false},
      {"talk asked for again", [&] { dlg_->OnBnClickedTalk(); }, idle, false, false},
      {"talk refused", [&] { EXPECT_TRUE(dlg_->SetSpeakStatus(key.c_str(), 0)); }, idle, false, false},
      {"a late answer of the refused talk", [&] { dlg_->SetSpeakStatus(key.c_str(), 1); }, idle, false, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    EXPECT_EQ(Button(CAlmActDlg::IDC_TALK), s.shown.talk);
    EXPECT_EQ(dlg_->GetDlgItem(CAlmActDlg::IDC_TALK)->isEnabled(), s.shown.talkEnabled);
    EXPECT_EQ(Button(CAlmActDlg::IDC_SOUND), s.shown.sound);
    EXPECT_EQ(dlg_->GetDlgItem(CAlmActDlg::IDC_SOUND)->isEnabled(), s.shown.soundEnabled);
    EXPECT_EQ(pane->IsTalking(), s.talking);
    EXPECT_EQ(pane->IsSoundOn() || pane->IsTalking(), s.soundOn) << "the pane's sound plays";
  }
  EXPECT_EQ(soundsClosed_, 3) << "the other panes' sounds close before this one's sound or each talk starts";
}

// Closed while its video is still starting: nothing of the stream is left,
// what the stream still delivers harms nothing, and the next alarm plays.
TEST_F(AlmActDlgTest, ClosedWhileItsVideoStarts) {
  ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py", 0, false, {"--camera-audio", "aac"}));
  DevInfo& gate = AddCamera("Gate", server_.Port());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    dlg_->AddAlarm(&gate, "Motion Detect", "10:30:00");
    dlg_->show();
    CRtspEvents* stream = dlg_->Pane()->RenderingStream();
    ASSERT_NE(stream, nullptr);
    QTest::qWait(round * 150);  // before, while and after the stream answers
    dlg_->OnClose();
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_FALSE(dlg_->Pane()->IsWatching());
    EXPECT_EQ(stream->GetStreamId(), 0);
    EXPECT_EQ(stream->Player(1), nullptr);
    EXPECT_EQ(gate.bWatched, 0);
  }
  QTest::qWait(500);  // what the stream sent meanwhile
  dlg_->AddAlarm(&gate, "Motion Detect", "10:31:00");
  EXPECT_TRUE(Plays(gate));
}

// Closed while an alarm is on its way to the top (between the alarm and the
// message that raises the window): the window comes up for that alarm and
// plays the newest; closed again, its video ends.
TEST_F(AlmActDlgTest, ClosedWhileAnAlarmArrives) {
  ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py"));
  DevInfo& gate = AddCamera("Gate", server_.Port());
  DevInfo& yard = AddCamera("Yard", server_.Port());
  dlg_->AddAlarm(&gate, "Motion Detect", "10:30:00");
  PostMessage(dlg_->GetSafeHwnd(), CAlmActDlg::WM_ALARM_ACT_SHOW, 0, 0);
  dlg_->OnClose();                                               // the user's close comes first
  dlg_->AddAlarm(&yard, "Alarm input high to low", "10:30:01");  // the pane is idle: it plays
  PostMessage(dlg_->GetSafeHwnd(), CAlmActDlg::WM_ALARM_ACT_SHOW, 0, 0);
  dlg_->OnClose();
  EXPECT_FALSE(dlg_->Pane()->IsWatching());
  ASSERT_TRUE(WaitFor([&] { return dlg_->isVisible(); })) << "the alarms came after the close";
  ASSERT_TRUE(Plays(yard)) << "the newest alarm";
  EXPECT_FALSE(Red(0));
  EXPECT_EQ(List().GetItemCount(), 2);
  dlg_->OnClose();
  EXPECT_FALSE(dlg_->Pane()->IsWatching());
  EXPECT_EQ(gate.bWatched + yard.bWatched, 0);
}

// Closed while a talk is asked for and the device has not answered: the
// device is told to end it, and an answer that comes later talks nowhere.
TEST_F(AlmActDlgTest, ClosedWhileATalkIsAskedForCancelsTheRequest) {
  ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py", 0, false, {"--camera-audio", "aac"}));
  FakeDeviceProcess device(0, {"--password", "pw"});
  ASSERT_TRUE(device.Ready());
  CGimbroCtrl gimbro;
  const LONG id = gimbro.AddDevice("127.0.0.1", device.Port(), "admin", "pw");
  ASSERT_GT(id, 0);
  ASSERT_EQ(device.Take("LOGIN", 15.0), "LOGIN admin ok");
  DevInfo& gate = AddCamera("Gate", server_.Port());
  gate.pGimbroCtrl = &gimbro;
  gate.GimbroId = id;
  dlg_->AddAlarm(&gate, "Motion Detect", "10:30:00");
  ASSERT_TRUE(Plays(gate));
  const std::string key = dlg_->Pane()->SpeakKey();
  dlg_->OnBnClickedTalk();
  EXPECT_EQ(device.Take("TALK"), "TALK 1");
  dlg_->OnClose();
  EXPECT_EQ(device.Take("TALK"), "TALK 0") << "the unanswered request is cancelled";
  EXPECT_FALSE(dlg_->SetSpeakStatus(key.c_str(), 1)) << "the late answer finds no pane that shows the device";
  EXPECT_FALSE(dlg_->Pane()->IsTalking());
  EXPECT_EQ(Button(CAlmActDlg::IDC_TALK), "Begin speak");

  // The next alarm's talk starts afresh.
  dlg_->AddAlarm(&gate, "Motion Detect", "10:31:00");
  ASSERT_TRUE(Plays(gate));
  dlg_->OnBnClickedTalk();
  EXPECT_EQ(device.Take("TALK"), "TALK 1");
  EXPECT_TRUE(dlg_->SetSpeakStatus(key.c_str(), 1));
  EXPECT_TRUE(dlg_->Pane()->IsTalking());
  dlg_->OnClose();
  EXPECT_EQ(device.Take("TALK"), "TALK 0");
  gimbro.RemoveDevice(id);
}
