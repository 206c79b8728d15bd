// A place in a text (a file the program reads) as a person finds it there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A place in a text as a person reading it in an editor finds it: its line
// (1 the first) and its column (1 the first) where the line before the place
// is plain text of one byte a character (no tab, no character of several
// bytes), 0 where a reader could not count to it. Line 0: no place is known.
struct TextPlace {
  int line = 0;
  int column = 0;
  bool operator==(const TextPlace&) const = default;
};

// The place of byte `offset` of `text` (lines end with LF).
TextPlace PlaceInText(std::string_view text, size_t offset);

// "line 105, column 23" / "line 105" (no column known); empty for no place.
std::string DescribePlace(const TextPlace& place);

// The column after `start`, the part of a line before a place, as an editor
// counts it when every character of it is one printable byte; else 0 (a
// tab's width and a character of several bytes are the editor's own to count).
int PlainColumn(std::string_view start);
