// The keys a device record had before a rename: noted with each change, kept
// through renames one after another and back, forgotten with the record, kept
// beside the records in "DevInfo.xml" and read again at the next start; and a
// store's key of a renamed device found again (only when one record had it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dev_info_store.h"
#include "core/dev_info_store_testing.h"
#include "core/dev_key_change.h"
#include "core/fixed_text.h"
#include "core/former_names.h"
#include "tests/core/config_test_env.h"

namespace {

DevInfo Record(const char* devId, const char* devName, int type = 1, int channel = 0) {
  DevInfo dev;
  CopyFixedText(dev.DevId, devId);
  CopyFixedText(dev.DevName, devName);
  CopyFixedText(dev.GroupName, "Default");
  dev.DevType = type;
  dev.CurNVRChannel = channel;
  dev.NVRChannels = type == 4 ? 1 : 0;
  return dev;
}

// Replaces the records of `before` by `after` in the list and notes the change at `when`.
void Change(const std::vector<DevInfo>& before, const std::vector<DevInfo>& after, int64_t when) {
  g_lstDevInfo.remove_if([&](const DevInfo& dev) { return FixedTextView(dev.DevId) == FixedTextView(before.front().DevId); });
  g_lstDevInfo.insert(g_lstDevInfo.end(), after.begin(), after.end());
  NoteKeyChange(MakeDevKeyChange(before, after), when);
}

class FormerNamesTest : public ConfigTest {};

}  // namespace

TEST_F(FormerNamesTest, EachRecordKeepsTheKeysItHadUntilItGoes) {
  g_lstDevInfo = {Record("Gate", "Gate"), Record("Store", "Store", 4), Record("Store", "Channel-1", 4, 1)};
  Change({Record("Gate", "Gate")}, {Record("Porch", "Porch")}, 100);
  Change({Record("Porch", "Porch")}, {Record("Back porch", "Back porch")}, 200);
  // An NVR: its own record and its channel, under the new DevId.
  Change({Record("Store", "Store", 4), Record("Store", "Channel-1", 4, 1)},
         {Record("Shop", "Shop", 4), Record("Shop", "Channel-1", 4, 1)}, 300);
  EXPECT_EQ(FormerKeysOf("Back porch", "Back porch"),
            (std::vector<FormerKey>{{"Porch", "Porch", 200}, {"Gate", "Gate", 100}}));
  EXPECT_EQ(FormerKeysOf("Shop", "Channel-1"), (std::vector<FormerKey>{{"Store", "Channel-1", 300}}));
  EXPECT_TRUE(FormerKeysOf("Porch", "Porch").empty()) << "a key of no record";

  // A store's key of the renamed record finds the record as it is now.
  EXPECT_EQ(CurrentKeyOf("Gate", "Gate"), DevKey("Back porch", "Back porch"));
  EXPECT_EQ(CurrentKeyOf("Store", "Channel-1"), DevKey("Shop", "Channel-1"));
  EXPECT_EQ(CurrentNameOf("Porch"), "Back porch");
  EXPECT_FALSE(CurrentKeyOf("Back porch", "Back porch")) << "the key of a record now";
  EXPECT_FALSE(CurrentKeyOf("Yard", "Yard")) << "no record ever had it";
  EXPECT_FALSE(CurrentNameOf("Channel-1")) << "a record has that name now";

  // Renamed back: the name it has again is no former one; a new device takes a former name.
  Change({Record("Back porch", "Back porch")}, {Record("Gate", "Gate")}, 400);
  EXPECT_EQ(FormerKeysOf("Gate", "Gate"),
            (std::vector<FormerKey>{{"Back porch", "Back porch", 400}, {"Porch", "Porch", 200}}));
  g_lstDevInfo.push_back(Record("Porch", "Porch"));
  EXPECT_FALSE(CurrentKeyOf("Porch", "Porch")) << "the new device's";

  // Two records that had one name: a store that names it by that name alone means neither.
  g_lstDevInfo.push_back(Record("Dock", "Dock"));
  Change({Record("Dock", "Dock")}, {Record("Quay", "Quay")}, 500);
  g_lstDevInfo.push_back(Record("Dock", "Dock"));
  Change({Record("Dock", "Dock")}, {Record("Pier", "Pier")}, 600);
  EXPECT_FALSE(CurrentNameOf("Dock"));

  // A video server made a camera: the streams that went take theirs with them.
  g_lstDevInfo.push_back(Record("Hall", "Hall-Stream1", 0));
  g_lstDevInfo.push_back(Record("Hall", "Hall-Stream2", 0));
  Change({Record("Hall", "Hall-Stream1", 0), Record("Hall", "Hall-Stream2", 0)}, {Record("Lobby", "Lobby")}, 700);
  EXPECT_EQ(FormerKeysOf("Lobby", "Lobby"), (std::vector<FormerKey>{{"Hall", "Hall-Stream1", 700}}));
  EXPECT_FALSE(CurrentKeyOf("Hall", "Hall-Stream2"));
  EXPECT_TRUE(WentInAChange("Hall", "Hall-Stream2")) << "what still names it names nothing";
  EXPECT_TRUE(NameWentInAChange("Hall-Stream2"));
  EXPECT_FALSE(WentInAChange("Hall", "Hall-Stream1")) << "renamed, not gone";
  EXPECT_FALSE(NameWentInAChange("Lobby"));

  // Deleted: what it had goes with it.
  ForgetFormerKeys("Gate", "Gate");
  EXPECT_TRUE(FormerKeysOf("Gate", "Gate").empty());
  EXPECT_FALSE(CurrentKeyOf("Back porch", "Back porch"));
}

// Kept beside the records in "DevInfo.xml" (the records' own elements as they
// were), read at the next start by either reader; what a record that is not
// listed had is not written.
TEST_F(FormerNamesTest, TheyAreKeptBesideTheRecordsInTheDeviceFile) {
  ASSERT_NE(LoadDevInfo(), 0);  // the default document
  g_lstDevInfo = {Record("Gate", "Gate"), Record("Yard", "Yard")};
  ASSERT_TRUE(SaveDevInfo());
  const std::string plain = ReadBytes(ConfigFile("DevInfo.xml"));
  EXPECT_EQ(plain.find("FormerName"), std::string::npos) << "no list while no device was renamed";

  Change({Record("Gate", "Gate")}, {Record("Porch", "Porch")}, 1767225600);
  Change({Record("Yard", "Yard")}, {Record("Garden", "Garden")}, 1767225700);
  g_lstDevInfo.remove_if([](const DevInfo& dev) { return FixedTextView(dev.DevId) == "Garden"; });  // gone unsaid
  ASSERT_TRUE(SaveDevInfo());
  const std::string saved = ReadBytes(ConfigFile("DevInfo.xml"));
  EXPECT_NE(saved.find("<FormerNameList>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<FormerDevName>Gate</FormerDevName>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<Until>1767225600</Until>"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Yard"), std::string::npos) << "no record has what the garden had:\n" << saved;

  for (bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "read from its text" : "parsed whole");
    SetDevInfoQuickReadForTest(quick);
    ClearFormerNames();
    g_lstDevInfo.clear();
    ASSERT_EQ(LoadDevInfo(), 0);
    EXPECT_EQ(FormerKeysOf("Porch", "Porch"), (std::vector<FormerKey>{{"Gate", "Gate", 1767225600}}));
    EXPECT_EQ(CurrentKeyOf("Gate", "Gate"), DevKey("Porch", "Porch"));
  }
  SetDevInfoQuickReadForTest(true);

  // A file whose list names records it does not hold (edited by hand) keeps
  // only what its records had.
  std::string edited = saved;
  edited.replace(edited.find("<DevId>Porch</DevId>\n"), 21, "<DevId>Elsewhere</DevId>\n");
  WriteBytes(ConfigFile("DevInfo.xml"), edited);
  ASSERT_EQ(LoadDevInfo(), 0);
  EXPECT_TRUE(FormerKeysOf("Porch", "Porch").empty());
  EXPECT_FALSE(CurrentKeyOf("Gate", "Gate"));
}
