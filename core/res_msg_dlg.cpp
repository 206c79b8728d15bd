#include "core/res_msg_dlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "core/user_settings.h"
#include "core/res_msg_layout.h"
#include "platform/lock_gate.h"
#include "platform/codepage.h"
#include "platform/string_table.h"
#include "platform/window_text.h"

namespace {

std::function<void()>& ExitProgramAction() {
  static std::function<void()> action;
  return action;
}

std::function<void()>& StopAllVideoAction() {
  static std::function<void()> action;
  return action;
}

void Place(QWidget* widget, const RECT& rect) {
  if (widget) widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

}  // namespace

CResMsgDlg::CResMsgDlg(QWidget* parent) : CDialog(IDD, parent) {
  if (parent != nullptr) parent->installEventFilter(this);
}

bool CResMsgDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Hide) {
    m_kept.reset();  // a message kept for the unlock goes with its owner too
    if (isVisible()) OnBnClickedCancel();
  }
  return CDialog::eventFilter(watched, event);
}

void CResMsgDlg::SetExitProgramAction(std::function<void()> action) { ExitProgramAction() = std::move(action); }

void CResMsgDlg::SetStopAllVideoAction(std::function<void()> action) { StopAllVideoAction() = std::move(action); }

BOOL CResMsgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bInited = true;
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  QString ok = LoadStringW(850), cancel = LoadStringW(851);
  if (!ok.isEmpty()) SetWindowTextW(GetDlgItem(IDC_MSG_OK), ok);
  if (!cancel.isEmpty()) SetWindowTextW(GetDlgItem(IDC_MSG_CANCEL), cancel);
  if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(IDC_MSG_OK))) button->setDefault(true);
  if (auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_MSG_TEXT))) {
    label->setTextFormat(Qt::PlainText);  // a message is text, never markup
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  const CString& title = g_strTitle;
  if (!title.empty()) setWindowTitle(codepage::ToQString(title));
  OnClicked(IDC_MSG_OK, [this] { OnBnClickedOk(); });
  OnClicked(IDC_MSG_CANCEL, [this] { OnBnClickedCancel(); });
  return TRUE;
}

void CResMsgDlg::ShowMsg(const CStringW& text, int type, int) { Show(QString::fromStdWString(text), type, false); }

void CResMsgDlg::ShowMsgA(const CString& text, int type, int) { Show(codepage::ToQString(text), type, true); }

bool CResMsgDlg::Shows(const QString& text) const { return isVisible() && m_shown == text; }

bool CResMsgDlg::Withdraw(const CString& text) {
  if (m_kept) {
    if (m_kept->text != codepage::ToQString(text)) return false;
    m_kept.reset();
    return true;
  }
  if (!isVisible() || m_shown != codepage::ToQString(text)) return false;
  hide();
  return true;
}

int CResMsgDlg::GetTypeFlag(int type) const { return IsConfirmType(type) ? m_nFlags[type - 5] : 0; }

void CResMsgDlg::Show(const QString& text, int type, bool ansiCounts) {
  if (!m_bInited) Create(IDD, parentWidget());
  for (int& flag : m_nFlags) flag = 0;
  if (IsConfirmType(type)) m_nFlags[type - 5] = 1;
  m_kept.reset();
  const Message message{text, type, ansiCounts};
  if (lockgate::Holds(this)) {
    // Under the lock: kept for the unlock, and whatever this box showed gives way to it.
    hide();
    m_kept = message;
    if (!m_bKeptForUnlock) {
      m_bKeptForUnlock = true;
      lockgate::ShowAfterUnlock(this, [this] { ShowKept(); });
    }
    return;
  }
  Display(message);
}

void CResMsgDlg::ShowKept() {
  m_bKeptForUnlock = false;
  if (!m_kept) return;  // withdrawn, or gone with its owner, while it waited
  const Message message = *m_kept;
  m_kept.reset();
  Display(message);
}

void CResMsgDlg::Display(const Message& message) {
  const QString& text = message.text;
  ResMsgLayout layout = LayoutResMsg(MeasureMessageText(text, fontMetrics(), message.ansiCounts), message.type,
                                     ResMsgTitleWidth(windowTitle(), font()));
  hide();
  SizeWindow(layout.window);

  QWidget* label = GetDlgItem(IDC_MSG_TEXT);
  Place(label, layout.text);
  SetWindowTextW(label, text);
  if (label) label->show();
  m_shown = text;

  QWidget* ok = GetDlgItem(IDC_MSG_OK);
  QWidget* cancel = GetDlgItem(IDC_MSG_CANCEL);
  if (layout.showCancel) {
    Place(cancel, layout.cancel);
    if (cancel) cancel->show();
  } else if (cancel) {
    cancel->hide();
  }
  Place(ok, layout.ok);
  if (ok) ok->show();

  Centre();
  show();
  // The frame is known once the window is shown the first time: size and place again.
  SizeWindow(layout.window);
  Centre();
  raise();
}

// The layout gives the whole window; the frame that the window system adds
// (at least a standard caption bar's) is taken from it so that the client
// area holds the controls as laid out.
void CResMsgDlg::SizeWindow(SIZE window) {
  const QSize frame = ResMsgFrame(frameGeometry().size() - geometry().size());
  resize(window.cx - frame.width(), window.cy - frame.height());
}

// In the middle of the screen, as large as the window now is (its frame and
// client area).
void CResMsgDlg::Centre() {
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize window = frameGeometry().size();
  move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
}

void CResMsgDlg::OnBnClickedOk() {
  hide();
  // Copies: an action may replace the installed one while it runs.
  std::function<void()> exitProgram = m_nFlags[8 - 5] ? ExitProgramAction() : nullptr;
  std::function<void()> stopAllVideo = m_nFlags[9 - 5] ? StopAllVideoAction() : nullptr;
  if (exitProgram) exitProgram();
  if (stopAllVideo) stopAllVideo();
}

void CResMsgDlg::OnBnClickedCancel() { hide(); }

void CResMsgDlg::OnOK() { OnBnClickedOk(); }

void CResMsgDlg::OnCancel() { OnBnClickedCancel(); }
