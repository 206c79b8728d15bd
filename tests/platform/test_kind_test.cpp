// The suite's own check that a test which starts the program is labelled road
// (tests/common/test_kind.h): the label's patterns read as ctest's filter
// reads them.
#include "common/test_kind.h"

#include <gtest/gtest.h>

namespace {

TEST(TestKind, ARoadTestIsToldByItsNameAsTheLabelTellsIt) {
  const struct {
    const char* name;
    bool road;
  } cases[] = {
      {"RelayPairTest.SearchesBsRecordingsByFileAndByDay", true},
      {"Display/HarlenRoadTest.AChannelDisplaySwitchedOffAndOnAgain/WithoutWindowManager", true},
      {"DemoScriptTest.ASecondStartOnAFolderWhoseDemoRunsIsRefused", true},
      {"DemoScriptTests.Something", false},
      {"DevicePageAddTest.AnOnvifCameraAddedOnThePagePlaysWithoutARestart", false},
      {"HostileDeviceRoad.AVersionAnswerNestedTooDeepLeavesTheProgramRunning", false},
      {"EveryList/ListRoundTrip.AnOkWithNoEditLeavesTheNvrAsItWas/display", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsRoadTestName(c.name), c.road) << c.name;
}

}  // namespace
