/*
 * Appends XML text to a string the caller owns. indent_ grows by one kLevel with each Open and
 * shrinks with each Close, so calls must pair for the levels to come back. Texts are passed to
 * TinyXML's EncodeString only when a byte needs escaping; otherwise they are appended as they are.
 */
#include "core/config_files/xml_text_writer.h"

#include <tinyxml.h>

#include <charconv>

namespace {

constexpr std::string_view kLevel = "    ";

// The bytes TinyXML writes otherwise than as they are.
bool NeedsEscaping(std::string_view text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // These are control bytes and the markup characters, which EncodeString changes; bytes of 128
    // and above pass through unchanged.
    if (u < 32 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return true;
  }
  return false;
}

}  // namespace

void XmlTextWriter::StartLine(const char* name) {
  out_ += indent_;
  out_ += '<';
  out_ += name;
}

void XmlTextWriter::Escaped(std::string_view text) {
  if (!NeedsEscaping(text)) {
    out_ += text;
    return;
  }
  std::string escaped;
  TiXmlBase::EncodeString(std::string(text), &escaped);
  out_ += escaped;
}

void XmlTextWriter::Open(const char* name) {
  StartLine(name);
  out_ += ">\n";
  indent_ += kLevel;
}

void XmlTextWriter::Close(const char* name) {
  // The indent never goes below zero, so a Close without an Open writes at column zero instead of
  // underflowing.
  indent_.resize(indent_.size() >= kLevel.size() ? indent_.size() - kLevel.size() : 0);
  out_ += indent_;
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void XmlTextWriter::Text(const char* name, std::string_view text) {
  StartLine(name);
  out_ += '>';
  Escaped(text);
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void XmlTextWriter::Int(const char* name, int value) {
  char digits[16];
  // Sixteen characters hold any 32-bit int; "-2147483648" takes 11.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  Text(name, std::string_view(digits, static_cast<size_t>(end - digits)));
}

void XmlTextWriter::TextWithAttribute(const char* name, const char* attribute, int value, std::string_view text) {
  StartLine(name);
  out_ += ' ';
  out_ += attribute;
  out_ += "=\"";
  // The attribute value is an int's digits, so it is not escaped.
  out_ += std::to_string(value);
  out_ += "\">";
  Escaped(text);
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}
