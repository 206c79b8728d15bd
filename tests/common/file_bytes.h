// Bytes for the tests: a whole file read into a string, and made-up bytes that
// are the same on every run (the damaged files and garbage the tests feed in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Every byte of the file; empty when it is missing or cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// `size` pseudo-random bytes, the same for the same `seed`: a linear
// congruential generator (seed * 1103515245 + 12345), each byte bits 16 to 23
// of the next state. Bytes that no parser takes for a document.
std::string RandomBytes(size_t size, uint32_t seed);
