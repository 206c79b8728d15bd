/*
 * Recovers the entries of a list whose file could not be parsed whole. The text is split at each
 * start tag of the entry names, and each piece is parsed on its own with TinyXML. StartTagAt and
 * FindEntry search the plain text, so a matching tag inside a comment or inside another entry also
 * starts a new piece. ParseXmlEntries copies each root that parses into `list`, logs each piece
 * that does not, and counts those pieces. It also has a second try for a last piece cut short.
 */
#include "core/config_files/xml_entries.h"

#include <tinyxml.h>

#include <string>

#include "core/logs/client_log.h"
#include "platform/text/bounded_xml.h"

namespace {

// Whether a start tag of `name` begins at `at`.
bool StartTagAt(std::string_view text, size_t at, std::string_view name) {
  if (text.compare(at, 1, "<") != 0 || text.compare(at + 1, name.size(), name) != 0) return false;
  const size_t after = at + 1 + name.size();
  // The name must be followed by '>', '/' or white space. For the name "Dev", "<Dev>" and "<Dev "
  // match, "<DevList>" does not, and a "<Dev" at the very end of the text does not either.
  if (after >= text.size()) return false;
  const char c = text[after];
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The next entry's start tag from `from` on.
size_t FindEntry(std::string_view text, std::initializer_list<std::string_view> names, size_t from) {
  // Every '<' is tried against every name, and the first match in scan order wins.
  for (size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
    for (std::string_view name : names) {
      if (StartTagAt(text, at, name)) return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

size_t FindXmlStartTag(std::string_view text, std::string_view name, size_t from) {
  return FindEntry(text, {name}, from);
}

size_t ParseXmlEntries(std::string_view content, std::initializer_list<std::string_view> names, TiXmlElement* list,
                       const char* source, const char* what) {
  size_t bad = 0;
  const auto leftOut = [&](std::string_view entry) {
    ++bad;
    // The log shows at most 300 bytes of the piece, with trailing blanks and line breaks trimmed,
    // followed by "..." when the piece was longer.
    std::string shown(entry.substr(0, 300));
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ' || shown.back() == '\t')) shown.pop_back();
    WriteLog(3, "%s left out, it is no XML: %s%s", what, shown.c_str(), entry.size() > 300 ? "..." : "");
  };
  const auto parse = [&](std::string_view entry) {
    TiXmlDocument doc;
    ParseBoundedXml(doc, std::string(entry) + std::string(4, '\0'), source, TIXML_ENCODING_LEGACY);
    // A parse error, or a text without a root element, counts as a failure. On success the root is
    // copied into `list`, so the local document may go.
    const TiXmlElement* root = doc.Error() ? nullptr : doc.RootElement();
    if (root != nullptr) list->InsertEndChild(*root);
    return root != nullptr;
  };
  for (size_t at = FindEntry(content, names, 0); at != std::string_view::npos;) {
    // The search starts at at + 1, so the current entry's own tag is not found again.
    const size_t next = FindEntry(content, names, at + 1);
    const std::string_view entry =
        content.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
    at = next;
    if (parse(entry)) continue;
    // The last entry of a text cut short may end in the start of the next
    // one, cut through: the entry before it is whole.
    const size_t tail = next == std::string_view::npos ? entry.rfind('<') : std::string_view::npos;
    if (tail != std::string_view::npos && tail > 0 && parse(entry.substr(0, tail))) {
      std::string_view rest = entry.substr(tail);
      while (!rest.empty() &&
             (rest.back() == '\0' || rest.back() == '\n' || rest.back() == ' ' || rest.back() == '\t')) {
        rest.remove_suffix(1);
      }
      // A cut "</DevList" is dropped without a log line or a count.
      if (rest.compare(0, 2, "</") != 0) leftOut(rest);  // an end tag of the list cut through is no entry
      continue;
    }
    // A piece that fails both tries counts once, however many elements it holds.
    leftOut(entry);
  }
  return bad;
}

std::string XmlEntryText(const TiXmlElement* entry) {
  TiXmlPrinter printer;
  // Stream printing puts the whole element on one line with no indentation, which suits a single
  // log line.
  printer.SetStreamPrinting();
  entry->Accept(&printer);
  std::string text = printer.CStr();
  if (text.size() > 300) text = text.substr(0, 300) + "...";
  return text;
}
