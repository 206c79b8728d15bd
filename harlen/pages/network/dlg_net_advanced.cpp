#include "harlen/pages/network/dlg_net_advanced.h"

#include <QLineEdit>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/pages/common/checked_edits.h"
#include "harlen/pages/common/page_text.h"

BOOL CDlgNetAdvanced::OnInitDialog() {
  CRgbDialog::OnInitDialog();
  if (auto* dns1 = DlgItem<QLineEdit>(this, IDC_EDIT_DNS1)) dns1->setText(DottedQText(g_NetworkCfg.DNS1));
  if (auto* dns2 = DlgItem<QLineEdit>(this, IDC_EDIT_DNS2)) dns2->setText(DottedQText(g_NetworkCfg.DNS2));
  CheckDlgButton(this, IDC_CHECK_UPNP, g_NetworkCfg.upnp != 0);
  // The alarm host, the two management hosts and PPPoE: the network section
  // has no place for them.
  ShowUnbound(this, {1006, 1007, IDC_CHECK_HOST1, 1008, 1009, IDC_CHECK_HOST2, 1010, 1011, IDC_CHECK_PPPOE, 1012, 1013,
                     1014, 1015});
  // A value the NVR did not send in a form it can hold is shown so, and kept.
  NotReadControls notRead;
  notRead.BindField(NVR_SECTION_NETWORK, g_NetworkCfg, g_NetworkCfg.DNS1, {IDC_EDIT_DNS1});
  notRead.BindField(NVR_SECTION_NETWORK, g_NetworkCfg, g_NetworkCfg.DNS2, {IDC_EDIT_DNS2});
  notRead.BindField(NVR_SECTION_NETWORK, g_NetworkCfg, g_NetworkCfg.upnp, {IDC_CHECK_UPNP});
  notRead.BlankUnread(this, nullptr);
  return TRUE;
}

void CDlgNetAdvanced::OnOK() {
  if (RefuseBadAddress(this, {IDC_EDIT_DNS1, IDC_EDIT_DNS2}) != 0) return;  // stays open, nothing stored
  // A value not read is blanked: nothing is stored from it.
  if (const auto* dns1 = DlgItem<QLineEdit>(this, IDC_EDIT_DNS1)) AddressFromQText(dns1->text(), g_NetworkCfg.DNS1);
  if (const auto* dns2 = DlgItem<QLineEdit>(this, IDC_EDIT_DNS2)) AddressFromQText(dns2->text(), g_NetworkCfg.DNS2);
  if (!NotReadControls::IsBlanked(GetDlgItem(IDC_CHECK_UPNP))) {
    g_NetworkCfg.upnp = IsDlgButtonChecked(this, IDC_CHECK_UPNP) ? 1 : 0;
  }
  CRgbDialog::OnOK();
}
