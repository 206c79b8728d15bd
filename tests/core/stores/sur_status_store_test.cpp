/*
 * Tests for the store that keeps each user's open panes (g_lstSurStatus) and each monitor's grid
 * layout (g_mapDispMode) in Recover.xml. Loading takes only the entries of the user named in
 * g_szCurUser, and takes a pane only while its device is in g_lstDevInfo. Saving replaces all of
 * that user's entries and keeps every other user's. A missing file is created with one default
 * DispStatus for admin.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/sur_status_store.h"
#include "core/text/fixed_text.h"
#include "tests/core/config_test_env.h"

namespace {

class SurStatusStoreTest : public ConfigTest {};

}  // namespace

TEST_F(SurStatusStoreTest, MissingFileGetsTheDefault) {
  LoadRecoverInfo();
  std::string expected =
      "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecoverInfo>\n"
      "\t<DispStatus UserName=\"admin\" DispMode=\"4\" />\n</RecoverInfo>";
  // The default is padded with zeros to 2048 bytes.
  expected.resize(2048, '\0');
  EXPECT_EQ(ReadBytes(ConfigFile("Recover.xml")), expected);
  EXPECT_TRUE(g_lstSurStatus.empty());
}

TEST_F(SurStatusStoreTest, EachUserKeepsTheirOwnPanes) {
  InstallFixture("recover.xml", "Recover.xml");
  // The devices the panes show (a pane of a device no longer there is forgotten).
  for (const auto& [id, name] :
       {std::pair<const char*, std::string>{"NVR-A", Gbk("大门")}, {"", Gbk("侧门")}, {"X", Gbk("后门")}}) {
    DevInfo dev;
    CopyFixedText(dev.DevId, id);
    CopyFixedText(dev.DevName, name.c_str());
    g_lstDevInfo.push_back(dev);
  }
  // The current user selects which entries LoadRecoverInfo takes from the file.
  std::strcpy(g_szCurUser, "admin");
  LoadRecoverInfo();
  ASSERT_EQ(g_lstSurStatus.size(), 2u);
  const SurStatus& first = g_lstSurStatus.front();
  EXPECT_STREQ(first.DevId, "NVR-A");
  EXPECT_EQ(FixedText(first.DevName), Gbk("大门"));
  EXPECT_EQ(first.WndNo, 3);
  EXPECT_EQ(first.MonitorNum, 1);
  EXPECT_EQ(first.DispMode, 9);
  const SurStatus& second = g_lstSurStatus.back();  // missing attributes read as "" or 0
  EXPECT_STREQ(second.DevId, "");
  EXPECT_EQ(second.WndNo, 5);
  EXPECT_EQ(second.DispMode, 0);

  // Dropping one pane and changing the other's WndNo shows that the save writes the list in
  // memory, not what was read.
  g_lstSurStatus.pop_back();
  g_lstSurStatus.front().WndNo = 11;
  SaveRecoverInfo();
  const std::string saved = ReadBytes(ConfigFile("Recover.xml"));
  EXPECT_EQ(saved.find("DispStatus"), std::string::npos);  // admin's entries are all replaced
  // Another user's pane is written back unchanged, under the element name SurStauts, which this
  // check matches byte for byte.
  EXPECT_NE(saved.find("<SurStauts UserName=\"" + Gbk("张三") + "\" DevId=\"X\" DevName=\"" + Gbk("后门") +
                       "\" WndNo=\"0\" MonitorNum=\"0\" DispMode=\"4\" />"),
            std::string::npos);
  EXPECT_NE(saved.find("<SurStauts UserName=\"admin\" DevId=\"NVR-A\" DevName=\"" + Gbk("大门") +
                       "\" WndNo=\"11\" MonitorNum=\"1\" DispMode=\"9\" />"),
            std::string::npos);

  g_lstSurStatus.clear();
  // Switched to the other user, the same file yields only that user's one pane.
  std::strcpy(g_szCurUser, Gbk("张三").c_str());
  LoadRecoverInfo();
  ASSERT_EQ(g_lstSurStatus.size(), 1u);
  EXPECT_EQ(FixedText(g_lstSurStatus.front().DevName), Gbk("后门"));
}

TEST_F(SurStatusStoreTest, SaveWithoutAFileWritesNothing) {
  g_lstSurStatus.emplace_back();
  SaveRecoverInfo();
  EXPECT_FALSE(std::filesystem::exists(ConfigFile("Recover.xml")));
}

// The layout of each monitor's grid is kept beside the panes, per user; a
// DispStatus that names no monitor (the default file's) stands for none.
TEST_F(SurStatusStoreTest, EachMonitorsLayoutIsKeptPerUser) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecoverInfo>\n"
      "\t<DispStatus UserName=\"admin\" DispMode=\"4\" />\n"
      "\t<DispStatus UserName=\"guard\" DispMode=\"16\" MonitorNum=\"0\" />\n"
      "\t<DispStatus UserName=\"admin\" DispMode=\"6\" MonitorNum=\"2\" />\n"
      "\t<DispStatus UserName=\"admin\" DispMode=\"8\" MonitorNum=\"-1\" />\n"
      "</RecoverInfo>";
  WriteBytes(ConfigFile("Recover.xml"), xml);
  std::strcpy(g_szCurUser, "admin");
  // Loading must replace the map rather than merge into it, so this stale monitor 5 entry has to
  // vanish.
  g_mapDispMode[5] = 25;  // what an earlier login read goes
  LoadRecoverInfo();
  // Of admin's three DispStatus entries only MonitorNum 2 survives. The one with no MonitorNum and
  // the one with -1 are dropped, and guard's entry belongs to another user.
  EXPECT_EQ(g_mapDispMode, (std::map<int, int>{{2, 6}}));

  // A layout for monitor 0 is added, to be written as a DispStatus with MonitorNum 0.
  g_mapDispMode[0] = 1;
  ASSERT_TRUE(SaveRecoverInfo());
  const std::string saved = ReadBytes(ConfigFile("Recover.xml"));
  EXPECT_NE(saved.find("<DispStatus UserName=\"admin\" DispMode=\"1\" MonitorNum=\"0\" />"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("<DispStatus UserName=\"admin\" DispMode=\"6\" MonitorNum=\"2\" />"), std::string::npos);
  EXPECT_NE(saved.find("<DispStatus UserName=\"guard\" DispMode=\"16\" MonitorNum=\"0\" />"), std::string::npos);
  EXPECT_EQ(saved.find("DispMode=\"4\""), std::string::npos) << "admin's entries are all replaced";

  std::strcpy(g_szCurUser, "guard");
  LoadRecoverInfo();
  // guard's monitor 0 layout is read, and admin's monitor 0 and 2 entries are gone from the map.
  EXPECT_EQ(g_mapDispMode, (std::map<int, int>{{0, 16}}));
}
