// The WS-Discovery messages of the LAN search: the probe it sends, what it
// takes from answers, and where it reads a device.
#include <gtest/gtest.h>

#include "maker/findro/discovery_message.h"
#include "maker/gimbro/onvif/soap_envelope.h"

namespace {

// Builds a discovery answer datagram: a SOAP 1.2 envelope with addressing and discovery prefixes,
// whose body element holds matches. The arguments fill %1, %2 and %3 in that order. The attributes
// are pasted straight after the element name, so each must begin with a space.
QByteArray Answer(const QString& matches, const QString& bodyElement = QStringLiteral("d:ProbeMatches"),
                  const QString& attributes = {}) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
             "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
             "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
             "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\">"
             "<s:Header><a:RelatesTo>urn:uuid:1</a:RelatesTo></s:Header>"
             "<s:Body><%2%3>%1</%2></s:Body></s:Envelope>")
      .arg(matches, bodyElement, attributes)
      .toUtf8();
}

// Gives count empty attributes, each with a leading space; for example, 2 gives a0="" a1="".
QString ManyAttributes(int count) {
  QString out;
  for (int i = 0; i < count; ++i) out += QStringLiteral(" a%1=\"\"").arg(i);
  return out;
}

// Builds one ProbeMatch for a video transmitter. Scopes and xaddrs are space-separated lists, and
// an empty argument gives an empty element.
QString Match(const QString& endpoint, const QString& scopes, const QString& xaddrs) {
  return QStringLiteral(
             "<d:ProbeMatch><a:EndpointReference><a:Address>%1</a:Address></a:EndpointReference>"
             "<d:Types>dn:NetworkVideoTransmitter</d:Types><d:Scopes>%2</d:Scopes><d:XAddrs>%3</d:XAddrs>"
             "</d:ProbeMatch>")
      .arg(endpoint, scopes, xaddrs);
}

TEST(DiscoveryMessageTest, TheProbeAsksForOneTypeWithItsMessageId) {
  // The probe is read back through the ONVIF SOAP reader, so it must be a well-formed envelope
  // whose body is a Probe asking for the given type.
  const onvif::SoapAnswer probe =
      onvif::ReadAnswer(findro::ProbeMessage(QStringLiteral("urn:uuid:abc"), findro::kTypeVideoTransmitter));
  ASSERT_EQ(probe.kind, onvif::SoapAnswer::kOk);
  EXPECT_EQ(probe.body.name, QStringLiteral("Probe"));
  EXPECT_EQ(probe.body.TextAt(QStringLiteral("Types")), QStringLiteral("dn:NetworkVideoTransmitter"));
  // The second probe, for the device type, is checked as raw text: the given id must appear in
  // MessageID, and the Action must end in discovery/Probe.
  const QString text = QString::fromUtf8(findro::ProbeMessage(QStringLiteral("urn:uuid:abc"), findro::kTypeDevice));
  EXPECT_TRUE(text.contains(QStringLiteral("<a:MessageID>urn:uuid:abc</a:MessageID>")));
  EXPECT_TRUE(text.contains(QStringLiteral("discovery/Probe</a:Action>")));
}

TEST(DiscoveryMessageTest, MatchesGiveEndpointScopesAndServiceAddresses) {
  // Two matches: the first has two scopes and two service addresses, one IPv4 and one IPv6; the
  // second has no scopes.
  const auto matches = findro::ReadProbeMatches(Answer(
      Match(QStringLiteral("urn:uuid:one"),
            QStringLiteral("onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/hardware/IPC%20200"),
            QStringLiteral("http://192.168.1.20/onvif/device_service http://[fe80::1]/onvif/device_service")) +
      Match(QStringLiteral("urn:uuid:two"), {}, QStringLiteral("http://192.168.1.21:8080/onvif/device_service"))));
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].endpoint, QStringLiteral("urn:uuid:one"));
  EXPECT_EQ(matches[0].xaddrs.size(), 2);
  // ScopeValue finds the hardware scope and decodes %20 to a blank. A missing scope gives a null
  // QString.
  EXPECT_EQ(findro::ScopeValue(matches[0].scopes, QStringLiteral("hardware")), QStringLiteral("IPC 200"));
  EXPECT_EQ(findro::ScopeValue(matches[1].scopes, QStringLiteral("hardware")), QString());
  EXPECT_EQ(matches[1].xaddrs.value(0), QStringLiteral("http://192.168.1.21:8080/onvif/device_service"));
}

TEST(DiscoveryMessageTest, AnythingButProbeMatchesGivesNothing) {
  // The first three cases are text that is not XML, no bytes at all, and unclosed elements. The
  // comments in place explain the rest.
  const QByteArray cases[] = {
      "hello, this is not XML",
      "",
      "<a><b>",
      // A SOAP envelope of another message (a Hello of a device joining the network).
      Answer(Match(QStringLiteral("urn:uuid:one"), {}, QStringLiteral("http://192.168.1.20/")),
             QStringLiteral("d:Hello")),
      // ProbeMatches outside a SOAP envelope.
      "<ProbeMatches xmlns=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><ProbeMatch/></ProbeMatches>",
      // An element of that name in another namespace.
      "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>"
      "<x:ProbeMatches xmlns:x=\"urn:other\"><x:ProbeMatch/></x:ProbeMatches></s:Body></s:Envelope>",
      // Matches in an element of more attributes than the reader takes.
      Answer(Match(QStringLiteral("urn:uuid:one"), {}, QStringLiteral("http://192.168.1.20/")),
             QStringLiteral("d:ProbeMatches"), ManyAttributes(onvif::kMaxAttributes + 1)),
      // Namespaces declared in the XML declaration, where they would be in force everywhere.
      Answer(Match(QStringLiteral("urn:uuid:one"), {}, QStringLiteral("http://192.168.1.20/")))
          .replace("encoding=\"UTF-8\"", "xmlns:x0=\"urn:x\" encoding=\"UTF-8\""),
  };
  for (const QByteArray& datagram : cases) {
    // On failure only the first 120 bytes are printed, since some of these datagrams run long.
    EXPECT_TRUE(findro::ReadProbeMatches(datagram).empty()) << datagram.left(120).toStdString();
  }
}

TEST(DiscoveryMessageTest, LongAndManyTextsAreBounded) {
  QString scopes;
  for (int i = 0; i < 500; ++i) scopes += QStringLiteral("onvif://www.onvif.org/name/n%1 ").arg(i);
  QString xaddrs;
  for (int i = 0; i < 100; ++i) xaddrs += QStringLiteral("http://10.0.%1.%2/ ").arg(i / 200).arg(i % 200 + 1);
  QString matches;
  // There are 300 such matches plus one with a 5000-character endpoint. The checks below show that
  // the reader clips the match, scope and address counts to findro's kMax limits.
  for (int i = 0; i < 300; ++i) matches += Match(QStringLiteral("urn:uuid:%1").arg(i), scopes, xaddrs);
  matches += Match(QString(5000, QLatin1Char('e')), {}, {});
  const auto read = findro::ReadProbeMatches(Answer(matches));
  ASSERT_EQ(read.size(), static_cast<size_t>(findro::kMaxMatches));
  EXPECT_EQ(read[0].scopes.size(), findro::kMaxScopes);
  EXPECT_EQ(read[0].xaddrs.size(), findro::kMaxXAddrs);
  // On its own, the long endpoint is kept but cut to kMaxTextChars characters.
  const auto longEndpoint = findro::ReadProbeMatches(Answer(Match(QString(5000, QLatin1Char('e')), {}, {})));
  ASSERT_EQ(longEndpoint.size(), 1u);
  EXPECT_EQ(longEndpoint[0].endpoint.size(), findro::kMaxTextChars);
}

TEST(DiscoveryMessageTest, TheServiceIsReadAtAnIpv4AddressOfTheNetworkOnly) {
  const QHostAddress source(QStringLiteral("192.168.1.20"));
  const auto inNetwork = [](const QHostAddress& host) {
    return (host.toIPv4Address() & 0xFFFFFF00u) == 0xC0A80100u;  // 192.168.1.0/24
  };
  // Each case lists an answer's xaddrs and the URL that ServiceUrl must pick. It prefers the one
  // at the source's own address, then another http IPv4 address inside the network, and otherwise
  // falls back to the default device_service path at the source.
  struct Case {
    QStringList xaddrs;
    const char* expected;
  } cases[] = {
      {{QStringLiteral("http://192.168.1.20:8080/onvif/device_service")},
       "http://192.168.1.20:8080/onvif/device_service"},
      // The source's own address wins over another one of the network.
      {{QStringLiteral("http://192.168.1.99/a"), QStringLiteral("http://192.168.1.20/b")}, "http://192.168.1.20/b"},
      {{QStringLiteral("http://192.168.1.99/a")}, "http://192.168.1.99/a"},
      // Outside the network, IPv6, names, short forms and other schemes: the default at the source.
      {{QStringLiteral("http://10.1.2.3/onvif/device_service")}, "http://192.168.1.20/onvif/device_service"},
      {{QStringLiteral("http://[fe80::1]/onvif/device_service")}, "http://192.168.1.20/onvif/device_service"},
      {{QStringLiteral("http://camera.local/onvif/device_service")}, "http://192.168.1.20/onvif/device_service"},
      {{QStringLiteral("http://192.168.1/onvif/device_service")}, "http://192.168.1.20/onvif/device_service"},
      {{QStringLiteral("https://192.168.1.20/onvif/device_service")}, "http://192.168.1.20/onvif/device_service"},
      {{QStringLiteral("not a url at all")}, "http://192.168.1.20/onvif/device_service"},
      {{}, "http://192.168.1.20/onvif/device_service"},
  };
  for (const Case& c : cases) {
    // The URL is compared as text, so scheme, port and path must all match.
    EXPECT_EQ(findro::ServiceUrl(c.xaddrs, source, inNetwork).toString(), QLatin1String(c.expected))
        << c.xaddrs.join(QLatin1Char(' ')).toStdString();
  }
}

}  // namespace
