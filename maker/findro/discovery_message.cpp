/*
 * Builds WS-Discovery Probe messages and reads ProbeMatches answers, capping the number of
 * matches, words and characters taken from a datagram. ScopeValue, Ipv4Host and DefaultServiceUrl
 * then derive a device's details from the scopes and XAddrs those matches carry.
 */
#include "maker/findro/discovery_message.h"

#include <QRegularExpression>

#include "maker/gimbro/onvif/soap_envelope.h"
#include "maker/gimbro/onvif/xml_tree.h"

namespace findro {

namespace {

constexpr char kDiscoveryNs[] = "http://schemas.xmlsoap.org/ws/2005/04/discovery";

// Splits on runs of whitespace, keeps the first `limit` words and cuts each to kMaxTextChars: "a
// b c" with limit 2 gives "a" and "b".
QStringList Words(const QString& text, int limit) {
  QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  if (words.size() > limit) words = words.mid(0, limit);
  for (QString& word : words) word.truncate(kMaxTextChars);
  return words;
}

}  // namespace

// The message ID is XML-escaped; `type` goes in as given.
QByteArray ProbeMessage(const QString& messageId, const char* type) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
             "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
             "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
             "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
             "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\" "
             "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\">"
             "<s:Header>"
             "<a:Action s:mustUnderstand=\"1\">http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action>"
             "<a:MessageID>%1</a:MessageID>"
             "<a:ReplyTo><a:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:Address>"
             "</a:ReplyTo>"
             "<a:To s:mustUnderstand=\"1\">urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>"
             "</s:Header>"
             "<s:Body><d:Probe><d:Types>%2</d:Types></d:Probe></s:Body>"
             "</s:Envelope>")
      .arg(onvif::Escape(messageId), QLatin1String(type))
      .toUtf8();
}

std::vector<ProbeMatch> ReadProbeMatches(const QByteArray& datagram) {
  std::vector<ProbeMatch> matches;
  const onvif::SoapAnswer answer = onvif::ReadAnswer(datagram);
  // Only an OK answer whose body is ProbeMatches in the 2005/04 discovery namespace is read.
  if (answer.kind != onvif::SoapAnswer::kOk || answer.body.name != QLatin1String("ProbeMatches") ||
      answer.body.ns != QLatin1String(kDiscoveryNs)) {
    return matches;
  }
  for (const onvif::XmlNode* node : answer.body.Children(QStringLiteral("ProbeMatch"))) {
    if (static_cast<int>(matches.size()) >= kMaxMatches) break;
    ProbeMatch match;
    match.endpoint = node->TextAt(QStringLiteral("EndpointReference/Address")).left(kMaxTextChars);
    match.scopes = Words(node->TextAt(QStringLiteral("Scopes")), kMaxScopes);
    match.xaddrs = Words(node->TextAt(QStringLiteral("XAddrs")), kMaxXAddrs);
    matches.push_back(match);
  }
  return matches;
}

QString ScopeValue(const QStringList& scopes, const QString& kind) {
  const QString prefix = QStringLiteral("onvif://www.onvif.org/") + kind + QLatin1Char('/');
  for (const QString& scope : scopes) {
    if (!scope.startsWith(prefix, Qt::CaseInsensitive)) continue;
    const QString value = QUrl::fromPercentEncoding(scope.mid(prefix.size()).toUtf8()).trimmed();
    if (!value.isEmpty()) return value;
  }
  return {};
}

QHostAddress Ipv4Host(const QUrl& url) {
  // Only plain http URLs give an address.
  if (!url.isValid() || url.scheme() != QLatin1String("http")) return {};
  QHostAddress host;
  if (!host.setAddress(url.host()) || host.protocol() != QAbstractSocket::IPv4Protocol) return {};
  // Only the dotted form of four numbers: "10.1" and the like are refused.
  if (url.host().count(QLatin1Char('.')) != 3) return {};
  return host;
}

QUrl DefaultServiceUrl(const QHostAddress& address) {
  // The placeholder host is replaced by the address.
  QUrl url(QStringLiteral("http://host/onvif/device_service"));
  url.setHost(address.toString());
  return url;
}

}  // namespace findro
