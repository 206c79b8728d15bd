// An edit of a section applied to the NVR's own text of it: base (the
// writer's text at the load), mine (the writer's text now) and theirs (the
// NVR's text) in, theirs with the edit out, compared as parsed XML.
#include "harlen/link/xml/section_merge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <string>

#include "harlen/link/sections/loaded_sections.h"
#include "harlen/link/sections/section_lists.h"
#include "harlen/link/sections/unread_fields.h"
#include "nvr_config_diff.h"
#include "trace_capture.h"

namespace {

// One row of the parametrised table: base, mine and theirs go straight to MergeSectionEdit, and
// merged is what the result must equal once both are canonicalised.
struct MergeCase {
  const char* name;
  const char* base;
  const char* mine;
  const char* theirs;
  const char* merged;  // null: no merge
  // Defaults to the sections' own list rules, so a case names rules only when it needs others;
  // kRefusingRules is the only override in the table.
  std::span<const MergeListRule> rules = SectionListRules();
};

// A numbered list whose loader would refuse some rows whatever their number
// (none of the sections' lists does so now: an odd field costs the field).
bool StreamTaken(const TiXmlElement& row) {
  // A row with no stream attribute gets null here and so counts as refused, like any stream other
  // than "0" or "1".
  const char* stream = row.Attribute("stream");
  return stream != nullptr && (std::string(stream) == "0" || std::string(stream) == "1");
}
// Used by RefusedRowOfTheSameNumberKept alone: theirs holds two Config rows with channel 1, the
// one with stream 2 fails StreamTaken and is kept as it stands, and the enable edit lands on the
// stream 0 row.
const MergeListRule kRefusingRules[] = {{"RecordParam", "Config", "channel", "row", &StreamTaken}};

// Counts on a list are carried through the merge: in CountOfRowsTakenOutCountsTheRefusedRow, base
// has row 2 and mine row 1, one taken out, so theirs' row 3 (which also holds the weekly period
// the writer never saw) becomes 2; in CountOfRowsAddedCountsTheRefusedRow, theirs' 2 plus one
// added gives 3. In RowSwitchedOnAfterItsNeighbour, id 3 lands right after id 2, where mine put
// it, even though theirs lists id 2 before id 1.
const MergeCase kCases[] = {
    {"AttributeChanged", R"(<DDNS enable="0" port="80" user="a"/>)", R"(<DDNS enable="0" port="8080" user="a"/>)",
     R"(<DDNS enable="0" port="80" user="a"/>)", R"(<DDNS enable="0" port="8080" user="a"/>)"},
    {"UnknownAttributeKept", R"(<DDNS enable="0" port="80"/>)", R"(<DDNS enable="1" port="80"/>)",
     R"(<DDNS extra="x" enable="0" port="80"/>)", R"(<DDNS extra="x" enable="1" port="80"/>)"},
    {"ReplacedValueKept", R"(<RecordParam row="1"><Config channel="1" enable="0" cachseconds="10"/></RecordParam>)",
     R"(<RecordParam row="1"><Config channel="1" enable="1" cachseconds="10"/></RecordParam>)",
     R"(<RecordParam row="1"><Config channel="1" enable="0" cachseconds="15"/></RecordParam>)",
     R"(<RecordParam row="1"><Config channel="1" enable="1" cachseconds="15"/></RecordParam>)"},
    {"UnknownElementKept", R"(<common><setipctime enable="0"/></common>)",
     R"(<common><setipctime enable="1"/></common>)", R"(<common><later a="1"/><setipctime enable="0"/></common>)",
     R"(<common><later a="1"/><setipctime enable="1"/></common>)"},
    {"ElementTextChanged", R"(<n><v>1</v></n>)", R"(<n><v>2</v></n>)", R"(<n><v a="x">1</v></n>)",
     R"(<n><v a="x">2</v></n>)"},
    {"RowSwitchedOnAfterItsNeighbour", R"(<displaycfg><channeldetail id="1"/><channeldetail id="2"/></displaycfg>)",
     R"(<displaycfg><channeldetail id="1"/><channeldetail id="2"/><channeldetail id="3" b="5"/></displaycfg>)",
     R"(<displaycfg><channeldetail id="2" x="2"/><channeldetail id="1"/><channeldetail id="17"/></displaycfg>)",
     R"(<displaycfg><channeldetail id="2" x="2"/><channeldetail id="3" b="5"/><channeldetail id="1"/>)"
     R"(<channeldetail id="17"/></displaycfg>)"},
    {"RowSwitchedOff",
     R"(<RecordDriven><Channel no="1" mode="0"/><Channel no="2" mode="1"/><Channel no="3" mode="0"/></RecordDriven>)",
     R"(<RecordDriven><Channel no="1" mode="0"/><Channel no="3" mode="0"/></RecordDriven>)",
     R"(<RecordDriven><Channel no="1" mode="0"/><Channel no="17" mode="2"/><Channel no="2" mode="1" k="v"/>)"
     R"(<Channel no="3" mode="0"/></RecordDriven>)",
     R"(<RecordDriven><Channel no="1" mode="0"/><Channel no="17" mode="2"/><Channel no="3" mode="0"/></RecordDriven>)"},
    {"RefusedRowOfTheSameNumberKept",
     R"(<RecordParam row="1"><Config channel="1" stream="0" enable="0"/></RecordParam>)",
     R"(<RecordParam row="1"><Config channel="1" stream="0" enable="1"/></RecordParam>)",
     R"(<RecordParam row="2"><Config channel="1" stream="2" enable="0"/><Config channel="1" stream="0" enable="0"/>)"
     R"(</RecordParam>)",
     R"(<RecordParam row="2"><Config channel="1" stream="2" enable="0"/><Config channel="1" stream="0" enable="1"/>)"
     R"(</RecordParam>)",
     kRefusingRules},
    {"RefusedRowAmongRowsByPlaceKept",
     R"(<Holiday row="2"><period mode="bydate" today="1"/><period mode="bymonth" today="2"/></Holiday>)",
     R"(<Holiday row="2"><period mode="bydate" today="1"/><period mode="bymonth" today="9"/></Holiday>)",
     R"(<Holiday row="3"><period mode="bydate" today="1"/><period mode="weekly" today="5"/>)"
     R"(<period mode="bymonth" today="2"/></Holiday>)",
     R"(<Holiday row="3"><period mode="bydate" today="1"/><period mode="weekly" today="5"/>)"
     R"(<period mode="bymonth" today="9"/></Holiday>)"},
    {"CountOfRowsTakenOutCountsTheRefusedRow",
     R"(<Holiday row="2"><period mode="bydate" today="1"/><period mode="bymonth" today="2"/></Holiday>)",
     R"(<Holiday row="1"><period mode="bydate" today="1"/></Holiday>)",
     R"(<Holiday row="3"><period mode="bydate" today="1"/><period mode="weekly" today="5"/>)"
     R"(<period mode="bymonth" today="2"/></Holiday>)",
     R"(<Holiday row="2"><period mode="bydate" today="1"/><period mode="weekly" today="5"/></Holiday>)"},
    {"CountOfRowsAddedCountsTheRefusedRow", R"(<Holiday row="1"><period mode="bydate" today="1"/></Holiday>)",
     R"(<Holiday row="2"><period mode="bydate" today="1"/><period mode="byweek" toweek="3"/></Holiday>)",
     R"(<Holiday row="2"><period mode="bydate" today="1"/><period mode="weekly" today="5"/></Holiday>)",
     R"(<Holiday row="3"><period mode="bydate" today="1"/><period mode="byweek" toweek="3"/>)"
     R"(<period mode="weekly" today="5"/></Holiday>)"},
    {"RowTakenOutOfAListByPlace", R"(<email><recipient name="a"/><recipient name="b"/><recipient name="c"/></email>)",
     R"(<email><recipient name="a"/><recipient name="c"/></email>)",
     R"(<email><recipient name="a"/><recipient name="b"/><recipient name="c" x="1"/><recipient name="d"/></email>)",
     R"(<email><recipient name="a"/><recipient name="c" x="1"/><recipient name="d"/></email>)"},
    {"ModeChangedTakesItsAttributes", R"(<Holiday row="1"><period mode="bydate" fromyear="2024" today="1"/></Holiday>)",
     R"(<Holiday row="1"><period mode="bymonth" today="1"/></Holiday>)",
     R"(<Holiday row="1"><period mode="bydate" fromyear="2024" today="1"/></Holiday>)",
     R"(<Holiday row="1"><period mode="bymonth" today="1"/></Holiday>)"},
    // Refused: the writer's text is sent instead.
    {"AnotherRoot", R"(<NTP port="1"/>)", R"(<NTP port="2"/>)", R"(<DDNS port="1"/>)", nullptr},
    {"ARowWithoutItsNumber", R"(<RecordDriven><Channel no="1" mode="0"/></RecordDriven>)",
     R"(<RecordDriven><Channel mode="1"/></RecordDriven>)",
     R"(<RecordDriven><Channel no="1" mode="0"/></RecordDriven>)", nullptr},
    {"AChangedElementTheNvrDidNotSend", R"(<network><interface DHCP="1"/><DNS1 ipv4="0.0.0.0"/></network>)",
     R"(<network><interface DHCP="1"/><DNS1 ipv4="1.1.1.1"/></network>)", R"(<network><interface DHCP="1"/></network>)",
     nullptr},
    {"ARowAddedUnderTheNumberOfARefusedRow",
     R"(<videocfg><channeldetail id="1"><mainstream/><auxstream/>)"
     R"(</channeldetail></videocfg>)",
     R"(<videocfg><channeldetail id="1"><mainstream/><auxstream/></channeldetail>)"
     R"(<channeldetail id="3"><mainstream/><auxstream/></channeldetail></videocfg>)",
     R"(<videocfg><channeldetail id="1"><mainstream/><auxstream/></channeldetail><channeldetail id="3"/></videocfg>)",
     nullptr},
    {"GarbageFromTheNvr", R"(<NTP port="1"/>)", R"(<NTP port="2"/>)", "<NTP port=\"1\"<<>\x01", nullptr},
};

// Reduces a text to CanonicalXml of its root, so texts that differ only in what CanonicalXml
// leaves out compare equal; a text that fails to parse or has no root becomes a fixed marker
// instead of being dereferenced.
std::string Canonical(const std::string& text) {
  TiXmlDocument doc;
  // The legacy encoding lets GBK bytes through without UTF-8 decoding.
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  return doc.Error() || doc.RootElement() == nullptr ? "(does not parse)" : CanonicalXml(doc.RootElement());
}

// The parameter is an index into kCases.
class SectionMerge : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(SectionMerge, AppliesTheEditToTheNvrsText) {
  const MergeCase& c = kCases[GetParam()];
  std::string why;
  // why is filled with the reason for a refusal and is printed when an expected merge fails.
  const auto merged = MergeSectionEdit(c.base, c.mine, c.theirs, c.rules, &why);
  if (c.merged == nullptr) {
    EXPECT_FALSE(merged.has_value()) << *merged;
    // A refusal must always say why, since the sender writes that reason to the log.
    EXPECT_FALSE(why.empty());
    return;
  }
  ASSERT_TRUE(merged.has_value()) << why;
  // The merged text carries the same gb2312 declaration that save-all puts on every section.
  EXPECT_EQ(merged->rfind("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n", 0), 0u);
  EXPECT_EQ(Canonical(*merged), Canonical(c.merged));
  // Not only the same elements: in the same order.
  TiXmlDocument got, want;
  got.Parse(merged->c_str(), nullptr, TIXML_ENCODING_LEGACY);
  want.Parse(c.merged, nullptr, TIXML_ENCODING_LEGACY);
  std::string gotOrder, wantOrder;
  // Only the root's direct children are walked, each canonicalised and joined in document order,
  // so a row placed wrongly among its siblings fails here even when the canonical forms match.
  for (const TiXmlElement* e = got.RootElement()->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    gotOrder += CanonicalXml(e);
  }
  for (const TiXmlElement* e = want.RootElement()->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    wantOrder += CanonicalXml(e);
  }
  EXPECT_EQ(gotOrder, wantOrder);
}

// One instance per case, from index 0 to the table's size.
INSTANTIATE_TEST_SUITE_P(Cases, SectionMerge, ::testing::Range<size_t>(0, std::size(kCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           // Each instance is named after its case, so the names must stay unique
                           // and made of letters only, as gtest's parameter names require.
                           return std::string(kCases[info.param].name);
                         });

// Text nested far deeper than any section, from the NVR or the writer: no
// merge, no crash.
TEST(SectionMergeHostile, DeepNestingIsRefused) {
  // 100000 nested elements, well formed, so the refusal rests on depth and not on a syntax error.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  const std::string base = "<a x=\"1\"/>";
  const std::string mine = "<a x=\"2\"/>";
  // Deep text as the NVR's text, then as the base.
  EXPECT_FALSE(MergeSectionEdit(base, mine, deep, SectionListRules()).has_value());
  EXPECT_FALSE(MergeSectionEdit(deep, mine, base, SectionListRules()).has_value());
  EXPECT_FALSE(MergeSectionEdit(base, "", base, SectionListRules()).has_value());
}

// What save-all and the windows send for a section read: the NVR's text while
// unedited, the NVR's text with the edit once edited, and the writer's text,
// said in the log, where the edit does not apply to the NVR's text.
TEST(SectionMergeSent, AnEditThatDoesNotApplySendsTheWritersTextAndSaysSo) {
  NvrLoadedSections read;
  // The first text is the NVR's, the second the writer's text at the load, as the next line shows:
  // sending that same writer text unchanged returns the NVR's text with its extra attribute.
  read.Read(14, R"(<NTP port="1" extra="x"/>)", R"(<NTP port="1"/>)");
  EXPECT_EQ(read.TextToSend(14, R"(<NTP port="1"/>)"), R"(<NTP port="1" extra="x"/>)");
  // Port changed from 1 to 2, so the edit is applied to the NVR's text and extra survives.
  EXPECT_EQ(Canonical(read.TextToSend(14, R"(<NTP port="2"/>)")), Canonical(R"(<NTP port="2" extra="x"/>)"));

  // A second Read replaces what was kept; the roots now differ, so no merge can apply.
  read.Read(14, R"(<DDNS port="1"/>)", R"(<NTP port="1"/>)");
  TraceCapture traces;
  // The writer's text goes out exactly as given, and the reason from the merge appears in the
  // trace.
  EXPECT_EQ(read.TextToSend(14, R"(<NTP port="2"/>)"), R"(<NTP port="2"/>)");
  EXPECT_TRUE(traces.Contains("section 14: the edit does not apply to the NVR's own text (another root element)"));
}

// A section read in part holds made-up values in place of the fields not
// read: where the edit does not apply to the NVR's text, nothing is sent
// rather than those values.
TEST(SectionMergeSent, AnEditThatDoesNotApplyToASectionReadInPartSendsNothing) {
  NvrLoadedSections read;
  // Section 12 is marked and kept with true in both calls; the final trace shows this makes its
  // records' text count as holding fields not read.
  read.Mark(12, true);
  // The NVR's text lacks DNS1, while the writer's text at the load holds it with 0.0.0.0.
  read.Keep(12, R"(<network MTU="1500"><DNS2 ipv4="8.8.8.8"/></network>)",
            R"(<network MTU="1500"><DNS1 ipv4="0.0.0.0"/><DNS2 ipv4="8.8.8.8"/></network>)", true);
  // An edit that applies: the NVR's own text, still without its DNS1.
  EXPECT_EQ(
      Canonical(read.TextToSend(12, R"(<network MTU="1400"><DNS1 ipv4="0.0.0.0"/><DNS2 ipv4="8.8.8.8"/></network>)")),
      Canonical(R"(<network MTU="1400"><DNS2 ipv4="8.8.8.8"/></network>)"));
  // One that does not: nothing, and said.
  TraceCapture traces;
  // DNS1 changed to an element the NVR did not send is refused, as in
  // AChangedElementTheNvrDidNotSend; since the section holds fields not read, the empty string is
  // sent instead of the writer's text.
  EXPECT_EQ(read.TextToSend(12, R"(<network MTU="1500"><DNS1 ipv4="1.1.1.1"/><DNS2 ipv4="8.8.8.8"/></network>)"), "");
  EXPECT_TRUE(
      traces.Contains("section 12: the edit does not apply to the NVR's own text (a changed DNS1 that the "
                      "NVR's text does not hold), and the records' text holds fields not read from the NVR: "
                      "nothing is sent"));
}

// The fields not read of a record go with it: cleared and copied with it; a
// field lying in a part not read is not read; past its room the whole record counts.
TEST(UnreadFields, AreKeptInTheRecordByTheBytesTheyHold) {
  struct Record {
    uint32_t a;
    uint16_t b[4];
    uint8_t c;
    // The marks live inside the record itself, so copying or clearing the record copies or clears
    // them.
    UnreadFields unread;
  };
  // Value-initialised, so nothing is marked yet.
  Record r{};
  EXPECT_FALSE(r.unread.Any());
  MarkUnread(r, r.b[2]);
  EXPECT_TRUE(IsUnread(r, r.b[2]));
  // Marks go by byte ranges: a marked entry does not make the array holding it unread.
  EXPECT_FALSE(IsUnread(r, r.b)) << "the list holding it is read";
  EXPECT_FALSE(IsUnread(r, r.b[1]));
  EXPECT_FALSE(IsUnread(r, r.b[3]));
  EXPECT_FALSE(IsUnread(r, r.a));
  // Marking the whole array covers each of its entries.
  MarkUnread(r, r.b);
  EXPECT_TRUE(IsUnread(r, r.b[0])) << "an entry of a list not read";
  const Record copy = r;
  EXPECT_TRUE(IsUnread(copy, copy.b[2]));
  // Zeroing the record clears its marks, so zeroed storage means no field is unread.
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  EXPECT_FALSE(IsUnread(r, r.b[2]));
  // Marking the same field 30 times uses room once, so the room is not filled and a stays read.
  for (int i = 0; i < 30; ++i) MarkUnread(r, r.c);
  EXPECT_FALSE(IsUnread(r, r.a)) << "a field marked again takes no room";

  // 400 one-byte fields, each marked on its own, give more separate marks than the record has room
  // for.
  struct Wide {
    uint8_t a;
    uint8_t bytes[400];
    UnreadFields unread;
  };
  auto wide = std::make_unique<Wide>();
  std::memset(static_cast<void*>(wide.get()), 0, sizeof *wide);
  for (uint8_t& byte : wide->bytes) MarkUnread(*wide, byte);
  // Once the room is exceeded every field counts as unread, even a, which was never marked.
  EXPECT_TRUE(IsUnread(*wide, wide->a)) << "past its room, the whole record";
}
