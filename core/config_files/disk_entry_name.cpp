/*
 * Fits a GBK name into one 255-byte UTF-8 folder entry. GbkPairAt finds whole two-byte characters,
 * and FitEntryName keeps a name that fits or else cuts it and appends "~" and 8 digest digits.
 */
#include "core/config_files/disk_entry_name.h"

#include "core/text/md5.h"
#include "platform/text/codepage.h"

namespace {

constexpr size_t kEntryMax = 255;
constexpr size_t kDigestChars = 8;

}  // namespace

bool GbkPairAt(std::string_view text, size_t i) {
  if (i + 1 >= text.size()) return false;
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  const unsigned char trail = static_cast<unsigned char>(text[i + 1]);
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

std::string FitEntryName(std::string_view name, size_t suffixBytes, std::string_view digestOf) {
  if (codepage::GbkToUtf8(name).size() + suffixBytes <= kEntryMax) return std::string(name);
  char digest[33] = {};
  Md5UpperHex(std::string(digestOf).c_str(), digest);
  const std::string tail = "~" + std::string(digest, kDigestChars);
  // The tail is 9 bytes, so with ".xml" (4) the kept characters get 255 - 4 - 9 = 242 UTF-8 bytes.
  const size_t budget = kEntryMax - suffixBytes - tail.size();
  std::string cut;
  size_t used = 0;
  for (size_t i = 0; i < name.size();) {
    // Each character's UTF-8 length is measured on its own, so the cut ends between characters,
    // never inside one.
    const size_t width = GbkPairAt(name, i) ? 2 : 1;
    const size_t bytes = codepage::GbkToUtf8(name.substr(i, width)).size();
    if (used + bytes > budget) break;
    cut.append(name.substr(i, width));
    used += bytes;
    i += width;
  }
  return cut + tail;
}
