// The relay device key: "MAC:IP", and the tag that tells devices of one key apart.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pelk/pelk.h"

std::string FormatDeviceKey(const char* mac, const char* ip) {
  return std::string(mac ? mac : "") + ":" + (ip ? ip : "");
}

// Splits at the first colon and zero-fills both outputs first. A null key, a missing colon or a
// leading colon leaves both empty, and each part is cut to PELK_KEY_PART_SIZE - 1 characters.
void SplitDeviceKey(const char* key, char* left, char* right) {
  std::memset(left, 0, PELK_KEY_PART_SIZE);
  std::memset(right, 0, PELK_KEY_PART_SIZE);
  if (!key) return;
  const char* colon = std::strchr(key, ':');
  if (!colon || colon == key) return;
  const size_t leftLength = static_cast<size_t>(colon - key);
  std::memcpy(left, key, leftLength < PELK_KEY_PART_SIZE ? leftLength : PELK_KEY_PART_SIZE - 1);
  std::strncpy(right, colon + 1, PELK_KEY_PART_SIZE - 1);
}

namespace {
constexpr DWORD kTagBit = 0x40000000u;
}  // namespace

// A 32-bit FNV-1a hash of the name keeps its low 30 bits and sets bit 30. The top two bits are
// then 01, which is what Pelk_IsDeviceTag tests.
DWORD Pelk_DeviceTag(const char* devName) {
  uint32_t hash = 2166136261u;
  for (const char* c = devName ? devName : ""; *c != '\0'; ++c) {
    hash ^= static_cast<unsigned char>(*c);
    hash *= 16777619u;
  }
  return kTagBit | (hash & (kTagBit - 1));
}

bool Pelk_IsDeviceTag(DWORD channel) { return (channel & 0xC0000000u) == kTagBit; }

// Kind 0 takes the name's last digit ("cam3" gives 3, no digit gives 0). Kind 4 takes the number
// after the last dash ("dev-12" gives 12, non-positive gives 0). Kind 3 gives 0, and other kinds
// give the hashed tag.
DWORD Pelk_ChannelWord(int kind, const char* devName) {
  const char* name = devName ? devName : "";
  switch (kind) {
    case 0: {
      const size_t length = std::strlen(name);
      const char last = length > 0 ? name[length - 1] : '\0';
      return last >= '0' && last <= '9' ? static_cast<DWORD>(last - '0') : 0;
    }
    case 4: {
      const char* dash = std::strrchr(name, '-');
      const long number = std::strtol(dash ? dash + 1 : name, nullptr, 10);
      return number > 0 ? static_cast<DWORD>(number) : 0;
    }
    case 3: return 0;
    default: return Pelk_DeviceTag(name);
  }
}
