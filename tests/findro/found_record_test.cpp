// The found-device record: texts from the network cut to their fields, the
// bounded reading of a field, addresses and masks, and the reading of the
// devices' answers about their network settings.
#include <gtest/gtest.h>

#include <cstring>

#include "maker/findro/found_record.h"
#include "maker/findro/onvif_network.h"
#include "maker/gimbro/onvif/soap_envelope.h"
#include "platform/text/codepage.h"

namespace {

// The test expects Model to hold at most 35 text bytes and its zero, in a 36-byte field.
TEST(FoundRecordTest, NetworkTextsAreCutToTheirFieldsWholeCharactersOnly) {
  FindroDeviceInfo record;
  // Filling the whole record with 'x' makes any byte written outside Model show, which the check
  // on LoginName does.
  std::memset(&record, 'x', sizeof(record));
  findro::SetField(record.Model, QString(500, QLatin1Char('M')));
  EXPECT_EQ(FindroText(record.Model), std::string(35, 'M'));
  // The 35 'M's take bytes 0 to 34, so the zero lands at byte 35, the last byte of the field.
  EXPECT_EQ(record.Model[35], '\0');
  EXPECT_EQ(record.LoginName[0], 'x');  // the next field is untouched
  // 34 ASCII bytes and a Chinese character: its two GBK bytes do not fit the
  // 35 left, so it is left out rather than split.
  findro::SetField(record.Model, QString(34, QLatin1Char('a')) + QString::fromUtf8("摄像"));
  EXPECT_EQ(FindroText(record.Model), std::string(34, 'a'));
  findro::SetField(record.Model, QString::fromUtf8("摄像机 IPC"));
  // Text short enough to fit comes back unchanged through the field's code page and back to a
  // QString.
  EXPECT_EQ(codepage::ToQString(FindroText(record.Model)), QString::fromUtf8("摄像机 IPC"));
}

// With no zero inside a field, FindroText stops at the field's size: 32 bytes for SerialNo and 36
// for Model.
TEST(FoundRecordTest, AFieldWithoutItsZeroIsReadUpToItsEndOnly) {
  FindroDeviceInfo record;
  std::memset(&record, 0, sizeof(record));
  std::memset(record.SerialNo, 'S', sizeof(record.SerialNo));
  std::memset(record.Model, 'M', sizeof(record.Model));
  EXPECT_EQ(FindroText(record.SerialNo), std::string(32, 'S'));
  EXPECT_EQ(FindroText(record.Model), std::string(36, 'M'));
}

TEST(FoundRecordTest, MasksAndAddresses) {
  struct Case {
    const char* mask;
    int prefix;
  } cases[] = {{"255.255.255.0", 24}, {"255.255.255.255", 32}, {"0.0.0.0", 0},      {"255.255.254.0", 23},
               {"255.0.255.0", -1},   {"255.255.255.1", -1},   {"255.255.255", -1}, {"", -1},
               {"mask", -1},          {"256.255.255.0", -1}};
  for (const Case& c : cases) EXPECT_EQ(findro::PrefixLength(QLatin1String(c.mask)), c.prefix) << c.mask;
  // MaskText goes the other way. A length of 33 is past 32 bits and gives an empty string.
  EXPECT_EQ(findro::MaskText(24), QStringLiteral("255.255.255.0"));
  EXPECT_EQ(findro::MaskText(0), QStringLiteral("0.0.0.0"));
  EXPECT_EQ(findro::MaskText(33), QString());
  // Surrounding spaces are trimmed. Only four decimal parts, each up to 255, give an address; the
  // bad ones below all give a null address.
  EXPECT_EQ(findro::DottedIpv4(QStringLiteral(" 10.1.2.3 ")).toString(), QStringLiteral("10.1.2.3"));
  for (const char* bad : {"10.1.2", "10.1.2.3.4", "10.1.2.256", "::1", "0x0a.1.2.3", "host", ""}) {
    EXPECT_TRUE(findro::DottedIpv4(QLatin1String(bad)).isNull()) << bad;
  }
}

TEST(FoundRecordTest, MacAddressesInOneWriting) {
  // Colons, dashes and dotted groups of four all come out as upper-case pairs joined by colons;
  // text that is not a MAC address is only trimmed.
  EXPECT_EQ(findro::MacText(QStringLiteral("00:1a:2b:3c:4d:5e")), QStringLiteral("00:1A:2B:3C:4D:5E"));
  EXPECT_EQ(findro::MacText(QStringLiteral("00-1A-2B-3C-4D-5E")), QStringLiteral("00:1A:2B:3C:4D:5E"));
  EXPECT_EQ(findro::MacText(QStringLiteral("001a.2b3c.4d5e")), QStringLiteral("00:1A:2B:3C:4D:5E"));
  EXPECT_EQ(findro::MacText(QStringLiteral(" unknown ")), QStringLiteral("unknown"));
}

TEST(FoundRecordTest, TheProbeAnswerGivesAddressPortsModelAndLogin) {
  FindroSettings settings;
  settings.login = "operator";
  settings.password = "pass";
  // The test expects the address and the port 8080 from the service URL, with 8080 also as the web
  // port. It expects 554 as the video port, though nothing in these inputs names it, and the login
  // from the settings.
  const FindroDeviceInfo record = findro::ProbedRecord(
      QStringLiteral("urn:uuid:1"), QUrl(QStringLiteral("http://192.168.1.20:8080/onvif/device_service")),
      QStringLiteral("IPC 200"), settings);
  EXPECT_EQ(FindroText(record.IPAddr), "192.168.1.20");
  EXPECT_EQ(record.Port, 8080);
  EXPECT_EQ(record.WebPort, 8080);
  EXPECT_EQ(record.VideoPort, 554);
  EXPECT_EQ(FindroText(record.Model), "IPC 200");
  EXPECT_EQ(FindroText(record.Endpoint), "urn:uuid:1");
  EXPECT_EQ(FindroText(record.LoginName), "operator");
  EXPECT_EQ(FindroText(record.LoginPsw), "pass");
  EXPECT_EQ(FindroText(record.SerialNo), "");
  EXPECT_EQ(record.Auth, 0);
}

// The envelope declares the s, tds and tt prefixes so that the inner answers below resolve; only
// the body node is returned.
onvif::XmlNode Body(const char* inner) {
  const QByteArray text = QByteArray(
                              "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                              "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
                              "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><s:Body>") +
                          inner + "</s:Body></s:Envelope>";
  return onvif::ReadAnswer(text).body;
}

TEST(FoundRecordTest, NetworkAnswersAreRead) {
  // wlan0 is disabled, and eth0 carries both a manual and a DHCP address.
  const auto interfaces = findro::ReadNetworkInterfaces(
      Body("<tds:GetNetworkInterfacesResponse>"
           "<tds:NetworkInterfaces token=\"wlan0\"><tt:Enabled>false</tt:Enabled></tds:NetworkInterfaces>"
           "<tds:NetworkInterfaces token=\"eth0\"><tt:Enabled>true</tt:Enabled><tt:Info><tt:HwAddress>00:11:22:33:44:55"
           "</tt:HwAddress></tt:Info><tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Config>"
           "<tt:Manual><tt:Address>192.168.1.9</tt:Address><tt:PrefixLength>24</tt:PrefixLength></tt:Manual>"
           "<tt:FromDHCP><tt:Address>192.168.1.20</tt:Address><tt:PrefixLength>16</tt:PrefixLength></tt:FromDHCP>"
           "<tt:DHCP>true</tt:DHCP></tt:Config></tt:IPv4></tds:NetworkInterfaces>"
           "</tds:GetNetworkInterfacesResponse>"));
  ASSERT_EQ(interfaces.size(), 2u);
  const findro::NetworkInterface* chosen = findro::ChooseInterface(interfaces, QStringLiteral("10.0.0.1"));
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->token, QStringLiteral("eth0"));
  EXPECT_TRUE(chosen->dhcp);
  EXPECT_EQ(chosen->address, QStringLiteral("192.168.1.20"));  // from DHCP, as DHCP is on
  // The prefix comes from FromDHCP (16), not from Manual (24), just as the address does.
  EXPECT_EQ(chosen->prefixLength, 16);
  // An empty list gives null.
  EXPECT_EQ(findro::ChooseInterface({}, QString()), nullptr);

  const auto fromDhcp = findro::ReadDnsServers(
      Body("<tds:GetDNSResponse><tds:DNSInformation><tt:FromDHCP>true</tt:FromDHCP>"
           "<tt:DNSFromDHCP><tt:Type>IPv4</tt:Type><tt:IPv4Address>10.0.0.53</tt:IPv4Address></tt:DNSFromDHCP>"
           "<tt:DNSManual><tt:Type>IPv4</tt:Type><tt:IPv4Address>8.8.8.8</tt:IPv4Address></tt:DNSManual>"
           "</tds:DNSInformation></tds:GetDNSResponse>"));
  ASSERT_EQ(fromDhcp.size(), 1u);
  EXPECT_EQ(fromDhcp[0], QStringLiteral("10.0.0.53"));

  const findro::NetworkProtocols protocols = findro::ReadNetworkProtocols(
      Body("<tds:GetNetworkProtocolsResponse>"
           "<tds:NetworkProtocols><tt:Name>HTTP</tt:Name><tt:Enabled>true</tt:Enabled><tt:Port>8080</tt:Port>"
           "</tds:NetworkProtocols>"
           "<tds:NetworkProtocols><tt:Name>RTSP</tt:Name><tt:Enabled>false</tt:Enabled><tt:Port>1554</tt:Port>"
           "</tds:NetworkProtocols>"
           "<tds:NetworkProtocols><tt:Name>RTSP</tt:Name><tt:Enabled>true</tt:Enabled><tt:Port>99999</tt:Port>"
           "</tds:NetworkProtocols></tds:GetNetworkProtocolsResponse>"));
  // The HTTP entry is enabled with a port, so its 8080 is taken.
  EXPECT_EQ(protocols.http, 8080);
  // The first RTSP entry is disabled, and the second gives 99999, past the largest port 65535.
  EXPECT_EQ(protocols.rtsp, 0);  // disabled, or a port that cannot be
}

TEST(FoundRecordTest, ChangeRequestsEscapeWhatTheyCarry) {
  const onvif::Request set = findro::SetNetworkInterfaces(QStringLiteral("eth<0>"), QStringLiteral("10.0.0.5"), 24);
  // The token's angle brackets are escaped, so they cannot open an element.
  EXPECT_TRUE(set.body.contains(QStringLiteral("eth&lt;0&gt;")));
  EXPECT_TRUE(set.body.contains(QStringLiteral("<tt:PrefixLength>24</tt:PrefixLength>")));
  EXPECT_TRUE(set.body.contains(QStringLiteral("<tt:DHCP>false</tt:DHCP>")));
  const onvif::Request dns = findro::SetDNS(QStringLiteral("10.0.0.53"), QString());
  // An empty second server adds no DNSManual element of its own.
  EXPECT_EQ(dns.body.count(QStringLiteral("<tds:DNSManual>")), 1);
  // Each request is a well-formed envelope a device can read.
  for (const onvif::Request& request : {set, dns, findro::SetNetworkDefaultGateway(QStringLiteral("10.0.0.1"))}) {
    // Each body is wrapped by Envelope and read back; kOk means the result parses as a plain
    // answer.
    EXPECT_EQ(onvif::ReadAnswer(onvif::Envelope({}, request.body)).kind, onvif::SoapAnswer::kOk);
  }
}

}  // namespace
