// CRecFileManager: the record housekeeping thread.
//
// Every 5 s, inside g_csAppData, it looks at each overwrite scheme
// (StorageScheme 1) that is on, adds up the free space of the drives its
// storage paths lie on (a drive counted once), and while that sum is below the
// room to keep deletes recordings of every overwrite scheme and device stored
// on those drives: the oldest first, across days, one file at a time, only as
// many as bring the space back. The room to keep is 20 GiB, or a fifth of the
// drives' size when that is less (a small disk). Stop-when-full schemes are
// never cleaned.
//
// What is never deleted: a file written within the last 30 minutes, a file
// being written, today's folders (recording goes on in them), anything
// outside the record tree of the schemes' own devices (record_days.h:
// plausible dates only, no links followed). A round that deletes logs the
// space once; a drive that stays short with nothing left to delete is logged
// once until it has room again. A path whose free space cannot be measured
// takes no part in the cycle (logged); a stop request ends the pass between
// two files.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "records/recording/rec_environment.h"
#include "records/recording/rec_worker.h"
#include "records/recording/record_days.h"

struct RecSchemeInfo;

class CRecFileManager : public CRecWorker {
 public:
  static constexpr int kCycleMs = 5000;
  static constexpr uint64_t kMinFreeBytes = 20 * kGiB;
  static constexpr uint64_t kRoomShare = 5;              // a fifth of a smaller disk
  static constexpr double kKeepRecentSeconds = 30 * 60;  // recordings of the last 30 minutes stay

  // env: null for the system clock and drives (tests give their own).
  explicit CRecFileManager(HWND mainWnd, IRecEnvironment* env = nullptr);
  ~CRecFileManager() override;

  // The oldest record day kept on the drives of the scheme's paths, by any
  // overwrite scheme; RecDate::None() when there is none.
  RecDate FindOldestRecordDay(const RecSchemeInfo& scheme);

 protected:
  void Cycle() override;

 private:
  struct Drives;

  void CleanScheme(const RecSchemeInfo& scheme);
  void Measure(const RecSchemeInfo& scheme, Drives& drives, bool first);
  // Calls visit(scheme T, path Q) once for every path Q of an overwrite scheme
  // T that lies on the drive of one of the scheme's usable paths.
  template <class Visit>
  void ForEachPathOnDrives(const Drives& drives, Visit visit);
  RecDate OldestRecordDay(const Drives& drives);
  RecDate NextRecordDay(const Drives& drives, const RecDate& after);
  std::vector<recorddays::RecordPlace> PlacesOnDrives(const Drives& drives);

  IRecEnvironment& m_env;
  std::set<std::string> m_stuck;     // schemes short of space with nothing left to delete (logged once)
  std::set<std::string> m_reported;  // files whose deletion failed (logged once)
};
