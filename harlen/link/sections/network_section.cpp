// The network sections: networkparam of the whole configuration and its
// children, sent back as sections 12 to 16.
//
//   network      interface: cardtype, DHCP, svrport, httpport, upnp, MTU;
//                  IP, MASK, GW (IPv4 elements), HW
//                DNS1, DNS2, MULTICAST (IPv4 elements)
//   DDNS         enable, type, domainname, port, user, password, devdomainname
//   NTP          enable, server, port, interval, timezone
//   email        enable, server, port, username, password, ssl, attach;
//                  recipient: name, email (at most 10)
//   managehosts  ipvs, vemo, mobile: enable, ipv4, port
#include <tinyxml.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/field_rules.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/sections/section_rules.h"
#include "harlen/link/xml/field_text.h"
#include "harlen/link/xml/section_xml.h"
#include "harlen/link/xml/text_codec.h"

namespace {

// The highest TCP port.
constexpr int64_t kHighestPort = 65535;

// GenDdns writes these same words back: kDdnsProvider for a type of 1 and "unknown" for every
// other value, so this list and that builder must change together.
constexpr const char* kDdnsTypes[] = {"unknown", kDdnsProvider};  // type 0 and type 1

// The fields of the network sections, each by its rule (field_rules.h).
constexpr FieldRule kNetworkRules[] = {
    NumberRule("interface", "cardtype", 1, 6),
    FlagRule("interface", "DHCP"),
    NumberRule("interface", "svrport", 1, kHighestPort),
    NumberRule("interface", "httpport", 1, kHighestPort),
    FlagRule("interface", "upnp"),
    NumberRule("interface", "MTU", 0, 65535),
    AddressRule("interface/IP"),
    AddressRule("interface/MASK"),
    AddressRule("interface/GW"),
    NumberRule("interface/HW", "a0", 0, 255),
    NumberRule("interface/HW", "a1", 0, 255),
    NumberRule("interface/HW", "a2", 0, 255),
    NumberRule("interface/HW", "a3", 0, 255),
    NumberRule("interface/HW", "a4", 0, 255),
    NumberRule("interface/HW", "a5", 0, 255),
    AddressRule("DNS1"),
    AddressRule("DNS2"),
    AddressRule("MULTICAST"),
};
// clang-format off
enum NetworkRule { kCardType, kDhcp, kSvrPort, kHttpPort, kUpnp, kMtu, kIp, kMask, kGateway, kHw0, kDns1 = kHw0 + 6,
                   // Each name indexes kNetworkRules and must keep its order. kHw0 is 9 and the
                   // six HW rules a0 to a5 fill 9 to 14, so kDns1 = kHw0 + 6 = 15 lands on
                   // AddressRule("DNS1"), with 16 and 17 on DNS2 and MULTICAST.
                   kDns2, kMulticast };
// clang-format on

constexpr FieldRule kDdnsRules[] = {
    FlagRule("", "enable"),
    WordRule("", "type", kDdnsTypes),
    TextRule("", "domainname", sizeof DdnsCfg::domainname),
    NumberRule("", "port", 1, kHighestPort),
    TextRule("", "user", sizeof DdnsCfg::user),
    TextRule("", "password", sizeof DdnsCfg::password),
    TextRule("", "devdomainname", sizeof DdnsCfg::devdomainname),
};
// Indexes kDdnsRules entry for entry; a rule added to the table needs its name here at the same
// place.
enum DdnsRule { kDdnsEnable, kDdnsType, kDdnsDomain, kDdnsPort, kDdnsUser, kDdnsPassword, kDdnsDevDomain };

// The interval as the page's edit holds it (five digits).
constexpr FieldRule kNtpRules[] = {
    FlagRule("", "enable"),
    TextRule("", "server", sizeof NtpCfg::server),
    NumberRule("", "port", 1, kHighestPort),
    NumberRule("", "interval", 0, 99999),
    NumberRule("", "timezone", -12, 12),
};
// Indexes kNtpRules in its order; timezone's range of -12 to 12 is the one signed range among
// these tables.
enum NtpRule { kNtpEnable, kNtpServer, kNtpPort, kNtpInterval, kNtpZone };

// The two recipient rules apply to each recipient row, not to the email element itself.
// LoadConfEmail takes the scalar fields in another order than listed here, which changes nothing
// because each call picks its rule by EmailRule index.
constexpr FieldRule kEmailRules[] = {
    FlagRule("", "enable"),
    TextRule("", "server", sizeof EmailCfg::server),
    NumberRule("", "port", 1, kHighestPort),
    TextRule("", "username", sizeof EmailCfg::username),
    TextRule("", "password", sizeof EmailCfg::password),
    FlagRule("", "ssl"),
    FlagRule("", "attach"),
    TextRule("recipient", "name", sizeof EmailRecipient::name),
    TextRule("recipient", "email", sizeof EmailRecipient::email),
};
// clang-format off
enum EmailRule { kMailEnable, kMailServer, kMailPort, kMailUser, kMailPassword, kMailSsl, kMailAttach,
                 // Must match kEmailRules entry for entry; kRecipientName and kRecipientEmail are
                 // 7 and 8.
                 kRecipientName, kRecipientEmail };
// clang-format on

// Each host: enable, address, port.
constexpr FieldRule kManageHostsRules[] = {
    FlagRule("ipvs", "enable"),   AddressRule("ipvs"),   NumberRule("ipvs", "port", 1, kHighestPort),
    FlagRule("mobile", "enable"), AddressRule("mobile"), NumberRule("mobile", "port", 1, kHighestPort),
    FlagRule("vemo", "enable"),   AddressRule("vemo"),   NumberRule("vemo", "port", 1, kHighestPort),
};

// An IPv4 child of `parent`: its element missing or its text no address, not read.
template <class Record>
void TakeAddressChild(const TiXmlElement* parent, const char* name, const FieldRule& rule, Record& cfg,
                      uint32_t& field) {
  // With no parent (the interface element was missing and already traced by the caller), the child
  // is null as well. TakeAddress still runs, so the field is handled as not read rather than left
  // as it was.
  const TiXmlElement* child = parent != nullptr ? parent->FirstChildElement(name) : nullptr;
  // The trace fires only for a parent that exists but lacks this child, so a missing interface
  // gives one trace instead of one per child.
  if (parent != nullptr && child == nullptr) HarlenTrace("%s element not found. return.", name);
  TakeAddress(child, rule, cfg, field);
}

// One management host: `rules` its enable, address and port.
void LoadManageHost(const TiXmlElement* e, const FieldRule* rules, ManageHostsCfg& cfg, ManageHost& host) {
  // `rules` points at three consecutive entries of kManageHostsRules, so rules[0] to rules[2] are
  // this host's enable, address and port. `e` may be null for a missing host, and the three calls
  // run all the same.
  TakeNumber(e, rules[0], cfg, host.enable);
  TakeAddress(e, rules[1], cfg, host.address);
  TakeNumber(e, rules[2], cfg, host.port);
}

// Returns a new element holding enable, ipv4 (the address as IpToString renders it) and port; the
// caller attaches it with AddChild.
TiXmlElement* GenManageHost(const char* name, const ManageHost& host) {
  auto* e = new TiXmlElement(name);
  e->SetAttribute("enable", host.enable);
  e->SetAttribute("ipv4", IpToString(host.address).c_str());
  e->SetAttribute("port", host.port);
  return e;
}

// 0 when every field was read, else -1.
template <class Record>
int Loaded(const Record& cfg) {
  // A load counts as whole only when the record's unread set is empty; any field left unread makes
  // it -1, though the rest of the record was filled.
  return cfg.unread.Any() ? -1 : 0;
}

}  // namespace

// Each returns a view of the static table above, valid for the whole run, so code outside this
// file can read the rules.
std::span<const FieldRule> NetworkFieldRules() { return kNetworkRules; }
std::span<const FieldRule> DdnsFieldRules() { return kDdnsRules; }
std::span<const FieldRule> NtpFieldRules() { return kNtpRules; }
std::span<const FieldRule> EmailFieldRules() { return kEmailRules; }
std::span<const FieldRule> ManageHostsFieldRules() { return kManageHostsRules; }

// Returns -1 when networkparam is null, or when network, DDNS, NTP or email is missing or its
// loader failed. A missing managehosts never makes it -1, and its failure does so only with no
// field marked unread. Every child is tried and marked in `loaded` when given.
int CHarlenLoader::LoadNetworkParam(const TiXmlElement* networkparam, NetworkCfg& network, DdnsCfg& ddns, NtpCfg& ntp,
                                    EmailCfg& email, ManageHostsCfg& hosts, NvrLoadedSections* loaded) {
  TraceSectionBanner("CHarlenLoader::LoadNetworkParam");
  if (networkparam == nullptr) return -1;
  // Each child is read on its own: one that is missing costs itself, never
  // the children after it. A child read in part (some of its fields not
  // read) is marked as read; those fields go back as the NVR has them.
  int result = 0;
  // `unread` is bound to the record before `load` runs but is read only after it, so it sees the
  // fields this load marked. Example: a DDNS element with port 0 leaves port unread, LoadConfDdns
  // returns -1, and result becomes -1 because DDNS is required.
  const auto child = [&](int section, const char* name, const char* failed, auto load, const UnreadFields& unread,
                         bool required) {
    const TiXmlElement* e = networkparam->FirstChildElement(name);
    if (e == nullptr) {
      HarlenTrace("%s element not found. return.", name);
      if (loaded != nullptr) loaded->Mark(section, false);
      if (required) result = -1;
      return;
    }
    // A present child is marked read before its loader runs, so one whose loader then fails on
    // some fields still counts as read, in part.
    if (loaded != nullptr) loaded->Mark(section, true);
    if (load(e) != 0) {
      HarlenTrace("%s", failed);
      if (required || !unread.Any()) result = -1;
    }
  };
  // The four children carrying the NVR's own network settings are passed as required.
  child(
      NVR_SECTION_NETWORK, "network", "xml load network cfg error\n",
      [&](const TiXmlElement* e) { return LoadConfNetwork(e, network); }, network.unread, true);
  child(
      NVR_SECTION_DDNS, "DDNS", "xml load DDNS cfg error\n",
      [&](const TiXmlElement* e) { return LoadConfDdns(e, ddns); }, ddns.unread, true);
  child(
      NVR_SECTION_NTP, "NTP", "xml load NTP cfg error\n", [&](const TiXmlElement* e) { return LoadConfNtp(e, ntp); },
      ntp.unread, true);
  child(
      NVR_SECTION_EMAIL, "email", "xml load email cfg error\n",
      [&](const TiXmlElement* e) { return LoadConfEmail(e, email); }, email.unread, true);
  // The NVR's settings load all the same without the management hosts.
  child(
      NVR_SECTION_MANAGEHOSTS, "managehosts", "xml load ipc channel cfg error\n",
      [&](const TiXmlElement* e) { return LoadConfManageHosts(e, hosts); }, hosts.unread, false);
  return result;
}

int CHarlenLoader::LoadConfNetwork(const TiXmlElement* network, NetworkCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadConfNetwork");
  // Clearing first makes a field this call cannot read 0, instead of whatever an earlier load left
  // there.
  ClearRecord(cfg);
  // Each field by its rule: one that is missing, or holds what its rule does
  // not take, is not read (and stays 0); the others are read all the same.
  const TiXmlElement* iface = network->FirstChildElement("interface");
  // A missing interface is only traced. The calls below get a null element, which leaves those
  // fields unread, and DNS1, DNS2 and MULTICAST are still read from network.
  if (iface == nullptr) HarlenTrace("interface element not found. return.");
  TakeNumber(iface, kNetworkRules[kCardType], cfg, cfg.cardtype);
  TakeNumber(iface, kNetworkRules[kDhcp], cfg, cfg.DHCP);
  TakeNumber(iface, kNetworkRules[kSvrPort], cfg, cfg.svrport);
  TakeNumber(iface, kNetworkRules[kHttpPort], cfg, cfg.httpport);
  TakeNumber(iface, kNetworkRules[kUpnp], cfg, cfg.upnp);
  TakeNumber(iface, kNetworkRules[kMtu], cfg, cfg.MTU);
  TakeAddressChild(iface, "IP", kNetworkRules[kIp], cfg, cfg.IP);
  TakeAddressChild(iface, "MASK", kNetworkRules[kMask], cfg, cfg.MASK);
  TakeAddressChild(iface, "GW", kNetworkRules[kGateway], cfg, cfg.GW);
  // The hardware address is one field of six attributes.
  const TiXmlElement* hw = iface != nullptr ? iface->FirstChildElement("HW") : nullptr;
  if (iface != nullptr && hw == nullptr) HarlenTrace("HW element not found. return.");
  // The MAC is taken whole or not at all: the first byte that is missing or outside 0 to 255 marks
  // MAC unread once and stops the loop. Example: a0 to a2 read fine and a3 is 300; MAC[0] to
  // MAC[2] were already written, so the fill puts all six back to 0.
  for (int i = 0; i < 6; ++i) {
    const std::optional<int64_t> byte = RuleNumber(hw, kNetworkRules[kHw0 + i]);
    if (!byte.has_value()) {
      TraceNotTaken(hw, kNetworkRules[kHw0 + i]);
      MarkUnread(cfg, cfg.MAC);
      std::fill(std::begin(cfg.MAC), std::end(cfg.MAC), uint8_t{0});
      break;
    }
    // The rule's range of 0 to 255 means the value fits the byte.
    cfg.MAC[i] = static_cast<uint8_t>(*byte);
  }
  // These three are children of network itself, not of interface. Network is the parent, which
  // this method already needs non-null, so a missing one is always traced.
  TakeAddressChild(network, "DNS1", kNetworkRules[kDns1], cfg, cfg.DNS1);
  TakeAddressChild(network, "DNS2", kNetworkRules[kDns2], cfg, cfg.DNS2);
  TakeAddressChild(network, "MULTICAST", kNetworkRules[kMulticast], cfg, cfg.MULTICAST);
  // Traces the record as it now stands, with unread fields showing as 0.
  HarlenTrace(
      "cardtype %u DHCP %u svrport %u httpport %u upnp %u MTU %u IP %s MASK %s GW %s "
      "MAC %02X-%02X-%02X-%02X-%02X-%02X DNS1 %s DNS2 %s MULTICAST %s",
      cfg.cardtype, cfg.DHCP, cfg.svrport, cfg.httpport, cfg.upnp, cfg.MTU, IpToString(cfg.IP).c_str(),
      IpToString(cfg.MASK).c_str(), IpToString(cfg.GW).c_str(), cfg.MAC[0], cfg.MAC[1], cfg.MAC[2], cfg.MAC[3],
      cfg.MAC[4], cfg.MAC[5], IpToString(cfg.DNS1).c_str(), IpToString(cfg.DNS2).c_str(),
      IpToString(cfg.MULTICAST).c_str());
  return Loaded(cfg);
}

int CHarlenLoader::LoadConfDdns(const TiXmlElement* ddns, DdnsCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadConfDdns");
  ClearRecord(cfg);
  // The fields follow kDdnsRules. type is matched against kDdnsTypes, and the four texts are
  // bounded by the sizes of their arrays in DdnsCfg.
  TakeNumber(ddns, kDdnsRules[kDdnsEnable], cfg, cfg.enable);
  TakeNumber(ddns, kDdnsRules[kDdnsType], cfg, cfg.type);
  TakeText(ddns, kDdnsRules[kDdnsDomain], cfg, cfg.domainname);
  TakeNumber(ddns, kDdnsRules[kDdnsPort], cfg, cfg.port);
  TakeText(ddns, kDdnsRules[kDdnsUser], cfg, cfg.user);
  TakeText(ddns, kDdnsRules[kDdnsPassword], cfg, cfg.password);
  TakeText(ddns, kDdnsRules[kDdnsDevDomain], cfg, cfg.devdomainname);
  // The password is left out of the trace.
  HarlenTrace("enable %u type %u domainname %s port %u user %s devdomainname %s", cfg.enable, cfg.type, cfg.domainname,
              cfg.port, cfg.user, cfg.devdomainname);
  return Loaded(cfg);
}

int CHarlenLoader::LoadConfNtp(const TiXmlElement* ntp, NtpCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadConfNtp");
  ClearRecord(cfg);
  TakeNumber(ntp, kNtpRules[kNtpEnable], cfg, cfg.enable);
  TakeText(ntp, kNtpRules[kNtpServer], cfg, cfg.server);
  TakeNumber(ntp, kNtpRules[kNtpPort], cfg, cfg.port);
  TakeNumber(ntp, kNtpRules[kNtpInterval], cfg, cfg.interval);
  // timezone takes -12 to 12, so it is traced with %d while the other numbers use %u.
  TakeNumber(ntp, kNtpRules[kNtpZone], cfg, cfg.timezone);
  HarlenTrace("enable %u server %s port %u interval %u timezone %d", cfg.enable, cfg.server, cfg.port, cfg.interval,
              cfg.timezone);
  return Loaded(cfg);
}

int CHarlenLoader::LoadConfEmail(const TiXmlElement* email, EmailCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadConfEmail");
  ClearRecord(cfg);
  TakeNumber(email, kEmailRules[kMailEnable], cfg, cfg.enable);
  TakeNumber(email, kEmailRules[kMailSsl], cfg, cfg.ssl);
  TakeNumber(email, kEmailRules[kMailAttach], cfg, cfg.attach);
  TakeNumber(email, kEmailRules[kMailPort], cfg, cfg.port);
  TakeText(email, kEmailRules[kMailServer], cfg, cfg.server);
  TakeText(email, kEmailRules[kMailUser], cfg, cfg.username);
  TakeText(email, kEmailRules[kMailPassword], cfg, cfg.password);
  // ForEachRow walks the recipient rows, at most kEmailRecipients of them. Each row fills slot
  // `taken` and answers Row::kTaken, so every row walked counts toward the returned count.
  const unsigned count = ForEachRow(email, "recipient", kEmailRecipients, [&](const TiXmlElement* row, unsigned taken) {
    TakeText(row, kEmailRules[kRecipientName], cfg, cfg.recipients[taken].name);
    TakeText(row, kEmailRules[kRecipientEmail], cfg, cfg.recipients[taken].email);
    return Row::kTaken;
  });
  // The cap keeps count within the recipients array, so narrowing it to uint8_t does not wrap.
  cfg.count = static_cast<uint8_t>(count);
  HarlenTrace("enable %u server %s port %u username %s ssl %u attach %u recipients %u", cfg.enable, cfg.server,
              cfg.port, cfg.username, cfg.ssl, cfg.attach, count);
  return Loaded(cfg);
}

int CHarlenLoader::LoadConfManageHosts(const TiXmlElement* managehosts, ManageHostsCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadConfManageHosts");
  ClearRecord(cfg);
  // A host that is missing is not read; the others are read all the same.
  const auto host = [&](const char* name, ManageHost& entry, int firstRule) {
    const TiXmlElement* e = managehosts->FirstChildElement(name);
    if (e == nullptr) {
      HarlenTrace("%s element not found. return.", name);
      MarkUnread(cfg, entry);
    }
    LoadManageHost(e, &kManageHostsRules[firstRule], cfg, entry);
  };
  host("ipvs", cfg.ipvs, 0);
  host("mobile", cfg.mobile, 3);
  host("vemo", cfg.vemo, 6);
  HarlenTrace("ipvs %u %s:%u mobile %u %s:%u vemo %u %s:%u", cfg.ipvs.enable, IpToString(cfg.ipvs.address).c_str(),
              cfg.ipvs.port, cfg.mobile.enable, IpToString(cfg.mobile.address).c_str(), cfg.mobile.port,
              cfg.vemo.enable, IpToString(cfg.vemo.address).c_str(), cfg.vemo.port);
  return Loaded(cfg);
}

// ---- builders

TiXmlElement* CHarlenGenXMLNode::GenNetwork(const NetworkCfg& cfg) {
  // Builds a new element tree in the shape LoadConfNetwork reads. The six numbers and the IP,
  // MASK, GW and HW children go under interface, and DNS1, DNS2 and MULTICAST go directly under
  // network.
  auto* root = new TiXmlElement("network");
  TiXmlElement* iface = AddChild(root, "interface");
  iface->SetAttribute("cardtype", cfg.cardtype);
  iface->SetAttribute("DHCP", cfg.DHCP);
  iface->SetAttribute("svrport", cfg.svrport);
  iface->SetAttribute("httpport", cfg.httpport);
  iface->SetAttribute("upnp", cfg.upnp);
  iface->SetAttribute("MTU", cfg.MTU);
  AddChild(iface, GenIpv4Element("IP", cfg.IP));
  AddChild(iface, GenIpv4Element("MASK", cfg.MASK));
  AddChild(iface, GenIpv4Element("GW", cfg.GW));
  AddChild(iface, GenHwElement(cfg.MAC));
  AddChild(root, GenIpv4Element("DNS1", cfg.DNS1));
  AddChild(root, GenIpv4Element("DNS2", cfg.DNS2));
  AddChild(root, GenIpv4Element("MULTICAST", cfg.MULTICAST));
  return root;
}

TiXmlElement* CHarlenGenXMLNode::GenDdns(const DdnsCfg& cfg) {
  auto* e = new TiXmlElement("DDNS");
  e->SetAttribute("enable", cfg.enable);
  // Only type 1 is written as kDdnsProvider; 0 and any other value go out as "unknown".
  e->SetAttribute("type", cfg.type == 1 ? kDdnsProvider : "unknown");
  SetAttrText(e, "domainname", cfg.domainname);
  e->SetAttribute("port", cfg.port);
  SetAttrText(e, "user", cfg.user);
  SetAttrText(e, "password", cfg.password);
  SetAttrText(e, "devdomainname", cfg.devdomainname);
  return e;
}

TiXmlElement* CHarlenGenXMLNode::GenNtp(const NtpCfg& cfg) {
  auto* e = new TiXmlElement("NTP");
  e->SetAttribute("enable", cfg.enable);
  SetAttrText(e, "server", cfg.server);
  e->SetAttribute("port", cfg.port);
  SetAttrUint(e, "interval", cfg.interval);
  e->SetAttribute("timezone", cfg.timezone);
  return e;
}

TiXmlElement* CHarlenGenXMLNode::GenEmail(const EmailCfg& cfg) {
  auto* e = new TiXmlElement("email");
  e->SetAttribute("enable", cfg.enable);
  SetAttrText(e, "server", cfg.server);
  e->SetAttribute("port", cfg.port);
  SetAttrText(e, "username", cfg.username);
  SetAttrText(e, "password", cfg.password);
  e->SetAttribute("ssl", cfg.ssl);
  e->SetAttribute("attach", cfg.attach);
  // Capped bounds the loop by kEmailRecipients, so a count beyond the array never reads past
  // recipients.
  for (unsigned i = 0; i < Capped(cfg.count, kEmailRecipients); ++i) {
    TiXmlElement* row = AddChild(e, "recipient");
    SetAttrText(row, "name", cfg.recipients[i].name);
    SetAttrText(row, "email", cfg.recipients[i].email);
  }
  return e;
}

TiXmlElement* CHarlenGenXMLNode::GenManageHosts(const ManageHostsCfg& cfg) {
  auto* root = new TiXmlElement("managehosts");
  // Written as ipvs, vemo, mobile. The loader finds each host by name, so this order and the order
  // of kManageHostsRules need not agree.
  AddChild(root, GenManageHost("ipvs", cfg.ipvs));
  AddChild(root, GenManageHost("vemo", cfg.vemo));
  AddChild(root, GenManageHost("mobile", cfg.mobile));
  return root;
}

// Each saver passes the element its builder makes straight to PrintSectionText and returns 0 in
// every case.
int CHarlenSaveString::SaveConfNetwork(const NetworkCfg& cfg, std::string& text) {
  text = PrintSectionText(GenNetwork(cfg));
  return 0;
}

int CHarlenSaveString::SaveConfDdns(const DdnsCfg& cfg, std::string& text) {
  text = PrintSectionText(GenDdns(cfg));
  return 0;
}

int CHarlenSaveString::SaveConfNtp(const NtpCfg& cfg, std::string& text) {
  text = PrintSectionText(GenNtp(cfg));
  return 0;
}

int CHarlenSaveString::SaveConfEmail(const EmailCfg& cfg, std::string& text) {
  text = PrintSectionText(GenEmail(cfg));
  return 0;
}

int CHarlenSaveString::SaveConfManageHosts(const ManageHostsCfg& cfg, std::string& text) {
  text = PrintSectionText(GenManageHosts(cfg));
  return 0;
}
