#include "core/config_files/plain_xml_scanner.h"

#include <cctype>
#include <cstring>

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':'; }

struct Entity {
  const char* text;
  size_t length;
  char value;
};

const Entity kEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

}  // namespace

PlainXmlScanner::PlainXmlScanner(std::string_view text)
    : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {
  // White space as TinyXML takes it: isspace() of the present locale, and the
  // two line-end bytes.
  for (int c = 0; c < 256; ++c) space_[c] = std::isspace(c) || c == '\n' || c == '\r';
  space_[0] = false;
}

void PlainXmlScanner::SkipSpace() {
  while (p_ != end_ && IsSpace(*p_)) ++p_;
}

bool PlainXmlScanner::SkipDeclaration() {
  SkipSpace();
  if (static_cast<size_t>(end_ - p_) < 5 || std::memcmp(p_, "<?xml", 5) != 0) return ok_;
  // It ends at the first '>': quoted values must close before it, so that
  // TinyXML's reading of them ends there too.
  char quote = 0;
  for (const char* q = p_ + 5; q != end_ && *q != '\0'; ++q) {
    if (quote) {
      if (*q == quote) quote = 0;
      else if (*q == '>') return Fail();
    } else if (*q == '"' || *q == '\'') {
      quote = *q;
    } else if (*q == '>') {
      p_ = q + 1;
      return true;
    }
  }
  return Fail();
}

bool PlainXmlScanner::Name(std::string_view* name) {
  if (p_ == end_ || !IsNameStart(*p_)) return Fail();
  const char* start = p_;
  while (p_ != end_ && IsNameChar(*p_)) ++p_;
  // A name ends where a byte that TinyXML would still take for one (a high
  // byte) does not follow.
  if (p_ != end_ && static_cast<unsigned char>(*p_) >= 127) return Fail();
  *name = std::string_view(start, static_cast<size_t>(p_ - start));
  return true;
}

bool PlainXmlScanner::TextChar(std::string* out) {
  if (*p_ != '&') {
    *out += *p_++;
    return true;
  }
  for (const Entity& e : kEntities) {
    if (static_cast<size_t>(end_ - p_) >= e.length && std::memcmp(p_, e.text, e.length) == 0) {
      *out += e.value;
      p_ += e.length;
      return true;
    }
  }
  return Fail();
}

bool PlainXmlScanner::AttributeValue(std::string* value) {
  if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return Fail();
  const char quote = *p_++;
  // All of it is kept, white space included.
  while (p_ != end_ && *p_ != quote) {
    if (*p_ == '\0' || !TextChar(value)) return Fail();
  }
  if (p_ == end_) return Fail();
  ++p_;
  // TinyXML reads a value that ends the text as a fault.
  return !AtEnd() || Fail();
}

bool PlainXmlScanner::AtEndTag() {
  SkipSpace();
  return static_cast<size_t>(end_ - p_) >= 2 && p_[0] == '<' && p_[1] == '/';
}

bool PlainXmlScanner::EndTag(std::string_view name) {
  if (!ok_ || !AtEndTag()) return Fail();
  p_ += 2;
  if (static_cast<size_t>(end_ - p_) < name.size() || std::memcmp(p_, name.data(), name.size()) != 0) return Fail();
  p_ += name.size();
  SkipSpace();
  if (!At('>')) return Fail();
  ++p_;
  return true;
}

bool PlainXmlScanner::LeafText(std::string_view name, std::string* text) {
  text->clear();
  if (!ok_) return false;
  SkipSpace();
  bool space = false;
  while (p_ != end_ && *p_ != '<') {
    if (*p_ == '\0') return Fail();
    if (IsSpace(*p_)) {
      space = true;
      ++p_;
      continue;
    }
    if (space && !text->empty()) *text += ' ';
    space = false;
    if (!TextChar(text)) return false;
  }
  return EndTag(name);
}

bool PlainXmlScanner::SkipSpaceBetweenElements() {
  SkipSpace();
  if (AtEnd() || *p_ != '<') return Fail();
  // An element's start or an end tag; anything else (a comment, CDATA ...) is TinyXML's.
  if (static_cast<size_t>(end_ - p_) < 2 || !(IsNameStart(p_[1]) || p_[1] == '/')) return Fail();
  return true;
}

bool PlainXmlScanner::SkipElement() {
  std::string_view name;
  bool empty = false;
  if (!StartTag(&name, &empty)) return false;
  return empty || SkipContent(name);
}

bool PlainXmlScanner::SkipContent(std::string_view name) {
  constexpr int kMaxDepth = 32;
  if (!ok_ || depth_ >= kMaxDepth) return Fail();
  SkipSpace();
  if (!At('<')) {
    std::string text;
    return LeafText(name, &text);
  }
  ++depth_;
  while (ok_ && !AtEndTag()) {
    if (!SkipSpaceBetweenElements() || !SkipElement()) Fail();
  }
  --depth_;
  return EndTag(name);
}
