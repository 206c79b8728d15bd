// The field rules of the section loaders and builders, as tables.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_nvr_process.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/xml/field_text.h"
#include "harlen/link/xml/section_xml.h"
#include "harlen/link/xml/text_codec.h"
#include "trace_capture.h"

namespace {

const TiXmlElement* Root(TiXmlDocument& doc, const std::string& text) {
  EXPECT_TRUE(ParseXmlText(text, doc)) << text;
  return doc.RootElement();
}

// The fixture text with every `from` replaced (there must be one at least).
std::string Fixture(const std::string& name, const std::string& from = "", const std::string& to = "") {
  std::string text = ReadNvrFixture(name);
  if (from.empty()) return text;
  EXPECT_NE(text.find(from), std::string::npos) << from;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Every byte of `got` outside its fields not read (and its set of them) is
// as in `sent`, the record of the well-formed section: what was read, was
// read as the NVR sent it.
template <class Record>
::testing::AssertionResult ReadAsSent(const Record& got, const Record& sent) {
  const auto* a = reinterpret_cast<const unsigned char*>(&got);
  const auto* b = reinterpret_cast<const unsigned char*>(&sent);
  const size_t marks = FieldOffset(got, got.unread);
  for (size_t i = 0; i < sizeof got; ++i) {
    if (i >= marks && i < marks + sizeof got.unread) continue;
    if (got.unread.Covers(i, 1) || a[i] == b[i]) continue;
    return ::testing::AssertionFailure() << "byte " << i << " read otherwise than sent";
  }
  return ::testing::AssertionSuccess();
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

// ---- channels

TEST(ChannelRules, StreamFields) {
  // Each field by its rule: a value outside it, or left out, is not read and
  // keeps nothing (0), never a default; the others are read as they came.
  // The bit rate is 1 to 25 by the general list, up to 16384 self defined,
  // and up to 16384 too when its type was not read.
  struct Case {
    const char* attributes;
    int resolution, coderatetype, quality, framerate, coderatemaxtype, coderatemax;  // -1: not read
  };
  const std::vector<Case> cases = {
      {R"(resolution="18" coderatetype="0" quality="5" framerate="100" coderatemaxtype="1" coderatemax="16384")", 18, 0,
       5, 100, 1, 16384},
      {R"(resolution="0" coderatetype="1" quality="0" framerate="1" coderatemaxtype="0" coderatemax="25")", 0, 1, 0, 1,
       0, 25},
      {R"(resolution="19" coderatetype="2" quality="6" framerate="0" coderatemaxtype="2" coderatemax="26")", -1, -1, -1,
       -1, -1, 26},
      {R"(resolution="-1" coderatetype="x" quality="" framerate="101" coderatemaxtype="1" coderatemax="16385")", -1, -1,
       -1, -1, 1, -1},
      {R"(coderatemaxtype="0" coderatemax="26" framerate="25")", -1, -1, -1, 25, 0, -1},
      {R"(coderatemaxtype="0" coderatemax="0")", -1, -1, -1, -1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    const std::string text = std::string("<videocfg><channeldetail id=\"2\"><mainstream ") + c.attributes +
                             " /><auxstream " + c.attributes + " /></channeldetail></videocfg>";
    TiXmlDocument doc;
    auto cfg = std::make_unique<ChannelCfg>();
    CHarlenLoader().LoadVideoCfg(Root(doc, text), *cfg);
    ASSERT_EQ(cfg->videoCount, 1u);
    const ChannelVideo& v = cfg->video[1];
    EXPECT_EQ(v.id, 2);
    for (const ChannelStream* stream : {&v.mainstream, &v.auxstream}) {
      const auto expect = [&](const char* name, int value, auto field) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IsUnread(*cfg, *field), value < 0);
        EXPECT_EQ(static_cast<int>(*field), value < 0 ? 0 : value);
      };
      expect("resolution", c.resolution, &stream->resolution);
      expect("coderatetype", c.coderatetype, &stream->coderatetype);
      expect("quality", c.quality, &stream->quality);
      expect("framerate", c.framerate, &stream->framerate);
      expect("coderatemaxtype", c.coderatemaxtype, &stream->coderatemaxtype);
      expect("coderatemax", c.coderatemax, &stream->coderatemax);
    }
  }
}

// A video row needs its channel number; a stream it lacks is not read, and
// costs the row's other stream nothing.
TEST(ChannelRules, VideoRowsNeedAChannelNumberAndLoseOnlyAStreamTheyLack) {
  TraceCapture traces;
  TiXmlDocument doc;
  auto cfg = std::make_unique<ChannelCfg>();
  const std::string stream =
      R"(resolution="3" coderatetype="1" quality="2" framerate="20" coderatemaxtype="0" coderatemax="9")";
  const std::string text = "<videocfg><channeldetail id=\"17\"><mainstream " + stream + "/><auxstream " + stream +
                           "/></channeldetail>"
                           "<channeldetail id=\"1\"><auxstream " +
                           stream +
                           "/></channeldetail>"
                           "<channeldetail id=\"2\"><mainstream " +
                           stream +
                           "/></channeldetail>"
                           "<channeldetail id=\"3\"><mainstream " +
                           stream + "/><auxstream " + stream + "/></channeldetail></videocfg>";
  EXPECT_EQ(CHarlenLoader().LoadVideoCfg(Root(doc, text), *cfg), -1);
  EXPECT_EQ(cfg->videoCount, 3u);
  for (int slot : {0, 1, 2}) EXPECT_EQ(cfg->video[slot].loaded, 1) << slot;
  EXPECT_TRUE(IsUnread(*cfg, cfg->video[0].mainstream));
  EXPECT_FALSE(HoldsUnread(*cfg, cfg->video[0].auxstream));
  EXPECT_EQ(cfg->video[0].auxstream.framerate, 20);
  EXPECT_TRUE(IsUnread(*cfg, cfg->video[1].auxstream));
  EXPECT_EQ(cfg->video[1].mainstream.coderatemax, 9);
  EXPECT_FALSE(HoldsUnread(*cfg, cfg->video[2]));
  for (const char* trace : {"id 17 error.", "main stream param element not found.", "load aux stream param failed."}) {
    EXPECT_TRUE(traces.Contains(trace)) << trace;
  }
}

TEST(ChannelRules, DisplayFields) {
  TiXmlDocument doc;
  auto cfg = std::make_unique<ChannelCfg>();
  const std::string longName = "ab" + Repeat("\xCD\xA8", 20);  // 42 bytes: more than the field holds
  const std::string fits = "a" + Repeat("\xCD\xA8", 15);       // 31 bytes: all the field holds
  const std::string text = "<displaycfg><channeldetail id=\"0\" /><channeldetail id=\"5\" name1enable=\"7\" name1=\"" +
                           longName + "\" name2enable=\"1\" name2=\"" + fits +
                           "\" timedisplay=\"3\" brightness=\"300\" "
                           "contrast=\"0\" saturation=\"-1\" chroma=\"255\" /></displaycfg>";
  EXPECT_EQ(CHarlenLoader().LoadDisplayCfg(Root(doc, text), *cfg), -1);
  EXPECT_EQ(cfg->displayCount, 1u);
  const ChannelDisplay& d = cfg->display[4];
  EXPECT_EQ(d.loaded, 1);
  // Not read: a switch that is neither 0 nor 1, a title too long for its
  // field (never cut), a picture value outside 0 to 255 (never a default).
  for (bool unread : {IsUnread(*cfg, d.name1enable), IsUnread(*cfg, d.name1), IsUnread(*cfg, d.timedisplay),
                      IsUnread(*cfg, d.brightness), IsUnread(*cfg, d.saturation)}) {
    EXPECT_TRUE(unread);
  }
  EXPECT_EQ(FieldText(d.name1), "");
  EXPECT_EQ(d.brightness, 0);
  // Read as they came.
  EXPECT_EQ(d.name2enable, 1);
  EXPECT_EQ(FieldText(d.name2), fits);
  EXPECT_EQ(d.contrast, 0);
  EXPECT_EQ(d.chroma, 255);
  for (bool unread :
       {IsUnread(*cfg, d.name2enable), IsUnread(*cfg, d.name2), IsUnread(*cfg, d.contrast), IsUnread(*cfg, d.chroma)}) {
    EXPECT_FALSE(unread);
  }
}

// RecordParam rows go to the slots of their channels, whatever their order,
// gaps or repeats (a repeated channel: the later row, whole); a field outside
// its rule costs that field alone.
TEST(ChannelRules, RecordParamRows) {
  struct Case {
    const char* name;
    std::string rows;
    unsigned count;
    std::vector<int> held;                             // the channels held, 1-based
    RecordParamEntry first;                            // the entry of the first channel held
    std::vector<uint16_t RecordParamEntry::*> unread;  // its fields not read
    const char* trace;
  };
  using E = RecordParamEntry;
  const std::vector<uint16_t E::*> all = {&E::enable,      &E::stream,     &E::cachseconds,
                                          &E::lastseconds, &E::expiredays, &E::audioenable};
  const std::string good = R"(enable="1" stream="1" cachseconds="9" lastseconds="3599" expiredays="7" audioenable="1")";
  const auto row = [&](int channel) { return "<Config channel=\"" + std::to_string(channel) + "\" " + good + "/>"; };
  const std::vector<Case> cases = {
      {"kept", row(1), 1, {1}, {1, 1, 9, 3599, 7, 1}, {}, ""},
      {"out of range: not read, never a default",
       R"(<Config channel="1" enable="-2" stream="0" cachseconds="10" lastseconds="4" expiredays="-3" audioenable="2"/>)",
       1,
       {1},
       {0, 0, 0, 0, 0, 0},
       {&E::enable, &E::cachseconds, &E::lastseconds, &E::expiredays, &E::audioenable},
       "cachseconds 10 error."},
      {"the lowest of each",
       R"(<Config channel="1" enable="0" stream="0" cachseconds="0" lastseconds="5" expiredays="0" audioenable="0"/>)",
       1,
       {1},
       {0, 0, 0, 5, 0, 0},
       {},
       ""},
      {"left out: not read",
       R"(<Config channel="1" enable="9" stream="0" lastseconds="3600"/>)",
       1,
       {1},
       {0, 0, 0, 0, 0, 0},
       {&E::enable, &E::cachseconds, &E::lastseconds, &E::expiredays, &E::audioenable},
       "lastseconds 3600 error."},
      {"channels 1, 2, 4: a gap costs channel 4 nothing",
       row(1) + row(2) + row(4),
       3,
       {1, 2, 4},
       {1, 1, 9, 3599, 7, 1},
       {},
       ""},
      {"channel 2 first, then 1", row(2) + row(1), 2, {1, 2}, {1, 1, 9, 3599, 7, 1}, {}, ""},
      {"bad channel skipped",
       R"(<Config channel="0" )" + good + "/>" + row(1),
       1,
       {1},
       {1, 1, 9, 3599, 7, 1},
       {},
       "channel 0 error."},
      {"a stream of 2 is not read, the row is kept",
       R"(<Config channel="1" enable="1" stream="2" cachseconds="9" lastseconds="3599" expiredays="7" audioenable="1"/>)",
       1,
       {1},
       {1, 0, 9, 3599, 7, 1},
       {&E::stream},
       "stream 2 error."},
      {"a channel sent again is the later row, whole",
       R"(<Config channel="1" stream="2"/>)" + row(1),
       2,
       {1},
       {1, 1, 9, 3599, 7, 1},
       {},
       ""},
      {"channels 1 to 17",
       [&] {
         std::string rows;
         for (int i = 1; i <= 17; ++i) rows += row(i);
         return rows;
       }(),
       16,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       {1, 1, 9, 3599, 7, 1},
       {},
       "channel 17 error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceCapture traces;
    TiXmlDocument doc;
    RecordParamList list;
    EXPECT_EQ(CHarlenLoader().LoadRecordParam(Root(doc, "<RecordParam row=\"3\">" + c.rows + "</RecordParam>"), list),
              c.unread.empty() ? 0 : -1);
    EXPECT_EQ(list.count, c.count);
    std::vector<int> held;
    for (int channel = 0; channel < kNvrChannels; ++channel) {
      if (list.Holds(channel)) held.push_back(channel + 1);
    }
    EXPECT_EQ(held, c.held);
    const RecordParamEntry& entry = list.entries[c.held.front() - 1];
    EXPECT_EQ(std::memcmp(&entry, &c.first, sizeof c.first), 0);
    for (uint16_t E::*field : all) {
      const bool unread = std::find(c.unread.begin(), c.unread.end(), field) != c.unread.end();
      EXPECT_EQ(IsUnread(list, entry.*field), unread)
          << "field " << (std::find(all.begin(), all.end(), field) - all.begin());
    }
    if (*c.trace != '\0') {
      EXPECT_TRUE(traces.Contains(c.trace));
    }
    if (c.count != 3) {
      EXPECT_TRUE(traces.Contains("configure num 3 not equal to " + std::to_string(c.count) + " in fact.."));
    }
    // Written back by their channels, their count in "row".
    std::string text;
    auto cfg = std::make_unique<ChannelCfg>();
    cfg->recordParam = list;
    CHarlenSaveString().SaveConfChannel(*cfg, text);
    TiXmlDocument written;
    const TiXmlElement* again =
        Root(written, text)->FirstChildElement("RecordConfig")->FirstChildElement("RecordParam");
    RecordParamList reloaded;
    CHarlenLoader().LoadRecordParam(again, reloaded);
    EXPECT_EQ(AttrInt(again, "row"), static_cast<int>(list.order.count));
    EXPECT_EQ(std::memcmp(reloaded.entries, list.entries, sizeof list.entries), 0);
  }
}

TEST(ChannelRules, RecordDrivenAndScheduleLists) {
  TraceCapture traces;
  TiXmlDocument doc;
  RecordDrivenList driven;
  ASSERT_EQ(
      CHarlenLoader().LoadRecordDriven(
          Root(
              doc,
              R"(<RecordDriven><Channel no="17" mode="1"/><Channel no="3" mode="4"/><Channel no="3" mode="2"/></RecordDriven>)"),
          driven),
      0);
  EXPECT_EQ(driven.count, 2u);
  EXPECT_EQ(driven.entries[2].used, 1u);
  EXPECT_EQ(driven.entries[2].mode, 2u);  // a repeated channel overwrites
  EXPECT_TRUE(traces.Contains("stream 17 error."));

  // The channels a list holds are written as they came, and no other: an
  // empty list has no rows, and so has an empty schedule list.
  CHarlenSaveString saver;
  std::string text;
  saver.SaveConfRecordDriven(driven, text);
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecordDriven>\n"
            "\t<Channel no=\"3\" mode=\"2\" />\n\t<Channel no=\"3\" mode=\"2\" />\n</RecordDriven>\n");
  RecordDrivenList empty{};
  saver.SaveConfRecordDriven(empty, text);
  EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecordDriven />\n");
  auto cfg = std::make_unique<ChannelCfg>();
  saver.SaveConfChannel(*cfg, text);
  EXPECT_NE(text.find("\t\t<RecordScheme row=\"0\" />\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\t<displaycfg />\n"), std::string::npos);

  SchedList schedules;
  const std::string sched = "T" + std::string(191, 'C');
  ASSERT_EQ(CHarlenLoader().LoadSchedList(
                Root(doc, "<RecordScheme row=\"17\">" + Repeat("<Config enable=\"1\" sched=\"" + sched + "\"/>", 17) +
                              "</RecordScheme>"),
                schedules),
            0);
  EXPECT_EQ(schedules.count, 16u);
  EXPECT_EQ(schedules.tables[15].cells[0][0], 1u);
  EXPECT_EQ(schedules.tables[15].cells[0][1], 0u);

  // A schedule is 192 of its letters: a shorter one, or one with a letter it
  // has none for, is not read (its cells shown as nothing, never as "none"),
  // nor an enable other than 0 or 1; the row's other fields are read.
  for (const std::string& odd : {std::string("T"), "T" + std::string(191, 'X'), sched + "C"}) {
    SCOPED_TRACE(odd.substr(0, 3) + "... of " + std::to_string(odd.size()));
    ASSERT_EQ(CHarlenLoader().LoadSchedList(
                  Root(doc, "<PictureScheme row=\"1\"><Config enable=\"1\" sched=\"" + odd + "\"/></PictureScheme>"),
                  schedules),
              -1);
    EXPECT_TRUE(IsUnread(schedules, schedules.tables[0].cells));
    EXPECT_FALSE(IsUnread(schedules, schedules.tables[0].enable));
    EXPECT_EQ(schedules.tables[0].enable, 1);
  }
  ASSERT_EQ(CHarlenLoader().LoadSchedList(
                Root(doc, "<PictureScheme row=\"1\"><Config enable=\"2\" sched=\"" + sched + "\"/></PictureScheme>"),
                schedules),
            -1);
  EXPECT_TRUE(IsUnread(schedules, schedules.tables[0].enable));
  EXPECT_EQ(schedules.tables[0].cells[0][0], 1u);
}

TEST(ChannelRules, RecordConfigNeedsAllFiveLists) {
  TraceCapture traces;
  TiXmlDocument doc;
  auto cfg = std::make_unique<ChannelCfg>();
  const std::string broken = Fixture("channelcfg.xml", "PictureParam", "PictureParamX");
  EXPECT_EQ(CHarlenLoader().LoadChannelCfg(Root(doc, broken), *cfg), -1);
  EXPECT_TRUE(traces.Contains("PictureParam element not found. return."));
  EXPECT_EQ(cfg->displayCount, 16u);  // the other lists are read all the same
  EXPECT_EQ(cfg->recordParam.count, 16u);
  EXPECT_EQ(cfg->recordScheme.count, 16u);
  EXPECT_EQ(cfg->pictureScheme.count, 16u);
  EXPECT_TRUE(IsListUnread(cfg->pictureParam));  // and the missing one is not read, every row of it
  EXPECT_TRUE(IsUnread(cfg->pictureParam, cfg->pictureParam.entries[3].quality));
  EXPECT_FALSE(IsListUnread(cfg->recordScheme));
  EXPECT_FALSE(cfg->recordScheme.unread.Any());
  EXPECT_TRUE(cfg->AnyUnread());
  // A channelcfg without its parts loads as empty.
  EXPECT_EQ(CHarlenLoader().LoadChannelCfg(Root(doc, "<channelcfg />"), *cfg), 0);
  EXPECT_EQ(cfg->displayCount, 0u);
  EXPECT_FALSE(cfg->AnyUnread());
}

// The display and video rows sit in the slots of their channel numbers, and
// a list with gaps (or with rows out of order) is written under the same
// numbers: a missing channel costs no other channel its row.
TEST(ChannelRules, DisplayAndVideoRowsAreWrittenUnderTheirChannelNumbers) {
  struct Case {
    const char* name;
    std::vector<int> left;  // channels without display and video rows
  };
  const std::vector<Case> cases = {
      {"channel 2 missing", {2}},
      {"channel 16 missing", {16}},
      {"the first eight missing", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"every other missing", {1, 3, 5, 7, 9, 11, 13, 15}},
      {"none missing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiXmlDocument doc;
    TiXmlElement* root = const_cast<TiXmlElement*>(Root(doc, Fixture("channelcfg.xml")));
    ASSERT_NE(root, nullptr);
    std::vector<int> kept;
    for (const char* list : {"displaycfg", "videocfg"}) {
      TiXmlElement* rows = root->FirstChildElement(list);
      ASSERT_NE(rows, nullptr);
      for (TiXmlElement* row = rows->FirstChildElement("channeldetail"); row != nullptr;) {
        TiXmlElement* next = row->NextSiblingElement("channeldetail");
        int id = 0;
        row->QueryIntAttribute("id", &id);
        if (std::find(c.left.begin(), c.left.end(), id) != c.left.end()) rows->RemoveChild(row);
        row = next;
      }
    }
    for (int id = 1; id <= kNvrChannels; ++id) {
      if (std::find(c.left.begin(), c.left.end(), id) == c.left.end()) kept.push_back(id);
    }
    auto cfg = std::make_unique<ChannelCfg>();
    ASSERT_EQ(CHarlenLoader().LoadChannelCfg(root, *cfg), 0);
    EXPECT_EQ(cfg->displayCount, kept.size());
    std::string text;
    CHarlenSaveString().SaveConfChannel(*cfg, text);

    TiXmlDocument written;
    const TiXmlElement* again = Root(written, text);
    for (const char* list : {"displaycfg", "videocfg"}) {
      std::vector<int> ids;
      for (const TiXmlElement* row = again->FirstChildElement(list)->FirstChildElement("channeldetail"); row != nullptr;
           row = row->NextSiblingElement("channeldetail")) {
        ids.push_back(AttrInt(row, "id"));
      }
      EXPECT_EQ(ids, kept) << list;
    }
    auto reloaded = std::make_unique<ChannelCfg>();
    ASSERT_EQ(CHarlenLoader().LoadChannelCfg(again, *reloaded), 0);
    EXPECT_EQ(std::memcmp(cfg->display, reloaded->display, sizeof cfg->display), 0);
    EXPECT_EQ(std::memcmp(cfg->video, reloaded->video, sizeof cfg->video), 0);
  }

  // Rows in another order, one channel twice: written in the order they came,
  // the repeat again, with the later row's values; a row switched off since
  // is left out where it stood, one switched on after the others.
  TiXmlDocument doc;
  auto cfg = std::make_unique<ChannelCfg>();
  // The rows hold their contrast only: the fields left out are not read.
  CHarlenLoader().LoadDisplayCfg(
      Root(doc,
           "<displaycfg><channeldetail id=\"9\" contrast=\"1\" /><channeldetail id=\"3\" />"
           "<channeldetail id=\"9\" contrast=\"2\" /><channeldetail id=\"5\" /></displaycfg>"),
      *cfg);
  EXPECT_EQ(cfg->displayCount, 4u);
  const auto written = [&] {
    std::string text;
    CHarlenSaveString().SaveConfChannel(*cfg, text);
    TiXmlDocument again;
    std::vector<std::pair<int, int>> rows;  // id, contrast
    for (const TiXmlElement* row =
             Root(again, text)->FirstChildElement("displaycfg")->FirstChildElement("channeldetail");
         row != nullptr; row = row->NextSiblingElement("channeldetail")) {
      rows.emplace_back(AttrInt(row, "id"), AttrInt(row, "contrast"));
    }
    return rows;
  };
  EXPECT_EQ(written(), (std::vector<std::pair<int, int>>{{9, 2}, {3, 0}, {9, 2}, {5, 0}}));
  EXPECT_TRUE(IsUnread(*cfg, cfg->display[2].contrast)) << "left out: not read";
  EXPECT_FALSE(IsUnread(*cfg, cfg->display[8].contrast));
  cfg->display[2].loaded = 0;
  DefaultDisplayRow(cfg->display[0], 1);
  cfg->display[0].loaded = 1;
  EXPECT_EQ(written(), (std::vector<std::pair<int, int>>{{9, 2}, {9, 2}, {5, 0}, {1, 128}}));
}

// ---- network

TEST(NetworkRules, NetworkElement) {
  // An element that is missing, or an address that does not read, costs its
  // fields alone: they are not read (and stay 0), the others are read as the
  // NVR sent them. (Every attribute made odd: field_rules_test.)
  using Unread = bool (*)(const NetworkCfg&);
  struct Case {
    const char* name;
    std::string from, to;
    const char* trace;
    Unread unread;  // the fields not read
  };
  const std::vector<Case> cases = {
      {"no IP", "<IP ", "<IPX ", "IP element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.IP); }},
      {"bad IP", "ipv4=\"192.168.1.100\"", "ipv4=\"x\"", "ipv4 x error.",
       [](const NetworkCfg& c) { return IsUnread(c, c.IP); }},
      {"no MASK", "<MASK ", "<MASKX ", "MASK element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.MASK); }},
      {"bad gateway", "ipv4=\"192.168.1.1\"", "ipv4=\"300.1.1.1\"", "ipv4 300.1.1.1 error.",
       [](const NetworkCfg& c) { return IsUnread(c, c.GW); }},
      {"no HW", "<HW ", "<HWX ", "HW element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.MAC); }},
      {"bad HW", "a2=\"52\"", "a2=\"300\"", "a2 300 error.", [](const NetworkCfg& c) { return IsUnread(c, c.MAC); }},
      {"no DNS1", "<DNS1 ", "<DNS1X ", "DNS1 element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.DNS1); }},
      {"no DNS2", "<DNS2 ", "<DNS2X ", "DNS2 element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.DNS2); }},
      {"no MULTICAST", "<MULTICAST ", "<MULTICASTX ", "MULTICAST element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.MULTICAST); }},
      {"DNS1 of all ones", "ipv4=\"202.96.134.133\"", "ipv4=\"255.255.255.255\"", "ipv4 255.255.255.255 error.",
       [](const NetworkCfg& c) { return IsUnread(c, c.DNS1); }},
      {"no interface", "interface", "interfaceX", "interface element not found. return.",
       [](const NetworkCfg& c) {
         for (bool unread : {IsUnread(c, c.cardtype), IsUnread(c, c.DHCP), IsUnread(c, c.svrport),
                             IsUnread(c, c.httpport), IsUnread(c, c.upnp), IsUnread(c, c.MTU), IsUnread(c, c.IP),
                             IsUnread(c, c.MASK), IsUnread(c, c.GW), IsUnread(c, c.MAC)}) {
           if (!unread) return false;
         }
         return !IsUnread(c, c.DNS1) && !IsUnread(c, c.MULTICAST);
       }},
  };
  TiXmlDocument doc;
  NetworkCfg sent;
  ASSERT_EQ(CHarlenLoader().LoadConfNetwork(Root(doc, Fixture("network.xml")), sent), 0);
  EXPECT_FALSE(sent.unread.Any());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceCapture traces;
    NetworkCfg cfg;
    EXPECT_EQ(CHarlenLoader().LoadConfNetwork(Root(doc, Fixture("network.xml", c.from, c.to)), cfg), -1);
    EXPECT_TRUE(traces.Contains(c.trace));
    EXPECT_TRUE(c.unread(cfg));
    EXPECT_TRUE(ReadAsSent(cfg, sent));
  }
  // A TCP port takes 1 to 65535.
  NetworkCfg highest;
  ASSERT_EQ(CHarlenLoader().LoadConfNetwork(Root(doc, Fixture("network.xml", "httpport=\"80\"", "httpport=\"65535\"")),
                                            highest),
            0);
  EXPECT_EQ(highest.httpport, 65535);
  EXPECT_FALSE(highest.unread.Any());
}

// A hardware address of six zero bytes is what the NVR sent: shown and sent
// back as such, never replaced by a made-up one.
TEST(NetworkRules, AllZeroMacIsReadAsSent) {
  TiXmlDocument doc;
  NetworkCfg cfg;
  const std::string text = Fixture("network.xml", R"(<HW a0="0" a1="18" a2="52" a3="86" a4="120" a5="154" />)",
                                   R"(<HW a0="0" a1="0" a2="0" a3="0" a4="0" a5="0" />)");
  ASSERT_EQ(CHarlenLoader().LoadConfNetwork(Root(doc, text), cfg), 0);
  EXPECT_FALSE(IsUnread(cfg, cfg.MAC));
  EXPECT_EQ(cfg.MAC[0] | cfg.MAC[1] | cfg.MAC[2] | cfg.MAC[3] | cfg.MAC[4] | cfg.MAC[5], 0);
}

TEST(NetworkRules, DdnsEmailAndManagementHosts) {
  CHarlenLoader loader;
  CHarlenSaveString saver;
  TiXmlDocument doc;
  std::string text;
  // The type's words, case ignored: the cloud provider's (1) and "unknown"
  // (0); any other word is not read (written "unknown" by the record, it goes
  // back as the NVR had it).
  for (const auto& [type, loaded, written] :
       std::vector<std::tuple<const char*, int, const char*>>{{"VELTAR", 1, "type=\"veltar\""},
                                                              {"Veltar", 1, "type=\"veltar\""},
                                                              {"Unknown", 0, "type=\"unknown\""},
                                                              {"other", -1, "type=\"unknown\""}}) {
    DdnsCfg ddns;
    EXPECT_EQ(loader.LoadConfDdns(
                  Root(doc, Fixture("DDNS.xml", "type=\"veltar\"", std::string("type=\"") + type + "\"")), ddns),
              loaded < 0 ? -1 : 0);
    EXPECT_EQ(ddns.type, loaded < 0 ? 0 : loaded) << type;
    EXPECT_EQ(IsUnread(ddns, ddns.type), loaded < 0) << type;
    saver.SaveConfDdns(ddns, text);
    EXPECT_NE(text.find(written), std::string::npos) << type;
  }

  TraceCapture traces;
  EmailCfg email;
  EXPECT_EQ(loader.LoadConfEmail(Root(doc, "<email enable=\"5\" ssl=\"1\">" +
                                               Repeat("<recipient name=\"n\" email=\"e@x\"/>", 11) + "</email>"),
                                 email),
            -1);
  EXPECT_EQ(email.count, 10);
  EXPECT_TRUE(IsUnread(email, email.enable)) << "neither 0 nor 1";
  EXPECT_EQ(email.enable, 0);
  EXPECT_EQ(email.ssl, 1);
  EXPECT_TRUE(IsUnread(email, email.port)) << "left out";
  EXPECT_FALSE(IsUnread(email, email.recipients[9].email));
  EXPECT_TRUE(traces.Contains("rows > 10, egnored."));

  // A managehosts element without vemo fails its own load, not the networkparam
  // load; vemo alone is not read, as are the address and port of ipvs that
  // its fields cannot hold.
  auto network = std::make_unique<NetworkCfg>();
  DdnsCfg ddns;
  NtpCfg ntp;
  ManageHostsCfg hosts;
  std::string whole = "<networkparam>";
  for (const char* name : {"network.xml", "DDNS.xml", "NTP.xml", "email.xml"}) {
    const std::string part = Fixture(name);
    whole += part.substr(part.find('\n') + 1);
  }
  const std::string children = whole.substr(std::string("<networkparam>").size());
  whole +=
      R"(<managehosts><ipvs enable="3" ipv4="bad" port="70000"/><mobile enable="-1" ipv4="10.0.0.7" port="65535"/></managehosts>)";
  whole += "</networkparam>";
  NvrLoadedSections loaded;
  EXPECT_EQ(loader.LoadNetworkParam(Root(doc, whole), *network, ddns, ntp, email, hosts, &loaded), 0);
  EXPECT_EQ(network->svrport, 40001);
  EXPECT_EQ(email.count, 3);
  for (const char* trace :
       {"ipv4 bad error.", "port 70000 error.", "vemo element not found. return.", "xml load ipc channel cfg error"}) {
    EXPECT_TRUE(traces.Contains(trace)) << trace;
  }
  EXPECT_EQ(hosts.ipvs.enable, 0);
  EXPECT_EQ(hosts.ipvs.address, 0u);
  EXPECT_EQ(hosts.ipvs.port, 0);
  EXPECT_TRUE(IsUnread(hosts, hosts.ipvs.enable));
  EXPECT_TRUE(IsUnread(hosts, hosts.ipvs.address));
  EXPECT_TRUE(IsUnread(hosts, hosts.ipvs.port));
  EXPECT_EQ(hosts.mobile.enable, 0);
  EXPECT_TRUE(IsUnread(hosts, hosts.mobile.enable)) << "-1 is neither 0 nor 1";
  EXPECT_EQ(hosts.mobile.address, StringToIp("10.0.0.7"));
  EXPECT_EQ(hosts.mobile.port, 65535);
  EXPECT_FALSE(IsUnread(hosts, hosts.mobile.address));
  EXPECT_FALSE(IsUnread(hosts, hosts.mobile.port));
  EXPECT_TRUE(IsUnread(hosts, hosts.vemo));
  EXPECT_TRUE(loaded.Has(NVR_SECTION_MANAGEHOSTS)) << "read in part";

  // Each of the four required children is read on its own: one that is
  // missing is not read, and costs the others nothing, those after it included.
  for (const char* missing : {"network", "DDNS", "NTP", "email"}) {
    SCOPED_TRACE(missing);
    const std::string tag = std::string("<") + missing + " ";
    const size_t at =
        children.find(tag) != std::string::npos ? children.find(tag) : children.find(std::string("<") + missing + ">");
    ASSERT_NE(at, std::string::npos);
    const size_t end = children.find(std::string("</") + missing + ">", at);
    const size_t cut = end != std::string::npos ? end + std::strlen(missing) + 3 : children.find("/>", at) + 2;
    const std::string without = "<networkparam>" + children.substr(0, at) + children.substr(cut) + "</networkparam>";
    NvrLoadedSections parts;
    auto net = std::make_unique<NetworkCfg>();
    DdnsCfg d;
    NtpCfg n;
    EmailCfg e;
    ManageHostsCfg h;
    EXPECT_EQ(loader.LoadNetworkParam(Root(doc, without), *net, d, n, e, h, &parts), -1);
    EXPECT_TRUE(traces.Contains(std::string(missing) + " element not found. return."));
    EXPECT_EQ(parts.Has(NVR_SECTION_NETWORK), std::string(missing) != "network");
    EXPECT_EQ(parts.Has(NVR_SECTION_DDNS), std::string(missing) != "DDNS");
    EXPECT_EQ(parts.Has(NVR_SECTION_NTP), std::string(missing) != "NTP");
    EXPECT_EQ(parts.Has(NVR_SECTION_EMAIL), std::string(missing) != "email");
    if (std::string(missing) != "email") {
      EXPECT_EQ(e.count, 3);
    }
  }
  // A network read in part is read.
  NvrLoadedSections partly;
  const std::string dns2Only = Fixture("network.xml", "<DNS1 ", "<DNS1X ");
  const std::string withoutDns1 = "<networkparam>" + dns2Only.substr(dns2Only.find('\n') + 1) + "</networkparam>";
  EXPECT_EQ(loader.LoadNetworkParam(Root(doc, withoutDns1), *network, ddns, ntp, email, hosts, &partly), -1);
  EXPECT_TRUE(partly.Has(NVR_SECTION_NETWORK));
  EXPECT_TRUE(IsUnread(*network, network->DNS1));
}

// ---- device and common sections

TEST(SystemRules, DeviceFields) {
  // The mode and the video system are words (case ignored), the mode 0
  // written "no"; the others by their ranges.
  constexpr int x = 999;  // not read
  struct Case {
    std::string from, to;
    int mode, videoSystem, supportchl, timezone;
  };
  const std::vector<Case> cases = {
      {"", "", 3, 0, 2, 8},
      {"mode=\"1080P\"", "mode=\"1080p\"", 3, 0, 2, 8},
      {"mode=\"1080P\"", "mode=\"960p\"", 2, 0, 2, 8},
      {"mode=\"1080P\"", "mode=\"720P\"", 1, 0, 2, 8},
      {"mode=\"1080P\"", "mode=\"no\"", 0, 0, 2, 8},
      {"mode=\"1080P\"", "mode=\"4K\"", x, 0, 2, 8},
      {" mode=\"1080P\"", "", x, 0, 2, 8},
      {"RSystem=\"PAL\"", "RSystem=\"ntsc\"", 3, 1, 2, 8},
      {"RSystem=\"PAL\"", "RSystem=\"SECAM\"", 3, x, 2, 8},
      {"supportchl=\"2\"", "supportchl=\"5\"", 3, 0, x, 8},
      {"supportchl=\"2\"", "supportchl=\"4\"", 3, 0, 4, 8},
      {"timezone=\"8\"", "timezone=\"13\"", 3, 0, 2, x},
      {"timezone=\"8\"", "timezone=\"-12\"", 3, 0, 2, -12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    TiXmlDocument doc;
    SystemParam cfg;
    const bool whole = c.mode != x && c.videoSystem != x && c.supportchl != x && c.timezone != x;
    EXPECT_EQ(CHarlenLoader().LoadSystemParam(Root(doc, Fixture("systemparam.xml", c.from, c.to)), cfg),
              whole ? 0 : -1);
    const auto expect = [&](const char* name, int value, auto& field) {
      SCOPED_TRACE(name);
      EXPECT_EQ(IsUnread(cfg, field), value == x);
      EXPECT_EQ(static_cast<int>(field), value == x ? 0 : value);
    };
    expect("mode", c.mode, cfg.devicecfg.mode);
    expect("RSystem", c.videoSystem, cfg.devicecfg.videoSystem);
    expect("supportchl", c.supportchl, cfg.devicecfg.supportchl);
    expect("timezone", c.timezone, cfg.systeminfo.timezone);
  }
  // Written back: a mode the record cannot name is "no".
  SystemParam cfg{};
  std::string text;
  for (const auto& [mode, word] :
       std::vector<std::pair<int, const char*>>{{0, "\"no\""}, {1, "\"720P\""}, {3, "\"1080P\""}, {9, "\"no\""}}) {
    cfg.devicecfg.mode = static_cast<uint8_t>(mode);
    CHarlenSaveString().SaveConfSystemParam(cfg, text);
    EXPECT_NE(text.find(std::string("mode=") + word), std::string::npos) << mode;
  }
}

TEST(SystemRules, DaylightSavingHourKeepsEveryHourOfTheDay) {
  TiXmlDocument odd;
  SystemParam late;
  EXPECT_EQ(CHarlenLoader().LoadSystemParam(
                Root(odd, Fixture("systemparam.xml", "hour=\"2\" />\n\t\t<end", "hour=\"24\" />\n\t\t<end")), late),
            -1);
  EXPECT_TRUE(IsUnread(late, late.summerTime.start.hour)) << "no hour of the day";
  EXPECT_EQ(late.summerTime.start.month, 3);
  for (int hour : {0, 2, 15, 16, 23}) {
    TiXmlDocument doc;
    SystemParam cfg;
    const std::string text =
        Fixture("systemparam.xml", "<start month=\"3\" week=\"2\" weekday=\"0\" hour=\"2\" />",
                "<start month=\"3\" week=\"2\" weekday=\"0\" hour=\"" + std::to_string(hour) + "\" />");
    ASSERT_EQ(CHarlenLoader().LoadSystemParam(Root(doc, text), cfg), 0);
    EXPECT_EQ(cfg.summerTime.start.hour, hour);
    EXPECT_EQ(cfg.summerTime.start.month, 3);
    EXPECT_EQ(cfg.summerTime.start.week, 2);
    std::string written;
    CHarlenSaveString().SaveConfSystemParam(cfg, written);
    EXPECT_EQ(written, text);
  }
}

TEST(SystemRules, RequiredParts) {
  // A part that is missing fails the load and is not read; the others are read all the same.
  using Unread = bool (*)(const SystemParam&);
  struct Case {
    std::string from, to;
    const char* trace;
    Unread unread;
  };
  const std::vector<Case> cases = {
      {"<systeminfo ", "<systeminfoX ", "systeminfo element not found. return.",
       [](const SystemParam& c) { return IsUnread(c, c.systeminfo); }},
      {"<devicecfg ", "<devicecfgX ", "devicecfg element not found. return.",
       [](const SystemParam& c) { return IsUnread(c, c.devicecfg); }},
      {"<monitorcfg ", "<monitorcfgX ", "monitorcfg element not found. return.",
       [](const SystemParam& c) { return IsUnread(c, c.monitorcfg); }},
      {"SummerTime", "SummerTimeX", "SummerTime element not found. return.",
       [](const SystemParam& c) { return IsUnread(c, c.summerTime); }},
      {"<start ", "<startX ", "start element not found. return.",
       [](const SystemParam& c) { return IsUnread(c, c.summerTime.start) && !IsUnread(c, c.summerTime.end); }},
      {"<end ", "<endX ", "xml load SummerTime cfg error",
       [](const SystemParam& c) { return IsUnread(c, c.summerTime.end) && !IsUnread(c, c.summerTime.start); }},
  };
  TiXmlDocument whole;
  SystemParam sent;
  ASSERT_EQ(CHarlenLoader().LoadSystemParam(Root(whole, Fixture("systemparam.xml")), sent), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    TraceCapture traces;
    TiXmlDocument doc;
    SystemParam cfg;
    EXPECT_EQ(CHarlenLoader().LoadSystemParam(Root(doc, Fixture("systemparam.xml", c.from, c.to)), cfg), -1);
    EXPECT_TRUE(traces.Contains(c.trace));
    EXPECT_TRUE(c.unread(cfg));
    EXPECT_TRUE(ReadAsSent(cfg, sent));
  }
}

TEST(SystemRules, AutoReboot) {
  // The mode is one of its four words, case ignored; any other, or none, is
  // not read (the times as they came, nothing shows or sends them).
  struct Case {
    const char* element;
    int result;
    int mode;  // -1: not read
    int hour, min, weekdays;
  };
  const std::vector<Case> cases = {
      {R"(<autoreboot mode="EveryWeek" hour="4" min="15" monday="1" friday="1" sunday="0"/>)", 0, kRebootEveryWeek, 4,
       15, 0x22},
      {R"(<autoreboot mode="EVERYDAY" hour="23" min="59" monday="1"/>)", 0, kRebootEveryDay, 23, 59, 0},
      {R"(<autoreboot mode="singletime" time="327683"/>)", 0, kRebootSingleTime, 3, 5, 0},
      {R"(<autoreboot mode="disable" hour="1"/>)", 0, kRebootDisable, 0, 0, 0},
      {R"(<autoreboot mode="reboot" hour="1"/>)", -1, -1, 1, 0, 0},
      {R"(<autoreboot hour="1" tuesday="1"/>)", -1, -1, 1, 0, 0x04},
      {R"(<other/>)", -1, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    TiXmlDocument doc;
    SystemManage cfg;
    EXPECT_EQ(
        CHarlenLoader().LoadSystemManage(Root(doc, std::string("<systemmanage>") + c.element + "</systemmanage>"), cfg),
        c.result);
    EXPECT_EQ(IsUnread(cfg, cfg.mode), c.mode < 0);
    EXPECT_EQ(cfg.mode, static_cast<uint32_t>(c.mode < 0 ? 0 : c.mode));
    EXPECT_EQ(cfg.hour, c.hour);
    EXPECT_EQ(cfg.min, c.min);
    EXPECT_EQ(cfg.weekdays, c.weekdays);
  }
  SystemManage single{};
  single.SetSingleTime(327683);
  EXPECT_EQ(single.SingleTime(), 327683u);
}

TEST(SystemRules, CommonSection) {
  // A part that is missing is not read, with nothing in its place (no log
  // level of 24, no camera time switch on): the others are read as sent.
  struct Case {
    const char* name;
    std::string from, to;
    int result;
    unsigned holidays;
    const char* trace;
    bool (*unread)(const CommonCfg&);  // the part not read; null: none
  };
  const std::string periods11 =
      Repeat(R"(<period mode="bymonth" frommonth="1" fromday="1" tomonth="1" today="2"/>)", 11);
  const std::vector<Case> cases = {
      {"no loglevel", "<loglevel ", "<loglevelX ", -1, 3, "log level element not found. return.",
       [](const CommonCfg& c) {
         for (int i = 0; i < kLogFlags; ++i) {
           if (!IsUnread(c, c.loglevel[i]) || c.loglevel[i] != 0) return false;
         }
         return true;
       }},
      {"no setipctime", "<setipctime ", "<setipctimeX ", -1, 3, "log set ipc time not found. return.",
       [](const CommonCfg& c) { return IsUnread(c, c.setipctime) && c.setipctime == 0; }},
      {"no Holiday", "Holiday", "HolidayX", -1, 0, "holiday element not found. return.",
       [](const CommonCfg& c) { return IsUnread(c, c.holidays) && IsUnread(c, c.holidayCount); }},
      {"a flag of the NVR's own level", "GUI=\"8\"", "GUI=\"4294967295\"", 0, 3, "", nullptr},
      {"a flag past 32 bits", "GUI=\"8\"", "GUI=\"4294967296\"", -1, 3, "GUI 4294967296 error.",
       [](const CommonCfg& c) { return IsUnread(c, c.loglevel[0]); }},
      {"unknown period mode", "mode=\"byweek\"", "mode=\"weekly\"", 0, 2, "holiday mode weekly error. egnored.",
       nullptr},
      {"eleven periods", "<period mode=\"bymonth\" frommonth=\"1\" fromday=\"1\" tomonth=\"1\" today=\"3\" />",
       periods11, 0, 10, "rows > 10, egnored.", nullptr},
  };
  TiXmlDocument whole;
  CommonCfg sent;
  ASSERT_EQ(CHarlenLoader().LoadCommon(Root(whole, Fixture("common.xml")), sent), 0);
  EXPECT_EQ(sent.loglevel[0], 8u);
  EXPECT_EQ(sent.setipctime, 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceCapture traces;
    TiXmlDocument doc;
    CommonCfg cfg;
    EXPECT_EQ(CHarlenLoader().LoadCommon(Root(doc, Fixture("common.xml", c.from, c.to)), cfg), c.result);
    EXPECT_EQ(cfg.holidayCount, c.holidays);
    if (*c.trace != '\0') {
      EXPECT_TRUE(traces.Contains(c.trace));
    }
    EXPECT_EQ(cfg.unread.Any(), c.unread != nullptr);
    if (c.unread != nullptr) {
      EXPECT_TRUE(c.unread(cfg));
      EXPECT_TRUE(ReadAsSent(cfg, sent));
    }
  }
  TraceCapture traces;
  TiXmlDocument doc;
  CommonCfg cfg;
  CHarlenLoader().LoadCommon(Root(doc, Fixture("common.xml", "row=\"3\"", "row=\"4\"")), cfg);
  EXPECT_TRUE(traces.Contains("holiday configure num 4 not equal to 3 in fact.."));
}

// ---- alarm linkage

TEST(AlarmRules, EntriesAndTriggers) {
  TraceCapture traces;
  const std::string armed = std::string(8, '0') + std::string(10, '1') + std::string(174, '0');
  const std::string channel =
      R"(<ChannelEntry Enable="257"><EnableTimeList enable="1" sched=")" + armed +
      R"("/><TriggerMethod VoiceAlarm="1" MonitorAlarm="0" Email="2" SMS="0" NotifyCenter="1" TriggerIO="0"/>)"
      R"(<TriggerRecord ChnNum="3" ChnArray="1,2,3,4,5,6,7,8,"/></ChannelEntry>)";
  const std::string text =
      "<AlarmLinkage><IpcAlarm>"
      "<AlarmEntry AlarmType=\"MotionDetect\">" +
      Repeat(channel, 17) +
      "</AlarmEntry>"
      "<AlarmEntry AlarmType=\"VideoLoss\">" +
      channel +
      "</AlarmEntry>"
      "<AlarmEntry AlarmType=\"motiondetect\">" +
      channel +
      "</AlarmEntry>"
      "<AlarmEntry AlarmType=\"Fourth\">" +
      channel +
      "</AlarmEntry>"
      "</IpcAlarm><InputAlarm><PortEntry Enable=\"1\"><TriggerRecord ChnNum=\"16\" "
      "ChnArray=\"10100000000000011\"/></PortEntry><PortEntry Enable=\"0\"><TriggerRecord ChnNum=\"16\" "
      "ChnArray=\"1010000000000001\"/></PortEntry></InputAlarm><SysAlarm/></AlarmLinkage>";
  TiXmlDocument doc;
  auto cfg = std::make_unique<AlarmLinkage>();
  EXPECT_EQ(CHarlenLoader().LoadAlarmLinkage(Root(doc, text), *cfg), -1);
  EXPECT_EQ(cfg->ipcAlarmCount, 3);
  EXPECT_TRUE(traces.Contains("rows > 3, egnored."));
  EXPECT_TRUE(traces.Contains("rows > 16, egnored."));
  const AlarmChannelEntry& motion = cfg->ipcAlarm[0].channels[0];
  EXPECT_EQ(cfg->ipcAlarm[0].channelCount, 16);
  // Not read: a switch that is neither 0 nor 1 (257 is no 1), record
  // channels in another form than a '1' or '0' per channel.
  EXPECT_TRUE(IsUnread(*cfg, motion.Enable));
  EXPECT_EQ(motion.Enable, 0);
  EXPECT_TRUE(IsUnread(*cfg, motion.trigger.Email));
  EXPECT_TRUE(IsUnread(*cfg, motion.ChnArray));
  EXPECT_EQ(FieldText(motion.ChnArray), "");
  // Read as they came.
  EXPECT_EQ(motion.armingEnable, 1);
  EXPECT_EQ(motion.arming[0][0], kNotArmed);
  EXPECT_EQ(motion.arming[0][8], kArmed);
  EXPECT_EQ(motion.arming[7][23], kNotArmed);
  EXPECT_EQ(motion.trigger.VoiceAlarm, 1);
  EXPECT_EQ(motion.trigger.SMS, 0);
  EXPECT_EQ(motion.ChnNum, 3);
  for (int type : {1, 2}) {  // only the exact text MotionDetect reads its recording trigger
    EXPECT_EQ(cfg->ipcAlarm[type].channels[0].ChnNum, 0);
    EXPECT_FALSE(IsUnread(*cfg, cfg->ipcAlarm[type].channels[0].ChnNum)) << "no field of it";
  }
  EXPECT_EQ(cfg->inputCount, 2);
  EXPECT_TRUE(IsUnread(*cfg, cfg->inputAlarm[0].ChnArray)) << "seventeen channels";
  EXPECT_EQ(FieldText(cfg->inputAlarm[1].ChnArray), "1010000000000001");
  EXPECT_TRUE(IsUnread(*cfg, cfg->inputAlarm[0].armingEnable)) << "no EnableTimeList";
  EXPECT_TRUE(IsUnread(*cfg, cfg->inputAlarm[0].arming));
  EXPECT_TRUE(IsUnread(*cfg, cfg->inputAlarm[0].trigger.VoiceAlarm)) << "no TriggerMethod";
  EXPECT_EQ(cfg->sysAlarmCount, 0);

  // Written back: the motion entries carry their trigger, the others do not.
  std::string written;
  CHarlenSaveString().SaveConfAlarmLinkage(*cfg, written);
  EXPECT_NE(written.find("<TriggerRecord ChnNum=\"3\" ChnArray=\"\" />"), std::string::npos);
  EXPECT_NE(written.find("sched=\"" + armed + "\""), std::string::npos);
  TiXmlDocument again;
  auto reloaded = std::make_unique<AlarmLinkage>();
  CHarlenLoader().LoadAlarmLinkage(Root(again, written), *reloaded);
  EXPECT_EQ(std::memcmp(cfg->ipcAlarm, reloaded->ipcAlarm, sizeof cfg->ipcAlarm), 0);
  EXPECT_EQ(FieldText(reloaded->inputAlarm[1].ChnArray), "1010000000000001");
}

TEST(AlarmRules, RequiredParts) {
  for (const char* missing : {"IpcAlarm", "InputAlarm", "SysAlarm"}) {
    SCOPED_TRACE(missing);
    TraceCapture traces;
    std::string text = Fixture("AlarmLinkage.xml");
    for (const std::string& tag :
         {std::string("<") + missing + ">", std::string("</") + missing + ">", std::string("<") + missing + " />"}) {
      const size_t at = text.find(tag);
      if (at != std::string::npos) text.replace(at, tag.size() - 1, tag.substr(0, tag.size() - 1) + "X");
    }
    TiXmlDocument doc;
    auto cfg = std::make_unique<AlarmLinkage>();
    EXPECT_EQ(CHarlenLoader().LoadAlarmLinkage(Root(doc, text), *cfg), -1);
    EXPECT_TRUE(traces.Contains(std::string(missing) + " element not found. return."));
    // The missing part is not read; the others are read all the same.
    const std::string name = missing;
    EXPECT_EQ(IsUnread(*cfg, cfg->ipcAlarm), name == "IpcAlarm");
    EXPECT_EQ(IsUnread(*cfg, cfg->inputAlarm), name == "InputAlarm");
    EXPECT_EQ(IsUnread(*cfg, cfg->sysAlarm), name == "SysAlarm");
    EXPECT_EQ(cfg->ipcAlarmCount, name == "IpcAlarm" ? 0 : 3);
    EXPECT_EQ(cfg->inputCount, name == "InputAlarm" ? 0 : 4);
  }
}

// ---- users

TEST(UserRules, UsersAndTheirFieldWidths) {
  // A text too long for its field is not read, never cut: every user but
  // the first has texts that fit.
  std::string text = "<usercfg>";
  for (int i = 0; i < 33; ++i) {
    const size_t name = i == 0 ? 16 : 15;
    const size_t rights = i == 0 ? 64 : 63;
    text += "<user iplimit=\"4294967295\" priority=\"" + std::to_string(i) + "\" username=\"" + std::string(name, 'u') +
            "\" password=\"" + std::string(name, 'p') + "\" rightbit=\"" + std::string(rights, '1') + "\"/>";
  }
  text += "</usercfg>";
  TiXmlDocument doc;
  auto cfg = std::make_unique<UserCfg>();
  EXPECT_EQ(CHarlenLoader().LoadUserCfg(Root(doc, text), *cfg), -1);
  EXPECT_EQ(cfg->count, 32u);
  EXPECT_EQ(cfg->users[31].priority, 31u);
  EXPECT_EQ(cfg->users[0].iplimit, 4294967295u);
  for (bool unread : {IsUnread(*cfg, cfg->users[0].username), IsUnread(*cfg, cfg->users[0].password),
                      IsUnread(*cfg, cfg->users[0].rightbit)}) {
    EXPECT_TRUE(unread);
  }
  EXPECT_EQ(FieldText(cfg->users[0].username), "");
  EXPECT_EQ(FieldText(cfg->users[1].username), std::string(15, 'u'));
  EXPECT_EQ(FieldText(cfg->users[1].password), std::string(15, 'p'));
  EXPECT_EQ(FieldText(cfg->users[1].rightbit), std::string(63, '1'));
  EXPECT_FALSE(IsUnread(*cfg, cfg->users[1].rightbit));
  std::string written;
  CHarlenSaveString().SaveConfUserCfg(*cfg, written);
  EXPECT_NE(written.find("iplimit=\"4294967295\""), std::string::npos);  // unsigned, as it came
}
