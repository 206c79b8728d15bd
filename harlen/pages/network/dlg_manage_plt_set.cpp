#include "harlen/pages/network/dlg_manage_plt_set.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/not_read_controls.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/pages/common/checked_edits.h"
#include "harlen/pages/common/page_text.h"

namespace {

using Dlg = CDlgManagePltSet;

struct HostControls {
  ManageHost ManageHostsCfg::*entry;
  int check;
  int ip;
  int port;
};
// In the order the window shows and stores them.
constexpr HostControls kHosts[] = {
    {&ManageHostsCfg::mobile, Dlg::IDC_CHECK_MOBILE, Dlg::IDC_EDIT_MOBILE_IP, Dlg::IDC_EDIT_MOBILE_PORT},
    {&ManageHostsCfg::vemo, Dlg::IDC_CHECK_VEMO, Dlg::IDC_EDIT_VEMO_IP, Dlg::IDC_EDIT_VEMO_PORT},
    {&ManageHostsCfg::ipvs, Dlg::IDC_CHECK_IPVS, Dlg::IDC_EDIT_IPVS_IP, Dlg::IDC_EDIT_IPVS_PORT},
};

QString EditText(const CWnd* wnd, int id) {
  const auto* edit = DlgItem<QLineEdit>(wnd, id);
  return edit != nullptr ? edit->text() : QString();
}

}  // namespace

BOOL CDlgManagePltSet::OnInitDialog() {
  CRgbDialog::OnInitDialog();
  for (const HostControls& host : kHosts) {
    const ManageHost& entry = g_ManageHostsCfg.*host.entry;
    if (auto* ip = DlgItem<QLineEdit>(this, host.ip)) {
      ip->setMaxLength(16);
      ip->setText(DottedQText(entry.address));
    }
    if (auto* port = DlgItem<QLineEdit>(this, host.port)) {
      port->setMaxLength(5);
      port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), port));
      port->setText(QString::number(entry.port));
    }
    CheckDlgButton(this, host.check, entry.enable != 0);
    OnClicked(host.check, [this, host] { Follow(host.check); });
  }
  // A host the NVR did not send, or an address or port of it that does not
  // read, is shown so and kept as the NVR has it.
  NotReadControls notRead;
  for (const HostControls& host : kHosts) {
    const ManageHost& entry = g_ManageHostsCfg.*host.entry;
    notRead.BindField(NVR_SECTION_MANAGEHOSTS, g_ManageHostsCfg, entry, {host.check, host.ip, host.port});
    notRead.BindField(NVR_SECTION_MANAGEHOSTS, g_ManageHostsCfg, entry.enable, {host.check});
    notRead.BindField(NVR_SECTION_MANAGEHOSTS, g_ManageHostsCfg, entry.address, {host.ip});
    notRead.BindField(NVR_SECTION_MANAGEHOSTS, g_ManageHostsCfg, entry.port, {host.port});
  }
  notRead.BlankUnread(this, nullptr);
  for (const HostControls& host : kHosts) Follow(host.check);
  return TRUE;
}

// A host's address and port follow its switch; a switch not read leaves them usable.
void CDlgManagePltSet::Follow(int check) {
  for (const HostControls& host : kHosts) {
    if (host.check == check) EnableDlgItems(this, {host.ip, host.port}, CheckedOrBlanked(this, host.check));
  }
}

void CDlgManagePltSet::OnOK() {
  // A host's address or port that is none is refused (the window stays open);
  // a host switched off keeps what it had.
  if (RefuseBadAddress(this, {kHosts[0].ip, kHosts[1].ip, kHosts[2].ip}) != 0) return;
  if (RefuseBadPort(this, {kHosts[0].port, kHosts[1].port, kHosts[2].port}) != 0) return;
  for (const HostControls& host : kHosts) {
    if (NotReadControls::IsBlanked(GetDlgItem(host.check))) continue;  // a host not read is kept as the NVR has it
    (g_ManageHostsCfg.*host.entry).enable = IsDlgButtonChecked(this, host.check) ? 1 : 0;
  }
  for (const HostControls& host : kHosts) {
    ManageHost& entry = g_ManageHostsCfg.*host.entry;
    AddressFromQText(EditText(this, host.ip), entry.address);
    PortFromQText(EditText(this, host.port), entry.port);  // a port that is none keeps the stored one
  }
  CRgbDialog::OnOK();
}
