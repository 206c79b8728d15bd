// CResMsgDlg: the program's own message box. It is modeless: ShowMsg sizes the
// window to its text, shows it topmost in the middle of the screen and returns
// at once. OK and Cancel hide it; for type 8 OK also runs the main window's
// exit sequence, for type 9 its action that stops all live video. Those two
// actions belong to the main window, which installs them when it exists.
// Each owner creates one box with itself as parent and reuses it. A box
// belongs to its owner: when the owner is hidden (its page gives way to
// another), the box goes with it as if cancelled, and so do the messages it
// has waiting.
//
// A message stands until it is answered: one given while any message box
// of the program stands (this one or another), or while the console is
// locked, waits for its turn (platform/input_lock/lock_gate.h) and shows when every
// message before it was answered (and the console unlocked), where it is
// answered as always. A message that stands or waits already is not given
// twice. The messages of the unlock's own prompt show at once. The box takes
// the keys when it shows: Return is its OK, Escape its Cancel.
#pragma once

#include <QPoint>
#include <QSize>
#include <functional>

#include "platform/dialogs/dialog.h"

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
  // Whether this text waits for its turn in this box.
  bool Waits(const QString& text) const;

  // Where the box goes when it shows (its frame's top-left corner, given the
  // frame's size); unset: in the middle of the screen.
  void SetPlacement(std::function<QPoint(QSize frame)> placement);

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
  };
  void Show(const QString& text, int type);
  static QString WaitingTag(const QString& text, int type);
  static std::function<bool(const QString&)> TagOfText(const QString& text);
  void Display(const Message& message);
  void SizeWindow(SIZE window);
  void PlaceWindow();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The message shown was answered: the next one may show; `active`: the box
  // had the keys, which go back to its owner's window.
  void GiveAnswer(bool active);

  int m_nFlags[5] = {0, 0, 0, 0, 0};  // types 5, 6, 7, 8 (exit on OK), 9 (stop video on OK)
  QString m_shown;                    // the text shown last
  int m_shownType = 0;                // and its type
  std::function<QPoint(QSize)> m_placement;
  bool m_bDisplaying = false;      // hidden to be shown again: no answer
  bool m_bActing = false;          // hidden by OK, whose action runs before the answer counts
  bool m_bKeysAfterOwner = false;  // shown before its owner: takes the keys when the owner is up
  bool m_bInited = false;
};
