/*
 * Splits the "FormerNameList" element out of the text of "DevInfo.xml", then parses the element's
 * entries one at a time through ParseXmlEntries, which is given the two entry names, the file name
 * and the log context.
 */
#include "core/devices/former_names_text.h"

#include <string>

#include "core/config_files/xml_entries.h"

namespace {

constexpr std::string_view kList = "FormerNameList";

}  // namespace

bool CutFormerNameList(std::string_view text, std::string* rest, std::string* list) {
  const size_t start = FindXmlStartTag(text, kList, 0);
  if (start == std::string_view::npos) return false;
  const size_t tagEnd = text.find('>', start);
  if (tagEnd == std::string_view::npos) return false;
  size_t end = 0;  // past the element
  list->clear();
  // A self-closing start tag has no content, so the list stays empty and only the tag is removed.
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
      // Without its own end tag, the list reaches to the last "</" in the text, and that end tag
      // stays in `rest`. The result is false when no end tag follows the list's start tag.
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
  return ParseXmlEntries(content, {"FormerName", "NameTaken"}, list, "DevInfo.xml", "LoadDevInfo(): former name entry");
}
