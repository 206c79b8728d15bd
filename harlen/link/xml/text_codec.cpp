/*
 * Converts between GBK bytes and UTF-16 in the machine's byte order through iconv. It also turns
 * hex text into a byte and IPv4 addresses into dotted text and back. Both text conversions share
 * one loop that drains iconv through a fixed buffer and lets each caller choose what to write for
 * input iconv rejects and how far to step past it. Each returns 1, or 0 when iconv cannot open the
 * pair; an empty input gives an empty output and 1.
 */
#include "harlen/link/xml/text_codec.h"

#include <arpa/inet.h>
#include <iconv.h>
#include <netinet/in.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Naming the byte order makes iconv write exactly the char16_t layout of this machine, so the
// output bytes can be read back as char16_t directly.
const char* Utf16Name() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

// One conversion with iconv; `onInvalid` says what to put for input it cannot
// take and how many input bytes to step over. False when iconv cannot start.
template <class OnInvalid>
bool Convert(const char* to, const char* from, const char* in, size_t inBytes, std::string& out, OnInvalid onInvalid) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  char buffer[1024];
  // iconv takes a non-const input pointer; the input itself is only read.
  char* src = const_cast<char*>(in);
  size_t srcLeft = inBytes;
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // The output is appended even when iconv fails, because it has already converted everything up
    // to the failing input.
    out.append(buffer, static_cast<size_t>(dst - buffer));
    // E2BIG only means the buffer is full, so the loop runs again with an empty buffer.
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL (cut short at the end): replace and step over.
    const size_t skip = onInvalid(src, srcLeft, out);
    src += skip;
    srcLeft -= skip;
    // Calling iconv with all null arguments resets the conversion state after the skip, before
    // converting continues.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return true;
}

}  // namespace

int AnsiToUnicode(std::string_view ansi, std::u16string& out) {
  std::string bytes;
  const char16_t replacement = u'\uFFFD';
  const bool done =
      Convert(Utf16Name(), "GBK", ansi.data(), ansi.size(), bytes, [&](const char*, size_t, std::string& o) {
        // Each rejected GBK byte adds U+FFFD in native order and steps over one input byte.
        o.append(reinterpret_cast<const char*>(&replacement), sizeof replacement);
        return size_t{1};
      });
  if (!done) return 0;
  // Every piece appended is a whole char16_t, so dividing the byte count by two drops nothing.
  out.assign(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / sizeof(char16_t));
  return 1;
}

int UnicodeToAnsi(std::u16string_view wide, std::string& out) {
  std::string bytes;
  const bool done = Convert("GBK", Utf16Name(), reinterpret_cast<const char*>(wide.data()),
                            wide.size() * sizeof(char16_t), bytes, [](const char* src, size_t left, std::string& o) {
                              o.push_back('?');
                              // Fewer than two bytes left means a half unit at the end; skipping
                              // all of it ends the loop.
                              if (left < sizeof(char16_t)) return left;
                              char16_t unit;
                              std::memcpy(&unit, src, sizeof unit);
                              // A surrogate pair is one character: step over both halves.
                              const bool pair = unit >= 0xD800 && unit <= 0xDBFF && left >= 2 * sizeof(char16_t);
                              return pair ? 2 * sizeof(char16_t) : sizeof(char16_t);
                            });
  if (!done) return 0;
  out = std::move(bytes);
  return 1;
}

uint8_t HexToByte(std::string_view text) {
  unsigned value = 0;
  unsigned shift = 0;
  // The text is read from its end. Characters that are not hex are skipped, and only the last two
  // hex digits count, so "1A3" gives 0xA3, "0x1f" gives 0x1F, and empty text gives 0.
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    const char c = *it;
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      continue;
    }
    if (shift < 8) value ^= digit << shift;
    shift += 4;
  }
  return static_cast<uint8_t>(value);
}

std::string IpToString(uint32_t address) {
  const auto* b = reinterpret_cast<const unsigned char*>(&address);
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  return text;
}

uint32_t StringToIp(std::string_view text) {
  // The copy supplies the terminating zero that inet_addr needs.
  const std::string copy(text);
  return inet_addr(copy.c_str());
}
