/*
 * Escapes each control byte of a text for a log line and copies every other byte unchanged.
 */
#include "platform/text/printable_text.h"

#include <cstdio>

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 0x20 && byte != 0x7F) || c == '\t') {  // a tab cannot end or forge a line
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      // Five bytes hold the four characters of "\xHH" and the terminating zero.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    }
  }
  return out;
}
