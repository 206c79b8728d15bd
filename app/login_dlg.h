// CLoginDlg: the modal login window. At start-up it checks a local account or
// logs in to the cloud account service; in lock mode it asks the logged-in
// user's password again (before the program closes, or to unlock). Wrong input
// never closes it: the message box shows why and the user tries again.
// The rules themselves live in core/login/login_logic.h.
//
// Each use has its own opener, which builds the dialog in that use's mode:
// nobody else sets the mode, so an unlock can never come up as a start-up
// login (with automatic login, saved passwords or another user).
#pragma once

#include <string>

#include "core/message_box/res_msg_dlg.h"
#include "platform/dialogs/dialog.h"
#include "ui/pictures/gdi_manager.h"

class CImageButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CLoginDlg : public CDialog {
 public:
  enum { IDD = 130 };
  // clang-format off
  enum {
    IDC_LOGIN = 1000, IDC_CANCEL = 1001, IDC_USER = 1002, IDC_PASSWORD = 1003, IDC_USER_LABEL = 1004,
    IDC_PASSWORD_LABEL = 1005, IDC_SAVE_PASSWORD = 1006, IDC_SVR_ADDR_LABEL = 1007, IDC_SVR_ADDR = 1008,
    IDC_SVR_PORT_LABEL = 1009, IDC_SVR_PORT = 1010, IDC_SELECT_SERVER = 1011, IDC_AUTO_LOGIN = 1012,
    IDC_CLOUD = 1013, IDC_CLOUD_ADDR = 1014, IDC_CLOUD_ADDR_LABEL = 1015,
  };
  // clang-format on
  // The start-up login (no parent): IDOK once a user has logged in, IDCANCEL
  // when the login was cancelled. A `notice` (what became of an accounts file
  // that could not be used) is shown in its message box as it opens.
  static INT_PTR Login(const CStringW& notice = CStringW());
  // Lock mode for the logged-in user, its button "Exit" / "UnLock": true only
  // when that user's password was given, false after Cancel.
  static bool AskExitPassword(QWidget* parent);
  static bool AskUnlockPassword(QWidget* parent);

  ~CLoginDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override { OnBnClickedLogin(); }  // Enter logs in
  // Escape and the close button: nothing at the start-up login; a password
  // prompt takes them as its Cancel.
  void OnCancel() override;

  void OnBnClickedLogin();
  void OnBnClickedCancel();
  void OnCbnSelchangeUser();
  void OnBnClickedSavePassword();
  void OnBnClickedAutoLogin();
  void OnBnClickedCloud();
  void OnBnClickedSelectServer();

  // The message box, so a caller (and a test) can see what was shown.
  CResMsgDlg* MsgDlg() const { return m_pMsgDlg; }

 protected:
  enum class Purpose { kLogin, kExit, kUnlock };
  // Only the openers above (and the tests, through a subclass) build one.
  CLoginDlg(QWidget* parent, Purpose purpose);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void InitUserCombo();
  void ShowMessage(int stringId);
  // A refused login's message; a refused password that was the remembered one
  // is forgotten and asked for instead.
  void ShowRefusal(int result, const std::string& name, const std::string& password);
  void ShowText(const QString& text);
  void RememberLogin(const CString& name, const CString& password);
  void LoginCloud(const CString& name, const CString& password);
  bool ResolveLoginServer();
  CString Text(int id) const;
  bool Checked(int id) const;
  void SetChecked(int id, bool checked);

  CResMsgDlg* m_pMsgDlg = nullptr;
  CStringW m_strNotice;
  BOOL m_bLock;
  BOOL m_bUnlock;
  CGdiManger m_skin;
  CImageButton* m_btnLogin = nullptr;
  CImageButton* m_btnCancel = nullptr;
};
