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
#include <strings.h>
#include <tinyxml.h>

#include <chrono>
#include <random>
#include <string>

#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/address_elements.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/sections/section_rules.h"
#include "harlen/link/xml/field_text.h"
#include "harlen/link/xml/section_xml.h"
#include "harlen/link/xml/text_codec.h"

namespace {

// The highest TCP port.
constexpr int32_t kHighestPort = 65535;

// A MAC address of six zero bytes is replaced by a random one whose first byte stays 0.
void ReplaceZeroMac(uint8_t mac[6]) {
  for (int i = 0; i < 6; ++i) {
    if (mac[i] != 0) return;
  }
  std::minstd_rand random(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
  for (int i = 1; i < 6; ++i) mac[i] = static_cast<uint8_t>(random() + static_cast<unsigned>(i));
}

// One management host: its address as attribute ipv4 of its own element. An
// address that does not read, or a port outside 1 to 65535, leaves 0 in its
// field, which counts as not read.
void LoadManageHost(const TiXmlElement* e, ManageHostsCfg& cfg, ManageHost& host, const char* addressError) {
  host.enable = AttrInt(e, "enable") > 0 ? 1 : 0;
  uint32_t address = 0;
  if (LoadIpv4Element(e, address) != 0) {
    HarlenTrace("%s", addressError);
    MarkUnread(cfg, host.address);
  }
  host.address = address;
  const int32_t port = AttrInt(e, "port");
  if (port < 1 || port > kHighestPort) {
    HarlenTrace("ipvs port %d error. set to 0", port);
    MarkUnread(cfg, host.port);
  }
  host.port = static_cast<uint16_t>(InRange(port, 1, kHighestPort, 0));
}

TiXmlElement* GenManageHost(const char* name, const ManageHost& host) {
  auto* e = new TiXmlElement(name);
  e->SetAttribute("enable", host.enable);
  e->SetAttribute("ipv4", IpToString(host.address).c_str());
  e->SetAttribute("port", host.port);
  return e;
}

}  // namespace

int CHarlenLoader::LoadNetworkParam(const TiXmlElement* networkparam, NetworkCfg& network, DdnsCfg& ddns,
                                    NtpCfg& ntp, EmailCfg& email, ManageHostsCfg& hosts, NvrLoadedSections* loaded) {
  TraceSectionBanner("CHarlenLoader::LoadNetworkParam");
  if (networkparam == nullptr) return -1;
  // Each child is read on its own: one that is missing or fails costs
  // itself, never the children after it. A child read in part (some of its
  // fields not read) is marked as read; those fields go back as the NVR has them.
  auto mark = [loaded](int section, int result, const UnreadFields* unread = nullptr) {
    if (loaded != nullptr) loaded->Mark(section, result == 0 || (unread != nullptr && unread->Any()));
    return result;
  };
  int result = 0;
  const auto required = [&](int section, const char* name, const char* failed, auto load, const UnreadFields* unread) {
    const TiXmlElement* e = networkparam->FirstChildElement(name);
    if (e == nullptr) {
      HarlenTrace("%s element not found. return.", name);
      mark(section, -1);
      result = -1;
      return;
    }
    if (mark(section, load(e), unread) != 0) {
      HarlenTrace("%s", failed);
      result = -1;
    }
  };
  required(NVR_SECTION_NETWORK, "network", "xml load network cfg error\n",
           [&](const TiXmlElement* e) { return LoadConfNetwork(e, network); }, &network.unread);
  required(NVR_SECTION_DDNS, "DDNS", "xml load DDNS cfg error\n",
           [&](const TiXmlElement* e) { return LoadConfDdns(e, ddns); }, nullptr);
  required(NVR_SECTION_NTP, "NTP", "xml load NTP cfg error\n",
           [&](const TiXmlElement* e) { return LoadConfNtp(e, ntp); }, nullptr);
  required(NVR_SECTION_EMAIL, "email", "xml load email cfg error\n",
           [&](const TiXmlElement* e) { return LoadConfEmail(e, email); }, nullptr);
  const TiXmlElement* managehosts = networkparam->FirstChildElement("managehosts");
  if (managehosts != nullptr &&
      mark(NVR_SECTION_MANAGEHOSTS, LoadConfManageHosts(managehosts, hosts), &hosts.unread) != 0) {
    HarlenTrace("xml load ipc channel cfg error\n");  // the NVR's settings load all the same
  }
  return result;
}

int CHarlenLoader::LoadConfNetwork(const TiXmlElement* network, NetworkCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadConfNetwork");
  ClearRecord(cfg);
  // A field that is missing or holds a value it cannot take is not read (and
  // stays 0); the others are read all the same.
  int result = 0;
  const auto unread = [&](const auto& field) {
    MarkUnread(cfg, field);
    result = -1;
  };
  const TiXmlElement* iface = network->FirstChildElement("interface");
  if (iface == nullptr) {
    HarlenTrace("interface element not found. return.");
    unread(cfg.cardtype);
    unread(cfg.DHCP);
    unread(cfg.svrport);
    unread(cfg.httpport);
    unread(cfg.upnp);
    unread(cfg.MTU);
    unread(cfg.IP);
    unread(cfg.MASK);
    unread(cfg.GW);
    unread(cfg.MAC);
  } else {
    const int32_t cardtype = AttrInt(iface, "cardtype");
    if (cardtype < 1 || cardtype > 6) {
      HarlenTrace("cardtype %d error.", cardtype);
      unread(cfg.cardtype);
    } else {
      cfg.cardtype = static_cast<uint8_t>(cardtype);
    }
    cfg.DHCP = static_cast<uint16_t>(InRange(AttrInt(iface, "DHCP"), 0, 1, 1));
    const auto port = [&](const char* name, uint16_t& field) {
      const int32_t value = AttrInt(iface, name);
      if (value < 1 || value > kHighestPort) {
        HarlenTrace("%s %d error.", name, value);
        unread(field);
      } else {
        field = static_cast<uint16_t>(value);
      }
    };
    port("svrport", cfg.svrport);
    port("httpport", cfg.httpport);
    cfg.upnp = static_cast<uint8_t>(InRange(AttrInt(iface, "upnp"), 0, 1, 1));
    cfg.MTU = static_cast<uint16_t>(AttrInt(iface, "MTU"));
    const unsigned failed = LoadHostAddresses(iface, cfg.IP, cfg.MASK, cfg.GW, cfg.MAC);
    if ((failed & kHostIp) != 0) unread(cfg.IP);
    if ((failed & kHostMask) != 0) unread(cfg.MASK);
    if ((failed & kHostGateway) != 0) unread(cfg.GW);
    if ((failed & kHostHw) != 0) {
      unread(cfg.MAC);
    } else {
      ReplaceZeroMac(cfg.MAC);
    }
  }
  // DNS1, DNS2 and MULTICAST: a missing one fails the load; one whose address
  // does not read is only traced (and not read).
  for (uint32_t* address : {&cfg.DNS1, &cfg.DNS2, &cfg.MULTICAST}) {
    const char* name = address == &cfg.DNS1 ? "DNS1" : address == &cfg.DNS2 ? "DNS2" : "MULTICAST";
    bool unreadable = false;
    if (LoadLenientIpv4Child(network, name, *address, &unreadable) != 0) {
      unread(*address);
    } else if (unreadable) {
      MarkUnread(cfg, *address);
    }
  }
  HarlenTrace("cardtype %u DHCP %u svrport %u httpport %u upnp %u MTU %u IP %s MASK %s GW %s "
              "MAC %02X-%02X-%02X-%02X-%02X-%02X DNS1 %s DNS2 %s MULTICAST %s",
              cfg.cardtype, cfg.DHCP, cfg.svrport, cfg.httpport, cfg.upnp, cfg.MTU, IpToString(cfg.IP).c_str(),
              IpToString(cfg.MASK).c_str(), IpToString(cfg.GW).c_str(), cfg.MAC[0], cfg.MAC[1], cfg.MAC[2],
              cfg.MAC[3], cfg.MAC[4], cfg.MAC[5], IpToString(cfg.DNS1).c_str(), IpToString(cfg.DNS2).c_str(),
              IpToString(cfg.MULTICAST).c_str());
  return result;
}

int CHarlenLoader::LoadConfDdns(const TiXmlElement* ddns, DdnsCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadConfDdns");
  ClearRecord(cfg);
  cfg.enable = AsFlag(AttrInt(ddns, "enable"));
  const char* type = ddns->Attribute("type");
  cfg.type = type != nullptr && strcasecmp(type, kDdnsProvider) == 0 ? 1 : 0;
  cfg.port = static_cast<uint16_t>(AttrInt(ddns, "port"));
  AttrText(ddns, "domainname", cfg.domainname);
  AttrText(ddns, "user", cfg.user);
  AttrText(ddns, "password", cfg.password);
  AttrText(ddns, "devdomainname", cfg.devdomainname);
  HarlenTrace("enable %u type %u domainname %s port %u user %s devdomainname %s", cfg.enable, cfg.type,
              cfg.domainname, cfg.port, cfg.user, cfg.devdomainname);
  return 0;
}

int CHarlenLoader::LoadConfNtp(const TiXmlElement* ntp, NtpCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadConfNtp");
  ClearRecord(cfg);
  cfg.enable = AsFlag(AttrInt(ntp, "enable"));
  AttrText(ntp, "server", cfg.server);
  cfg.port = static_cast<uint16_t>(AttrInt(ntp, "port"));
  cfg.interval = static_cast<uint32_t>(AttrInt(ntp, "interval"));
  cfg.timezone = static_cast<int8_t>(AttrInt(ntp, "timezone"));
  HarlenTrace("enable %u server %s port %u interval %u timezone %d", cfg.enable, cfg.server, cfg.port, cfg.interval,
              cfg.timezone);
  return 0;
}

int CHarlenLoader::LoadConfEmail(const TiXmlElement* email, EmailCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadConfEmail");
  ClearRecord(cfg);
  cfg.enable = AsFlag(AttrInt(email, "enable"));
  cfg.ssl = AsFlag(AttrInt(email, "ssl"));
  cfg.attach = AsFlag(AttrInt(email, "attach"));
  cfg.port = static_cast<uint16_t>(AttrInt(email, "port"));
  AttrText(email, "server", cfg.server);
  AttrText(email, "username", cfg.username);
  AttrText(email, "password", cfg.password);
  const unsigned count = ForEachRow(email, "recipient", kEmailRecipients, [&](const TiXmlElement* row, unsigned taken) {
    AttrText(row, "name", cfg.recipients[taken].name);
    AttrText(row, "email", cfg.recipients[taken].email);
    return Row::kTaken;
  });
  cfg.count = static_cast<uint8_t>(count);
  HarlenTrace("enable %u server %s port %u username %s ssl %u attach %u recipients %u", cfg.enable, cfg.server,
              cfg.port, cfg.username, cfg.ssl, cfg.attach, count);
  return 0;
}

int CHarlenLoader::LoadConfManageHosts(const TiXmlElement* managehosts, ManageHostsCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadConfManageHosts");
  ClearRecord(cfg);
  // A host that is missing fails the load and is not read; the others are read all the same.
  int result = 0;
  const auto host = [&](const char* name, ManageHost& entry, const char* missing, const char* addressError) {
    const TiXmlElement* e = managehosts->FirstChildElement(name);
    if (e == nullptr) {
      HarlenTrace("%s", missing);
      MarkUnread(cfg, entry);
      result = -1;
      return;
    }
    LoadManageHost(e, cfg, entry, addressError);
  };
  host("ipvs", cfg.ipvs, "ipvs element not found. return.", "get ipvs host error. set to 0.");
  host("mobile", cfg.mobile, "mobile element not found. return.", "get mobile host error. set to 0.");
  host("vemo", cfg.vemo, "ipvs element not found. return.", "get IPVS host error. set to 0.");
  HarlenTrace("ipvs %u %s:%u mobile %u %s:%u vemo %u %s:%u", cfg.ipvs.enable, IpToString(cfg.ipvs.address).c_str(),
              cfg.ipvs.port, cfg.mobile.enable, IpToString(cfg.mobile.address).c_str(), cfg.mobile.port,
              cfg.vemo.enable, IpToString(cfg.vemo.address).c_str(), cfg.vemo.port);
  return result;
}

// ---- builders

TiXmlElement* CHarlenGenXMLNode::GenNetwork(const NetworkCfg& cfg) {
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
  for (unsigned i = 0; i < Capped(cfg.count, kEmailRecipients); ++i) {
    TiXmlElement* row = AddChild(e, "recipient");
    SetAttrText(row, "name", cfg.recipients[i].name);
    SetAttrText(row, "email", cfg.recipients[i].email);
  }
  return e;
}

TiXmlElement* CHarlenGenXMLNode::GenManageHosts(const ManageHostsCfg& cfg) {
  auto* root = new TiXmlElement("managehosts");
  AddChild(root, GenManageHost("ipvs", cfg.ipvs));
  AddChild(root, GenManageHost("vemo", cfg.vemo));
  AddChild(root, GenManageHost("mobile", cfg.mobile));
  return root;
}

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
