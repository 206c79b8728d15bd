/*
 * Fills a FindroDeviceInfo from ONVIF answers. Start asks for the clock; OnClock either hands back
 * the probe record unchanged or sends five requests at once and sets pending_ to five. Each Ask
 * callback merges its answer into record_ only when the request succeeded, then calls Answered,
 * which runs done_ with record_ when the count reaches zero, whatever the outcome of each request.
 */
#include "maker/findro/device_reader.h"

#include "maker/findro/found_record.h"
#include "maker/findro/onvif_network.h"
#include "platform/text/codepage.h"

namespace findro {

DeviceReader::DeviceReader(const FindroDeviceInfo& record, const QUrl& service, int deadlineMs, Done done,
                           QObject* parent)
    : QObject(parent),
      record_(record),
      device_(service, codepage::ToQString(FindroText(record.LoginName)),
              codepage::ToQString(FindroText(record.LoginPsw)), deadlineMs, this),
      done_(std::move(done)) {}

void DeviceReader::Start() {
  device_.ReadClock([this](const onvif::SoapResult& result) { OnClock(result); });
}

void DeviceReader::OnClock(const onvif::SoapResult& result) {
  if (!OnvifDevice::SpeaksOnvif(result)) {
    done_(record_);
    return;
  }
  // Must equal the number of Ask calls below; fewer would run done_ early, more would never run
  // it.
  pending_ = 5;
  const QString reached = codepage::ToQString(FindroText(record_.IPAddr));
  Ask(onvif::GetDeviceInformation(), [this](const onvif::XmlNode& answer) {
    const onvif::DeviceInformation info = onvif::ReadDeviceInformation(answer);
    // An empty model keeps the probe's; the other fields are passed on as read.
    if (!info.model.isEmpty()) SetField(record_.Model, info.model);
    SetField(record_.SerialNo, info.serial);
    SetField(record_.Manufacturer, info.manufacturer);
    SetField(record_.Firmware, info.firmware);
    // Set only when the device information request succeeded with the login.
    record_.Auth = 1;
  });
  Ask(GetNetworkInterfaces(), [this, reached](const onvif::XmlNode& answer) {
    const std::vector<NetworkInterface> interfaces = ReadNetworkInterfaces(answer);
    const NetworkInterface* chosen = ChooseInterface(interfaces, reached);
    // With no matching interface the MAC, mask and DHCP fields keep their probe values.
    if (chosen == nullptr) return;
    SetField(record_.MACAddr, MacText(chosen->mac));
    SetField(record_.NetMask, MaskText(chosen->prefixLength));
    record_.EnableDHCP = chosen->dhcp ? 1 : 0;
  });
  Ask(GetNetworkDefaultGateway(), [this](const onvif::XmlNode& answer) {
    const QHostAddress gateway = DottedIpv4(ReadDefaultGateway(answer));
    if (!gateway.isNull()) SetField(record_.GateWay, gateway.toString());
  });
  Ask(GetDNS(), [this](const onvif::XmlNode& answer) {
    std::vector<QString> servers;
    for (const QString& text : ReadDnsServers(answer)) {
      const QHostAddress server = DottedIpv4(text);
      if (!server.isNull()) servers.push_back(server.toString());
    }
    // Only the first two dotted IPv4 servers are kept.
    if (!servers.empty()) SetField(record_.DNS1, servers[0]);
    if (servers.size() > 1) SetField(record_.DNS2, servers[1]);
  });
  Ask(GetNetworkProtocols(), [this](const onvif::XmlNode& answer) {
    const NetworkProtocols protocols = ReadNetworkProtocols(answer);
    // A zero port leaves the probe value.
    if (protocols.rtsp != 0) record_.VideoPort = protocols.rtsp;
    if (protocols.http != 0) record_.WebPort = protocols.http;
  });
}

void DeviceReader::Ask(const onvif::Request& request, std::function<void(const onvif::XmlNode&)> take) {
  device_.Call(request, [this, take = std::move(take)](const onvif::SoapResult& result) {
    if (result.Ok()) take(result.answer.body);
    // Called after failures too, so the count always reaches zero.
    Answered();
  });
}

void DeviceReader::Answered() {
  if (--pending_ == 0) done_(record_);
}

}  // namespace findro
