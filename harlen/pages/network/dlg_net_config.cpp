/*
 * Sets up the network page and keeps the four global records (g_NetworkCfg, g_DdnsCfg, g_NtpCfg,
 * g_EmailCfg) in step with its controls. OnInitDialog fills the drop lists, caps the edits and
 * wires each control so that a user's change is written to its record field straight away: address
 * and port edits go through the watch helpers, other edits through OnEdited, and combos and
 * switches store inline. FillFromConfig later copies the loaded records into the controls, and
 * BindNotRead records in m_notRead which controls show which fields. FieldToMend vets the two
 * password pairs, and three buttons open the sub-windows modally.
 */
#include "harlen/pages/network/dlg_net_config.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <cstdlib>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/pages/common/checked_edits.h"
#include "harlen/pages/common/page_text.h"
#include "harlen/pages/device/device_time.h"
#include "harlen/pages/network/dlg_contact.h"
#include "harlen/pages/network/dlg_manage_plt_set.h"
#include "harlen/pages/network/dlg_net_advanced.h"
#include "harlen/pages/network/net_fields.h"

namespace {

using Page = CDlgNetConfig;

// One edit's cap: its maximum length in characters (0 keeps the edit's own) and whether it gets a
// digits-only validator.
struct Limit {
  int id;
  int chars;
  bool digits;
};
// An edit missing from the window is skipped at setup. Port edits listed here get only their
// length from this table, since kPorts hands them to WatchPortEdit.
constexpr Limit kLimits[] = {
    {Page::IDC_EDIT_IP, 15, false},
    {Page::IDC_EDIT_PORT, 5, true},
    {Page::IDC_EDIT_MASK, 15, false},
    {Page::IDC_EDIT_GATEWAY, 15, false},
    {Page::IDC_EDIT_MAC, 20, false},
    {Page::IDC_EDIT_HTTP, 5, true},
    {Page::IDC_EDIT_MULTICAST, 15, false},
    {Page::IDC_EDIT_DDNS_DOMAIN, 0, false},
    {Page::IDC_EDIT_DDNS_PORT, 5, true},
    {Page::IDC_EDIT_DDNS_USER, 16, false},
    {Page::IDC_EDIT_DDNS_PASSWORD, 16, false},
    {Page::IDC_EDIT_DDNS_CONFIRM, 16, false},
    {Page::IDC_EDIT_DDNS_DEVDOMAIN, 128, false},
    {Page::IDC_EDIT_NTP_SERVER, 127, false},
    {Page::IDC_EDIT_NTP_PORT, 5, true},
    {Page::IDC_EDIT_NTP_INTERVAL, 5, true},
    {Page::IDC_EDIT_GMT_HOURS, 2, false},
    {Page::IDC_EDIT_GMT_MINUTES, 2, false},
    {Page::IDC_EDIT_MAIL_SERVER, 0, false},
    {Page::IDC_EDIT_MAIL_PASSWORD, 0, false},
    {Page::IDC_EDIT_MAIL_CONFIRM, 0, false},
    {Page::IDC_EDIT_MAIL_INTERVAL, 0, true},
    {Page::IDC_EDIT_MAIL_SMTP, 0, false},
    {Page::IDC_EDIT_MAIL_PORT, 0, true},
};

// Enabled only while the DDNS switch is on, or while that switch was not read (OnDdnsClicked,
// FillFromConfig).
constexpr std::initializer_list<int> kDdnsControls = {
    Page::IDC_COMBO_DDNS_TYPE,    Page::IDC_EDIT_DDNS_DOMAIN,  Page::IDC_EDIT_DDNS_PORT,     Page::IDC_EDIT_DDNS_USER,
    Page::IDC_EDIT_DDNS_PASSWORD, Page::IDC_EDIT_DDNS_CONFIRM, Page::IDC_EDIT_DDNS_DEVDOMAIN};
// Enabled only while the time-server switch is on or was not read, as with kDdnsControls.
constexpr std::initializer_list<int> kNtpControls = {Page::IDC_EDIT_NTP_SERVER, Page::IDC_EDIT_NTP_PORT,
                                                     Page::IDC_EDIT_NTP_INTERVAL, Page::IDC_COMBO_NTP_ZONE};

// The port edits and the fields they store.
struct PortEdit {
  int id;
  uint16_t* field;
};
// Each port edit with the record field that WatchPortEdit writes. IsPortEdit checks this table to
// keep these edits out of OnEdited and away from the digit validator.
const PortEdit kPorts[] = {
    {Page::IDC_EDIT_PORT, &g_NetworkCfg.svrport}, {Page::IDC_EDIT_HTTP, &g_NetworkCfg.httpport},
    {Page::IDC_EDIT_DDNS_PORT, &g_DdnsCfg.port},  {Page::IDC_EDIT_NTP_PORT, &g_NtpCfg.port},
    {Page::IDC_EDIT_MAIL_PORT, &g_EmailCfg.port},
};

bool IsPortEdit(int id) {
  for (const PortEdit& port : kPorts) {
    if (port.id == id) return true;
  }
  return false;
}

QString Dotted(uint32_t address) { return DottedQText(address); }

}  // namespace

// The order matters only for the last step: BindNotRead runs once every control is filled and
// wired.
BOOL CDlgNetConfig::OnInitDialog() {
  CRgbPage::OnInitDialog();
  // The card list holds kCardTypes strings starting at IDS_CARD_10M, so an item index maps to the
  // record through CardTypeValue and back through CardTypeItem.
  FillDropList(this, IDC_COMBO_CARD, LoadStrings(IDS_CARD_10M, IDS_CARD_10M + kCardTypes - 1));
  // A single item, so any choice stores kDdnsCloudType (see the handler below).
  FillDropList(this, IDC_COMBO_DDNS_TYPE, {harlenres::LoadString(IDS_DDNS_CLOUD)});
  // The time server's zone: the zone list of the device page, UTC-12 to UTC+12.
  FillDropList(this, IDC_COMBO_NTP_ZONE, LoadStrings(IDS_ZONE_WEST_12, IDS_ZONE_EAST_12));
  for (const Limit& limit : kLimits) {
    auto* edit = DlgItem<QLineEdit>(this, limit.id);
    if (edit == nullptr) continue;
    // A cap of 0, as for the mail server, leaves the edit's own limit in place.
    if (limit.chars > 0) edit->setMaxLength(limit.chars);
    if (IsPortEdit(limit.id)) continue;  // watched below
    // Bound 99999 when a cap is set (five digits), else 999999999. The NTP interval therefore
    // takes 0 to 99999 and the mail interval up to 999999999.
    if (limit.digits) edit->setValidator(new QIntValidator(0, limit.chars > 0 ? 99999 : 999999999, edit));
    // Copied so that the lambda captures the id by value and not the loop's reference.
    const int id = limit.id;
    // textEdited fires only for typing, not for setText, so FillFromConfig filling the edits
    // writes nothing back through OnEdited.
    QObject::connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) { OnEdited(id, text); });
  }
  // The addresses: a text that is no address is never stored.
  WatchAddressEdit(DlgItem<QLineEdit>(this, IDC_EDIT_IP), &g_NetworkCfg.IP);
  WatchAddressEdit(DlgItem<QLineEdit>(this, IDC_EDIT_MASK), &g_NetworkCfg.MASK);
  WatchAddressEdit(DlgItem<QLineEdit>(this, IDC_EDIT_GATEWAY), &g_NetworkCfg.GW);
  WatchAddressEdit(DlgItem<QLineEdit>(this, IDC_EDIT_MULTICAST), &g_NetworkCfg.MULTICAST);
  // The ports: a text that is no port from 1 to 65535 is never stored.
  for (const PortEdit& port : kPorts) {
    uint16_t* field = port.field;
    WatchPortEdit(DlgItem<QLineEdit>(this, port.id), [field] { return field; });
  }
  // activated fires only on a user's choice, so SetCurSel in FillFromConfig stores nothing.
  if (auto* card = DlgItem<QComboBox>(this, IDC_COMBO_CARD)) {
    QObject::connect(card, &QComboBox::activated, this,
                     [](int item) { StoreRead(g_NetworkCfg, g_NetworkCfg.cardtype, CardTypeValue(item)); });
  }
  if (auto* type = DlgItem<QComboBox>(this, IDC_COMBO_DDNS_TYPE)) {
    QObject::connect(type, &QComboBox::activated, this,
                     [](int) { StoreRead(g_DdnsCfg, g_DdnsCfg.type, kDdnsCloudType); });
  }
  // Stores the item's offset from kZoneIndexOfUtc, so the item at that index stores 0.
  // FillFromConfig adds the same constant back.
  if (auto* zone = DlgItem<QComboBox>(this, IDC_COMBO_NTP_ZONE)) {
    QObject::connect(zone, &QComboBox::activated, this,
                     [](int item) { StoreRead(g_NtpCfg, g_NtpCfg.timezone, item - kZoneIndexOfUtc); });
  }
  OnClicked(IDC_CHECK_DDNS, [this] { OnDdnsClicked(); });
  OnClicked(IDC_CHECK_NTP, [this] { OnNtpClicked(); });
  // The DHCP, SSL and attachment switches each store 1 or 0 on every click, through StoreRead like
  // the combos.
  OnClicked(IDC_CHECK_DHCP,
            [this] { StoreRead(g_NetworkCfg, g_NetworkCfg.DHCP, IsDlgButtonChecked(this, IDC_CHECK_DHCP) ? 1 : 0); });
  // The GMT offset, its fine tune, the send interval and the SMTP server: no
  // section has a place for them.
  ShowUnbound(this, {IDC_EDIT_GMT_HOURS, IDC_EDIT_GMT_MINUTES, IDC_CHECK_FINE_TUNE, IDC_EDIT_MAIL_INTERVAL,
                     IDC_EDIT_MAIL_SMTP});
  OnClicked(IDC_CHECK_SSL,
            [this] { StoreRead(g_EmailCfg, g_EmailCfg.ssl, IsDlgButtonChecked(this, IDC_CHECK_SSL) ? 1 : 0); });
  OnClicked(IDC_CHECK_ATTACH,
            [this] { StoreRead(g_EmailCfg, g_EmailCfg.attach, IsDlgButtonChecked(this, IDC_CHECK_ATTACH) ? 1 : 0); });
  OnClicked(IDC_BTN_ADVANCED, [this] { OnAdvanced(); });
  OnClicked(IDC_BTN_PLATFORM, [this] { OnPlatform(); });
  OnClicked(IDC_BTN_CONTACTS, [this] { OnContacts(); });
  // The bindings go into the member m_notRead, so they stay available after setup, unlike the
  // local NotReadControls in the sub-windows.
  BindNotRead();
  return TRUE;
}

// What each control shows of the NVR's configuration, field by field, so
// that what was not read is shown so (the management hosts and the
// recipients have windows of their own, which show their fields).
void CDlgNetConfig::BindNotRead() {
  // Each BindField names a section, the record, one field of it and the controls that show that
  // field.
  const NetworkCfg& net = g_NetworkCfg;
  m_notRead.BindField(NVR_SECTION_NETWORK, net, net.cardtype, {IDC_COMBO_CARD});
  m_notRead.BindField(NVR_SECTION_NETWORK, net, net.IP, {IDC_EDIT_IP});
  m_notRead.BindField(NVR_SECTION_NETWORK, net, net.svrport, {IDC_EDIT_PORT});
  m_notRead.BindField(NVR_SECTION_NETWORK, net, net.MASK, {IDC_EDIT_MASK});
  m_notRead.BindField(NVR_SECTION_NETWORK, net, net.GW, {IDC_EDIT_GATEWAY});
  m_notRead.BindField(NVR_SECTION_NETWORK, net, net.MAC, {IDC_EDIT_MAC});
  m_notRead.BindField(NVR_SECTION_NETWORK, net, net.httpport, {IDC_EDIT_HTTP});
  m_notRead.BindField(NVR_SECTION_NETWORK, net, net.MULTICAST, {IDC_EDIT_MULTICAST});
  m_notRead.BindField(NVR_SECTION_NETWORK, net, net.DHCP, {IDC_CHECK_DHCP});
  // The advanced button stands for the whole network section, whose DNS and UPnP fields that
  // window edits.
  m_notRead.BindSection(NVR_SECTION_NETWORK, {IDC_BTN_ADVANCED});
  const DdnsCfg& ddns = g_DdnsCfg;
  m_notRead.BindField(NVR_SECTION_DDNS, ddns, ddns.enable, {IDC_CHECK_DDNS});
  m_notRead.BindField(NVR_SECTION_DDNS, ddns, ddns.type, {IDC_COMBO_DDNS_TYPE});
  m_notRead.BindField(NVR_SECTION_DDNS, ddns, ddns.domainname, {IDC_EDIT_DDNS_DOMAIN});
  m_notRead.BindField(NVR_SECTION_DDNS, ddns, ddns.port, {IDC_EDIT_DDNS_PORT});
  m_notRead.BindField(NVR_SECTION_DDNS, ddns, ddns.user, {IDC_EDIT_DDNS_USER});
  // One password field backs both edits of its pair; the mail password below is bound the same
  // way.
  m_notRead.BindField(NVR_SECTION_DDNS, ddns, ddns.password, {IDC_EDIT_DDNS_PASSWORD, IDC_EDIT_DDNS_CONFIRM});
  m_notRead.BindField(NVR_SECTION_DDNS, ddns, ddns.devdomainname, {IDC_EDIT_DDNS_DEVDOMAIN});
  const NtpCfg& ntp = g_NtpCfg;
  m_notRead.BindField(NVR_SECTION_NTP, ntp, ntp.enable, {IDC_CHECK_NTP});
  m_notRead.BindField(NVR_SECTION_NTP, ntp, ntp.server, {IDC_EDIT_NTP_SERVER});
  m_notRead.BindField(NVR_SECTION_NTP, ntp, ntp.port, {IDC_EDIT_NTP_PORT});
  m_notRead.BindField(NVR_SECTION_NTP, ntp, ntp.interval, {IDC_EDIT_NTP_INTERVAL});
  m_notRead.BindField(NVR_SECTION_NTP, ntp, ntp.timezone, {IDC_COMBO_NTP_ZONE});
  const EmailCfg& mail = g_EmailCfg;
  m_notRead.BindField(NVR_SECTION_EMAIL, mail, mail.server, {IDC_EDIT_MAIL_SERVER});
  m_notRead.BindField(NVR_SECTION_EMAIL, mail, mail.password, {IDC_EDIT_MAIL_PASSWORD, IDC_EDIT_MAIL_CONFIRM});
  m_notRead.BindField(NVR_SECTION_EMAIL, mail, mail.port, {IDC_EDIT_MAIL_PORT});
  m_notRead.BindField(NVR_SECTION_EMAIL, mail, mail.ssl, {IDC_CHECK_SSL});
  m_notRead.BindField(NVR_SECTION_EMAIL, mail, mail.attach, {IDC_CHECK_ATTACH});
  // The contacts and platform buttons stand for whole sections, whose fields their own windows
  // bind.
  m_notRead.BindSection(NVR_SECTION_EMAIL, {IDC_BTN_CONTACTS});
  m_notRead.BindSection(NVR_SECTION_MANAGEHOSTS, {IDC_BTN_PLATFORM});
}

// Called on each keystroke in a non-port edit; it writes only the field that edit shows.
void CDlgNetConfig::OnEdited(int id, const QString& text) {
  switch (id) {
    case IDC_EDIT_MAC: ApplyMacText(QTextAnsi(text), g_NetworkCfg.MAC); break;
    case IDC_EDIT_DDNS_DOMAIN: StoreTextIfFits(g_DdnsCfg.domainname, text); break;
    case IDC_EDIT_DDNS_USER: StoreTextIfFits(g_DdnsCfg.user, text); break;
    // Either edit of a pair rereads both, so the password is stored no matter which edit the user
    // types in last.
    case IDC_EDIT_DDNS_PASSWORD:
    case IDC_EDIT_DDNS_CONFIRM:
      StorePasswords(IDC_EDIT_DDNS_PASSWORD, IDC_EDIT_DDNS_CONFIRM, g_DdnsCfg.password, sizeof g_DdnsCfg.password);
      break;
    case IDC_EDIT_DDNS_DEVDOMAIN: StoreTextIfFits(g_DdnsCfg.devdomainname, text); break;
    case IDC_EDIT_NTP_SERVER: StoreTextIfFits(g_NtpCfg.server, text); break;
    // atoi stores 0 for an empty text, so clearing the edit stores an interval of 0; "300" stores
    // 300.
    case IDC_EDIT_NTP_INTERVAL: g_NtpCfg.interval = static_cast<uint32_t>(std::atoi(QTextAnsi(text).c_str())); break;
    case IDC_EDIT_MAIL_SERVER: StoreTextIfFits(g_EmailCfg.server, text); break;
    case IDC_EDIT_MAIL_PASSWORD:
    case IDC_EDIT_MAIL_CONFIRM:
      StorePasswords(IDC_EDIT_MAIL_PASSWORD, IDC_EDIT_MAIL_CONFIRM, g_EmailCfg.password, sizeof g_EmailCfg.password);
      break;
    default:
      break;  // the addresses and ports are watched on their own; the GMT offset, send interval and SMTP server have no
              // field
  }
}

// A password is stored only while both of its edits hold the same text.
void CDlgNetConfig::StorePasswords(int first, int second, char* field, size_t width) {
  // Reads both edits' current text rather than the text just typed. Typing "abc" in the first edit
  // while the confirmation is empty stores nothing; typing "abc" in the confirmation then stores
  // it.
  const auto* a = DlgItem<QLineEdit>(this, first);
  const auto* b = DlgItem<QLineEdit>(this, second);
  if (a == nullptr || b == nullptr || a->text() != b->text()) return;
  StoreTextIfFits(field, width, b->text());
}

// A password is stored only while both edits agree and it fits its field:
// one typed otherwise would be dropped by the save.
QWidget* CDlgNetConfig::FieldToMend(UINT& message) const {
  struct Password {
    int first;
    int confirm;
    size_t width;
  };
  const Password passwords[] = {{IDC_EDIT_DDNS_PASSWORD, IDC_EDIT_DDNS_CONFIRM, sizeof g_DdnsCfg.password},
                                {IDC_EDIT_MAIL_PASSWORD, IDC_EDIT_MAIL_CONFIRM, sizeof g_EmailCfg.password}};
  for (const Password& p : passwords) {
    auto* first = DlgItem<QLineEdit>(this, p.first);
    auto* confirm = DlgItem<QLineEdit>(this, p.confirm);
    if (first == nullptr || confirm == nullptr) continue;
    // A mismatch is reported on the confirmation edit and is checked before the length.
    if (first->text() != confirm->text()) {
      message = IDS_MSG_PASSWORD_DIFFERS;
      return confirm;
    }
    // The length is counted in bytes after QTextAnsi, not in characters, so a field of width w
    // accepts at most w-1 bytes.
    if (QTextAnsi(first->text()).size() >= p.width) {
      message = IDS_MSG_TEXT_TOO_LONG;
      return first;
    }
  }
  return nullptr;
}

void CDlgNetConfig::OnDdnsClicked() {
  // CheckedOrBlanked keeps the dependent controls enabled when the switch was not read, so they
  // stay editable.
  EnableDlgItems(this, kDdnsControls, CheckedOrBlanked(this, IDC_CHECK_DDNS));
  StoreRead(g_DdnsCfg, g_DdnsCfg.enable, IsDlgButtonChecked(this, IDC_CHECK_DDNS) ? 1 : 0);
}

void CDlgNetConfig::OnNtpClicked() {
  EnableDlgItems(this, kNtpControls, CheckedOrBlanked(this, IDC_CHECK_NTP));
  StoreRead(g_NtpCfg, g_NtpCfg.enable, IsDlgButtonChecked(this, IDC_CHECK_NTP) ? 1 : 0);
}

// An id with no line edit is ignored.
void CDlgNetConfig::SetText(int id, const QString& text) {
  if (auto* edit = DlgItem<QLineEdit>(this, id)) {
    edit->setText(text);
    edit->setCursorPosition(0);  // a text longer than the edit shows its beginning
  }
}

// Uses setText, SetCurSel and CheckDlgButton, which fire neither textEdited nor activated, so
// filling stores nothing. Only the click handlers connected through OnClicked could react.
void CDlgNetConfig::FillFromConfig() {
  const NetworkCfg& net = g_NetworkCfg;
  SetCurSel(this, IDC_COMBO_CARD, CardTypeItem(net.cardtype));
  SetText(IDC_EDIT_IP, Dotted(net.IP));
  SetText(IDC_EDIT_PORT, QString::number(net.svrport));
  SetText(IDC_EDIT_MASK, Dotted(net.MASK));
  SetText(IDC_EDIT_GATEWAY, Dotted(net.GW));
  SetText(IDC_EDIT_MAC, MacText(net.MAC));
  SetText(IDC_EDIT_HTTP, QString::number(net.httpport));
  SetText(IDC_EDIT_MULTICAST, Dotted(net.MULTICAST));
  CheckDlgButton(this, IDC_CHECK_DHCP, net.DHCP != 0);

  const DdnsCfg& ddns = g_DdnsCfg;
  // A switch not read leaves what depends on it usable.
  CheckDlgButton(this, IDC_CHECK_DDNS, ddns.enable != 0);
  // Done here directly, because checking the box from code does not go through OnDdnsClicked.
  EnableDlgItems(this, kDdnsControls, ddns.enable != 0 || IsUnread(ddns, ddns.enable));
  SetCurSel(this, IDC_COMBO_DDNS_TYPE, DdnsTypeItem(ddns.type));
  SetText(IDC_EDIT_DDNS_DOMAIN, FieldQText(ddns.domainname));
  SetText(IDC_EDIT_DDNS_PORT, QString::number(ddns.port));
  SetText(IDC_EDIT_DDNS_USER, FieldQText(ddns.user));
  SetText(IDC_EDIT_DDNS_PASSWORD, FieldQText(ddns.password));
  SetText(IDC_EDIT_DDNS_CONFIRM, FieldQText(ddns.password));
  SetText(IDC_EDIT_DDNS_DEVDOMAIN, FieldQText(ddns.devdomainname));

  const NtpCfg& ntp = g_NtpCfg;
  CheckDlgButton(this, IDC_CHECK_NTP, ntp.enable != 0);
  // Same rule as for DDNS: enabled while the switch is on or was not read.
  EnableDlgItems(this, kNtpControls, ntp.enable != 0 || IsUnread(ntp, ntp.enable));
  SetText(IDC_EDIT_NTP_SERVER, FieldQText(ntp.server));
  SetText(IDC_EDIT_NTP_PORT, QString::number(ntp.port));
  SetText(IDC_EDIT_NTP_INTERVAL, QString::number(ntp.interval));
  SetCurSel(this, IDC_COMBO_NTP_ZONE, ntp.timezone + kZoneIndexOfUtc);  // a zone outside shows none

  const EmailCfg& mail = g_EmailCfg;
  SetText(IDC_EDIT_MAIL_SERVER, FieldQText(mail.server));
  SetText(IDC_EDIT_MAIL_PASSWORD, FieldQText(mail.password));
  SetText(IDC_EDIT_MAIL_CONFIRM, FieldQText(mail.password));
  SetText(IDC_EDIT_MAIL_PORT, QString::number(mail.port));
  CheckDlgButton(this, IDC_CHECK_ATTACH, mail.attach != 0);
  CheckDlgButton(this, IDC_CHECK_SSL, mail.ssl != 0);
}

// The advanced, platform and contacts windows each read and write the global records themselves.
// OnContacts hands over g_EmailCfg explicitly.
void CDlgNetConfig::OnAdvanced() {
  CDlgNetAdvanced dlg(this);
  dlg.DoModal();
}

void CDlgNetConfig::OnPlatform() {
  CDlgManagePltSet dlg(this);
  dlg.DoModal();
}

void CDlgNetConfig::OnContacts() {
  CDlgContact dlg(this);
  dlg.SetEmail(&g_EmailCfg);
  dlg.DoModal();
}
