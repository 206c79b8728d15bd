/*
 * Wraps one device-service address in a SOAP client. ReadClock learns how far the device's clock
 * is from this computer's, and each later Call builds a fresh username token dated by that offset,
 * so ReadClock must come before Call for the tokens to carry the device's time.
 */
#include "maker/findro/onvif_device.h"

#include <QDateTime>

namespace findro {

OnvifDevice::OnvifDevice(const QUrl& service, const QString& user, const QString& password, int deadlineMs,
                         QObject* parent)
    : QObject(parent),
      service_(service),
      user_(user),
      password_(password),
      deadlineMs_(deadlineMs),
      soap_(kMaxSoapAnswerBytes, deadlineMs, this) {
  // The same credentials are also given to the HTTP layer, apart from the token Call puts in the
  // envelope.
  soap_.SetHttpCredentials(user, password);
}

void OnvifDevice::ReadClock(Done done) {
  const onvif::Request request = onvif::GetSystemDateAndTime();
  soap_.Post(service_, request.action, onvif::Envelope({}, request.body), deadlineMs_,
             [this, done = std::move(done)](const onvif::SoapResult& result) {
               if (result.Ok()) {
                 if (const auto time = onvif::ReadDeviceTime(result.answer.body)) {
                   // The offset is in seconds, device minus here: a device at 10:00:30 read at
                   // 10:00:00 gives 30. It keeps its last value when the answer holds no readable
                   // time, and done runs either way.
                   clockOffsetSecs_ = QDateTime::currentDateTimeUtc().secsTo(*time);
                 }
               }
               done(result);
             });
}

void OnvifDevice::Call(const onvif::Request& request, Done done) {
  const QString header = onvif::FreshUsernameToken(user_, password_, clockOffsetSecs_);
  soap_.Post(service_, request.action, onvif::Envelope(header, request.body), deadlineMs_, std::move(done));
}

bool OnvifDevice::SpeaksOnvif(const onvif::SoapResult& clock) {
  // A SOAP fault or a credential refusal still counts as ONVIF; any other failed result does not.
  return clock.Ok() || clock.kind == onvif::SoapResult::kFault || clock.AuthRefused();
}

}  // namespace findro
