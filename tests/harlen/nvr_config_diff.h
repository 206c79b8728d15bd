// Whole NVR configurations (section 0, root nvr) compared section by section
// as XML: attribute order and layout do not count, names and values do.
#pragma once

#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

// An element as one line of text: its name, its attributes sorted by name,
// then its child elements in document order.
inline std::string CanonicalXml(const TiXmlElement* e) {
  std::vector<std::pair<std::string, std::string>> attributes;
  for (const TiXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
    attributes.emplace_back(a->Name(), a->Value());
  }
  std::sort(attributes.begin(), attributes.end());
  std::string text = "<" + e->ValueStr();
  for (const auto& [name, value] : attributes) text += " " + name + "=\"" + value + "\"";
  text += ">";
  for (const TiXmlElement* child = e->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    text += CanonicalXml(child);
  }
  return text + "</" + e->ValueStr() + ">";
}

// A whole configuration's sections by element name (the children of its
// root), each as CanonicalXml; empty when the text does not parse.
inline std::map<std::string, std::string> WholeConfigSections(const std::string& text) {
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  std::map<std::string, std::string> sections;
  if (doc.Error() || doc.RootElement() == nullptr) return sections;
  for (const TiXmlElement* child = doc.RootElement()->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    sections[child->ValueStr()] = CanonicalXml(child);
  }
  return sections;
}

// The whole configuration with the display row of channel `id` taken out
// and, when `row` is given (an element's text), that row put after the
// others, printed again; empty when the text does not parse or holds no such row.
inline std::string WithDisplayRow(const std::string& text, int id, const std::string& row = {}) {
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  if (doc.Error() || doc.RootElement() == nullptr) return {};
  TiXmlElement* display = nullptr;
  if (TiXmlElement* channels = doc.RootElement()->FirstChildElement("channelcfg")) {
    display = channels->FirstChildElement("displaycfg");
  }
  if (display == nullptr) return {};
  for (TiXmlElement* e = display->FirstChildElement("channeldetail"); e != nullptr;
       e = e->NextSiblingElement("channeldetail")) {
    int rowId = 0;
    if (e->QueryIntAttribute("id", &rowId) != TIXML_SUCCESS || rowId != id) continue;
    display->RemoveChild(e);
    if (!row.empty()) {
      TiXmlDocument added;
      added.Parse(row.c_str(), nullptr, TIXML_ENCODING_LEGACY);
      if (added.Error() || added.RootElement() == nullptr) return {};
      display->InsertEndChild(*added.RootElement());
    }
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
  }
  return {};
}

inline std::string WithoutDisplayRow(const std::string& text, int id) { return WithDisplayRow(text, id); }

// The names of the sections that two whole configurations hold differently
// (or that one of them lacks), each with both forms, for a test's message.
inline std::string SectionsThatDiffer(const std::string& expected, const std::string& actual) {
  const auto a = WholeConfigSections(expected);
  const auto b = WholeConfigSections(actual);
  if (a.empty() || b.empty()) return "a configuration that does not parse";
  std::string report;
  for (const auto& [name, text] : a) {
    const auto found = b.find(name);
    if (found == b.end()) {
      report += name + ": missing\n";
    } else if (found->second != text) {
      // Where they part, with a little of what comes before.
      const std::string& other = found->second;
      size_t at = 0;
      while (at < text.size() && at < other.size() && text[at] == other[at]) ++at;
      const size_t from = at > 80 ? at - 80 : 0;
      report +=
          name + ":\n  expected ..." + text.substr(from, 240) + "\n  actual   ..." + other.substr(from, 240) + "\n";
    }
  }
  for (const auto& [name, text] : b) {
    if (a.count(name) == 0) report += name + ": not expected\n";
  }
  return report;
}
