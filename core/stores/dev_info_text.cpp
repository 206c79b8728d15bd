#include "core/stores/dev_info_text.h"

#include <cstdlib>
#include <optional>

#include "core/config_files/plain_xml_scanner.h"
#include "core/devices/dev_info_fields.h"
#include "core/text/fixed_text.h"

namespace {

// The children of a container element up to its end tag: `child` gets each
// child's name and whether its start tag was empty, with the scanner after that
// tag; it must read or skip the rest of the child. `attribute` gets the
// attributes of each child's start tag (child name, attribute name, value).
template <class OnChild, class OnAttribute>
bool ReadChildren(PlainXmlScanner& s, std::string_view container, OnChild child, OnAttribute attribute) {
  while (!s.AtEndTag()) {
    std::string_view name;
    bool empty = false;
    if (!s.SkipSpaceBetweenElements() ||
        !s.StartTag(&name, &empty,
                    [&](std::string_view key, const std::string& value) { attribute(name, key, value); }) ||
        !child(name, empty)) {
      return s.Fail();
    }
  }
  return s.EndTag(container);
}

template <class OnChild>
bool ReadChildren(PlainXmlScanner& s, std::string_view container, OnChild child) {
  return ReadChildren(s, container, child, [](std::string_view, std::string_view, const std::string&) {});
}

// A field's text: "" for an empty element.
bool FieldText(PlainXmlScanner& s, std::string_view name, bool empty, std::string* text) {
  text->clear();
  return empty || s.LeafText(name, text);
}

bool ReadFields(PlainXmlScanner& s, std::string_view container, void* record, std::span<const XmlField> fields) {
  size_t next = 0;
  std::string text;
  return ReadChildren(s, container, [&](std::string_view name, bool empty) {
    // An element that names no field may hold anything: it is passed over.
    if (!IsXmlField(name, fields)) return empty || s.SkipContent(name);
    return FieldText(s, name, empty, &text) && ReadXmlFieldText(name, text.c_str(), record, fields, &next);
  });
}

bool ReadDev(PlainXmlScanner& s, DevInfo& dev) {
  size_t next = 0;
  std::string text;
  return ReadChildren(s, "Dev", [&](std::string_view name, bool empty) {
    const int link = AlarmLinkIndex(name);
    if (link >= 0) return empty || ReadFields(s, name, &dev.AlarmLink[link], kAlarmLinkFields);
    if (!IsXmlField(name, kDevFields)) return empty || s.SkipContent(name);
    return FieldText(s, name, empty, &text) && ReadXmlFieldText(name, text.c_str(), &dev, kDevFields, &next);
  });
}

// The records of a list element: one per child named `item`, read by `read`;
// other children are passed over.
template <class Record, class ReadOne>
bool ReadList(PlainXmlScanner& s, std::string_view list, std::string_view item, std::list<Record>& records,
              ReadOne read) {
  records.clear();
  return ReadChildren(s, list, [&](std::string_view name, bool empty) {
    if (name != item) return empty || s.SkipContent(name);
    records.emplace_back();
    return empty || read(s, records.back());
  });
}

bool ReadGroup(PlainXmlScanner& s, DevGroupInfo& group) {
  std::string text;
  return ReadChildren(
      s, "Group",
      [&](std::string_view name, bool empty) {
        if (name != "GroupName") return empty || s.SkipContent(name);
        if (!FieldText(s, name, empty, &text)) return false;
        CopyFixedText(group.GroupName, text.c_str());
        return true;
      },
      [&](std::string_view child, std::string_view key, const std::string& value) {
        if (child == "GroupName" && key == "nType") group.nType = std::atoi(value.c_str());
      });
}

}  // namespace

bool ReadDevInfoText(std::string_view text, DevInfoText* out) {
  PlainXmlScanner s(text);
  if (!s.SkipDeclaration()) return false;
  s.SkipSpace();
  std::string_view root;
  bool rootEmpty = false;
  if (!s.StartTag(&root, &rootEmpty)) return false;
  size_t copied = 0;  // text up to here is in out->rest
  auto cut = [&](size_t from, size_t to) {
    out->rest.append(text.substr(copied, from - copied));
    copied = to;
  };
  if (!rootEmpty) {
    const bool read = ReadChildren(s, root, [&](std::string_view name, bool empty) {
      if (name != "DevList" && name != "GroupList") return empty || s.SkipContent(name);
      const bool devices = name == "DevList";
      (devices ? out->haveDevices : out->haveGroups) = true;
      if (empty) {
        if (devices) out->devices.clear();
        else out->groups.clear();
        return true;
      }
      const size_t contentStart = s.Offset();
      const bool read = devices ? ReadList(s, "DevList", "Dev", out->devices, ReadDev)
                                : ReadList(s, "GroupList", "Group", out->groups, ReadGroup);
      if (!read) return false;
      // The end tag was read: the content ends where it begins.
      const size_t endTag = text.rfind("</", s.Offset() - 1);
      cut(contentStart, endTag);
      return true;
    });
    if (!read) return false;
  }
  s.SkipSpace();
  if (!s.AtEnd()) return false;
  cut(text.size(), text.size());
  return true;
}
