// Feeds arbitrary bytes to what the LAN search reads from the network: a
// datagram as an answer to its probe (the matches, their scopes and service
// addresses, the record filled from them), and a device's answers about its
// network settings.
#include <QByteArray>
#include <QHostAddress>
#include <cstddef>
#include <cstdint>

#include "maker/findro/discovery_message.h"
#include "maker/findro/found_record.h"
#include "maker/findro/onvif_network.h"
#include "maker/gimbro/onvif/soap_envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QHostAddress source(QStringLiteral("192.168.1.20"));
  for (const findro::ProbeMatch& match : findro::ReadProbeMatches(bytes)) {
    const QUrl service = findro::ServiceUrl(match.xaddrs, source, [](const QHostAddress&) { return true; });
    (void)findro::ProbedRecord(match.endpoint, service, findro::ScopeValue(match.scopes, QStringLiteral("hardware")),
                               FindroSettings());
  }
  const onvif::SoapAnswer answer = onvif::ReadAnswer(bytes);
  if (answer.kind == onvif::SoapAnswer::kOk) {
    const auto interfaces = findro::ReadNetworkInterfaces(answer.body);
    (void)findro::ChooseInterface(interfaces, QStringLiteral("192.168.1.20"));
    (void)findro::ReadDefaultGateway(answer.body);
    (void)findro::ReadDnsServers(answer.body);
    (void)findro::ReadNetworkProtocols(answer.body);
  }
  (void)findro::MacText(QString::fromUtf8(bytes));
  (void)findro::PrefixLength(QString::fromUtf8(bytes));
  return 0;
}
