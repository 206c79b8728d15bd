// Whose history lies under a name that records had in turn: each record sees
// the name within its own time, told by the moments noted and, when the clock
// was set back in between, by their order; the times two records may have
// written in belong to neither.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/devices/key_history.h"

namespace {

const DevKey kA{"Porch", "Porch"};  // the camera that had "Gate" first and was renamed
const DevKey kB{"Gate", "Gate"};    // the camera that took "Gate" afterwards
const DevKey kGate{"Gate", "Gate"};

KeySpan Had(const DevKey& record, const DevKey& key, std::optional<KeyMoment> since, std::optional<KeyMoment> until) {
  return KeySpan{record, key, since, until};
}

std::string NameOfKey(const DevKey& key) { return key.second; }

constexpr int64_t kFirst = kHistoryFirst;
constexpr int64_t kLast = kHistoryLast;

struct Case {
  const char* what;
  std::vector<KeySpan> spans;
  DevKey record;
  std::vector<NamedHistory> expected;
};

}  // namespace

TEST(KeyHistoryTest, EachRecordSeesANameItSharedWithAnotherWithinItsOwnTime) {
  const std::vector<Case> cases = {
      {"a camera never renamed: its name at all times", {}, kB, {{"Gate", {{kFirst, kLast}}}}},
      {"renamed at 1000: its former name up to then, its new name at all times",
       {Had(kA, kGate, std::nullopt, KeyMoment{1000, 1})},
       kA,
       {{"Gate", {{kFirst, 1000}}}, {"Porch", {{kFirst, kLast}}}}},
      {"a new camera that took the former name at 2000 sees it from 1001 on (nobody had it in between)",
       {Had(kA, kGate, std::nullopt, KeyMoment{1000, 1}), Had(kB, kB, KeyMoment{2000, 2}, std::nullopt)},
       kB,
       {{"Gate", {{2000, kLast}}}}},
      {"the same camera noted without its moment of taking: from the moment the other gave it up",
       {Had(kA, kGate, std::nullopt, KeyMoment{1000, 1})},
       kB,
       {{"Gate", {{1001, kLast}}}}},
      {"the renamed camera keeps its former name up to its rename, whoever took it later",
       {Had(kA, kGate, std::nullopt, KeyMoment{1000, 1}), Had(kB, kB, KeyMoment{2000, 2}, std::nullopt)},
       kA,
       {{"Gate", {{kFirst, 1000}}}, {"Porch", {{kFirst, kLast}}}}},
      {"clock set back: the new camera took the name at 500, after the rename at 1000 -> 500..1000 is neither's",
       {Had(kA, kGate, std::nullopt, KeyMoment{1000, 1}), Had(kB, kB, KeyMoment{500, 2}, std::nullopt)},
       kA,
       {{"Gate", {{kFirst, 499}}}, {"Porch", {{kFirst, kLast}}}}},
      {"clock set back, seen from the new camera",
       {Had(kA, kGate, std::nullopt, KeyMoment{1000, 1}), Had(kB, kB, KeyMoment{500, 2}, std::nullopt)},
       kB,
       {{"Gate", {{1001, kLast}}}}},
      {"a camera that had the name between two others, with the clock set back in its time: nothing of it is sure",
       {Had(kA, kGate, std::nullopt, KeyMoment{1000, 1}),
        Had({"Yard", "Yard"}, kGate, KeyMoment{500, 2}, KeyMoment{700, 3}),
        Had(kB, kB, KeyMoment{800, 4}, std::nullopt)},
       {"Yard", "Yard"},
       {{"Yard", {{kFirst, kLast}}}}},
      {"renamed away and back while another had the name in between: both its times",
       {Had(kGate, kGate, std::nullopt, KeyMoment{1000, 1}),
        Had({"Yard", "Yard"}, kGate, KeyMoment{2000, 2}, KeyMoment{3000, 3}),
        Had(kGate, {"Porch", "Porch"}, std::nullopt, KeyMoment{4000, 4}),
        Had(kGate, kGate, KeyMoment{4000, 4}, std::nullopt)},
       kGate,
       {{"Porch", {{kFirst, 4000}}}, {"Gate", {{kFirst, 1000}, {4000, kLast}}}}},
      {"channels of two NVRs share their log name: the later one's from the moment it took it",
       {Had({"Shop", "Channel-1"}, {"Store", "Channel-1"}, std::nullopt, KeyMoment{1000, 1}),
        Had({"Store", "Channel-1"}, {"Store", "Channel-1"}, KeyMoment{2000, 2}, std::nullopt)},
       {"Store", "Channel-1"},
       {{"Channel-1", {{2000, kLast}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HistoryOfRecord(c.record, c.spans, NameOfKey), c.expected);
  }
  // A name of another form (a folder named by DevId and DevName): the takes of
  // names that do not share the folder do not bound it.
  const std::vector<KeySpan> channels = {
      Had({"Shop", "Channel-1"}, {"Store", "Channel-1"}, std::nullopt, KeyMoment{1000, 1}),
      Had({"Other", "Channel-1"}, {"Other", "Channel-1"}, KeyMoment{2000, 2}, std::nullopt)};
  const auto folderOf = [](const DevKey& key) { return key.first + "-" + key.second; };
  EXPECT_EQ(HistoryOfRecord({"Other", "Channel-1"}, channels, folderOf),
            (std::vector<NamedHistory>{{"Other-Channel-1", {{kFirst, kLast}}}}));
  EXPECT_EQ(HistoryOfRecord({"Shop", "Channel-1"}, channels, folderOf),
            (std::vector<NamedHistory>{{"Store-Channel-1", {{kFirst, 1000}}}, {"Shop-Channel-1", {{kFirst, kLast}}}}));
}

// A record renamed many times: its names in the order it had them, each once
// with all its times.
TEST(KeyHistoryTest, ManyFormerNamesComeInTheOrderTheyWereHad) {
  std::vector<KeySpan> spans;
  const DevKey now{"Cam", "Cam"};
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "Cam" + std::to_string(i % 500);  // each name had twice
    spans.push_back(Had(now, {name, name}, std::nullopt, KeyMoment{1000 + i, static_cast<uint64_t>(i + 1)}));
  }
  const std::vector<NamedHistory> history = HistoryOfRecord(now, spans, NameOfKey);
  ASSERT_EQ(history.size(), 501u);
  EXPECT_EQ(history.front().name, "Cam0");
  EXPECT_EQ(history.front().windows, (std::vector<HistoryWindow>{{kFirst, 1500}}));
  EXPECT_EQ(history[499].name, "Cam499");
  EXPECT_EQ(history.back().name, "Cam");
}
