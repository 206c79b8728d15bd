/*
 * Works out the values a found device can be given from this computer: the interface chosen among
 * the probed networks, that interface's gateway from the kernel's routing text, and the first two
 * IPv4 name servers from the resolver text. The parsers take file contents as bytes, so they work
 * on any text handed to them. ReadLocalNetwork reads both files through ReadBounded and passes the
 * text to them.
 */
#include "maker/findro/local_network.h"

#include <QFile>
#include <QHostAddress>
#include <QtEndian>

namespace findro {

namespace {

QByteArray ReadBounded(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty text, which every parser below turns into "no
  // value"; at most kMaxFileBytes are read.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(kMaxFileBytes);
}

struct Route {
  QString interfaceName;
  quint32 destination = 0, gateway = 0, mask = 0;
  bool valid = false;
};

// One line of /proc/net/route: "Iface Destination Gateway Flags RefCnt Use
// Metric Mask ...", each address the hexadecimal number whose bytes in memory
// are the address in network order.
Route ReadRoute(const QByteArray& line) {
  Route route;
  const QList<QByteArray> fields = line.simplified().split(' ');
  // Short lines come out invalid, and so does the column heading line, because its "Destination"
  // is no hex number and ok1 stays false.
  if (fields.size() < 8) return route;
  bool ok1 = false, ok2 = false, ok3 = false;
  route.destination = fields[1].toUInt(&ok1, 16);
  route.gateway = fields[2].toUInt(&ok2, 16);
  route.mask = fields[7].toUInt(&ok3, 16);
  // The interface name is cut to 64 characters.
  route.interfaceName = QString::fromLatin1(fields[0].left(64));
  route.valid = ok1 && ok2 && ok3;
  return route;
}

QString KernelAddress(quint32 value) { return QHostAddress(qFromBigEndian(value)).toString(); }

}  // namespace

QString DefaultRouteInterface(const QByteArray& routes) {
  for (const QByteArray& line : routes.split('\n')) {
    const Route route = ReadRoute(line);
    // A default route is destination 0 under mask 0; the first such line wins, whatever its
    // gateway.
    if (route.valid && route.destination == 0 && route.mask == 0) return route.interfaceName;
  }
  return {};
}

QString DefaultGateway(const QByteArray& routes, const QString& interfaceName) {
  for (const QByteArray& line : routes.split('\n')) {
    const Route route = ReadRoute(line);
    // A default route whose gateway is 0 is passed over, so a later default route on the same
    // interface can still give the gateway.
    if (route.valid && route.destination == 0 && route.mask == 0 && route.gateway != 0 &&
        route.interfaceName == interfaceName) {
      return KernelAddress(route.gateway);
    }
  }
  return {};
}

std::vector<QString> NameServers(const QByteArray& resolvConf) {
  std::vector<QString> servers;
  for (const QByteArray& line : resolvConf.split('\n')) {
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() < 2 || words[0] != "nameserver") continue;
    const QString text = QString::fromLatin1(words[1].left(64));
    QHostAddress address;
    if (address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol &&
        text.count(QLatin1Char('.')) == 3) {
      servers.push_back(address.toString());
    }
  }
  return servers;
}

LocalNetwork ReadLocalNetwork(const std::vector<ProbeNetwork>& networks, const QString& routeFile,
                              const QString& resolvFile) {
  LocalNetwork local;
  if (networks.empty()) return local;
  const QByteArray routes = ReadBounded(routeFile);
  const QString routeInterface = DefaultRouteInterface(routes);
  const ProbeNetwork* chosen = &networks.front();
  for (const ProbeNetwork& network : networks) {
    // When no probed network sits on the default-route interface (including when there is no
    // default route and routeInterface is empty), the first network is kept.
    if (network.interfaceName == routeInterface) {
      chosen = &network;
      break;
    }
  }
  local.address = chosen->address.toString();
  local.mask = chosen->netmask.toString();
  local.gateway = DefaultGateway(routes, chosen->interfaceName);
  const std::vector<QString> servers = NameServers(ReadBounded(resolvFile));
  if (!servers.empty()) local.dns1 = servers[0];
  if (servers.size() > 1) local.dns2 = servers[1];
  return local;
}

}  // namespace findro
