// CRtspEvents: the views, recording, sound and talk, relay and stopping.
#include <QCoreApplication>
#include <QCursor>
#include <QPointer>
#include <QThread>
#include <cstring>

#include "core/logs/client_log.h"
#include "core/stores/user_settings.h"
#include "live/streams/relay_video_session.h"
#include "live/streams/rtsp_events.h"
#include "live/streams/video_lost_mark.h"
#include "platform/threads/thread_handoff.h"
#include "platform/threads/tick_count.h"
#include "tessaly/tessaly_ctrl.h"

namespace {

// The parameter blocks are always handed on whole, at their full size; m_lVideoParamLen and
// m_lAudioParamLen only say whether a block has arrived.
constexpr long kVideoBlockLength = sizeof(VideoParamBlock);
constexpr long kAudioBlockLength = sizeof(AudioParamBlock);
// Seconds: a manual recording asks the recorder for 2592000 seconds in files of 1800 seconds each,
// and it runs until StopManualRecord stops its file.
constexpr long kManualDuration = 2592000;  // 30 days
constexpr long kManualFileLength = 1800;   // 30-minute files

// A null window gives an empty RECT. Otherwise the rectangle starts at 0,0 in the window's own
// coordinates, so a 704x576 window gives {0,0,704,576}.
RECT ClientRect(const QWidget* window) {
  if (!window) return RECT{};
  return RECT{0, 0, window->width(), window->height()};
}

// Turns the RECT's edges into Qt's width and height: {10,20,110,70} becomes x 10, y 20, 100 wide
// and 50 high.
void Place(QWidget* player, const RECT& rect) {
  player->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

const BYTE* Bytes(const void* block) { return static_cast<const BYTE*>(block); }

// With no application object, every thread counts as the UI thread, so work that checks this runs
// at once instead of being queued.
bool OnUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

// Runs `work` on the UI thread later.
template <class Work>
void QueueToUi(Work work) {
  // Without an application object the work is dropped, not run.
  if (QCoreApplication* app = QCoreApplication::instance()) QueueCall(app, std::move(work));
}

}  // namespace

// ---------------------------------------------------------------------------
// Views

std::unique_ptr<CTessalyCtrl> CRtspEvents::CreatePlayer(QWidget* window, long* renderId) {
  // The player is a child of the view's window and fills its client area.
  auto player = std::make_unique<CTessalyCtrl>(window);
  Place(player.get(), ClientRect(window));
  player->setCursor(Qt::ArrowCursor);
  player->show();
  *renderId = player->CreateRender("TEST");
  player->FillScreen(m_bFillScreen);
  player->KeepLastFrame(g_bShowLastFrame);
  // A new player starts with the camera's record mark if either stream object of the device
  // records, so a view opened during a recording shows it at once.
  if (CameraRecords()) player->RecordMark(m_lStreamId, 1);
  return player;
}

void CRtspEvents::CreatMediaRenderCtrl() {
  // View 1's player is made once, and only while its window still exists (the QPointer turns null
  // when the window is destroyed). It takes the mouse mode and broadcast state stored by earlier
  // calls, so settings made before the player existed still apply.
  if (!m_pTessalyCtrl1 && m_pOwnerWnd1) {
    long renderId = 0;
    auto player = CreatePlayer(m_pOwnerWnd1, &renderId);
    player->MouseMode(renderId, m_nMouseMode);
    if (m_nBroadcast == 1) player->Talk(m_lStreamId, 1);
    player->BufferTick(g_nBufferTick);
    player->BufferCount(g_nBufferCount);
    {
      // The player is installed under m_csLock only once it is fully set up, so the pump never
      // feeds a half-made player.
      CsLock lock(m_csLock);
      m_pTessalyCtrl1 = std::move(player);
      m_lRenderId1 = renderId;
    }
    WriteLog(6, "CRtspEvents::CreatMediaRenderCtrl(): Create stream player,StreamId=%d, RenderId=%d",
             static_cast<int>(m_lStreamId), static_cast<int>(m_lRenderId1));
  }
  // m_bPollFinished is true while no pump runs, so this starts a pump only when none runs and a
  // stream is open (id nonzero).
  if (m_bPollFinished && m_lStreamId != 0) {
    StartPump();
    WriteLog(6, "CRtspEvents::CreatMediaRenderCtrl(): RTSPDataPollThread create. StreamId=%d, m_hRtspPoll=%x",
             static_cast<int>(m_lStreamId), static_cast<unsigned>(m_hRtspPoll.native_handle()));
  }
}

long CRtspEvents::SetupMpeg4Decoder() {
  // Returns -1 while view 1 has no player; otherwise it returns the player's result.
  if (!m_pTessalyCtrl1) return -1;
  const long ret =
      m_pTessalyCtrl1->SetupDecoder(CTessalyCtrl::kVideo, m_lRenderId1, Bytes(&m_VideoParam), kVideoBlockLength);
  WriteLog(6, "CRtspEvents::SetupMpeg4Decoder():Setup video decoder, StreamId=%d, RenderId=%d, Ret=%d",
           static_cast<int>(m_lStreamId), static_cast<int>(m_lRenderId1), static_cast<int>(ret));
  return ret;
}

long CRtspEvents::SetupG711Decoder() {
  if (!m_pTessalyCtrl1) return -1;
  const long ret =
      m_pTessalyCtrl1->SetupDecoder(CTessalyCtrl::kAudio, m_lRenderId1, Bytes(&m_AudioParam), kAudioBlockLength);
  WriteLog(6, "CRtspEvents::SetupG711Decoder():Setup audio decoder, StreamId=%d, RenderId=%d, Ret=%d",
           static_cast<int>(m_lStreamId), static_cast<int>(m_lRenderId1), static_cast<int>(ret));
  return ret;
}

// For views 2 and 3, each medium's decoder is set up only once its parameter block has arrived, so
// a view made before the stream's description gets no decoder here.
void CRtspEvents::SetupDecoders(CTessalyCtrl* player, long renderId) {
  if (m_lVideoParamLen != 0) {
    const long ret = player->SetupDecoder(CTessalyCtrl::kVideo, renderId, Bytes(&m_VideoParam), kVideoBlockLength);
    WriteLog(6, "Setup video decoder, StreamId=%d, RenderId=%d, Ret=%d", static_cast<int>(m_lStreamId),
             static_cast<int>(renderId), static_cast<int>(ret));
  }
  if (m_lAudioParamLen != 0) {
    const long ret = player->SetupDecoder(CTessalyCtrl::kAudio, renderId, Bytes(&m_AudioParam), kAudioBlockLength);
    WriteLog(6, "Setup audio decoder, StreamId=%d, RenderId=%d, Ret=%d", static_cast<int>(m_lStreamId),
             static_cast<int>(renderId), static_cast<int>(ret));
  }
}

void CRtspEvents::CreateAlarmActPlayer(QWidget* window) {
  // A second call while view 2 has a player does nothing and keeps the first window. The window,
  // the rectangle and the player are stored together under m_csLock.
  if (m_pTessalyCtrl2 || !window) return;
  long renderId = 0;
  auto player = CreatePlayer(window, &renderId);
  WriteLog(6, "StreamId=%d, Create alarm act player, RenderId=%d", static_cast<int>(m_lStreamId),
           static_cast<int>(renderId));
  SetupDecoders(player.get(), renderId);
  {
    CsLock lock(m_csLock);
    m_pOwnerWnd2 = window;
    m_rcWnd2 = ClientRect(window);
    m_pTessalyCtrl2 = std::move(player);
    m_lRenderId2 = renderId;
  }
  // If the stream is lost now, the new view gets its "Video Lost" mark at once.
  UpdateLostMarks();
}

void CRtspEvents::CreateAlarmActPlayer3(QWidget* window) {
  if (m_pTessalyCtrl3 || !window) return;
  long renderId = 0;
  auto player = CreatePlayer(window, &renderId);
  WriteLog(6, "StreamId=%d, Create alarm act player, RenderId=%d", static_cast<int>(m_lStreamId),
           static_cast<int>(renderId));
  SetupDecoders(player.get(), renderId);
  {
    CsLock lock(m_csLock);
    m_pOwnerWnd3 = window;
    m_rcWnd3 = ClientRect(window);
    m_pTessalyCtrl3 = std::move(player);
    m_lRenderId3 = renderId;
  }
  UpdateLostMarks();
}

void CRtspEvents::CloseAllDecoder() {
  // The player is taken out under the lock and closed outside it. After the move the pump finds no
  // view-1 player to feed.
  std::unique_ptr<CTessalyCtrl> player;
  long renderId = 0;
  {
    CsLock lock(m_csLock);
    player = std::move(m_pTessalyCtrl1);
    renderId = m_lRenderId1;
    m_lRenderId1 = 0;
    m_bRenderMedia = false;
  }
  auto close = [renderId](CTessalyCtrl* p) {
    p->CloseDecoder(CTessalyCtrl::kVideo, renderId);
    p->CloseDecoder(CTessalyCtrl::kAudio, renderId);
    p->DeleteRender(renderId);
  };
  // On the UI thread the render and decoders are closed here, and the player is deleted when
  // `player` leaves scope at the end of the method.
  if (player && OnUiThread()) {
    close(player.get());
  } else if (player) {
    // A widget is closed on its own thread; its window may take it first.
    QPointer<CTessalyCtrl> later = player.release();
    // The QPointer turns null if the window deletes its child player before the queued call runs;
    // the call then does nothing, so the player is never deleted twice.
    QueueToUi([later, close] {
      if (!later) return;
      close(later.data());
      delete later.data();
    });
  }
  WriteLog(6, "CRtspEvents: CloseAllDecoder m_bRenderMedia=FALSE, streamid=%ld", m_lStreamId.load());
  // Clearing m_bRenderMedia takes view 1's lost mark away; off the UI thread that update is
  // queued.
  UpdateLostMarksOnUi();
}

void CRtspEvents::CloseAlarmActPlayer(int view) {
  // View 1 is closed through CloseAllDecoder, so any view other than 2 or 3 is ignored.
  if (view != 2 && view != 3) return;
  std::unique_ptr<CTessalyCtrl> player;
  {
    CsLock lock(m_csLock);
    // The references point at the chosen view's members, so the moves below clear that view.
    std::unique_ptr<CTessalyCtrl>& slot = view == 2 ? m_pTessalyCtrl2 : m_pTessalyCtrl3;
    long& renderId = view == 2 ? m_lRenderId2 : m_lRenderId3;
    if (slot) {
      slot->CloseDecoder(CTessalyCtrl::kVideo, renderId);
      slot->CloseDecoder(CTessalyCtrl::kAudio, renderId);
      slot->DeleteRender(renderId);
    }
    // The player is destroyed when `player` leaves scope at the end, after m_csLock is released.
    player = std::move(slot);
    renderId = 0;
  }
  UpdateLostMarksOnUi();
}

void CRtspEvents::SetMediaRenderMod(QWidget* window, BOOL render) {
  // Turning rendering off closes view 1's player. The old window is repainted only when it differs
  // from the new one.
  m_bRenderMedia = render != 0;
  if (!render) {
    CloseAllDecoder();
    if (m_pOwnerWnd1 && m_pOwnerWnd1 != window) m_pOwnerWnd1->update();
  }
  // The window is stored even while rendering is off, so a later DisplayMediaStream or
  // CreatMediaRenderCtrl finds it.
  m_pOwnerWnd1 = window;
  m_rcWnd1 = ClientRect(window);
  WriteLog(6, "CRtspEvents: SetMediaRenderMod m_bRenderMedia=%d, streamid=%ld", m_bRenderMedia ? 1 : 0,
           m_lStreamId.load());
  UpdateLostMarks();
}

void CRtspEvents::DisplayMediaStream(QWidget* window, BOOL repaint) {
  if (!window) return;
  m_pOwnerWnd1 = window;
  m_rcWnd1 = ClientRect(window);
  // An existing player is moved into the new window and resized. Otherwise one is made; the video
  // decoder is always set up, and the audio decoder only once its block has arrived.
  if (m_pTessalyCtrl1) {
    CsLock lock(m_csLock);
    m_pTessalyCtrl1->setParent(window);
    Place(m_pTessalyCtrl1.get(), m_rcWnd1);
    m_pTessalyCtrl1->show();
    if (repaint) window->update();
  } else {
    CreatMediaRenderCtrl();
    SetupMpeg4Decoder();
    if (m_lAudioParamLen != 0) SetupG711Decoder();
  }
  // This is set after the player exists, so UpdateLostMarks below counts view 1.
  m_bRenderMedia = true;
  WriteLog(6, "CRtspEvents: DisplayMediaStream m_bRenderMedia=TRUE, streamid=%ld", m_lStreamId.load());
  UpdateLostMarks();
}

void CRtspEvents::Resize() {
  // Each view's rectangle is refreshed from its window's current size, and its player is placed to
  // fill it. A view whose window is gone keeps its old rectangle.
  CsLock lock(m_csLock);
  struct View {
    QPointer<QWidget>& window;
    RECT& rect;
    std::unique_ptr<CTessalyCtrl>& player;
  };
  for (View view : {View{m_pOwnerWnd1, m_rcWnd1, m_pTessalyCtrl1}, View{m_pOwnerWnd2, m_rcWnd2, m_pTessalyCtrl2},
                    View{m_pOwnerWnd3, m_rcWnd3, m_pTessalyCtrl3}}) {
    if (!view.window) continue;
    view.rect = ClientRect(view.window);
    if (view.player) Place(view.player.get(), view.rect);
  }
}

CVideoLostMark* CRtspEvents::LostMark(int view) const {
  // Views are numbered 1 to 3; any other number gives null.
  return view >= 1 && view <= 3 ? m_pLostMarks[view - 1].data() : nullptr;
}

void CRtspEvents::UpdateLostMarks() {
  // The marks are widgets, so work called off the UI thread is queued to it.
  if (!OnUiThread()) {
    UpdateLostMarksOnUi();
    return;
  }
  // A closed stream (id 0) shows no marks, whatever the lost flag says.
  const bool lost = m_bVideoLost && m_lStreamId != 0;
  // A view counts only while it shows the stream: view 1 while it renders, views 2 and 3 while
  // they have a player.
  QWidget* const windows[3] = {m_bRenderMedia ? m_pOwnerWnd1.data() : nullptr,
                               m_pTessalyCtrl2 ? m_pOwnerWnd2.data() : nullptr,
                               m_pTessalyCtrl3 ? m_pOwnerWnd3.data() : nullptr};
  for (int i = 0; i < 3; ++i) {
    // Example: lost with views 1 and 3 open gives marks on windows 1 and 3 and none for view 2.
    // When the stream comes back every wanted window is null, so every mark is deleted.
    QWidget* wanted = lost ? windows[i] : nullptr;
    QPointer<CVideoLostMark>& mark = m_pLostMarks[i];
    // A mark on a different window (the view moved) is deleted here and made again on the new
    // window below.
    if (mark && mark->parentWidget() != wanted) delete mark.data();
    if (wanted == nullptr) continue;
    if (!mark) mark = new CVideoLostMark(wanted, g_bShowLastFrame != 0);
    // The mark follows g_bShowLastFrame, which decides whether the last picture stays visible
    // under it.
    mark->SetOverLastPicture(g_bShowLastFrame != 0);
  }
}

// Callers on another thread (the recording thread's stop): the views are the
// UI thread's. An object gone before the call runs (it is freed on the UI
// thread) is left alone.
void CRtspEvents::UpdateLostMarksOnUi() {
  if (OnUiThread()) {
    UpdateLostMarks();
    return;
  }
  // The weak pointer expires when the object is destroyed, so a queued call for an object that is
  // gone does nothing.
  std::weak_ptr<const void> alive = m_lifetime;
  QueueToUi([this, alive] {
    if (alive.lock()) UpdateLostMarks();
  });
}

// Whether the camera records is the camera's: the views of both its stream
// objects show it, whichever stream each of them shows (the pane's, the alarm
// window's and the map's alike).
void CRtspEvents::UpdateRecordMarks() {
  if (!OnUiThread()) {
    std::weak_ptr<const void> alive = m_lifetime;
    QueueToUi([this, alive] {
      if (alive.lock()) UpdateRecordMarks();
    });
    return;
  }
  // This is worked out once for the camera and applied to both stream objects of the device
  // record, so a view of one stream also shows the other stream's recording.
  const bool on = CameraRecords();
  for (CRtspEvents* events : CameraStreams()) {
    if (events) events->ShowRecordMark(on);
  }
}

void CRtspEvents::ShowRecordMark(bool on) {
  // The players are copied into QPointers under the lock, and the marks are set outside it. A
  // player deleted in between reads as null and is skipped.
  QPointer<CTessalyCtrl> players[3];
  {
    CsLock lock(m_csLock);
    players[0] = m_pTessalyCtrl1.get();
    players[1] = m_pTessalyCtrl2.get();
    players[2] = m_pTessalyCtrl3.get();
  }
  for (const QPointer<CTessalyCtrl>& player : players) {
    if (player) player->RecordMark(m_lStreamId, on ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// Recording

void CRtspEvents::BeginRecorderStream(const char* caller) {
  // The id and both blocks are copied first, so the recorder works from one consistent copy
  // without holding m_csLock.
  const long streamId = m_lStreamId;
  VideoParamBlock video;
  AudioParamBlock audio;
  {
    CsLock lock(m_csLock);  // MediaRecv writes them on the UI thread
    video = m_VideoParam;
    audio = m_AudioParam;
  }
  m_pCliptaCtrl->BeginStream(streamId);
  m_pCliptaCtrl->SetVideoParam(streamId, Bytes(&video), kVideoBlockLength);
  WriteLog(6, "CRtspEvents::%s(): Clipta set video param and begin stream, streamid=%ld", caller, streamId);
  // The recorder gets the audio parameters only when audio is to be recorded and the stream has
  // audio; otherwise it records video only.
  if (m_bRecordAudio && m_bHaveAudio) {
    m_pCliptaCtrl->SetAudioParam(streamId, Bytes(&audio), kAudioBlockLength);
    WriteLog(6, "CRtspEvents::%s(): Clipta set audio param and begin stream, streamid=%ld", caller, streamId);
  }
}

long CRtspEvents::StartRecord(long streamId, long duration, long fileLength, const CString& path, long preRecSeconds) {
  // With no recorder this returns 0. A fileId below 1 also means failure, and the recording state
  // is left as it was.
  if (!m_pCliptaCtrl) return 0;
  std::lock_guard<std::recursive_mutex> lock(m_recLock);
  BeginRecorderStream("StartRecord");
  m_lRecDuration = duration;
  m_lRecFileLength = fileLength;
  m_nRecBufTime = preRecSeconds;
  // The path is stored for later use, cut to 1023 characters plus the terminator.
  std::snprintf(m_szRecPath, sizeof(m_szRecPath), "%s", path.c_str());
  const long fileId =
      m_pCliptaCtrl->BeginRecordFile(streamId, m_szRecPath, preRecSeconds, duration, fileLength, 2 - m_nStreamKind);
  if (fileId >= 1) {
    m_lRecFileId = fileId;
    m_bRecording = true;
    UpdateRecordMarks();
  }
  return fileId;
}

void CRtspEvents::StopRecordFile() {
  std::lock_guard<std::recursive_mutex> lock(m_recLock);
  if (m_lRecFileId >= 1) m_pCliptaCtrl->StopRecordFile(m_lRecFileId);
}

void CRtspEvents::StopRecord() {
  std::lock_guard<std::recursive_mutex> lock(m_recLock);
  StopRecordFile();
  m_lRecFileId = 0;
  // With a pre-record time (m_nRecBufTime of 1 or more) the recorder stream stays open and keeps
  // buffering; without one the stream is ended.
  if (m_nRecBufTime < 1) m_pCliptaCtrl->EndStream(m_lStreamId);
  m_bRecordRequested = false;
  m_bRecordAudio = false;
  m_bRecording = false;
  // m_bRecording is cleared first, so the marks go off unless a manual recording or the device's
  // other stream object still records.
  UpdateRecordMarks();
}

long CRtspEvents::StartManualRecord(const CString& path) {
  std::lock_guard<std::recursive_mutex> lock(m_recLock);
  // A manual recording asks for audio (it is recorded if the stream has audio) and passes a
  // pre-record time of 0.
  EnableRecord(TRUE);
  BeginRecorderStream("StartManualRecord");
  const long fileId =
      m_pCliptaCtrl->BeginRecordFile(m_lStreamId, path, 0, kManualDuration, kManualFileLength, 2 - m_nStreamKind);
  if (fileId >= 1) {
    m_bManualRecord = true;
    m_lManualFileId = fileId;
    UpdateRecordMarks();
  }
  return fileId;
}

void CRtspEvents::StopManualRecord() {
  std::lock_guard<std::recursive_mutex> lock(m_recLock);
  // Only a manual recording that is running is stopped, so a second call returns at once.
  if (!m_pCliptaCtrl || m_lManualFileId < 1 || !m_bManualRecord) return;
  m_pCliptaCtrl->StopRecordFile(m_lManualFileId);
  // Unlike StopRecord, this ends the recorder stream whatever the pre-record time is.
  m_pCliptaCtrl->EndStream(m_lStreamId);
  m_bManualRecord = false;
  m_bRecordRequested = false;
  m_bRecordAudio = false;
  UpdateRecordMarks();
}

void CRtspEvents::SetPreRecTime(long seconds, BOOL recordAudio) {
  std::lock_guard<std::recursive_mutex> lock(m_recLock);
  // The recording thread sets it on every cycle (200 ms) for a shown stream
  // of a motion or IO scheme: said when it changes.
  if (seconds != m_nRecBufTime)
    WriteLog(6, "CRtspEvents::SetPreRecTime(): m_nRecBufTime=%d", static_cast<int>(seconds));
  m_nRecBufTime = seconds;
  m_bRecordAudio = recordAudio != 0;
  const long streamId = m_lStreamId;
  // Below 1 second, with no recorder or with no open stream, only the setting is stored. Otherwise
  // each call opens the recorder stream again with a pre-record buffer of `seconds` and the
  // current parameters.
  if (!m_pCliptaCtrl || seconds < 1 || streamId == 0) return;
  VideoParamBlock video;
  AudioParamBlock audio;
  {
    CsLock blocks(m_csLock);
    video = m_VideoParam;
    audio = m_AudioParam;
  }
  m_pCliptaCtrl->BeginStream(streamId);
  m_pCliptaCtrl->PreRecordSetup(streamId, "", seconds, 0, 0);
  m_pCliptaCtrl->SetVideoParam(streamId, Bytes(&video), kVideoBlockLength);
  if (m_bRecordAudio && m_bHaveAudio) m_pCliptaCtrl->SetAudioParam(streamId, Bytes(&audio), kAudioBlockLength);
}

// ---------------------------------------------------------------------------
// Pictures, sound, talk and display settings

long CRtspEvents::SnapShot(const CString& path, std::string* written) {
  // Returns -1 without view 1's player. The picture is always taken from view 1, in the format set
  // by g_nCapturePicFmt.
  if (!m_pTessalyCtrl1) return -1;
  return m_pTessalyCtrl1->Snapshot(m_lRenderId1, g_nCapturePicFmt, path, written);
}

// Returns -1 when the chosen view has no player.
long CRtspEvents::Sound(CTessalyCtrl* player, long render, long on) { return player ? player->Sound(render, on) : -1; }

long CRtspEvents::OpenSound() { return Sound(m_pTessalyCtrl1.get(), m_lRenderId1, 1); }
long CRtspEvents::CloseSound() { return Sound(m_pTessalyCtrl1.get(), m_lRenderId1, 0); }

long CRtspEvents::OpenAnySound() {
  // The order tried is view 2, then view 1, then view 3.
  if (m_pTessalyCtrl2) return Sound(m_pTessalyCtrl2.get(), m_lRenderId2, 1);
  if (m_pTessalyCtrl1) return Sound(m_pTessalyCtrl1.get(), m_lRenderId1, 1);
  return Sound(m_pTessalyCtrl3.get(), m_lRenderId3, 1);
}

long CRtspEvents::CloseAnySound() {
  if (m_pTessalyCtrl2) return Sound(m_pTessalyCtrl2.get(), m_lRenderId2, 0);
  if (m_pTessalyCtrl1) return Sound(m_pTessalyCtrl1.get(), m_lRenderId1, 0);
  return Sound(m_pTessalyCtrl3.get(), m_lRenderId3, 0);
}

// The map's pop-up has view 3 beside a pane that shows the stream, else view 1.
long CRtspEvents::OpenPaneSound(bool mapPane) {
  // For a map pane: view 3 if it has a player, otherwise view 1. For any other pane: view 2, then
  // view 3, then view 1.
  if (mapPane && m_pTessalyCtrl3) return Sound(m_pTessalyCtrl3.get(), m_lRenderId3, 1);
  if (mapPane) return Sound(m_pTessalyCtrl1.get(), m_lRenderId1, 1);
  if (m_pTessalyCtrl2) return Sound(m_pTessalyCtrl2.get(), m_lRenderId2, 1);
  if (m_pTessalyCtrl3) return Sound(m_pTessalyCtrl3.get(), m_lRenderId3, 1);
  return Sound(m_pTessalyCtrl1.get(), m_lRenderId1, 1);
}

long CRtspEvents::ClosePaneSound(bool mapPane) {
  if (mapPane && m_pTessalyCtrl3) return Sound(m_pTessalyCtrl3.get(), m_lRenderId3, 0);
  if (mapPane) return Sound(m_pTessalyCtrl1.get(), m_lRenderId1, 0);
  // For a pane that is not the map's, closing tries view 2 and then view 1.
  if (m_pTessalyCtrl2) return Sound(m_pTessalyCtrl2.get(), m_lRenderId2, 0);
  return Sound(m_pTessalyCtrl1.get(), m_lRenderId1, 0);
}

void CRtspEvents::SetSpeakStatus(long value) {
  m_nTalkValue = value;
  // A talk target of 1 sends this one call to view 2 and resets the target to 2, so later calls go
  // to view 1. If view 2 has no player, the call goes to view 1.
  if (m_nTalkTarget == 1 && m_pTessalyCtrl2) {
    m_nTalkTarget = 2;
    m_pTessalyCtrl2->Talk(m_lStreamId, value);
  } else if (m_pTessalyCtrl1) {
    m_pTessalyCtrl1->Talk(m_lStreamId, value);
  }
}

void CRtspEvents::SetBroadcastStatus(long flag) {
  // The flag is stored, so a view-1 player made later starts talking (CreatMediaRenderCtrl checks
  // for 1).
  m_nBroadcast = flag;
  if (m_pTessalyCtrl1) m_pTessalyCtrl1->Talk(m_lStreamId, flag);
}

void CRtspEvents::SetFillScreen(BOOL flag) {
  // The setting is stored, so players made later start with it.
  m_bFillScreen = flag;
  for (CTessalyCtrl* player : {m_pTessalyCtrl1.get(), m_pTessalyCtrl2.get(), m_pTessalyCtrl3.get()}) {
    if (player) player->FillScreen(flag);
  }
}

// The existing lost marks are updated as well. New players and new marks read g_bShowLastFrame,
// not this argument.
void CRtspEvents::ApplyKeepLastFrame(BOOL on) {
  for (CTessalyCtrl* player : {m_pTessalyCtrl1.get(), m_pTessalyCtrl2.get(), m_pTessalyCtrl3.get()}) {
    if (player) player->KeepLastFrame(on);
  }
  for (const QPointer<CVideoLostMark>& mark : m_pLostMarks) {
    if (mark) mark->SetOverLastPicture(on != 0);
  }
}

void CRtspEvents::SetMouseMode(long mode) {
  m_nMouseMode = mode;
  // The mode is stored for a view-1 player made later.
  if (m_pTessalyCtrl1) m_pTessalyCtrl1->MouseMode(m_lRenderId1, mode);
}

long CRtspEvents::VideoFlip() { return m_pTessalyCtrl1 ? m_pTessalyCtrl1->Flip(m_lStreamId, 2) : -1; }

long CRtspEvents::ReleaseWithoutWait() { return m_pTessalyCtrl1 ? m_pTessalyCtrl1->Release() : -1; }

// ---------------------------------------------------------------------------
// Relay and stopping

void CRtspEvents::AttachRelaySession(std::unique_ptr<CRelayVideoSession> session) {
  CsLock lock(m_csLock);
  // The earlier session is closed and then deleted by the move assignment below.
  if (m_pRelaySession) m_pRelaySession->Close();
  m_pRelaySession = std::move(session);
  // A stream that runs already (watched here) is served from its next frame.
  m_bRelayForward = m_pRelaySession != nullptr;
  m_bRelayActive = m_pRelaySession != nullptr;
}

void CRtspEvents::CloseRelayVideo() {
  CsLock lock(m_csLock);
  if (m_pRelaySession) m_pRelaySession->Close();
  m_pRelaySession.reset();
  m_bRelayForward = false;
  m_bRelayActive = false;
}

void CRtspEvents::StopAllThread() {
  // Holding m_pumpLock means no pump can be started while this one is being stopped.
  std::lock_guard<std::mutex> pumpLock(m_pumpLock);
  const long streamId = m_lStreamId;
  WriteLog(6, "CRtspEvents: Stop all thread, StrevaCtrl delete StreamId=%ld", streamId);
  // The pump reads the stream: stop and join it before the stream goes.
  m_bPollRun = false;
  // join waits until the pump has left its loop, because it stops once m_bPollRun is false.
  if (m_hRtspPoll.joinable()) m_hRtspPoll.join();
  m_bPollFinished = true;
  // The recorder stream is ended even with a pre-record time, unlike in StopRecord.
  if (m_pCliptaCtrl && streamId != 0) m_pCliptaCtrl->EndStream(streamId);
  // The control deleted the streams with itself when it went.
  if (m_pStrevaCtrl && streamId != 0 && IsStrevaCtrlAlive()) m_pStrevaCtrl->DeleteStream(streamId);
  // All state tied to the stream goes back to its closed value: id 0, kind -1, no parameters, no
  // audio, not lost.
  m_bMediaRecv = false;
  {
    CsLock lock(m_csLock);
    m_VideoParam = VideoParamBlock{};
    m_AudioParam = AudioParamBlock{};
  }
  m_lVideoParamLen = 0;
  m_lAudioParamLen = 0;
  m_lStreamId = 0;
  m_nStreamKind = -1;
  m_bRelayActive = false;
  m_bHaveAudio = false;
  m_bVideoLost = false;
  // Clearing the lost flag removes the marks; when called from the recording thread this is
  // queued.
  UpdateLostMarksOnUi();
}
