#include "maker/findro/found_record.h"

#include <QRegularExpression>
#include <cstring>
#include <string>

#include "platform/text/codepage.h"

namespace findro {

void SetField(char* field, size_t size, const QString& text) {
  // A text longer than any field is cut before it is converted.
  const std::string gbk = codepage::FromQString(text.left(static_cast<qsizetype>(size)));
  CopyFixedText(field, size, gbk.c_str());
}

QString MaskText(int prefixLength) {
  if (prefixLength < 0 || prefixLength > 32) return {};
  const quint32 bits = prefixLength == 0 ? 0 : ~quint32(0) << (32 - prefixLength);
  return QHostAddress(bits).toString();
}

QHostAddress DottedIpv4(const QString& text) {
  static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
  const QString trimmed = text.trimmed();
  if (!dotted.match(trimmed).hasMatch()) return {};
  QHostAddress address;
  if (!address.setAddress(trimmed) || address.protocol() != QAbstractSocket::IPv4Protocol) return {};
  return address;
}

int PrefixLength(const QString& mask) {
  const QHostAddress address = DottedIpv4(mask);
  if (address.isNull()) return -1;
  const quint32 bits = address.toIPv4Address();
  int length = 0;
  while (length < 32 && (bits & (quint32(1) << (31 - length))) != 0) ++length;
  return MaskText(length) == address.toString() ? length : -1;
}

QString MacText(const QString& text) {
  QString hex = text.trimmed();
  hex.remove(QRegularExpression(QStringLiteral("[-:.\\s]")));
  static const QRegularExpression twelve(QStringLiteral("^[0-9A-Fa-f]{12}$"));
  if (!twelve.match(hex).hasMatch()) return text.trimmed();
  QStringList bytes;
  for (int i = 0; i < 12; i += 2) bytes << hex.mid(i, 2).toUpper();
  return bytes.join(QLatin1Char(':'));
}

FindroDeviceInfo ProbedRecord(const QString& endpoint, const QUrl& service, const QString& model,
                              const FindroSettings& settings) {
  FindroDeviceInfo record;
  std::memset(&record, 0, sizeof(record));
  SetField(record.Endpoint, endpoint);
  SetField(record.ServiceAddr, service.toString());
  SetField(record.Model, model);
  SetField(record.LoginName, codepage::ToQString(settings.login));
  SetField(record.LoginPsw, codepage::ToQString(settings.password));
  SetField(record.IPAddr, service.host());
  record.Port = service.port(80);
  record.WebPort = record.Port;
  record.VideoPort = 554;
  return record;
}

}  // namespace findro
