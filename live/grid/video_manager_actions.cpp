// CVideoManagerDlg: what the toolbar and the pane menu do to the selected
// pane: talk, sound, stream switch, snapshot, manual recording, PTZ and the
// display settings.
#include <chrono>
#include <cstring>
#include <ctime>

#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/user_settings.h"
#include "live/grid/capture_paths.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"

namespace {

constexpr unsigned kLog = 6;
constexpr int kStringSavePath = 440;
constexpr int kStringCaptureFailure = 441;

// Linear search of the global device list by DevId; null when no record has it, and on duplicates
// the first record wins.
DevInfo* FindDevById(const char* devId) {
  for (DevInfo& dev : g_lstDevInfo) {
    if (std::strcmp(dev.DevId, devId) == 0) return &dev;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Talk and sound

int CVideoManagerDlg::OnSpeak() {
  CVideoWnd* pane = SelectedPane();
  // Talk is refused only when the pane watches a device whose listed record is offline; a pane
  // that watches nothing, or whose device is not in the list, goes on to the checks below.
  if (const DevInfo* dev = FindDevById(pane->WatchedDev().DevId); dev && pane->IsWatching() && !dev->nOnline) {
    WriteLog(kLog, "CVideoManagerDlg::OnSpeak: the DevName=%s  offline, speak refuse!", dev->DevName);
    return -1;
  }
  // Only one pane of the grid may talk at a time: another talking pane makes this request fail
  // rather than being stopped.
  for (CVideoWnd* other : m_pWnds) {
    if (other != pane && other->IsTalking()) {
      WriteLog(kLog, "CVideoManagerDlg::OnSpeak: The speak windows is not the focus window");
      return -1;
    }
  }
  // Called on a pane whose sound is on, OpenSound turns it off, so the pane does not listen while
  // it talks; the grid flag and button follow.
  if (pane->IsSoundOn()) {
    pane->OpenSound();
    m_bSoundOpen = false;
    SetSoundButton(false);
  }
  // The talk button follows the pane's talking state after the request, not the returned code.
  const int result = static_cast<int>(pane->RequestSpeak());
  m_bTalkOpen = pane->IsTalking();
  SetTalkButton(m_bTalkOpen);
  return result;
}

int CVideoManagerDlg::OnStopSpeak(const char* devName) {
  WriteLog(kLog, "CVideoManagerDlg::OnStopSpeak(): DevName=%s", devName);
  for (CVideoWnd* pane : m_pWnds) {
    // Panes are matched by DevName alone; only the first talking pane of that name is stopped, and
    // -1 means none talked.
    if (pane->IsTalking() && std::strcmp(pane->WatchedDev().DevName, devName) == 0) {
      pane->RequestSpeak();
      m_bTalkOpen = false;
      SetTalkButton(false);
      WriteLog(kLog, "CVideoManagerDlg::OnStopSpeak(): End.");
      return 0;
    }
  }
  return -1;
}

int CVideoManagerDlg::SetSpeakStatus(const char* devKey, BOOL on) {
  for (CVideoWnd* pane : m_pWnds) {
    // Only a watching pane whose speak key equals devKey is considered, and the first such pane
    // ends the walk.
    if (!pane->IsWatching() || pane->SpeakKey() != devKey) continue;
    // The pane takes the status only if it asked to talk, but the grid's talk flag and button
    // follow the status either way; an off status changes them only while they are on.
    if (pane->IsTalkRequested()) pane->SetSpeakStatus(on);
    if (on) {
      m_bTalkOpen = true;
      SetTalkButton(true);
    } else if (m_bTalkOpen) {
      m_bTalkOpen = false;
      SetTalkButton(false);
    }
    return 0;
  }
  return -1;
}

int CVideoManagerDlg::OnOpenSound() {
  CVideoWnd* pane = SelectedPane();
  if (const DevInfo* dev = FindDevById(pane->WatchedDev().DevId); dev && pane->IsWatching() && !dev->nOnline) {
    WriteLog(kLog, "CVideoManagerDlg::OnSpeak: the DevName=%s  offline, open sound refuse!", dev->DevName);
    return -1;
  }
  for (CVideoWnd* other : m_pWnds) {
    // Sound and talk do not run together: the first talking pane found is stopped before sound
    // opens.
    if (other->IsTalking()) {
      other->RequestSpeak();
      m_bTalkOpen = false;
      SetTalkButton(false);
      break;
    }
  }
  const int result = static_cast<int>(pane->OpenSound());
  m_bSoundOpen = pane->IsSoundOn();
  SetSoundButton(m_bSoundOpen);
  return result;
}

int CVideoManagerDlg::SwitchCifD1() {
  WriteLog(kLog, "CVideoManagerDlg: Begin switch stream.");
  CVideoWnd* pane = SelectedPane();
  // Talk, sound and a manual recording are ended before the stream switch, each with its toolbar
  // button set off and a log line.
  if (pane->IsTalking()) {
    WriteLog(kLog, "SwitchCifD1(): Stop the speak, DevName=%s", pane->WatchedDev().DevName);
    pane->RequestSpeak();
    m_bTalkOpen = false;
    SetTalkButton(false);
  }
  if (pane->IsSoundOn()) {
    WriteLog(kLog, "SwitchCifD1(): Close the sound, DevName=%s", pane->WatchedDev().DevName);
    pane->OpenSound();
    m_bSoundOpen = false;
    SetSoundButton(false);
  }
  if (pane->IsManualRecording()) {
    WriteLog(kLog, "SwitchCifD1(): Stop the manual record, DevName=%s", pane->WatchedDev().DevName);
    pane->StopManualRec();
    SetRecordButton(false);
  }
  const int result = static_cast<int>(pane->SwitchCifD1());
  WriteLog(kLog, "CVideoManagerDlg: End switch stream. ret=%d", result);
  return result;
}

// ---------------------------------------------------------------------------
// Snapshot and manual recording

void CVideoManagerDlg::ShowSaved(const std::string& path) {
  // The path is kept even when there is no message window to show it.
  m_strLastSaved = path;
  // The folder a person can open, as the file system names it.
  const QString shown = QString::fromStdString(paths::NativePath(path));
  if (m_pMsgDlg) m_pMsgDlg->ShowMsg((LoadStringW(kStringSavePath) + shown).toStdWString(), 2);
}

void CVideoManagerDlg::OnSnapShot() {
  CVideoWnd* pane = SelectedPane();
  const std::string folder = capturepaths::PictureFolder(VideoHost().PictureFolder());
  // A relayed pane names the file after the relay device, any other pane after the watched device.
  const std::string name = pane->IsRelaying() ? pane->RelayDev().DevName : pane->WatchedDev().DevName;
  const auto now = std::chrono::system_clock::now();
  // The file name needs milliseconds that time_t lacks: they are the remainder of the epoch
  // milliseconds, so an instant at x.123 s gives 123, while to_time_t supplies the seconds.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::string file = capturepaths::SnapshotFile(folder, name, pane->SnapshotFormat(),
                                                      std::chrono::system_clock::to_time_t(now), static_cast<int>(ms));
  std::string written;
  // A non-zero result is a failure: the last saved path is cleared and the failure text shown. On
  // success the message shows the path the pane wrote, which can differ from the one asked for (a
  // raw .yuv picture gets its size added to the name).
  if (pane->SnapShot(file, &written) != 0) {
    m_strLastSaved.clear();
    if (m_pMsgDlg) m_pMsgDlg->ShowMsgA(LoadStringA(kStringCaptureFailure), 2);
    return;
  }
  ShowSaved(written);
}

void CVideoManagerDlg::OnManualRecord() {
  CVideoWnd* pane = SelectedPane();
  // A second press ends the recording and shows the folder the pane recorded into.
  if (pane->IsManualRecording()) {
    pane->StopManualRec();
    SetRecordButton(false);
    ShowSaved(pane->ManualRecordFolder());
    return;
  }
  // Only a pane that watches a device starts a manual recording; a relayed or empty pane is
  // ignored.
  if (!pane->IsWatching()) return;
  const std::string folder = capturepaths::ManualRecordFolder(capturepaths::VideoFolder(VideoHost().VideoFolder()),
                                                              pane->WatchedDev().DevName, std::time(nullptr));
  // The button turns on only when StartManualRec returns a positive value.
  if (pane->StartManualRec(folder) > 0) SetRecordButton(true);
}

// ---------------------------------------------------------------------------
// PTZ and display settings

int CVideoManagerDlg::SendPtzCommand(const CString& text) {
  return static_cast<int>(SelectedPane()->SendPtzCommand(text));
}

void CVideoManagerDlg::SetRelayPtzDirection(int code, int panSpeed, int tiltSpeed) {
  SelectedPane()->SetRelayPtzDirection(code, panSpeed, tiltSpeed);
}

int CVideoManagerDlg::SetRelayPtzAdvance(int command) {
  return static_cast<int>(SelectedPane()->SetRelayPtzAdvance(command));
}

int CVideoManagerDlg::SendKeyboardPtz(const CString& text) {
  // With the keyboard option at 1 the command goes to every watching pane; otherwise only to the
  // selected pane, and only while it watches. The result is 0 in both cases.
  if (VideoHost().KeyboardAllPanes() == 1) {
    for (CVideoWnd* pane : m_pWnds) {
      if (pane->IsWatching()) pane->SendPtzCommand(text);
    }
  } else if (SelectedPane()->IsWatching()) {
    SelectedPane()->SendPtzCommand(text);
  }
  return 0;
}

int CVideoManagerDlg::GetSelectedPtzAddr() const {
  const CVideoWnd* pane = SelectedPane();
  // 0 stands for no PTZ address when no pane is selected or the selected one watches nothing.
  return pane && pane->IsWatching() ? pane->WatchedDev().PtzAddr : 0;
}

int CVideoManagerDlg::SetMouseMode(int mode) {
  // Every pane gets the mode, then keyboard focus returns to the selected pane.
  for (CVideoWnd* pane : m_pWnds) pane->SetMouseMode(mode);
  SelectedPane()->setFocus();
  return 0;
}

int CVideoManagerDlg::FlipSelectedVideo() {
  if (SelectedPane()->IsWatching()) SelectedPane()->OnVideoFlip();
  return 0;
}

int CVideoManagerDlg::ApplyFillScreen(BOOL fill) {
  for (CVideoWnd* pane : m_pWnds) {
    // Only busy panes take the setting; an idle pane is left as it is.
    if (pane->IsBusy()) pane->SetFillScreen(fill);
  }
  return 0;
}

int CVideoManagerDlg::ApplyKeepLastFrame(BOOL on) {
  for (CVideoWnd* pane : m_pWnds) {
    if (pane->IsBusy()) pane->ApplyKeepLastFrame(on);
  }
  return 0;
}
