// Lists of a file read one entry at a time: when a file cannot be parsed whole
// (cut short, edited by hand), the entries of a list in it are taken out of its
// text one by one, so that an entry that is no XML costs only itself.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

class TiXmlElement;

// Where the first start tag of an element `name` ("<name" followed by '>',
// '/' or white space) begins at or after `from`; npos when there is none.
size_t FindXmlStartTag(std::string_view text, std::string_view name, size_t from);

// Parses the entries of a list's content (the elements named one of `names`,
// each from its start tag to the next entry's start tag) one at a time, each
// bounded (`source` names the file in the log), and appends those that parse
// to `list`. The text of each one that does not parse is logged after `what`
// ("<what> left out, it is no XML: <text>"). The number left out.
size_t ParseXmlEntries(std::string_view content, std::initializer_list<std::string_view> names, TiXmlElement* list,
                       const char* source, const char* what);

// An entry as the log shows it: its text, cut after 300 characters.
std::string XmlEntryText(const TiXmlElement* entry);
