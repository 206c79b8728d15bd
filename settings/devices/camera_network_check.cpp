/*
 * Runs the camera checks in a fixed order and returns the message id of the first one that fails.
 */
#include "settings/devices/camera_network_check.h"

UINT CheckCameraNetwork(const CameraNetworkFields& fields) {
  if (fields.blank[0]) return kMsgIpBlank;
  if (fields.blank[1]) return kMsgMaskBlank;
  if (fields.blank[2]) return kMsgGatewayBlank;
  if (fields.blank[3] && fields.blank[4]) return kMsgDnsBlank;  // one DNS server will do
  if (!fields.selected) return kMsgSelectModify;
  if (!InOneNetwork(fields.address, fields.mask, fields.gateway)) return kMsgNotOneNetwork;
  return 0;
}

bool InOneNetwork(const Ipv4Octets& address, const Ipv4Octets& mask, const Ipv4Octets& gateway) {
  for (size_t i = 0; i < 4; ++i) {
    if ((address[i] & mask[i]) != (gateway[i] & mask[i])) return false;
  }
  return gateway[3] != 255;
}
