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

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

// ---- channels

TEST(ChannelRules, StreamFields) {
  struct Case {
    const char* attributes;
    int resolution, coderatetype, quality, framerate, coderatemaxtype, mainMax, auxMax;
    const char* trace;
  };
  const std::vector<Case> cases = {
      {R"(resolution="18" coderatetype="0" quality="5" framerate="100" coderatemaxtype="1" coderatemax="16384")",
       18, 0, 5, 100, 1, 16384, 16384, ""},
      {R"(resolution="19" coderatetype="2" quality="6" framerate="0" coderatemaxtype="2" coderatemax="26")",
       0, 1, 3, 25, 0, 23, 7, "general coderatemax error, set to 23."},
      {R"(resolution="-1" framerate="101" coderatemaxtype="1" coderatemax="16385")", 0, 0, 0, 25, 1, 23, 7,
       "self define coderatemax error, set to 7."},
      {R"(coderatemaxtype="0" coderatemax="25" framerate="1")", 0, 0, 0, 1, 0, 25, 25, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    TraceCapture traces;
    const std::string text = std::string("<videocfg><channeldetail id=\"2\"><mainstream ") + c.attributes +
                             " /><auxstream " + c.attributes + " /></channeldetail></videocfg>";
    TiXmlDocument doc;
    auto cfg = std::make_unique<ChannelCfg>();
    ASSERT_EQ(CHarlenLoader().LoadVideoCfg(Root(doc, text), *cfg), 0);
    ASSERT_EQ(cfg->videoCount, 1u);
    const ChannelVideo& v = cfg->video[1];
    EXPECT_EQ(v.id, 2);
    EXPECT_EQ(v.mainstream.resolution, c.resolution);
    EXPECT_EQ(v.mainstream.coderatetype, c.coderatetype);
    EXPECT_EQ(v.mainstream.quality, c.quality);
    EXPECT_EQ(v.mainstream.framerate, c.framerate);
    EXPECT_EQ(v.mainstream.coderatemaxtype, c.coderatemaxtype);
    EXPECT_EQ(v.mainstream.coderatemax, c.mainMax);
    EXPECT_EQ(v.auxstream.coderatemax, c.auxMax);
    if (*c.trace != '\0') {
      EXPECT_TRUE(traces.Contains(c.trace));
    }
  }
}

TEST(ChannelRules, VideoRowsNeedBothStreamsAndAChannelNumber) {
  TraceCapture traces;
  TiXmlDocument doc;
  auto cfg = std::make_unique<ChannelCfg>();
  const std::string text =
      "<videocfg><channeldetail id=\"17\"><mainstream /><auxstream /></channeldetail>"
      "<channeldetail id=\"1\"><auxstream /></channeldetail>"
      "<channeldetail id=\"2\"><mainstream /></channeldetail>"
      "<channeldetail id=\"3\"><mainstream /><auxstream /></channeldetail></videocfg>";
  ASSERT_EQ(CHarlenLoader().LoadVideoCfg(Root(doc, text), *cfg), 0);
  EXPECT_EQ(cfg->videoCount, 1u);
  EXPECT_EQ(cfg->video[2].loaded, 1);
  EXPECT_EQ(cfg->video[0].loaded, 0);
  for (const char* trace : {"id 17 error.", "main stream param element not found.", "load aux stream param failed."}) {
    EXPECT_TRUE(traces.Contains(trace)) << trace;
  }
}

TEST(ChannelRules, DisplayFields) {
  TiXmlDocument doc;
  auto cfg = std::make_unique<ChannelCfg>();
  const std::string longName = "ab" + Repeat("\xCD\xA8", 20);  // 42 bytes of which 30 fit whole
  const std::string text = "<displaycfg><channeldetail id=\"0\" /><channeldetail id=\"5\" name1enable=\"7\" name1=\"" +
                           longName + "\" name2=\"%s%d\" timedisplay=\"3\" brightness=\"300\" contrast=\"0\" "
                           "saturation=\"-1\" chroma=\"255\" /></displaycfg>";
  ASSERT_EQ(CHarlenLoader().LoadDisplayCfg(Root(doc, text), *cfg), 0);
  EXPECT_EQ(cfg->displayCount, 1u);
  const ChannelDisplay& d = cfg->display[4];
  EXPECT_EQ(d.loaded, 1);
  EXPECT_EQ(d.name1enable, 1);
  EXPECT_EQ(d.name2enable, 0);
  EXPECT_EQ(d.timedisplay, 1);
  EXPECT_EQ(FieldText(d.name1), longName.substr(0, 30));
  EXPECT_EQ(FieldText(d.name2), "%s%d");
  EXPECT_EQ(d.brightness, 128);
  EXPECT_EQ(d.contrast, 0);
  EXPECT_EQ(d.saturation, 128);
  EXPECT_EQ(d.chroma, 255);
}

// RecordParam rows go to the slots of their channels, whatever their order,
// gaps or repeats (a repeated channel: the later row).
TEST(ChannelRules, RecordParamRows) {
  struct Case {
    const char* name;
    std::string rows;
    unsigned count;
    std::vector<int> held;  // the channels held, 1-based
    RecordParamEntry first;  // the entry of the first channel held
    const char* trace;
  };
  const std::string good = R"(enable="1" stream="1" cachseconds="9" lastseconds="3599" expiredays="7" audioenable="1")";
  const auto row = [&](int channel) { return "<Config channel=\"" + std::to_string(channel) + "\" " + good + "/>"; };
  const std::vector<Case> cases = {
      {"kept", row(1), 1, {1}, {1, 1, 9, 3599, 7, 1}, ""},
      {"out of range set to defaults",
       R"(<Config channel="1" enable="-2" stream="0" cachseconds="12" lastseconds="4" expiredays="-3" audioenable="2"/>)",
       1, {1}, {0, 0, 10, 5, 0, 0}, "cachseconds 12 error, set to 10"},
      {"positive enable is 1", R"(<Config channel="1" enable="9" stream="0" lastseconds="3600"/>)", 1, {1},
       {1, 0, 0, 5, 0, 0}, "lastseconds 3600 error, set to 5"},
      {"channels 1, 2, 4: a gap costs channel 4 nothing", row(1) + row(2) + row(4), 3, {1, 2, 4},
       {1, 1, 9, 3599, 7, 1}, ""},
      {"channel 2 first, then 1", row(2) + row(1), 2, {1, 2}, {1, 1, 9, 3599, 7, 1}, ""},
      {"bad channel skipped", R"(<Config channel="0" )" + good + "/>" + row(1), 1, {1}, {1, 1, 9, 3599, 7, 1},
       "channel 0 error."},
      {"bad stream skipped", R"(<Config channel="1" stream="2"/>)" + row(1), 1, {1}, {1, 1, 9, 3599, 7, 1},
       "stream 2 error."},
      {"channels 1 to 17", [&] {
         std::string rows;
         for (int i = 1; i <= 17; ++i) rows += row(i);
         return rows;
       }(), 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {1, 1, 9, 3599, 7, 1}, "channel 17 error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceCapture traces;
    TiXmlDocument doc;
    RecordParamList list;
    ASSERT_EQ(CHarlenLoader().LoadRecordParam(Root(doc, "<RecordParam row=\"3\">" + c.rows + "</RecordParam>"), list), 0);
    EXPECT_EQ(list.count, c.count);
    std::vector<int> held;
    for (int channel = 0; channel < kNvrChannels; ++channel) {
      if (list.Holds(channel)) held.push_back(channel + 1);
    }
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(std::memcmp(&list.entries[c.held.front() - 1], &c.first, sizeof c.first), 0);
    if (*c.trace != '\0') {
      EXPECT_TRUE(traces.Contains(c.trace));
    }
    if (c.count != 3) {
      EXPECT_TRUE(traces.Contains("configure num 3 not equal to " + std::to_string(c.count) + " in fact.."));
    }
    // Written back as they came, their count in "row".
    std::string text;
    auto cfg = std::make_unique<ChannelCfg>();
    cfg->recordParam = list;
    CHarlenSaveString().SaveConfChannel(*cfg, text);
    TiXmlDocument written;
    const TiXmlElement* again = Root(written, text)->FirstChildElement("RecordConfig")->FirstChildElement("RecordParam");
    RecordParamList reloaded;
    ASSERT_EQ(CHarlenLoader().LoadRecordParam(again, reloaded), 0);
    EXPECT_EQ(AttrInt(again, "row"), static_cast<int>(c.count));
    EXPECT_EQ(std::memcmp(&reloaded, &list, sizeof list), 0);
  }
}

TEST(ChannelRules, RecordDrivenAndScheduleLists) {
  TraceCapture traces;
  TiXmlDocument doc;
  RecordDrivenList driven;
  ASSERT_EQ(CHarlenLoader().LoadRecordDriven(
                Root(doc, R"(<RecordDriven><Channel no="17" mode="1"/><Channel no="3" mode="4"/><Channel no="3" mode="2"/></RecordDriven>)"),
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
  EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecordDriven>\n"
                  "\t<Channel no=\"3\" mode=\"2\" />\n\t<Channel no=\"3\" mode=\"2\" />\n</RecordDriven>\n");
  RecordDrivenList empty{};
  saver.SaveConfRecordDriven(empty, text);
  EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecordDriven />\n");
  auto cfg = std::make_unique<ChannelCfg>();
  saver.SaveConfChannel(*cfg, text);
  EXPECT_NE(text.find("\t\t<RecordScheme row=\"0\" />\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\t<displaycfg />\n"), std::string::npos);

  SchedList schedules;
  ASSERT_EQ(CHarlenLoader().LoadSchedList(Root(doc, "<RecordScheme row=\"17\">" +
                                                        Repeat("<Config enable=\"1\" sched=\"T\"/>", 17) + "</RecordScheme>"),
                                          schedules),
            0);
  EXPECT_EQ(schedules.count, 16u);
  EXPECT_EQ(schedules.tables[15].cells[0][0], 1u);
}

TEST(ChannelRules, RecordConfigNeedsAllFiveLists) {
  TraceCapture traces;
  TiXmlDocument doc;
  auto cfg = std::make_unique<ChannelCfg>();
  const std::string broken = Fixture("channelcfg.xml", "PictureParam", "PictureParamX");
  EXPECT_EQ(CHarlenLoader().LoadChannelCfg(Root(doc, broken), *cfg), -1);
  EXPECT_TRUE(traces.Contains("PictureParam element not found. return."));
  EXPECT_TRUE(traces.Contains("xml load record cfg error"));
  EXPECT_EQ(cfg->displayCount, 16u);  // the other lists are read all the same
  EXPECT_EQ(cfg->recordParam.count, 16u);
  EXPECT_EQ(cfg->recordScheme.count, 16u);
  EXPECT_EQ(cfg->pictureScheme.count, 16u);
  EXPECT_TRUE(IsUnread(*cfg, cfg->pictureParam));  // and the missing one is not read
  EXPECT_FALSE(IsUnread(*cfg, cfg->recordScheme));
  // A channelcfg without its parts loads as empty.
  EXPECT_EQ(CHarlenLoader().LoadChannelCfg(Root(doc, "<channelcfg />"), *cfg), 0);
  EXPECT_EQ(cfg->displayCount, 0u);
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
  ASSERT_EQ(CHarlenLoader().LoadDisplayCfg(
                Root(doc, "<displaycfg><channeldetail id=\"9\" contrast=\"1\" /><channeldetail id=\"3\" />"
                          "<channeldetail id=\"9\" contrast=\"2\" /><channeldetail id=\"5\" /></displaycfg>"),
                *cfg),
            0);
  EXPECT_EQ(cfg->displayCount, 4u);
  const auto written = [&] {
    std::string text;
    CHarlenSaveString().SaveConfChannel(*cfg, text);
    TiXmlDocument again;
    std::vector<std::pair<int, int>> rows;  // id, contrast
    for (const TiXmlElement* row = Root(again, text)->FirstChildElement("displaycfg")->FirstChildElement("channeldetail");
         row != nullptr; row = row->NextSiblingElement("channeldetail")) {
      rows.emplace_back(AttrInt(row, "id"), AttrInt(row, "contrast"));
    }
    return rows;
  };
  EXPECT_EQ(written(), (std::vector<std::pair<int, int>>{{9, 2}, {3, 128}, {9, 2}, {5, 128}}));
  cfg->display[2].loaded = 0;
  DefaultDisplayRow(cfg->display[0], 1);
  cfg->display[0].loaded = 1;
  EXPECT_EQ(written(), (std::vector<std::pair<int, int>>{{9, 2}, {9, 2}, {5, 128}, {1, 128}}));
}

// ---- network

TEST(NetworkRules, NetworkElement) {
  // A field that is missing or holds what it cannot take costs that field
  // alone: it is not read (and stays 0), the others are read all the same.
  using Unread = bool (*)(const NetworkCfg&);
  struct Case {
    const char* name;
    std::string from, to;
    int result;
    const char* trace;
    Unread unread;  // the field not read; null: none
  };
  const std::vector<Case> cases = {
      {"as it comes", "", "", 0, "", nullptr},
      {"cardtype", "cardtype=\"1\"", "cardtype=\"7\"", -1, "cardtype 7 error.",
       [](const NetworkCfg& c) { return IsUnread(c, c.cardtype); }},
      {"svrport", "svrport=\"40001\"", "svrport=\"0\"", -1, "svrport 0 error.",
       [](const NetworkCfg& c) { return IsUnread(c, c.svrport); }},
      {"httpport past a TCP port", "httpport=\"80\"", "httpport=\"65536\"", -1, "httpport 65536 error.",
       [](const NetworkCfg& c) { return IsUnread(c, c.httpport); }},
      {"no IP", "<IP ", "<IPX ", -1, "IP element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.IP); }},
      {"bad IP", "ipv4=\"192.168.1.100\"", "ipv4=\"x\"", -1, "get IPV4  error. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.IP); }},
      {"no MASK", "<MASK ", "<MASKX ", -1, "MASK element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.MASK); }},
      {"bad gateway", "ipv4=\"192.168.1.1\"", "ipv4=\"300.1.1.1\"", -1, "get mask IPV4  error. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.GW); }},
      {"no HW", "<HW ", "<HWX ", -1, "HW element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.MAC); }},
      {"bad HW", "a2=\"52\"", "a2=\"300\"", -1, "get HW address  error. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.MAC); }},
      {"no DNS1", "<DNS1 ", "<DNS1X ", -1, "DNS1 element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.DNS1); }},
      {"no DNS2", "<DNS2 ", "<DNS2X ", -1, "DNS2 element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.DNS2); }},
      {"no MULTICAST", "<MULTICAST ", "<MULTICASTX ", -1, "MULTICAST element not found. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.MULTICAST); }},
      {"bad DNS1 only traced", "ipv4=\"202.96.134.133\"", "ipv4=\"dns\"", 0, "get DNS1 IPV4  error. return.",
       [](const NetworkCfg& c) { return IsUnread(c, c.DNS1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceCapture traces;
    TiXmlDocument doc;
    NetworkCfg cfg;
    EXPECT_EQ(CHarlenLoader().LoadConfNetwork(Root(doc, Fixture("network.xml", c.from, c.to)), cfg), c.result);
    if (*c.trace != '\0') {
      EXPECT_TRUE(traces.Contains(c.trace));
    }
    EXPECT_EQ(cfg.unread.Any(), c.unread != nullptr);
    if (c.unread != nullptr) {
      EXPECT_TRUE(c.unread(cfg));
    }
    // Every other field as the NVR sent it.
    EXPECT_EQ(cfg.MTU, 1500);
    if (!IsUnread(cfg, cfg.svrport)) {
      EXPECT_EQ(cfg.svrport, 40001);
    }
    if (!IsUnread(cfg, cfg.IP)) {
      EXPECT_EQ(cfg.IP, StringToIp("192.168.1.100"));
    }
    if (!IsUnread(cfg, cfg.MULTICAST)) {
      EXPECT_EQ(cfg.MULTICAST, StringToIp("239.255.42.42"));
    }
    if (!IsUnread(cfg, cfg.MAC)) {
      EXPECT_EQ(cfg.MAC[2], 52);
    }
    if (!IsUnread(cfg, cfg.DNS2)) {
      EXPECT_EQ(cfg.DNS2, StringToIp("8.8.8.8"));
    }
  }
  // A TCP port takes 1 to 65535.
  TiXmlDocument doc;
  NetworkCfg highest;
  ASSERT_EQ(CHarlenLoader().LoadConfNetwork(Root(doc, Fixture("network.xml", "httpport=\"80\"", "httpport=\"65535\"")),
                                            highest),
            0);
  EXPECT_EQ(highest.httpport, 65535);
  EXPECT_FALSE(highest.unread.Any());
  // Without its interface, the network's own children are read.
  NetworkCfg bare;
  EXPECT_EQ(CHarlenLoader().LoadConfNetwork(Root(doc, Fixture("network.xml", "interface", "interfaceX")), bare), -1);
  for (bool unread : {IsUnread(bare, bare.cardtype), IsUnread(bare, bare.DHCP), IsUnread(bare, bare.svrport),
                      IsUnread(bare, bare.httpport), IsUnread(bare, bare.upnp), IsUnread(bare, bare.MTU),
                      IsUnread(bare, bare.IP), IsUnread(bare, bare.MASK), IsUnread(bare, bare.GW),
                      IsUnread(bare, bare.MAC)}) {
    EXPECT_TRUE(unread);
  }
  EXPECT_FALSE(IsUnread(bare, bare.DNS1));
  EXPECT_EQ(bare.DNS1, StringToIp("202.96.134.133"));
  EXPECT_EQ(bare.MULTICAST, StringToIp("239.255.42.42"));

  // DHCP and upnp other than 0 or 1 are 1; an unreadable DNS1 is 0.
  NetworkCfg cfg;
  std::string text = Fixture("network.xml", "DHCP=\"0\"", "DHCP=\"2\"");
  text.replace(text.find("upnp=\"0\""), 8, "upnp=\"9\"");
  text.replace(text.find("ipv4=\"202.96.134.133\""), 21, "ipv4=\"255.255.255.255\"");
  ASSERT_EQ(CHarlenLoader().LoadConfNetwork(Root(doc, text), cfg), 0);
  EXPECT_EQ(cfg.DHCP, 1);
  EXPECT_EQ(cfg.upnp, 1);
  EXPECT_EQ(cfg.DNS1, 0u);
  EXPECT_EQ(cfg.DNS2, StringToIp("8.8.8.8"));
}

TEST(NetworkRules, AllZeroMacIsReplacedWithAGeneratedOne) {
  TiXmlDocument doc;
  NetworkCfg cfg;
  const std::string text =
      Fixture("network.xml", R"(<HW a0="0" a1="18" a2="52" a3="86" a4="120" a5="154" />)",
              R"(<HW a0="0" a1="0" a2="0" a3="0" a4="0" a5="0" />)");
  ASSERT_EQ(CHarlenLoader().LoadConfNetwork(Root(doc, text), cfg), 0);
  EXPECT_EQ(cfg.MAC[0], 0);
  EXPECT_NE(cfg.MAC[1] | cfg.MAC[2] | cfg.MAC[3] | cfg.MAC[4] | cfg.MAC[5], 0);
}

TEST(NetworkRules, DdnsEmailAndManagementHosts) {
  CHarlenLoader loader;
  CHarlenSaveString saver;
  TiXmlDocument doc;
  std::string text;
  for (const auto& [type, loaded, written] : std::vector<std::tuple<const char*, int, const char*>>{
           {"VELTAR", 1, "type=\"veltar\""}, {"Veltar", 1, "type=\"veltar\""}, {"other", 0, "type=\"unknown\""}}) {
    DdnsCfg ddns;
    ASSERT_EQ(loader.LoadConfDdns(Root(doc, Fixture("DDNS.xml", "type=\"veltar\"", std::string("type=\"") + type + "\"")), ddns), 0);
    EXPECT_EQ(ddns.type, loaded) << type;
    saver.SaveConfDdns(ddns, text);
    EXPECT_NE(text.find(written), std::string::npos) << type;
  }

  TraceCapture traces;
  EmailCfg email;
  ASSERT_EQ(loader.LoadConfEmail(Root(doc, "<email enable=\"5\" ssl=\"2\">" +
                                                Repeat("<recipient name=\"n\" email=\"e@x\"/>", 11) + "</email>"),
                                 email),
            0);
  EXPECT_EQ(email.count, 10);
  EXPECT_EQ(email.enable, 1);
  EXPECT_EQ(email.ssl, 1);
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
  whole += R"(<managehosts><ipvs enable="3" ipv4="bad" port="70000"/><mobile enable="-1" ipv4="10.0.0.7" port="65535"/></managehosts>)";
  whole += "</networkparam>";
  NvrLoadedSections loaded;
  EXPECT_EQ(loader.LoadNetworkParam(Root(doc, whole), *network, ddns, ntp, email, hosts, &loaded), 0);
  EXPECT_EQ(network->svrport, 40001);
  EXPECT_EQ(email.count, 3);
  for (const char* trace : {"get ipvs host error. set to 0.", "ipvs port 70000 error. set to 0",
                            "ipvs element not found. return.", "xml load ipc channel cfg error"}) {
    EXPECT_TRUE(traces.Contains(trace)) << trace;
  }
  EXPECT_EQ(hosts.ipvs.enable, 1);
  EXPECT_EQ(hosts.ipvs.address, 0u);
  EXPECT_EQ(hosts.ipvs.port, 0);
  EXPECT_TRUE(IsUnread(hosts, hosts.ipvs.address));
  EXPECT_TRUE(IsUnread(hosts, hosts.ipvs.port));
  EXPECT_FALSE(IsUnread(hosts, hosts.ipvs.enable));
  EXPECT_EQ(hosts.mobile.enable, 0);
  EXPECT_EQ(hosts.mobile.address, StringToIp("10.0.0.7"));
  EXPECT_EQ(hosts.mobile.port, 65535);
  EXPECT_FALSE(IsUnread(hosts, hosts.mobile));
  EXPECT_TRUE(IsUnread(hosts, hosts.vemo));
  EXPECT_TRUE(loaded.Has(NVR_SECTION_MANAGEHOSTS)) << "read in part";

  // Each of the four required children is read on its own: one that is
  // missing is not read, and costs the others nothing, those after it included.
  for (const char* missing : {"network", "DDNS", "NTP", "email"}) {
    SCOPED_TRACE(missing);
    const std::string tag = std::string("<") + missing + " ";
    const size_t at = children.find(tag) != std::string::npos ? children.find(tag) : children.find(std::string("<") + missing + ">");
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
  struct Case {
    std::string from, to;
    int mode, videoSystem, supportchl, timezone;
  };
  const std::vector<Case> cases = {
      {"", "", 3, 0, 2, 8},
      {"mode=\"1080P\"", "mode=\"1080p\"", 3, 0, 2, 8},
      {"mode=\"1080P\"", "mode=\"960p\"", 2, 0, 2, 8},
      {"mode=\"1080P\"", "mode=\"720P\"", 1, 0, 2, 8},
      {"mode=\"1080P\"", "mode=\"4K\"", 1, 0, 2, 8},
      {" mode=\"1080P\"", "", 1, 0, 2, 8},
      {"RSystem=\"PAL\"", "RSystem=\"ntsc\"", 3, 1, 2, 8},
      {"supportchl=\"2\"", "supportchl=\"5\"", 3, 0, 0, 8},
      {"supportchl=\"2\"", "supportchl=\"4\"", 3, 0, 4, 8},
      {"timezone=\"8\"", "timezone=\"13\"", 3, 0, 2, 0},
      {"timezone=\"8\"", "timezone=\"-12\"", 3, 0, 2, -12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    TiXmlDocument doc;
    SystemParam cfg;
    ASSERT_EQ(CHarlenLoader().LoadSystemParam(Root(doc, Fixture("systemparam.xml", c.from, c.to)), cfg), 0);
    EXPECT_EQ(cfg.devicecfg.mode, c.mode);
    EXPECT_EQ(cfg.devicecfg.videoSystem, c.videoSystem);
    EXPECT_EQ(cfg.devicecfg.supportchl, static_cast<uint32_t>(c.supportchl));
    EXPECT_EQ(cfg.systeminfo.timezone, c.timezone);
  }
  // Written back: a mode the record cannot name is "no".
  SystemParam cfg{};
  std::string text;
  for (const auto& [mode, word] : std::vector<std::pair<int, const char*>>{{0, "\"no\""}, {1, "\"720P\""}, {3, "\"1080P\""}, {9, "\"no\""}}) {
    cfg.devicecfg.mode = static_cast<uint8_t>(mode);
    CHarlenSaveString().SaveConfSystemParam(cfg, text);
    EXPECT_NE(text.find(std::string("mode=") + word), std::string::npos) << mode;
  }
}

TEST(SystemRules, DaylightSavingHourKeepsEveryHourOfTheDay) {
  for (int hour : {0, 2, 15, 16, 23}) {
    TiXmlDocument doc;
    SystemParam cfg;
    const std::string text = Fixture("systemparam.xml", "<start month=\"3\" week=\"2\" weekday=\"0\" hour=\"2\" />",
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    TraceCapture traces;
    TiXmlDocument doc;
    SystemParam cfg;
    EXPECT_EQ(CHarlenLoader().LoadSystemParam(Root(doc, Fixture("systemparam.xml", c.from, c.to)), cfg), -1);
    EXPECT_TRUE(traces.Contains(c.trace));
    EXPECT_TRUE(c.unread(cfg));
    if (!IsUnread(cfg, cfg.devicecfg)) {
      EXPECT_EQ(cfg.devicecfg.channelnum, 16);
      EXPECT_FALSE(IsUnread(cfg, cfg.devicecfg.name));
    }
    if (!IsUnread(cfg, cfg.systeminfo)) {
      EXPECT_EQ(FieldText(cfg.systeminfo.hwver), "HW-A2");
    }
    if (!IsUnread(cfg, cfg.summerTime.end)) {
      EXPECT_EQ(cfg.summerTime.end.month, 11);
    }
    EXPECT_EQ(IsUnread(cfg, cfg.monitorcfg) ? 200 : cfg.monitorcfg.transparency, 200);
  }
}

TEST(SystemRules, AutoReboot) {
  struct Case {
    const char* element;
    int result;
    uint32_t mode;
    int hour, min, weekdays;
  };
  const std::vector<Case> cases = {
      {R"(<autoreboot mode="EveryWeek" hour="4" min="15" monday="1" friday="1" sunday="0"/>)", 0, kRebootEveryWeek, 4, 15, 0x22},
      {R"(<autoreboot mode="EVERYDAY" hour="23" min="59" monday="1"/>)", 0, kRebootEveryDay, 23, 59, 0},
      {R"(<autoreboot mode="singletime" time="327683"/>)", 0, kRebootSingleTime, 3, 5, 0},
      {R"(<autoreboot mode="reboot" hour="1"/>)", 0, kRebootDisable, 0, 0, 0},
      {R"(<autoreboot hour="1"/>)", 0, kRebootDisable, 0, 0, 0},
      {R"(<other/>)", -1, kRebootDisable, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    TiXmlDocument doc;
    SystemManage cfg;
    EXPECT_EQ(CHarlenLoader().LoadSystemManage(Root(doc, std::string("<systemmanage>") + c.element + "</systemmanage>"), cfg),
              c.result);
    EXPECT_EQ(cfg.mode, c.mode);
    EXPECT_EQ(cfg.hour, c.hour);
    EXPECT_EQ(cfg.min, c.min);
    EXPECT_EQ(cfg.weekdays, c.weekdays);
  }
  SystemManage single{};
  single.SetSingleTime(327683);
  EXPECT_EQ(single.SingleTime(), 327683u);
}

TEST(SystemRules, CommonSection) {
  // A part that is missing takes its default and is not read.
  struct Case {
    const char* name;
    std::string text;
    int result;
    unsigned holidays;
    uint32_t firstLogFlag;
    uint32_t setipctime;
    const char* trace;
    bool (*unread)(const CommonCfg&);  // the part not read; null: none
  };
  const std::string periods11 = Repeat(R"(<period mode="bymonth" frommonth="1" fromday="1" tomonth="1" today="2"/>)", 11);
  const std::vector<Case> cases = {
      {"no loglevel", R"(<common><Holiday row="0"/><setipctime enable="0"/></common>)", -1, 0, 24, 0,
       "log level element not found. return.", [](const CommonCfg& c) { return IsUnread(c, c.loglevel); }},
      {"no setipctime", R"(<common><Holiday row="0"/><loglevel GUI="3"/></common>)", -1, 0, 3, 1,
       "log set ipc time not found. return.", [](const CommonCfg& c) { return IsUnread(c, c.setipctime); }},
      {"no Holiday", R"(<common><loglevel GUI="3"/><setipctime enable="0"/></common>)", -1, 0, 3, 0,
       "holiday element not found. return.",
       [](const CommonCfg& c) { return IsUnread(c, c.holidays) && IsUnread(c, c.holidayCount); }},
      {"unknown period mode", R"(<common><Holiday row="2"><period mode="weekly"/><period mode="bydate" fromyear="2025"/></Holiday><loglevel/><setipctime enable="1"/></common>)",
       0, 1, 24, 1, "holiday mode weekly error. egnored.", nullptr},
      {"eleven periods", "<common><Holiday row=\"11\">" + periods11 + "</Holiday><loglevel/><setipctime/></common>", 0, 10,
       24, 0, "rows > 10, egnored.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceCapture traces;
    TiXmlDocument doc;
    CommonCfg cfg;
    EXPECT_EQ(CHarlenLoader().LoadCommon(Root(doc, c.text), cfg), c.result);
    EXPECT_EQ(cfg.holidayCount, c.holidays);
    EXPECT_EQ(cfg.loglevel[0], c.firstLogFlag);
    EXPECT_EQ(cfg.loglevel[kLogFlags - 1], kDefaultLogLevel);  // absent flags take the default too
    EXPECT_EQ(cfg.setipctime, c.setipctime);
    EXPECT_TRUE(traces.Contains(c.trace));
    EXPECT_EQ(cfg.unread.Any(), c.unread != nullptr);
    if (c.unread != nullptr) {
      EXPECT_TRUE(c.unread(cfg));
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
  const std::string channel =
      R"(<ChannelEntry Enable="257"><EnableTimeList enable="1" sched=")" + std::string(192, '0') +
      R"("/><TriggerMethod VoiceAlarm="1" Email="2"/><TriggerRecord ChnNum="3" ChnArray="1,2,3,4,5,6,7,8,"/></ChannelEntry>)";
  const std::string text = "<AlarmLinkage><IpcAlarm>"
                           "<AlarmEntry AlarmType=\"MotionDetect\">" + Repeat(channel, 17) + "</AlarmEntry>"
                           "<AlarmEntry AlarmType=\"VideoLoss\">" + channel + "</AlarmEntry>"
                           "<AlarmEntry AlarmType=\"motiondetect\">" + channel + "</AlarmEntry>"
                           "<AlarmEntry AlarmType=\"Fourth\">" + channel + "</AlarmEntry>"
                           "</IpcAlarm><InputAlarm><PortEntry Enable=\"1\"><TriggerRecord ChnNum=\"1\" "
                           "ChnArray=\"12345678901234567\"/></PortEntry></InputAlarm><SysAlarm/></AlarmLinkage>";
  TiXmlDocument doc;
  auto cfg = std::make_unique<AlarmLinkage>();
  ASSERT_EQ(CHarlenLoader().LoadAlarmLinkage(Root(doc, text), *cfg), 0);
  EXPECT_EQ(cfg->ipcAlarmCount, 3);
  EXPECT_TRUE(traces.Contains("rows > 3, egnored."));
  EXPECT_TRUE(traces.Contains("rows > 16, egnored."));
  const AlarmChannelEntry& motion = cfg->ipcAlarm[0].channels[0];
  EXPECT_EQ(cfg->ipcAlarm[0].channelCount, 16);
  EXPECT_EQ(motion.Enable, 1);  // the low byte of 257
  EXPECT_EQ(motion.armingEnable, 1);
  EXPECT_EQ(motion.arming[0][0], kNotArmed);
  EXPECT_EQ(motion.arming[7][23], kNotArmed);
  EXPECT_EQ(motion.trigger.VoiceAlarm, 1);
  EXPECT_EQ(motion.trigger.Email, 2);
  EXPECT_EQ(motion.trigger.SMS, 0);
  EXPECT_EQ(motion.ChnNum, 3);
  EXPECT_EQ(FieldText(motion.ChnArray), "1,2,3,4,5,6,7,8,");  // sixteen characters, all of them
  for (int type : {1, 2}) {  // only the exact text MotionDetect reads its recording trigger
    EXPECT_EQ(cfg->ipcAlarm[type].channels[0].ChnNum, 0);
    EXPECT_EQ(FieldText(cfg->ipcAlarm[type].channels[0].ChnArray), "");
  }
  EXPECT_EQ(cfg->inputCount, 1);
  EXPECT_EQ(FieldText(cfg->inputAlarm[0].ChnArray), "1234567890123456");
  EXPECT_EQ(cfg->inputAlarm[0].armingEnable, 0);  // no EnableTimeList
  EXPECT_EQ(cfg->sysAlarmCount, 0);

  // Written back: the motion entries carry their trigger, the others do not.
  std::string written;
  CHarlenSaveString().SaveConfAlarmLinkage(*cfg, written);
  EXPECT_NE(written.find("<TriggerRecord ChnNum=\"3\" ChnArray=\"1,2,3,4,5,6,7,8,\" />"), std::string::npos);
  EXPECT_NE(written.find("sched=\"" + std::string(192, '0') + "\""), std::string::npos);
  TiXmlDocument again;
  auto reloaded = std::make_unique<AlarmLinkage>();
  ASSERT_EQ(CHarlenLoader().LoadAlarmLinkage(Root(again, written), *reloaded), 0);
  EXPECT_EQ(std::memcmp(cfg->ipcAlarm, reloaded->ipcAlarm, sizeof cfg->ipcAlarm), 0);
  EXPECT_EQ(FieldText(reloaded->inputAlarm[0].ChnArray), "1234567890123456");
}

TEST(AlarmRules, RequiredParts) {
  for (const char* missing : {"IpcAlarm", "InputAlarm", "SysAlarm"}) {
    SCOPED_TRACE(missing);
    TraceCapture traces;
    std::string text = Fixture("AlarmLinkage.xml");
    for (const std::string& tag : {std::string("<") + missing + ">", std::string("</") + missing + ">",
                                  std::string("<") + missing + " />"}) {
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
  std::string text = "<usercfg>";
  for (int i = 0; i < 33; ++i) {
    text += "<user iplimit=\"4294967295\" priority=\"" + std::to_string(i) + "\" username=\"" + std::string(20, 'u') +
            "\" password=\"" + std::string(20, 'p') + "\" rightbit=\"" + std::string(70, '1') + "\"/>";
  }
  text += "</usercfg>";
  TiXmlDocument doc;
  auto cfg = std::make_unique<UserCfg>();
  ASSERT_EQ(CHarlenLoader().LoadUserCfg(Root(doc, text), *cfg), 0);
  EXPECT_EQ(cfg->count, 32u);
  EXPECT_EQ(cfg->users[31].priority, 31u);
  EXPECT_EQ(cfg->users[0].iplimit, 4294967295u);
  EXPECT_EQ(FieldText(cfg->users[0].username), std::string(15, 'u'));
  EXPECT_EQ(FieldText(cfg->users[0].password), std::string(15, 'p'));
  EXPECT_EQ(FieldText(cfg->users[0].rightbit), std::string(63, '1'));
  std::string written;
  CHarlenSaveString().SaveConfUserCfg(*cfg, written);
  EXPECT_NE(written.find("iplimit=\"4294967295\""), std::string::npos);  // unsigned, as it came
}
