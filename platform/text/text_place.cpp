/*
 * Turns a byte offset into a one-based line and column, and a place into words; a column of 0
 * means unknown and is left out of the description.
 */
#include "platform/text/text_place.h"

#include <algorithm>

int PlainColumn(std::string_view start) {
  for (const char c : start) {
    // Any tab, control or non-ASCII byte before the place makes the column uncountable.
    if (c < 0x20 || c > 0x7E) return 0;
  }
  return static_cast<int>(start.size()) + 1;
}

TextPlace PlaceInText(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  TextPlace place;
  place.line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  const size_t lastEnd = before.rfind('\n');
  const size_t lineStart = lastEnd == std::string_view::npos ? 0 : lastEnd + 1;
  place.column = PlainColumn(before.substr(lineStart));
  return place;
}

std::string DescribePlace(const TextPlace& place) {
  if (place.line <= 0) return {};
  std::string text = "line " + std::to_string(place.line);
  if (place.column > 0) text += ", column " + std::to_string(place.column);
  return text;
}
