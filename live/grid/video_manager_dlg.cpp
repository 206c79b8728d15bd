// CVideoManagerDlg: layout, selection, full screen, adding and stopping
// cameras, moving them between panes, and the screen state.
#include "live/grid/video_manager_dlg.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "core/devices/device_store_hold.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/sur_status_store.h"
#include "core/stores/user_settings.h"
#include "live/grid/grid_rules.h"
#include "live/grid/pane_layout.h"
#include "live/grid/video_wnd.h"
#include "live/live_messages.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_manager.h"

namespace {

constexpr unsigned kLog = 6;
constexpr int kStringOtherTalks = 443;

// Two records are the same device only when both DevName and DevId match, unlike the name-only
// matches elsewhere in this file.
bool SameDevice(const DevInfo& a, const DevInfo& b) {
  return std::strcmp(a.DevName, b.DevName) == 0 && std::strcmp(a.DevId, b.DevId) == 0;
}

}  // namespace

// The normal and current rectangles start equal; full screen changes only the current one, and the
// resize and move events hold the window to it.
CVideoManagerDlg::CVideoManagerDlg(int left, int top, int right, int bottom, QWidget* parent)
    : CDialog(IDD, parent), m_rcNormal{left, top, right, bottom}, m_rcCurrent{left, top, right, bottom} {}

CVideoManagerDlg::~CVideoManagerDlg() {
  // The patrol timer thread is stopped before any pane is deleted. Each pane's relay video is
  // closed before its watch is stopped, and the slot is nulled after the delete.
  StopPatrolTimer();
  for (CVideoWnd*& pane : m_pWnds) {
    if (!pane) continue;
    pane->CloseRelayVideo();
    if (pane->IsWatching()) pane->StopWatch(TRUE);
    delete pane;
    pane = nullptr;
  }
  m_pMsgDlg.reset();
}

BOOL CVideoManagerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pMsgDlg = std::make_unique<CResMsgDlg>(this);
  // All kPaneCount panes exist from the start, hidden, each knowing its grid and index; layouts
  // only show and place them, never create or delete them.
  for (int i = 0; i < kPaneCount; ++i) {
    auto* pane = new CVideoWnd(this, FALSE, FALSE);
    pane->SetOwnerGrid(this, i);
    pane->Create(CVideoWnd::IDD, this);
    pane->hide();
    m_pWnds[i] = pane;
  }
  // The layout the panes will be restored in: no other layout shows first.
  SetDisplayMode(RememberedDisplayMode(m_nMonitorNum), FALSE);
  MoveWindow(m_rcNormal);
  m_PatrolSlots.assign(kPaneCount, PatrolSlot{});
  // Patrol slots number their panes from 1, while pane indexes start at 0.
  for (int i = 0; i < kPaneCount; ++i) m_PatrolSlots[i].nWndNo = i + 1;
  m_bTimerStop = false;
  m_PatrolTimer = std::thread([this] { PatrolTimerLoop(); });
  // Set last: resize and move events do nothing until then, so the steps above are not laid out
  // midway; Relayout then fits the panes once.
  m_bInited = true;
  Relayout();  // the panes follow the grid's rectangle, not the template's size
  return TRUE;
}

CVideoWnd* CVideoManagerDlg::Pane(int index) const {
  // Null for any index outside 0 to kPaneCount - 1; callers use this as their range check.
  return index >= 0 && index < kPaneCount ? m_pWnds[index] : nullptr;
}

int CVideoManagerDlg::IndexOf(const CVideoWnd* pane) const {
  // -1 for a pane that is not one of this grid's, which ChangeDispWnd uses to check a pane's grid.
  for (int i = 0; i < kPaneCount; ++i) {
    if (m_pWnds[i] == pane) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Toolbar

void CVideoManagerDlg::SetTalkButton(bool on) {
  // A tip id of 0 leaves the button's tool tip unchanged.
  VideoHost().SetToolButtonPicture(toolbar::kTalkButton, on ? toolbar::kTalkOn : toolbar::kTalkOff, 0);
}
void CVideoManagerDlg::SetSoundButton(bool on) {
  VideoHost().SetToolButtonPicture(toolbar::kSoundButton, on ? toolbar::kSoundOn : toolbar::kSoundOff, 0);
}
void CVideoManagerDlg::SetRecordButton(bool on) {
  // The record button is the only one of these whose tool tip changes with its state.
  VideoHost().SetToolButtonPicture(toolbar::kRecordButton, on ? toolbar::kRecordOn : toolbar::kRecordOff,
                                   on ? toolbar::kRecordOnTip : toolbar::kRecordOffTip);
}
void CVideoManagerDlg::SetPatrolButton(bool on) {
  VideoHost().SetToolButtonPicture(toolbar::kPatrolButton, on ? toolbar::kPatrolOn : toolbar::kPatrolOff, 0);
}

// ---------------------------------------------------------------------------
// Layout

void CVideoManagerDlg::LayOut(int count) {
  const RECT client = GetClientRect();
  // For 13 and 16 panes every pane is hidden before the new places are set.
  if (count == 13 || count == 16) {
    for (CVideoWnd* pane : m_pWnds) pane->hide();
  }
  // The coordinates come from the client rectangle, so panes are placed relative to the grid
  // itself.
  CVideoWndCoord coord(client.left, client.top, client.right, client.bottom, count);
  for (int i = 0; i < kPaneCount; ++i) {
    CVideoWnd* pane = m_pWnds[i];
    PaneRect rect;
    // m_bVisible marks the panes of the layout, and restoring a maximised pane shows exactly these
    // again. Panes past count are hidden: going from 9 to 4 hides panes 4 to 8.
    if (i < count && coord.Pane(i, &rect)) {
      pane->m_bVisible = true;
      pane->SetWndPos(rect.x, rect.y, rect.width, rect.height);
      pane->show();
    } else {
      pane->m_bVisible = false;
      pane->hide();
    }
    // A selection outside the new layout falls back to pane 0, e.g. pane 7 selected when choosing
    // 4 panes.
    if (count != 64 && m_nSelectWnd > count - 1) m_nSelectWnd = 0;
  }
}

// Ends talk, sound and manual recording of one pane, each with its toolbar button off, before its
// stream kind changes.
void CVideoManagerDlg::StopPaneExtras(CVideoWnd* pane) {
  if (pane->IsTalking()) {
    pane->RequestSpeak();
    m_bTalkOpen = false;
    SetTalkButton(false);
  }
  if (pane->IsSoundOn()) {
    pane->OpenSound();
    m_bSoundOpen = false;
    SetSoundButton(false);
  }
  if (pane->IsManualRecording()) {
    pane->StopManualRec();
    SetRecordButton(false);
  }
}

void CVideoManagerDlg::SwitchStreamsAfterLayout(int count, int previousShown) {
  // Nothing switches unless automatic stream switching is on.
  if (!g_bAutoSwitchStream) return;
  const gridrules::StreamSwitch change = gridrules::AfterLayout(count, previousShown);
  if (change == gridrules::StreamSwitch::kNone) return;
  // In the one-pane layout only the selected pane is shown, so only it switches; otherwise panes 0
  // to count - 1. E.g. going from 16 to 4 panes, sub-stream panes 0-3 go to main; from 4 to 9 they
  // go to the sub-stream; from 16 to 25 nothing changes.
  const int last = count == 1 ? 1 : count;
  for (int i = 0; i < last; ++i) {
    CVideoWnd* pane = count == 1 ? SelectedPane() : m_pWnds[i];
    if (pane->IsRelaying()) {
      // For a relayed pane stream word 1 is the main stream and any other value counts as the
      // sub-stream; the relay is asked for the other kind only when it differs.
      const bool onSub = pane->RelayDev().Stream != 1;
      if (change == gridrules::StreamSwitch::kToMain && onSub) pane->InviteRelayMainStream();
      if (change == gridrules::StreamSwitch::kToSub && !onSub) pane->InviteRelaySubStream();
      continue;
    }
    // Panes that watch nothing, and devices marked bNoAutoSwitch, keep their stream.
    if (!pane->IsWatching() || pane->WatchedDev().bNoAutoSwitch) continue;
    if (change == gridrules::StreamSwitch::kToMain && pane->ShowsSubStream()) {
      StopPaneExtras(pane);
      pane->AutoSwitchMainStream();
    } else if (change == gridrules::StreamSwitch::kToSub && !pane->ShowsSubStream()) {
      StopPaneExtras(pane);
      pane->AutoSwitchCIF();
    }
  }
}

int CVideoManagerDlg::SetDisplayMode(int mode, BOOL fullScreen) {
  WriteLog(kLog, "CVideoManagerDlg: display mode. mode=%d", mode);
  // A value that is no known layout is only recorded; nothing is laid out.
  if (!CVideoWndCoord::IsLayout(mode)) {
    m_nDisplayMode = mode;
    return 0;
  }
  // Nothing to do when the layout is already shown and neither a forced re-layout
  // (m_bLayoutChanging) nor a maximised pane is pending.
  if (mode == m_nShownCount && mode == m_nDisplayMode && !m_bLayoutChanging && !m_bMaximised) return 0;
  // Read before m_nShownCount changes, since the stream rule compares with what was shown. After a
  // maximise this is 1, so choosing 9 panes then asks for the sub-stream.
  const int previousShown = m_nShownCount;
  m_bFullScreen = fullScreen != 0;
  if (CVideoWnd* selected = SelectedPane()) selected->DrawSelectFrame(FALSE);
  // One pane means the selected pane over the whole client area, not pane 0 as LayOut would place
  // it.
  if (mode == 1) {
    const RECT client = GetClientRect();
    for (CVideoWnd* pane : m_pWnds) {
      if (pane != SelectedPane()) {
        pane->m_bVisible = false;
        pane->hide();
      }
    }
    CVideoWnd* pane = SelectedPane();
    pane->m_bVisible = true;
    pane->SetWndPos(0, 0, client.right, client.bottom);
    pane->show();
  } else {
    LayOut(mode);
  }
  SelectedPane()->DrawSelectFrame(TRUE);
  m_nShownCount = mode;
  m_nDisplayMode = mode;
  // Any new layout ends a maximised pane.
  m_bMaximised = false;
  SwitchStreamsAfterLayout(mode, previousShown);
  return 0;
}

void CVideoManagerDlg::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  // Events before initialisation ends are ignored.
  if (!m_bInited) return;
  const RECT r = m_rcCurrent;
  // Only a geometry equal to m_rcCurrent is laid out; to change the grid's size, m_rcCurrent must
  // be set before the move, as ToggleFullScreen does.
  if (geometry() != QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)) {
    MoveWindow(r);  // the grid keeps its rectangle; the move comes back here
    return;
  }
  Relayout();
}

void CVideoManagerDlg::moveEvent(QMoveEvent* event) {
  CDialog::moveEvent(event);
  const RECT r = m_rcCurrent;
  // Moves away from m_rcCurrent are undone the same way once initialised.
  if (m_bInited && pos() != QPoint(r.left, r.top)) MoveWindow(r);
}

void CVideoManagerDlg::Relayout() {
  // A maximised pane and the one-pane layout both fill the client area with the selected pane;
  // otherwise a known layout is laid out again.
  if (m_bMaximised || m_nShownCount == 1) {
    const RECT client = GetClientRect();
    SelectedPane()->SetWndPos(0, 0, client.right, client.bottom);
  } else if (CVideoWndCoord::IsLayout(m_nShownCount)) {
    LayOut(m_nShownCount);
  }
}

// The screen the grid belongs to: for a grid that is a window of its own (an
// extension monitor's), the monitor its normal rectangle lies on; for a grid
// inside the main window, the main window's screen.
QScreen* CVideoManagerDlg::OwnScreen() const {
  QScreen* screen = nullptr;
  if (isWindow()) {
    const RECT& r = m_rcNormal;
    // The centre of the normal rectangle picks the monitor, so full screen goes to the monitor the
    // grid normally sits on.
    screen = QGuiApplication::screenAt(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // Falls back to the window's screen, then to the primary screen.
  if (screen == nullptr) screen = window()->screen();
  return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// Full screen covers the grid's own screen: a window of its own takes that
// monitor's rectangle; a grid inside the main window takes the screen's size
// from the main window's corner.
RECT CVideoManagerDlg::FullScreenRect() const {
  const QScreen* screen = OwnScreen();
  // 1024 x 768 is used only when no screen is found at all.
  const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
  if (isWindow()) return RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  // A child grid's coordinates are relative to the main window, so its full-screen rectangle
  // starts at 0, 0 with the screen's size.
  return RECT{0, 0, area.width(), area.height()};
}

void CVideoManagerDlg::ToggleFullScreen() {
  // Forces SetDisplayMode to lay out even though the layout count is unchanged.
  m_bLayoutChanging = true;
  // m_rcCurrent is set before the move so that resizeEvent and moveEvent accept the new geometry
  // instead of moving it back.
  m_rcCurrent = m_bFullScreen ? m_rcNormal : FullScreenRect();
  MoveWindow(m_rcCurrent);
  // The full-screen state flips through SetDisplayMode's argument. A maximised pane goes on as the
  // one-pane layout in the new rectangle.
  SetDisplayMode(m_bMaximised ? 1 : m_nDisplayMode, m_bFullScreen ? FALSE : TRUE);
  WriteLog(kLog, "CVideoManagerDlg::ToggleFullScreen(): full screen %s, monitor=%d, rect=(%d, %d, %d, %d)",
           m_bFullScreen ? "on" : "off", m_nMonitorNum, m_rcCurrent.left, m_rcCurrent.top, m_rcCurrent.right,
           m_rcCurrent.bottom);
  // A grid of its own keeps the keys (Escape leaves its full screen); the main
  // window's grid gives them to the main window. In full screen it stands
  // above the console's other windows on its monitor: owned by the main window
  // meanwhile, a window manager keeps it above the main window also when that
  // is moved over it.
  if (isWindow()) {
    wm::KeepOwnedBy(this, m_bFullScreen ? VideoHost().MainWindow() : nullptr);
    raise();
    activateWindow();
  } else {
    VideoHost().FocusMainWindow();
  }
  m_bLayoutChanging = false;
}

void CVideoManagerDlg::keyPressEvent(QKeyEvent* event) {
  // Escape leaves full screen; otherwise Escape, Return and Enter are not passed on to the dialog.
  if (event->key() == Qt::Key_Escape && m_bFullScreen) {
    ToggleFullScreen();
    return;
  }
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) return;  // a grid is never closed
  CDialog::keyPressEvent(event);
}

int CVideoManagerDlg::PreTranslateKeyDown(UINT msg, WPARAM key) {
  // The same Escape rule for key-down messages handled here; the result is 0 either way.
  if (msg == kWmKeyDown && key == kVkEscape && m_bFullScreen) ToggleFullScreen();
  return 0;
}

// ---------------------------------------------------------------------------
// Selection and mouse

void CVideoManagerDlg::MakeSelected(int index) {
  // The old frame is removed before m_nSelectWnd changes; then the host is told this grid is the
  // active one.
  if (CVideoWnd* old = SelectedPane()) old->DrawSelectFrame(FALSE);
  m_nSelectWnd = index;
  SelectedPane()->DrawSelectFrame(TRUE);
  VideoHost().SetActiveVideoManager(this);
}

void CVideoManagerDlg::ToggleSoundOff() {
  // Turns off the sound of every pane that has it on, only while the grid's sound flag is set; the
  // flag and button are then cleared.
  if (!m_bSoundOpen) return;
  for (CVideoWnd* pane : m_pWnds) {
    if (pane->IsSoundOn()) pane->OpenSound();
  }
  m_bSoundOpen = false;
  SetSoundButton(false);
}

void CVideoManagerDlg::SoundEndedInPane() {
  // The flag and button go off only once no pane has sound on.
  if (!m_bSoundOpen) return;
  for (CVideoWnd* pane : m_pWnds) {
    if (pane->IsSoundOn()) return;
  }
  m_bSoundOpen = false;
  SetSoundButton(false);
}

void CVideoManagerDlg::StopTalkIfOpen() {
  // Stops every talking pane, only while the talk flag is set.
  if (!m_bTalkOpen) return;
  for (CVideoWnd* pane : m_pWnds) {
    if (pane->IsTalking()) pane->RequestSpeak();
  }
  m_bTalkOpen = false;
  SetTalkButton(false);
}

int CVideoManagerDlg::SetSelectWnd(int index) {
  if (!Pane(index)) return -1;
  // Sound follows the selection: changing the selected pane closes the old pane's sound, and it is
  // not opened in the new one.
  if (index != m_nSelectWnd && m_bSoundOpen) {
    SelectedPane()->OpenSound();
    m_bSoundOpen = false;
    SetSoundButton(false);
    WriteLog(kLog, "Change the video sound. close=%d, open=%d", m_nSelectWnd, index);
  }
  MakeSelected(index);
  return 0;
}

void CVideoManagerDlg::FollowToolbar(CVideoWnd* pane) {
  // The talk, record and patrol buttons follow the clicked pane; the sound button is left to the
  // caller. The host then selects the pane's device or relay channel in its lists.
  SetTalkButton(pane->IsTalking());
  SetRecordButton(pane->IsManualRecording());
  SetPatrolButton(IsPatrolActive(IndexOf(pane)));
  if (pane->IsWatching()) VideoHost().SelectDevItem(pane->WatchedDev());
  else if (pane->IsRelaying()) VideoHost().SelectVssChannelItem(pane->RelayDev());
}

int CVideoManagerDlg::OnWndMouseMsg(UINT msg, int index) {
  CVideoWnd* pane = Pane(index);
  if (!pane) return 0;
  // A press of either mouse button selects the pane.
  if (msg == kWmLButtonDown || msg == kWmRButtonDown) {
    SelectedPane()->DrawSelectFrame(FALSE);
    // With sound open, sound moves with the selection: the old pane's sound is closed and the new
    // pane's opened; the flag stays set only if opening returned 0 and the pane reports sound on.
    if (index != m_nSelectWnd && m_bSoundOpen) {
      const int old = m_nSelectWnd;
      SelectedPane()->OpenSound();
      MakeSelected(index);
      const long ret = pane->OpenSound();
      m_bSoundOpen = ret == 0 && pane->IsSoundOn();
      SetSoundButton(m_bSoundOpen);
      WriteLog(kLog, "Change the video sound. close=%d, open=%d", old, index);
    }
    MakeSelected(index);
    FollowToolbar(pane);
    pane->setFocus();
    return 0;
  }
  // Double-click, in order: leave full screen; enter it from the one-pane layout; restore a
  // maximised pane; otherwise maximise the clicked one.
  if (msg != kWmLButtonDblClk) return 0;
  if (m_bFullScreen) {
    ToggleFullScreen();
  } else if (m_nShownCount == 1 && !m_bMaximised) {
    ToggleFullScreen();
  } else if (m_bMaximised) {
    CVideoWnd* maximised = SelectedPane();
    // A relayed pane raised to the main stream (1) goes back to the sub-stream when automatic
    // switching is on; a grid on an extended screen sets the host's flag so the answer lands in an
    // extended grid.
    if (maximised->IsRelaying() && maximised->RelayDev().Stream == 1 && g_bAutoSwitchStream) {
      maximised->InviteRelaySubStream();
      if (VideoHost().ExtendedPosition(this) > 0) VideoHost().SetExtGridRelayFlag(1);
    } else if (maximised->IsTempMainStream()) {
      StopPaneExtras(maximised);
      maximised->OnRecoverSubStream();
    }
    // The shown count is rebuilt from the m_bVisible marks LayOut left, e.g. 9 after maximising a
    // pane of a 9-pane layout.
    int shown = 0;
    for (CVideoWnd* p : m_pWnds) {
      if (p->m_bVisible) {
        p->show();
        ++shown;
      }
    }
    m_nShownCount = shown;
    const RECT r = m_rcMaximised;
    maximised->SetWndPos(r.left, r.top, r.right, r.bottom);
    maximised->DrawSelectFrame(TRUE);
    m_bMaximised = false;
    WriteLog(kLog, "CVideoManagerDlg::OnWndMouseMsg(): pane %d restored, monitor=%d, shown=%d", m_nSelectWnd,
             m_nMonitorNum, m_nShownCount);
  } else {
    // Maximising: every pane is hidden, the pane's place is kept in m_rcMaximised for the restore,
    // and the pane fills the client area.
    MakeSelected(index);
    m_bMaximised = true;
    for (CVideoWnd* p : m_pWnds) p->hide();
    m_rcMaximised = pane->GetWndPos();
    const RECT client = GetClientRect();
    pane->SetWndPos(0, 0, client.right, client.bottom);
    pane->show();
    pane->DrawSelectFrame(TRUE);
    // The stream rises to main only when at least 9 panes were shown; a local pane gets a
    // temporary main stream that the restore undoes.
    if (g_bAutoSwitchStream && gridrules::MaximiseToMain(m_nShownCount)) {
      if (pane->IsWatching() && pane->ShowsSubStream() && !pane->WatchedDev().bNoAutoSwitch) {
        StopPaneExtras(pane);
        pane->AutoSwitchMainStreamTemporary();
      } else if (pane->IsRelaying() && pane->RelayDev().Stream != 1) {
        pane->InviteRelayMainStream();
        if (VideoHost().ExtendedPosition(this) > 0) VideoHost().SetExtGridRelayFlag(1);
      }
    }
    // While maximised the shown count is 1, but m_nDisplayMode keeps the layout to return to.
    m_nShownCount = 1;
    WriteLog(kLog, "CVideoManagerDlg::OnWndMouseMsg(): pane %d maximised, monitor=%d", index, m_nMonitorNum);
  }
  return 0;
}

bool CVideoManagerDlg::HasFreeWnd() const {
  // The selected pane counts even when it lies outside the shown panes; otherwise any idle pane
  // among the first m_nShownCount.
  if (SelectedPane() && !SelectedPane()->IsBusy()) return true;
  for (int i = 0; i < m_nShownCount && i < kPaneCount; ++i) {
    if (!m_pWnds[i]->IsBusy()) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Adding and stopping

int CVideoManagerDlg::AddWatch(int index, DevInfo* dev, BOOL save, BOOL findFree, int streamKind, int, BOOL rangeCheck,
                               BOOL layoutStream) {
  (void)streamKind;
  // -1 for no record or an index outside the panes; with rangeCheck, an index beyond the shown
  // panes returns kRangeError.
  if (!dev || index < 0 || index >= kPaneCount) return -1;
  if (rangeCheck && index > m_nShownCount - 1) return kRangeError;
  // In the main-stream layouts (1, 4, 6, 8) a pane already watching a device of that name drops
  // its watch information, and with automatic switching the record's stream text is cleared, which
  // asks for the main stream. This writes into the caller's record.
  if (layoutStream && !dev->bNoAutoSwitch &&
      (m_nShownCount == 1 || m_nShownCount == 4 || m_nShownCount == 6 || m_nShownCount == 8)) {
    for (CVideoWnd* pane : m_pWnds) {
      if (pane->IsWatching() && std::strcmp(pane->WatchedDev().DevName, dev->DevName) == 0) {
        pane->ClearWatchInfo();
        break;
      }
    }
    if (g_bAutoSwitchStream) std::memset(dev->Resolution, 0, 20);
  }
  // With findFree and the selected pane as target, the first idle shown pane from there on is
  // taken instead; with one pane shown the selected pane is used as it is.
  if (m_nShownCount != 1 && findFree && index == m_nSelectWnd) {
    std::vector<bool> busy(kPaneCount);
    for (int i = 0; i < kPaneCount; ++i) busy[i] = m_pWnds[i]->IsBusy();
    index = gridrules::FindFreePane(busy, index, m_nShownCount);
  }
  CVideoWnd* target = m_pWnds[index];
  ToggleSoundOff();
  if (target->IsManualRecording()) target->StopManualRec();
  // Among panes already watching the same device (name and id): a recording in another pane is
  // stopped and ends the walk; otherwise, with findFree, each such pane, the target included,
  // stops its watch.
  for (CVideoWnd* pane : m_pWnds) {
    if (!pane->IsWatching() || !SameDevice(pane->WatchedDev(), *dev)) continue;
    if (pane != target && pane->IsManualRecording()) {
      pane->StopManualRec();
      break;
    }
    if (findFree) pane->StopWatch(TRUE);
  }
  // The target is reset to a plain pane: record and patrol buttons off, its patrol stopped, the
  // pane selected and any talk in the grid ended.
  SetRecordButton(false);
  if (IsPatrolActive(index)) StopPatrol(index);
  SetPatrolButton(false);
  MakeSelected(index);
  StopTalkIfOpen();
  // The recording thread writes the record's run-time fields under the list lock.
  const DevInfo request = [dev] {
    CsLock lock(&g_csAppData);
    return *dev;
  }();
  // The pane is given the copy taken under the lock, not the list's record.
  const int result = static_cast<int>(target->AddWatch(const_cast<DevInfo*>(&request), FALSE));
  // The screen state is saved only when asked and the watch started (0).
  if (result == 0 && save) SaveScreenState();
  return result;
}

int CVideoManagerDlg::StopWatch(int index, BOOL flag) {
  CVideoWnd* pane = Pane(index);
  if (!pane) return -1;
  // State is saved only on success.
  const int result = static_cast<int>(pane->StopWatch(flag));
  if (result == 0) SaveScreenState();
  return result;
}

void CVideoManagerDlg::StopWatchUntilOnline(const DevInfo& dev) {
  for (CVideoWnd* pane : m_pWnds) {
    // Matched by DevName alone: every pane watching a device of that name waits for it to come
    // online.
    if (pane->IsWatching() && std::strcmp(pane->WatchedDev().DevName, dev.DevName) == 0) pane->StopWatchUntilOnline();
  }
}

void CVideoManagerDlg::ReopenWaitingPanes(const DevInfo& dev, bool shownElsewhere) {
  for (CVideoWnd* pane : m_pWnds) {
    // A pane waiting for the device drops the wait when the device is already shown elsewhere;
    // otherwise it opens the device again.
    if (!pane->WaitsFor(dev)) continue;
    if (shownElsewhere) {
      pane->ForgetWaiting();
    } else {
      pane->ReopenWaiting();
    }
  }
}

void CVideoManagerDlg::WaitForChanged(const DevInfo& before, const DevInfo& after) {
  // Each pane updates what it waits for when a record changes.
  for (CVideoWnd* pane : m_pWnds) pane->WaitForChanged(before, after);
}

bool CVideoManagerDlg::ShowsDevice(const DevInfo& dev) const {
  for (const CVideoWnd* pane : m_pWnds) {
    if (pane->IsWatching() && SameDevice(pane->WatchedDev(), dev)) return true;
  }
  return false;
}

int CVideoManagerDlg::StopSelectedWatch() {
  // Order: talk, sound, patrol, manual recording and relay video end, the host learns the pane was
  // emptied, then the watch stops; the state is saved on success.
  CVideoWnd* pane = SelectedPane();
  StopTalkIfOpen();
  ToggleSoundOff();
  if (IsPatrolActive(m_nSelectWnd)) StopPatrol(m_nSelectWnd);
  SetPatrolButton(false);
  pane->StopManualRec();
  SetRecordButton(false);
  pane->CloseRelayVideo();
  VideoHost().OperatorEmptiedPane(this, m_nSelectWnd);
  const int result = static_cast<int>(pane->StopWatch(TRUE));
  if (result == 0) SaveScreenState();
  return result;
}

int CVideoManagerDlg::RemoveAllWatch() {
  WriteLog(kLog, "CVideoManagerDlg: Begin remove all watch.");
  // The walk stops at the first talking pane; the flag and button are then cleared.
  if (m_bTalkOpen) {
    for (CVideoWnd* pane : m_pWnds) {
      if (!pane->IsTalking()) continue;
      WriteLog(kLog, "RemoveAllWatch(): Stop the speak, DevName=%s", pane->WatchedDev().DevName);
      pane->RequestSpeak();
      break;
    }
    m_bTalkOpen = false;
    SetTalkButton(false);
  }
  if (m_bSoundOpen) {
    // Likewise only the first pane found with sound is closed.
    for (CVideoWnd* pane : m_pWnds) {
      if (!pane->IsSoundOn()) continue;
      WriteLog(kLog, "RemoveAllWatch(): Close the sound, DevName=%s", pane->WatchedDev().DevName);
      pane->OpenSound();
      break;
    }
    m_bSoundOpen = false;
    SetSoundButton(false);
  }
  for (CVideoWnd* pane : m_pWnds) pane->ReleaseWithoutWait();
  // Each pane in turn: patrol stopped, a watch or wait stopped or else the notice cleared, relay
  // closed, and the host told it is empty.
  for (int i = 0; i < kPaneCount; ++i) {
    if (IsPatrolActive(i)) StopPatrol(i);
    // Only a pane that shows or waits for a device has a watch to stop (and
    // a line in the log for it); any pane's notice goes.
    CVideoWnd* pane = m_pWnds[i];
    if (pane->IsWatching() || pane->Waiting()) {
      pane->StopWatch(TRUE);
    } else {
      pane->ClearNotice();
    }
    pane->CloseRelayVideo();
    VideoHost().OperatorEmptiedPane(this, i);
  }
  SetPatrolButton(false);
  SetRecordButton(false);
  WriteLog(kLog, "CVideoManagerDlg: End remove all watch.");
  return 0;
}

int CVideoManagerDlg::OpenRelayVideoInWnd(int index, const PaneRelayDevice& dev, long mainId, long subId,
                                          const BYTE* video, long videoLength, const BYTE* audio, long audioLength) {
  CVideoWnd* pane = Pane(index);
  if (!pane) return -1;
  // Unlike AddRelayWatch, no free pane is searched: the given pane is emptied of relay, watch,
  // wait and recording, then opens the relay video.
  pane->CloseRelayVideo();
  if (pane->IsWatching() || pane->Waiting()) pane->StopWatch(TRUE);
  pane->StopManualRec();
  return static_cast<int>(pane->OpenRelayVideo(dev, mainId, subId, video, videoLength, audio, audioLength));
}

int CVideoManagerDlg::AddRelayWatch(int index, const PaneRelayDevice& dev, long mainId, long subId, const BYTE* video,
                                    long videoLength, const BYTE* audio, long audioLength) {
  if (!Pane(index)) return -1;
  // A relay already shown in one of the shown panes, with the same server, device and both session
  // ids, is left as it is and returns 0.
  for (int i = 0; i < m_nShownCount && i < kPaneCount; ++i) {
    const CVideoWnd* pane = m_pWnds[i];
    if (pane->IsRelaying() && std::strcmp(pane->RelayDev().ServerName, dev.ServerName) == 0 &&
        std::strcmp(pane->RelayDev().DevName, dev.DevName) == 0 &&
        (pane->RelayMainSession() == mainId && pane->RelaySubSession() == subId)) {
      return 0;
    }
  }
  // The selected pane as target means the first idle shown pane from it on, as in AddWatch but
  // without a findFree flag.
  if (m_nShownCount != 1 && index == m_nSelectWnd) {
    std::vector<bool> busy(kPaneCount);
    for (int i = 0; i < kPaneCount; ++i) busy[i] = m_pWnds[i]->IsBusy();
    index = gridrules::FindFreePane(busy, index, m_nShownCount);
  }
  CVideoWnd* target = m_pWnds[index];
  ToggleSoundOff();
  // Only in the one-pane layout is an existing relay of the target closed first.
  if (m_nShownCount == 1) target->CloseRelayVideo();
  target->StopManualRec();
  if (IsPatrolActive(index)) StopPatrol(index);
  MakeSelected(index);
  return static_cast<int>(target->OpenRelayVideo(dev, mainId, subId, video, videoLength, audio, audioLength));
}

// ---------------------------------------------------------------------------
// Screen state

int CVideoManagerDlg::SaveSurveillanceStatus() {
  // While the device list is unread, a remembered pane of a device the list
  // does not hold stays remembered as the file holds it
  // (device_store_hold.h), unless the pane shows something else now.
  std::list<SurStatus> unlisted;
  // Entries of this monitor whose device is not in the list are set aside while the stores are
  // held.
  if (DeviceStoresHeld()) {
    for (const SurStatus& s : g_lstSurStatus) {
      if (s.MonitorNum == m_nMonitorNum && FindDevInfo(s.DevName, s.DevId) == nullptr) unlisted.push_back(s);
    }
  }
  // This monitor's entries are rebuilt from the panes of the layout (m_nDisplayMode, not the shown
  // count), so a maximised pane does not drop the others.
  g_lstSurStatus.remove_if([this](const SurStatus& s) { return s.MonitorNum == m_nMonitorNum; });
  for (int i = 0; i < m_nDisplayMode && i < kPaneCount; ++i) {
    const CVideoWnd* pane = m_pWnds[i];
    // A pane that waits for its device to come back online keeps it.
    const auto& waiting = pane->Waiting();
    // Empty panes leave no entry; a waiting pane saves the device it waits for.
    if (!pane->IsWatching() && !waiting) continue;
    SurStatus status;
    std::snprintf(status.DevId, sizeof(status.DevId), "%s",
                  pane->IsWatching() ? pane->WatchedDev().DevId : waiting->devId.c_str());
    std::snprintf(status.DevName, sizeof(status.DevName), "%s",
                  pane->IsWatching() ? pane->WatchedDev().DevName : waiting->devName.c_str());
    status.WndNo = i;
    status.MonitorNum = m_nMonitorNum;
    status.DispMode = m_nDisplayMode;
    g_lstSurStatus.push_back(status);
    // A held entry at a pane index that now has an entry is dropped. E.g. a held device at pane 2
    // while pane 2 shows another: the new device is saved; at an empty pane 3 the held entry
    // stays.
    unlisted.remove_if([i](const SurStatus& s) { return s.WndNo == i; });
  }
  // The remaining held entries are kept as they were.
  g_lstSurStatus.splice(g_lstSurStatus.end(), unlisted);
  // The layout too, also of a grid that shows no device of the list.
  g_mapDispMode[m_nMonitorNum] = m_nDisplayMode;
  return 0;
}

int CVideoManagerDlg::ChooseLayout(int mode) {
  // The full-screen state is kept, and the layout is saved even when unchanged.
  const int result = SetDisplayMode(mode, m_bFullScreen);
  SaveScreenState();
  return result;
}

void CVideoManagerDlg::SaveScreenState() {
  SaveSurveillanceStatus();
  SaveRecoverInfo();
}

int CVideoManagerDlg::RememberedDisplayMode(int monitor) {
  const auto chosen = g_mapDispMode.find(monitor);
  // A layout chosen for the monitor wins; otherwise the default, replaced by the DispMode of the
  // last saved entry of this monitor whose device is in the list.
  if (chosen != g_mapDispMode.end() && CVideoWndCoord::IsLayout(chosen->second)) return chosen->second;
  int mode = g_nDefDisplayMode;
  for (const SurStatus& status : g_lstSurStatus) {
    if (status.MonitorNum != monitor) continue;
    // The break leaves only the device walk, so later entries of the monitor override earlier
    // ones.
    for (const DevInfo& dev : g_lstDevInfo) {
      if (std::strcmp(dev.DevId, status.DevId) == 0 && std::strcmp(dev.DevName, status.DevName) == 0) {
        mode = status.DispMode;
        break;
      }
    }
  }
  return mode;
}

void CVideoManagerDlg::SetMonitorNum(int number) {
  m_nMonitorNum = number;
  // Before initialisation the number is only stored; OnInitDialog applies its layout.
  if (m_bInited) SetDisplayMode(RememberedDisplayMode(number), FALSE);
}

int CVideoManagerDlg::RecoverSurveillanceStatus() {
  WriteLog(kLog, "CVideoManagerDlg: Recover recently surveillance status.");
  return ShowRememberedPanes(false);
}

void CVideoManagerDlg::ShowRememberedPanesOfNewList() {
  // A grid that shows nothing comes back as at a start, its layout too; one
  // that shows something keeps it and gets the others in its idle panes.
  const bool idle = std::none_of(std::begin(m_pWnds), std::end(m_pWnds), [](const CVideoWnd* pane) {
    // The grid counts as idle when no pane is busy or waiting.
    return pane != nullptr && (pane->IsBusy() || pane->Waiting());
  });
  WriteLog(kLog, "CVideoManagerDlg: the panes remembered of the device list now held.");
  ShowRememberedPanes(!idle);
}

int CVideoManagerDlg::ShowRememberedPanes(bool idlePanesOnly) {
  const int mode = RememberedDisplayMode(m_nMonitorNum);
  // The walk runs over a copy of the saved entries.
  const std::list<SurStatus> saved = g_lstSurStatus;  // AddWatch does not save, but keep the walk safe
  for (const SurStatus& status : saved) {
    if (status.MonitorNum != m_nMonitorNum) continue;
    // When filling idle panes only, entries whose index lies outside the layout or whose pane is
    // busy or waiting are skipped.
    if (idlePanesOnly && (status.WndNo < 0 || status.WndNo >= m_nDisplayMode || status.WndNo >= kPaneCount ||
                          m_pWnds[status.WndNo]->IsBusy() || m_pWnds[status.WndNo]->Waiting())) {
      continue;
    }
    for (DevInfo& dev : g_lstDevInfo) {
      if (std::strcmp(dev.DevId, status.DevId) != 0 || std::strcmp(dev.DevName, status.DevName) != 0) continue;
      // In a full restore the shown count is set to the remembered layout first, so AddWatch's
      // layout-stream rule decides by it.
      if (!idlePanesOnly) m_nShownCount = status.DispMode;
      // A device of type 1 gets DefRes copied into Resolution before the watch.
      if (dev.DevType == 1) std::memcpy(dev.Resolution, dev.DefRes, sizeof(dev.DefRes));
      // Added without saving, free-pane search or range check, but with the layout-stream rule.
      AddWatch(status.WndNo, &dev, FALSE, FALSE, 0, 0, FALSE, TRUE);
      break;
    }
  }
  if (idlePanesOnly) return 0;
  m_bLayoutChanging = true;  // lay the panes out even when the count was taken from the state
  // The layout read before the walk is applied last; only a full restore changes the layout.
  SetDisplayMode(mode, FALSE);
  m_bLayoutChanging = false;
  return 0;
}

// ---------------------------------------------------------------------------
// Moving a watch between panes

void CVideoManagerDlg::ChangeDispWnd(CVideoWnd* target, CVideoWnd* source) {
  // Moves or swaps what two panes show, possibly in different grids; the target must be a pane of
  // this grid and the source a pane of its own grid.
  const int targetNo = IndexOf(target);
  if (targetNo < 0 || !source || source == target) return;
  CVideoManagerDlg* sourceGrid = source->OwnerGrid();
  if (!sourceGrid || sourceGrid->IndexOf(source) < 0) return;
  const int sourceNo = sourceGrid->IndexOf(source);
  WriteLog(kLog, "ChangeDispWnd: nDestNo=%d, DestDevName=%s, nSrcNo=%d, SrcDevName=%s", targetNo,
           target->WatchedDev().DevName, sourceNo, source->WatchedDev().DevName);
  // Both grids' sound, both panes' recordings and talk end first, and both grids' talk flags are
  // cleared.
  ToggleSoundOff();
  sourceGrid->ToggleSoundOff();
  for (CVideoWnd* pane : {target, source}) {
    pane->StopManualRec();
    if (pane->IsTalking()) pane->RequestSpeak();
  }
  SetRecordButton(false);
  m_bTalkOpen = sourceGrid->m_bTalkOpen = false;
  SetTalkButton(false);

  struct Shown {
    bool local = false;
    DevInfo dev;
    CVideoWnd::RelayHandOver relay;
  };
  // A local watch is copied and cleared from the pane; a relay is detached with its session. An
  // empty pane gives an empty Shown.
  auto take = [](CVideoWnd* pane) {
    Shown shown;
    if (pane->IsWatching()) {
      shown.local = true;
      shown.dev = pane->WatchedDev();
      pane->ClearWatchInfo();
    } else if (pane->IsRelaying()) {
      shown.relay = pane->DetachRelayVideo();  // the relay session goes on in the other pane
    }
    return shown;
  };
  // Both panes are emptied before either is filled, so a swap does not overwrite one with the
  // other.
  Shown fromSource = take(source);
  Shown fromTarget = take(target);
  // A local watch is added again with saving on and no free-pane search, a relay is attached; an
  // empty Shown leaves the pane empty, so moving into an empty target leaves the source empty.
  auto put = [](CVideoManagerDlg* grid, int index, Shown& shown) {
    if (shown.local) {
      DevInfo dev = shown.dev;
      grid->AddWatch(index, &dev, TRUE, FALSE, 0, 0, FALSE, FALSE);
    } else if (shown.relay.player) {
      grid->Pane(index)->AttachRelayVideo(std::move(shown.relay));
    }
  };
  put(this, targetNo, fromSource);
  put(sourceGrid, sourceNo, fromTarget);
  // The other grid saves its pane list; this grid saves its list and the recover information.
  if (sourceGrid != this) sourceGrid->SaveSurveillanceStatus();
  SaveScreenState();
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CVideoManagerDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PATROL_POINT) {
    // wParam is the pane index and lParam the patrol key text; a null key is passed on as empty.
    const char* key = reinterpret_cast<const char*>(lParam);
    OnPatrolPoint(static_cast<int>(wParam), key ? key : "");
    return 0;  // the key block is released with the message
  }
  return CDialog::OnMessage(msg, wParam, lParam);
}

void CVideoManagerDlg::OnPaneCommand(int command) {
  // clang-format off
  static const struct { int command; int panes; } kLayouts[] = {
      {32797, 1}, {32798, 4}, {32799, 6}, {32800, 8}, {32801, 9},  {32802, 16},
      {32803, 25}, {32804, 36}, {32873, 10}, {32874, 13}, {32875, 49}, {32876, 64},
  };
  // clang-format on
  for (const auto& layout : kLayouts) {
    // A layout command chooses and saves that layout; other commands fall through to the switch
    // below.
    if (layout.command == command) {
      ChooseLayout(layout.panes);
      return;
    }
  }
  // clang-format off
  switch (command) {
    // The host is given the mode as well as this grid's panes.
    case 32826: VideoHost().SetZoomMode(1); SetMouseMode(1); break;
    case 32827: VideoHost().SetZoomMode(2); SetMouseMode(2); break;
    case 32828: VideoHost().SetZoomMode(3); SetMouseMode(3); break;
    case 32829: VideoHost().SetZoomMode(0); SetMouseMode(0); break;
    case 32818:
      // Fill-screen is a global switch, toggled here and applied to every busy pane.
      g_nFullDisp = !g_nFullDisp;
      ApplyFillScreen(g_nFullDisp);
      break;
    case 32831: ToggleFullScreen(); break;
    case 32813: SwitchCifD1(); break;
    case 32814:
    case 32815:
      // Talk and sound are refused with a message while a pane other than the selected one talks.
      for (CVideoWnd* pane : m_pWnds) {
        if (pane != SelectedPane() && pane->IsTalking()) {
          if (m_pMsgDlg) m_pMsgDlg->ShowMsgA(LoadStringA(kStringOtherTalks), 2);
          return;
        }
      }
      command == 32814 ? OnSpeak() : OnOpenSound();
      break;
    case 32816: OnManualRecord(); break;
    case 32820: OnSnapShot(); break;
    case 32807: StopSelectedWatch(); break;
    case 32808:
      // RemoveAllWatch does not save, so the state is saved here.
      RemoveAllWatch();
      SaveScreenState();
      break;
    default: break;
  }
  // clang-format on
}
