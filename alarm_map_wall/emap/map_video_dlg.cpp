/*
 * Pops up one video pane for a device picked on the e-map and carries out the pane's menu: fill
 * screen, stream switch, talk, sound, manual recording, snapshot and stop. The pane and a message
 * dialog are made in OnInitDialog and held as unique pointers. Each path here that stops a busy
 * pane first ends its talk, sound and manual recording through EndTalkSoundAndRecord, which also
 * turns the host's toolbar buttons back to off. Full screen stretches the dialog over the host
 * window and restores the saved geometry on the way back, and closing leaves full screen before
 * hiding.
 */
#include "alarm_map_wall/emap/map_video_dlg.h"

#include <chrono>
#include <ctime>

#include "core/devices/dev_info.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "live/grid/capture_paths.h"
#include "live/grid/video_host.h"
#include "live/grid/video_wnd.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"

namespace {

constexpr UINT kSavePath = 440;  // "Save path:"
constexpr UINT kCaptureFailure = 441;
constexpr UINT kOtherTalks = 443;     // "There is a device in speaking, please comfirm it's on stop!"
constexpr UINT kBroadcasting = 1079;  // "Ongoing radio, turn off and then operate"

}  // namespace

CMapVideodlg::CMapVideodlg(QWidget* parent) : CVideoPopUpDlg(IDD, parent) {}

// Talk, sound and recording end before the watch stops, and the pane is released before the
// message dialog.
CMapVideodlg::~CMapVideodlg() {
  if (m_pVideoWnd) {
    EndTalkSoundAndRecord();
    if (m_pVideoWnd->IsWatching()) m_pVideoWnd->StopWatch(TRUE);
  }
  m_pVideoWnd.reset();
  m_pMsgDlg.reset();
}

BOOL CMapVideodlg::OnInitDialog() {
  CVideoPopUpDlg::OnInitDialog();
  m_pMsgDlg = std::make_unique<CResMsgDlg>(this);
  m_pVideoWnd = std::make_unique<CVideoWnd>(this, FALSE, TRUE);
  m_pVideoWnd->Create(CVideoWnd::IDD, this);
  // The pane's full-screen and menu requests come back to this dialog through callbacks that
  // capture this.
  m_pVideoWnd->SetFullScreenCommand([this] { ToggleFullScreen(); });
  m_pVideoWnd->SetMenuCommand([this](int command) { OnPaneCommand(command); });
  m_pVideoWnd->SetWndPos(0, 0, width(), height());
  m_pVideoWnd->show();
  // m_bInit is set only after the pane exists, so a resizeEvent arriving earlier leaves the pane
  // alone.
  m_bInit = true;
  return TRUE;
}

void CMapVideodlg::resizeEvent(QResizeEvent* event) {
  CVideoPopUpDlg::resizeEvent(event);
  // In full screen the pane keeps the strip under it free.
  if (m_bInit && !m_bFullScreen) m_pVideoWnd->SetWndPos(0, 0, width(), height());
}

void CMapVideodlg::ShowDevice(DevInfo* dev) {
  CVideoWnd* pane = m_pVideoWnd.get();
  if (dev == nullptr || pane == nullptr) return;
  // Picking the device already shown does nothing. Names compare through FixedTextView, so bytes
  // past a field's zero do not matter.
  if (pane->IsWatching() && FixedTextView(pane->WatchedDev().DevName) == FixedTextView(dev->DevName)) return;
  if (pane->IsBusy()) {  // another camera: what it did ends with it
    EndTalkSoundAndRecord();
    pane->StopWatch(TRUE);
  }
  pane->AddWatch(dev, FALSE);
  // The title is the device name converted from its code page into a QString.
  SetWindowTextW(this, codepage::ToQString(FixedTextView(dev->DevName)));
}

bool CMapVideodlg::SetSpeakStatus(const std::string& devKey, long value) {
  // Only the watched device with the same speak key takes the status; false tells the caller this
  // dialog did not take it.
  if (!m_pVideoWnd || !m_pVideoWnd->IsWatching() || m_pVideoWnd->SpeakKey() != devKey) return false;
  WriteLog(6, "CMapVideodlg:set the map video speak status, nValue=%ld", value);
  m_pVideoWnd->SetSpeakStatus(value);
  return true;
}

void CMapVideodlg::ToggleFullScreen() {
  CVideoWnd* pane = m_pVideoWnd.get();
  if (pane == nullptr) return;
  // Leaving full screen restores the dialog geometry and pane rectangle saved on the way in.
  if (m_bFullScreen) {
    m_bFullScreen = FALSE;
    setGeometry(m_rcSavedWindow);
    pane->SetWndPos(m_rcSavedPane.left, m_rcSavedPane.top, m_rcSavedPane.right, m_rcSavedPane.bottom);
    return;
  }
  // Both rectangles are saved before anything changes, so the way back can restore them.
  m_rcSavedPane = pane->GetWndPos();
  m_rcSavedWindow = geometry();
  // The window the map is in: the e-map page on its monitor, else the main window.
  const QWidget* host = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  const QRect area = host != nullptr ? host->geometry() : geometry();
  m_bFullScreen = TRUE;
  setGeometry(area);
  // The pane leaves kFullScreenBar pixels free at the bottom; a host shorter than that gives the
  // pane height 0 rather than a negative one.
  pane->SetWndPos(0, 0, area.width(), std::max(0, area.height() - kFullScreenBar));
}

void CMapVideodlg::EndTalkSoundAndRecord() {
  CVideoWnd* pane = m_pVideoWnd.get();
  if (pane == nullptr) return;
  // RequestSpeak and OpenSound act as toggles, as in OnPaneCommand: called while talking or while
  // sound is on, they turn it off, and the toolbar picture is reset to match.
  if (pane->IsTalking() || pane->IsTalkRequested()) {
    pane->RequestSpeak();
    VideoHost().SetToolButtonPicture(toolbar::kTalkButton, toolbar::kTalkOff, 0);
  }
  if (pane->IsSoundOn()) {
    pane->OpenSound();
    VideoHost().SetToolButtonPicture(toolbar::kSoundButton, toolbar::kSoundOff, 0);
  }
  if (pane->IsManualRecording()) pane->StopManualRec();
}

void CMapVideodlg::OnClose() {
  CVideoWnd* pane = m_pVideoWnd.get();
  if (pane != nullptr && pane->IsBusy()) {
    EndTalkSoundAndRecord();
    pane->StopWatch(TRUE);
  }
  // A window hidden in full screen would come back covering the screen.
  if (m_bFullScreen) ToggleFullScreen();
  hide();
}

void CMapVideodlg::Notice(UINT stringId) {
  if (m_pMsgDlg) m_pMsgDlg->ShowMsg(LoadStringW(stringId).toStdWString(), 2);
}

bool CMapVideodlg::Refused() {
  // Broadcasting is checked before an open talk, so at most one notice shows.
  if (m_host.Broadcasting()) {
    Notice(kBroadcasting);
    return true;
  }
  if (m_host.TalkOpen() != 0) {
    Notice(kOtherTalks);
    return true;
  }
  return false;
}

void CMapVideodlg::OnPaneCommand(int command) {
  CVideoWnd* pane = m_pVideoWnd.get();
  if (pane == nullptr) return;
  switch (command) {
    case ID_FILL_SCREEN: pane->SetFillScreen(pane->IsFillScreen() ? FALSE : TRUE); break;
    case ID_STREAM: pane->SwitchCifD1(); break;
    case ID_TALK:
      // Talk and sound are toggles. When on, the same call turns them off with no checks; turning
      // them on needs a watched device and no broadcast or other talk.
      if (pane->IsTalking() || pane->IsTalkRequested()) {
        pane->RequestSpeak();
      } else if (pane->IsWatching() && !Refused()) {
        if (m_host.CloseAllSound) m_host.CloseAllSound();  // the talk's sound takes the place of any other
        pane->RequestSpeak();
      }
      break;
    case ID_SOUND:
      if (pane->IsSoundOn()) {
        pane->OpenSound();
      } else if (pane->IsWatching() && !Refused()) {
        if (m_host.CloseAllSound) m_host.CloseAllSound();  // one pane plays sound at a time
        pane->OpenSound();
      }
      break;
    case ID_MANUAL_RECORD: OnManualRecord(); break;
    case ID_SNAPSHOT: OnSnapShot(); break;
    case ID_STOP: OnClose(); break;
    default: break;
  }
}

void CMapVideodlg::ShowSaved(const std::string& path) {
  // The path is kept as the last saved place and shown in native form after the save-path text.
  m_strLastSaved = path;
  const QString shown = QString::fromStdString(paths::NativePath(path));
  if (m_pMsgDlg) m_pMsgDlg->ShowMsg((LoadStringW(kSavePath) + shown).toStdWString(), 2);
}

void CMapVideodlg::OnManualRecord() {
  CVideoWnd* pane = m_pVideoWnd.get();
  // A press while recording stops it and shows its folder; a press with nothing watched does
  // nothing.
  if (pane->IsManualRecording()) {
    pane->StopManualRec();
    ShowSaved(pane->ManualRecordFolder());
    return;
  }
  if (!pane->IsWatching()) return;
  // The folder is named from the video root, the device name and the current time.
  const std::string folder = capturepaths::ManualRecordFolder(capturepaths::VideoFolder(VideoHost().VideoFolder()),
                                                              pane->WatchedDev().DevName, std::time(nullptr));
  pane->StartManualRec(folder);
}

void CMapVideodlg::OnSnapShot() {
  CVideoWnd* pane = m_pVideoWnd.get();
  if (!pane->IsWatching()) return;
  const std::string folder = capturepaths::PictureFolder(VideoHost().PictureFolder());
  const auto now = std::chrono::system_clock::now();
  // The milliseconds of now go into the file name beside its whole seconds, so two snapshots taken
  // in the same second can still get different names.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::string file = capturepaths::SnapshotFile(folder, pane->WatchedDev().DevName, pane->SnapshotFormat(),
                                                      std::chrono::system_clock::to_time_t(now), static_cast<int>(ms));
  // A nonzero result is a failure: the last saved path is cleared, and the failure notice shows
  // instead of a path.
  if (pane->SnapShot(file) != 0) {
    m_strLastSaved.clear();
    if (m_pMsgDlg) m_pMsgDlg->ShowMsgA(LoadStringA(kCaptureFailure), 2);
    return;
  }
  ShowSaved(folder);
}
