// The one way into TinyXML for XML text from outside the program: answers of
// devices, NVRs and servers, messages of peers, and every file the program
// reads (configuration, data, string tables and dialog templates).
//
// TinyXML reads an element's children by calling itself, so a text nested a
// few ten thousand levels deep runs the stack out (as its destructor, printer
// and clone do on such a tree), and it looks for a repeated attribute name
// among every attribute of the element read so far, so an element with a
// million attributes takes hours. A text is therefore measured before TinyXML
// sees it: its size, the deepest nesting of elements that TinyXML's reading
// would reach and the most attributes of one element, walked with TinyXML's
// own reading steps (white space, names, texts, comments, declarations,
// CDATA and attributes are stepped over exactly as TinyXML steps over them,
// in the encoding it would use), so the measure is the one TinyXML meets.
// A text past the bounds is refused whole, with one line in the log.
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files/file_api.h"
#include "platform/text/text_place.h"

struct XmlBounds {
  size_t maxBytes = 64u << 20;  // the text's length
  int maxDepth = 256;           // elements inside each other; the root is 1
  int maxAttributes = 256;      // attributes of one element
};

// What a text would break of the bounds when TinyXML read it in `encoding`
// (TIXML_ENCODING_UNKNOWN: from its byte-order mark or declaration, as the
// parser decides); empty when it keeps within them. TinyXML reads the text up
// to its first zero byte (or past it where a UTF-8 character's length says so).
std::string XmlBoundsBroken(std::string_view text, TiXmlEncoding encoding, const XmlBounds& bounds = {});

// Parses `text` into `doc` (cleared first) when it keeps within `bounds`.
// A text past them is not parsed: `doc` stays empty with its error set, and
// "XML from <source> refused: <why>" is logged. True when the document parsed
// without error (TinyXML's own errors leave doc.Error() set as it sets them).
// With `fault`, where the text is damaged when it was not parsed: the first
// place TinyXML (or the measure before it) could not read on from; no place
// for a text refused for its size, or empty.
bool ParseBoundedXml(TiXmlDocument& doc, std::string_view text, const char* source,
                     TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING, const XmlBounds& bounds = {},
                     TextPlace* fault = nullptr);

// Line ends as TinyXML's own file reader makes them: CR LF and a lone CR become LF.
void ToParserLineEnds(std::string& text);

// Reads a file (the program's path form) as TinyXML's file reader does, and
// parses it bounded: only a regular file of at most fileapi::kMaxDataFileBytes
// is read (fileapi::ReadWhole says why another is not: `*error`, when given,
// is kNone when the file was read, whether or not it parsed).
bool LoadBoundedXmlFile(TiXmlDocument& doc, const std::string& path, const char* source,
                        TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING, const XmlBounds& bounds = {},
                        fileapi::DataFileError* error = nullptr);

// Where the refusals are logged: a program installs its log once (its logging
// code does so as it is loaded); until then they go to the standard error.
using XmlRefusalLog = void (*)(const char* line);
void SetXmlRefusalLog(XmlRefusalLog log);
