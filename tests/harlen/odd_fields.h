// The odd forms of every field of the configuration sections, made from the
// field rules the loaders use (field_rules.h): for each rule, its attribute
// left out, a number below and above its range, a text that is no number, an
// empty one, a word that is none of its words, a text too long for its field
// or holding a character it may not, an address that is none. Each is the
// NVR's fixture section with that one attribute made odd, at the first
// element the rule holds for (the first channel, input, period ...).
#pragma once

#include <tinyxml.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_nvr_process.h"
#include "harlen/link/sections/field_rules.h"
#include "harlen/link/xml/section_xml.h"
#include "list_mutations.h"

namespace odd_fields {

struct OddForm {
  std::string name;
  std::optional<std::string> value;  // nothing: the attribute left out
};

// The element `rule` reads in the section whose root is `root`: the first at
// each step of its path, the last one the first the rule holds for; null when
// the section has none.
inline TiXmlElement* RuleElement(TiXmlElement* root, const FieldRule& rule) {
  TiXmlElement* e = root;
  std::string_view path = rule.path;
  while (e != nullptr && !path.empty()) {
    const size_t slash = path.find('/');
    const std::string step(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    TiXmlElement* child = e->FirstChildElement(step);
    if (path.empty()) {
      while (child != nullptr && !rule.AppliesTo(child)) child = child->NextSiblingElement(step);
    }
    e = child;
  }
  return e;
}

inline std::vector<OddForm> OddForms(const FieldRule& rule, const TiXmlElement* element) {
  std::vector<OddForm> forms = {{"left out", std::nullopt}};
  switch (rule.form) {
    case FieldForm::kNumber:
      forms.push_back({"below its range", std::to_string(rule.low - 1)});
      forms.push_back({"above its range", std::to_string(rule.High(element) + 1)});
      forms.push_back({"not a number", "abc"});
      forms.push_back({"empty", ""});
      break;
    case FieldForm::kWord:
      forms.push_back({"none of its words", "bogus"});
      forms.push_back({"empty", ""});
      break;
    case FieldForm::kText: {
      const char fill = rule.chars != nullptr ? rule.chars[0] : 'x';
      forms.push_back({"too long", std::string(static_cast<size_t>(rule.high) + 1, fill)});
      if (rule.low > 0) {
        forms.push_back({"too short", std::string(static_cast<size_t>(rule.low) - 1, fill)});
        forms.push_back({"empty", ""});
      }
      if (rule.chars != nullptr) {
        std::string wrong(static_cast<size_t>(rule.low > 0 ? rule.low : 1), fill);
        wrong.back() = '#';
        forms.push_back({"a character it may not hold", wrong});
      }
      break;
    }
    case FieldForm::kAddress:
      forms.push_back({"not an address", "abc"});
      forms.push_back({"a part past 255", "256.1.1.1"});
      forms.push_back({"empty", ""});
      forms.push_back({"all ones", "255.255.255.255"});
      break;
  }
  return forms;
}

// The fixture text of the section whose root element is `root` (section 18,
// RecordDriven, is the list inside channelcfg's).
inline std::string SectionFixture(const std::string& root) {
  if (root != "RecordDriven") return ReadNvrFixture(root + ".xml");
  TiXmlDocument doc;
  if (!ParseXmlText(ReadNvrFixture("channelcfg.xml"), doc)) return {};
  const TiXmlElement* list = doc.RootElement()->FirstChildElement("RecordConfig")->FirstChildElement("RecordDriven");
  return PrintSectionText(new TiXmlElement(*list));
}

// `text` with the attribute of `rule` made `form`; empty when the section
// has no element for the rule.
inline std::string WithOddForm(const std::string& text, const FieldRule& rule, const OddForm& form) {
  TiXmlDocument doc;
  if (!ParseXmlText(text, doc)) return {};
  TiXmlElement* e = RuleElement(doc.RootElement(), rule);
  if (e == nullptr) return {};
  if (form.value.has_value()) {
    e->SetAttribute(rule.attribute, form.value->c_str());
  } else {
    e->RemoveAttribute(rule.attribute);
  }
  return PrintSectionText(new TiXmlElement(*doc.RootElement()));
}

// The element of a whole configuration that holds the section whose root is `root`.
inline TiXmlElement* SectionRoot(TiXmlElement* nvr, const std::string& root) {
  for (const char* child : {"network", "DDNS", "NTP", "email", "managehosts"}) {
    if (root == child) return nvr->FirstChildElement("networkparam")->FirstChildElement(child);
  }
  return nvr->FirstChildElement(root);
}

struct OddWhole {
  std::string name;  // the form
  std::string text;  // the whole configuration with the field so
};

// The whole configuration `whole` with the field of `rule` in section `root`
// made odd in each of its forms; none when the section has no element for it.
inline std::vector<OddWhole> OddWholeConfigs(const std::string& whole, const std::string& root, const FieldRule& rule) {
  TiXmlDocument base;
  base.Parse(whole.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  const TiXmlElement* element =
      base.RootElement() != nullptr ? RuleElement(SectionRoot(base.RootElement(), root), rule) : nullptr;
  if (element == nullptr) return {};
  std::vector<OddWhole> made;
  for (const OddForm& form : OddForms(rule, element)) {
    TiXmlDocument odd;
    odd.Parse(whole.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    TiXmlElement* at = RuleElement(SectionRoot(odd.RootElement(), root), rule);
    if (form.value.has_value()) {
      at->SetAttribute(rule.attribute, form.value->c_str());
    } else {
      at->RemoveAttribute(rule.attribute);
    }
    made.push_back({form.name, list_mutations::Printed(odd)});
  }
  return made;
}

}  // namespace odd_fields
