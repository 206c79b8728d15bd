// The checks of "Modify Camera" on the device page: the five address fields
// of a found camera, in the page's order, before its network settings are
// sent to it.
#pragma once

#include <array>

#include "platform/win_types.h"

// Messages (string ids) of the checks.
enum : UINT {
  kMsgIpBlank = 52001,        // "IP address not allow blank!"
  kMsgMaskBlank = 52002,      // "Subnet mask not allow blank!"
  kMsgGatewayBlank = 52003,   // "Gateway not allow blank!"
  kMsgDnsBlank = 52004,       // "DNS address not allow blank!"
  kMsgSelectModify = 52005,   // "Please select the modify device!"
  kMsgNotOneNetwork = 52006,  // "IP address and gateway must be in the same network!"
};

using Ipv4Octets = std::array<BYTE, 4>;

struct CameraNetworkFields {
  // Which of address, mask, gateway, DNS 1 and DNS 2 are blank.
  bool blank[5] = {};
  Ipv4Octets address{}, mask{}, gateway{};
  bool selected = false;  // a found camera is chosen
};

// The message of the first check that fails, or 0: address, mask and gateway
// filled and at least one DNS server, a camera chosen, then the address and
// the gateway in one network.
UINT CheckCameraNetwork(const CameraNetworkFields& fields);

// Whether the address and the gateway lie in one network: every octet under
// the mask the same, and the gateway's last octet not 255 (the broadcast
// address of the usual networks, never a gateway).
bool InOneNetwork(const Ipv4Octets& address, const Ipv4Octets& mask, const Ipv4Octets& gateway);
