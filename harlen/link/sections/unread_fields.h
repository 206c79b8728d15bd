// The fields of a configuration record that the NVR did not send in a form
// they can hold: an element that is missing, or a value outside what the
// field takes. Such a field holds nothing of the NVR's (its loader leaves it
// as cleared, or at the default its rule names). The pages show it as not
// read and never edit it, so that a save sends the NVR's own text of it back
// (loaded_sections.h): one odd value costs that field, not its section.
//
// The set lives in the record itself (a member `unread`) as byte ranges of
// it, so that it is cleared, copied and kept with the record's values: a
// cleared record has every field read. A field is named by reference, and is
// not read when it lies in a part marked so: a field of a sub-record that the
// NVR did not send, an entry of a list it did not send. A part holding a field
// not read is itself read (a daylight-saving rule without its start still
// has its switch).
#pragma once

#include <cstddef>
#include <cstdint>

class UnreadFields {
 public:
  // The bytes [offset, offset + size) of the record were not read. Past its
  // room the set takes the whole record as not read, which errs on the safe side.
  void Mark(size_t offset, size_t size) {
    if (count_ >= kRanges) {
      ranges_[kRanges - 1] = {0, UINT32_MAX};
      return;
    }
    ranges_[count_++] = {static_cast<uint32_t>(offset), static_cast<uint32_t>(size)};
  }
  // Whether the bytes [offset, offset + size) lie in a part not read.
  bool Covers(size_t offset, size_t size) const {
    for (uint32_t i = 0; i < count_ && i < kRanges; ++i) {
      const Range& r = ranges_[i];
      if (r.offset <= offset && offset + size <= static_cast<size_t>(r.offset) + r.size) return true;
    }
    return false;
  }
  bool Any() const { return count_ != 0; }

 private:
  static constexpr uint32_t kRanges = 24;
  struct Range {
    uint32_t offset;
    uint32_t size;
  };
  Range ranges_[kRanges];
  uint32_t count_;
};

// Where `field`, a part of `record`, lies in it.
template <class Record, class Field>
size_t FieldOffset(const Record& record, const Field& field) {
  return static_cast<size_t>(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&record));
}

template <class Record, class Field>
void MarkUnread(Record& record, const Field& field) {
  record.unread.Mark(FieldOffset(record, field), sizeof field);
}

template <class Record, class Field>
bool IsUnread(const Record& record, const Field& field) {
  return record.unread.Covers(FieldOffset(record, field), sizeof field);
}
