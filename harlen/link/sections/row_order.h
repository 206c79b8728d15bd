// The rows of a list that carry their own number (a channel), as the NVR sent
// them: their numbers in document order, a repeated number each time it came.
//
// Such a row is kept in the slot of its number, and a list is written back by
// this order rather than by slot: the rows the NVR sent go back in its order,
// each repeat again, so that an OK with no edit leaves the NVR's list as it
// was whatever its count, gaps, order or repeats. A row added since (a
// channel switched on) goes after them, in number order; a row taken out
// since (a channel switched off) is left out wherever it stood.
#pragma once

#include <cstdint>

// More rows than any NVR sends for its sixteen channels; a list longer than
// this is no list of an NVR, and what lies beyond is ignored.
constexpr unsigned kRowOrderCapacity = 64;

struct RowOrder {
  uint32_t count;
  uint8_t numbers[kRowOrderCapacity];  // 1 to 255

  // Notes a row of `number` after those noted; false when the order is full.
  bool Note(unsigned number) {
    if (count >= kRowOrderCapacity || number == 0 || number > 255) return false;
    numbers[count++] = static_cast<uint8_t>(number);
    return true;
  }
  bool Holds(unsigned number) const {
    for (uint32_t i = 0; i < count && i < kRowOrderCapacity; ++i) {
      if (numbers[i] == number) return true;
    }
    return false;
  }
};

// Calls write(number) for each row of the list to write, numbers 1 to
// `numbers`: every number noted in `order`, in its order and as often as it
// was noted, while `held(number)` holds; then every held number never noted,
// in number order.
template <class Held, class Write>
void ForEachRowToWrite(const RowOrder& order, unsigned numbers, Held held, Write write) {
  const uint32_t noted = order.count < kRowOrderCapacity ? order.count : kRowOrderCapacity;
  for (uint32_t i = 0; i < noted; ++i) {
    const unsigned number = order.numbers[i];
    if (number >= 1 && number <= numbers && held(number)) write(number);
  }
  for (unsigned number = 1; number <= numbers; ++number) {
    if (held(number) && !order.Holds(number)) write(number);
  }
}
