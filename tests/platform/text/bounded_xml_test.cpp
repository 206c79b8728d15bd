// The bounded parse of outside XML: a text past its bounds is refused before
// TinyXML reads it, with a log line, and the nesting it measures is the one
// TinyXML's reading reaches, also where markup hides end tags from a reader
// that only looks for "</" (quoted '>' and "/>", comments, CDATA, unquoted
// values, and UTF-8 characters whose lead byte swallows the next bytes).
#include "platform/text/bounded_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/xml_tree_depth.h"

namespace {

std::vector<std::string> g_logged;

void Keep(const char* line) { g_logged.emplace_back(line); }

class BoundedXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_logged.clear();
    SetXmlRefusalLog(&Keep);
  }
  void TearDown() override { SetXmlRefusalLog(nullptr); }
};

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

constexpr char kUtf8Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// Texts nested `levels` deep in TinyXML's reading, each with markup between
// the levels that looks like an end tag to a careless reader.
struct NestCase {
  const char* name;
  std::string (*make)(int levels);
  TiXmlEncoding encoding;
};

const NestCase kNestCases[] = {
    {"plain", [](int n) { return Repeat("<a>", n); }, TIXML_ENCODING_UNKNOWN},
    {"end tags with white space", [](int n) { return Repeat("<a></a\n><a>", n); }, TIXML_ENCODING_UNKNOWN},
    {"quoted end marks", [](int n) { return Repeat("<a x=\"/>\" y='</a>'>", n); }, TIXML_ENCODING_UNKNOWN},
    {"comments", [](int n) { return Repeat("<a><!-- </a> -->", n); }, TIXML_ENCODING_UNKNOWN},
    {"CDATA", [](int n) { return Repeat("<a><![CDATA[</a>]]>", n); }, TIXML_ENCODING_UNKNOWN},
    {"unknown markup", [](int n) { return Repeat("<a><!x </a><?pi </a>", n); }, TIXML_ENCODING_UNKNOWN},
    {"unquoted values", [](int n) { return Repeat("<a x=1 y=z>", n); }, TIXML_ENCODING_UNKNOWN},
    {"empty siblings between", [](int n) { return Repeat("<a><b/><c x='1'/>text", n); }, TIXML_ENCODING_UNKNOWN},
    // In UTF-8 the lead byte E4 takes the "</" after it into its character.
    {"UTF-8 declared", [](int n) { return kUtf8Declaration + Repeat("<a>\xE4</a>", n); }, TIXML_ENCODING_UNKNOWN},
    {"UTF-8 byte-order mark", [](int n) { return "\xEF\xBB\xBF" + Repeat("<a>\xE4</a>", n); }, TIXML_ENCODING_UNKNOWN},
    {"UTF-8 given", [](int n) { return Repeat("<a>x\xE4</a>", n); }, TIXML_ENCODING_UTF8},
    {"UTF-8 in a value", [](int n) { return Repeat("<a v='\xE4'/>'>", n); }, TIXML_ENCODING_UTF8},
};

// TinyXML's own tree of a text nested a few hundred levels (safe for it).
int TinyXmlDepth(const std::string& text, TiXmlEncoding encoding) {
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, encoding);
  return XmlTreeDepth(doc);
}

TEST_F(BoundedXmlTest, TheMeasuredNestingIsTinyXmlsOwn) {
  for (const NestCase& c : kNestCases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.make(300);
    const int depth = TinyXmlDepth(text, c.encoding);
    ASSERT_GE(depth, 300);
    XmlBounds bounds;
    bounds.maxDepth = depth;
    EXPECT_EQ(XmlBoundsBroken(text, c.encoding, bounds), "");
    bounds.maxDepth = depth - 1;
    EXPECT_NE(XmlBoundsBroken(text, c.encoding, bounds), "");
  }
}

TEST_F(BoundedXmlTest, HostileNestingIsRefusedWithALogLine) {
  for (const NestCase& c : kNestCases) {
    SCOPED_TRACE(c.name);
    g_logged.clear();
    TiXmlDocument doc;
    EXPECT_FALSE(ParseBoundedXml(doc, c.make(100000), "a test peer", c.encoding));
    EXPECT_TRUE(doc.Error());
    EXPECT_EQ(doc.RootElement(), nullptr);
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_EQ(g_logged[0], "XML from a test peer refused: nested deeper than 256 elements");
  }
}

// The same bytes nest in UTF-8 and stand side by side in the program's GBK.
TEST_F(BoundedXmlTest, TheEncodingDecidesWhatNests) {
  const std::string text = "<r>" + Repeat("<a>\xE4</a>", 1000) + "</r>";
  TiXmlDocument doc;
  EXPECT_TRUE(ParseBoundedXml(doc, text, "a file", TIXML_ENCODING_LEGACY));
  EXPECT_EQ(XmlTreeDepth(doc), 2);
  EXPECT_FALSE(ParseBoundedXml(doc, text, "a file", TIXML_ENCODING_UTF8));
}

TEST_F(BoundedXmlTest, BoundsHoldAtTheirEdges) {
  XmlBounds bounds;
  bounds.maxDepth = 4;
  bounds.maxAttributes = 3;
  bounds.maxBytes = 64;
  struct Case {
    std::string text;
    const char* broken;  // "" when it keeps within the bounds
    bool parses;         // TinyXML reads it without an error
  } cases[] = {
      {"<a><b><c><d/></c></b></a>", "", true},
      {"<a><b><c><d><e/></d></c></b></a>", "nested deeper than 4 elements", false},
      {"<a><b/><b/><b><c><d>x</d></c></b></a>", "", true},
      {"<a x='1' y='2' z='3'/>", "", true},
      {"<a x='1' y='2' z='3' w='4'/>", "an element with more than 3 attributes", false},
      {"<a>" + std::string(57, 'x') + "</a>", "", true},
      {"<a>" + std::string(58, 'x') + "</a>", "longer than 64 bytes", false},
      // TinyXML gives up at damage ("</c>" does not end <b>); what follows counts at its
      // worst: every element start after it could nest inside the elements still open.
      {"<a><b></c><d>", "", false},
      {"<a><b></c><d><d><d>",
       "damaged at line 1, column 7, with more element starts after the damage than elements may nest (4)", false},
      {std::string("<a/>\0<b><b>", 12), "", true},  // a zero byte ends the text
      // An end tag may hold white space before its '>'.
      {"<a><b><c><d></d\n></c ></b\t></a><a><b><c><d/></c></b></a>", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    g_logged.clear();
    EXPECT_EQ(XmlBoundsBroken(c.text, TIXML_ENCODING_UNKNOWN, bounds), c.broken);
    TiXmlDocument doc;
    EXPECT_EQ(ParseBoundedXml(doc, c.text, "a case", TIXML_ENCODING_UNKNOWN, bounds), c.parses);
    EXPECT_EQ(g_logged.size(), *c.broken == '\0' ? 0u : 1u);
  }
}

TEST_F(BoundedXmlTest, TinyXmlsOwnErrorsStayItsOwnAndAreNotLogged) {
  TiXmlDocument doc;
  EXPECT_FALSE(ParseBoundedXml(doc, "<a><b></a>", "a peer"));
  EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_READING_END_TAG);
  EXPECT_FALSE(ParseBoundedXml(doc, "", "a peer"));
  EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY);
  EXPECT_TRUE(g_logged.empty());
  // A document used before is read afresh.
  EXPECT_TRUE(ParseBoundedXml(doc, "<x a='1'>t</x>", "a peer"));
  EXPECT_STREQ(doc.RootElement()->Value(), "x");
  EXPECT_EQ(doc.RootElement()->NextSibling(), nullptr);
}

// Where a text that was not parsed is damaged first, as a person finds it in
// an editor: the line, and the column where the line before it is plain text
// of one byte a character. The same whether TinyXML gave up there or the
// measure refused the text there before TinyXML saw it.
TEST_F(BoundedXmlTest, TheFirstFaultIsPlacedWhereAReaderFindsIt) {
  XmlBounds bounds;
  bounds.maxDepth = 4;
  bounds.maxBytes = 4096;
  const std::string list = "<?xml version=\"1.0\" ?>\n<DevInfo>\n    <Dev>\n        <DevName>Yard</DevNam>\n";
  struct Case {
    const char* what;
    std::string text;
    TextPlace fault;
  } cases[] = {
      {"an end tag of another element", "<a><b></c></a>", {1, 7}},
      {"an end tag misspelt, few elements after", list + "    </Dev>\n</DevInfo>", {4, 22}},
      {"an end tag misspelt, more elements after than may nest", list + Repeat("<Dev><x/></Dev>\n", 5), {4, 22}},
      {"a tab before it on its line", "<a>\n\t<b></c></a>", {2, 0}},
      {"a character of several bytes before it", "<a>\n<b>\xE5\x90\x8D</c></a>", {2, 0}},
      {"an attribute without a value", "<a>\n<b x></b></a>", {2, 5}},
      {"nested deeper than the bounds", "<a>\n<a>\n<a>\n<a>\n  <a/></a></a></a></a>", {5, 3}},
      {"larger than the bounds", Repeat("<a/>", 1100), {}},
      {"nothing in it", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TiXmlDocument doc;
    TextPlace fault{-1, -1};
    EXPECT_FALSE(ParseBoundedXml(doc, c.text, "a file", TIXML_ENCODING_LEGACY, bounds, &fault));
    EXPECT_EQ(fault, c.fault) << "line " << fault.line << ", column " << fault.column;
  }
  TiXmlDocument doc;
  TextPlace fault{3, 3};
  EXPECT_TRUE(ParseBoundedXml(doc, "<a/>", "a file", TIXML_ENCODING_LEGACY, bounds, &fault));
  EXPECT_EQ(fault, TextPlace{}) << "a text read has no fault";
  EXPECT_EQ(DescribePlace({105, 23}), "line 105, column 23");
  EXPECT_EQ(DescribePlace({105, 0}), "line 105");
  EXPECT_EQ(DescribePlace({}), "");
}

// A UTF-8 text cut inside a character: the parser's step over its bytes ends
// in the zeros after the copy, never past it.
TEST_F(BoundedXmlTest, ACharacterCutAtTheEndIsReadNoFurther) {
  for (const char* tail : {"\xE4", "\xF0\x9F", "\xEF", "&#x", "<![CDATA[", "<!--", "<a b='\xE4"}) {
    SCOPED_TRACE(tail);
    TiXmlDocument doc;
    EXPECT_FALSE(ParseBoundedXml(doc, std::string(kUtf8Declaration) + "<a>" + tail, "a cut text"));
  }
}

}  // namespace
