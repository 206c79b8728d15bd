// The WS-Discovery messages of the search: the Probe it multicasts and the
// ProbeMatches that devices answer with (SOAP 1.2 envelopes in one UDP
// datagram each, WS-Addressing of 2004/08, WS-Discovery of 2005/04 as ONVIF
// devices speak them).
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace findro {

constexpr char kDiscoveryGroup[] = "239.255.255.250";
constexpr quint16 kDiscoveryPort = 3702;

// The probe types: every ONVIF device, and the cameras of the first ONVIF
// versions that name only this one.
constexpr char kTypeDevice[] = "tds:Device";
constexpr char kTypeVideoTransmitter[] = "dn:NetworkVideoTransmitter";

// A Probe for one type, with its message id ("urn:uuid:...").
QByteArray ProbeMessage(const QString& messageId, const char* type);

// Bounds of what is taken from one answer.
constexpr int kMaxMatches = 256;
constexpr int kMaxScopes = 64;
constexpr int kMaxXAddrs = 16;
constexpr int kMaxTextChars = 1024;  // longer endpoint addresses, scopes and XAddrs are cut

struct ProbeMatch {
  QString endpoint;  // EndpointReference/Address, "urn:uuid:..."
  QStringList scopes;
  QStringList xaddrs;
};

// The matches of a ProbeMatches envelope; empty for anything else (another
// message, an envelope of another kind, text that is not XML).
std::vector<ProbeMatch> ReadProbeMatches(const QByteArray& datagram);

// The value of an ONVIF scope of the given kind ("hardware", "name"):
// "onvif://www.onvif.org/hardware/IPC%20200" gives "IPC 200"; empty when none.
QString ScopeValue(const QStringList& scopes, const QString& kind);

// Where to read a device: the first http XAddr whose host is the IPv4 address
// the answer came from, else the first whose host is an IPv4 address that
// `inNetwork` accepts, else the device service at the answer's address on port
// 80. Names, IPv6 addresses and addresses outside the network are never used.
template <typename InNetwork>
QUrl ServiceUrl(const QStringList& xaddrs, const QHostAddress& source, InNetwork inNetwork);

// An http URL whose host is an IPv4 address; the address, or a null one.
QHostAddress Ipv4Host(const QUrl& url);
QUrl DefaultServiceUrl(const QHostAddress& address);

template <typename InNetwork>
QUrl ServiceUrl(const QStringList& xaddrs, const QHostAddress& source, InNetwork inNetwork) {
  QUrl inside;
  for (const QString& text : xaddrs) {
    const QUrl url(text, QUrl::StrictMode);
    const QHostAddress host = Ipv4Host(url);
    if (host.isNull()) continue;
    if (host == source) return url;
    if (inside.isEmpty() && inNetwork(host)) inside = url;
  }
  return inside.isEmpty() ? DefaultServiceUrl(source) : inside;
}

}  // namespace findro
