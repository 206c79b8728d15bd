// The networks a search probes: this computer's IPv4 addresses on interfaces
// that are up and can multicast (loopback left out), or the one address the
// probe setting names.
#pragma once

#include <QHostAddress>
#include <QString>
#include <string>
#include <vector>

namespace findro {

struct ProbeNetwork {
  QString interfaceName;
  QHostAddress address;  // this computer's address on it
  QHostAddress netmask;

  // Whether `host` lies in this network (same address under the mask).
  bool Contains(const QHostAddress& host) const;
};

struct ProbePlan {
  std::vector<ProbeNetwork> networks;
  quint16 port = 0;  // the discovery port the probes go to
  QString error;     // why the setting probes nothing (empty when it is fine)
};

// The setting is "" (every network, port 3702) or "ADDRESS[:PORT]".
ProbePlan PlanProbes(const std::string& setting);

// Reads "ADDRESS[:PORT]": false for anything else (the address must be a
// dotted IPv4 address, the port 1..65535).
bool ReadProbeSetting(const std::string& setting, QHostAddress* address, quint16* port);

// Whether `host` & `mask` equals `network` & `mask`, for IPv4 addresses.
bool SameNetwork(const QHostAddress& host, const QHostAddress& network, const QHostAddress& mask);

}  // namespace findro
