/*
 * Runs the modal login dialog in one of three modes fixed at construction: the start-up login, or
 * a lock mode that asks the current user's password before exit or unlock. OnInitDialog swaps in
 * skinned controls, fills the fields from the saved logins and may start a login at once.
 * OnBnClickedLogin validates the input and takes the lock, cloud or local path, and it ends the
 * dialog with IDOK only when that path succeeds. Messages go through the owned m_pMsgDlg, which is
 * placed beside the dialog. Several handlers write program-wide globals (g_nLoginType,
 * g_bUseLoginSvr, g_nLoginSvrPort, g_szCloudSvrAddr) as soon as the user acts.
 */
#include "app/login_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/message_placement.h"
#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/program/process_query.h"
#include "core/program/start_thread.h"
#include "core/program/startup_settings.h"
#include "core/stores/user_info.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "platform/files/paths.h"
#include "platform/input_lock/input_lock.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"
#include "ui/controls/image_button.h"
#include "ui/controls/transparent_static.h"

namespace {

constexpr int kCloudPort = 80;
constexpr UINT kButtonPicture = 131;
constexpr size_t kCloudAddrMax = sizeof g_szCloudSvrAddr - 1;

// The background picture of the language in use (lock mode has its own).
const char* BackgroundPicture(bool lock) {
  if (lock) return "%s\\Images\\LoginOut.jpg";
  switch (g_nLanguage) {
    case 1: return "%s\\Images\\Login_en.jpg";
    case 2: return "%s\\Images\\Login_tc.jpg";
    case 3: return "%s\\Images\\Login_rus.jpg";
    case 5: return "%s\\Images\\Login_tk.jpg";
    default: return "%s\\Images\\Login_ch.jpg";
  }
}

}  // namespace

CLoginDlg::CLoginDlg(QWidget* parent, Purpose purpose)
    : CDialog(IDD, parent), m_bLock(purpose != Purpose::kLogin), m_bUnlock(purpose == Purpose::kUnlock) {}

INT_PTR CLoginDlg::Login(const CStringW& notice) {
  CLoginDlg dlg(nullptr, Purpose::kLogin);
  // The notice is set before DoModal so that OnInitDialog can see it.
  dlg.m_strNotice = notice;
  return dlg.DoModal();
}

bool CLoginDlg::AskExitPassword(QWidget* parent) {
  CLoginDlg dlg(parent, Purpose::kExit);
  return dlg.DoModal() == IDOK;
}

bool CLoginDlg::AskUnlockPassword(QWidget* parent) {
  CLoginDlg dlg(parent, Purpose::kUnlock);
  return dlg.DoModal() == IDOK;
}

// The dialog owns the message box created in OnInitDialog.
CLoginDlg::~CLoginDlg() { delete m_pMsgDlg; }

CString CLoginDlg::Text(int id) const { return codepage::FromQString(GetWindowTextW(GetDlgItem(id))); }

bool CLoginDlg::Checked(int id) const {
  // A control that is not a check box reads as unchecked, and SetChecked leaves it alone.
  const auto* box = qobject_cast<QCheckBox*>(GetDlgItem(id));
  return box != nullptr && box->isChecked();
}

void CLoginDlg::SetChecked(int id, bool checked) {
  if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(id))) box->setChecked(checked);
}

void CLoginDlg::ShowMessage(int stringId) { ShowText(LoadStringW(stringId)); }

void CLoginDlg::ShowRefusal(int result, const std::string& name, const std::string& password) {
  // Only a wrong-password result whose password equals the remembered one for this name goes on
  // below. Every other result just shows its own message.
  if (result != kMsgWrongPassword || !IsRememberedPassword(name, password)) return ShowMessage(result);
  // The remembered password no longer opens the account (it was changed
  // since): it is forgotten, and the user is asked for the password.
  ForgetSavedPassword(name);
  SetWindowTextW(GetDlgItem(IDC_PASSWORD), QString());
  SetChecked(IDC_SAVE_PASSWORD, false);
  SetChecked(IDC_AUTO_LOGIN, false);
  GetDlgItem(IDC_PASSWORD)->setFocus();
  ShowMessage(kMsgSavedPasswordStale);
}

void CLoginDlg::ShowText(const QString& text) { m_pMsgDlg->ShowMsg(text.toStdWString(), 2); }

BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centres the dialog on the primary screen. With no screen, the position is left unchanged.
    move(screen->geometry().center() - rect().center());
  }
  m_pMsgDlg = new CResMsgDlg(this);
  m_pMsgDlg->Create(CResMsgDlg::IDD, this);
  // The box would open in the middle of the screen, over this dialog's
  // fields: it goes beside the dialog instead, so the input stays in view.
  m_pMsgDlg->SetPlacement([this](QSize frame) {
    // The dialog's own screen is used first. If no screen exists at all, a null point is returned.
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return QPoint();
    return PlaceBesideWindow(frame, frameGeometry(), screen->availableGeometry());
  });

  for (int id : {IDC_USER_LABEL, IDC_PASSWORD_LABEL, IDC_SVR_ADDR_LABEL, IDC_SVR_PORT_LABEL}) {
    ReplaceDlgItem(id, new CTransparentStatic(this));
  }
  m_btnLogin = ReplaceDlgItem(IDC_LOGIN, new CImageButton(this));
  m_btnCancel = ReplaceDlgItem(IDC_CANCEL, new CImageButton(this));
  SetWindowTextW(GetDlgItem(IDC_USER_LABEL), LoadStringW(217));
  SetWindowTextW(GetDlgItem(IDC_PASSWORD_LABEL), LoadStringW(218));
  SetWindowTextW(GetDlgItem(IDC_CLOUD), LoadStringW(1434));
  m_btnCancel->SetImageResource(kButtonPicture, "PNG");
  m_btnCancel->SetCaptionW(LoadStringW(222).toStdWString());
  m_btnLogin->SetImageResource(kButtonPicture, "PNG");
  auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_USER));
  combo->setEditable(true);
  combo->setEnabled(true);

  OnClicked(IDC_LOGIN, [this] { OnBnClickedLogin(); });
  OnClicked(IDC_CANCEL, [this] { OnBnClickedCancel(); });
  OnClicked(IDC_SAVE_PASSWORD, [this] { OnBnClickedSavePassword(); });
  OnClicked(IDC_AUTO_LOGIN, [this] { OnBnClickedAutoLogin(); });
  OnClicked(IDC_CLOUD, [this] { OnBnClickedCloud(); });
  OnClicked(IDC_SELECT_SERVER, [this] { OnBnClickedSelectServer(); });
  QObject::connect(combo, &QComboBox::activated, this, [this] { OnCbnSelchangeUser(); });

  // Lock mode returns before the saved logins, the notice and automatic login, so none of them can
  // run in a password prompt.
  if (m_bLock) {
    // The unlock is the one window a locked console lets the user work: it
    // also stands over any message that was up before the lock.
    CInputLock::SetPassable(this);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The user name is fixed to the current user and disabled, so only the password can be typed.
    combo->setEditText(codepage::ToQString(g_szCurUser));
    combo->setEnabled(false);
    m_btnLogin->SetCaptionW(LoadStringW(m_bUnlock ? 291 : 271).toStdWString());
    // The server choice has no use when only the password is asked: hidden too.
    for (int id :
         {IDC_AUTO_LOGIN, IDC_SAVE_PASSWORD, IDC_CLOUD, IDC_CLOUD_ADDR_LABEL, IDC_CLOUD_ADDR, IDC_SELECT_SERVER}) {
      GetDlgItem(id)->hide();
    }
    return TRUE;
  }
  m_btnLogin->SetCaptionW(LoadStringW(221).toStdWString());
  SetChecked(IDC_CLOUD, g_nLoginType == 1);
  GetDlgItem(IDC_CLOUD_ADDR)->setEnabled(g_nLoginType == 1);
  SetWindowTextW(GetDlgItem(IDC_AUTO_LOGIN), LoadStringW(219));
  SetWindowTextW(GetDlgItem(IDC_SAVE_PASSWORD), LoadStringW(220));
  SetWindowTextW(GetDlgItem(IDC_CLOUD_ADDR_LABEL), LoadStringW(578));
  SetWindowTextW(GetDlgItem(IDC_SELECT_SERVER), LoadStringW(230));
  SetWindowTextW(GetDlgItem(IDC_SVR_ADDR_LABEL), LoadStringW(231));
  SetWindowTextW(GetDlgItem(IDC_SVR_PORT_LABEL), LoadStringW(232));
  InitUserCombo();

  // Only the first record marked as last used fills the fields. If its password was saved, the
  // server fields are filled too, and OnBnClickedSelectServer shows or hides them and sets
  // g_bUseLoginSvr. A command-line automatic login fills the password even when it was not saved.
  for (const LoginInfo& login : g_lstLoginInfo) {
    if (login.LastUsingFlg != 1) continue;
    combo->setEditText(codepage::ToQString(login.UserName));
    if (login.SaveFlg == 1) {
      SetWindowTextW(GetDlgItem(IDC_PASSWORD), codepage::ToQString(login.Password));
      SetChecked(IDC_SAVE_PASSWORD, true);
      SetChecked(IDC_SELECT_SERVER, login.LoginSvrFlg != 0);
      SetWindowTextW(GetDlgItem(IDC_CLOUD_ADDR), codepage::ToQString(login.SvrIp));
      SetWindowTextW(GetDlgItem(IDC_SVR_PORT), codepage::ToQString(login.SvrPort));
      OnBnClickedSelectServer();
    } else if (g_bCmdAutoLogin) {
      SetWindowTextW(GetDlgItem(IDC_PASSWORD), codepage::ToQString(login.Password));
    }
    break;
  }
  if (!m_strNotice.empty()) {
    // The accounts could not be read: an automatic login has nothing to log in
    // with, and its message would hide why. The notice shows once the dialog does.
    QTimer::singleShot(0, this, [this] { ShowText(QString::fromStdWString(m_strNotice)); });
    return TRUE;
  }
  if (g_bAutoLogin || g_bCmdAutoLogin) {
    if (g_bAutoLogin) SetChecked(IDC_AUTO_LOGIN, true);
    // The login runs during initialisation. On success EndDialog closes the dialog before the user
    // ever works it; on failure it stays open with the message.
    OnBnClickedLogin();
  }
  return TRUE;
}

void CLoginDlg::InitUserCombo() {
  auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_USER));
  // Adds one entry per saved record, in list order.
  for (const LoginInfo& login : g_lstLoginInfo) combo->addItem(codepage::ToQString(login.UserName));
}

void CLoginDlg::RememberLogin(const CString& name, const CString& password) {
  // The server fields and check boxes are read at this moment, so they are saved as the user left
  // them.
  SaveLoginInfo({name, password, Text(IDC_CLOUD_ADDR), Text(IDC_SVR_PORT), Checked(IDC_SAVE_PASSWORD),
                 Checked(IDC_AUTO_LOGIN), Checked(IDC_SELECT_SERVER)});
}

void CLoginDlg::OnBnClickedLogin() {
  const std::string name = TrimBlanks(Text(IDC_USER));
  const std::string password = TrimBlanks(Text(IDC_PASSWORD));
  // The digest is made once, before the paths split, and its form depends on lock mode.
  const std::string digest = AttemptDigest(name, password, m_bLock);

  if (m_bLock) {
    const int result = CheckLockPassword(name, digest);
    if (result == kMsgLoginOk) {
      EndDialog(IDOK);
    } else {
      ShowMessage(result);
    }
    return;
  }
  if (const int result = CheckLoginInput(name, password); result != kMsgLoginOk) {
    ShowMessage(result);
    return;
  }
  // The cloud path runs its own checks and ends the dialog itself, so the local checks below are
  // skipped.
  if (g_nLoginType == 1) {
    LoginCloud(name, password);
    return;
  }
  // The login server is resolved before the account check. If it fails, its message is already
  // shown and the dialog stays open.
  if (g_bUseLoginSvr && !ResolveLoginServer()) return;
  if (const int result = CheckLocalLogin(name, digest); result != kMsgLoginOk) {
    ShowRefusal(result, name, password);
    return;
  }
  // The login is remembered only after the check passes, and before the user is made current.
  RememberLogin(name, password);
  SetCurrentUser(name, digest, false);
  EndDialog(IDOK);
}

bool CLoginDlg::ResolveLoginServer() {
  const std::string address = TrimBlanks(Text(IDC_SVR_ADDR));
  const std::string port = TrimBlanks(Text(IDC_SVR_PORT));
  if (const int result = CheckServerInput(address, port); result != kMsgLoginOk) {
    ShowMessage(result);
    return false;
  }
  // The port is stored before the address is resolved, so it stays set even if resolution then
  // fails.
  g_nLoginSvrPort = std::atoi(port.c_str());
  WriteLog(6, "begin get login host by name, input address=%s", address.c_str());
  if (const int error = ResolveLoginServerAddress(address); error != 0) {
    // The message is the string followed by an equals sign and the resolver's error number.
    ShowText(QString(QStringLiteral("%1=%2")).arg(LoadStringW(236)).arg(error));
    return false;
  }
  WriteLog(6, "get host by name success, svrIP=%s", g_szLoginSvrIp);
  WriteLog(6, "begin get login host by name end");
  return true;
}

void CLoginDlg::LoginCloud(const CString& name, const CString& password) {
  std::string address = Text(IDC_CLOUD_ADDR);
  // An empty cloud address only moves the focus to that field; no message is shown.
  if (address.empty()) {
    GetDlgItem(IDC_CLOUD_ADDR)->setFocus();
    return;
  }
  // The address is cut to the length GbkPrefixLength allows within g_szCloudSvrAddr's buffer, less
  // one byte for the terminator. The shortened text is also the one sent to RunCloudLogin.
  address.resize(GbkPrefixLength(address.c_str(), address.size(), kCloudAddrMax));
  CopyFixedText(g_szCloudSvrAddr, address.c_str());
  const std::string digest = CloudDigest(password);
  int cloudResult = 0;
  const int result = RunCloudLogin(address, kCloudPort, name, digest, &cloudResult);
  if (result == kMsgLoginFailed) {
    QString text = LoadStringW(kMsgLoginFailed);
    // The cloud error code is appended only for language 0, and only when the code is non-zero.
    if (g_nLanguage == 0 && cloudResult != 0) text += QStringLiteral(",错误代码%1").arg(cloudResult);
    ShowText(text);
    return;
  }
  if (result != kMsgLoginOk) {
    ShowRefusal(result, name, password);
    return;
  }
  // The account's login server is the cloud server: the UDP login goes there.
  if (const int error = ResolveLoginServerAddress(address); error != 0) {
    WriteLog(3, "CLoginDlg::LoginCloud(): cannot resolve the cloud server %s, error=%d", address.c_str(), error);
  }
  RememberLogin(name, password);
  SetCurrentUser(name, digest, true);
  EndDialog(IDOK);
}

void CLoginDlg::OnCancel() {
  // At the start-up login, Escape and the close button do nothing, so only the Cancel button can
  // end it.
  if (m_bLock) OnBnClickedCancel();
}

void CLoginDlg::OnBnClickedCancel() {
  // Cancelling the start-up login ends the program, and its watchdog with it.
  // Cancelling a password prompt keeps the program running as it was: its
  // watchdog stays.
  if (!m_bLock) KillProcessByName(WatchProgramPath().c_str());
  EndDialog(IDCANCEL);
}

void CLoginDlg::OnCbnSelchangeUser() {
  auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_USER));
  const LoginInfo* saved = FindSavedLogin(codepage::FromQString(combo->currentText()));
  const bool withPassword = saved != nullptr && saved->SaveFlg == 1;
  // A name with no saved record, or one saved without its password, clears the password field and
  // unticks the save box.
  SetWindowTextW(GetDlgItem(IDC_PASSWORD), withPassword ? codepage::ToQString(saved->Password) : QString());
  SetChecked(IDC_SAVE_PASSWORD, withPassword);
}

void CLoginDlg::OnBnClickedSavePassword() {
  // Automatic login needs a saved password: unticking save unticks automatic login, and ticking
  // automatic login ticks save.
  if (!Checked(IDC_SAVE_PASSWORD)) SetChecked(IDC_AUTO_LOGIN, false);
}

void CLoginDlg::OnBnClickedAutoLogin() {
  if (Checked(IDC_AUTO_LOGIN)) SetChecked(IDC_SAVE_PASSWORD, true);
}

void CLoginDlg::OnBnClickedCloud() {
  // The global is written at once, before any login is tried.
  g_nLoginType = Checked(IDC_CLOUD) ? 1 : 0;
  GetDlgItem(IDC_CLOUD_ADDR)->setEnabled(g_nLoginType == 1);
}

void CLoginDlg::OnBnClickedSelectServer() {
  const bool on = Checked(IDC_SELECT_SERVER);
  for (int id : {IDC_SVR_ADDR_LABEL, IDC_SVR_ADDR, IDC_SVR_PORT_LABEL, IDC_SVR_PORT}) GetDlgItem(id)->setVisible(on);
  // OnBnClickedLogin reads g_bUseLoginSvr to decide whether to resolve a login server first.
  g_bUseLoginSvr = on ? 1 : 0;
}

void CLoginDlg::paintEvent(QPaintEvent* event) {
  CDialog::paintEvent(event);
  QPainter painter(this);
  char path[1024];
  // snprintf cuts a path longer than the 1024-byte buffer instead of writing past it.
  std::snprintf(path, sizeof path, BackgroundPicture(m_bLock), paths::ProgramFolder().c_str());
  m_skin.DrawImageFile(path, GetClientRect(), &painter);
}

void CLoginDlg::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;  // no window shapes there
  QPainterPath outline;
  outline.addRoundedRect(QRectF(rect()), 4.5, 4.5);  // the 9 x 9 corner ellipse
  // The mask clips the window to the rounded outline, so the corner pixels outside it are neither
  // drawn nor clickable.
  setMask(QRegion(outline.toFillPolygon().toPolygon()));
}
