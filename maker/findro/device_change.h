// Changes a found device over ONVIF, on the search's network thread: its
// network settings (DNS, then default gateway, then the address of the
// interface it was found at, so that the device stays reachable until the
// last step; a restart when it says it needs one), or a reset to its factory
// settings that keeps the network settings.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "maker/findro/onvif_device.h"
#include "platform/win_types.h"

namespace findro {

struct NetworkChange {
  QString address;
  int prefixLength = 0;
  QString gateway;
  QString dns1, dns2;
};

class DeviceChange : public QObject {
 public:
  // The result of the methods of findro.h: FINDRO_OK, FINDRO_ERR_REFUSED or
  // FINDRO_ERR_NO_ANSWER. The change deletes itself once `done` has run.
  using Done = std::function<void(LONG)>;

  DeviceChange(const QUrl& service, const QString& user, const QString& password, int deadlineMs, Done done,
               QObject* parent = nullptr);

  void Modify(const NetworkChange& change);
  void Restore();

 private:
  // Runs `next` when the device answers the clock in ONVIF.
  void Begin(std::function<void()> next);
  // Runs `next` with the answer when the request succeeds; else ends.
  void Step(const onvif::Request& request, std::function<void(const onvif::XmlNode&)> next);
  void Fail(const onvif::SoapResult& result);
  void Finish(LONG result);

  QString reached_;
  OnvifDevice device_;
  Done done_;
  bool finished_ = false;
};

}  // namespace findro
