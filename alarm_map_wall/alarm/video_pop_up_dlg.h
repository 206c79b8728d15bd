// CVideoPopUpDlg: a window of its own around one video pane that a double
// click on the pane switches to full screen (the Alarm Action window, the
// map's video pop-up). Escape leaves full screen, else closes the window
// (where no window manager gives it a close button, it is the way to close
// it); its close button, Alt+F4 and a posted WM_CLOSE close it. Enter is
// swallowed. Closing is the window's own OnClose.
#pragma once

#include "platform/dialogs/dialog.h"

class QKeyEvent;

class CVideoPopUpDlg : public CDialog {
 public:
  using CDialog::CDialog;

  virtual BOOL IsFullScreen() const = 0;
  virtual void ToggleFullScreen() = 0;
  virtual void OnClose() = 0;

  void OnOK() override {}  // Enter is swallowed
  void OnCancel() override {}
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
