// Every string id the program's code asks for is in both string tables it
// ships (Simplified Chinese and English), and the two tables hold the same
// ids: a missing id shows as an empty message box or an empty label.
//
// The code is read as text: the ids written as numbers in the calls that load
// a string (LoadStringW, LoadStringA, FormatStringA), and the named constants
// given there, resolved in the file that uses them or in its header. Ids kept
// in tables of a window are checked by the walk over every window
// (tests/shell/main_window/console_languages_test.cpp), which records what was asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include <QString>

#include "common/file_bytes.h"
#include "platform/language/string_table.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(VEMO_TEST_SOURCE_DIR).parent_path();

std::set<UINT> TableIds(const char* file) {
  std::map<UINT, std::string> table;
  EXPECT_TRUE(stringtable::Parse(ReadFile(kRoot / "resources" / "lang" / file), table)) << file;
  std::set<UINT> ids;
  for (const auto& [id, text] : table) ids.insert(id);
  return ids;
}

// The text between the parentheses that open at `open`.
std::string Arguments(const std::string& text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return text.substr(open + 1, i - open - 1);
  }
  return {};
}

// NAME = number, as constants and enumerators are written.
std::map<std::string, UINT> Constants(const std::string& text) {
  static const std::regex constant(R"(\b([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(\d{3,5})\b)");
  std::map<std::string, UINT> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), constant); it != std::sregex_iterator(); ++it)
    found[(*it)[1]] = static_cast<UINT>(std::stoul((*it)[2]));
  return found;
}

struct Use {
  UINT id;
  std::string where;
};

// The ids of one source file's calls that load a string.
std::vector<Use> UsesIn(const fs::path& file) {
  const std::string text = ReadFile(file);
  std::map<std::string, UINT> constants = Constants(text);
  fs::path header = file;
  header.replace_extension(".h");
  if (header != file && fs::exists(header)) constants.merge(Constants(ReadFile(header)));
  static const std::regex call(R"(\b(LoadStringW|LoadStringA|FormatStringA)\s*\()");
  static const std::regex word(R"(\b([A-Za-z_][A-Za-z0-9_]*|\d+)\b)");
  std::vector<Use> uses;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
    const size_t open = static_cast<size_t>(it->position() + it->length() - 1);
    std::string arguments = Arguments(text, open);
    if ((*it)[1] == "FormatStringA") arguments = arguments.substr(0, arguments.find(','));  // the id only
    const std::string where = file.lexically_relative(kRoot).string();
    for (auto w = std::sregex_iterator(arguments.begin(), arguments.end(), word); w != std::sregex_iterator(); ++w) {
      const std::string token = (*w)[1];
      if (std::isdigit(static_cast<unsigned char>(token[0]))) {
        if (token.size() >= 3) uses.push_back({static_cast<UINT>(std::stoul(token)), where});
      } else if (const auto c = constants.find(token); c != constants.end()) {
        uses.push_back({c->second, where + " (" + token + ")"});
      }
    }
  }
  return uses;
}

}  // namespace

TEST(StringIds, EveryIdTheCodeLoadsIsInBothTables) {
  const std::set<UINT> english = TableIds("LangEn.xml");
  const std::set<UINT> chinese = TableIds("LangSC.xml");
  std::string missing;
  size_t calls = 0;
  for (const char* folder :
       {"app", "core", "ui", "shell", "live", "records", "relay", "alarm_map_wall", "settings", "platform", "maker"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
      const fs::path& path = entry.path();
      if (path.extension() != ".cpp" && path.extension() != ".h") continue;
      for (const Use& use : UsesIn(path)) {
        ++calls;
        if (!english.count(use.id))
          missing += "string " + std::to_string(use.id) + " (" + use.where + ") is not in LangEn.xml\n";
        if (!chinese.count(use.id))
          missing += "string " + std::to_string(use.id) + " (" + use.where + ") is not in LangSC.xml\n";
      }
    }
  }
  EXPECT_GT(calls, 0u) << "no string loads found under " << kRoot;
  EXPECT_EQ(missing, "");
}

TEST(StringIds, BothTablesHoldTheSameIds) {
  const std::set<UINT> english = TableIds("LangEn.xml");
  const std::set<UINT> chinese = TableIds("LangSC.xml");
  std::string differences;
  for (UINT id : english)
    if (!chinese.count(id)) differences += std::to_string(id) + " is only in LangEn.xml\n";
  for (UINT id : chinese)
    if (!english.count(id)) differences += std::to_string(id) + " is only in LangSC.xml\n";
  EXPECT_EQ(differences, "");
}

// The English table speaks English: no text of it holds a Chinese character
// (CJK ideographs, CJK punctuation or full-width forms), which an English
// console would show among its English texts.
TEST(StringIds, TheEnglishTableHoldsNoChineseText) {
  std::map<UINT, std::string> table;
  ASSERT_TRUE(stringtable::Parse(ReadFile(kRoot / "resources" / "lang" / "LangEn.xml"), table));
  std::string chinese;
  for (const auto& [id, text] : table) {
    for (const char32_t c : QString::fromStdString(text).toStdU32String()) {
      if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF)) {
        chinese += std::to_string(id) + " \"" + text + "\"\n";
        break;
      }
    }
  }
  EXPECT_EQ(chinese, "");
}
