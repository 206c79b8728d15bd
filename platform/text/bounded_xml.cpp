#include "platform/text/bounded_xml.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// TinyXML's reading steps, which its element reading takes between the nodes.
// Never made: it only opens the steps to the walk below.
class TinyXmlSteps : public TiXmlBase {
 public:
  using TiXmlBase::IsAlpha;
  using TiXmlBase::ReadName;
  using TiXmlBase::SkipWhiteSpace;
  using TiXmlBase::StringEqual;
};

// The parser reads a character's bytes by its lead byte in UTF-8, also past a
// zero byte; the zeros after the text end every such step inside the copy.
constexpr size_t kEndZeros = 8;

enum class NodeKind { kNone, kDeclaration, kComment, kCdata, kUnknown, kElement };

// What TinyXML makes of the markup at `p` (TiXmlNode::Identify).
NodeKind Identify(const char* p, TiXmlEncoding encoding) {
  p = TinyXmlSteps::SkipWhiteSpace(p, encoding);
  if (p == nullptr || *p != '<') return NodeKind::kNone;
  if (TinyXmlSteps::StringEqual(p, "<?xml", true, encoding)) return NodeKind::kDeclaration;
  if (TinyXmlSteps::StringEqual(p, "<!--", false, encoding)) return NodeKind::kComment;
  if (TinyXmlSteps::StringEqual(p, "<![CDATA[", false, encoding)) return NodeKind::kCdata;
  if (TinyXmlSteps::StringEqual(p, "<!", false, encoding)) return NodeKind::kUnknown;
  if (TinyXmlSteps::IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_') return NodeKind::kElement;
  return NodeKind::kUnknown;
}

// The walk of a text the way TinyXML reads it (TiXmlDocument::Parse,
// TiXmlElement::Parse and ReadValue), with the element nesting kept in a list
// instead of the call stack. Nodes without children are read by TinyXML's own
// node readers; nothing is kept of them.
//
// Where the walk finds an element damaged, TinyXML gives up there too. Should
// the two ever part there, the walk takes the worst case for the rest of the
// text: every element start after that point could nest inside the elements
// open there. A damaged text with that many element starts after the damage
// is refused as well (TinyXML would not read it whole anyway).
class XmlMeasure {
 public:
  XmlMeasure(TiXmlEncoding encoding, const XmlBounds& bounds) : encoding_(encoding), bounds_(bounds) {}

  // What the text (zero-terminated, `end` the end of its copy) breaks of the bounds; empty when nothing.
  std::string Walk(const char* p, const char* end) {
    begin_ = p;
    end_ = end;
    if (p == nullptr || *p == '\0') return {};
    if (encoding_ == TIXML_ENCODING_UNKNOWN) {
      const auto* u = reinterpret_cast<const unsigned char*>(p);
      if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) encoding_ = TIXML_ENCODING_UTF8;
    }
    stop_ = p;
    p = TinyXmlSteps::SkipWhiteSpace(p, encoding_);
    while (p != nullptr && *p != '\0' && broken_.empty()) {
      stop_ = p;
      const NodeKind kind = Identify(p, encoding_);
      if (kind == NodeKind::kNone) break;
      if (kind == NodeKind::kElement) {
        p = Element(p);
      } else if (kind == NodeKind::kDeclaration) {
        TiXmlDeclaration declaration;
        p = declaration.Parse(p, nullptr, encoding_);
        if (encoding_ == TIXML_ENCODING_UNKNOWN) encoding_ = EncodingDeclared(declaration.Encoding());
      } else {
        p = Leaf(kind, p);
      }
      if (p == nullptr) break;  // TinyXML's reading ends here too
      stop_ = p;
      p = TinyXmlSteps::SkipWhiteSpace(p, encoding_);
    }
    return broken_;
  }

  // Where the walked text broke the bounds; no place when it kept within them.
  TextPlace FaultPlace() const {
    if (fault_ == nullptr) return {};
    return PlaceInText(std::string_view(begin_, end_ - begin_), static_cast<size_t>(fault_ - begin_));
  }

 private:
  static TiXmlEncoding EncodingDeclared(const char* name) {
    if (*name == '\0' || TinyXmlSteps::StringEqual(name, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
        TinyXmlSteps::StringEqual(name, "UTF8", true, TIXML_ENCODING_UNKNOWN)) {
      return TIXML_ENCODING_UTF8;
    }
    return TIXML_ENCODING_LEGACY;
  }

  // A node without children: where TinyXML's reader of it stops.
  const char* Leaf(NodeKind kind, const char* p) {
    switch (kind) {
      case NodeKind::kDeclaration: {
        TiXmlDeclaration declaration;
        return declaration.Parse(p, nullptr, encoding_);
      }
      case NodeKind::kComment: {
        TiXmlComment comment;
        return comment.Parse(p, nullptr, encoding_);
      }
      case NodeKind::kCdata: {
        TiXmlText text("");
        text.SetCDATA(true);
        return text.Parse(p, nullptr, encoding_);
      }
      default: {
        TiXmlUnknown unknown;
        return unknown.Parse(p, nullptr, encoding_);
      }
    }
  }

  // The walk stopped at `at` with `open` elements open, before the text's end:
  // every element start left could nest inside them.
  void WorstCaseAfter(const char* at, size_t open) {
    size_t starts = 0;
    for (const char* c = at; c + 1 < end_; ++c) {
      if (*c == '<' && (TinyXmlSteps::IsAlpha(static_cast<unsigned char>(c[1]), encoding_) || c[1] == '_')) {
        if (open + ++starts > static_cast<size_t>(bounds_.maxDepth)) {
          fault_ = at;
          broken_ = "damaged at " + DescribePlace(FaultPlace()) +
                    ", with more element starts after the damage than elements may nest (" +
                    std::to_string(bounds_.maxDepth) + ")";
          return;
        }
      }
    }
  }

  // An element and everything inside it, from its '<'; where TinyXML's reading
  // of it stops (null where TinyXML gives up: its reading ends there).
  const char* Element(const char* p) {
    std::vector<std::string> endTags;  // "</name" of the open elements, the innermost last
    std::string name;
    // TinyXML gives up inside the elements here: the rest counts at its worst.
    const auto giveUp = [&] {
      if (broken_.empty()) WorstCaseAfter(stop_, endTags.size());
      return nullptr;
    };
    for (;;) {
      // A start tag: its name, its attributes, then "/>" or '>'.
      if (static_cast<int>(endTags.size()) + 1 > bounds_.maxDepth) {
        fault_ = TinyXmlSteps::SkipWhiteSpace(p, encoding_);
        broken_ = "nested deeper than " + std::to_string(bounds_.maxDepth) + " elements";
        return nullptr;
      }
      p = TinyXmlSteps::SkipWhiteSpace(p, encoding_);
      if (p == nullptr || *p != '<') return giveUp();
      stop_ = p;
      p = TinyXmlSteps::ReadName(TinyXmlSteps::SkipWhiteSpace(p + 1, encoding_), &name, encoding_);
      if (p == nullptr || *p == '\0') return giveUp();
      bool closed = false;
      int attributes = 0;
      for (;;) {
        p = TinyXmlSteps::SkipWhiteSpace(p, encoding_);
        if (p == nullptr) return giveUp();
        if (*p == '/') {
          if (p[1] != '>') return giveUp();
          p += 2;
          closed = true;
          break;
        }
        if (*p == '>') {
          ++p;
          break;
        }
        if (++attributes > bounds_.maxAttributes) {
          fault_ = p;
          broken_ = "an element with more than " + std::to_string(bounds_.maxAttributes) + " attributes";
          return nullptr;
        }
        TiXmlAttribute attribute;
        p = attribute.Parse(p, nullptr, encoding_);
        if (p == nullptr || *p == '\0') return giveUp();
        stop_ = p;
      }
      if (!closed) endTags.push_back("</" + name);

      // The content of the open elements (ReadValue), up to the next start tag
      // inside them or until the outermost one ends.
      bool startTag = false;
      const char* withWhiteSpace = p;
      stop_ = p;
      p = TinyXmlSteps::SkipWhiteSpace(p, encoding_);
      while (!startTag) {
        if (endTags.empty()) return p;
        if (p == nullptr || *p == '\0') return giveUp();
        stop_ = p;
        if (*p != '<') {
          TiXmlText text("");
          p = text.Parse(TiXmlBase::IsWhiteSpaceCondensed() ? p : withWhiteSpace, nullptr, encoding_);
        } else if (TinyXmlSteps::StringEqual(p, "</", false, encoding_)) {
          // The end of the innermost open element: "</", its name, white space, '>'.
          if (!TinyXmlSteps::StringEqual(p, endTags.back().c_str(), false, encoding_)) return giveUp();
          p = TinyXmlSteps::SkipWhiteSpace(p + endTags.back().size(), encoding_);
          if (p == nullptr || *p != '>') return giveUp();
          ++p;
          endTags.pop_back();
        } else {
          const NodeKind kind = Identify(p, encoding_);
          if (kind == NodeKind::kNone) return giveUp();
          if (kind == NodeKind::kElement) {
            startTag = true;
            continue;
          }
          p = Leaf(kind, p);
        }
        withWhiteSpace = p;
        p = TinyXmlSteps::SkipWhiteSpace(p, encoding_);
      }
    }
  }

  TiXmlEncoding encoding_;
  const XmlBounds& bounds_;
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  const char* stop_ = nullptr;  // the last place the walk reached
  std::string broken_;
  const char* fault_ = nullptr;  // where the text broke the bounds
};

std::string SizeBroken(std::string_view text, const XmlBounds& bounds) {
  if (text.size() <= bounds.maxBytes) return {};
  return "longer than " + std::to_string(bounds.maxBytes) + " bytes";
}

// The text as the parser reads it: zero-terminated, with zeros after it.
std::string ParserCopy(std::string_view text) {
  std::string copy;
  copy.reserve(text.size() + kEndZeros);
  copy.append(text);
  copy.append(kEndZeros, '\0');
  return copy;
}

void LogToStandardError(const char* line) { std::fprintf(stderr, "%s\n", line); }

// Where TinyXML stopped reading `text`, from its error row and column. Its
// column counts a tab to the next multiple of its tab size and a UTF-8
// character as one: a line before the place of plain printable bytes is
// counted alike, any other gives the line alone.
TextPlace TinyXmlErrorPlace(const TiXmlDocument& doc, std::string_view text) {
  TextPlace place;
  if (doc.ErrorRow() <= 0) return place;
  place.line = doc.ErrorRow();
  size_t lineStart = 0;
  for (int line = 1; line < place.line; ++line) {
    const size_t end = text.find('\n', lineStart);
    if (end == std::string_view::npos) return place;
    lineStart = end + 1;
  }
  const size_t before = doc.ErrorCol() > 0 ? static_cast<size_t>(doc.ErrorCol() - 1) : 0;
  const std::string_view line = text.substr(lineStart, text.find('\n', lineStart) - lineStart);
  if (before > line.size()) return place;
  place.column = PlainColumn(line.substr(0, before));
  return place;
}

std::atomic<XmlRefusalLog> g_refusalLog{&LogToStandardError};

}  // namespace

std::string XmlBoundsBroken(std::string_view text, TiXmlEncoding encoding, const XmlBounds& bounds) {
  std::string broken = SizeBroken(text, bounds);
  if (!broken.empty()) return broken;
  const std::string copy = ParserCopy(text);
  return XmlMeasure(encoding, bounds).Walk(copy.c_str(), copy.c_str() + copy.size());
}

bool ParseBoundedXml(TiXmlDocument& doc, std::string_view text, const char* source, TiXmlEncoding encoding,
                     const XmlBounds& bounds, TextPlace* fault) {
  doc.Clear();
  if (fault != nullptr) *fault = {};
  std::string broken = SizeBroken(text, bounds);
  std::string copy;
  if (broken.empty()) {
    copy = ParserCopy(text);
    XmlMeasure measure(encoding, bounds);
    broken = measure.Walk(copy.c_str(), copy.c_str() + copy.size());
    if (!broken.empty() && fault != nullptr) *fault = measure.FaultPlace();
  }
  if (!broken.empty()) {
    const std::string line = std::string("XML from ") + (source ? source : "outside") + " refused: " + broken;
    g_refusalLog.load()(line.c_str());
    doc.ClearError();
    doc.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, encoding);
    return false;
  }
  doc.Parse(copy.c_str(), nullptr, encoding);
  if (doc.Error() && fault != nullptr) *fault = TinyXmlErrorPlace(doc, text);
  return !doc.Error();
}

void ToParserLineEnds(std::string& text) {
  std::string::size_type out = text.find('\r');
  if (out == std::string::npos) return;
  for (std::string::size_type in = out; in < text.size(); ++in) {
    if (text[in] == '\r') {
      text[out++] = '\n';
      if (in + 1 < text.size() && text[in + 1] == '\n') ++in;
    } else {
      text[out++] = text[in];
    }
  }
  text.resize(out);
}

bool LoadBoundedXmlFile(TiXmlDocument& doc, const std::string& path, const char* source, TiXmlEncoding encoding,
                        const XmlBounds& bounds, fileapi::DataFileError* error) {
  doc.Clear();
  std::string text;
  if (!fileapi::ReadWhole(path, text, fileapi::kMaxDataFileBytes, error)) {
    doc.ClearError();
    doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, encoding);
    return false;
  }
  ToParserLineEnds(text);
  return ParseBoundedXml(doc, text, source, encoding, bounds);
}

void SetXmlRefusalLog(XmlRefusalLog log) { g_refusalLog.store(log ? log : &LogToStandardError); }
