// What a page does with the ticks of the copy-to window: the record of the
// item shown is copied, whole, over every other ticked item.
#pragma once

#include <cstddef>
#include <cstdint>

#include "harlen/link/sections/unread_fields.h"

// Copies records[source] over records[k] for every k below `count` whose flag
// is 1, except the source itself. The number of records written.
template <class Record>
int CopyToTicked(Record* records, int count, int source, const int32_t* flags) {
  if (source < 0 || source >= count) return 0;
  int copied = 0;
  for (int k = 0; k < count; ++k) {
    if (k == source || flags[k] != 1) continue;
    records[k] = records[source];
    ++copied;
  }
  return copied;
}

// As CopyToTicked for records kept in `owner`, whose set of fields not read
// (unread_fields.h) covers them: a field is copied only where it was read
// both in the source and in the record written, so that no value the NVR
// did not send is copied, and none it sent unread is written over.
template <class Owner, class Record>
int CopyReadToTicked(Owner& owner, Record* records, int count, int source, const int32_t* flags) {
  if (source < 0 || source >= count) return 0;
  const auto* from = reinterpret_cast<const unsigned char*>(&records[source]);
  const size_t fromAt = FieldOffset(owner, records[source]);
  int copied = 0;
  for (int k = 0; k < count; ++k) {
    if (k == source || flags[k] != 1) continue;
    auto* to = reinterpret_cast<unsigned char*>(&records[k]);
    const size_t toAt = FieldOffset(owner, records[k]);
    for (size_t i = 0; i < sizeof(Record); ++i) {
      if (!owner.unread.Covers(fromAt + i, 1) && !owner.unread.Covers(toAt + i, 1)) to[i] = from[i];
    }
    ++copied;
  }
  return copied;
}
