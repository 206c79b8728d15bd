// The mutation that reaches depth limits, for the fuzz targets of XML texts:
// random byte changes seldom nest elements more than a few levels, so one
// mutation in eight opens a run of elements inside one of the input's own
// elements: copies of its start tag, or "<a>", as many as the size allows.
// An XML reader that lets its parser go as deep as a text nests runs its stack
// out on such an input; a bounded one refuses it.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr size_t kLongestTag = 64;

// Where each start tag of the input ends (after its '>'), and its length.
struct StartTag {
  size_t at = 0;
  size_t length = 0;
};

std::vector<StartTag> StartTags(const uint8_t* data, size_t size) {
  std::vector<StartTag> tags;
  for (size_t i = 0; i + 1 < size; ++i) {
    const unsigned char next = data[i + 1];
    if (data[i] != '<' || !(std::isalpha(next) || next == '_' || next >= 0x80)) continue;
    const void* close = std::memchr(data + i, '>', std::min(size - i, kLongestTag));
    if (close == nullptr) continue;
    const size_t end = static_cast<const uint8_t*>(close) - data + 1;
    if (data[end - 2] == '/') continue;  // an empty element nests nothing
    tags.push_back({end, end - i});
  }
  return tags;
}

// Opens `levels` elements (or as many as fit in `maxSize`) after a start tag of
// the input (chosen by `pick`; at the start when it has none).
size_t Deepen(uint8_t* data, size_t size, size_t maxSize, size_t pick, bool ownTag, size_t levels) {
  const std::vector<StartTag> tags = StartTags(data, size);
  size_t at = 0;
  std::string opening = "<a>";
  if (!tags.empty()) {
    const StartTag& tag = tags[pick % tags.size()];
    at = tag.at;
    if (ownTag) opening.assign(reinterpret_cast<const char*>(data) + tag.at - tag.length, tag.length);
  }
  if (size + opening.size() > maxSize) return size;
  levels = std::min(levels, (maxSize - size) / opening.size());
  std::memmove(data + at + levels * opening.size(), data + at, size - at);
  for (size_t i = 0; i < levels; ++i) std::memcpy(data + at + i * opening.size(), opening.data(), opening.size());
  return size + levels * opening.size();
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  std::minstd_rand random(seed);
  if (random() % 8 != 0) return LLVMFuzzerMutate(data, size, maxSize);
  const size_t levels = size_t{1} << (random() % 18);  // 1 to 131,072, as many small as large
  return Deepen(data, size, maxSize, random(), random() % 2 == 0, levels);
}

// For the smoke run of every build: 100,000 "<a>" inside the input's first element.
extern "C" size_t VemoFuzzDeepInput(uint8_t* data, size_t size, size_t maxSize) {
  return Deepen(data, size, maxSize, 0, false, 100000);
}
