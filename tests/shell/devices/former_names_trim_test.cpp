// The former-names list stays bounded: after the start, the former keys of
// earlier runs under whose names nothing of their time is left (no record
// file, no alarm) go; those that still hold something stay, and so do the
// keys of this run (a store may still name them).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QDateTime>
#include <algorithm>
#include <string>
#include <vector>

#include "alarm_map_wall/alarm/log/alarm_log_queue.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "core/devices/dev_key_change.h"
#include "core/devices/former_names.h"
#include "core/stores/dev_info_store.h"
#include "records/search/rec_tree.h"
#include "shell/devices/former_names_trim.h"

namespace {

int64_t At(int day, int hour) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0, 0)).toSecsSinceEpoch(); }

std::string Entry(const char* devId, const char* devName, const char* formerId, const char* formerName, int64_t until,
                  int seq) {
  return std::string("<FormerName><DevId>") + devId + "</DevId><DevName>" + devName + "</DevName><FormerDevId>" +
         formerId + "</FormerDevId><FormerDevName>" + formerName + "</FormerDevName><Until>" + std::to_string(until) +
         "</Until><UntilSeq>" + std::to_string(seq) + "</UntilSeq></FormerName>";
}

class FormerNamesTrimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFormerNames();
    g_lstDevInfo.clear();
    for (const char* name : {"Porch", "Yard", "Lane", "Gate", "Old"})
      g_lstDevInfo.push_back(MakeDevice(1, name, "10.0.0.1", 0, name));
    g_lstDevInfo.push_back(MakeDevice(4, "Channel-1", "10.0.0.9", 1, "Shop"));
    storage_ = tree_.Storage("d1");
  }
  void TearDown() override {
    ClearFormerNames();
    g_lstDevInfo.clear();
  }
  // The list as a file of an earlier run holds it.
  void ReadList(const std::string& entries) {
    const std::string text = "<FormerNameList>" + entries + "</FormerNameList>";
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    std::vector<DevKey> keys;
    for (const DevInfo& dev : g_lstDevInfo) keys.emplace_back(dev.DevId, dev.DevName);
    ASSERT_EQ(ReadFormerNames(doc.RootElement(), keys), 0u);
  }
  void Record(const char* folder, int day, const char* file) {
    RecTree::WriteRecord(tree_.DayFolder(storage_, folder, "Schedule", 2026, 3, day) + file, 10);
  }
  void Alarm(const char* name, int64_t when) {
    AlarmLogQueue::Options options;
    options.programFolder = program_.Path();
    options.clock = [when] { return when; };
    AlarmLogQueue log(options);
    log.Push(AlarmLogEntry{name, when, 14, "x"});
    log.Save();
  }
  std::vector<std::string> FormerNamesLeft() const {
    std::vector<std::string> names;
    for (const KeySpan& span : KeySpans()) names.push_back(span.record.second + "<-" + span.key.second);
    return names;
  }
  void Trim() {
    CFormerNamesTrim trim;
    bool done = false;
    trim.Start({storage_, tree_.Storage("missing")}, program_.Path(), [&done](size_t) { done = true; });
    ASSERT_TRUE(WaitFor([&] { return done; }));
  }

  RecTree tree_;
  std::string storage_;
  TempFolder program_;
};

}  // namespace

TEST_F(FormerNamesTrimTest, KeysOfEarlierRunsWhoseTimeHoldsNothingGo) {
  ReadList(Entry("Porch", "Porch", "Gate", "Gate", At(7, 12), 1) +           // the gate's files before the rename stay
           Entry("Old", "Old", "Older", "Older", At(5, 12), 2) +             // its folder holds only later files
           Entry("Yard", "Yard", "Back", "Back", At(6, 12), 3) +             // an alarm of its time
           Entry("Lane", "Lane", "Street", "Street", At(6, 12), 4) +         // nothing at all
           Entry("Shop", "Channel-1", "Store", "Channel-1", At(6, 12), 5) +  // an NVR channel's folder
           "<NameTaken><DevId>Gate</DevId><DevName>Gate</DevName><Since>" + std::to_string(At(8, 12)) +
           "</Since><SinceSeq>6</SinceSeq></NameTaken>");
  Record("Gate", 7, "100000.avi");
  Record("Gate", 8, "130000.avi");   // the new gate's
  Record("Older", 6, "100000.avi");  // after the name went: another's
  Alarm("Back", At(6, 9));
  Alarm("Street", At(6, 13));  // after the name went
  Record("Store-Channel-1", 6, "080000.avi");
  // Noted in this run: stays whatever its folders hold.
  NoteKeyChange(
      MakeDevKeyChange({MakeDevice(1, "Lane", "10.0.0.1", 0, "Lane")}, {MakeDevice(1, "Road", "10.0.0.1", 0, "Road")}),
      At(9, 12));
  g_lstDevInfo.push_back(MakeDevice(1, "Road", "10.0.0.1", 0, "Road"));

  Trim();
  EXPECT_EQ(FormerNamesLeft(), (std::vector<std::string>{"Porch<-Gate", "Yard<-Back", "Channel-1<-Channel-1",
                                                         "Road<-Lane", "Gate<-Gate"}));
}

// A list grown by many renames of earlier runs, none of whose names holds
// anything any more, is emptied whole.
TEST_F(FormerNamesTrimTest, AListOfManyEmptyNamesIsEmptied) {
  std::string entries;
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "Cam" + std::to_string(i);
    entries += Entry("Porch", "Porch", name.c_str(), name.c_str(), At(1, 0) + i, i + 1);
  }
  ReadList(entries);
  ASSERT_EQ(KeySpans().size(), 5000u);
  Trim();
  EXPECT_TRUE(KeySpans().empty());
  EXPECT_FALSE(HasFormerNames());
}
