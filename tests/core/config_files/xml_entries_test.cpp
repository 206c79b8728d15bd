// The entries of a list read one at a time from the text of a file that could
// not be parsed whole: every whole entry is taken as it stands, wherever the
// text was cut short, an entry that is no XML costs only itself (counted and
// logged), no entry is made up of what is not one, and no text, however deep
// or long, brings the reader down.
#include "core/config_files/xml_entries.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "core/logs/client_log.h"
#include "platform/text/codepage.h"

namespace {

// A list's text and what is read of it: the entries taken, as XmlEntryText
// shows them, and how many were left out.
struct List {
  const char* what;
  std::string content;
  std::vector<std::string> taken;
  size_t leftOut;
};

// Reads the entries named "Item" or "Mark" of each list's text into a list of its own.
void ExpectRead(const std::vector<List>& lists) {
  for (const List& list : lists) {
    SCOPED_TRACE(list.what);
    TiXmlElement read("List");
    EXPECT_EQ(ParseXmlEntries(list.content, {"Item", "Mark"}, &read, "List.xml", "List.xml: entry"), list.leftOut);
    std::vector<std::string> taken;
    for (const TiXmlElement* e = read.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
      taken.push_back(XmlEntryText(e));
    }
    EXPECT_EQ(taken, list.taken);
  }
}

std::string Repeat(std::string_view text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

std::string Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }

// A list as the program writes it, and its text cut short at `marker` (the
// text before its last occurrence, and `more` characters of it).
const std::string kPorch = "<Item Id=\"1\">Porch</Item>";
const std::string kGate = "<Mark Id=\"2\" At=\"1000\" />";
const std::string kYard = "<Item Id=\"3\"><Sub>Yard</Sub><Sub /></Item>";
const std::string kWhole = "\n    " + kPorch + "\n    " + kGate + "\n    " + kYard + "\n";

std::string CutAt(std::string_view marker, size_t more = 0) {
  const size_t at = kWhole.rfind(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  return kWhole.substr(0, at + more);
}

}  // namespace

// The text of a list cut short at each kind of place: every entry before the
// cut is taken whole, the one cut through is left out (a '<' alone, or a cut
// end tag of the list, is nothing left out).
TEST(XmlEntries, EveryWholeEntryIsTakenWhereverTheListWasCutShort) {
  const std::vector<std::string> all = {kPorch, kGate, kYard};
  const std::vector<std::string> twoWhole = {kPorch, kGate};
  ExpectRead({
      {"whole", kWhole, all, 0},
      {"empty", "", {}, 0},
      {"white space alone", "\n    \n", {}, 0},
      {"cut after a whole entry", CutAt("<Item Id=\"3\""), twoWhole, 0},
      {"cut after the '<' of the next entry", CutAt("<Item Id=\"3\"", 1), twoWhole, 0},  // nothing of it yet
      {"cut inside the next entry's name", CutAt("<Item Id=\"3\"", 3), twoWhole, 1},
      {"cut just after the next entry's name", CutAt("<Item Id=\"3\"", 5), twoWhole, 1},
      {"cut after the space behind the name", CutAt("<Item Id=\"3\"", 6), twoWhole, 1},
      {"cut inside an attribute's name", CutAt("Id=\"3\"", 1), twoWhole, 1},
      {"cut inside an attribute's value", CutAt("Id=\"3\"", 4), twoWhole, 1},
      {"cut after the start tag", CutAt("<Sub>Yard"), twoWhole, 1},
      {"cut inside a nested element's text", CutAt("<Sub>Yard", 7), twoWhole, 1},
      {"cut after a nested element", CutAt("<Sub />"), twoWhole, 1},
      {"cut inside the end tag", CutAt("</Item>", 4), twoWhole, 1},
      {"cut after the last entry", CutAt("\n", 0), all, 0},
      {"cut inside the list's end tag", kWhole + "</Li", all, 0},
      {"cut after the '</' of the list's end tag", kWhole + "</", all, 0},
      {"cut inside an entity", "<Item Id=\"1\">a &am", {}, 1},
      {"cut inside the first entry", kPorch.substr(0, 16), {}, 1},
      {"cut inside an entry that closes no element", CutAt("<Mark ", 15), {kPorch}, 1},
  });
}

// Entries as they are written and as a hand edits them: nested elements,
// attributes of every form, texts with the five named entities (a '<' of a
// text is no entry's start), device names in GBK, elements of other names.
TEST(XmlEntries, EachEntryIsTakenAsItStands) {
  const std::string porch = Gbk("前门");
  const std::string hall = Gbk("淺厅");  // the second byte of "淺" is '\\'
  ExpectRead({
      {"an entry with nested elements",
       "<Item><Sub A=\"1\">x<Deep><Deeper /></Deep></Sub><Sub /></Item>",
       {"<Item><Sub A=\"1\">x<Deep><Deeper /></Deep></Sub><Sub /></Item>"},
       0},
      {"attributes in both quotes, tabs and line ends after the name",
       "<Item\tId='1'\n  At = \"2\" Name=\"a'b\">x</Item><Mark\r\nId=\"3\"/><Item/>",
       {"<Item Id=\"1\" At=\"2\" Name=\"a&apos;b\">x</Item>", "<Mark Id=\"3\" />", "<Item />"},
       0},
      {"the five named entities in texts and attributes",
       "<Item A=\"&lt;&gt;&amp;&quot;&apos;\">&lt;Item&gt; &amp; &quot;Mark&quot; &apos;s</Item>\n"
       "<Mark>&lt;Mark /&gt;</Mark>",
       {"<Item A='&lt;&gt;&amp;&quot;&apos;'>&lt;Item&gt; &amp; &quot;Mark&quot; &apos;s</Item>",
        "<Mark>&lt;Mark /&gt;</Mark>"},
       0},
      {"GBK names in texts, attributes and a nested element's name",
       "<Item Id=\"" + porch + "\">" + hall + "</Item><Mark><" + porch + ">" + hall + "</" + porch + "></Mark>",
       {"<Item Id=\"" + porch + "\">" + hall + "</Item>", "<Mark><" + porch + ">" + hall + "</" + porch + "></Mark>"},
       0},
      {"a GBK name cut through",
       "<Item>" + porch + "</Item><Item>" + hall.substr(0, 1),
       {"<Item>" + porch + "</Item>"},
       1},
      {"names that only begin as an entry's", "<Items>a</Items><ItemX /><Marks/><Item>b</Item>", {"<Item>b</Item>"}, 0},
      {"an element of another name between entries: part of the entry before it",
       "<Item>a</Item><Other><Item2 /></Other><Mark />",
       {"<Item>a</Item>", "<Mark />"},
       0},
      {"a comment and an end tag of no entry between entries",
       "<Item>a</Item><!-- a note --></Other><Item>b</Item>",
       {"<Item>a</Item>", "<Item>b</Item>"},
       0},
      {"an entry that is no XML between whole ones",
       "<Item>a</Item><Item><Sub></Item><Mark>b</Mark>",
       {"<Item>a</Item>", "<Mark>b</Mark>"},
       1},
      {"an entry's end tag that does not match", "<Item>a</Mark><Item>b</Item>", {"<Item>b</Item>"}, 1},
  });
}

// A list nested 100,000 deep, in one entry or of the entries themselves, and
// a list of 1 MB, whole and cut short: read without a crash, each whole entry
// taken (the innermost of entries nested in each other is one).
TEST(XmlEntries, DeepAndLongListsAreReadEntryByEntry) {
  const std::string deep = "<Item Id=\"deep\">" + Repeat("<a>", 100000) + Repeat("</a>", 100000) + "</Item>";
  // 1 MB of entries, each naming a device in GBK.
  std::string megabyte;
  std::vector<std::string> entries;
  for (int i = 0; megabyte.size() < (1u << 20); ++i) {
    entries.push_back("<Item Id=\"" + std::to_string(i) + "\">" + Gbk("前门摄像机") + "-" + std::to_string(i) +
                      "</Item>");
    megabyte += entries.back() + "\n";
  }
  const std::string longEntry = "<Item>" + std::string(1u << 20, 'x') + "</Item>";
  ExpectRead({
      {"an entry nested 100,000 deep between whole ones", kPorch + deep + kGate, {kPorch, kGate}, 1},
      {"an entry nested 100,000 deep, cut short", kPorch + deep.substr(0, deep.size() / 2), {kPorch}, 1},
      {"entries nested in each other 100,000 deep",
       Repeat("<Item>", 100000) + Repeat("</Item>", 100000),
       {"<Item />"},
       99999},
      {"1 MB of entries", megabyte, entries, 0},
      {"1 MB of entries cut inside the last", megabyte.substr(0, megabyte.size() - 10),
       std::vector<std::string>(entries.begin(), entries.end() - 1), 1},
      {"an entry of 1 MB, and one cut short",
       longEntry + "\n" + longEntry.substr(0, longEntry.size() - 3),
       {longEntry.substr(0, 300) + "..."},
       1},
  });
  FlushLog();  // the lines of what was left out are out of the log's queue before the next test logs
}

// Each entry left out is logged after the caller's words with its text (cut
// after 300 characters, white space at its end dropped); a whole one is not.
TEST(XmlEntries, EachEntryLeftOutIsLoggedWithItsText) {
  TempFolder logs;
  FlushLog();  // no line of an earlier test is still queued
  ASSERT_EQ(OpenLogFile((logs.Path() + "clientlog.txt").c_str()), 0);
  const std::string longText = "<Item Note=\"Porch\">" + std::string(400, 'y');
  TiXmlElement list("List");
  const size_t leftOut = ParseXmlEntries("<Item>Porch</Item>\n<Item>Porch</Mark>  \n\t" + longText, {"Item"}, &list,
                                         "List.xml", "List.xml: entry");
  FlushLog();
  CloseLogFile();
  EXPECT_EQ(leftOut, 2u);
  const std::string log = ReadFile(logs.File("clientlog.txt"));
  EXPECT_NE(log.find("List.xml: entry left out, it is no XML: <Item>Porch</Mark>\n"), std::string::npos) << log;
  EXPECT_NE(log.find("List.xml: entry left out, it is no XML: " + longText.substr(0, 300) + "...\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("<Item>Porch</Item>"), std::string::npos) << "a whole entry is not logged\n" << log;
}

// A start tag of a name: '<', the whole name, then '>', '/' or white space.
TEST(XmlEntries, AStartTagIsFoundOnlyWhereItsWholeNameStands) {
  struct Find {
    std::string text;
    size_t from;
    size_t at;
  };
  constexpr size_t kNone = std::string::npos;
  const Find finds[] = {
      {"<List>", 0, 0},     {"<List/>", 0, 0},       {"<List\tA=\"1\">", 0, 0}, {"<List\r\n>", 0, 0},
      {"x <List >", 0, 2},  {"<Lists><List>", 0, 7}, {"<ListX/>", 0, kNone},    {"</List>", 0, kNone},
      {"<List", 0, kNone},  {"<Lis", 0, kNone},      {"<", 0, kNone},           {"", 0, kNone},
      {"<list>", 0, kNone}, {"<List><List>", 1, 6},  {"<List><List>", 6, 6},    {"<List>", 7, kNone},
  };
  for (const Find& find : finds) {
    SCOPED_TRACE(find.text + " from " + std::to_string(find.from));
    EXPECT_EQ(FindXmlStartTag(find.text, "List", find.from), find.at);
  }
}
