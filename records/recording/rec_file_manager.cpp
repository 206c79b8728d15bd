/*
 * Keeps room on the drives of overwrite schemes. Each cycle, under g_csAppData, CleanScheme
 * measures a scheme's three storage paths into a Drives record, works out which paths share a
 * drive so that each drive's free figure counts once, and derives the room to keep. When the
 * scheme is short, it walks record days from the oldest through today across every overwrite
 * scheme's paths on those drives, handing each day to recorddays::DeleteDayRecordings with
 * callbacks that remeasure and stop once there is room. m_stuck and m_reported carry log-once
 * state between cycles.
 */
#include "records/recording/rec_file_manager.h"

#include <utility>
#include <vector>

#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/rec_scheme.h"
#include "records/recording/rec_scheme_rules.h"

using recrules::StoragePath;

namespace {

#define LOW_SPACE "CRecFileManager:the storage space less than 20G,delete the old record file..."

// Which free figures add up, by which storage paths share a drive.
enum class Row { kThree, kOneAndThree, kOneAndTwo, kOne };

// A null scheme, or one that is off, never counts as overwriting.
bool Overwrites(const RecSchemeInfo* scheme) { return scheme && scheme->OnOff != 0 && scheme->StorageScheme == 1; }

}  // namespace

// Index i holds storage path i+1 of the scheme; an unset path stays empty and unusable with zero
// free bytes, so the sums below add nothing for it.
struct CRecFileManager::Drives {
  std::string path[3];
  bool usable[3] = {};  // set, and its free space measured at the start of the cycle
  uint64_t freeBytes[3] = {};
  uint64_t totalBytes[3] = {};  // 0: the drive's size is not known
};

CRecFileManager::CRecFileManager(HWND, IRecEnvironment* env)
    : CRecWorker(kCycleMs, "CRecFileManager: Start record file manager thread.", "",
                 "CRecFileManager: Forcing killing record file manager thread."),
      m_env(env ? *env : SystemRecEnvironment()) {}

CRecFileManager::~CRecFileManager() { StopThread(); }

void CRecFileManager::Cycle() {
  CsLock lock(&g_csAppData);
  // The lock is held for the whole pass, deletions included; a stop request is checked between
  // schemes.
  for (RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
    if (StopRequested()) return;
    if (Overwrites(scheme)) CleanScheme(*scheme);
  }
}

// The first measurement leaves a path whose drive cannot be measured out of
// the cycle; later ones keep the previous figure.
void CRecFileManager::Measure(const RecSchemeInfo& scheme, Drives& drives, bool first) {
  for (int i = 0; i < 3; ++i) {
    if (first) drives.path[i] = StoragePath(scheme, i + 1);
    // A remeasure skips the paths the first measurement left out, so a drive cannot join partway
    // through a cycle.
    if (drives.path[i].empty() || (!first && !drives.usable[i])) continue;
    uint64_t bytes = 0;
    if (m_env.FreeBytes(drives.path[i], &bytes)) {
      drives.freeBytes[i] = bytes;
      drives.usable[i] = true;
      // The total size is read only once per cycle; 0 marks it unknown, which keeps the
      // fifth-of-disk rule off.
      if (first && !m_env.TotalBytes(drives.path[i], &drives.totalBytes[i])) drives.totalBytes[i] = 0;
    } else if (first) {
      LoopLog().Met(CLoopLog::Key("unmeasured", scheme.SchemeName, drives.path[i]), 3,
                    "CRecFileManager: Can't read the free space of the storage path, skipped this cycle. "
                    "SchemeName=%s, StoragePath=%s",
                    scheme.SchemeName, drives.path[i].c_str());
    }
  }
}

template <class Visit>
void CRecFileManager::ForEachPathOnDrives(const Drives& drives, Visit visit) {
  std::vector<std::pair<const RecSchemeInfo*, std::string>> visited;
  for (int i = 0; i < 3; ++i) {
    if (!drives.usable[i]) continue;
    for (const RecSchemeInfo* other : g_lstRecSchemeInfo) {
      if (!Overwrites(other)) continue;
      for (int n = 1; n <= 3; ++n) {
        const std::string path = StoragePath(*other, n);
        if (path.empty() || (path != drives.path[i] && !m_env.SameDrive(drives.path[i], path))) continue;
        const std::pair<const RecSchemeInfo*, std::string> key{other, path};
        bool seen = false;
        // visited pairs a scheme with a path, so a path reached through two of the scheme's drives
        // is visited once.
        for (const auto& each : visited) seen = seen || each == key;
        if (seen) continue;
        visited.push_back(key);
        visit(*other, path);
      }
    }
  }
}

RecDate CRecFileManager::FindOldestRecordDay(const RecSchemeInfo& scheme) {
  Drives drives;
  Measure(scheme, drives, true);
  return OldestRecordDay(drives);
}

RecDate CRecFileManager::OldestRecordDay(const Drives& drives) {
  RecDate oldest = RecDate::None();
  ForEachPathOnDrives(drives, [&](const RecSchemeInfo& other, const std::string& path) {
    oldest = recorddays::FindOldestDayInPath(other, path, oldest);
  });
  return oldest;
}

RecDate CRecFileManager::NextRecordDay(const Drives& drives, const RecDate& after) {
  RecDate next = RecDate::None();
  ForEachPathOnDrives(drives, [&](const RecSchemeInfo& other, const std::string& path) {
    next = recorddays::FindNextDayInPath(other, path, after, next);
  });
  return next;
}

std::vector<recorddays::RecordPlace> CRecFileManager::PlacesOnDrives(const Drives& drives) {
  std::vector<recorddays::RecordPlace> places;
  ForEachPathOnDrives(drives, [&](const RecSchemeInfo& other, const std::string& path) {
    places.push_back({&other, path});
  });
  return places;
}

void CRecFileManager::CleanScheme(const RecSchemeInfo& scheme) {
  Drives drives;
  Measure(scheme, drives, true);
  // Two paths share a drive when both are left out, or both are usable and on one file system.
  auto same = [&](int a, int b) {
    // A usable path never shares with a left-out one; two left-out paths count as shared, so their
    // zero figures do not open a separate row.
    if (!drives.usable[a] || !drives.usable[b]) return drives.usable[a] == drives.usable[b];
    return drives.path[a] == drives.path[b] || m_env.SameDrive(drives.path[a], drives.path[b]);
  };
  const bool d12 = same(0, 1), d13 = same(0, 2), d23 = same(1, 2);
  // Example: paths 1 and 3 on one drive and 2 elsewhere give d13 true and d12 false, so kOneAndTwo
  // adds f[0]+f[1]; all three on one drive keeps kOne.
  Row row = Row::kOne;
  if (!d12 && !d13 && !d23) row = Row::kThree;
  else if (d12 && !d13) row = Row::kOneAndThree;
  else if (d13 && !d12) row = Row::kOneAndTwo;
  else if (!d12 && d23) row = Row::kOneAndTwo;
  const uint64_t* f = drives.freeBytes;
  auto sum = [&] {
    switch (row) {
      case Row::kThree: return f[0] + f[1] + f[2];
      case Row::kOneAndThree: return f[0] + f[2];
      case Row::kOneAndTwo: return f[0] + f[1];
      case Row::kOne: return f[0];
    }
    return f[0];
  };
  auto log = [&] {
    const auto b = [&](int i) { return static_cast<unsigned long long>(f[i]); };
    if (row == Row::kThree || row == Row::kOneAndThree) {
      WriteLog(6, LOW_SPACE "disk1FreeBytes=%llu,disk2FreeBytes=%llu,disk3FreeBytes=%llu", b(0), b(1), b(2));
    } else if (row == Row::kOneAndTwo) {
      WriteLog(6, LOW_SPACE "disk1FreeBytes=%llu,disk2FreeBytes=%llu", b(0), b(1));
    } else {
      WriteLog(6, LOW_SPACE "diskFreeBytes=%llu", b(0));
    }
  };
  // The room to keep: 20 GiB, or a fifth of the drives on a smaller disk, so
  // that a small disk is not emptied to reach a figure it can never reach.
  const uint64_t* t = drives.totalBytes;
  // Indexed in Row's order: kThree 0, kOneAndThree 1, kOneAndTwo 2, kOne 3.
  const uint64_t totals[] = {t[0] + t[1] + t[2], t[0] + t[2], t[0] + t[1], t[0]};
  bool sized = true;
  for (int i = 0; i < 3; ++i) sized = sized && (!drives.usable[i] || t[i] != 0);
  const uint64_t total = totals[static_cast<int>(row)];
  // Example: one 50 GiB drive gives a total of 50 GiB, and a fifth of that is 10 GiB, below 20
  // GiB, so 10 GiB is wanted; an unknown size on any usable drive keeps 20 GiB.
  const uint64_t wanted = sized && total / kRoomShare < kMinFreeBytes ? total / kRoomShare : kMinFreeBytes;
  // At the full 20 GiB, whole gibibytes are compared, so 19.9 GiB free counts as 19 and is short;
  // a smaller room compares bytes.
  const auto enough = [&] { return wanted >= kMinFreeBytes ? sum() / kGiB >= kMinFreeBytes / kGiB : sum() >= wanted; };
  const std::string key = scheme.SchemeName;
  if (enough()) {
    // A scheme leaving the stuck set also forgets the failed files, so they are logged again if
    // they fail later.
    if (m_stuck.erase(key) != 0) m_reported.clear();
    return;
  }

  const RecNow now = m_env.Now();
  const RecDate today{now.year, now.month, now.day};
  recorddays::DayDeletionRules rules;
  rules.keepFrom = now.epochSeconds - kKeepRecentSeconds;
  rules.stop = [this] { return StopRequested(); };
  // Each check remeasures the free space, keeping the unmeasured paths out, so deletion stops as
  // soon as the room is back.
  rules.enough = [&] {
    Measure(scheme, drives, false);
    return enough();
  };
  bool logged = false;
  rules.beforeFirst = [&] {  // once a round, with the figures before it
    if (!logged) log();
    logged = true;
  };
  rules.reported = &m_reported;
  const std::vector<recorddays::RecordPlace> places = PlacesOnDrives(drives);
  int deleted = 0;
  // Days after today are never reached; each step asks for the next day with recordings after the
  // current one.
  for (RecDate day = OldestRecordDay(drives); !day.IsNone() && day <= today && !StopRequested();
       day = NextRecordDay(drives, day)) {
    rules.today = day == today;
    const recorddays::DayDeletion outcome = recorddays::DeleteDayRecordings(places, day, rules);
    deleted += outcome.deleted;
    if (outcome.enough) break;
  }
  if (enough() || StopRequested()) {
    m_stuck.erase(key);
    m_reported.clear();
  } else if (deleted == 0 && m_stuck.insert(key).second) {
    WriteLog(3,
             "CRecFileManager: the storage space is short and nothing more can be deleted: every recording left "
             "is of the last 30 minutes or being written. SchemeName=%s",
             scheme.SchemeName);
  }
}
