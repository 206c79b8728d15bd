#include "core/message_box/res_msg_dlg.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "core/logs/client_log.h"
#include "core/message_box/res_msg_layout.h"
#include "core/stores/user_settings.h"
#include "platform/input_lock/lock_gate.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"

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

// The owner hidden by the program (its page gave way to another; not a
// window minimised): its messages go with it, shown or waiting. And a
// message shown before its owner came up (a refusal of the login window's
// automatic login) takes the keys once the owner is up, which took them first.
bool CResMsgDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous()) {
    lockgate::DropWaiting(this);
    if (isVisible()) OnBnClickedCancel();
  }
  if (watched == parentWidget() && event->type() == QEvent::WindowActivate && m_bKeysAfterOwner) {
    m_bKeysAfterOwner = false;
    if (isVisible()) {
      raise();
      activateWindow();
    }
  }
  return CDialog::eventFilter(watched, event);
}

// However it goes out of view (OK, Cancel, Escape, withdrawn, with its owner),
// the message was answered: the next one may show. The window that was
// worked before it takes the keys again.
void CResMsgDlg::hideEvent(QHideEvent* event) {
  const bool active = isActiveWindow();
  CDialog::hideEvent(event);
  if (m_bDisplaying || m_bActing || event->spontaneous()) return;
  GiveAnswer(active);
}

void CResMsgDlg::GiveAnswer(bool active) {
  if (!lockgate::Stands(this)) return;
  lockgate::Answered(this);
  QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  if (active && owner != nullptr && owner->isVisible() && !isVisible()) owner->activateWindow();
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

void CResMsgDlg::ShowMsg(const CStringW& text, int type, int) { Show(QString::fromStdWString(text), type); }

void CResMsgDlg::ShowMsgA(const CString& text, int type, int) { Show(codepage::ToQString(text), type); }

bool CResMsgDlg::Shows(const QString& text) const { return isVisible() && m_shown == text; }

bool CResMsgDlg::Waits(const QString& text) const { return lockgate::IsWaiting(this, TagOfText(text)); }

// What a message waiting for its turn is known by: its type and its text.
QString CResMsgDlg::WaitingTag(const QString& text, int type) {
  return QString::number(type) + QLatin1Char('\n') + text;
}

std::function<bool(const QString&)> CResMsgDlg::TagOfText(const QString& text) {
  return [text](const QString& tag) { return tag.section(QLatin1Char('\n'), 1) == text; };
}

void CResMsgDlg::SetPlacement(std::function<QPoint(QSize frame)> placement) { m_placement = std::move(placement); }

bool CResMsgDlg::Withdraw(const CString& text) {
  const QString withdrawn = codepage::ToQString(text);
  if (lockgate::DropWaiting(this, TagOfText(withdrawn))) return true;
  if (!Shows(withdrawn)) return false;
  hide();
  return true;
}

int CResMsgDlg::GetTypeFlag(int type) const { return IsConfirmType(type) ? m_nFlags[type - 5] : 0; }

void CResMsgDlg::Show(const QString& text, int type) {
  if (!m_bInited) Create(IDD, parentWidget());
  // Said once: a message the same as one shown or waiting (its text and its type).
  const QString tag = WaitingTag(text, type);
  const auto same = [&tag](const QString& waiting) { return waiting == tag; };
  if (lockgate::IsWaiting(this, same) || (Shows(text) && m_shownType == type)) return;
  const Message message{text, type};
  if (lockgate::HoldsMessage(this)) {
    WriteLog(6, "CResMsgDlg::ShowMsg(): a message waits %s, %d waiting",
             lockgate::IsShut() ? "for the unlock" : "until the one shown is answered", lockgate::WaitingBoxes() + 1);
  }
  lockgate::ShowInTurn(
      this, [this, message] { Display(message); }, tag);
}

void CResMsgDlg::Display(const Message& message) {
  for (int& flag : m_nFlags) flag = 0;
  if (IsConfirmType(message.type)) m_nFlags[message.type - 5] = 1;
  const QString& text = message.text;
  ResMsgLayout layout =
      LayoutResMsg(MeasureMessageText(text, fontMetrics()), message.type, ResMsgTitleWidth(windowTitle(), font()));
  m_bDisplaying = true;
  hide();
  m_bDisplaying = false;
  SizeWindow(layout.window);

  QWidget* label = GetDlgItem(IDC_MSG_TEXT);
  Place(label, layout.text);
  SetWindowTextW(label, text);
  if (label) label->show();
  m_shown = text;
  m_shownType = message.type;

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

  PlaceWindow();
  show();
  lockgate::Stand(this);
  // The frame is known once the window is shown the first time: size and place again.
  SizeWindow(layout.window);
  PlaceWindow();
  raise();
  activateWindow();  // the keys answer it: Return is its OK, Escape its Cancel
  const QWidget* owner = parentWidget();
  m_bKeysAfterOwner = owner != nullptr && !owner->isVisible();
}

// The layout gives the whole window; the frame that the window system adds
// (at least a standard caption bar's) is taken from it so that the client
// area holds the controls as laid out.
void CResMsgDlg::SizeWindow(SIZE window) {
  const QSize frame = ResMsgFrame(frameGeometry().size() - geometry().size());
  resize(window.cx - frame.width(), window.cy - frame.height());
}

// Where its owner places it, else in the middle of the screen, as large as
// the window now is (its frame and client area).
void CResMsgDlg::PlaceWindow() {
  const QSize window = frameGeometry().size();
  if (m_placement) {
    move(pos() + (m_placement(window) - frameGeometry().topLeft()));
    return;
  }
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
}

void CResMsgDlg::OnBnClickedOk() {
  // Copies: an action may replace the installed one while it runs.
  std::function<void()> exitProgram = m_nFlags[8 - 5] ? ExitProgramAction() : nullptr;
  std::function<void()> stopAllVideo = m_nFlags[9 - 5] ? StopAllVideoAction() : nullptr;
  // The answer's action runs before the next message may show.
  const bool active = isActiveWindow();
  m_bActing = true;
  hide();
  m_bActing = false;
  const QPointer<CResMsgDlg> alive(this);  // the exit may end its owner, and it
  if (exitProgram) exitProgram();
  if (stopAllVideo) stopAllVideo();
  if (alive) GiveAnswer(active);
}

void CResMsgDlg::OnBnClickedCancel() { hide(); }

void CResMsgDlg::OnOK() { OnBnClickedOk(); }

void CResMsgDlg::OnCancel() { OnBnClickedCancel(); }
