// A device changed on the device page comes back as new records: the record
// schemes and the remembered panes name the new ones, in memory and, saved,
// at the next start; an NVR's channels keep their names under the new DevId;
// another device's entries stay as they are; a deleted record leaves the schemes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/devices/dev_key_change.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme_store.h"
#include "core/stores/sur_status_store.h"
#include "core/text/fixed_text.h"
#include "tests/core/config_test_env.h"

namespace {

DevInfo Record(const char* devId, const char* devName, int type, int channel = 0) {
  DevInfo dev;
  CopyFixedText(dev.DevId, devId);
  CopyFixedText(dev.DevName, devName);
  dev.DevType = type;
  dev.CurNVRChannel = channel;
  return dev;
}

std::vector<std::pair<std::string, std::string>> Keys(const RecSchemeInfo& scheme) {
  std::vector<std::pair<std::string, std::string>> keys;
  for (const DevInfo& dev : scheme.lstDev) keys.emplace_back(FixedText(dev.DevId), FixedText(dev.DevName));
  return keys;
}

using Keys_ = std::vector<std::pair<std::string, std::string>>;

class DevKeyChangeTest : public ConfigTest {};

}  // namespace

// How each kind of device's keys read after the change.
TEST_F(DevKeyChangeTest, EachKeyOfTheDeviceReadsAsTheNewRecords) {
  struct Case {
    const char* what;
    std::vector<DevInfo> before, after;
    Keys_ asked, expected;
  };
  const std::vector<Case> cases = {
      {"a camera",
       {Record("Gate", "Gate", 1)},
       {Record("Back gate", "Back gate", 1)},
       {{"Gate", "Gate"}, {"Yard", "Yard"}},
       {{"Back gate", "Back gate"}, {"Yard", "Yard"}}},
      {"a video server's channels, in order",
       {Record("Hall", "Hall-Stream1", 0), Record("Hall", "Hall-Stream2", 0)},
       {Record("Lobby", "Lobby-Stream1", 0), Record("Lobby", "Lobby-Stream2", 0)},
       {{"Hall", "Hall-Stream2"}, {"Hall", "Hall-Stream1"}},
       {{"Lobby", "Lobby-Stream2"}, {"Lobby", "Lobby-Stream1"}}},
      {"an NVR: its own record paired, its channels keep their names",
       {Record("Store", "Store", 4, 0), Record("Store", "Channel-1", 4, 1), Record("Store", "Channel-2", 4, 2)},
       {Record("Shop", "Shop", 4, 0), Record("Shop", "Channel-1", 4, 1), Record("Shop", "Channel-2", 4, 2)},
       {{"Store", "Store"}, {"Store", "Channel-2"}, {"Shop2", "Channel-2"}},
       {{"Shop", "Shop"}, {"Shop", "Channel-2"}, {"Shop2", "Channel-2"}}},
      {"a video server made a camera: its first stream is the camera, the others go and keep their keys",
       {Record("Hall", "Hall-Stream1", 0), Record("Hall", "Hall-Stream2", 0)},
       {Record("Hall", "Hall", 1)},
       {{"Hall", "Hall-Stream1"}, {"Hall", "Hall-Stream2"}},
       {{"Hall", "Hall"}, {"Hall", "Hall-Stream2"}}},
  };
  for (const Case& c : cases) {
    const DevKeyChange change = MakeDevKeyChange(c.before, c.after);
    EXPECT_TRUE(change.ChangesKeys()) << c.what;
    Keys_ got;
    for (const auto& [id, name] : c.asked) got.push_back(change.Follow(id, name));
    EXPECT_EQ(got, c.expected) << c.what;
  }
  // A new address only: every key stays.
  EXPECT_FALSE(MakeDevKeyChange({Record("Gate", "Gate", 1)}, {Record("Gate", "Gate", 1)}).ChangesKeys());
}

// Which new record takes the place of which old one: the one rule that
// carries the unshown fields, the stores' keys and the former names.
TEST_F(DevKeyChangeTest, EachOldRecordIsPairedWithTheRecordThatTakesItsPlace) {
  const DevInfo camera = Record("Gate", "Gate", 1);
  const DevInfo nvr = Record("Store", "Store", 4, 0);
  const DevInfo ch1 = Record("Store", "Channel-1", 4, 1);
  const DevInfo ch2 = Record("Store", "Channel-2", 4, 2);
  const DevInfo s1 = Record("Hall", "Hall-Stream1", 0);
  const DevInfo s2 = Record("Hall", "Hall-Stream2", 0);
  struct Case {
    const char* what;
    std::vector<DevInfo> before, after;
    std::vector<int> partners;
  };
  const std::vector<Case> cases = {
      {"a camera renamed", {camera}, {Record("Porch", "Porch", 1)}, {0}},
      {"a camera made a video server: the first stream", {camera}, {s1, s2}, {0}},
      {"a video server made a camera: the others go", {s1, s2}, {camera}, {0, -1}},
      {"an NVR with its channels, listed in another order",
       {ch2, nvr, ch1},
       {Record("Shop", "Shop", 4, 0), Record("Shop", "Channel-1", 4, 1), Record("Shop", "Channel-2", 4, 2)},
       {2, 0, 1}},
      {"an NVR made a camera: its channels go", {nvr, ch1, ch2}, {camera}, {0, -1, -1}},
      {"an NVR that lost a channel",
       {nvr, ch1, ch2},
       {Record("Shop", "Shop", 4, 0), Record("Shop", "Channel-1", 4, 1)},
       {0, 1, -1}},
      {"nothing made", {camera}, {}, {-1}},
  };
  for (const Case& c : cases) EXPECT_EQ(PairChangedRecords(c.before, c.after), c.partners) << c.what;
}

// A renamed camera and a renamed NVR in two schemes, beside a camera that
// stays: the schemes name the new records (copies of them, so the recording
// thread records what it finds in the list), and so does the file, which a
// later start binds to the records again.
TEST_F(DevKeyChangeTest, SchemesAndRememberedPanesFollowAndSurviveARestart) {
  LoadRecInfo();  // the default file, which the save rewrites
  g_lstDevInfo = {Record("Gate", "Gate", 1), Record("Yard", "Yard", 1), Record("Store", "Store", 4, 0),
                  Record("Store", "Channel-1", 4, 1)};
  auto* defaults = new RecSchemeInfo;
  CopyFixedText(defaults->SchemeName, "Default Strategy");
  auto* own = new RecSchemeInfo;
  CopyFixedText(own->SchemeName, "Night");
  for (const DevInfo& dev : g_lstDevInfo) {
    if (dev.CurNVRChannel == 0 && dev.DevType == 4) continue;
    defaults->lstDev.push_back(dev);
  }
  own->lstDev.push_back(g_lstDevInfo.front());
  g_lstRecSchemeInfo = {defaults, own};
  SurStatus pane;
  CopyFixedText(pane.DevId, "Gate");
  CopyFixedText(pane.DevName, "Gate");
  SurStatus channelPane = pane;
  CopyFixedText(channelPane.DevId, "Store");
  CopyFixedText(channelPane.DevName, "Channel-1");
  channelPane.WndNo = 1;
  g_lstSurStatus = {pane, channelPane};

  // The camera: its record replaced in the list as the Modify does.
  const std::vector<DevInfo> gate = {g_lstDevInfo.front()};
  g_lstDevInfo.pop_front();
  g_lstDevInfo.push_back(Record("Back gate", "Back gate", 1));
  g_lstDevInfo.back().VideoPort = 8554;
  EXPECT_EQ(FollowKeyInRecSchemes(MakeDevKeyChange(gate, {g_lstDevInfo.back()})), 2);
  // The NVR: its channel keeps its place; its record comes after it (the NVR reports it).
  const std::vector<DevInfo> store = {*FindDevInfo("Store", "Store"), *FindDevInfo("Channel-1", "Store")};
  g_lstDevInfo.remove_if([](const DevInfo& dev) { return FixedTextView(dev.DevId) == "Store"; });
  g_lstDevInfo.push_back(Record("Shop", "Shop", 4, 0));
  const DevKeyChange shop = MakeDevKeyChange(store, {g_lstDevInfo.back(), Record("Shop", "Channel-1", 4, 1)});
  EXPECT_EQ(FollowKeyInRecSchemes(shop), 1);
  EXPECT_EQ(FollowKeyInSurStatus(shop), 1);
  EXPECT_EQ(FollowKeyInSurStatus(MakeDevKeyChange(gate, {Record("Back gate", "Back gate", 1)})), 1);

  EXPECT_EQ(Keys(*defaults), (Keys_{{"Back gate", "Back gate"}, {"Yard", "Yard"}, {"Shop", "Channel-1"}}));
  EXPECT_EQ(Keys(*own), (Keys_{{"Back gate", "Back gate"}}));
  EXPECT_EQ(defaults->lstDev.front().VideoPort, 8554) << "a copy of the new record";
  EXPECT_STREQ(g_lstSurStatus.front().DevId, "Back gate");
  EXPECT_STREQ(g_lstSurStatus.front().DevName, "Back gate");
  EXPECT_STREQ(g_lstSurStatus.back().DevId, "Shop");
  EXPECT_STREQ(g_lstSurStatus.back().DevName, "Channel-1");

  // Saved and read at the next start, once the NVR reported its channel.
  ASSERT_TRUE(SaveRecInfo());
  const std::string file = ReadBytes(ConfigFile("RecInfo.xml"));
  EXPECT_EQ(file.find("\"Gate\""), std::string::npos) << file;
  EXPECT_NE(file.find("<DevName DevId=\"Shop\">Channel-1</DevName>"), std::string::npos) << file;
  FreeRecSchemeList();
  g_lstDevInfo.push_back(Record("Shop", "Channel-1", 4, 1));
  LoadRecInfo();
  ASSERT_EQ(g_lstRecSchemeInfo.size(), 2u);
  EXPECT_EQ(Keys(*g_lstRecSchemeInfo.front()),
            (Keys_{{"Back gate", "Back gate"}, {"Yard", "Yard"}, {"Shop", "Channel-1"}}));
  EXPECT_EQ(Keys(*g_lstRecSchemeInfo.back()), (Keys_{{"Back gate", "Back gate"}}));

  // Deleted: the camera leaves both schemes; the others stay.
  EXPECT_EQ(ForgetInRecSchemes("Back gate", "Back gate"), 2);
  EXPECT_EQ(Keys(*g_lstRecSchemeInfo.front()), (Keys_{{"Yard", "Yard"}, {"Shop", "Channel-1"}}));
  EXPECT_TRUE(g_lstRecSchemeInfo.back()->lstDev.empty());
}
