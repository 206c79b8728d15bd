/*
 * Shows the linkage window: a stay-on-top popup that appears without taking the keyboard. Its
 * alarm list, newest first and at most kMaxRows, sits beside one video pane. The alarm panel calls
 * AddAlarm and then posts WM_ALARM_ACT_SHOW. The pane opens the alarmed device only when idle, and
 * a row turns from red to black once its device is shown. The talk and sound buttons check the
 * main window's hooks before acting. Closing turns talk and sound off, leaves full screen, hides
 * the window and stops the watch.
 */
#include "alarm_map_wall/alarm/alm_act_dlg.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "alarm_map_wall/alarm/alarm_list_columns.h"
#include "core/devices/dev_info.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "live/grid/video_wnd.h"
#include "platform/language/string_table.h"
#include "platform/windows/window_text.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

constexpr COLORREF kRed = 0x0000FF;  // RGB(255, 0, 0)
constexpr COLORREF kBlack = 0x000000;

// The alarm list's column titles.
std::vector<CString> ListTitles() { return {LoadStringA(400), LoadStringA(401), LoadStringA(402)}; }

}  // namespace

CAlmActDlg::CAlmActDlg(QWidget* parent) : CVideoPopUpDlg(IDD, parent) {}

// Releases the pane first and the message box second, before the base class is torn down.
CAlmActDlg::~CAlmActDlg() {
  m_pVideoWnd.reset();
  m_pMsgDlg.reset();
}

BOOL CAlmActDlg::OnInitDialog() {
  CVideoPopUpDlg::OnInitDialog();
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setAttribute(Qt::WA_ShowWithoutActivating);  // an alarm never takes the keyboard
  m_pMsgDlg = std::make_unique<CResMsgDlg>(this);
  m_pList = ReplaceDlgItem(IDC_ALARM_LIST, new CSortListCtrl(this));
  LayoutAlarmColumns(m_pList, ListTitles());
  QObject::connect(m_pList, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex& index) { OnDblclkAlarmList(index.row()); });

  m_pVideoWnd = std::make_unique<CVideoWnd>(this, TRUE, FALSE);
  m_pVideoWnd->Create(CVideoWnd::IDD, this);
  m_pVideoWnd->SetIndex(kPaneIndex);
  m_pVideoWnd->SetFullScreenCommand([this] { ToggleFullScreen(); });
  const QRect list = m_pList->geometry();
  // The pane starts 5 pixels right of the list, with 2-pixel top and bottom margins and 5 on the
  // right. A list ending at x 299 in an 800-wide window gives left 305, width 490. std::max keeps
  // sizes non-negative.
  const int left = list.right() + 1 + 5;
  m_pVideoWnd->SetWndPos(left, 2, std::max(0, width() - left - 5), std::max(0, height() - 4));
  m_pVideoWnd->show();

  SetWindowTextW(this, LoadStringW(238));
  SetButton(IDC_TALK, 239, true);
  SetButton(IDC_SOUND, 241, true);
  OnClicked(IDC_TALK, [this] { OnBnClickedTalk(); });
  OnClicked(IDC_SOUND, [this] { OnBnClickedSound(); });
  return TRUE;
}

void CAlmActDlg::SetButton(int id, UINT stringId, bool enabled) {
  QWidget* button = GetDlgItem(id);
  if (button == nullptr) return;
  SetWindowTextW(button, LoadStringW(stringId));
  button->setEnabled(enabled);
}

void CAlmActDlg::Notice(UINT stringId) {
  if (m_pMsgDlg) m_pMsgDlg->ShowMsg(LoadStringW(stringId).toStdWString(), 2);
}

bool CAlmActDlg::IsTalking() const { return m_pVideoWnd && m_pVideoWnd->IsTalking(); }

// Black marks a row whose device the pane has been given; new rows are red.
void CAlmActDlg::ShowRow(int row) {
  if (m_pList != nullptr && row >= 0 && row < m_pList->GetItemCount()) m_pList->SetItemTextColor(row, -1, kBlack);
}

// Drops the oldest row once kMaxRows are listed and lays the columns out again for the new texts.
// A busy pane keeps its device and the new row stays red; an idle one opens the device and
// blackens the row only when AddWatch answers 0.
void CAlmActDlg::AddAlarm(DevInfo* dev, const CString& text, const CString& time) {
  if (dev == nullptr || m_pList == nullptr) return;
  if (m_pList->GetItemCount() > kMaxRows - 1) m_pList->DeleteItem(m_pList->GetItemCount() - 1);
  m_pList->InsertItem(0, FixedText(dev->DevName));
  m_pList->SetItemText(0, 1, text);
  m_pList->SetItemText(0, 2, time);
  m_pList->SetItemTextColor(0, -1, kRed);
  LayoutAlarmColumns(m_pList, ListTitles());
  if (m_pVideoWnd && !m_pVideoWnd->IsBusy() && m_pVideoWnd->AddWatch(dev, FALSE) == 0) ShowRow(0);
}

// When the pane already shows another device, talk and sound are turned off first, while they are
// on, as the button handlers do. The buttons go back to their off texts, and the old watch is
// stopped before the new one starts.
void CAlmActDlg::OpenInPane(DevInfo* dev) {
  CVideoWnd* pane = m_pVideoWnd.get();
  if (!pane->IsBusy()) {
    pane->AddWatch(dev, FALSE);
    return;
  }
  // Matched by name, not by pointer.
  if (FixedTextView(pane->WatchedDev().DevName) == FixedTextView(dev->DevName)) return;  // shown already
  if (pane->IsTalking()) pane->RequestSpeak();
  if (pane->IsSoundOn()) pane->OpenSound();
  SetButton(IDC_TALK, 239, true);
  SetButton(IDC_SOUND, 241, true);
  pane->StopWatch(TRUE);
  pane->AddWatch(dev, FALSE);
}

// The row's name is looked up again in the device store; a name no longer listed opens nothing.
void CAlmActDlg::OnDblclkAlarmList(int row) {
  if (m_pList == nullptr || row < 0 || row >= m_pList->GetItemCount()) return;
  char name[256] = {};
  CopyFixedText(name, m_pList->GetItemText(row, 0).c_str());
  DevInfo* dev = FindDevInfoByName(name);
  if (dev == nullptr || !m_pVideoWnd) return;
  OpenInPane(dev);
  ShowRow(row);
}

// A broadcast blocks everything. A running talk is stopped, and the sound button shows the pane's
// sound state. A talk open in another pane blocks a new one. Otherwise main-window sound is closed
// before the talk is requested.
void CAlmActDlg::OnBnClickedTalk() {
  CVideoWnd* pane = m_pVideoWnd.get();
  if (pane == nullptr) return;
  if (m_host.Broadcasting()) {
    Notice(1079);  // "Ongoing radio, turn off and then operate"
    return;
  }
  if (pane->IsTalking()) {
    pane->RequestSpeak();
    SetButton(IDC_SOUND, pane->IsSoundOn() ? 242 : 241, true);
    SetButton(IDC_TALK, 239, true);
    return;
  }
  if (m_host.TalkOpen() != 0) {
    Notice(443);  // "There is a device in speaking, please comfirm it's on stop!"
    return;
  }
  if (m_host.CloseAllSound) m_host.CloseAllSound();
  pane->RequestSpeak();
  UpdateTalkButtons();
}

void CAlmActDlg::OnBnClickedSound() {
  CVideoWnd* pane = m_pVideoWnd.get();
  if (pane == nullptr) return;
  if (m_host.Broadcasting()) {
    Notice(1079);
    return;
  }
  if (pane->IsSoundOn()) {
    pane->OpenSound();
  } else {
    if (m_host.TalkOpen() != 0) {
      Notice(443);
      return;
    }
    if (m_host.CloseAllSound) m_host.CloseAllSound();
    pane->OpenSound();
  }
  UpdateSoundButtons();
}

// Talk is disabled while sound is on; UpdateTalkButtons does the reverse, so these buttons never
// start both.
void CAlmActDlg::UpdateSoundButtons() {
  const bool on = m_pVideoWnd && m_pVideoWnd->IsSoundOn();
  if (QWidget* talk = GetDlgItem(IDC_TALK)) talk->setEnabled(!on);
  SetButton(IDC_SOUND, on ? 242 : 241, true);
}

void CAlmActDlg::UpdateTalkButtons() {
  const bool on = IsTalking();
  if (QWidget* sound = GetDlgItem(IDC_SOUND)) sound->setEnabled(!on);
  SetButton(IDC_TALK, on ? 240 : 239, true);
}

// False when the pane is not watching the device with that speak key; the status is then left
// untouched.
bool CAlmActDlg::SetSpeakStatus(const CString& devKey, long value) {
  if (!m_pVideoWnd || !m_pVideoWnd->IsWatching() || m_pVideoWnd->SpeakKey() != devKey) return false;
  WriteLog(6, "CAlmActDlg: set alarm video speak status, nValue=%ld", value);
  m_pVideoWnd->SetSpeakStatus(value);
  UpdateTalkButtons();
  return true;
}

// The pane and window geometry are saved before full screen and put back on leaving it. Without a
// primary screen the window's own size is used.
void CAlmActDlg::ToggleFullScreen() {
  if (!m_pVideoWnd) return;
  if (!m_bFullScreen) {
    m_rcSavedPane = m_pVideoWnd->geometry();
    m_rcSavedWindow = geometry();
    if (m_pList) m_pList->hide();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(width(), height());
    setGeometry(0, 0, size.width(), size.height());
    m_pVideoWnd->SetWndPos(0, 0, size.width(), size.height());
    m_pVideoWnd->raise();
    m_bFullScreen = TRUE;
  } else {
    if (m_pList) m_pList->show();
    setGeometry(m_rcSavedWindow);
    m_pVideoWnd->SetWndPos(m_rcSavedPane.x(), m_rcSavedPane.y(), m_rcSavedPane.width(), m_rcSavedPane.height());
    m_bFullScreen = FALSE;
  }
}

void CAlmActDlg::OnClose() {
  CVideoWnd* pane = m_pVideoWnd.get();
  if (pane != nullptr) {
    if (pane->IsTalking()) {
      pane->RequestSpeak();
      SetButton(IDC_SOUND, 241, true);
      SetButton(IDC_TALK, 239, true);
    }
    if (pane->IsSoundOn()) {
      pane->OpenSound();
      SetButton(IDC_TALK, 239, true);
      SetButton(IDC_SOUND, 241, true);
    }
  }
  // A window hidden at full screen would come back covering the screen.
  if (m_bFullScreen) ToggleFullScreen();
  hide();
  // The watch stops only after the window is hidden.
  if (pane != nullptr && pane->IsWatching()) pane->StopWatch(TRUE);
}

LRESULT CAlmActDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ALARM_ACT_SHOW) {
    // While the main window is minimised the message is swallowed and the window stays as it is.
    if (!m_host.Minimized()) {
      // Closed between an alarm and this message: it comes up for that alarm.
      if (!isVisible() && m_pVideoWnd && !m_pVideoWnd->IsBusy() && m_pList != nullptr && m_pList->GetItemCount() > 0) {
        OnDblclkAlarmList(0);
      }
      show();
      raise();
    }
    return 0;
  }
  return CVideoPopUpDlg::OnMessage(msg, wParam, lParam);
}
