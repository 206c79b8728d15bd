// The days of the record folder tree (record_folders.h), as the housekeeping
// thread finds and deletes them.
//
// Only folders whose names read as plausible dates count: a year from 1970 to
// 2100, a month from 1 to 12, a day from 1 to 31 (names are read as their
// leading decimal digits, "2026abc" is 2026). Anything else in the tree (a year
// "1000" or "abc", stray files) is neither taken as a day nor deleted.
#pragma once

#include <compare>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct DevInfo;
struct RecSchemeInfo;

struct RecDate {
  int year = 9999;  // 9999-12-31: no date
  int month = 12;
  int day = 31;

  static RecDate None() { return RecDate{}; }
  bool IsNone() const { return year == 9999 && month == 12 && day == 31; }
  bool IsValid() const;  // a real calendar date
  auto operator<=>(const RecDate&) const = default;
};

namespace recorddays {

// Leading decimal digits of a folder name as a number; 0 when there are none.
int FolderNumber(const std::string& name);

// The oldest day under one storage path of a scheme, over its devices and the
// kinds Schedule, Motion, IO: in each kind folder the smallest year, its
// smallest month, that month's smallest day. Empty year and month folders met
// on the way are removed (and logged). Returns the earlier of that and `oldest`.
RecDate FindOldestDayInPath(const RecSchemeInfo& scheme, const std::string& path, RecDate oldest);

// The earliest day after `after` under one storage path of a scheme, or
// `limit` when that is earlier; removes nothing.
RecDate FindNextDayInPath(const RecSchemeInfo& scheme, const std::string& path, RecDate after, RecDate limit);

// A storage path of an overwrite scheme whose record tree the housekeeping cleans.
struct RecordPlace {
  const RecSchemeInfo* scheme = nullptr;
  std::string path;
};

// How the deletion of one day went.
struct DayDeletion {
  int deleted = 0;      // files removed
  bool enough = false;  // `enough` said so: the drives have room again
};

// What the deletion of one day asks of its caller.
struct DayDeletionRules {
  double keepFrom = 0;                        // files last written at or after this (seconds since 1970) stay
  bool today = false;                         // the day's folders stay even when emptied: recording goes on in them
  std::function<bool()> enough;               // asked after each file removed: true ends the deletion
  std::function<bool()> stop;                 // polled between files: true ends the deletion
  std::function<void()> beforeFirst;          // called once, when the first file was removed, before anything else
  std::set<std::string>* reported = nullptr;  // failures already logged (each is logged once)
};

// Deletes the recordings of one day in the places' trees (every device and
// kind), oldest first by their last write, until `enough`: a file written
// within the kept time, and a file being written, always stays. A link is
// removed as a link, a vanished file is passed over, sub-folders are not
// entered. Day folders emptied so are removed, except today's.
DayDeletion DeleteDayRecordings(const std::vector<RecordPlace>& places, const RecDate& date,
                                const DayDeletionRules& rules);

}  // namespace recorddays
