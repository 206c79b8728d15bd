// The stream object: media parameters, the pump feeding a player, recording,
// relay forwarding and stopping, against the RTSP peer and with made-up blocks.
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/temp_folder.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "live/live_messages.h"
#include "live/streams/relay_video_session.h"
#include "live/streams/rtsp_events.h"
#include "live/streams/video_lost_mark.h"
#include "maker_test_support.h"
#include "pelk/pelk_testing.h"
#include "rtsp_test_server.h"
#include "tessaly/tessaly_ctrl.h"
#include "tests/live/message_window.h"

namespace {

MediaParamBlock MakeBlock(const char* videoText, const char* audioText) {
  MediaParamBlock block{};
  std::strcpy(block.szCodecTag, kMediaCodecTag);
  block.wVideoPresent = 1;
  std::strcpy(block.video.szText, videoText);
  block.video.dwValid = 1;
  block.video.dwCodec = kVideoCodecH264;
  if (audioText) {
    block.wAudioPresent = 1;
    std::strcpy(block.audio.szText, audioText);
    block.audio.dwValid = 1;
    block.audio.wCodec = kAudioCodecPcma;
  }
  return block;
}

long Raise(CRtspEvents& events, long streamId, const MediaParamBlock& block, long length = sizeof(MediaParamBlock)) {
  return events.MediaRecv(streamId, kMediaTypeParam, reinterpret_cast<const BYTE*>(&block), length);
}

// Made-up parameter blocks, without a server: the pull control knows no such
// stream, so a pump that starts only finds nothing to read.
class RtspEventsBlockTest : public ::testing::Test {
 protected:
  static constexpr long kStream = 41;
  void SetUp() override {
    SetMainWindowForStreams(mainWnd_.GetSafeHwnd());
    mainWnd_.textMessages = {WM_TALKPARAMCHANGED};
    events_ = std::make_unique<CRtspEvents>(nullptr, &ctrl_);
    events_->SetStreamInfo(kStream, 1, 0, TRUE);
  }
  void TearDown() override {
    events_.reset();
    SetMainWindowForStreams(nullptr);
  }
  CStrevaCtrl ctrl_;
  MessageWindow mainWnd_;
  TempFolder folder_;
  std::unique_ptr<CRtspEvents> events_;
};

TEST_F(RtspEventsBlockTest, BlocksThatAreNotThisStreamsParametersAreIgnored) {
  MediaParamBlock other = MakeBlock("H264", "G711");
  std::strcpy(other.szCodecTag, "OtherTag");
  const MediaParamBlock good = MakeBlock("H264", "G711");
  struct Case {
    const char* name;
    long stream;
    long type;
    const MediaParamBlock* block;
    long length;
  };
  const Case cases[] = {
      {"short block", kStream, kMediaTypeParam, &good, sizeof(MediaParamBlock) - 1},
      {"empty block", kStream, kMediaTypeParam, &good, 0},
      {"other stream", kStream + 1, kMediaTypeParam, &good, sizeof(MediaParamBlock)},
      {"other media type", kStream, 0x12, &good, sizeof(MediaParamBlock)},
      {"other tag", kStream, kMediaTypeParam, &other, sizeof(MediaParamBlock)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(events_->MediaRecv(c.stream, c.type, reinterpret_cast<const BYTE*>(c.block), c.length), 0);
    EXPECT_EQ(Field(events_->VideoParam().dwValid), 0u);
    EXPECT_FALSE(events_->HasAudio());
    EXPECT_FALSE(events_->IsPumpRunning());
  }
  EXPECT_EQ(events_->MediaRecv(kStream, kMediaTypeParam, nullptr, sizeof(MediaParamBlock)), 0);
  EXPECT_EQ(Field(events_->VideoParam().dwValid), 0u);
}

TEST_F(RtspEventsBlockTest, RepeatedParametersKeepRecordingAndChangedAudioIsReported) {
  Raise(*events_, kStream, MakeBlock("H264 640x360", "G711 8000"));
  EXPECT_TRUE(events_->HasAudio());
  EXPECT_TRUE(events_->IsPumpRunning());
  const long fileId = events_->StartRecord(kStream, 3600, 1800, folder_.Path() + "rec", 0);
  ASSERT_GE(fileId, 1);
  ASSERT_TRUE(events_->IsRecording());
  DeliverPosted();
  EXPECT_TRUE(mainWnd_.received.empty());  // audio was not known before

  Raise(*events_, kStream, MakeBlock("H264 640x360", "G711 8000"));  // identical
  DeliverPosted();
  EXPECT_TRUE(mainWnd_.received.empty());
  EXPECT_EQ(events_->GetRecordFileId(), fileId);  // the same recording goes on
  EXPECT_TRUE(events_->IsRecording());

  Raise(*events_, kStream, MakeBlock("H264 640x360", "AAC 16000"));  // audio changed
  DeliverPosted();
  ASSERT_EQ(mainWnd_.received.size(), 1u);
  EXPECT_EQ(mainWnd_.received[0].msg, WM_TALKPARAMCHANGED);
  EXPECT_EQ(mainWnd_.received[0].wParam, static_cast<WPARAM>(kStream));
  EXPECT_EQ(mainWnd_.received[0].text, "AAC 16000");
  EXPECT_TRUE(events_->IsRecording());  // restarted in a new file
  EXPECT_GT(events_->GetRecordFileId(), fileId);
  EXPECT_STREQ(events_->AudioParam().szText, "AAC 16000");

  // The main window gone: the posted text is released with the failed post.
  mainWnd_.received.clear();
  SetMainWindowForStreams(reinterpret_cast<HWND>(0x7fff0000));
  Raise(*events_, kStream, MakeBlock("H264 640x360", "G711 8000"));
  DeliverPosted();
  EXPECT_TRUE(mainWnd_.received.empty());
  events_->StopRecord();
  EXPECT_FALSE(events_->IsRecording());
}

TEST_F(RtspEventsBlockTest, NvrStreamNeverHasAudioAndRepeatsChangeNothing) {
  events_->SetDevType(4);
  Raise(*events_, kStream, MakeBlock("H264 1920x1080", "G711 8000"));
  EXPECT_FALSE(events_->HasAudio());
  EXPECT_EQ(Field(events_->AudioParam().dwValid), 0u);
  const long fileId = events_->StartRecord(kStream, 3600, 1800, folder_.Path() + "nvr", 0);
  ASSERT_GE(fileId, 1);
  Raise(*events_, kStream, MakeBlock("H264 1920x1080", "G711 8000"));
  EXPECT_FALSE(events_->HasAudio());
  EXPECT_EQ(events_->GetRecordFileId(), fileId);  // the same recording goes on
  EXPECT_TRUE(events_->IsRecording());
  DeliverPosted();
  EXPECT_TRUE(mainWnd_.received.empty());
}

// The recording thread starts and stops recordings and closes an object's view
// too: the player, a widget, is taken away at once and closed on the UI thread.
TEST_F(RtspEventsBlockTest, RecordingThreadCallsLeaveThePlayerToTheUiThread) {
  QWidget pane;
  Raise(*events_, kStream, MakeBlock("H264 640x360", nullptr));
  events_->DisplayMediaStream(&pane, FALSE);
  QPointer<CTessalyCtrl> player = events_->Player(1);
  ASSERT_FALSE(player.isNull());
  long fileId = 0;
  std::thread recording([&] {
    fileId = events_->StartRecord(kStream, 3600, 1800, folder_.Path() + "rec", 0);
    events_->StopRecord();
    events_->CloseAllDecoder();
  });
  recording.join();
  EXPECT_GE(fileId, 1);
  EXPECT_FALSE(events_->IsRecording());
  EXPECT_EQ(events_->Player(1), nullptr);
  EXPECT_FALSE(events_->IsRendering());
  EXPECT_FALSE(player.isNull());  // the widget waits for the UI thread
  DeliverPosted();
  EXPECT_TRUE(player.isNull());
}

// The record mark is the camera's: every view of the device's stream objects
// shows it while either of them writes a recording, whichever stream the view
// shows - a pane on the sub-stream while the main stream is recorded, the
// alarm window's and the map's views beside it, a view made meanwhile. It goes
// while the recorded stream is lost; set from the recording thread, it reaches
// the views on the UI thread.
TEST_F(RtspEventsBlockTest, TheRecordMarkIsTheCamerasOnEveryViewOfBothItsStreams) {
  const long subStream = kStream + 1;
  CRtspEvents sub(nullptr, &ctrl_);
  sub.SetStreamInfo(subStream, 0, 0, FALSE);
  DevInfo camera;
  CopyFixedText(camera.DevName, "Gate");
  camera.pRtspEvent1 = events_.get();  // the main-stream object records
  camera.pRtspEvent2 = &sub;           // the views show the sub-stream
  g_lstDevInfo = {camera};
  struct ClearList {
    ~ClearList() { g_lstDevInfo.clear(); }
  } clearList;
  Raise(*events_, kStream, MakeBlock("H264 640x360", nullptr));
  Raise(sub, subStream, MakeBlock("H264 320x180", nullptr));
  QWidget pane, alarmPane, mapPane;
  sub.DisplayMediaStream(&pane, FALSE);
  sub.CreateAlarmActPlayer(&alarmPane);
  const auto marks = [&] {
    std::vector<bool> on;
    for (int view = 1; view <= 3; ++view) on.push_back(sub.Player(view) && sub.Player(view)->IsRecordMarkOn());
    return on;
  };
  const std::vector<bool> off{false, false, false};
  EXPECT_EQ(marks(), off) << "nothing recorded";

  long fileId = 0;
  std::thread recording([&] { fileId = events_->StartRecord(kStream, 3600, 1800, folder_.Path() + "rec", 0); });
  recording.join();
  ASSERT_GE(fileId, 1);
  DeliverPosted();
  EXPECT_EQ(marks(), (std::vector<bool>{true, true, false})) << "the scheme records the main stream";
  sub.CreateAlarmActPlayer3(&mapPane);
  const std::vector<bool> on{true, true, true};
  EXPECT_EQ(marks(), on) << "a view made while the camera records";

  const struct Step {
    const char* what;
    std::function<void()> act;
    bool recording;
  } steps[] = {
      {"the recorded stream is lost", [&] { events_->OnStreamState(kStream, kStreamLost, 0); }, false},
      {"a pane records the shown stream by hand",
       [&] { ASSERT_GE(sub.StartManualRecord(folder_.Path() + "manual"), 1); }, true},
      {"the recorded stream is back", [&] { events_->OnStreamState(kStream, kStreamPlaying, 0); }, true},
      {"the manual recording stops", [&] { sub.StopManualRecord(); }, true},
      {"the scheme's recording stops", [&] { events_->StopRecord(); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    DeliverPosted();
    EXPECT_EQ(marks(), step.recording ? on : off);
    EXPECT_EQ(events_->CameraRecords(), step.recording);
    EXPECT_EQ(sub.CameraRecords(), step.recording);
  }
  sub.CloseAlarmActPlayer(2);
  sub.CloseAlarmActPlayer(3);
  sub.StopAllThread();
  sub.CloseAllDecoder();
}

TEST_F(RtspEventsBlockTest, RelaySessionIsAnsweredOnceAndClosed) {
  PelkTestReset();
  events_->AttachRelaySession(std::make_unique<CRelayVideoSession>(nullptr));
  events_->SetRelayForward(TRUE);
  Raise(*events_, kStream, MakeBlock("H264", "G711"));
  Raise(*events_, kStream, MakeBlock("H264", "G711"));
  EXPECT_TRUE(events_->IsRelayActive());
  EXPECT_EQ(PelkTestCounts().rspDeviceVideo, 1);
  events_->CloseRelayVideo();
  EXPECT_EQ(events_->RelaySession(), nullptr);
  EXPECT_FALSE(events_->IsRelayServing());
  EXPECT_FALSE(events_->IsRelayActive());
}

TEST(RtspEventsStop, StopWithoutPumpReturnsAtOnce) {
  CRtspEvents events(nullptr, nullptr);
  EXPECT_FALSE(events.IsPumpRunning());
  events.StopAllThread();
  events.StopAllThread();
  EXPECT_EQ(events.GetStreamId(), 0);
  EXPECT_EQ(events.GetStreamKind(), -1);
}

// Against the RTSP peer.
class RtspEventsStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py"));
    pane_.resize(320, 180);
    pane_.show();
    ctrl_ = std::make_unique<CStrevaCtrl>();
    events_ = std::make_unique<CRtspEvents>(&pane_, ctrl_.get());
    ctrl_->Advise(events_.get());
  }
  void TearDown() override {
    if (events_) {
      events_->StopAllThread();
      ctrl_->Unadvise(events_.get());
    }
    events_.reset();
    ctrl_.reset();
    server_.Stop();
  }
  long Open(const char* path) {
    const long id = ctrl_->OpenStream(server_.Url(path), "", "", TRUE);
    events_->SetStreamInfo(id, 1, 0, TRUE);
    return id;
  }

  RtspTestServer server_;
  QWidget pane_;
  std::unique_ptr<CStrevaCtrl> ctrl_;
  std::unique_ptr<CRtspEvents> events_;
  TempFolder folder_;
};

TEST_F(RtspEventsStreamTest, PumpFeedsThePlayerTheRecorderAndTheRelay) {
  PelkTestReset();
  events_->AttachRelaySession(std::make_unique<CRelayVideoSession>(nullptr));
  events_->SetRelayForward(TRUE);
  events_->SetMediaRenderMod(&pane_, TRUE);
  const long id = Open("/h264aac");
  ASSERT_GE(id, 1);
  ASSERT_TRUE(WaitFor([&] { return events_->VideoParam().dwValid != 0; }, kFirstMediaMs));
  EXPECT_TRUE(events_->HasAudio());
  ASSERT_NE(events_->Player(1), nullptr);
  EXPECT_TRUE(events_->IsPumpRunning());
  EXPECT_EQ(ThreadsNamed("rtsppump"), 1);
  ASSERT_TRUE(WaitFor([&] { return events_->Player(1)->HasPicture(); }, 10000));

  const std::string folder = folder_.Path() + "manual";
  ASSERT_GE(events_->StartManualRecord(folder), 1);
  EXPECT_TRUE(events_->IsManualRecording());
  WaitFor([] { return false; }, 2000);
  events_->StopManualRecord();
  EXPECT_FALSE(events_->IsManualRecording());
  const auto files = FilesIn(folder, ".avi");
  ASSERT_EQ(files.size(), 1u);
  const ProbeResult probe = Ffprobe(files[0]);
  EXPECT_TRUE(probe.ok);
  EXPECT_EQ(probe.videoCodec, "h264");
  EXPECT_GT(probe.videoFrames, 10);

  EXPECT_EQ(PelkTestCounts().rspDeviceVideo, 1);
  EXPECT_GT(PelkTestCounts().reportVideo, 10);
  EXPECT_GT(PelkTestCounts().reportAudio, 0);

  events_->StopAllThread();
  EXPECT_FALSE(events_->IsPumpRunning());
  EXPECT_EQ(events_->GetStreamId(), 0);
  EXPECT_EQ(ThreadsNamed("rtsppump"), 0);
  EXPECT_EQ(StreamThreadCount(), 0);
}

// The server goes away while the stream is shown and recorded: the stream is
// lost until it plays again. Its views (the pane's, the alarm window's and the
// map's) say so over black (or over the last picture with the keep-last-frame
// setting), the mark follows a view to another window, and every view's
// record mark is off meanwhile; back, all is as before, and the marks go off
// everywhere with the recording.
TEST_F(RtspEventsStreamTest, AStreamWhoseServerGoesIsMarkedLostUntilItIsBack) {
  events_->SetMediaRenderMod(&pane_, TRUE);
  QWidget alarmPane, mapPane;
  for (QWidget* view : {&alarmPane, &mapPane}) {
    view->resize(160, 120);
    view->show();
  }
  const auto recordMarks = [&] {
    std::vector<bool> on;
    for (int view = 1; view <= 3; ++view)
      on.push_back(events_->Player(view) && events_->Player(view)->IsRecordMarkOn());
    return on;
  };
  const std::vector<bool> allOn{true, true, true}, allOff{false, false, false};
  const long id = Open("/h264");
  ASSERT_GE(id, 1);
  ASSERT_TRUE(
      WaitFor([&] { return events_->Player(1) != nullptr && events_->Player(1)->HasPicture(); }, kFirstMediaMs));
  events_->CreateAlarmActPlayer(&alarmPane);
  ASSERT_GE(events_->StartManualRecord(folder_.Path() + "manual"), 1);
  events_->CreateAlarmActPlayer3(&mapPane);  // made while it records
  EXPECT_EQ(recordMarks(), allOn);
  EXPECT_FALSE(events_->IsVideoLost());
  EXPECT_EQ(events_->LostMark(1), nullptr);

  const int port = server_.Port();
  server_.Kill();
  ASSERT_TRUE(WaitFor([&] { return events_->IsVideoLost(); }, 10000));
  CVideoLostMark* mark = events_->LostMark(1);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->parentWidget(), &pane_);
  EXPECT_TRUE(mark->isVisible());
  EXPECT_EQ(mark->geometry(), pane_.rect());
  EXPECT_EQ(mark->Text(), "Video Lost");
  EXPECT_FALSE(mark->IsOverLastPicture()) << "over black without the keep-last-frame setting";
  EXPECT_EQ(recordMarks(), allOff) << "nothing is recorded while the stream is lost, in no view";
  for (int view : {2, 3}) {
    ASSERT_NE(events_->LostMark(view), nullptr) << view;
    EXPECT_EQ(events_->LostMark(view)->parentWidget(), view == 2 ? &alarmPane : &mapPane);
  }
  EXPECT_TRUE(events_->IsManualRecording()) << "the operator's recording is the operator's";
  // The mark stands over the player, and over a player made after it too.
  const QImage shown = pane_.grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(Qt::black));
  events_->ApplyKeepLastFrame(TRUE);
  EXPECT_TRUE(mark->IsOverLastPicture());
  events_->ApplyKeepLastFrame(FALSE);

  // The view moves to another window: the mark goes with it.
  QWidget other;
  other.resize(200, 150);
  other.show();
  events_->DisplayMediaStream(&other, TRUE);
  ASSERT_NE(events_->LostMark(1), nullptr);
  EXPECT_EQ(events_->LostMark(1)->parentWidget(), &other);
  EXPECT_EQ(pane_.findChildren<CVideoLostMark*>().size(), 0);
  events_->DisplayMediaStream(&pane_, TRUE);

  ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py", port));
  ASSERT_TRUE(WaitFor([&] { return !events_->IsVideoLost(); }, 30000));
  EXPECT_EQ(events_->LostMark(1), nullptr);
  EXPECT_EQ(pane_.findChildren<CVideoLostMark*>().size(), 0);
  EXPECT_EQ(alarmPane.findChildren<CVideoLostMark*>().size() + mapPane.findChildren<CVideoLostMark*>().size(), 0);
  EXPECT_EQ(recordMarks(), allOn);
  const unsigned long long decoded = events_->Player(1)->PicturesDecoded();
  EXPECT_TRUE(WaitFor([&] { return events_->Player(1)->PicturesDecoded() > decoded + 10; }, 10000)) << "it plays again";
  events_->StopManualRecord();
  EXPECT_EQ(recordMarks(), allOff) << "the recording stopped: no view shows it on";
  events_->CloseAlarmActPlayer(2);
  events_->CloseAlarmActPlayer(3);

  // Stopped while lost, nothing is left on the view.
  server_.Kill();
  ASSERT_TRUE(WaitFor([&] { return events_->LostMark(1) != nullptr; }, 10000));
  events_->StopAllThread();
  EXPECT_EQ(events_->LostMark(1), nullptr);
  EXPECT_FALSE(events_->IsVideoLost());
  EXPECT_EQ(pane_.findChildren<CVideoLostMark*>().size(), 0);
}

TEST_F(RtspEventsStreamTest, ServerDyingMidStreamIsSurvivedAndStopLeavesNoThread) {
  const long id = Open("/h264");
  ASSERT_GE(id, 1);
  ASSERT_TRUE(WaitFor([&] { return events_->VideoParam().dwValid != 0; }, kFirstMediaMs));
  EXPECT_FALSE(events_->HasAudio());
  EXPECT_TRUE(events_->IsPumpRunning());
  WaitFor([] { return false; }, 500);
  server_.Kill();
  WaitFor([] { return false; }, 1500);
  EXPECT_TRUE(events_->IsPumpRunning());  // reads nothing, keeps polling
  events_->StopAllThread();
  EXPECT_EQ(ThreadsNamed("rtsppump"), 0);
  EXPECT_EQ(StreamThreadCount(), 0);
}

}  // namespace
