// Text that came from outside (a network peer, a file) made safe for a log
// line: its control characters are written as escapes, so that it can neither
// end the line nor start a forged one. Bytes from 0x80 on (GBK, UTF-8) and the
// backslash stay as they are.
#pragma once

#include <string>
#include <string_view>

// "\n" and "\r" for those two, "\xHH" for any other byte below 0x20 and for
// 0x7F; a tab stays a tab.
std::string PrintableText(std::string_view text);
