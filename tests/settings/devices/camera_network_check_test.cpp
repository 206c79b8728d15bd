// The checks of "Modify Camera", in their order.
#include <gtest/gtest.h>

#include "settings/devices/camera_network_check.h"

namespace {

CameraNetworkFields Filled() {
  CameraNetworkFields fields;
  fields.address = {192, 168, 1, 20};
  fields.mask = {255, 255, 255, 0};
  fields.gateway = {192, 168, 1, 1};
  fields.selected = true;
  return fields;
}

TEST(CameraNetworkCheck, BlankFieldsAreNamedInTheirOrderBeforeTheSelection) {
  CameraNetworkFields fields = Filled();
  fields.selected = false;
  // All five fields start blank, and each field unblanked moves the message on by one. This shows
  // the order: IP, mask, gateway, DNS, then selection. DNS fails only while both blank[3] and
  // blank[4] are set.
  for (bool& blank : fields.blank) blank = true;
  EXPECT_EQ(CheckCameraNetwork(fields), kMsgIpBlank);
  fields.blank[0] = false;
  EXPECT_EQ(CheckCameraNetwork(fields), kMsgMaskBlank);
  fields.blank[1] = false;
  EXPECT_EQ(CheckCameraNetwork(fields), kMsgGatewayBlank);
  fields.blank[2] = false;
  EXPECT_EQ(CheckCameraNetwork(fields), kMsgDnsBlank);  // both DNS fields blank
  fields.blank[3] = false;
  EXPECT_EQ(CheckCameraNetwork(fields), kMsgSelectModify);  // one DNS server will do
  fields.blank[3] = true;
  fields.blank[4] = false;
  EXPECT_EQ(CheckCameraNetwork(fields), kMsgSelectModify);
  fields.blank[3] = false;
  fields.selected = true;
  EXPECT_EQ(CheckCameraNetwork(fields), 0u);
}

TEST(CameraNetworkCheck, TheGatewayMustBeInTheAddressNetwork) {
  struct Case {
    Ipv4Octets address, mask, gateway;
    bool one;
  } cases[] = {
      {{192, 168, 1, 20}, {255, 255, 255, 0}, {192, 168, 1, 1}, true},
      {{192, 168, 1, 20}, {255, 255, 255, 0}, {192, 168, 2, 1}, false},
      {{192, 168, 1, 20}, {255, 255, 0, 0}, {192, 168, 2, 1}, true},
      {{10, 0, 0, 20}, {255, 0, 0, 0}, {10, 200, 3, 1}, true},
      {{192, 168, 1, 20}, {255, 255, 255, 0}, {192, 168, 1, 255}, false},  // a broadcast address
      {{192, 168, 1, 20}, {0, 0, 0, 0}, {8, 8, 8, 8}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InOneNetwork(c.address, c.mask, c.gateway), c.one)
        << int(c.gateway[0]) << "." << int(c.gateway[1]) << "." << int(c.gateway[2]) << "." << int(c.gateway[3]);
  }
  // Only the gateway leaves the /24, so the network check is the first and only failure.
  CameraNetworkFields fields = Filled();
  fields.gateway = {192, 168, 2, 1};
  EXPECT_EQ(CheckCameraNetwork(fields), kMsgNotOneNetwork);
}

}  // namespace
