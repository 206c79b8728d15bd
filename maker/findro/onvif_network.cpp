/*
 * Builds the device-service requests for the network settings, each as an action and a body, and
 * reads the matching answer trees into plain values. Each Get pairs with a reader:
 * GetNetworkInterfaces with ReadNetworkInterfaces and ChooseInterface, GetNetworkDefaultGateway
 * with ReadDefaultGateway, GetDNS with ReadDnsServers, and GetNetworkProtocols with
 * ReadNetworkProtocols. RebootNeeded reads the answer to SetNetworkInterfaces. Texts placed inside
 * a request body go through onvif::Escape.
 */
#include "maker/findro/onvif_network.h"

namespace findro {

namespace {

const QString kDevice = QStringLiteral("http://www.onvif.org/ver10/device/wsdl/");

// Plain("GetDNS") gives the action kDevice + "GetDNS" and the body "<tds:GetDNS/>".
onvif::Request Plain(const char* operation) {
  const QString name = QLatin1String(operation);
  return {kDevice + name, QStringLiteral("<tds:%1/>").arg(name)};
}

bool IsTrue(const QString& text) {
  // Only "true" (in any case) and "1" are true; "false", "0", empty text and anything else are
  // false.
  return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

// The first IPv4 address of a list of PrefixedIPv4Address / IPv4Address elements.
void FirstAddress(const onvif::XmlNode* config, const char* element, QString* address, int* prefix) {
  // Nothing is filled once an address is set, so the first call that finds an address decides. A
  // PrefixLength that is missing, unreadable or outside 0..32 gives -1.
  if (config == nullptr || !address->isEmpty()) return;
  const onvif::XmlNode* entry = config->Child(QLatin1String(element));
  if (entry == nullptr) return;
  *address = entry->TextAt(QStringLiteral("Address"));
  bool ok = false;
  const int length = entry->TextAt(QStringLiteral("PrefixLength")).toInt(&ok);
  *prefix = ok && length >= 0 && length <= 32 ? length : -1;
}

}  // namespace

onvif::Request GetNetworkInterfaces() { return Plain("GetNetworkInterfaces"); }
onvif::Request GetNetworkDefaultGateway() { return Plain("GetNetworkDefaultGateway"); }
onvif::Request GetDNS() { return Plain("GetDNS"); }
onvif::Request GetNetworkProtocols() { return Plain("GetNetworkProtocols"); }

onvif::Request SetNetworkInterfaces(const QString& token, const QString& address, int prefixLength) {
  return {kDevice + QStringLiteral("SetNetworkInterfaces"),
          QStringLiteral("<tds:SetNetworkInterfaces><tds:InterfaceToken>%1</tds:InterfaceToken>"
                         "<tds:NetworkInterface><tt:Enabled>true</tt:Enabled><tt:IPv4><tt:Enabled>true</tt:Enabled>"
                         "<tt:Manual><tt:Address>%2</tt:Address><tt:PrefixLength>%3</tt:PrefixLength></tt:Manual>"
                         "<tt:DHCP>false</tt:DHCP></tt:IPv4></tds:NetworkInterface></tds:SetNetworkInterfaces>")
              .arg(onvif::Escape(token), onvif::Escape(address))
              .arg(prefixLength)};
}

onvif::Request SetNetworkDefaultGateway(const QString& gateway) {
  return {kDevice + QStringLiteral("SetNetworkDefaultGateway"),
          QStringLiteral("<tds:SetNetworkDefaultGateway><tds:IPv4Address>%1</tds:IPv4Address>"
                         "</tds:SetNetworkDefaultGateway>")
              .arg(onvif::Escape(gateway))};
}

onvif::Request SetDNS(const QString& dns1, const QString& dns2) {
  QString servers;
  for (const QString& server : {dns1, dns2}) {
    // An empty server is left out; with both empty, the request carries FromDHCP false and no
    // server.
    if (server.isEmpty()) continue;
    servers += QStringLiteral(
                   "<tds:DNSManual><tt:Type>IPv4</tt:Type><tt:IPv4Address>%1</tt:IPv4Address>"
                   "</tds:DNSManual>")
                   .arg(onvif::Escape(server));
  }
  return {kDevice + QStringLiteral("SetDNS"),
          QStringLiteral("<tds:SetDNS><tds:FromDHCP>false</tds:FromDHCP>%1</tds:SetDNS>").arg(servers)};
}

std::vector<NetworkInterface> ReadNetworkInterfaces(const onvif::XmlNode& answer) {
  std::vector<NetworkInterface> interfaces;
  for (const onvif::XmlNode* node : answer.Children(QStringLiteral("NetworkInterfaces"))) {
    NetworkInterface entry;
    entry.token = node->Attribute(QStringLiteral("token")).trimmed();
    const QString enabled = node->TextAt(QStringLiteral("Enabled"));
    // A missing Enabled element counts as enabled.
    entry.enabled = enabled.isEmpty() || IsTrue(enabled);
    entry.mac = node->TextAt(QStringLiteral("Info/HwAddress"));
    if (const onvif::XmlNode* config = node->Path(QStringLiteral("IPv4/Config"))) {
      entry.dhcp = IsTrue(config->TextAt(QStringLiteral("DHCP")));
      // The address in use: the one from DHCP when DHCP is on, else the manual one.
      if (entry.dhcp) FirstAddress(config, "FromDHCP", &entry.address, &entry.prefixLength);
      FirstAddress(config, "Manual", &entry.address, &entry.prefixLength);
      FirstAddress(config, "FromDHCP", &entry.address, &entry.prefixLength);
    }
    interfaces.push_back(entry);
  }
  return interfaces;
}

// The pointer points into `interfaces` and is valid only while that vector is unchanged.
const NetworkInterface* ChooseInterface(const std::vector<NetworkInterface>& interfaces, const QString& address) {
  for (const NetworkInterface& entry : interfaces) {
    // The exact address match is taken first, even when that interface is disabled.
    if (!address.isEmpty() && entry.address == address) return &entry;
  }
  for (const NetworkInterface& entry : interfaces) {
    if (entry.enabled && !entry.address.isEmpty()) return &entry;
  }
  return interfaces.empty() ? nullptr : &interfaces.front();
}

QString ReadDefaultGateway(const onvif::XmlNode& answer) {
  return answer.TextAt(QStringLiteral("NetworkGateway/IPv4Address"));
}

std::vector<QString> ReadDnsServers(const onvif::XmlNode& answer) {
  std::vector<QString> servers;
  const onvif::XmlNode* info = answer.Child(QStringLiteral("DNSInformation"));
  if (info == nullptr) return servers;
  const bool fromDhcp = IsTrue(info->TextAt(QStringLiteral("FromDHCP")));
  // The kind in use is read first, and the other kind only when the first gives no address. For
  // example, FromDHCP true with no DNSFromDHCP address but one DNSManual address yields the manual
  // one.
  for (const char* kind : {fromDhcp ? "DNSFromDHCP" : "DNSManual", fromDhcp ? "DNSManual" : "DNSFromDHCP"}) {
    for (const onvif::XmlNode* entry : info->Children(QLatin1String(kind))) {
      const QString address = entry->TextAt(QStringLiteral("IPv4Address"));
      if (!address.isEmpty()) servers.push_back(address);
    }
    if (!servers.empty()) break;
  }
  return servers;
}

NetworkProtocols ReadNetworkProtocols(const onvif::XmlNode& answer) {
  NetworkProtocols protocols;
  for (const onvif::XmlNode* node : answer.Children(QStringLiteral("NetworkProtocols"))) {
    if (!IsTrue(node->TextAt(QStringLiteral("Enabled")))) continue;
    bool ok = false;
    const int port = node->TextAt(QStringLiteral("Port")).toInt(&ok);
    // Entries that are disabled, or whose port is not a number in 1..65535, are skipped.
    if (!ok || port < 1 || port > 65535) continue;
    const QString name = node->TextAt(QStringLiteral("Name")).toUpper();
    // For each name the first enabled entry wins; names are compared without case, so "http"
    // counts as HTTP.
    if (name == QLatin1String("HTTP") && protocols.http == 0) protocols.http = port;
    if (name == QLatin1String("RTSP") && protocols.rtsp == 0) protocols.rtsp = port;
  }
  return protocols;
}

bool RebootNeeded(const onvif::XmlNode& answer) { return IsTrue(answer.TextAt(QStringLiteral("RebootNeeded"))); }

}  // namespace findro
