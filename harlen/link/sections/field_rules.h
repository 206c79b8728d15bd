// The rule of every field of the configuration sections: the form the NVR's
// text of it must have for the field to be read. A number in its range, one
// of its words, a text that fits its field (of the characters it may hold),
// an IPv4 address. A field whose text its rule does not take, or whose
// attribute or element the NVR left out, is not read (unread_fields.h): its
// record keeps no value for it, the pages show it as not read, and it goes
// back to the NVR as the NVR had it. Nothing is clamped, wrapped, cut or
// replaced by a default.
//
// Every section lists the rules of all its fields in one table, in its own
// source file (AllSectionFieldRules names the tables). Its loader reads each
// field through its rule; the pages show a field by the same rule (a drop
// list's items are the rule's values), and the tests make the odd forms of
// every field from the same tables.
//
// Row keys (a channel's id or number, a holiday period's mode) and the count
// attributes of lists are no fields: they place rows (row_order.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "harlen/link/sections/unread_fields.h"

class TiXmlElement;

enum class FieldForm : uint8_t {
  kNumber,   // a decimal integer (a sign, then digits) from low to high
  kWord,     // one of `words`, case ignored: its place among them is the value
  kText,     // low to high bytes; with `chars`, only those characters
  kAddress,  // an IPv4 address in dotted text (all ones is none)
};

struct FieldRule {
  const char* path = "";  // the element holding the attribute, from the section's root ("" the root; "a/b")
  const char* attribute = "";
  FieldForm form = FieldForm::kNumber;
  int64_t low = 0;              // a number's lowest value; a text's fewest bytes
  int64_t high = 0;             // a number's highest value; a text's most bytes (its field's width less the zero)
  const char* chars = nullptr;  // a text's characters (null: any)
  const char* const* words = nullptr;
  int wordCount = 0;
  // A number whose highest value is `wideHigh` unless attribute `widenBy` of
  // its element reads as 0 (a self-defined bit rate against a general one).
  const char* widenBy = nullptr;
  int64_t wideHigh = 0;
  // The rule holds for elements whose attribute `whenAttribute` is `whenValue`
  // (a holiday period's fields by its mode); null: always.
  const char* whenAttribute = nullptr;
  const char* whenValue = nullptr;
  // The elements, below this one, whose fields its value decides (a camera
  // alarm's type decides whether its channels carry record channels): when
  // this field is not read, neither are theirs. Null: none.
  const char* decides = nullptr;

  // The highest number `element` may hold here.
  int64_t High(const TiXmlElement* element) const;
  bool AppliesTo(const TiXmlElement* element) const;
};

constexpr FieldRule NumberRule(const char* path, const char* attribute, int64_t low, int64_t high) {
  return FieldRule{.path = path, .attribute = attribute, .form = FieldForm::kNumber, .low = low, .high = high};
}
constexpr FieldRule FlagRule(const char* path, const char* attribute) { return NumberRule(path, attribute, 0, 1); }
constexpr FieldRule WideningRule(const char* path, const char* attribute, int64_t low, int64_t high,
                                 const char* widenBy, int64_t wideHigh) {
  FieldRule rule = NumberRule(path, attribute, low, high);
  rule.widenBy = widenBy;
  rule.wideHigh = wideHigh;
  return rule;
}
// A text of at most `width` - 1 bytes (the field's width with its zero).
constexpr FieldRule TextRule(const char* path, const char* attribute, size_t width, const char* chars = nullptr) {
  return FieldRule{.path = path,
                   .attribute = attribute,
                   .form = FieldForm::kText,
                   .low = 0,
                   .high = static_cast<int64_t>(width) - 1,
                   .chars = chars};
}
// A text of exactly `bytes` bytes of `chars` (a schedule).
constexpr FieldRule FixedTextRule(const char* path, const char* attribute, size_t bytes, const char* chars) {
  return FieldRule{.path = path,
                   .attribute = attribute,
                   .form = FieldForm::kText,
                   .low = static_cast<int64_t>(bytes),
                   .high = static_cast<int64_t>(bytes),
                   .chars = chars};
}
template <size_t N>
constexpr FieldRule WordRule(const char* path, const char* attribute, const char* const (&words)[N]) {
  return FieldRule{.path = path,
                   .attribute = attribute,
                   .form = FieldForm::kWord,
                   .low = 0,
                   .high = static_cast<int64_t>(N) - 1,
                   .words = words,
                   .wordCount = static_cast<int>(N)};
}
constexpr FieldRule AddressRule(const char* path, const char* attribute = "ipv4") {
  return FieldRule{.path = path, .attribute = attribute, .form = FieldForm::kAddress};
}
// `rule`, holding only for elements whose `attribute` is `value`.
constexpr FieldRule When(FieldRule rule, const char* attribute, const char* value) {
  rule.whenAttribute = attribute;
  rule.whenValue = value;
  return rule;
}
// `rule`, deciding the fields of the elements at `path`.
constexpr FieldRule Deciding(FieldRule rule, const char* path) {
  rule.decides = path;
  return rule;
}

// The value `element`'s attribute holds by `rule`; nothing when the element
// or the attribute is missing, or the rule does not take its text. A word's
// value is its place among the rule's words; an address is in network order.
std::optional<int64_t> RuleNumber(const TiXmlElement* element, const FieldRule& rule);
std::optional<std::string_view> RuleText(const TiXmlElement* element, const FieldRule& rule);
std::optional<uint32_t> RuleAddress(const TiXmlElement* element, const FieldRule& rule);
// Whether a number is one the rule takes (a value typed on a page, say).
bool RuleTakes(const FieldRule& rule, int64_t value);

// Traces why `rule` does not take `element`'s attribute.
void TraceNotTaken(const TiXmlElement* element, const FieldRule& rule);

// The Take functions read a field through its rule into `field` of
// `record`, or mark it not read (and trace why): true when read. A field not
// read keeps what it held (the loaders clear their records first).
// `value`, read by `rule` from `element`, stored by `store`.
template <class Record, class Field, class Value, class Store>
bool TakeRead(const TiXmlElement* element, const FieldRule& rule, Record& record, const Field& field,
              const std::optional<Value>& value, Store store) {
  if (!value.has_value()) {
    TraceNotTaken(element, rule);
    MarkUnread(record, field);
    return false;
  }
  store(*value);
  return true;
}

void CopyRuleText(std::string_view text, char* field, size_t width);

template <class Record, class Field>
bool TakeNumber(const TiXmlElement* element, const FieldRule& rule, Record& record, Field& field) {
  return TakeRead(element, rule, record, field, RuleNumber(element, rule),
                  [&field](int64_t value) { field = static_cast<Field>(value); });
}

template <class Record, size_t N>
bool TakeText(const TiXmlElement* element, const FieldRule& rule, Record& record, char (&field)[N]) {
  return TakeRead(element, rule, record, field, RuleText(element, rule),
                  [&field](std::string_view text) { CopyRuleText(text, field, N); });
}

template <class Record>
bool TakeAddress(const TiXmlElement* element, const FieldRule& rule, Record& record, uint32_t& field) {
  return TakeRead(element, rule, record, field, RuleAddress(element, rule),
                  [&field](uint32_t address) { field = address; });
}

// The first rule of `rules` for `attribute` of the element at `path`; null
// when there is none (a programming error the tests catch).
const FieldRule* FindRule(std::span<const FieldRule> rules, std::string_view path, std::string_view attribute);

// The rules of one section: its root element, its number (-1 for one that is
// never sent) and the table.
struct SectionFieldRules {
  const char* root;
  int section;
  std::span<const FieldRule> rules;
};

// Every section's table, and each section's own.
std::span<const SectionFieldRules> AllSectionFieldRules();
std::span<const FieldRule> NetworkFieldRules();
std::span<const FieldRule> DdnsFieldRules();
std::span<const FieldRule> NtpFieldRules();
std::span<const FieldRule> EmailFieldRules();
std::span<const FieldRule> ManageHostsFieldRules();
std::span<const FieldRule> ChannelFieldRules();
std::span<const FieldRule> RecordDrivenFieldRules();
std::span<const FieldRule> SystemParamFieldRules();
std::span<const FieldRule> SystemManageFieldRules();
std::span<const FieldRule> CommonFieldRules();
std::span<const FieldRule> UserFieldRules();
std::span<const FieldRule> AlarmFieldRules();
std::span<const FieldRule> IpcChannelFieldRules();
