/*
 * Builds and reads the XML pieces that every configuration section shares. The print functions
 * hand an element to a document and print it through one tab-indented printer, with a gb2312
 * declaration for a section and without one for a control. The read functions turn attributes into
 * 32- or 64-bit integers, fixed-width text fields, IPv4 addresses and six-byte MAC addresses, each
 * with a set function for the way back. The Load functions return 0 or -1 and trace the value they
 * refuse.
 */
#include "harlen/link/xml/section_xml.h"

#include <netinet/in.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "harlen/link/xml/field_text.h"
#include "harlen/link/xml/harlen_trace.h"
#include "harlen/link/xml/text_codec.h"
#include "platform/text/bounded_xml.h"

namespace {

std::string Print(TiXmlDocument& doc) {
  TiXmlPrinter printer;
  // Sets the indent that the header describes: each nesting level of the printed text starts with
  // one tab.
  printer.SetIndent("\t");
  // Accept walks the whole document, declaration first, so the printer collects the complete text.
  doc.Accept(&printer);
  return printer.Str();
}

// The templated AttrText takes this width from the array, so a longer attribute is cut to fit the
// field.
constexpr size_t kIpv4TextWidth = 32;  // an address text holds at most 31 characters

}  // namespace

std::string PrintSectionText(TiXmlElement* root) {
  TiXmlDocument doc;
  // The declaration is linked before the root so that it prints first; LinkEndChild gives the
  // document ownership of both, and they are freed when it goes out of scope.
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "gb2312", ""));
  doc.LinkEndChild(root);
  return Print(doc);
}

std::string PrintControlText(TiXmlElement* element) {
  TiXmlDocument doc;
  doc.LinkEndChild(element);
  return Print(doc);
}

// When there is no zero byte, find gives npos and substr keeps the whole text; "abc\0def" gives
// "abc".
std::string_view SectionTextAsRead(std::string_view data) { return data.substr(0, data.find('\0')); }

bool ParseXmlText(std::string_view text, TiXmlDocument& doc) {
  // A text that parses but holds no element, such as a declaration alone, also counts as a
  // failure.
  return ParseBoundedXml(doc, text, "the NVR", TIXML_ENCODING_UNKNOWN) && doc.RootElement() != nullptr;
}

int32_t ParseInt32(const char* text, int32_t fallback) {
  if (text == nullptr) return fallback;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // Only text with no digits at all falls back; "12ab" reads as 12.
  if (end == text) return fallback;
  // The casts through unsigned types keep the low 32 bits: "3000000000" becomes -1294967296, and
  // "4294967295" becomes -1.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

int32_t AttrInt(const TiXmlElement* element, const char* name, int32_t fallback) {
  return ParseInt32(element != nullptr ? element->Attribute(name) : nullptr, fallback);
}

int64_t AttrInt64(const TiXmlElement* element, const char* name) {
  const char* text = element != nullptr ? element->Attribute(name) : nullptr;
  if (text == nullptr) return 0;
  char* end = nullptr;
  // strtoll sets errno only on failure, so it is cleared first; otherwise an ERANGE left by an
  // earlier call would turn a valid number into 0.
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  return end == text || errno == ERANGE ? 0 : static_cast<int64_t>(value);
}

void SetAttrUint(TiXmlElement* element, const char* name, uint32_t value) {
  // Writes the number as decimal text rather than through the int overload, so a value above 2^31
  // does not print as a negative number.
  element->SetAttribute(name, std::to_string(value).c_str());
}

void AttrText(const TiXmlElement* element, const char* name, char* field, size_t width) {
  const char* text = element != nullptr ? element->Attribute(name) : nullptr;
  CopyFieldText(field, width, text != nullptr ? std::string_view(text) : std::string_view());
}

void SetAttrText(TiXmlElement* element, const char* name, const char* field, size_t width) {
  element->SetAttribute(name, std::string(FieldText(field, width)).c_str());
}

TiXmlElement* GenIpv4Element(const char* name, uint32_t address) {
  auto* element = new TiXmlElement(name);
  const std::string text = IpToString(address);
  element->SetAttribute("ipv4", text.c_str());
  // Both attributes carry the same dotted IPv4 text.
  element->SetAttribute("ipv6", text.c_str());
  return element;
}

int LoadIpv4Element(const TiXmlElement* element, uint32_t& address) {
  char text[kIpv4TextWidth];
  AttrText(element, "ipv4", text);
  const uint32_t value = StringToIp(FieldText(text));
  if (value == INADDR_NONE) {
    HarlenTrace("IPV4 %s error.", text);
    return -1;
  }
  address = value;
  return 0;
}

TiXmlElement* GenHwElement(const uint8_t mac[6]) {
  auto* element = new TiXmlElement("HW");
  for (int i = 0; i < 6; ++i) {
    const std::string name = "a" + std::to_string(i);
    // The uint8_t is promoted to int, so each byte prints as a decimal 0 to 255, not as a
    // character.
    element->SetAttribute(name.c_str(), mac[i]);
  }
  return element;
}

int LoadHwElement(const TiXmlElement* element, uint8_t mac[6]) {
  for (int i = 0; i < 6; ++i) {
    const std::string name = "a" + std::to_string(i);
    // A missing attribute reads as 0 and is accepted; a bad value stops the loop after the earlier
    // bytes of `mac` are already written, so a2="300" leaves a0 and a1 set.
    const int32_t value = AttrInt(element, name.c_str());
    if (value < 0 || value > 255) {
      HarlenTrace("a%d %d error.", i, value);
      return -1;
    }
    mac[i] = static_cast<uint8_t>(value);
  }
  return 0;
}

TiXmlElement* AddChild(TiXmlElement* parent, TiXmlElement* child) {
  parent->LinkEndChild(child);
  // Returning the child allows nested building, as in AddChild(AddChild(root, "A"), "B").
  return child;
}

TiXmlElement* AddChild(TiXmlElement* parent, const char* name) { return AddChild(parent, new TiXmlElement(name)); }
