/*
 * Reads a file whole, and makes repeatable pseudo-random bytes.
 */
#include "common/file_bytes.h"

#include <fstream>
#include <iterator>

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RandomBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    // The arithmetic is unsigned, so it wraps modulo 2^32 without overflow.
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return bytes;
}
