// The ONVIF device-service requests of the network settings, and the reading
// of their answers. Addresses inserted into a request are IPv4 texts checked
// by the caller; every text read from an answer is trimmed and may be empty.
#pragma once

#include <QString>
#include <vector>

#include "maker/gimbro/onvif/onvif_requests.h"
#include "maker/gimbro/onvif/xml_tree.h"

namespace findro {

onvif::Request GetNetworkInterfaces();
onvif::Request GetNetworkDefaultGateway();
onvif::Request GetDNS();
onvif::Request GetNetworkProtocols();
// Manual IPv4 addressing of one interface, DHCP off.
onvif::Request SetNetworkInterfaces(const QString& token, const QString& address, int prefixLength);
onvif::Request SetNetworkDefaultGateway(const QString& gateway);
// Manual DNS servers (one or two; empty ones are left out).
onvif::Request SetDNS(const QString& dns1, const QString& dns2);

struct NetworkInterface {
  QString token;
  bool enabled = true;
  QString mac;
  bool dhcp = false;
  QString address;        // the first IPv4 address of its configuration
  int prefixLength = -1;  // -1 when not given
};
std::vector<NetworkInterface> ReadNetworkInterfaces(const onvif::XmlNode& answer);
// The interface whose IPv4 address is `address`, else the first enabled one
// with an IPv4 address, else the first; null when there is none.
const NetworkInterface* ChooseInterface(const std::vector<NetworkInterface>& interfaces, const QString& address);

QString ReadDefaultGateway(const onvif::XmlNode& answer);
// The IPv4 DNS servers in use: the manual ones, or those from DHCP when the
// device takes them from there.
std::vector<QString> ReadDnsServers(const onvif::XmlNode& answer);

struct NetworkProtocols {
  int http = 0;  // 0 when not named or not enabled
  int rtsp = 0;
};
NetworkProtocols ReadNetworkProtocols(const onvif::XmlNode& answer);

// Whether SetNetworkInterfaces's answer asks for a restart.
bool RebootNeeded(const onvif::XmlNode& answer);

}  // namespace findro
