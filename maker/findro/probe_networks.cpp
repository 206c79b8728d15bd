/*
 * Decides which local IPv4 networks a search probes, and on which port. An empty setting takes
 * every up, multicast-capable, non-loopback interface; an "ADDRESS[:PORT]" setting takes only the
 * interface holding that address. Contains then tests whether an answer's source lies in one of
 * those networks.
 */
#include "maker/findro/probe_networks.h"

#include <QNetworkInterface>

#include "maker/findro/discovery_message.h"

namespace findro {

namespace {

bool IsDottedIpv4(const QString& text, QHostAddress* address) {
  // Requiring exactly three dots keeps out shorter address forms; *address is written only on
  // success.
  if (text.count(QLatin1Char('.')) != 3) return false;
  QHostAddress parsed;
  if (!parsed.setAddress(text) || parsed.protocol() != QAbstractSocket::IPv4Protocol) return false;
  *address = parsed;
  return true;
}

}  // namespace

bool SameNetwork(const QHostAddress& host, const QHostAddress& network, const QHostAddress& mask) {
  if (host.protocol() != QAbstractSocket::IPv4Protocol || network.protocol() != QAbstractSocket::IPv4Protocol ||
      mask.protocol() != QAbstractSocket::IPv4Protocol) {
    return false;
  }
  const quint32 bits = mask.toIPv4Address();
  return (host.toIPv4Address() & bits) == (network.toIPv4Address() & bits);
}

bool ProbeNetwork::Contains(const QHostAddress& host) const {
  QHostAddress plain;
  bool ok = false;
  const quint32 value = host.toIPv4Address(&ok);  // an IPv4-mapped IPv6 source too
  if (!ok) return false;
  plain.setAddress(value);
  return SameNetwork(plain, address, netmask);
}

bool ReadProbeSetting(const std::string& setting, QHostAddress* address, quint16* port) {
  const QString text = QString::fromStdString(setting).trimmed();
  const QStringList parts = text.split(QLatin1Char(':'));
  // A text with more than one colon, such as an IPv6 address, is refused. *address may already be
  // set when the port check that follows fails.
  if (parts.size() > 2 || !IsDottedIpv4(parts[0], address)) return false;
  *port = kDiscoveryPort;
  if (parts.size() == 2) {
    bool ok = false;
    const int value = parts[1].toInt(&ok);
    if (!ok || value < 1 || value > 65535) return false;
    *port = static_cast<quint16>(value);
  }
  return true;
}

ProbePlan PlanProbes(const std::string& setting) {
  ProbePlan plan;
  QHostAddress only;
  const bool limited = !setting.empty();
  if (limited && !ReadProbeSetting(setting, &only, &plan.port)) {
    plan.error = QStringLiteral("the probe setting \"%1\" is not ADDRESS[:PORT]").arg(QString::fromStdString(setting));
    return plan;
  }
  // ReadProbeSetting sets the port only for a non-empty setting, so the default is set here for
  // the empty one.
  if (!limited) plan.port = kDiscoveryPort;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const auto flags = iface.flags();
    // With a named address the interface flags are not checked, so the interface holding it is
    // probed even when it is down, loopback or cannot multicast.
    if (!limited && (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::CanMulticast) ||
                     (flags & QNetworkInterface::IsLoopBack))) {
      continue;
    }
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      if (limited && entry.ip() != only) continue;
      plan.networks.push_back({iface.name(), entry.ip(), entry.netmask()});
    }
  }
  // After a bad setting, or when no interface holds the address, plan.networks is empty and error
  // says why.
  if (limited && plan.networks.empty()) {
    plan.error = QStringLiteral("no interface holds the probe address %1").arg(only.toString());
  }
  return plan;
}

}  // namespace findro
