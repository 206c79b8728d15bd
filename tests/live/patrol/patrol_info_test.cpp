// "PatrolInfo.xml": the default file, a file written by hand, saving one plan
// in place of the old one, and the plan names of the grids' panes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/text/fixed_text.h"
#include "live/patrol/patrol_info.h"
#include "live/patrol/patrol_keys.h"
#include "tests/live/live_config_env.h"

namespace {

class PatrolInfoTest : public LiveConfigTest {};

PatrolPoint PanePoint(const char* key, const char* stay) {
  PatrolPoint point;
  std::strcpy(point.DevName1, key);
  std::strcpy(point.StayTime, stay);
  return point;
}

}  // namespace

TEST_F(PatrolInfoTest, MissingFileGetsTheDefaultBlock) {
  std::vector<PatrolPlan> plans(1);
  EXPECT_EQ(LoadPatrolInfo(plans), -1);
  EXPECT_TRUE(plans.empty());
  std::string expected = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<PatrolList>\n</PatrolList>";
  expected.resize(2048, '\0');
  EXPECT_EQ(ReadBytes(ConfigFile("PatrolInfo.xml")), expected);
  EXPECT_EQ(LoadPatrolInfo(plans), 0);
  EXPECT_TRUE(plans.empty());
}

TEST_F(PatrolInfoTest, FileWrittenByHandLoadsInFileOrder) {
  InstallPatrolFixture();
  std::vector<PatrolPlan> plans;
  ASSERT_EQ(LoadPatrolInfo(plans), 0);
  ASSERT_EQ(plans.size(), 3u);

  EXPECT_STREQ(plans[0].DecodeName, "Player-3");
  ASSERT_EQ(plans[0].points.size(), 2u);
  EXPECT_EQ(FixedText(plans[0].points[0].DevName1), Gbk("大门"));
  EXPECT_STREQ(plans[0].points[0].StayTime, "15");
  EXPECT_STREQ(plans[0].points[1].DevName1, "192.168.1.20:Cam-02");
  EXPECT_STREQ(plans[0].points[1].DispMode, "");

  EXPECT_EQ(FixedText(plans[1].DecodeName), Gbk("解码器1"));
  ASSERT_EQ(plans[1].points.size(), 1u);
  const PatrolPoint& four = plans[1].points[0];
  EXPECT_STREQ(four.DispMode, "1");
  EXPECT_STREQ(four.StayTime, "20");
  EXPECT_STREQ(four.DevName1, "a");
  EXPECT_STREQ(four.DevName2, "b");
  EXPECT_STREQ(four.DevName3, "c");
  EXPECT_STREQ(four.DevName4, "d");

  EXPECT_STREQ(plans[2].DecodeName, "PlayerEx1-64");
  EXPECT_TRUE(plans[2].points.empty());
}

TEST_F(PatrolInfoTest, SavingAPlanReplacesItAndKeepsTheOthers) {
  InstallPatrolFixture();
  std::vector<PatrolPlan> plans;
  ASSERT_EQ(LoadPatrolInfo(plans), 0);

  AddDevice("Back", "后门", 1, 1);
  PatrolPlan plan;
  std::strcpy(plan.DecodeName, "Player-3");
  plan.points.push_back(PanePoint(Gbk("后门").c_str(), "30"));
  ASSERT_EQ(SavePatrolPlan(plans, plan), 0);
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_STREQ(plans.back().DecodeName, "Player-3");  // removed and appended

  const std::string saved = ReadBytes(ConfigFile("PatrolInfo.xml"));
  EXPECT_NE(saved.find("<Point>\n            <StayTime>30</StayTime>\n            <DevName1>" + Gbk("后门") +
                       "</DevName1>\n            <DispMode></DispMode>\n            <DevName2></DevName2>\n"
                       "            <DevName3></DevName3>\n            <DevName4></DevName4>\n"
                       "        </Point>"),
            std::string::npos);
  EXPECT_NE(saved.find("<Other />"), std::string::npos);  // what the page does not own stays

  std::vector<PatrolPlan> reloaded;
  ASSERT_EQ(LoadPatrolInfo(reloaded), 0);
  ASSERT_EQ(reloaded.size(), plans.size());
  for (size_t i = 0; i < plans.size(); ++i) {
    EXPECT_STREQ(reloaded[i].DecodeName, plans[i].DecodeName);
    ASSERT_EQ(reloaded[i].points.size(), plans[i].points.size());
    for (size_t k = 0; k < plans[i].points.size(); ++k) {
      EXPECT_EQ(std::memcmp(&reloaded[i].points[k], &plans[i].points[k], sizeof(PatrolPoint)), 0);
    }
  }
}

TEST_F(PatrolInfoTest, APlanWithoutRowsKeepsOnlyItsName) {
  std::vector<PatrolPlan> plans;
  LoadPatrolInfo(plans);  // writes the default file
  PatrolPlan plan;
  std::strcpy(plan.DecodeName, "PlayerEx2-7");
  ASSERT_EQ(SavePatrolPlan(plans, plan), 0);
  const std::string saved = ReadBytes(ConfigFile("PatrolInfo.xml"));
  EXPECT_NE(saved.find("<Patrol>\n        <DecodeName>PlayerEx2-7</DecodeName>\n    </Patrol>"), std::string::npos);
  ASSERT_EQ(LoadPatrolInfo(plans), 0);
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_TRUE(plans[0].points.empty());
}

TEST_F(PatrolInfoTest, SaveWithoutALoadableFileWritesNothing) {
  std::vector<PatrolPlan> plans;
  PatrolPlan plan;
  std::strcpy(plan.DecodeName, "Player-1");
  plan.points.push_back(PanePoint("cam", "10"));
  EXPECT_EQ(SavePatrolPlan(plans, plan), -1);
  EXPECT_FALSE(std::filesystem::exists(ConfigFile("PatrolInfo.xml")));

  WriteBytes(ConfigFile("PatrolInfo.xml"), "<PatrolList><Patrol>");  // unreadable: left as it is
  EXPECT_EQ(SavePatrolPlan(plans, plan), -1);
  EXPECT_EQ(ReadBytes(ConfigFile("PatrolInfo.xml")), "<PatrolList><Patrol>");
  EXPECT_EQ(plans.size(), 1u);  // the page's list holds the plan all the same
}

// A device renamed (or an NVR channel's address changed): the points that
// name it, and a decoder's plan, follow it in the list and in the file, and
// nothing else changes: a pane's point is matched by its key in DevName1
// only, a decoder's point by the name in any of its four, a plan by its name
// only when the device is a decoder.
TEST_F(PatrolInfoTest, ARenamedDeviceIsFollowedByThePointsAndPlansThatNameIt) {
  InstallPatrolFixture();
  std::vector<PatrolPlan> plans;
  ASSERT_EQ(LoadPatrolInfo(plans), 0);
  const std::string decoder = Gbk("解码器1");
  struct Case {
    const char* what;
    PatrolRename rename;
    // Where the new text stands afterwards: plan, point (-1: the plan's name), field (1..4).
    int plan, point, field;
    std::string expected;
  } cases[] = {
      {"a camera of a pane's point", {Gbk("大门"), Gbk("正门"), Gbk("大门"), Gbk("正门"), false}, 0, 0, 1, Gbk("正门")},
      {"an NVR channel moved",
       {"192.168.1.20:Cam-02", "192.168.1.30:Cam-02", "Cam-02", "Cam-02", false},
       0,
       1,
       1,
       "192.168.1.30:Cam-02"},
      {"a camera of a decoder's point", {"c", "Court", "c", "Court", false}, 1, 0, 3, "Court"},
      {"a camera named like a plan", {"Player-3", "Pool", "Player-3", "Pool", false}, 0, -1, 0, "Player-3"},
      {"a decoder", {decoder, "Wall", decoder, "Wall", true}, 1, -1, 0, "Wall"},
      {"a name no plan holds", {"zz", "yy", "zz", "yy", true}, 2, -1, 0, "PlayerEx1-64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = ReadBytes(ConfigFile("PatrolInfo.xml"));
    // The device renamed in the list as the device page renames it (a plan
    // read forgets a name no device has).
    for (DevInfo& dev : g_lstDevInfo) {
      if (FixedTextView(dev.DevName) != c.rename.oldName || LocalDeviceKey(dev) != c.rename.oldKey) continue;
      CopyFixedText(dev.DevName, c.rename.newName.c_str());
      const size_t colon = c.rename.newKey.find(':');
      if (colon != std::string::npos) CopyFixedText(dev.IPAddr, c.rename.newKey.substr(0, colon).c_str());
    }
    EXPECT_EQ(RenamePatrolDevice(plans, c.rename), 0);
    std::vector<PatrolPlan> reloaded;
    ASSERT_EQ(LoadPatrolInfo(reloaded), 0);
    for (const std::vector<PatrolPlan>* list : {&plans, &reloaded}) {
      ASSERT_EQ(list->size(), 3u);
      const PatrolPlan& plan = (*list)[static_cast<size_t>(c.plan)];
      if (c.point < 0) {
        EXPECT_EQ(FixedText(plan.DecodeName), c.expected);
        continue;
      }
      const PatrolPoint& point = plan.points.at(static_cast<size_t>(c.point));
      const char* fields[] = {point.DevName1, point.DevName2, point.DevName3, point.DevName4};
      EXPECT_EQ(std::string(fields[c.field - 1]), c.expected);
    }
    if (c.expected == "Player-3" || c.expected == "PlayerEx1-64") {
      EXPECT_EQ(ReadBytes(ConfigFile("PatrolInfo.xml")), before) << "nothing to change: the file stays as it is";
    }
  }
  // The other fields and what the page does not own stay.
  const std::string saved = ReadBytes(ConfigFile("PatrolInfo.xml"));
  EXPECT_NE(saved.find("<Note>not a field</Note>"), std::string::npos);
  EXPECT_NE(saved.find("<Other />"), std::string::npos);
  EXPECT_NE(saved.find("<DevName4>d</DevName4>"), std::string::npos);
  EXPECT_STREQ(plans[1].points[0].DevName2, "b");

  // A file that cannot be written: the list follows all the same.
  std::filesystem::remove(ConfigFile("PatrolInfo.xml"));
  EXPECT_EQ(RenamePatrolDevice(plans, {"a", "Arch", "a", "Arch", false}), -1);
  EXPECT_STREQ(plans[1].points[0].DevName1, "Arch");
}

TEST(PatrolPlanName, SplitsAtTheFirstDash) {
  struct Case {
    const char* name;
    const char* prefix;
    int pane;
    bool matches;
  } cases[] = {
      {"Player-1", "Player", 1, true},     {"Player-64", "Player", 64, true},     {"Player-1", "Player", 2, false},
      {"PlayerEx1-1", "Player", 1, false}, {"PlayerEx1-1", "PlayerEx1", 1, true}, {"Player1", "Player", 1, false},
      {"Player-", "Player", 0, false},     {"Decoder-A-1", "Decoder", 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PatrolPlanIsForPane(c.name, c.prefix, c.pane), c.matches) << c.name << " " << c.pane;
  }
  EXPECT_EQ(PatrolPlanPrefix(0), "Player");
  EXPECT_EQ(PatrolPlanPrefix(1), "PlayerEx1");
  EXPECT_EQ(PatrolPlanPrefix(3), "PlayerEx3");
  EXPECT_EQ(PatrolPlanName("PlayerEx2", 12), "PlayerEx2-12");
}
