/*
 * Moves record fields to and from XML child elements, driven by a table of XmlField entries. Each
 * entry gives an element name, a byte offset into the record and a size, where a size of 0 marks
 * an int. The readers find a field by element name and write straight into the record's memory at
 * that offset. The writers walk the table in order, so the record passed must be of the type the
 * table was built for.
 */
#include "core/config_files/xml_fields.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/config_files/config_xml.h"
#include "core/config_files/xml_text_writer.h"
#include "core/text/fixed_text.h"
#include "core/text/text_convert.h"

namespace {

void ReadInto(const char* text, void* record, const XmlField& f) {
  char* base = static_cast<char*>(record);
  // Text fields get a copy bounded by f.size. Int fields use atoi: "12ab" gives 12, and text that
  // does not start with a number gives 0.
  if (f.size) {
    CopyFixedText(base + f.offset, f.size, text);
  } else {
    *reinterpret_cast<int*>(base + f.offset) = std::atoi(text);
  }
}

// The field named `name`: the one at *next when it is, else the first such.
const XmlField* FindField(std::string_view name, std::span<const XmlField> fields, size_t* next) {
  // This is the fast path for elements in table order. With *next == 0 and "DevType" at fields[0],
  // the field is returned and *next becomes 1. An element out of order falls back to the search,
  // which sets *next to just past the field it finds.
  if (next && *next < fields.size() && name == fields[*next].name) return &fields[(*next)++];
  for (size_t i = 0; i < fields.size(); ++i) {
    // With duplicate names in a table, the search always returns the first one.
    if (name != fields[i].name) continue;
    if (next) *next = i + 1;
    return &fields[i];
  }
  return nullptr;
}

}  // namespace

bool ReadXmlField(const TiXmlElement* element, void* record, std::span<const XmlField> fields, size_t* next) {
  const XmlField* field = FindField(element->Value(), fields, next);
  // An element with an unknown name leaves the record untouched and returns false.
  if (field) ReadInto(GetNodeText(element), record, *field);
  return field != nullptr;
}

bool IsXmlField(std::string_view name, std::span<const XmlField> fields) {
  return FindField(name, fields, nullptr) != nullptr;
}

bool ReadXmlFieldText(std::string_view name, const char* text, void* record, std::span<const XmlField> fields,
                      size_t* next) {
  const XmlField* field = FindField(name, fields, next);
  if (field) ReadInto(text, record, *field);
  return field != nullptr;
}

void ReadXmlFields(const TiXmlElement* parent, void* record, std::span<const XmlField> fields) {
  // The hint starts at the first table entry for each parent, so a child list in table order is
  // read in one pass.
  size_t next = 0;
  for (const TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
    ReadXmlField(e, record, fields, &next);
  }
}

void WriteXmlFields(TiXmlElement* parent, const void* record, std::span<const XmlField> fields) {
  const char* base = static_cast<const char*>(record);
  for (const XmlField& f : fields) {
    if (f.size) {
      // A field filled to the brim without its zero is never read past its end.
      const char* text = base + f.offset;
      // strnlen bounds the copy by the field size, so the written text ends at the first zero byte
      // or at the field's end.
      AppendTextElement(parent, f.name, std::string(text, strnlen(text, f.size)).c_str());
    } else {
      // The record must hold an int at this offset, because the table marks the field with size 0.
      AppendIntElement(parent, f.name, *reinterpret_cast<const int*>(base + f.offset));
    }
  }
}

// This writes the same elements, in the same order, as the DOM overload, so that both outputs
// print alike.
void WriteXmlFields(XmlTextWriter& writer, const void* record, std::span<const XmlField> fields) {
  const char* base = static_cast<const char*>(record);
  for (const XmlField& f : fields) {
    if (f.size) {
      const char* text = base + f.offset;
      writer.Text(f.name, std::string_view(text, strnlen(text, f.size)));
    } else {
      writer.Int(f.name, *reinterpret_cast<const int*>(base + f.offset));
    }
  }
}
