// Whose history lies where: the names a record's history was written under
// (its record folders, its alarm log files), each with the times in which
// what was written there is the record's own.
//
// A name can be had by several records in turn: a device renamed gives its
// name up, and another device may take it later. What lies under the name is
// then told apart by time alone (record files and alarm logs carry only the
// wall clock's time): each record sees the name from the moment it took it,
// and from the moment the records before it gave it up, to the moment it gave
// it up itself. When the clock was set back in between (a record took the name
// at a time the one before still had it, as the sequence of the moments
// shows), the times both records may have written in belong to neither:
// nothing is shown to a record that may be another's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/devices/former_names.h"

constexpr int64_t kHistoryFirst = INT64_MIN;
constexpr int64_t kHistoryLast = INT64_MAX;

// Seconds since 1970, both ends included.
struct HistoryWindow {
  int64_t from = kHistoryFirst;
  int64_t to = kHistoryLast;
  bool operator==(const HistoryWindow&) const = default;
};

struct NamedHistory {
  std::string name;
  std::vector<HistoryWindow> windows;  // in time order, apart from each other
  bool operator==(const NamedHistory&) const = default;
};

// The name a key's history lies under; empty when it names nothing (such
// keys are left out). Keys of one name share what lies under it.
using HistoryNameOf = std::function<std::string(const DevKey& key)>;

// The names of the record with key `record` and their times, from the spans
// of the former-names list (KeySpans()): the names it had before, the one it
// gave up first first, then its own name. A name none of whose times is left
// is left out.
std::vector<NamedHistory> HistoryOfRecord(const DevKey& record, const std::vector<KeySpan>& spans,
                                          const HistoryNameOf& nameOf);
inline std::vector<NamedHistory> HistoryOfRecord(const DevKey& record, const HistoryNameOf& nameOf) {
  return HistoryOfRecord(record, KeySpans(), nameOf);
}
