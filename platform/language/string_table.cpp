/*
 * Keeps one process-wide table of interface texts by id, filled from an XML string-table file and
 * read under one mutex. LoadLanguageLibrary turns a library name into a file in the table folder,
 * parses it with stringtable::Parse and swaps the whole map in at once, then switches the
 * toolkit's translation to match. Every read goes through Lookup, which also records the id as
 * asked; the GBK and formatted variants build on that UTF-8 lookup.
 */
#include "platform/language/string_table.h"

#include <tinyxml.h>

#include <map>
#include <mutex>

#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/files/resource_folder.h"
#include "platform/language/toolkit_texts.h"
#include "platform/text/bounded_xml.h"
#include "platform/text/codepage.h"

namespace {

ResourceFolder g_folder("Lang/");
std::mutex g_mutex;
// Replaced whole on each load, so a reader sees either the old table or the new one, never a mix.
std::map<UINT, std::string> g_strings;  // UTF-8
// Cleared only by a successful load; FreeLanguageLibrary leaves it as it is.
std::set<UINT> g_asked;

// The text of `id` (UTF-8), empty when missing; notes the id as asked. Called
// with g_mutex held.
std::string Lookup(UINT id) {
  g_asked.insert(id);
  auto it = g_strings.find(id);
  return it == g_strings.end() ? std::string() : it->second;
}

// "LangEn.dll" (any folder, any case of the extension) -> "LangEn".
std::string BaseName(std::string name) {
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  // Only the last dot counts, and only after the folder is cut off: "a.b.dll" gives "a.b".
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string ElementText(const TiXmlElement* e) {
  std::string text;
  // Only direct text children (CDATA included) are joined; text inside nested elements is skipped.
  for (const TiXmlNode* node = e->FirstChild(); node; node = node->NextSibling()) {
    if (const TiXmlText* piece = node->ToText()) text += piece->ValueStr();
  }
  return text;
}

}  // namespace

namespace stringtable {

std::string Folder() { return g_folder.Get(); }

void SetFolder(const std::string& nativeFolder) { g_folder.Set(nativeFolder); }

std::set<UINT> AskedIds() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_asked;
}

bool Parse(const std::string& xml, std::map<UINT, std::string>& out) {
  TiXmlDocument doc;
  ParseBoundedXml(doc, xml.c_str(), "a string table", TIXML_ENCODING_UTF8);
  const TiXmlElement* root = doc.RootElement();
  if (doc.Error() || !root || root->ValueStr() != "StringTable") return false;
  std::map<UINT, std::string> strings;
  for (const TiXmlElement* e = root->FirstChildElement("String"); e; e = e->NextSiblingElement("String")) {
    int id = 0;
    // Entries without a numeric id, or with a negative one, are skipped rather than failing the
    // whole table.
    if (e->QueryIntAttribute("id", &id) != TIXML_SUCCESS || id < 0) continue;
    strings[static_cast<UINT>(id)] = ElementText(e);
  }
  // Assigned only here, so `out` is left untouched on any earlier failure.
  out = std::move(strings);
  return true;
}

}  // namespace stringtable

BOOL LoadLanguageLibrary(const char* dllName) {
  // Freed first, so every failing return below leaves no table loaded.
  FreeLanguageLibrary();
  std::string base = dllName ? BaseName(dllName) : std::string();
  if (base.empty()) return FALSE;
  std::string xml;
  if (!fileapi::ReadWhole(paths::FromNativePath(stringtable::Folder() + base + ".xml"), xml)) {
    return FALSE;
  }
  std::map<UINT, std::string> strings;
  if (!stringtable::Parse(xml, strings)) return FALSE;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_strings = std::move(strings);
    g_asked.clear();
  }
  toolkittexts::Use(base);
  return TRUE;
}

void FreeLanguageLibrary() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_strings.clear();
  }
  toolkittexts::Use(std::string());
}

QString LoadStringW(UINT id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return QString::fromStdString(Lookup(id));
}

CString LoadStringA(UINT id) {
  std::string utf8;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    utf8 = Lookup(id);
  }
  // Converted outside the lock, which guards only the lookup.
  return codepage::Utf8ToGbk(utf8);
}

CString FormatStringA(UINT id, const char* fallback, std::initializer_list<long> numbers) {
  CString text = LoadStringA(id);
  // An id present with empty text also falls back.
  if (text.empty()) text = fallback;
  size_t from = 0;
  for (long number : numbers) {
    const size_t at = text.find("%d", from);
    if (at == CString::npos) break;
    const std::string digits = std::to_string(number);
    text.replace(at, 2, digits);
    // The search goes on past the inserted digits: "%d of %d" with {3, 10} finds "%d" at 0 and
    // gives "3 of %d", then resumes at 1, finds the next at 5, and ends as "3 of 10".
    from = at + digits.size();
  }
  return text;
}
