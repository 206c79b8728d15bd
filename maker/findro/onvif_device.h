// One found device's ONVIF device service, on the search's network thread:
// its SOAP client (maker/gimbro/onvif/soap_client.h, bounded answers and
// deadlines) and the WS-UsernameToken dated by the device's own clock.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

#include "maker/gimbro/onvif/onvif_requests.h"
#include "maker/gimbro/onvif/soap_client.h"

namespace findro {

constexpr qint64 kMaxSoapAnswerBytes = 256 * 1024;

class OnvifDevice : public QObject {
 public:
  using Done = std::function<void(const onvif::SoapResult&)>;

  OnvifDevice(const QUrl& service, const QString& user, const QString& password, int deadlineMs,
              QObject* parent = nullptr);

  // Asks for the device's clock (without credentials) and keeps its offset
  // from this computer's for the tokens that follow.
  void ReadClock(Done done);
  // Calls the device service with the token.
  void Call(const onvif::Request& request, Done done);
  // Drops what is pending; no callback runs after that.
  void Abort() { soap_.AbortAll(); }

  // Whether the answer to the clock says the device speaks ONVIF (a clock, or
  // a SOAP fault of a device that wants credentials even for it).
  static bool SpeaksOnvif(const onvif::SoapResult& clock);

 private:
  QUrl service_;
  QString user_, password_;
  int deadlineMs_;
  qint64 clockOffsetSecs_ = 0;
  onvif::SoapClient soap_;
};

}  // namespace findro
