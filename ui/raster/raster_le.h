// Little-endian fields of file headers.
#pragma once

#include <cstdint>

namespace le {

// p[0] is the low byte.
inline uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// p[0] is least significant and p[3] most.
inline uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
// The same four bytes as two's complement, so FF FF FF FF gives -1.
inline int32_t S32(const unsigned char* p) { return static_cast<int32_t>(U32(p)); }

}  // namespace le
