/*
 * Checks the text of one element attribute against a FieldRule and gives back a number, a text
 * view or an IPv4 address, or nothing when the text does not fit. RuleNumber matches words without
 * regard to case and parses numbers with a strict decimal parser, bounded by the rule's low and by
 * its High for that element, which may widen the maximum. RuleText bounds the length in bytes and
 * the allowed characters. RuleAddress takes dotted IPv4 text. TraceNotTaken reports why a read
 * failed, and FindRule and AllSectionFieldRules let callers reach one rule by path and attribute,
 * or a section's table by root and number.
 */
#include "harlen/link/sections/field_rules.h"

#include <arpa/inet.h>
#include <strings.h>
#include <tinyxml.h>

#include <cstring>
#include <string>

#include "harlen/link/xml/field_text.h"
#include "harlen/link/xml/harlen_trace.h"

namespace {

// A sign, then one digit at least, and nothing else; false past 64 bits.
bool ParseWholeNumber(const char* text, int64_t& value) {
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // A lone sign, like an empty string, is refused.
  if (*p == '\0') return false;
  uint64_t magnitude = 0;
  for (; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(*p - '0');
    // The check comes before the multiply, so magnitude * 10 + digit never wraps past UINT64_MAX,
    // and a longer run of digits is refused rather than wrapped.
    if (magnitude > (UINT64_MAX - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  // A magnitude above INT64_MAX is refused for either sign, so the range taken is -INT64_MAX to
  // INT64_MAX.
  if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

const char* AttributeText(const TiXmlElement* element, const FieldRule& rule) {
  return element != nullptr ? element->Attribute(rule.attribute) : nullptr;
}

}  // namespace

int64_t FieldRule::High(const TiXmlElement* element) const {
  if (widenBy == nullptr) return high;
  const char* by = element != nullptr ? element->Attribute(widenBy) : nullptr;
  // The narrow high holds only when widenBy reads exactly "0". A missing attribute, or any other
  // text such as "00", gives wideHigh.
  return by != nullptr && std::strcmp(by, "0") == 0 ? high : wideHigh;
}

bool FieldRule::AppliesTo(const TiXmlElement* element) const {
  if (whenAttribute == nullptr) return true;
  const char* value = element != nullptr ? element->Attribute(whenAttribute) : nullptr;
  // A missing attribute never matches, and the compare is exact and case-sensitive.
  return value != nullptr && std::strcmp(value, whenValue) == 0;
}

bool RuleTakes(const FieldRule& rule, int64_t value) {
  return rule.form == FieldForm::kNumber && value >= rule.low && value <= rule.high;
}

std::optional<int64_t> RuleNumber(const TiXmlElement* element, const FieldRule& rule) {
  const char* text = AttributeText(element, rule);
  if (text == nullptr) return std::nullopt;
  if (rule.form == FieldForm::kWord) {
    for (int i = 0; i < rule.wordCount; ++i) {
      // The value is the word's place in the list: with words {"off", "on"}, the text "ON" gives
      // 1.
      if (strcasecmp(text, rule.words[i]) == 0) return i;
    }
    return std::nullopt;
  }
  int64_t value = 0;
  // A kText or kAddress rule never yields a number here.
  if (rule.form != FieldForm::kNumber || !ParseWholeNumber(text, value)) return std::nullopt;
  // The check uses High(element), not high, so a widened maximum applies.
  if (value < rule.low || value > rule.High(element)) return std::nullopt;
  return value;
}

std::optional<std::string_view> RuleText(const TiXmlElement* element, const FieldRule& rule) {
  const char* text = AttributeText(element, rule);
  if (text == nullptr || rule.form != FieldForm::kText) return std::nullopt;
  const std::string_view view(text);
  // The length is counted in bytes: a TextRule of width 16 takes 0 to 15 bytes, and a
  // FixedTextRule of 7 takes exactly 7.
  if (static_cast<int64_t>(view.size()) < rule.low || static_cast<int64_t>(view.size()) > rule.high) {
    return std::nullopt;
  }
  if (rule.chars != nullptr && view.find_first_not_of(rule.chars) != std::string_view::npos) return std::nullopt;
  return view;
}

std::optional<uint32_t> RuleAddress(const TiXmlElement* element, const FieldRule& rule) {
  const char* text = AttributeText(element, rule);
  if (text == nullptr || rule.form != FieldForm::kAddress) return std::nullopt;
  in_addr address{};
  // Four decimal parts, as the NVR writes them; all ones is what text that is
  // no address turns into, and the sections refuse it.
  if (inet_pton(AF_INET, text, &address) != 1 || address.s_addr == 0xFFFFFFFFu) return std::nullopt;
  // The address is returned as inet_pton stores it, in network byte order.
  return address.s_addr;
}

void CopyRuleText(std::string_view text, char* field, size_t width) { CopyFieldText(field, width, text); }

// Three traces tell apart a missing element, a missing attribute, and text the rule refused, which
// is quoted in the trace.
void TraceNotTaken(const TiXmlElement* element, const FieldRule& rule) {
  if (element == nullptr) {
    HarlenTrace("%s element not found: %s not read.", rule.path, rule.attribute);
    return;
  }
  const char* text = element->Attribute(rule.attribute);
  if (text == nullptr) {
    HarlenTrace("%s not found.", rule.attribute);
  } else {
    HarlenTrace("%s %s error.", rule.attribute, text);
  }
}

const FieldRule* FindRule(std::span<const FieldRule> rules, std::string_view path, std::string_view attribute) {
  for (const FieldRule& rule : rules) {
    // The first match wins, so a later duplicate of the same path and attribute is never found.
    if (path == rule.path && attribute == rule.attribute) return &rule;
  }
  return nullptr;
}

std::span<const SectionFieldRules> AllSectionFieldRules() {
  // As a function-local static, the table is built on the first call and shared after that.
  static const SectionFieldRules kAll[] = {
      {"channelcfg", 6, ChannelFieldRules()},
      {"network", 12, NetworkFieldRules()},
      {"DDNS", 13, DdnsFieldRules()},
      {"NTP", 14, NtpFieldRules()},
      {"email", 15, EmailFieldRules()},
      {"managehosts", 16, ManageHostsFieldRules()},
      {"systemparam", 2, SystemParamFieldRules()},
      {"systemmanage", -1, SystemManageFieldRules()},
      {"usercfg", 17, UserFieldRules()},
      {"common", 1, CommonFieldRules()},
      {"AlarmLinkage", 8, AlarmFieldRules()},
      {"IPCChannelParam", 5, IpcChannelFieldRules()},
      {"RecordDriven", 18, RecordDrivenFieldRules()},
  };
  return kAll;
}
