// Reads one found device over ONVIF into its record, on the search's network
// thread: the device's clock first (a device that does not answer it in SOAP
// is not read further), then at once GetDeviceInformation,
// GetNetworkInterfaces, GetNetworkDefaultGateway, GetDNS and
// GetNetworkProtocols with the search's login. What a refused or failed
// request would have said stays as the probe answer gave it.
#pragma once

#include <QObject>
#include <functional>

#include "maker/findro/findro.h"
#include "maker/findro/onvif_device.h"

namespace findro {

class DeviceReader : public QObject {
 public:
  using Done = std::function<void(const FindroDeviceInfo&)>;

  // `record` is the device as its probe answer described it (ProbedRecord).
  DeviceReader(const FindroDeviceInfo& record, const QUrl& service, int deadlineMs, Done done,
               QObject* parent = nullptr);

  // Starts the reading; `done` runs once, on this thread, when it is over
  // (never after the reader is destroyed).
  void Start();

 private:
  void OnClock(const onvif::SoapResult& result);
  void Ask(const onvif::Request& request, std::function<void(const onvif::XmlNode&)> take);
  void Answered();

  FindroDeviceInfo record_;
  OnvifDevice device_;
  Done done_;
  int pending_ = 0;
};

}  // namespace findro
