/*
 * Looks up the control through the parent's GetDlgItem and hands it the text converted by
 * codepage::ToQString; the result is that of SetWindowTextW.
 */
#include "core/text/control_text.h"

#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"
#include "platform/windows/wnd.h"

BOOL SetControlText(CWnd* parent, UINT id, const CString& text) {
  if (!parent) return FALSE;
  QWidget* control = parent->GetDlgItem(static_cast<int>(id));
  if (!control) return FALSE;
  return SetWindowTextW(control, codepage::ToQString(text));
}
