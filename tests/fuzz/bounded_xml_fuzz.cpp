// Checks the measure of the bounded parse against TinyXML itself on arbitrary
// text: the first byte picks the encoding the text is read in, the rest is the
// text. Whenever the measure lets a text through, TinyXML's tree of it keeps
// within the bounds (its deepest element, the most attributes of one element),
// and the bounded parse gives what TinyXML gives. For a text TinyXML reads
// without an error, the measure is exact: the tree's own depth and attribute
// count pass, one less does not. The bounds are low, so that small inputs
// reach them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/xml_tree_depth.h"
#include "platform/text/bounded_xml.h"

namespace {

int MostAttributes(const TiXmlNode& top) {
  int most = 0;
  for (const TiXmlNode* node = top.FirstChild(); node != nullptr;) {
    if (const TiXmlElement* element = node->ToElement()) {
      int count = 0;
      for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) ++count;
      if (count > most) most = count;
    }
    // Depth first, without recursion (the depth is bounded here, the walk is plain).
    if (node->FirstChild() != nullptr) {
      node = node->FirstChild();
      continue;
    }
    while (node != nullptr && node != &top && node->NextSibling() == nullptr) node = node->Parent();
    node = node == nullptr || node == &top ? nullptr : node->NextSibling();
  }
  return most;
}

std::string Printed(const TiXmlDocument& doc) {
  TiXmlPrinter printer;
  doc.Accept(&printer);
  return printer.Str();
}

void Ignore(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetXmlRefusalLog(&Ignore);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const TiXmlEncoding kEncodings[] = {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY};
  const TiXmlEncoding encoding = kEncodings[data[0] % 3];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  XmlBounds bounds;
  bounds.maxDepth = 16;
  bounds.maxAttributes = 4;
  bounds.maxBytes = 1 << 20;
  if (!XmlBoundsBroken(text, encoding, bounds).empty()) return 0;
  // Let through: TinyXML itself reads the text (as the bounded parse would, with zeros after it).
  std::string copy(text);
  copy.append(8, '\0');
  TiXmlDocument direct;
  direct.Parse(copy.c_str(), nullptr, encoding);
  if (XmlTreeDepth(direct) > bounds.maxDepth) __builtin_trap();
  if (MostAttributes(direct) > bounds.maxAttributes) __builtin_trap();
  TiXmlDocument bounded;
  if (ParseBoundedXml(bounded, text, "the fuzzer", encoding, bounds) == direct.Error()) __builtin_trap();
  if (Printed(bounded) != Printed(direct)) __builtin_trap();
  if (!direct.Error()) {
    XmlBounds exact = bounds;
    exact.maxDepth = XmlTreeDepth(direct);
    exact.maxAttributes = MostAttributes(direct);
    if (!XmlBoundsBroken(text, encoding, exact).empty()) __builtin_trap();
    XmlBounds less = exact;
    less.maxDepth = exact.maxDepth - 1;
    if (exact.maxDepth > 0 && XmlBoundsBroken(text, encoding, less).empty()) __builtin_trap();
    less = exact;
    less.maxAttributes = exact.maxAttributes - 1;
    if (exact.maxAttributes > 0 && XmlBoundsBroken(text, encoding, less).empty()) __builtin_trap();
  }
  return 0;
}
