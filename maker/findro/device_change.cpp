/*
 * Runs one ONVIF change on a device as a chain of callbacks. Begin checks that the device answers
 * the clock request in ONVIF, and each Step sends a request and goes on only when it succeeds;
 * every failure goes through Fail, which maps it to refused or no answer. Finish reports exactly
 * once and schedules the object's deletion. Modify reads the interfaces, then sets DNS, gateway
 * and the chosen interface's address, rebooting if asked; Restore asks for a factory default.
 */
#include "maker/findro/device_change.h"

#include "maker/findro/findro.h"
#include "maker/findro/findro_log.h"
#include "maker/findro/onvif_network.h"

namespace findro {

// reached_ is the service URL's host, used both to choose the interface and in warnings.
DeviceChange::DeviceChange(const QUrl& service, const QString& user, const QString& password, int deadlineMs, Done done,
                           QObject* parent)
    : QObject(parent),
      reached_(service.host()),
      device_(service, user, password, deadlineMs, this),
      done_(std::move(done)) {}

void DeviceChange::Modify(const NetworkChange& change) {
  Begin([this, change]() {
    Step(GetNetworkInterfaces(), [this, change](const onvif::XmlNode& answer) {
      const std::vector<NetworkInterface> interfaces = ReadNetworkInterfaces(answer);
      const NetworkInterface* chosen = ChooseInterface(interfaces, reached_);
      // With no matching interface or no token there is nothing to address, so this counts as
      // refused.
      if (chosen == nullptr || chosen->token.isEmpty()) {
        qCWarning(lcFindro, "%s names no network interface to change", qPrintable(reached_));
        Finish(FINDRO_ERR_REFUSED);
        return;
      }
      const QString token = chosen->token;
      Step(SetDNS(change.dns1, change.dns2), [this, change, token](const onvif::XmlNode&) {
        Step(SetNetworkDefaultGateway(change.gateway), [this, change, token](const onvif::XmlNode&) {
          Step(SetNetworkInterfaces(token, change.address, change.prefixLength), [this](const onvif::XmlNode& set) {
            if (!RebootNeeded(set)) {
              Finish(FINDRO_OK);
              return;
            }
            // The new settings take effect with the restart; the device may
            // go before it answers.
            device_.Call(onvif::SystemReboot(), [this](const onvif::SoapResult&) { Finish(FINDRO_OK); });
          });
        });
      });
    });
  });
}

void DeviceChange::Restore() {
  Begin([this]() { Step(onvif::SetSystemFactoryDefault(), [this](const onvif::XmlNode&) { Finish(FINDRO_OK); }); });
}

void DeviceChange::Begin(std::function<void()> next) {
  device_.ReadClock([this, next = std::move(next)](const onvif::SoapResult& clock) {
    if (!OnvifDevice::SpeaksOnvif(clock)) {
      Fail(clock);
      return;
    }
    next();
  });
}

void DeviceChange::Step(const onvif::Request& request, std::function<void(const onvif::XmlNode&)> next) {
  device_.Call(request, [this, next = std::move(next)](const onvif::SoapResult& result) {
    if (!result.Ok()) {
      Fail(result);
      return;
    }
    next(result.answer.body);
  });
}

void DeviceChange::Fail(const onvif::SoapResult& result) {
  qCWarning(lcFindro, "%s: %s", qPrintable(reached_), qPrintable(result.Describe()));
  // An authentication refusal or SOAP fault means the device refused; any other failure counts as
  // no answer.
  const bool refused = result.AuthRefused() || result.kind == onvif::SoapResult::kFault;
  Finish(refused ? FINDRO_ERR_REFUSED : FINDRO_ERR_NO_ANSWER);
}

void DeviceChange::Finish(LONG result) {
  // Guards against running done_ and scheduling deletion twice.
  if (finished_) return;
  finished_ = true;
  done_(result);
  // Deletion waits for the event loop, so the callback still running can return first.
  deleteLater();
}

}  // namespace findro
