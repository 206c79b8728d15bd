/*
 * Lifts the "FormerNameList" element out of the raw text of "DevInfo.xml" so that the rest can be
 * parsed without it, then parses the list's entries separately. Entries are found by scanning for
 * "<FormerName" or "<NameTaken" start tags. Each slice, up to the next such tag, is parsed as a
 * document of its own and, when it parses, copied under the caller's list element, so a broken
 * entry costs only itself.
 */
#include "core/former_names_text.h"

#include <tinyxml.h>

#include "core/client_log.h"
#include "platform/bounded_xml.h"

namespace {

constexpr std::string_view kList = "FormerNameList";

// Whether `name` starts a start tag of that name at `at` ("<name" followed by
// '>', '/' or white space).
bool StartTagAt(std::string_view text, size_t at, std::string_view name) {
  // The character after the name must end it. "<FormerNameList>" is therefore no "FormerName" tag,
  // because 'L' follows the name; a name at the very end of the text is no tag either.
  if (text.compare(at, 1, "<") != 0 || text.compare(at + 1, name.size(), name) != 0) return false;
  const size_t after = at + 1 + name.size();
  if (after >= text.size()) return false;
  const char c = text[after];
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t FindStartTag(std::string_view text, std::string_view name, size_t from) {
  for (size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (StartTagAt(text, at, name)) return at;
  }
  return std::string_view::npos;
}

// The next entry's start tag from `from` on.
size_t FindEntry(std::string_view text, size_t from) {
  for (size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (StartTagAt(text, at, "FormerName") || StartTagAt(text, at, "NameTaken")) return at;
  }
  return std::string_view::npos;
}

}  // namespace

bool CutFormerNameList(std::string_view text, std::string* rest, std::string* list) {
  const size_t start = FindStartTag(text, kList, 0);
  if (start == std::string_view::npos) return false;
  const size_t tagEnd = text.find('>', start);
  if (tagEnd == std::string_view::npos) return false;
  size_t end = 0;  // past the element
  list->clear();
  // A self-closing "<FormerNameList/>" leaves the list empty and removes only the tag.
  if (text[tagEnd - 1] == '/') {
    end = tagEnd + 1;
  } else {
    const std::string closing = "</" + std::string(kList) + ">";
    const size_t close = text.find(closing, tagEnd);
    if (close != std::string_view::npos) {
      *list = std::string(text.substr(tagEnd + 1, close - tagEnd - 1));
      end = close + closing.size();
    } else {
      // Cut short: the list is the last child of the root, up to its end tag.
      const size_t rootEnd = text.rfind("</");
      // The last "</" in the text is taken as the root's end tag. It must lie after the list's
      // start tag, and it stays in `rest`, so the root is still closed.
      if (rootEnd == std::string_view::npos || rootEnd <= tagEnd) return false;
      *list = std::string(text.substr(tagEnd + 1, rootEnd - tagEnd - 1));
      end = rootEnd;
    }
  }
  *rest = std::string(text.substr(0, start));
  rest->append(text.substr(end));
  return true;
}

size_t ParseFormerNameEntries(std::string_view content, TiXmlElement* list) {
  size_t bad = 0;
  for (size_t at = FindEntry(content, 0); at != std::string_view::npos;) {
    // An entry reaches to the next entry's start tag or to the end of the content, so white space
    // between entries is parsed with the entry before it.
    const size_t next = FindEntry(content, at + 1);
    const std::string_view entry = content.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
    TiXmlDocument doc;
    ParseBoundedXml(doc, std::string(entry) + std::string(4, '\0'), "DevInfo.xml", TIXML_ENCODING_LEGACY);
    const TiXmlElement* root = doc.Error() ? nullptr : doc.RootElement();
    if (root != nullptr) {
      // InsertEndChild adds a copy, so the entry outlives the local document.
      list->InsertEndChild(*root);
    } else {
      ++bad;
      // The log shows at most 300 characters, with trailing white space trimmed, and adds "..."
      // when the entry was longer.
      std::string shown(entry.substr(0, 300));
      while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ' || shown.back() == '\t')) shown.pop_back();
      WriteLog(3, "LoadDevInfo(): former name entry left out, it is no XML: %s%s", shown.c_str(),
               entry.size() > 300 ? "..." : "");
    }
    at = next;
  }
  return bad;
}
