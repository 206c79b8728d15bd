// The cloud service's description of a device behind this client's own public
// address whose registration text (its address and ports on that LAN) nests
// far deeper than any does: the text is refused before it is parsed, with a
// line in the log, and the device, whose address is then unknown, is not taken.
#include <gtest/gtest.h>

#include <string>

#include "cloud_server_process.h"
#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "core/logs/client_log.h"
#include "relay/udp/udp_login_testing.h"
#include "settings/devices/cloud_dev_add.h"

namespace {

TEST(CloudRegistration, ATextNestedTooDeepIsRefused) {
  TempFolder folder;
  ASSERT_EQ(OpenLogFile(folder.File("test.log").c_str()), 0);
  CloudServerProcess cloud("ok");
  ASSERT_GT(cloud.Port(), 0);
  SetCloudDevicePortForTesting(cloud.Port());
  const CloudDevInfoAnswer answer = RequestCloudDevInfo("127.0.0.1", "deepreg");
  SetCloudDevicePortForTesting(0);
  ASSERT_EQ(answer.result, 0);
  const CloudDevices devices =
      ReadCloudDevices(answer.answer, CloudDevForm{"deepreg.127.0.0.1", "viewer", "pw", "Default"});
  EXPECT_TRUE(devices.parsed);
  EXPECT_TRUE(devices.records.empty());
  CloseLogFile();
  const std::string log = ReadFile(folder.File("test.log"));
  EXPECT_NE(log.find("XML from a cloud device's registration refused: nested deeper than"), std::string::npos);
}

}  // namespace
