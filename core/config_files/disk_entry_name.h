// Names of the program's files and folders as the disk holds them. The
// program keeps names as GBK text; on disk they are UTF-8, where one entry of
// a folder holds at most 255 bytes and a Chinese character takes three.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True when text[i] and text[i + 1] make one GBK character. A lead byte
// followed by anything but a trail byte stands alone, so that a quote or a
// slash after it is still seen as what it is.
bool GbkPairAt(std::string_view text, size_t i);

// `name` (GBK) when it fits one entry with `suffixBytes` more after it (".xml":
// 4); otherwise its first whole characters that fit, then "~" and the first 8
// hex digits of the MD5 digest of `digestOf`, so that two long names that
// begin alike get entries of their own.
std::string FitEntryName(std::string_view name, size_t suffixBytes, std::string_view digestOf);
