/*
 * Lets a tab page pass Enter and Escape on to its parent, and turns a posted click message back
 * into OnCommand, so that a click queued by PostClick runs later.
 */
#include "harlen/link/controls/rgb_page.h"

#include <QKeyEvent>

#include "platform/windows/post_message.h"

void CRgbPage::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->ignore();  // on to the parent chain: the main window
      return;
    default: CRgbDialog::keyPressEvent(event);
  }
}

LRESULT CRgbPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_HARLEN_POSTED_CLICK) {
    // The queued click takes the same OnCommand path as a real click, with the control's id taken
    // from wParam.
    OnCommand(static_cast<int>(wParam));
    return 0;
  }
  return CRgbDialog::OnMessage(msg, wParam, lParam);
}

void CRgbPage::PostClick(int id) { PostMessage(GetSafeHwnd(), WM_HARLEN_POSTED_CLICK, static_cast<WPARAM>(id)); }
