// The keys a device record had before a rename: noted with each change, kept
// through renames one after another and back, forgotten with the record, kept
// beside the records in "DevInfo.xml" and read again at the next start; and a
// store's key of a renamed device found again (only when one record had it).
// The moments a record took a name another had, in their order; the keys of
// earlier runs checked and dropped; entries that cannot be read.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "core/devices/dev_key_change.h"
#include "core/devices/former_names.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/dev_info_store_testing.h"
#include "core/text/fixed_text.h"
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
  g_lstDevInfo.remove_if(
      [&](const DevInfo& dev) { return FixedTextView(dev.DevId) == FixedTextView(before.front().DevId); });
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

// A record that takes a name another record had is noted with the moment; each
// moment keeps its place in the order of the moments, in the file too.
TEST_F(FormerNamesTest, ANameTakenFromAnotherRecordIsNotedWithItsMomentAndOrder) {
  ASSERT_NE(LoadDevInfo(), 0);  // the default document
  g_lstDevInfo = {Record("Gate", "Gate"), Record("Yard", "Yard")};
  Change({Record("Gate", "Gate")}, {Record("Porch", "Porch")}, 1000);
  g_lstDevInfo.push_back(Record("Gate", "Gate"));
  NoteKeyTaken("Gate", "Gate", 2000);
  NoteKeyTaken("Lane", "Lane", 2100);  // no record had it: nothing to note
  const std::vector<KeySpan> noted = {{{"Porch", "Porch"}, {"Gate", "Gate"}, std::nullopt, KeyMoment{1000, 1}},
                                      {{"Gate", "Gate"}, {"Gate", "Gate"}, KeyMoment{2000, 2}, std::nullopt}};
  EXPECT_EQ(KeySpans(), noted);

  // Kept beside the records and read back as they were, order and all.
  ASSERT_TRUE(SaveDevInfo());
  const std::string saved = ReadBytes(ConfigFile("DevInfo.xml"));
  EXPECT_NE(saved.find("<NameTaken>"), std::string::npos) << saved;
  ClearFormerNames();
  ASSERT_EQ(LoadDevInfo(), 0);
  EXPECT_EQ(KeySpans(), noted);

  // The new gate renamed in its turn: the time it had the name goes with the key.
  Change({Record("Gate", "Gate")}, {Record("Lane", "Lane")}, 900);  // the clock was set back meanwhile
  EXPECT_EQ(KeySpans(),
            (std::vector<KeySpan>{{{"Porch", "Porch"}, {"Gate", "Gate"}, std::nullopt, KeyMoment{1000, 1}},
                                  {{"Lane", "Lane"}, {"Gate", "Gate"}, KeyMoment{2000, 2}, KeyMoment{900, 3}}}));
  // The first camera deleted: the second's time under the name needs no bound
  // from it any more, but stays what it was.
  ForgetFormerKeys("Porch", "Porch");
  EXPECT_EQ(KeySpans(),
            (std::vector<KeySpan>{{{"Lane", "Lane"}, {"Gate", "Gate"}, KeyMoment{2000, 2}, KeyMoment{900, 3}}}));

  // A list written before the moments were ordered: its file order is their order.
  g_lstDevInfo = {Record("Porch", "Porch"), Record("Yard", "Yard")};
  const std::string old =
      "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevInfo>\n<DevList />\n<GroupList />\n<FormerNameList>\n"
      "<FormerName><DevId>Porch</DevId><DevName>Porch</DevName><FormerDevId>Gate</FormerDevId>"
      "<FormerDevName>Gate</FormerDevName><Until>1000</Until></FormerName>\n"
      "<FormerName><DevId>Yard</DevId><DevName>Yard</DevName><FormerDevId>Back</FormerDevId>"
      "<FormerDevName>Back</FormerDevName><Until>900</Until></FormerName>\n</FormerNameList>\n</DevInfo>\n";
  TiXmlDocument doc;
  doc.Parse(old.c_str());
  ReadFormerNames(doc.RootElement()->FirstChildElement("FormerNameList"), {{"Porch", "Porch"}, {"Yard", "Yard"}});
  EXPECT_EQ(KeySpans(), (std::vector<KeySpan>{{{"Porch", "Porch"}, {"Gate", "Gate"}, std::nullopt, KeyMoment{1000, 1}},
                                              {{"Yard", "Yard"}, {"Back", "Back"}, std::nullopt, KeyMoment{900, 2}}}));
}

// Only former keys noted before this run are checked for what is left of their
// time (every store has been read since, and followed them); those found
// empty go, with the moments of taking that no longer bound anything.
TEST_F(FormerNamesTest, OnlyKeysOfEarlierRunsAreCheckedAndThoseFoundEmptyGo) {
  ASSERT_NE(LoadDevInfo(), 0);
  g_lstDevInfo = {Record("Gate", "Gate"), Record("Hall", "Hall-Stream1", 0), Record("Hall", "Hall-Stream2", 0)};
  Change({Record("Gate", "Gate")}, {Record("Porch", "Porch")}, 1000);
  Change({Record("Hall", "Hall-Stream1", 0), Record("Hall", "Hall-Stream2", 0)}, {Record("Lobby", "Lobby")}, 1100);
  g_lstDevInfo.push_back(Record("Gate", "Gate"));
  NoteKeyTaken("Gate", "Gate", 2000);
  EXPECT_TRUE(FormerKeysToCheck().empty()) << "noted in this run: stores may still name them";
  ASSERT_TRUE(SaveDevInfo());
  ClearFormerNames();
  ASSERT_EQ(LoadDevInfo(), 0);  // the next run
  const std::vector<FormerKeyCheck> checks = FormerKeysToCheck();
  ASSERT_EQ(checks, (std::vector<FormerKeyCheck>{{{"Porch", "Porch"}, {"Gate", "Gate", 1000}, INT64_MIN},
                                                 {{"Lobby", "Lobby"}, {"Hall", "Hall-Stream1", 1100}, INT64_MIN}}));
  ASSERT_TRUE(WentInAChange("Hall", "Hall-Stream2"));

  // The porch's time under "Gate" holds nothing: it goes, and with it the
  // new gate's moment; the stream that went is forgotten (every store was read).
  EXPECT_EQ(DropFormerKeys({checks.front()}), 2u);
  EXPECT_EQ(KeySpans(),
            (std::vector<KeySpan>{{{"Lobby", "Lobby"}, {"Hall", "Hall-Stream1"}, std::nullopt, KeyMoment{1100, 2}}}));
  EXPECT_FALSE(WentInAChange("Hall", "Hall-Stream2"));
  // A key changed since it was checked is not dropped.
  Change({Record("Lobby", "Lobby")}, {Record("Foyer", "Foyer")}, 1200);
  EXPECT_EQ(DropFormerKeys({checks.back()}), 0u);
  EXPECT_EQ(FormerKeysOf("Foyer", "Foyer"),
            (std::vector<FormerKey>{{"Lobby", "Lobby", 1200}, {"Hall", "Hall-Stream1", 1100}}));
}

// The list is not needed to read the devices: an entry of it that cannot be
// read costs only itself (logged), whether it breaks the XML of the whole file
// or only has a value that is no number; the file as it was is kept aside.
TEST_F(FormerNamesTest, AnEntryThatCannotBeReadCostsOnlyItself) {
  ASSERT_NE(LoadDevInfo(), 0);
  g_lstDevInfo = {Record("Porch", "Porch"), Record("Yard", "Yard")};
  Change({Record("Yard", "Yard")}, {Record("Garden", "Garden")}, 500);
  g_lstDevInfo = {Record("Porch", "Porch"), Record("Garden", "Garden")};
  ASSERT_TRUE(SaveDevInfo());
  const std::string good = ReadBytes(ConfigFile("DevInfo.xml"));
  const size_t list = good.find("<FormerNameList>");
  ASSERT_NE(list, std::string::npos);
  const std::string entry =
      "<FormerName><DevId>Porch</DevId><DevName>Porch</DevName><FormerDevId>Gate</FormerDevId>"
      "<FormerDevName>Gate</FormerDevName><Until>1000</Until><UntilSeq>7</UntilSeq></FormerName>";
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "<a>";
  struct Damage {
    const char* what;
    std::string list;
    size_t leftOut;
  };
  const std::string open = "<FormerNameList>\n";
  const std::vector<Damage> damages = {
      {"an entry cut short inside", open + "<FormerName><DevId>Porch</DevId><DevName>Po\n" + entry, 1},
      {"an entry nested 100,000 deep", open + "<FormerName>" + nested + "</FormerName>\n" + entry, 1},
      {"a moment that is no number",
       open +
           "<FormerName><DevId>Porch</DevId><DevName>Porch</DevName>"
           "<FormerDevId>A</FormerDevId><FormerDevName>A</FormerDevName>"
           "<Until>soon</Until></FormerName>\n" +
           entry,
       1},
      {"the list cut short before its end tag", open + entry + "\n<FormerName><DevId>Po", 1},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    TempFolder logs;
    OpenLogFile((logs.Path() + "clientlog.txt").c_str());
    std::string text = good.substr(0, list) + damage.list;
    const size_t end = good.find("</FormerNameList>");
    text += damage.what == std::string("the list cut short before its end tag") ? good.substr(good.find("</DevInfo>"))
                                                                                : good.substr(end);
    // The list's own entries before the damaged ones stay readable too.
    WriteBytes(ConfigFile("DevInfo.xml"), text);
    g_lstDevInfo.clear();
    ClearFormerNames();
    ASSERT_EQ(LoadDevInfo(), 0);
    FlushLog();
    CloseLogFile();
    EXPECT_EQ(g_lstDevInfo.size(), 2u) << "the devices are read";
    EXPECT_EQ(FormerKeysOf("Porch", "Porch"), (std::vector<FormerKey>{{"Gate", "Gate", 1000}}));
    const std::string log = ReadBytes(logs.File("clientlog.txt"));
    size_t lines = 0;
    for (size_t at = log.find("former name entry left out"); at != std::string::npos;
         at = log.find("former name entry left out", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, damage.leftOut) << log;
    // Written again, the list holds what could be read, and the file parses whole.
    ASSERT_TRUE(SaveDevInfo());
    TiXmlDocument reread;
    EXPECT_TRUE(reread.LoadFile(ConfigFile("DevInfo.xml").c_str())) << ReadBytes(ConfigFile("DevInfo.xml"));
    // The damaged file is not lost when the whole file could not be parsed.
    if (damage.list.find("soon") == std::string::npos) {
      EXPECT_TRUE(std::filesystem::exists(ConfigFile("DevInfo.xml.bad")));
      EXPECT_EQ(ReadBytes(ConfigFile("DevInfo.xml.bad")), text);
      std::filesystem::remove(ConfigFile("DevInfo.xml.bad"));
    }
  }
}
