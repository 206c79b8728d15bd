// CVideoWnd: watching, stopping, talk and sound, snapshot, recording, PTZ,
// stream switches and relay video of one pane.
#include "live/grid/video_wnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cstdlib>
#include <cstring>

#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/user_info.h"
#include "core/stores/user_settings.h"
#include "gimbro/gimbro.h"
#include "live/grid/video_manager_dlg.h"
#include "live/ptz/ptz_command_text.h"
#include "live/streams/relay_video_player.h"
#include "live/streams/rtsp_events.h"
#include "live/streams/video_lost_mark.h"
#include "pelk/pelk.h"
#include "platform/files/paths.h"
#include "streva/streva_ctrl.h"
#include "tessaly/tessaly_ctrl.h"
#include "ui/pictures/cursor_file.h"

namespace {

constexpr unsigned kLog = 6;

// The pane whose picture control holds the view-1 player of a stream object.
CVideoWnd* PaneShowing(CRtspEvents* events) {
  // The view-1 player's parent widget is the starting point; with no view-1 player the object's
  // render window is used instead. From there the loop climbs the parent chain to the first
  // CVideoWnd. A null object, or a chain with no pane in it, gives nullptr.
  CTessalyCtrl* player = events ? events->Player(1) : nullptr;
  QWidget* window = player ? player->parentWidget() : events ? events->RenderWindow() : nullptr;
  for (QWidget* w = window; w; w = w->parentWidget()) {
    if (auto* pane = dynamic_cast<CVideoWnd*>(w)) return pane;
  }
  return nullptr;
}

// The path is the program folder, then "Images\", then the file name, joined with a backslash
// separator.
QCursor LoadCursor(const char* name) { return LoadCursorFile(paths::ProgramFolder() + "Images\\" + name); }

}  // namespace

// The BOOL flags are turned into bool by comparing with 0, so any nonzero value counts as set.
CVideoWnd::CVideoWnd(QWidget* parent, BOOL alarmWnd, BOOL mapWnd)
    : CDialog(IDD, parent), m_bAlarmWnd(alarmWnd != 0), m_bMapWnd(mapWnd != 0) {}

// Any relay video is closed before the watch is stopped. StopWatch ignores its BOOL argument.
CVideoWnd::~CVideoWnd() {
  if (m_bRelay || m_pRelayPlayer) CloseRelayVideo();
  if (m_bWatching) StopWatch(TRUE);
}

// The index is compared with the grid's selected index in RecoverFromAutoSwitch to decide whether
// the toolbar buttons belong to this pane.
void CVideoWnd::SetOwnerGrid(CVideoManagerDlg* grid, int index) {
  m_pGrid = grid;
  m_nIndex = index;
}

BOOL CVideoWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  // The picture control is the widget that every stream object and relay player is given to draw
  // into.
  m_pPicture = GetDlgItem(IDC_PICTURE);
  if (!m_pPicture) {  // a template without the picture control: make one
    m_pPicture = new QWidget(this);
    // The created widget carries the same control id as a template one would.
    m_pPicture->setProperty("controlId", IDC_PICTURE);
  }
  // The black background shows wherever no video is drawn.
  m_pPicture->setAutoFillBackground(true);
  QPalette black = m_pPicture->palette();
  black.setColor(QPalette::Window, Qt::black);
  m_pPicture->setPalette(black);
  // Mouse tracking lets moves without a pressed button reach the event filter installed next.
  m_pPicture->setMouseTracking(true);
  m_pPicture->installEventFilter(this);
  installEventFilter(this);
  // The four cursors come from files in the program's Images folder.
  m_Cursors[0] = LoadCursor("aero_arrow.cur");
  m_Cursors[1] = LoadCursor("big.cur");
  m_Cursors[2] = LoadCursor("small.cur");
  m_Cursors[3] = LoadCursor("hand.cur");
  m_pMsgDlg = std::make_unique<CResMsgDlg>(this);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Place and frame

void CVideoWnd::SetWndPos(int x, int y, int width, int height) {
  // The picture is inset 2 pixels on each side, so a 100x80 pane gets a 96x76 picture at (2,2).
  // Sizes below 4 clamp to 0. The margin is where paintEvent draws the frame.
  setGeometry(x, y, width, height);
  if (m_pPicture) m_pPicture->setGeometry(2, 2, std::max(0, width - 4), std::max(0, height - 4));
  for (CRtspEvents* events : {m_DevInfo.pRtspEvent1, m_DevInfo.pRtspEvent2}) {
    // Only objects with an open stream are resized; an object whose id is 0 has nothing to draw.
    if (events && events->GetStreamId() != 0) events->Resize();
  }
  if (m_pRelayPlayer) m_pRelayPlayer->Resize();
  if (m_pPicture) m_pPicture->update();
  // The third and fourth RECT fields receive the width and height, not the right and bottom edges.
  m_rcWnd = RECT{x, y, width, height};
}

void CVideoWnd::DrawSelectFrame(BOOL selected) {
  // Only the flag is stored here; the repaint draws the frame.
  m_bSelected = selected != 0;
  update();
}

void CVideoWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A 2-pixel pen at (1,1) covers the margin left around the picture. It is red when selected and
  // light grey otherwise.
  painter.setPen(QPen(m_bSelected ? QColor(255, 0, 0) : QColor(236, 233, 216), 2));
  painter.drawRect(QRect(1, 1, width() - 2, height() - 2));
}

// ---------------------------------------------------------------------------
// Watching

std::string CVideoWnd::SpeakKey() const {
  // An NVR's key is "<IPAddr>-<DevName>"; any other device uses its name alone.
  if (m_DevInfo.DevType == kDevTypeNvr) return std::string(m_DevInfo.IPAddr) + "-" + m_DevInfo.DevName;
  return m_DevInfo.DevName;
}

bool CVideoWnd::ShowsSubStream() const {
  // The resolution checked is the one recorded for this kind of pane: the alarm one for an alarm
  // window, the grid one otherwise.
  return streamaddr::IsSubStream(streamaddr::PaneResolution(m_DevInfo, m_bAlarmWnd));
}

void CVideoWnd::TakeOverFrom(CRtspEvents* events) {
  // Only a different pane that shows the object's view 1 is handled; with none, or with this pane,
  // nothing changes.
  CVideoWnd* other = PaneShowing(events);
  if (!other || other == this) return;
  if (other->m_bMapWnd) {
    // The map's pop-up keeps its picture in a view of its own.
    events->CreateAlarmActPlayer3(other->m_pPicture);
    return;
  }
  if (!other->m_bAlarmWnd && other->m_bTalking) {
    // For a talking pane RequestSpeak is a toggle that stops the talk.
    other->RequestSpeak();
    VideoHost().SetToolButtonPicture(toolbar::kTalkButton, toolbar::kTalkOff, 0);
  }
  // The stream's picture moves here: the other pane no longer shows it.
  other->ForgetStream();
}

void CVideoWnd::ForgetStream() {
  // A manual recording stops only when it runs on the stream this pane shows. Sound is only marked
  // off; the stream is not told. The streams themselves keep running.
  if (m_pManualStream == m_pRendering) StopManualRec();
  m_bSoundOn = false;
  ResetWatchState();
}

void CVideoWnd::ResetWatchState() {
  // The pane's view of the device is dropped, but the stream objects are left as they are.
  // StopStreams does the closing before calling this.
  m_pRendering = nullptr;
  m_bWatching = false;
  m_strDevId.clear();
  m_strDevName.clear();
  m_DevInfo = DevInfo{};
  if (m_pPicture) m_pPicture->update();
}

bool CVideoWnd::ShowBeside(CRtspEvents* events) {
  CVideoWnd* other = PaneShowing(events);
  // This only applies to the map's pop-up. It returns false when no other pane shows the object's
  // view 1, so the caller displays the stream the usual way.
  if (!m_bMapWnd || !other || other == this) return false;
  // The map's pop-up shows a stream that a pane shows already in a view of
  // its own: the pane keeps its picture.
  events->CreateAlarmActPlayer3(m_pPicture);
  // The object is still recorded as rendering, so StopStreams later closes this pane's view 3.
  m_pRendering = events;
  return true;
}

int CVideoWnd::ViewOf(CRtspEvents* events) const {
  // Views 2 and 3 count when their player sits inside this pane, and view 2 is checked first.
  // Otherwise the result is 1 if this pane shows view 1, else 0. The object must not be null.
  for (int view : {2, 3}) {
    CTessalyCtrl* player = events->Player(view);
    for (QWidget* w = player ? player->parentWidget() : nullptr; w; w = w->parentWidget()) {
      if (w == this) return view;
    }
  }
  return PaneShowing(events) == this ? 1 : 0;
}

void CVideoWnd::Render(CRtspEvents* events, bool mainObject, const char* prefix) {
  // The message names AddWatch because only AddWatch calls this. The prefix lets callers put a
  // blank in front.
  WriteLog(kLog, "%sCVideoWnd::AddWatch(): RtspEvent%d open media render. DevName=%s", prefix, mainObject ? 1 : 2,
           m_strDevName.c_str());
  // A map pop-up showing a stream beside a grid pane gets its own view and skips the display
  // below.
  if (ShowBeside(events)) return;
  events->DisplayMediaStream(m_pPicture, 0);
  events->SetMouseMode(m_nMouseMode);
  m_pRendering = events;
}

long CVideoWnd::OpenOn(CRtspEvents* events, bool mainObject, DevInfo& listDev, const DevInfo& dev,
                       const StreamAddress& address, bool leadingBlank) {
  CStrevaCtrl* ctrl = events->StrevaCtrl();
  // Any pane still showing the previous stream forgets it before that stream's decoders and
  // threads go.
  if (events->GetStreamId() != 0) {  // the object's previous stream goes: nobody else shows it from now on
    if (CVideoWnd* other = PaneShowing(events); other && other != this) other->ForgetStream();
    events->CloseAllDecoder();
    events->StopAllThread();
  }
  events->SetMouseMode(m_nMouseMode);
  // The render mode is set on the picture before the open and put back to 0 if the open fails.
  events->SetMediaRenderMod(m_pPicture, 1);
  long id = 0;
  if (ctrl) {
    // VisitMod 2 opens by serial number, port and path; any other mode opens the URL. A missing
    // controller leaves id 0, which counts as a failure.
    id = dev.VisitMod == 2 ? ctrl->OpenStreamEx(dev.DevSN, static_cast<unsigned short>(dev.VideoPort), address.path,
                                                dev.LoginName, dev.LoginPsw, dev.RtpOverRtsp)
                           : ctrl->OpenStream(address.url, dev.LoginName, dev.LoginPsw, dev.RtpOverRtsp);
  }
  // With leadingBlank the line starts with a blank and loses the one after "AddWatch():", so both
  // forms keep one blank in total.
  const char* blank = leadingBlank ? " " : "";
  WriteLog(kLog,
           "%sCVideoWnd::AddWatch():%sAdd a surveillance stream, Url=%s, DevName=%s, pRtspEvent%d set StreamId=%ld",
           blank, leadingBlank ? "" : " ",
           dev.VisitMod == 2 ? address.path.c_str() : streamaddr::OpenedUrl(address.url).c_str(), dev.DevName,
           mainObject ? 1 : 2, id);
  if (id < 1) id = 0;  // a failed open leaves no stream
  (mainObject ? listDev.MainStreamId : listDev.SubStreamId) = static_cast<int>(id);
  events->SetStreamInfo(id, listDev.LiveStreamKind, 0, 0);
  events->SetDevType(listDev.DevType);
  if (id == 0) {
    events->SetMediaRenderMod(m_pPicture, 0);
    WriteLog(kLog, "CVideoWnd::AddWatch(): open stream failed, the pane stays empty. DevName=%s", dev.DevName);
    return -1;
  }
  m_pRendering = events;
  return 0;
}

long CVideoWnd::AddWatch(DevInfo* dev, BOOL keepTalk) {
  // Both stream objects must exist, because the branches below call through either one without
  // checking.
  if (!dev || !dev->pRtspEvent1 || !dev->pRtspEvent2) {
    WriteLog(kLog, "CVideoWnd::AddWatch(): refused, the device has no stream object.");
    return -1;
  }
  if (g_bUseLoginSvr && dev->DevSN[0] == '\0' && dev->VisitMod == 2) {
    WriteLog(kLog, "CVideoWnd::AddWatch(): refused, no serial number. DevName=%s", dev->DevName);
    return -1;
  }
  const DevInfo request = *dev;  // dev may be the pane's own copy, which clearing empties
  // A new request ends any wait for a device and removes the notice shown over the picture.
  m_waiting.reset();
  ClearNotice();
  // The recording thread chooses and opens the device's stream objects too,
  // under this lock.
  CsLock lock(&g_csAppData);
  DevInfo* listDev = FindDevInfo(request.DevName, request.DevId);
  if (!listDev) {
    // The device is gone from the list: what the pane showed goes with it.
    WriteLog(kLog, "CVideoWnd::AddWatch(): the device is not in the list. DevName=%s", request.DevName);
    // Only what the pane still holds is cleared here: the relay, or the watch.
    if (m_bRelay) CloseRelayVideo();
    if (m_bWatching) ClearWatchInfo();
    return -1;
  }
  // With keepTalk the caller has already stopped the old streams, so ClearWatchInfo, which would
  // also end the talk, is skipped.
  if ((m_bWatching || m_bRelay) && !keepTalk) {
    if (m_bRelay) CloseRelayVideo();
    ClearWatchInfo();
  }
  m_strDevName = request.DevName;
  m_strDevId = request.DevId;
  const std::string res = streamaddr::PaneResolution(request, false);
  // A sub-stream resolution gives kind 0 and anything else gives kind 1. Stream objects are
  // matched against this kind.
  listDev->LiveStreamKind = streamaddr::IsSubStream(res) ? 0 : 1;
  const long wanted = listDev->LiveStreamKind;
  CRtspEvents* main = listDev->pRtspEvent1;
  CRtspEvents* sub = listDev->pRtspEvent2;
  // An object qualifies only if it has an open stream of the wanted kind.
  auto hasWanted = [wanted](CRtspEvents* e) { return e->GetStreamId() != 0 && e->GetStreamKind() == wanted; };

  long result = 0;
  if (listDev->bWatched &&
      (streamaddr::PaneResolution(*listDev, false) == res || streamaddr::PaneResolution(*listDev, true) == res)) {
    // The device is already watched at this resolution, so an object that already carries the
    // wanted kind is reused. An alarm pane gets an alarm view and records its own resolution. A
    // map pop-up shows it beside the other pane. Any other pane takes the picture over from
    // whoever showed it.
    CRtspEvents* taken = hasWanted(main) ? main : hasWanted(sub) ? sub : nullptr;
    if (taken && m_bAlarmWnd) {
      taken->CreateAlarmActPlayer(m_pPicture);
      streamaddr::SetPaneResolution(*listDev, true, res);
      m_pRendering = taken;
    } else if (taken && ShowBeside(taken)) {
    } else if (taken) {
      TakeOverFrom(taken);
      taken->DisplayMediaStream(m_pPicture, keepTalk ? 0 : 1);
      m_pRendering = taken;
    }
  } else if (!listDev->bRecording) {
    // The device is not recording, so an object that already carries the wanted kind is shown.
    // Otherwise a stream is opened.
    if (hasWanted(main)) {
      Render(main, true, "");
    } else if (hasWanted(sub)) {
      Render(sub, false, "");
    } else {
      const StreamAddress address = streamaddr::LiveAddress(request);
      // The new stream goes on the main object when that one is free or the sub object is busy. So
      // main id 5 with sub id 0 opens on sub; with both busy, main is reopened.
      const bool onMain = main->GetStreamId() == 0 || sub->GetStreamId() != 0;
      result = OpenOn(onMain ? main : sub, onMain, *listDev, request, address, false);
    }
  } else if (request.DevType != 1 || wanted == listDev->RecStreamKind) {
    // A recording object is shown as it is when the device's type is not 1, or when the recording
    // already has the wanted kind.
    CRtspEvents* recording = main->IsRecording() ? main : sub;
    Render(recording, recording == main, request.DevType != 1 ? "" : " ");
  } else {
    const StreamAddress address = streamaddr::SecondStreamAddress(request);
    // For a type-1 device recording another kind, the second stream address is opened. It goes on
    // the main object when its kind is -1, otherwise on the sub object.
    const bool onMain = main->GetStreamKind() == -1;
    result = OpenOn(onMain ? main : sub, onMain, *listDev, request, address, true);
  }
  if (result != 0) {
    // On failure only the names are cleared; m_DevInfo and m_bWatching stay as they were before
    // the call.
    m_strDevName.clear();
    m_strDevId.clear();
    if (m_pPicture) m_pPicture->update();
    return result;
  }

  streamaddr::SetPaneResolution(*listDev, m_bAlarmWnd, res);
  // The pane's copy is taken from the list entry after the open, so it holds the new stream ids.
  m_DevInfo = *listDev;
  listDev->bWatched = 1;
  m_DevInfo.bWatched = 1;
  VideoHost().UpdateDevIcons();
  m_bWatching = true;
  return 0;
}

void CVideoWnd::EndTalkAndSound() {
  // Talk ends before sound, and both while m_pRendering is still set, because both need it to
  // close the pane's sound.
  if (m_bTalking) RequestSpeak();
  if (m_bTalkRequested) CancelTalkRequest();
  if (m_bSoundOn) OpenSound();
}

// A talk asked for and not answered yet: the device is told to stop it, so
// that it does not start a talk that no pane shows any more.
void CVideoWnd::CancelTalkRequest() {
  m_bTalkRequested = false;
  CGimbroCtrl* gimbro = m_DevInfo.pGimbroCtrl;
  // Without a controller nothing is sent, and -1 is only logged.
  const long ret = gimbro ? gimbro->Talk(m_DevInfo.GimbroId, 0) : -1;
  WriteLog(kLog, "CVideoWnd: Cancel the unanswered speak request, DevName=%s, gimbroId=%ld, ret=%d", m_DevInfo.DevName,
           static_cast<long>(m_DevInfo.GimbroId), static_cast<int>(ret));
}

long CVideoWnd::StopStreams(const char* caller) {
  // The list entry is used when found, so zeroed stream ids land in the shared list. Otherwise the
  // pane's own copy is changed.
  CsLock lock(&g_csAppData);  // as AddWatch
  DevInfo* listDev = FindDevInfo(m_DevInfo.DevName, m_DevInfo.DevId);
  DevInfo& dev = listDev ? *listDev : m_DevInfo;
  bool alarmViewLeft = false;
  const bool pairs[2] = {true, false};
  for (bool mainObject : pairs) {
    CRtspEvents* events = mainObject ? dev.pRtspEvent1 : dev.pRtspEvent2;
    if (!events) continue;
    // Only the object this pane renders has a view closed here.
    if (events == m_pRendering) {
      // Only this pane's own view goes (the alarm window's and the map's
      // pop-up have views of their own beside a grid pane's); the stream
      // stops when its last user - a view, a recording, a relay peer - leaves.
      const int view = ViewOf(events);
      if (view == 2 || view == 3) {
        events->CloseAlarmActPlayer(view);
      } else if (view == 1 && events->IsRecording()) {
        // A recording still needs the stream, so only the render is detached.
        events->SetMediaRenderMod(nullptr, 0);
        WriteLog(kLog, "CVideoWnd::%s(): pRtspEvent%d close media render.", caller, mainObject ? 1 : 2);
      } else if (view == 1) {
        events->CloseAllDecoder();
      }
      // Closing this pane's view is not enough: the stream stops only when no player, render,
      // relay, recording or manual recording uses it any more.
      const bool used = events->IsRendering() || events->Player(1) || events->Player(2) || events->Player(3) ||
                        events->IsRelayActive() || events->IsRecording() || events->IsManualRecording();
      if (!used && events->GetStreamId() != 0) {
        const long id = events->GetStreamId();
        events->StopAllThread();
        (mainObject ? dev.MainStreamId : dev.SubStreamId) = 0;
        WriteLog(kLog, "CVideoWnd::%s(): RtspEvent%d Stop decoder delete stream id=%d, DevName=%s", caller,
                 mainObject ? 1 : 2, static_cast<int>(id), m_DevInfo.DevName);
      }
    }
    // The device stays watched while an alarm or map view shows it, or a grid
    // pane still does (an alarm window's pane only let its own view go).
    CVideoWnd* shower = PaneShowing(events);
    // This check runs for both objects, including the one this pane did not render.
    if (events->Player(2) || events->Player(3) || (shower != nullptr && shower != this)) alarmViewLeft = true;
  }
  // When the device is not in the list, no watched flag is changed.
  if (listDev && !alarmViewLeft) listDev->bWatched = 0;
  VideoHost().UpdateDevIcons();
  // Talk, sound and manual recording are ended by the callers before this, since they need the
  // state cleared here.
  ResetWatchState();
  return 0;
}

long CVideoWnd::ClearWatchInfo() {
  // The order is manual recording, then talk and sound, then streams; each step needs the pane's
  // stream pointers that StopStreams clears last.
  WriteLog(kLog, "CVideoWnd::ClearWatchInfo(): clear watch info, DevName=%s", m_DevInfo.DevName);
  StopManualRec();
  EndTalkAndSound();
  return StopStreams("ClearWatchInfo");
}

long CVideoWnd::StopWatch(BOOL) {
  ClearNotice();
  // A pane that only waits for its device stops waiting and succeeds. A pane that neither waits
  // nor watches is refused.
  if (!m_bWatching && m_waiting) {
    // Stopped by the user, the pane no longer waits for its device.
    WriteLog(kLog, "CVideoWnd::StopWatch(): Stop waiting, DevName=%s", m_waiting->devName.c_str());
    m_waiting.reset();
    return 0;
  }
  m_waiting.reset();
  if (!m_bWatching) {
    WriteLog(kLog, "CVideoWnd::StopWatch(): refused, the pane shows nothing.");
    return -1;
  }
  WriteLog(kLog, "CVideoWnd::StopWatch(): Stop watch, DevName=%s", m_DevInfo.DevName);
  StopManualRec();
  EndTalkAndSound();
  return StopStreams("StopWatch");
}

long CVideoWnd::ReleaseWithoutWait() {
  // This is refused when nothing is rendered or the rendered object is recording; otherwise the
  // object's own result is returned.
  if (!m_pRendering || m_pRendering->IsRecording()) return -1;
  WriteLog(kLog, "CVideoWnd:RtspEvent%d release without wait stream id=%d, DevName=%s",
           m_pRendering == m_DevInfo.pRtspEvent1 ? 1 : 2, static_cast<int>(m_pRendering->GetStreamId()),
           m_DevInfo.DevName);
  return m_pRendering->ReleaseWithoutWait();
}

// ---------------------------------------------------------------------------
// Talk and sound

long CVideoWnd::RequestSpeak() {
  if (!m_bWatching) return -1;
  CGimbroCtrl* gimbro = m_DevInfo.pGimbroCtrl;
  const long gimbroId = m_DevInfo.GimbroId;
  // While talking, the call stops the talk: the device is told, the pane's sound closes, and an
  // NVR's speak codec is released.
  if (m_bTalking) {
    m_bTalking = false;
    const long ret = gimbro ? gimbro->Talk(gimbroId, 0) : -1;
    WriteLog(kLog, "CVideoWnd: Request stop speak, DevName=%s, gimbroId=%ld, ret=%d", m_DevInfo.DevName, gimbroId,
             static_cast<int>(ret));
    if (m_pRendering) {
      m_pRendering->ClosePaneSound(m_bMapWnd);
      m_pRendering->SetSpeakStatus(0);
    }
    WriteLog(kLog, "CVideoWnd: RtspEvent1 close player sound, DevName=%s, gimbroId=%ld", m_DevInfo.DevName, gimbroId);
    if (m_DevInfo.DevType == kDevTypeNvr) VideoHost().ReleaseNVRSpeakCodec(0);
    m_bTalkRequested = false;
    return 0;
  }
  // Otherwise a start is only requested. m_bTalking becomes true when SetSpeakStatus brings a
  // nonzero answer. The result is 0 whenever a controller exists, whatever Talk returned.
  const long ret = gimbro ? gimbro->Talk(gimbroId, 1) : -1;
  m_bTalkRequested = true;
  WriteLog(kLog, "CVideoWnd: Request start speak , DevName=%s, gimbroId=%ld, ret=%d", m_DevInfo.DevName, gimbroId,
           static_cast<int>(ret));
  return gimbro ? 0 : -1;
}

void CVideoWnd::SetSpeakStatus(long value) {
  const long gimbroId = m_DevInfo.GimbroId;
  // A 0 ends a running talk. A nonzero value starts one only after RequestSpeak asked for it, and
  // is ignored otherwise. Either way the pending request is cleared.
  if (value == 0 && m_bTalking) {
    m_bTalking = false;
    if (m_pRendering) {
      m_pRendering->ClosePaneSound(m_bMapWnd);
      m_pRendering->SetSpeakStatus(0);
    }
    WriteLog(kLog, "CVideoWnd: RtspEvent1 close speak sound, DevName=%s, gimbroId=%ld", m_DevInfo.DevName, gimbroId);
  } else if (value != 0 && m_bTalkRequested) {
    if (m_pRendering) {
      m_pRendering->OpenPaneSound(m_bMapWnd);
      m_pRendering->SetSpeakStatus(1);
    }
    m_bTalking = true;
    WriteLog(kLog, "CVideoWnd: RtspEvent1 start speak success, DevName=%s, gimbroId=%ld", m_DevInfo.DevName, gimbroId);
  }
  m_bTalkRequested = false;
}

long CVideoWnd::OpenSound() {
  // A relay pane toggles the relay player's sound, and its flag flips only when the player returns
  // 0.
  if (m_bRelay && m_pRelayPlayer) {
    const long ret = m_bRelaySound ? m_pRelayPlayer->CloseSound() : m_pRelayPlayer->OpenSound();
    if (ret == 0) m_bRelaySound = !m_bRelaySound;
    return ret;
  }
  if (!m_pRendering) {
    WriteLog(kLog, "CVideoWnd::OpenSound(): refused, the pane shows nothing.");
    return -1;
  }
  // This toggles the pane's sound on the rendered object. On a nonzero result the flag is left
  // unchanged and the error is returned.
  const long ret = m_bSoundOn ? m_pRendering->ClosePaneSound(m_bMapWnd) : m_pRendering->OpenPaneSound(m_bMapWnd);
  if (ret != 0) {
    WriteLog(kLog, "CVideoWnd::OpenSound(): open sound failed, error=%d, DevName=%s", static_cast<int>(ret),
             m_DevInfo.DevName);
    return ret;
  }
  m_bSoundOn = !m_bSoundOn;
  WriteLog(kLog,
           m_bSoundOn ? "CVideoWnd::OpenSound(): open sound success, DevName=%s"
                      : "CVideoWnd::OpenSound(): close sound success, DevName=%s",
           m_DevInfo.DevName);
  return 0;
}

// ---------------------------------------------------------------------------
// Snapshot, recording, PTZ

int CVideoWnd::SnapshotFormat() const { return !m_pRendering && m_pRelayPlayer ? 1 : g_nCapturePicFmt; }

long CVideoWnd::SnapShot(const CString& path, std::string* written) {
  if (!m_bWatching && !m_bRelay) {
    WriteLog(kLog, "Action: SnapShot refused. the select window is NULL.");
    return -1;
  }
  long ret = -1;
  // A rendered stream is preferred to a relay player, and any nonzero result becomes -1.
  if (m_pRendering) {
    ret = m_pRendering->SnapShot(path, written);
  } else if (m_pRelayPlayer) {
    ret = m_pRelayPlayer->SnapShot(path, written);
  } else {
    WriteLog(kLog, "Action SnapShot failed. RtspEvent is NULL.");
    return -1;
  }
  // The logged name comes from the relay device on a relay pane and from the watched device
  // otherwise.
  const char* name = m_bRelay ? m_RelayDev.DevName : m_DevInfo.DevName;
  WriteLog(kLog, ret == 0 ? "Action SnapShot Success. DeviceName = %s" : "Action SnapShot failed. DeviceName = %s",
           name);
  return ret == 0 ? 0 : -1;
}

long CVideoWnd::StartManualRec(const CString& folder) {
  CRtspEvents* events = nullptr;
  for (CRtspEvents* e : {m_DevInfo.pRtspEvent1, m_DevInfo.pRtspEvent2}) {
    // Only the object this pane renders qualifies, and only if it has an open stream and a view-1
    // player; so at most one is picked.
    if (!events && m_bWatching && e && e->GetStreamId() != 0 && e->Player(1) && e == m_pRendering) events = e;
  }
  if (!events) {
    WriteLog(kLog, "CVideoWnd::StartManualRec: refused, no stream shown. DevName=%s", m_DevInfo.DevName);
    return -1;
  }
  const int n = events == m_DevInfo.pRtspEvent1 ? 1 : 2;
  const long fileId = events->StartManualRecord(folder);
  // A file id below 1 is a failure. On success the positive file id is returned rather than 0.
  if (fileId < 1) {
    WriteLog(kLog, "CVideoWnd::StartManualRec: DevName=%s, pRtspEvent%d start manual record failed. SavePath=%s",
             m_DevInfo.DevName, n, folder.c_str());
    return -1;
  }
  WriteLog(kLog,
           "CVideoWnd::StartManualRec: DevName=%s, pRtspEvent%d start manual record success. fileid=%ld, SavePath=%s",
           m_DevInfo.DevName, n, fileId, folder.c_str());
  m_bManualRec = true;
  m_pManualStream = events;
  m_strManualFolder = folder;
  return fileId;
}

long CVideoWnd::StopManualRec() {
  // The record call's result is not checked; the pane's recording state is always cleared.
  if (!m_bManualRec || !m_pManualStream) return -1;
  m_pManualStream->StopManualRecord();
  WriteLog(kLog, "CVideoWnd::StopManualRec: DevName=%s, pRtspEvent%d stop manual record success.", m_DevInfo.DevName,
           m_pManualStream == m_DevInfo.pRtspEvent1 ? 1 : 2);
  m_bManualRec = false;
  m_pManualStream = nullptr;
  return 0;
}

long CVideoWnd::SendPtzCommand(const CString& text) {
  // A relay pane's PTZ goes through its relay server (SetRelayPtz...), which
  // logs what became of it.
  if (m_bRelay) return -1;
  if (!m_bWatching || !m_DevInfo.pGimbroCtrl) {
    WriteLog(kLog, "Action: ptz action refused. the select window is NULL.");
    return -1;
  }
  std::string command = text;
  if (m_DevInfo.DevType == kDevTypeNvr) {
    // An NVR's command is wrapped for the current channel. An empty result refuses the command.
    const auto wrapped = ptz::WrapForNvrChannel(m_DevInfo.CurNVRChannel, text);
    if (!wrapped) {
      WriteLog(kLog, "Action: ptz action failed, DevName=%s, PtzCmd=%s", m_DevInfo.DevName, text.c_str());
      return -1;
    }
    command = *wrapped;
  }
  const long ret = m_DevInfo.pGimbroCtrl->PtzCommand(m_DevInfo.GimbroId, command.c_str());
  WriteLog(kLog,
           ret >= 0 ? "Action: ptz action success, DevName=%s, PtzCmd=%s"
                    : "Action: ptz action failed, DevName=%s, PtzCmd=%s",
           m_DevInfo.DevName, command.c_str());
  // The controller's raw result is returned, and the log treats any value of 0 or more as success.
  return ret;
}

// The relay key is "<MACAddr>:<IPAddr>".
std::string CVideoWnd::RelayKey(const PaneRelayDevice& dev) { return std::string(dev.MACAddr) + ":" + dev.IPAddr; }

int CVideoWnd::RelayChannel(const PaneRelayDevice& dev) {
  // An NVR channel's "Channel-n", a video server stream's last digit, or the
  // tag that tells a camera from the others at its address.
  return static_cast<int>(Pelk_ChannelWord(dev.nKind, dev.DevName));
}

long CVideoWnd::SetRelayPtzDirection(int code, int panSpeed, int tiltSpeed) {
  if (!m_bRelay) return -1;
  // A result of 0 means a relay server took the command.
  const long ret = VideoHost().SetRelayPtzDirection(m_RelayDev, RelayKey(m_RelayDev), RelayChannel(m_RelayDev), code,
                                                    panSpeed, tiltSpeed);
  WriteLog(kLog,
           ret == 0 ? "Action: relay ptz action sent to the relay server, DevName=%s, direction=%d"
                    : "Action: relay ptz action failed, no relay server took it, DevName=%s, direction=%d",
           m_RelayDev.DevName, code);
  return ret;
}

long CVideoWnd::SetRelayPtzAdvance(int command) {
  if (!m_bRelay) return -1;
  const long ret = VideoHost().SetRelayPtzAdvance(m_RelayDev, RelayKey(m_RelayDev), RelayChannel(m_RelayDev), command);
  WriteLog(kLog,
           ret == 0 ? "Action: relay ptz action sent to the relay server, DevName=%s, command=%d"
                    : "Action: relay ptz action failed, no relay server took it, DevName=%s, command=%d",
           m_RelayDev.DevName, command);
  return ret;
}

long CVideoWnd::RequestPresetList() {
  // The first rights flag must be set before anything is sent.
  if (!g_nCurRights[0]) return -1;
  if (m_bWatching) {
    WriteLog(kLog, "CVideoWnd::get ptz preset list...");
    // On a watched NVR this request gets the same channel wrapping as any other PTZ command.
    return SendPtzCommand("<xml>\n<cmd>GetPresetList</cmd>\n</xml>");
  }
  // A relay pane asks its relay server for the presets instead.
  if (m_bRelay) return VideoHost().InvitePreset(m_RelayDev, RelayKey(m_RelayDev), RelayChannel(m_RelayDev));
  return -1;
}

// ---------------------------------------------------------------------------
// Stream switches

bool CVideoWnd::CanSwitch(const char* caller) const {
  // Relay panes always pass, since their switch goes to the relay server. A watched device of type
  // 0 is refused.
  if (m_bRelay) return true;
  if (!m_bWatching || m_DevInfo.DevType == 0) {
    WriteLog(kLog, "Action: switch CIF/D1 refused. the select window is NULL. (%s)", caller);
    return false;
  }
  return true;
}

long CVideoWnd::SwitchTo(const char* resolution, bool keepTalk) {
  // A nonzero mouse mode is reset through the host before the switch.
  if (m_nMouseMode != 0) VideoHost().SetZoomMode(0);
  // The request is the pane's copy with only the grid resolution changed, so AddWatch reopens the
  // same device.
  DevInfo request = m_DevInfo;
  streamaddr::SetPaneResolution(request, false, resolution);
  // Here the streams are stopped without EndTalkAndSound. With keepTalk, AddWatch then skips
  // ClearWatchInfo, so the talk is not ended; the talk flag is saved and restored around
  // StopStreams.
  if (keepTalk) {  // the old stream goes, the talk stays
    StopManualRec();
    const bool talking = m_bTalking;
    StopStreams("SwitchStream");
    m_bTalking = talking;
  }
  return AddWatch(&request, keepTalk ? TRUE : FALSE);
}

long CVideoWnd::SwitchCifD1() {
  if (!CanSwitch("SwitchCifD1")) return -1;
  // On a relay pane, Stream 1 invites the sub stream and anything else invites the main stream, so
  // the call toggles.
  if (m_bRelay) return m_RelayDev.Stream == 1 ? InviteRelaySubStream() : InviteRelayMainStream();
  // The switch goes to whichever stream the pane does not show now.
  const bool toSub = !ShowsSubStream();
  WriteLog(kLog, toSub ? "Action: switch D1 to CIF" : "Action: switch CIF to D1");
  return SwitchTo(toSub ? "cif" : "", false);
}

long CVideoWnd::AutoSwitchCIF() {
  // Only a pane showing a main stream is switched. m_bAutoSwitch is set only on success.
  if (!CanSwitch("AutoSwitchCIF") || m_bRelay || ShowsSubStream()) return -1;
  WriteLog(kLog, "CVideoWnd::AutoSwitchCIF(): switch main-stream to sub-stream");
  const long ret = SwitchTo("cif", false);
  if (ret == 0) m_bAutoSwitch = true;
  return ret;
}

long CVideoWnd::RecoverFromAutoSwitch() {
  if (!CanSwitch("RecoverFromAutoSwitch") || m_bRelay) return -1;
  WriteLog(kLog, "Action: switch cif to D1");
  // The flag is cleared before the switch, whatever its result.
  m_bAutoSwitch = false;
  // The switch goes through ClearWatchInfo, which ends talk and sound, so a selected pane's
  // toolbar buttons are set off.
  if (m_pGrid && m_pGrid->GetSelectedIndex() == m_nIndex) {
    VideoHost().SetToolButtonPicture(toolbar::kTalkButton, toolbar::kTalkOff, 0);
    VideoHost().SetToolButtonPicture(toolbar::kSoundButton, toolbar::kSoundOff, 0);
  }
  return SwitchTo("", false);
}

long CVideoWnd::AutoSwitchMainStream() {
  if (!CanSwitch("AutoSwitchMainStream") || m_bRelay || !ShowsSubStream()) return -1;
  WriteLog(kLog, "CVideoWnd::AutoSwitchMainStream(): switch sub-stream to main-stream");
  return SwitchTo("", false);
}

long CVideoWnd::AutoSwitchMainStreamTemporary() {
  const long ret = AutoSwitchMainStream();
  // m_bTempMain marks the switch for OnRecoverSubStream to undo.
  if (ret == 0) m_bTempMain = true;
  return ret;
}

long CVideoWnd::OnRecoverSubStream() {
  if (!m_bTempMain) return -1;
  // The mark is used up even when the switch back is then refused.
  m_bTempMain = false;
  if (!CanSwitch("OnRecoverSubStream") || m_bRelay) return -1;
  WriteLog(kLog, "CVideoWnd::OnRecoverSubStream(): switch mian-stream to sub-stream");
  return SwitchTo("cif", false);
}

// ---------------------------------------------------------------------------
// Display settings

void CVideoWnd::OnVideoFlip() {
  if (m_pRendering) m_pRendering->VideoFlip();
}

void CVideoWnd::SetMouseMode(long mode) {
  // The mode is stored so that streams shown or opened later, and relay players, get it. Only the
  // object this pane renders is changed now.
  m_nMouseMode = mode;
  for (CRtspEvents* events : {m_DevInfo.pRtspEvent1, m_DevInfo.pRtspEvent2}) {
    if (events && events == m_pRendering) events->SetMouseMode(mode);
  }
  if (m_pRelayPlayer) m_pRelayPlayer->SetMouseMode(mode);
  UpdateCursor();
}

void CVideoWnd::SetFillScreen(BOOL flag) {
  // The flag is stored, and both the rendered stream and any relay player get it now.
  m_bFillScreen = flag;
  if (m_pRendering) m_pRendering->SetFillScreen(flag);
  if (m_pRelayPlayer) m_pRelayPlayer->SetFillScreen(flag);
}

void CVideoWnd::ApplyKeepLastFrame(BOOL on) {
  // Nothing is stored; only what is shown now gets the setting.
  if (m_pRendering) m_pRendering->ApplyKeepLastFrame(on);
  if (m_pRelayPlayer) m_pRelayPlayer->ApplyKeepLastFrame(on);
}

// ---------------------------------------------------------------------------
// Relay video

long CVideoWnd::OpenRelayVideo(const PaneRelayDevice& dev, long mainSessionId, long subSessionId,
                               const BYTE* videoBlock, long videoLength, const BYTE* audioBlock, long audioLength) {
  m_waiting.reset();
  ClearNotice();
  // Any watch and any earlier relay are cleared first, so a pane holds at most one source.
  if (m_bWatching) ClearWatchInfo();
  if (m_bRelay || m_pRelayPlayer) CloseRelayVideo();
  m_pRelayPlayer = std::make_shared<RelayVideoPlayer>(m_pPicture, g_nFullDisp);
  // The video and audio parameter blocks are passed to the player as given, with their lengths.
  m_pRelayPlayer->SetVideoParam(videoBlock, videoLength);
  m_pRelayPlayer->SetAudioParam(audioBlock, audioLength);
  m_pRelayPlayer->SetMouseMode(m_nMouseMode);
  m_lRelayMainId = mainSessionId;
  m_lRelaySubId = subSessionId;
  m_bRelay = true;
  m_RelayDev = dev;
  // State 3 or 4 becomes 4 and any other value becomes 2; for example 1 becomes 2.
  m_RelayDev.State = (dev.State == 3 || dev.State == 4) ? 4 : 2;
  // The host is given the player under the relay key with both session ids.
  VideoHost().RegisterRelayRealData(RelayKey(dev), mainSessionId, subSessionId, m_pRelayPlayer);
  VideoHost().UpdateDevIcons();
  return 0;
}

void CVideoWnd::ResetRelayVideoInfo() {
  // A session id of -1 marks that no relay session is open.
  m_lRelayMainId = -1;
  m_lRelaySubId = -1;
  m_bRelay = false;
  m_bRelaySound = false;
  m_RelayDev = PaneRelayDevice{};
}

void CVideoWnd::CloseRelayVideo() {
  // This returns at once when there is neither a relay flag nor a player.
  if (!m_bRelay && !m_pRelayPlayer) return;
  // The host is told with the current key and session ids before ResetRelayVideoInfo clears them.
  VideoHost().InviteCloseDeviceVideo(m_RelayDev, RelayKey(m_RelayDev), m_lRelayMainId, m_lRelaySubId);
  if (m_pRelayPlayer) m_pRelayPlayer->Close();
  m_pRelayPlayer.reset();
  ResetRelayVideoInfo();
  if (m_pPicture) m_pPicture->update();
}

CVideoWnd::RelayHandOver CVideoWnd::DetachRelayVideo() {
  // The player is moved out without closing it or telling the host, so the relay keeps running for
  // the pane that attaches it. This pane is left empty.
  RelayHandOver relay{std::move(m_pRelayPlayer), m_RelayDev, m_lRelayMainId, m_lRelaySubId, m_bRelaySound};
  ResetRelayVideoInfo();
  if (m_pPicture) m_pPicture->update();
  return relay;
}

void CVideoWnd::AttachRelayVideo(RelayHandOver relay) {
  m_waiting.reset();
  ClearNotice();
  if (m_bWatching) ClearWatchInfo();
  if (m_bRelay || m_pRelayPlayer) CloseRelayVideo();
  // A hand-over without a player leaves the pane empty after the clearing above.
  if (!relay.player) return;
  m_pRelayPlayer = std::move(relay.player);
  // The player moves into this pane's picture and takes this pane's mouse mode.
  m_pRelayPlayer->SetParentWindow(m_pPicture);
  m_pRelayPlayer->SetMouseMode(m_nMouseMode);
  m_RelayDev = relay.dev;
  m_lRelayMainId = relay.mainId;
  m_lRelaySubId = relay.subId;
  m_bRelaySound = relay.sound;
  m_bRelay = true;
}

long CVideoWnd::InviteRelayMainStream() {
  if (!m_bRelay) return -1;
  // The stream choice is stored before the invite and kept whatever the invite returns;
  // SwitchCifD1 reads it to decide the next toggle.
  m_RelayDev.Stream = 1;
  return VideoHost().InviteDeviceVideo(m_RelayDev, RelayKey(m_RelayDev), 1, RelayChannel(m_RelayDev));
}

long CVideoWnd::InviteRelaySubStream() {
  if (!m_bRelay) return -1;
  m_RelayDev.Stream = 0;
  return VideoHost().InviteDeviceVideo(m_RelayDev, RelayKey(m_RelayDev), 0, RelayChannel(m_RelayDev));
}

// ---------------------------------------------------------------------------
// Notice

void CVideoWnd::ShowNotice(const QString& text) {
  // At most one notice shows at a time. Empty text, or no picture, only removes the old one.
  ClearNotice();
  if (!m_pPicture || text.isEmpty()) return;
  m_pNotice = new CVideoLostMark(m_pPicture, false, text);
  m_pNotice->setObjectName(QStringLiteral("paneNotice"));
}

void CVideoWnd::ClearNotice() {
  // The notice is deleted and the pointer cleared, so ClearNotice can be called again with nothing
  // shown.
  if (m_pNotice) delete m_pNotice.data();
  m_pNotice = nullptr;
}

// With no notice shown, an empty string is returned.
QString CVideoWnd::Notice() const { return m_pNotice ? m_pNotice->Text() : QString(); }
