// The former-names list of "DevInfo.xml" read apart from the rest of the file.
//
// The list is not needed to read the devices: an entry of it that is no XML
// (cut short, edited by hand) must not cost the device records. When the file
// cannot be parsed whole, its list is taken out of the text, the rest is read
// as usual, and the list's entries are parsed one by one; an entry that does
// not parse costs only itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TiXmlElement;

// Splits the text of the file into the text without its element
// "FormerNameList" (`rest`) and the element's content (`list`). An element
// without its end tag reaches to the end tag of the root. False when the text
// has no such element.
bool CutFormerNameList(std::string_view text, std::string* rest, std::string* list);

// Parses the entries of the list's content ("FormerName" and "NameTaken"
// elements, each from its start tag to the next entry's) one at a time and
// appends those that parse to `list`. The text of each one that does not
// parse is logged. The number left out.
size_t ParseFormerNameEntries(std::string_view content, TiXmlElement* list);
