// The fields of a configuration record that the NVR did not send in a form
// they can hold: an element or attribute that is missing, or a value its rule
// does not take (field_rules.h). Such a field holds nothing of the NVR's (its
// loader leaves it as cleared). The pages show it as not read and never store
// into it, so that a save sends the NVR's own text of it back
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
  // The bytes [offset, offset + size) of the record were not read. A range
  // inside one marked already adds nothing. Past its room the set takes the
  // whole record as not read, which errs on the safe side.
  void Mark(size_t offset, size_t size) {
    if (Covers(offset, size)) return;
    if (count_ >= kRanges) {
      ranges_[kRanges - 1] = {0, UINT32_MAX};
      return;
    }
    ranges_[count_++] = {static_cast<uint32_t>(offset), static_cast<uint32_t>(size)};
  }
  // Forgets the ranges inside [offset, offset + size): a row sent again in
  // place of an earlier one of its number is read anew.
  void Forget(size_t offset, size_t size) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count_ && i < kRanges; ++i) {
      const Range r = ranges_[i];
      if (offset <= r.offset && static_cast<size_t>(r.offset) + r.size <= offset + size) continue;
      ranges_[kept++] = r;
    }
    count_ = kept;
  }
  // Moves the ranges inside [from, from + size) to the same place from `to`:
  // a row of a list moved to another slot takes what was not read of it along.
  void Move(size_t from, size_t size, size_t to) {
    for (uint32_t i = 0; i < count_ && i < kRanges; ++i) {
      Range& r = ranges_[i];
      if (from <= r.offset && static_cast<size_t>(r.offset) + r.size <= from + size) {
        r.offset = static_cast<uint32_t>(r.offset - from + to);
      }
    }
  }
  // Whether the bytes [offset, offset + size) lie in a part not read.
  bool Covers(size_t offset, size_t size) const {
    for (uint32_t i = 0; i < count_ && i < kRanges; ++i) {
      const Range& r = ranges_[i];
      if (r.offset <= offset && offset + size <= static_cast<size_t>(r.offset) + r.size) return true;
    }
    return false;
  }
  // Whether some of the bytes [offset, offset + size) lie in a part not read.
  bool Touches(size_t offset, size_t size) const {
    for (uint32_t i = 0; i < count_ && i < kRanges; ++i) {
      const Range& r = ranges_[i];
      if (offset < static_cast<size_t>(r.offset) + r.size && r.offset < offset + size) return true;
    }
    return false;
  }
  bool Any() const { return count_ != 0; }
  // Calls f(offset, size) for every range marked.
  template <class F>
  void ForEachRange(F f) const {
    for (uint32_t i = 0; i < count_ && i < kRanges; ++i)
      f(static_cast<size_t>(ranges_[i].offset), static_cast<size_t>(ranges_[i].size));
  }

 private:
  // Room for every field of a few rows of a list (a whole list the NVR left
  // out is one range).
  static constexpr uint32_t kRanges = 256;
  struct Range {
    uint32_t offset = 0;
    uint32_t size = 0;
  };
  Range ranges_[kRanges] = {};
  uint32_t count_ = 0;  // ranges_[0, count_) are marked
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

// A row read anew: what was not read of its earlier form no longer counts.
template <class Record, class Part>
void ForgetUnread(Record& record, const Part& part) {
  record.unread.Forget(FieldOffset(record, part), sizeof part);
}

// rows[index] of a list of `count` taken out, the later ones moved up one
// place: what was not read of each goes with it.
template <class Record, class Row>
void RemoveUnreadRow(Record& record, const Row* rows, int count, int index) {
  ForgetUnread(record, rows[index]);
  for (int k = index + 1; k < count; ++k) {
    record.unread.Move(FieldOffset(record, rows[k]), sizeof(Row), FieldOffset(record, rows[k - 1]));
  }
}

// The fields not read of a record that lives inside another (an entry of a
// list, given to a window): asked by address.
class OwnedUnread {
 public:
  template <class Owner>
  void Set(const Owner& owner) {
    owner_ = &owner.unread;
    first_ = reinterpret_cast<const char*>(&owner);
  }
  template <class Field>
  bool operator()(const Field& field) const {
    return owner_ != nullptr &&
           owner_->Covers(static_cast<size_t>(reinterpret_cast<const char*>(&field) - first_), sizeof field);
  }

 private:
  const UnreadFields* owner_ = nullptr;
  const char* first_ = nullptr;
};

template <class Record, class Field>
bool IsUnread(const Record& record, const Field& field) {
  return record.unread.Covers(FieldOffset(record, field), sizeof field);
}

// Whether some field of `part` was not read.
template <class Record, class Part>
bool HoldsUnread(const Record& record, const Part& part) {
  return record.unread.Touches(FieldOffset(record, part), sizeof part);
}

// Stores `value` into `field` of `record` unless the field was not read: a
// field not read is kept as the NVR has it, whatever a page's control shows.
template <class Record, class Field, class Value>
bool StoreRead(Record& record, Field& field, Value value) {
  if (IsUnread(record, field)) return false;
  field = static_cast<Field>(value);
  return true;
}
