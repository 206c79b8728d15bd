// What the main window does for live video: the PTZ panel's and the keyboard's
// command texts, the grids' and panes' requests, the video toolbar's buttons,
// talk with an NVR and device alarms.
#include <QApplication>
#include <cstring>

#include "alarm_map_wall/alarm/alarm_list_dlg.h"
#include "alarm_map_wall/alarm/alm_act_dlg.h"
#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "alarm_map_wall/tvwall/draw_tvwall_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "core/devices/dev_info.h"
#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme.h"
#include "core/stores/user_settings.h"
#include "live/audio/audio_codec.h"
#include "live/audio/broadcast_dlg.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/toolbar/video_toolbar_dlg.h"
#include "maker/gimbro/gimbro.h"
#include "platform/input_lock/input_lock.h"
#include "platform/input_lock/lock_gate.h"
#include "platform/threads/critical_section.h"
#include "platform/windows/post_message.h"
#include "records/recording/rec_scheme_manager.h"
#include "records/search/search_rec_dlg.h"
#include "settings/local/sys_setting_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/devices/live_controls.h"
#include "shell/main_window/module_rights.h"
#include "shell/main_window/view_state.h"
#include "shell/main_window/vistarel_dlg.h"

namespace {

// Alarm types that OnDevAlarm passes on to alarm recording: motion alone, and IO as a closed
// range, so both 15 and 16 count as IO.
constexpr int kAlarmMotion = 14;
constexpr int kAlarmIoFirst = 15;
constexpr int kAlarmIoLast = 16;

}  // namespace

// Falls back to the main grid when no extension grid is active. It is null only when neither grid
// exists.
CVideoManagerDlg* CVistarelDlg::ActiveGrid() const {
  return m_pActiveVideoManager != nullptr ? m_pActiveVideoManager : m_pVideoManagerDlg;
}

bool CVistarelDlg::IsMultiScreen() { return g_bMultiScreen != 0; }

// The main grid comes first, then each extension screen's grid, and those only in multi-screen
// mode. Null grids are left out, so callers can use every entry without checking it.
std::vector<CVideoManagerDlg*> CVistarelDlg::LiveGrids() {
  std::vector<CVideoManagerDlg*> grids;
  if (m_pVideoManagerDlg != nullptr) grids.push_back(m_pVideoManagerDlg);
  if (!g_bMultiScreen) return grids;
  for (ScreenInfo* screen : m_lstScreenInfo) {
    if (screen->pVideoManagerDlg != nullptr) grids.push_back(screen->pVideoManagerDlg);
  }
  return grids;
}

// Gives the 1-based place of the grid among the extension screens, e.g. 3 for the third screen's
// grid. It gives 0 for a grid on no screen, such as the main grid.
int CVistarelDlg::ExtendedPosition(CVideoManagerDlg* grid) {
  int position = 1;
  for (ScreenInfo* screen : m_lstScreenInfo) {
    if (screen->pVideoManagerDlg == grid) return position;
    ++position;
  }
  return 0;
}

// ---- PTZ ----------------------------------------------------------------------------

void CVistarelDlg::SendPtzXml(const std::string& text) {
  // The command is dropped when there is no grid.
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->SendPtzCommand(text);
}

// Called on the keyboard's thread: the text crosses to the UI thread.
void CVistarelDlg::SendKeyboardPtzData(const CString& text) {
  PostText(GetSafeHwnd(), WM_KEYBOARD_PTZ, 0, text.c_str());
}

// Reads the main grid, not the active one, and gives 0 when there is none.
int CVistarelDlg::GetSelectedPtzAddr() {
  return m_pVideoManagerDlg != nullptr ? m_pVideoManagerDlg->GetSelectedPtzAddr() : 0;
}

void CVistarelDlg::SetRelayPtzDirection(int code, int panSpeed, int tiltSpeed) {
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->SetRelayPtzDirection(code, panSpeed, tiltSpeed);
}

void CVistarelDlg::SetRelayPtzAdvance(int code) {
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->SetRelayPtzAdvance(code);
}

// Checks the selected pane of whichever grid is active. MainPaneShowsRelay below always checks the
// main grid.
bool CVistarelDlg::ActivePaneShowsRelay() {
  CVideoManagerDlg* grid = ActiveGrid();
  return grid != nullptr && grid->SelectedPane() != nullptr && grid->SelectedPane()->IsRelaying();
}

bool CVistarelDlg::MainPaneShowsRelay() {
  return m_pVideoManagerDlg != nullptr && m_pVideoManagerDlg->SelectedPane() != nullptr &&
         m_pVideoManagerDlg->SelectedPane()->IsRelaying();
}

// ---- grids and panes --------------------------------------------------------------

void CVistarelDlg::SelectDevItem(const DevInfo& dev) {
  if (m_pDeviceListDlg != nullptr) m_pDeviceListDlg->SelectDevItem(&dev);
}

void CVistarelDlg::SelectVssChannelItem(const PaneRelayDevice& dev) {
  // The tree finds the channel item by name, MAC and IP together.
  if (m_pDeviceListDlg != nullptr) m_pDeviceListDlg->SelectVssChannelItem(dev.DevName, dev.MACAddr, dev.IPAddr);
}

// The third argument is ignored. Each known button is set on exactly when the picture id is that
// button's "on" picture, and any other button id does nothing.
void CVistarelDlg::SetToolButtonPicture(int buttonId, int pictureId, int) {
  if (m_pVideoToolbarDlg == nullptr) return;
  switch (buttonId) {
    case toolbar::kTalkButton: m_pVideoToolbarDlg->SetTalkButton(pictureId == toolbar::kTalkOn); break;
    case toolbar::kSoundButton: m_pVideoToolbarDlg->SetSoundButton(pictureId == toolbar::kSoundOn); break;
    case toolbar::kPatrolButton: m_pVideoToolbarDlg->SetPatrolButton(pictureId == toolbar::kPatrolOn); break;
    case toolbar::kRecordButton: m_pVideoToolbarDlg->SetManualRecordButton(pictureId == toolbar::kRecordOn); break;
    default: break;
  }
}

bool CVistarelDlg::IsLiveModuleShown() { return g_nCurModule == kModuleLive; }

void CVistarelDlg::FocusMainWindow() { activateWindow(); }

// Snapshots and manual recordings of the live grids, the map's pop-up and the
// alarm window go to the "Storage" folder of the local settings.
std::string CVistarelDlg::PictureFolder() { return LoggedInSavePath(); }
// Both folders resolve to the same logged-in save path.
std::string CVistarelDlg::VideoFolder() { return LoggedInSavePath(); }
int CVistarelDlg::KeyboardAllPanes() { return g_nKbConfigMode; }

// Visits the main grid and every screen's grid whether or not multi-screen mode is on, skipping
// null grids. A null device does nothing.
void CVistarelDlg::OnStopWatch(DevInfo* dev, int arg) {
  if (dev == nullptr) return;
  WriteLog(6, "CVistarelDlg::OnStopWatch(): Begin...");
  std::vector<CVideoManagerDlg*> grids{m_pVideoManagerDlg};
  for (ScreenInfo* screen : m_lstScreenInfo) grids.push_back(screen->pVideoManagerDlg);
  for (CVideoManagerDlg* grid : grids) {
    if (grid == nullptr) continue;
    for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
      CVideoWnd* pane = grid->Pane(i);
      if (pane != nullptr && pane->IsWatching() && strcmp(pane->WatchedDev().DevName, dev->DevName) == 0) {
        // 1 (a device being changed): the pane waits for it and plays it
        // again once the changed device is online.
        if (arg == 1) {
          pane->StopWatchUntilOnline();
        } else {
          // Any flag other than 1 goes straight to the grid's StopWatch for that pane.
          grid->StopWatch(i, arg);
        }
        // Only the first pane of each grid that shows the device is stopped; the search then moves
        // to the next grid.
        break;
      }
    }
  }
  WriteLog(6, "CVistarelDlg::OnStopWatch(): End.");
}

// An alarm of a local device goes to the alarm list (which starts the
// device's blink) and, for motion and IO alarms while recording runs, to the
// words the recording thread reads for alarm recording.
void CVistarelDlg::OnDevAlarm(DevInfo* dev, const GimbroAlarmRecord* alarm) {
  // Alarms arriving after the exit began are dropped. Alarms for a null device or a null record
  // are also dropped.
  if (m_bClosing || dev == nullptr || alarm == nullptr) return;
  if (m_pAlarmListDlg != nullptr) m_pAlarmListDlg->AddAlarm(dev, alarm);
  const int type = alarm->type;
  // The alarm list has already taken the alarm; only the recording words need the record scheme
  // manager.
  if (m_pRecSchemeManager == nullptr) return;
  // For example, type 14 is kept as motion, 15 or 16 as IO, and 13 or 17 returns here.
  if (type != kAlarmMotion && (type < kAlarmIoFirst || type > kAlarmIoLast)) return;
  // g_lstDevInfo is shared with the recording thread, so it is written only under g_csAppData.
  CsLock lock(&g_csAppData);
  const CString name = dev->DevName;
  for (DevInfo& each : g_lstDevInfo) {
    // Matching is by name, so every record bearing this device's name gets the alarm, not only the
    // record passed in.
    if (name != each.DevName) continue;
    // The alarm type itself is stored as the non-zero marker.
    if (type == kAlarmMotion) each.nMotionAlarm = type;
    else each.nIOAlarm = type;
  }
}

void CVistarelDlg::FillAllWnd() {
  for (CVideoManagerDlg* grid : LiveGrids()) grid->ApplyFillScreen(g_nFullDisp);
}

// Returns -1 when any talk is open, else 0. The active extension grid is skipped in the screen
// loop, and the screen grids are checked even outside multi-screen mode.
int CVistarelDlg::IsTalkOpen() {
  if (m_pVideoManagerDlg != nullptr && m_pVideoManagerDlg->IsTalkOpen()) return -1;
  for (ScreenInfo* screen : m_lstScreenInfo) {
    CVideoManagerDlg* grid = screen->pVideoManagerDlg;
    if (grid != nullptr && grid != m_pActiveVideoManager && grid->IsTalkOpen()) return -1;
  }
  if (m_pAlmActDlg != nullptr && m_pAlmActDlg->IsTalking()) return -1;
  const CVideoWnd* mapPane = MapVideoPane();
  if (mapPane != nullptr && mapPane->IsTalking()) return -1;
  return 0;
}

// Returns 0 when at least one sound was turned off, else -1. A pane counts only when its OpenSound
// toggle returns 0, e.g. a grid with sound on plus a silent alarm pane gives 0.
int CVistarelDlg::CloseAllSound() {
  int closed = -1;
  for (CVideoManagerDlg* grid : LiveGrids()) {
    if (grid->IsSoundOpen()) {
      grid->OnOpenSound();  // the sound button toggles it off
      closed = 0;
    }
  }
  CVideoWnd* alarmPane = m_pAlmActDlg != nullptr ? m_pAlmActDlg->Pane() : nullptr;
  if (alarmPane != nullptr && alarmPane->IsSoundOn() && alarmPane->OpenSound() == 0) closed = 0;
  CVideoWnd* mapPane = MapVideoPane();
  if (mapPane != nullptr && mapPane->IsSoundOn() && mapPane->OpenSound() == 0) closed = 0;
  return closed;
}

// Every hook captures this and reads the live state at each call, not a copy taken here.
AlarmHost CVistarelDlg::MakeAlarmHost() {
  AlarmHost host;
  host.LocalMac = [this] { return std::string(m_szAdapterAddr); };
  host.IsMainMinimized = [this] { return m_bMinimized != 0; };
  host.IsBroadcastRunning = [this] {
    return m_pVideoToolbarDlg != nullptr && m_pVideoToolbarDlg->IsBroadcastRunning();
  };
  host.IsTalkOpen = [this] { return IsTalkOpen(); };
  host.CloseAllSound = [this] { return CloseAllSound(); };
  return host;
}

// In the map module with a map window, the mode goes to the map alone. Otherwise it goes to every
// live grid.
void CVistarelDlg::SetZoomMode(int mode) {
  if (g_nCurModule == kModuleMap && m_pMapManagerDlg != nullptr && m_pMapManagerDlg->m_pMapDlg != nullptr) {
    m_pMapManagerDlg->m_pMapDlg->SetCursorMode(mode);
    return;
  }
  for (CVideoManagerDlg* grid : LiveGrids()) grid->SetMouseMode(mode);
}

// The text is kept globally. The caption's right edge restarts at 0 and the caption timer is
// (re)started every 200 ms.
void CVistarelDlg::SetDispInfo(const CString& text) {
  g_strDispInfo = text;
  m_nCaptionRight = 0;
  StartTimer(TIMER_CAPTION, 200);
}

// With no schemes it returns early and m_bAllRecord stays as it was.
void CVistarelDlg::OnDefaultRec() {
  if (g_lstRecSchemeInfo.empty()) {
    WriteLog(6, "CVistarelDlg::OnDefaultRec():g_lstRecSchemeInfo.size()==0");
    return;
  }
  WriteLog(6, "CVistarelDlg::OnDefaultRec(): Begin...");
  {
    CsLock lock(&g_csAppData);
    // Null schemes are skipped. When all-recording is on, every scheme that is on is turned off;
    // when it is off, every scheme that is off is turned on.
    for (RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
      if (scheme == nullptr) continue;
      if (m_bAllRecord && scheme->OnOff) scheme->OnOff = 0;
      else if (!m_bAllRecord && !scheme->OnOff) scheme->OnOff = 1;
    }
  }
  // The flag flips after the schemes change, e.g. 0 turns every scheme on and leaves the flag at
  // 1. The toolbar and the configuration window then show that new state.
  m_bAllRecord = m_bAllRecord ? 0 : 1;
  if (m_pVideoToolbarDlg != nullptr) m_pVideoToolbarDlg->SetRecordAllButton(m_bAllRecord);
  if (m_pCfgManagerDlg != nullptr) m_pCfgManagerDlg->SetRecordButtonCaption(m_bAllRecord);
  WriteLog(6, "CVistarelDlg::OnDefaultRec(): End.");
}

void CVistarelDlg::PopupTVWallLayout() {
  if (m_pDrawTVwallDlg == nullptr) return;
  // It comes up over the wall the user works on: the TV-wall page on its
  // extension monitor, else the main window; on that monitor it stays where
  // the user left it.
  QWidget* wall = m_pTVWallManager != nullptr && m_pTVWallManager->m_nScreenNo != 0
                      ? static_cast<QWidget*>(m_pTVWallManager)
                      : static_cast<QWidget*>(this);
  const QRect over = wall->frameGeometry();
  QRect place = m_pDrawTVwallDlg->frameGeometry();
  // The dialog is moved, centred over the wall window, only when the two lie on different screens.
  // Otherwise it keeps the place the user left it in.
  if (QGuiApplication::screenAt(place.center()) != QGuiApplication::screenAt(over.center())) {
    place.moveCenter(over.center());
    m_pDrawTVwallDlg->move(place.topLeft());
  }
  m_pDrawTVwallDlg->show();
  m_pDrawTVwallDlg->raise();
  // Asked for by a click: it takes the keyboard, also where no window manager gives it.
  m_pDrawTVwallDlg->activateWindow();
}

// ---- talk with an NVR -----------------------------------------------------------------

int CVistarelDlg::OnNVRSpeakParam(LONG, const std::string& answer) {
  const std::optional<talk::AudioParams> params = ReadTalkAnswer(answer);
  // An answer that cannot be read returns -1 and leaves the current decoder in place.
  if (!params) return -1;
  ReleaseNVRSpeakCodec(0);  // the previous decoder goes first
  std::unique_ptr<CAudioCodec> codec;
  // The decoder is opened outside the lock. It is stored only when opening returns 0; on failure
  // m_pAudioCodec stays empty after the release above, and the error code is returned.
  const int result = OpenTalkDecoder(*params, &codec);
  if (result == 0) {
    std::lock_guard<std::mutex> lock(m_talkLock);
    m_pAudioCodec = std::move(codec);
  }
  return result;
}

int CVistarelDlg::OnNVRSpeakMediaData(LONG, const BYTE* data, long length) {
  // The lock keeps the codec from being released or swapped while InputData runs. Data arriving
  // with no decoder is logged and dropped, and the answer is always 0.
  std::lock_guard<std::mutex> lock(m_talkLock);
  if (m_pAudioCodec == nullptr) {
    WriteLog(6, "OnNVRSpeakMediaData(): m_pAudioCodec is null,but recv nvr speak media data.");
    return 0;
  }
  m_pAudioCodec->InputData(data, length);
  return 0;
}

void CVistarelDlg::ReleaseNVRSpeakCodec(int flag) {
  // Only flag 0 releases the decoder; any other flag does nothing.
  if (flag != 0) return;
  std::unique_ptr<CAudioCodec> codec;
  {
    std::lock_guard<std::mutex> lock(m_talkLock);
    codec = std::move(m_pAudioCodec);
  }
  codec.reset();  // joins the decoder's thread outside the lock
}

int CVistarelDlg::ClearTalkByStreamId(long streamId) {
  for (const DevInfo& dev : g_lstDevInfo) {
    // Stream id 0 never matches. The first device whose main or sub stream id matches decides the
    // result.
    if (streamId == 0 || (dev.MainStreamId != streamId && dev.SubStreamId != streamId)) continue;
    // Only the main grid's talk status is cleared; without a main grid the result is 0.
    if (m_pVideoManagerDlg == nullptr) return 0;
    // The grid knows a talking pane by its talk key: an NVR channel's address and name, else the name.
    const std::string key = dev.DevType == kDevTypeNvr ? std::string(dev.IPAddr) + "-" + dev.DevName : dev.DevName;
    // For example, an NVR channel with IPAddr "X" and DevName "Y" is keyed "X-Y", and any other
    // device is keyed "Y".
    return m_pVideoManagerDlg->SetSpeakStatus(key.c_str(), FALSE);
  }
  return 0;
}

// ---- video toolbar ----------------------------------------------------------------------

int CVistarelDlg::GetCurModule() { return g_nCurModule; }

void CVistarelDlg::SetDisplayMode(int mode) {
  // This and the toolbar buttons below act on the active grid, or on the main grid when none is
  // active, and do nothing when neither exists.
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->ChooseLayout(mode);
}

void CVistarelDlg::ToggleFullScreen() {
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->ToggleFullScreen();
}

void CVistarelDlg::SwitchCifD1() {
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->SwitchCifD1();
}

void CVistarelDlg::StopSelectedWatch() {
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->StopSelectedWatch();
}

void CVistarelDlg::OnSnapShot() {
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->OnSnapShot();
}

void CVistarelDlg::OnSpeak() {
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->OnSpeak();
}

void CVistarelDlg::OnOpenSound() {
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->OnOpenSound();
}

void CVistarelDlg::OnManualRecord() {
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->OnManualRecord();
}

void CVistarelDlg::OnPatrol() {
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->OnPatrol();
}

void CVistarelDlg::FlipSelectedVideo() {
  if (CVideoManagerDlg* grid = ActiveGrid()) grid->FlipSelectedVideo();
}

// True for any talking pane except the selected pane of the active grid, or when the alarm linkage
// window is talking.
bool CVistarelDlg::IsOtherPaneTalking() {
  CVideoManagerDlg* active = ActiveGrid();
  for (CVideoManagerDlg* grid : LiveGrids()) {
    for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
      CVideoWnd* pane = grid->Pane(i);
      if (pane == nullptr || !pane->IsTalking()) continue;
      if (grid != active || i != grid->GetSelectedIndex()) return true;
    }
  }
  return m_pAlmActDlg != nullptr && m_pAlmActDlg->IsTalking();
}

bool CVistarelDlg::IsActiveGridTalkOpen() {
  CVideoManagerDlg* grid = ActiveGrid();
  return grid != nullptr && grid->IsTalkOpen();
}

bool CVistarelDlg::IsMainGridSoundOpen() { return m_pVideoManagerDlg != nullptr && m_pVideoManagerDlg->IsSoundOpen(); }

bool CVistarelDlg::IsAlarmActSoundOpen() { return false; }

// Only the main grid's panes are checked.
bool CVistarelDlg::MainGridHasBusyPane() {
  if (m_pVideoManagerDlg == nullptr) return false;
  for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
    CVideoWnd* pane = m_pVideoManagerDlg->Pane(i);
    if (pane != nullptr && pane->IsBusy()) return true;
  }
  return false;
}

// Each live grid in turn has all its watches removed and then its surveillance status saved.
void CVistarelDlg::RemoveAllWatchAndSave() {
  for (CVideoManagerDlg* grid : LiveGrids()) {
    grid->RemoveAllWatch();
    grid->SaveSurveillanceStatus();
  }
}

void CVistarelDlg::SetConsoleLocked(BOOL locked) {
  // The input lock is made on the first call and kept from then on.
  if (!m_pConsoleLock) m_pConsoleLock = std::make_unique<CInputLock>();
  if (locked) {
    lockgate::SetWaitingNotice([](int waiting) {
      WriteLog(6, "CVistarelDlg::SetConsoleLocked(): a message waits for the unlock, %d waiting", waiting);
    });
    m_pConsoleLock->Engage();
    WriteLog(6, "CVistarelDlg::SetConsoleLocked(): the console is locked, user=%s", g_szCurUser);
  } else {
    // The count is read before Release, so the log gives the number that waited while the console
    // was locked. The dropped keyboard commands are logged and the counter is reset.
    const int waiting = lockgate::WaitingBoxes();
    m_pConsoleLock->Release();
    WriteLog(6,
             "CVistarelDlg::SetConsoleLocked(): the console is unlocked, %d keyboard commands were dropped, "
             "%d messages waited for the unlock",
             m_nLockedKeyboardCommands, waiting);
    m_nLockedKeyboardCommands = 0;
  }
  // Every grid, main and on each screen, is disabled while locked, whether or not multi-screen
  // mode is on.
  const bool enable = locked == FALSE;
  if (m_pVideoManagerDlg != nullptr) m_pVideoManagerDlg->setEnabled(enable);
  for (ScreenInfo* screen : m_lstScreenInfo) {
    if (screen->pVideoManagerDlg != nullptr) screen->pVideoManagerDlg->setEnabled(enable);
  }
}

// False until SetConsoleLocked has been called once.
bool CVistarelDlg::IsConsoleLocked() { return m_pConsoleLock != nullptr && m_pConsoleLock->IsEngaged(); }

// With no password asker set the unlock is refused.
bool CVistarelDlg::ConfirmUnlock() { return m_env.askUnlockPassword ? m_env.askUnlockPassword(this) : false; }

// Gives 0 when there is no alarm list.
int CVistarelDlg::ToggleSoundSwitch() { return m_pAlarmListDlg != nullptr ? m_pAlarmListDlg->ToggleSoundSwitch() : 0; }

void CVistarelDlg::ShowFillScreenOnToolbars(BOOL on) {
  if (m_pVideoToolbarDlg != nullptr) m_pVideoToolbarDlg->SetFillScreenButton(on);
}

void CVistarelDlg::PlaybackFullScreen() {
  if (m_pSearchRecDlg != nullptr) m_pSearchRecDlg->OnFullScreen();
}

void CVistarelDlg::PlaybackSetWindowCount(int count) {
  if (m_pSearchRecDlg != nullptr) m_pSearchRecDlg->SetWindowCount(count);
}

void CVistarelDlg::PlaybackHideShow() {
  if (m_pSearchRecDlg != nullptr) m_pSearchRecDlg->OnHideShow();
}

void CVistarelDlg::PlaybackSetMouseMode(int mode) {
  if (m_pSearchRecDlg != nullptr) m_pSearchRecDlg->SetMouseMode(mode);
}

void CVistarelDlg::PlaybackSetFillScreen(BOOL on) {
  if (m_pSearchRecDlg != nullptr) m_pSearchRecDlg->SetFillScreen(on);
}

void CVistarelDlg::TVWallPatrol() {
  if (m_pTVWallManager != nullptr) m_pTVWallManager->Patrol();
}

void CVistarelDlg::SetMapCursorMode(int mode) {
  if (m_pMapManagerDlg != nullptr && m_pMapManagerDlg->m_pMapDlg != nullptr)
    m_pMapManagerDlg->m_pMapDlg->SetCursorMode(mode);
}

// Points into the broadcast page's own settings. It is null when the settings dialog or its
// broadcast page is missing.
const BroadcastSettings* CVistarelDlg::GetBroadcastSettings() {
  if (m_pSysSettingDlg == nullptr || m_pSysSettingDlg->BroadcastPage() == nullptr) return nullptr;
  return &m_pSysSettingDlg->BroadcastPage()->GetBroadcastSettings();
}

CGimbroCtrl* CVistarelDlg::GetGimbroCtrl() { return g_pGimbroCtrl; }
