#include "maker/gimbro/onvif/xml_tree.h"

#include <QStringConverter>
#include <QXmlStreamReader>
#include <optional>

namespace onvif {

const XmlNode* XmlNode::Child(const QString& localName) const {
  for (const XmlNode& child : children) {
    if (child.name == localName) return &child;
  }
  return nullptr;
}

const XmlNode* XmlNode::Path(const QString& path) const {
  const XmlNode* node = this;
  for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    node = node->Child(part);
    if (node == nullptr) return nullptr;
  }
  return node;
}

const XmlNode* XmlNode::Find(const QString& localName) const {
  if (name == localName) return this;
  for (const XmlNode& child : children) {
    if (const XmlNode* found = child.Find(localName)) return found;
  }
  return nullptr;
}

void XmlNode::FindAll(const QString& localName, std::vector<const XmlNode*>* out) const {
  if (name == localName) out->push_back(this);
  for (const XmlNode& child : children) child.FindAll(localName, out);
}

std::vector<const XmlNode*> XmlNode::Children(const QString& localName) const {
  std::vector<const XmlNode*> out;
  for (const XmlNode& child : children) {
    if (child.name == localName) out.push_back(&child);
  }
  return out;
}

QString XmlNode::Attribute(const QString& localName) const {
  for (const XmlAttribute& attribute : attributes) {
    if (attribute.name == localName) return attribute.value;
  }
  return {};
}

QString XmlNode::TextAt(const QString& path) const {
  const XmlNode* node = Path(path);
  return node != nullptr ? node->text : QString();
}

namespace {

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// "<?xml" followed by a blank or "?>": the XML declaration, which the reader
// recognises in any letter case (and refuses anywhere but at the start).
bool IsXmlDeclaration(QStringView rest) {
  if (rest.size() < 6 || !rest.startsWith(u"<?") || rest.mid(2, 3).compare(u"xml", Qt::CaseInsensitive) != 0) {
    return false;
  }
  return IsXmlSpace(rest[5].unicode()) || rest.mid(5).startsWith(u"?>");
}

// The text the reader reads, decoded as the reader would decode the bytes: by
// their byte-order mark or first characters, else by the encoding the XML
// declaration names, else as UTF-8. The reader is then given this text, so that
// the measure below and the reading see the same characters whatever encoding
// a device claims.
bool DecodeText(const QByteArray& data, QString* text, QString* error) {
  const std::optional<QStringConverter::Encoding> detected = QStringConverter::encodingForData(data, u'<');
  QStringDecoder decoder(detected.value_or(QStringConverter::Utf8));
  *text = decoder.decode(data);
  if (!detected && text->startsWith(QLatin1String("<?xml"))) {
    // Only the declaration is read here: it ends at the first "?>".
    const qsizetype end = text->indexOf(QLatin1String("?>"));
    QXmlStreamReader declaration(text->left(end < 0 ? text->size() : end + 2));
    if (declaration.readNext() == QXmlStreamReader::StartDocument) {
      const QString name = declaration.documentEncoding().toString();
      if (!name.isEmpty() && QStringConverter::encodingForName(name.toLatin1().constData()) !=
                                 std::optional<QStringConverter::Encoding>(QStringConverter::Utf8)) {
        decoder = QStringDecoder(name.toLatin1().constData());
        if (!decoder.isValid()) {
          *error = QStringLiteral("not XML: the encoding %1 is not known").arg(name);
          return false;
        }
        *text = decoder.decode(data);
      }
    }
  }
  if (decoder.hasError()) {
    *error = QStringLiteral("not XML: characters not in the document's encoding");
    return false;
  }
  return true;
}

// One pass over the text that counts what the reader would compare pairwise:
// the attributes of each start tag and the namespace declarations in force.
// Comments, CDATA sections and processing instructions are stepped over whole,
// an attribute's value up to its closing quote. Where the text stops looking
// like XML the reader stops with an error at that place or before it, so the
// rest is not measured. What bound the text breaks first, as the error to
// report; empty when it keeps within the bounds.
QString FirstBoundBroken(QStringView text) {
  std::vector<int> declared;  // namespace declarations of each open element
  int inForce = 0;
  const qsizetype size = text.size();
  qsizetype at = 0;
  const auto skipTo = [&](QStringView end) {
    const qsizetype found = text.indexOf(end, at);
    at = found < 0 ? size : found + end.size();
    return found >= 0;
  };
  const auto skipSpace = [&] {
    while (at < size && IsXmlSpace(text[at].unicode())) ++at;
  };
  for (;;) {
    at = text.indexOf(u'<', at);
    if (at < 0) return {};
    const QStringView rest = text.mid(at);
    if (rest.startsWith(u"<!--")) {
      at += 4;
      if (!skipTo(u"-->")) return {};
    } else if (rest.startsWith(u"<![CDATA[")) {
      at += 9;
      if (!skipTo(u"]]>")) return {};
    } else if (IsXmlDeclaration(rest)) {
      // The reader takes namespace declarations written here as in force for
      // the whole document: only what a declaration may hold is let through.
      at += 5;
      for (;;) {
        skipSpace();
        if (at >= size || text.mid(at).startsWith(u"?>")) break;
        const qsizetype nameStart = at;
        while (at < size && !IsXmlSpace(text[at].unicode()) && text[at] != u'=' && text[at] != u'?') ++at;
        const QStringView name = text.mid(nameStart, at - nameStart);
        if (name != u"version" && name != u"encoding" && name != u"standalone") {
          return QStringLiteral("an XML declaration with \"%1\" in it").arg(name.left(40));
        }
        skipSpace();
        if (at >= size || text[at] != u'=') return {};
        ++at;
        skipSpace();
        if (at >= size || (text[at] != u'"' && text[at] != u'\'')) return {};
        const char16_t quote = text[at].unicode();
        ++at;
        if (!skipTo(QStringView(&quote, 1))) return {};
      }
      if (!skipTo(u"?>")) return {};
    } else if (rest.startsWith(u"<?")) {
      at += 2;
      if (!skipTo(u"?>")) return {};
    } else if (rest.startsWith(u"<!")) {
      return QStringLiteral("a document type declaration is not accepted");
    } else if (rest.startsWith(u"</")) {
      if (declared.empty()) return {};
      inForce -= declared.back();
      declared.pop_back();
      ++at;
    } else {
      // A start tag: its name, then attributes up to "/>" or '>'.
      ++at;
      while (at < size && !IsXmlSpace(text[at].unicode()) && text[at] != u'/' && text[at] != u'>') ++at;
      int attributes = 0;
      int declarations = 0;
      for (;;) {
        skipSpace();
        if (at >= size) return {};
        if (text[at] == u'>' || text[at] == u'/') break;
        const qsizetype nameStart = at;
        while (at < size && !IsXmlSpace(text[at].unicode()) && text[at] != u'=' && text[at] != u'/' &&
               text[at] != u'>') {
          ++at;
        }
        if (++attributes > kMaxAttributes) {
          return QStringLiteral("an element with more than %1 attributes").arg(kMaxAttributes);
        }
        const QStringView name = text.mid(nameStart, at - nameStart);
        if (name == u"xmlns" || name.startsWith(u"xmlns:")) {
          ++declarations;
          if (inForce + declarations > kMaxNamespaces) {
            return QStringLiteral("more than %1 namespace declarations in force").arg(kMaxNamespaces);
          }
        }
        skipSpace();
        if (at >= size || text[at] != u'=') return {};
        ++at;
        skipSpace();
        if (at >= size || (text[at] != u'"' && text[at] != u'\'')) return {};
        const char16_t quote = text[at].unicode();
        ++at;
        if (!skipTo(QStringView(&quote, 1))) return {};
      }
      if (text[at] == u'>') {
        declared.push_back(declarations);
        inForce += declarations;
      }
    }
  }
}

}  // namespace

bool ParseXml(const QByteArray& data, XmlNode* root, QString* error) {
  *root = XmlNode();
  QString text;
  if (!DecodeText(data, &text, error)) return false;
  const QString broken = FirstBoundBroken(text);
  if (!broken.isEmpty()) {
    *error = broken;
    return false;
  }
  QXmlStreamReader reader(text);
  std::vector<XmlNode*> open;
  int nodes = 0;
  bool haveRoot = false;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD: *error = QStringLiteral("a document type declaration is not accepted"); return false;
      case QXmlStreamReader::StartElement: {
        if (++nodes > kMaxNodes) {
          *error = QStringLiteral("more than %1 elements").arg(kMaxNodes);
          return false;
        }
        if (static_cast<int>(open.size()) >= kMaxDepth) {
          *error = QStringLiteral("nested deeper than %1 elements").arg(kMaxDepth);
          return false;
        }
        XmlNode* node;
        if (open.empty()) {
          if (haveRoot) {
            *error = QStringLiteral("more than one root element");
            return false;
          }
          haveRoot = true;
          node = root;
        } else {
          open.back()->children.emplace_back();
          node = &open.back()->children.back();
        }
        node->ns = reader.namespaceUri().toString();
        node->name = reader.name().toString();
        node->prefix = reader.prefix().toString();
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
          node->attributes.push_back({attribute.namespaceUri().toString(), attribute.name().toString(),
                                      attribute.prefix().toString(), attribute.value().toString()});
        }
        open.push_back(node);
        break;
      }
      case QXmlStreamReader::EndElement:
        if (!open.empty()) {
          open.back()->text = open.back()->text.trimmed();
          open.pop_back();
        }
        break;
      case QXmlStreamReader::Characters:
        if (!open.empty() && !reader.isWhitespace()) open.back()->text += reader.text();
        break;
      default: break;
    }
  }
  if (reader.hasError()) {
    *error = QStringLiteral("not XML: %1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber());
    return false;
  }
  if (!haveRoot) {
    *error = QStringLiteral("no element");
    return false;
  }
  return true;
}

QString Escape(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '"': out += QLatin1String("&quot;"); break;
      case '\'': out += QLatin1String("&apos;"); break;
      default: out += c; break;
    }
  }
  return out;
}

namespace {

QString Qualified(const QString& prefix, const QString& name) {
  return prefix.isEmpty() ? name : prefix + QLatin1Char(':') + name;
}

}  // namespace

QString WriteXml(const XmlNode& node) {
  QString out = QLatin1Char('<') + Qualified(node.prefix, node.name);
  // Each element declares the namespaces of its own name and attributes.
  std::vector<std::pair<QString, QString>> declared;
  auto declare = [&](const QString& prefix, const QString& ns) {
    if (ns.isEmpty()) return;
    for (const auto& [p, n] : declared) {
      if (p == prefix) return;
    }
    declared.emplace_back(prefix, ns);
    out += prefix.isEmpty() ? QStringLiteral(" xmlns=\"%1\"").arg(Escape(ns))
                            : QStringLiteral(" xmlns:%1=\"%2\"").arg(prefix, Escape(ns));
  };
  declare(node.prefix, node.ns);
  for (const XmlAttribute& attribute : node.attributes) {
    if (!attribute.prefix.isEmpty()) declare(attribute.prefix, attribute.ns);
  }
  for (const XmlAttribute& attribute : node.attributes) {
    out += QStringLiteral(" %1=\"%2\"").arg(Qualified(attribute.prefix, attribute.name), Escape(attribute.value));
  }
  out += QLatin1Char('>');
  out += Escape(node.text);
  for (const XmlNode& child : node.children) out += WriteXml(child);
  out += QStringLiteral("</%1>").arg(Qualified(node.prefix, node.name));
  return out;
}

}  // namespace onvif
