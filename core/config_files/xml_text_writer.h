// Appends XML elements to a text exactly as TinyXML's printer prints them:
// four blanks per level, a line feed after each line, texts and attribute
// values escaped as TinyXML escapes them, an empty text as <name></name>. The
// stores that write long lists use it instead of building a document first.
#pragma once

#include <string>
#include <string_view>

class XmlTextWriter {
 public:
  // Elements start at the indentation `indent` (the blanks of their level).
  XmlTextWriter(std::string& out, std::string indent) : out_(out), indent_(std::move(indent)) {}

  void Open(const char* name);                         // "<name>", the next elements one level deeper
  void Close(const char* name);                        // one level up, "</name>"
  void Text(const char* name, std::string_view text);  // "<name>text</name>"
  void Int(const char* name, int value);
  // "<name attribute="value">text</name>"
  void TextWithAttribute(const char* name, const char* attribute, int value, std::string_view text);

 private:
  void StartLine(const char* name);
  void Escaped(std::string_view text);

  std::string& out_;
  std::string indent_;
};
