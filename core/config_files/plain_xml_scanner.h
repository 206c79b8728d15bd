// A strict, fast reader of the plain XML that the program writes itself:
// elements with quoted attributes, texts and the five named entities
// (&amp; &lt; &gt; &quot; &apos;). Whatever it reads it reads as TinyXML does
// (legacy encoding: every byte stands for itself; texts with white space
// condensed). At anything else (comments, CDATA, declarations or processing
// instructions inside, numeric or unknown entities, unquoted values, a zero
// byte) it fails, and the caller parses the text with TinyXML, which reads all
// of XML. It never decides that a text is malformed: that is TinyXML's to say.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class PlainXmlScanner {
 public:
  explicit PlainXmlScanner(std::string_view text);

  bool Ok() const { return ok_; }
  size_t Offset() const { return static_cast<size_t>(p_ - begin_); }

  void SkipSpace();
  // True at the end of the text (or at a zero byte: TinyXML reads no further).
  bool AtEnd() const { return p_ == end_ || *p_ == '\0'; }
  bool At(char c) const { return p_ != end_ && *p_ == c; }

  // "<?xml ...>" at the start of a document: true when skipped or not there.
  bool SkipDeclaration();

  // A start tag "<name attr="value" ...>" or "<name .../>". `attribute` (when
  // given) gets each attribute with its decoded value.
  template <class OnAttribute>
  bool StartTag(std::string_view* name, bool* empty, OnAttribute attribute);
  bool StartTag(std::string_view* name, bool* empty) {
    return StartTag(name, empty, [](std::string_view, const std::string&) {});
  }

  // True when an end tag "</" comes next (after white space).
  bool AtEndTag();
  // "</name>", white space allowed before the '>'.
  bool EndTag(std::string_view name);

  // The text of a leaf element up to its end tag "</name>", as TinyXML keeps it
  // (leading and trailing white space dropped, inner runs made one blank),
  // end tag included. Fails when an element or anything else comes first.
  bool LeafText(std::string_view name, std::string* text);

  // In a container element, after its start tag: white space up to the next
  // child element's start tag or the container's end tag. Fails on text.
  bool SkipSpaceBetweenElements();

  // One whole element with everything in it, from its start tag on.
  bool SkipElement();
  // The rest of element `name` after its (not empty) start tag: its content
  // and its end tag.
  bool SkipContent(std::string_view name);

  bool Fail() {
    ok_ = false;
    return false;
  }

 private:
  bool IsSpace(char c) const { return space_[static_cast<unsigned char>(c)]; }
  bool Name(std::string_view* name);
  bool AttributeValue(std::string* value);
  // One byte of text, an entity decoded; false at an entity it does not know.
  bool TextChar(std::string* out);

  const char* begin_;
  const char* p_;
  const char* end_;
  bool ok_ = true;
  int depth_ = 0;  // of SkipContent: a deeper nesting is TinyXML's to read
  bool space_[256];
};

template <class OnAttribute>
bool PlainXmlScanner::StartTag(std::string_view* name, bool* empty, OnAttribute attribute) {
  if (!ok_ || !At('<')) return Fail();
  ++p_;
  if (!Name(name)) return Fail();
  std::string seen[4];  // names of the attributes so far; a doubled one is TinyXML's error
  size_t count = 0;
  for (;;) {
    SkipSpace();
    if (AtEnd()) return Fail();
    if (*p_ == '/') {
      if (p_ + 1 == end_ || p_[1] != '>') return Fail();
      p_ += 2;
      *empty = true;
      return true;
    }
    if (*p_ == '>') {
      ++p_;
      *empty = false;
      return true;
    }
    std::string_view key;
    if (!Name(&key)) return Fail();
    SkipSpace();
    if (!At('=')) return Fail();
    ++p_;
    SkipSpace();
    std::string value;
    if (!AttributeValue(&value)) return Fail();
    for (size_t i = 0; i < count; ++i) {
      if (seen[i] == key) return Fail();
    }
    if (count == sizeof seen / sizeof seen[0]) return Fail();
    seen[count++] = std::string(key);
    attribute(key, value);
  }
}
