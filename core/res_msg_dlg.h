// CResMsgDlg: the program's own message box. It is modeless: ShowMsg sizes the
// window to its text, shows it topmost in the middle of the screen and returns
// at once. OK and Cancel hide it; for type 8 OK also runs the main window's
// exit sequence, for type 9 its action that stops all live video. Those two
// actions belong to the main window, which installs them when it exists.
// Each owner creates one box with itself as parent and reuses it. A box
// belongs to its owner: when the owner is hidden (its page gives way to
// another), the box goes with it as if cancelled.
//
// A message given while the console is locked is kept and shown at the
// unlock (platform/lock_gate.h), where it is answered as always; a later
// message replaces a kept one as it replaces one shown. The messages of the
// unlock's own prompt show at once.
#pragma once

#include <functional>
#include <optional>

#include "platform/dialog.h"

class CResMsgDlg : public CDialog {
 public:
  enum { IDD = 209 };
  enum { IDC_MSG_OK = 1000, IDC_MSG_CANCEL = 1001, IDC_MSG_TEXT = 1284 };

  explicit CResMsgDlg(QWidget* parent = nullptr);

  // The main window's actions run by OK for types 8 and 9; an empty function
  // stands for "not there" (no main window, no video toolbar).
  static void SetExitProgramAction(std::function<void()> action);
  static void SetStopAllVideoAction(std::function<void()> action);

  // Shows a message and returns at once; `flag` is not used. Types 5 to 9 show
  // OK and Cancel and set their flag; any other type shows OK alone.
  void ShowMsg(const CStringW& text, int type, int flag = 0);
  void ShowMsgA(const CString& text, int type, int flag = 0);  // ANSI text

  // Hides the box when it still shows this (ANSI) text, or drops it while it
  // waits for the unlock: a message whose cause has passed goes. True when it did.
  bool Withdraw(const CString& text);

  // Whether the box shows this text now.
  bool Shows(const QString& text) const;

  // The flag of a confirming type (5 to 9) set by the last ShowMsg; 0 otherwise.
  int GetTypeFlag(int type) const;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnBnClickedOk();
  void OnBnClickedCancel();

 private:
  struct Message {
    QString text;
    int type = 0;
    bool ansiCounts = false;
  };
  void Show(const QString& text, int type, bool ansiCounts);
  void Display(const Message& message);
  void ShowKept();
  void SizeWindow(SIZE window);
  void Centre();
  bool eventFilter(QObject* watched, QEvent* event) override;

  int m_nFlags[5] = {0, 0, 0, 0, 0};  // types 5, 6, 7, 8 (exit on OK), 9 (stop video on OK)
  QString m_shown;                    // the text shown last
  std::optional<Message> m_kept;      // given while the console was locked, shown at the unlock
  bool m_bKeptForUnlock = false;      // the gate holds a show of m_kept
  bool m_bInited = false;
};
