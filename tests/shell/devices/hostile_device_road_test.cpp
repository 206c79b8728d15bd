// A device whose answer to the file-system version question (asked of every
// device after its login) nests 60,000 elements deep, against the program
// itself started as main starts it: the text is refused before it is parsed,
// with a line in the log, and the program stays up.
#include <gtest/gtest.h>

#include <string>

#include "common/wait_for.h"
#include "fake_device_process.h"
#include "relay/pair/vemo_peer.h"

namespace {

TEST(HostileDeviceRoadTest, AVersionAnswerNestedTooDeepLeavesTheProgramRunning) {
  FakeDeviceProcess device;
  ASSERT_TRUE(device.Ready());
  ASSERT_EQ(device.Command("auxtext 1012 <RESPONSE_PARAM>{nest 60000}"), "OK");
  VemoPeer vemo;
  ASSERT_TRUE(vemo.Start(device.Port())) << vemo.Output();
  EXPECT_FALSE(device.Take("AUX 1012", 30.0).empty()) << "the version is asked after the login";
  EXPECT_TRUE(WaitFor(
      [&] { return vemo.Log().find("XML from a device's file-system version answer refused") != std::string::npos; },
      60000));
  // The answer used to end the program at once, where it was read: the
  // answer handled, the program still ends only when asked to, and as its
  // exit ends it.
  vemo.Stop();
}

}  // namespace
