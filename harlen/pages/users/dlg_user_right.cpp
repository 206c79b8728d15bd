/*
 * Shows each of the user's right positions as a check box, in box-id order, and writes the boxes
 * back on OK. When the owner says the right string was not read, the boxes are blanked.
 */
#include "harlen/pages/users/dlg_user_right.h"

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/pages/users/user_rules.h"

BOOL CDlgUserRight::OnInitDialog() {
  CRgbDialog::OnInitDialog();
  if (m_pUser == nullptr) return TRUE;
  NotReadControls notRead;
  const bool unread = RightsUnread();
  for (int i = 0; i < kRightCount; ++i) {
    CheckDlgButton(this, kBoxIds[i], HasRight(*m_pUser, i));
    notRead.BindWhen(-1, {kBoxIds[i]}, [unread] { return unread; });
  }
  notRead.BlankUnread(this, nullptr);
  return TRUE;
}

void CDlgUserRight::OnOK() {
  // An unread right string is left as it is, whatever the blanked boxes show.
  if (m_pUser != nullptr && !RightsUnread()) {
    for (int i = 0; i < kRightCount; ++i) SetRight(*m_pUser, i, IsDlgButtonChecked(this, kBoxIds[i]));
  }
  CRgbDialog::OnOK();
}
