// This computer's network values that a found device can be given: the
// address and mask of one interface, its default gateway (from the kernel's
// routing table, /proc/net/route) and the first two IPv4 name servers
// (/etc/resolv.conf). Both files are read only up to kMaxFileBytes.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "maker/findro/probe_networks.h"

namespace findro {

constexpr qint64 kMaxFileBytes = 64 * 1024;

struct LocalNetwork {
  QString address, mask, gateway, dns1, dns2;
};

// The values of the network among `networks` whose interface holds the
// default route, else of the first; all empty when there is none.
LocalNetwork ReadLocalNetwork(const std::vector<ProbeNetwork>& networks, const QString& routeFile,
                              const QString& resolvFile);

// The default gateway of an interface from the text of /proc/net/route ("" when none).
QString DefaultGateway(const QByteArray& routes, const QString& interfaceName);
// The interface of the first default route ("" when none).
QString DefaultRouteInterface(const QByteArray& routes);
// The IPv4 "nameserver" addresses of resolv.conf text, in order.
std::vector<QString> NameServers(const QByteArray& resolvConf);

}  // namespace findro
