// A small read-only XML tree for the answers of ONVIF devices.
//
// Devices choose their own namespace prefixes ("tt:", "tds:", "env:", "SOAP-ENV:"
// ...), so elements are found by their local name, and their namespace URI is
// kept for the few places that must check it (the SOAP envelope). Parsing is
// bounded: a document deeper than kMaxDepth, with more than kMaxNodes elements,
// with an element of more than kMaxAttributes attributes or with more than
// kMaxNamespaces namespace declarations in force at once is refused, as is
// anything that is not well-formed XML, and an XML declaration that holds
// anything but its version, encoding and standalone (the reader would take a
// namespace declaration written there as in force for the whole document).
//
// The reader looks for a repeated attribute name among every attribute of the
// element read so far, and for a prefix among every namespace declaration in
// force, so either count unbounded makes reading time grow with the square of
// the text: the text is measured in one pass before it is read.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/text/bounded_xml.h"

namespace onvif {

struct XmlAttribute {
  QString ns;
  QString name;    // local name
  QString prefix;  // as written
  QString value;
};

struct XmlNode {
  QString ns;      // namespace URI
  QString name;    // local name
  QString prefix;  // as written, for writing the element back
  std::vector<XmlAttribute> attributes;
  QString text;  // the element's own character data, trimmed
  std::vector<XmlNode> children;

  // The first child with this local name, or null.
  const XmlNode* Child(const QString& localName) const;
  // Follows a path of child names ("Date/Year"), or null.
  const XmlNode* Path(const QString& path) const;
  // The first element with this local name in the subtree (this one included).
  const XmlNode* Find(const QString& localName) const;
  // Every element with this local name in the subtree, in document order.
  void FindAll(const QString& localName, std::vector<const XmlNode*>* out) const;
  std::vector<const XmlNode*> Children(const QString& localName) const;
  // An attribute's value by local name, empty when absent.
  QString Attribute(const QString& localName) const;
  // The text of the child at `path`, empty when absent.
  QString TextAt(const QString& path) const;
};

constexpr int kMaxDepth = 64;
constexpr int kMaxNodes = 200000;
// As many as the program's bounded XML parse allows one element; the
// declarations in force are those of the open elements together.
constexpr int kMaxAttributes = XmlBounds{}.maxAttributes;
constexpr int kMaxNamespaces = XmlBounds{}.maxAttributes;

// Parses a whole document. False (with a reason) for anything that is not
// one well-formed element tree within the bounds above.
bool ParseXml(const QByteArray& data, XmlNode* root, QString* error);

// Writes an element and its subtree back as XML, declaring every namespace it
// uses on the element itself, so that it stands alone inside another document.
QString WriteXml(const XmlNode& node);

// Escapes text for use in element content and attribute values.
QString Escape(const QString& text);

}  // namespace onvif
