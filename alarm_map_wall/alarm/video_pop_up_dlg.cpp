/*
 * Sends the pop-up's closing paths to the subclass: a plain Escape leaves full screen before it
 * closes, and WM_CLOSE runs OnClose instead of the base handling.
 */
#include "alarm_map_wall/alarm/video_pop_up_dlg.h"

#include <QKeyEvent>

void CVideoPopUpDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (IsFullScreen()) {
      ToggleFullScreen();
    } else {
      OnClose();
    }
    return;
  }
  CDialog::keyPressEvent(event);
}

LRESULT CVideoPopUpDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    OnClose();
    return 0;
  }
  return CDialog::OnMessage(msg, wParam, lParam);
}
