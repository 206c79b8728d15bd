/*
 * Finds and deletes dated record folders under a scheme's storage paths. ForEachKindFolder visits
 * the Schedule, Motion and IO folder of each name RecDeviceFolders gives for each device. The
 * three public functions read the numbered year, month and day folders below it through folder
 * handles, not paths, so links in the tree are not followed. The housekeeping can find the oldest
 * day, step to the next day, and delete a day's files oldest first under rules the caller gives.
 */
#include "records/recording/record_days.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/devices/dev_info.h"
#include "core/logs/client_log.h"
#include "core/stores/rec_scheme.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "records/recording/record_folders.h"
#include "records/search/rec_folder_tree.h"

// Gregorian rules apply: 2024-02-29 is valid and 2100-02-29 is not. Year 0, month 13 and day 32
// all fail.
bool RecDate::IsValid() const {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

namespace recorddays {
namespace {

constexpr const char* kKinds[] = {"Schedule", "Motion", "IO"};
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2100;

// A folder of the tree: its path text (for the log) and its handle. Levels
// are entered through the handle, so no link below "Record" is ever followed.
struct TreeFolder {
  std::string path;
  fileapi::FolderHandle handle;

  // The path text is joined with a backslash only for the log. The sub-folder itself is opened
  // through the handle, which is not open when the folder is missing.
  TreeFolder Sub(const std::string& nativeName) const {
    return {path + "\\" + paths::FromNativePath(nativeName), handle.Sub(nativeName)};
  }
  TreeFolder Sub(int number) const { return Sub(std::to_string(number)); }
};

// The numbers of the real sub-folders (links are skipped) that lie in
// [low, high], ascending.
std::vector<int> NumberedFolders(const TreeFolder& folder, int low, int high) {
  std::vector<int> numbers;
  folder.handle.List([&](const fileapi::FolderHandle::Entry& entry) {
    if (entry.kind != fileapi::FolderHandle::Kind::kFolder) return;
    const int number = FolderNumber(entry.name);
    if (number >= low && number <= high) numbers.push_back(number);
  });
  // Sorting and unique make "07" and "7" one number 7.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

void RemoveEmptyFolder(const TreeFolder& parent, int number) {
  // The outcome is logged either way, ret=1 when removed and 0 otherwise.
  const bool removed = parent.handle.RemoveFolder(std::to_string(number), nullptr);
  WriteLog(6, "Remove empty directory: %s\\%d, ret=%d", parent.path.c_str(), number, removed ? 1 : 0);
}

template <class Visit>
void ForEachKindFolder(const RecSchemeInfo& scheme, const std::string& path, Visit visit) {
  if (path.empty()) return;
  for (const char* kind : kKinds) {
    for (const DevInfo& entry : scheme.lstDev) {
      // A renamed device's recordings under its former names are its own too
      // (a folder it had at two times is one folder).
      std::unordered_set<std::string> seen;
      for (const RecDeviceFolder& device : RecDeviceFolders(entry)) {
        // A fresh seen set is made for each device entry, so a folder name shared by two devices
        // is visited once per device.
        if (!seen.insert(device.name).second) continue;
        TreeFolder folder{RecordKindFolder(path, device.name, kind),
                          OpenRecTreeFolder(path, {device.name, kRecSourceLocal, kind})};
        // Kind folders that are missing or cannot be opened are skipped.
        if (folder.handle.IsOpen()) visit(folder);
      }
    }
  }
}

// The time of a file's last write, in seconds since 1970.
double WrittenAt(const struct stat& status) {
  // Nanoseconds are kept so files written within the same second still order by time.
  return static_cast<double>(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec / 1e9;
}

}  // namespace

int FolderNumber(const std::string& name) {
  long value = 0;
  for (char c : name) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
    // The cap keeps a long digit run from overflowing: "2026abc" gives 2026, "abc" gives 0, and
    // "99999999" gives 0.
    if (value > 1000000) return 0;  // no date has such a number
  }
  return static_cast<int>(value);
}

// Only the smallest year of each kind folder is read. A year with no month folder is removed yet
// still compared as year-12-31. An empty month gives that month's 31st, which counts only in a
// 31-day month: 2024-04-31 is invalid and ignored.
RecDate FindOldestDayInPath(const RecSchemeInfo& scheme, const std::string& path, RecDate oldest) {
  ForEachKindFolder(scheme, path, [&](const TreeFolder& kindFolder) {
    const std::vector<int> years = NumberedFolders(kindFolder, kFirstYear, kLastYear);
    if (years.empty()) return;
    RecDate date{years.front(), 12, 31};
    const TreeFolder yearFolder = kindFolder.Sub(date.year);
    const std::vector<int> months = NumberedFolders(yearFolder, 1, 12);
    if (months.empty()) {
      RemoveEmptyFolder(kindFolder, date.year);
    } else {
      date.month = months.front();
      const std::vector<int> days = NumberedFolders(yearFolder.Sub(date.month), 1, 31);
      if (days.empty()) {
        RemoveEmptyFolder(yearFolder, date.month);
      } else {
        date.day = days.front();
      }
    }
    if (date.IsValid() && date < oldest) oldest = date;
  });
  return oldest;
}

RecDate FindNextDayInPath(const RecSchemeInfo& scheme, const std::string& path, RecDate after, RecDate limit) {
  ForEachKindFolder(scheme, path, [&](const TreeFolder& kindFolder) {
    // Years run ascending from after.year to limit.year, within 1970..2100. The first valid day
    // after `after` in a kind folder is therefore its earliest, and limit shrinks to the earliest
    // over all kind folders.
    for (int year : NumberedFolders(kindFolder, std::max(after.year, kFirstYear), std::min(limit.year, kLastYear))) {
      const TreeFolder yearFolder = kindFolder.Sub(year);
      for (int month : NumberedFolders(yearFolder, 1, 12)) {
        for (int day : NumberedFolders(yearFolder.Sub(month), 1, 31)) {
          const RecDate date{year, month, day};
          if (!date.IsValid() || date <= after) continue;
          if (date < limit) limit = date;
          return;  // the first valid day after `after` in this kind folder
        }
        // No day of this month qualified, and the month's end is already past limit. Later months
        // can give no earlier day, so this kind folder is left.
        if (RecDate{year, month, 31} > limit) return;
      }
    }
  });
  return limit;
}

// Every file and link of the day's folders in all places is collected first. They are then sorted
// by last write, with the name breaking ties, so deletion goes oldest first across devices, kinds
// and drives.
DayDeletion DeleteDayRecordings(const std::vector<RecordPlace>& places, const RecDate& date,
                                const DayDeletionRules& rules) {
  struct Recording {
    size_t folder;  // index into `folders`
    std::string nativeName;
    std::string name;
    double written;
  };
  std::vector<TreeFolder> months;  // each day folder's parent, to remove an emptied day
  std::vector<TreeFolder> folders;
  std::vector<Recording> recordings;
  const std::string dayName = std::to_string(date.day);
  for (const RecordPlace& place : places) {
    ForEachKindFolder(*place.scheme, place.path, [&](const TreeFolder& kindFolder) {
      TreeFolder month = kindFolder.Sub(date.year).Sub(date.month);
      TreeFolder day = month.Sub(dayName);
      if (!day.handle.IsOpen()) return;  // missing, or a link: never entered
      day.handle.List([&](const fileapi::FolderHandle::Entry& entry) {
        // Only files and links are listed for deletion; sub-folders are not.
        if (entry.kind != fileapi::FolderHandle::Kind::kFile && entry.kind != fileapi::FolderHandle::Kind::kLink)
          return;
        struct stat status {};
        if (!day.handle.Stat(entry.nativeName, &status)) return;  // gone meanwhile
        // folders.size() is the index this day folder gets when it is pushed below.
        recordings.push_back({folders.size(), entry.nativeName, entry.name, WrittenAt(status)});
      });
      // Pushed together so months[i] is always the parent of folders[i]. A day folder is kept in
      // the list even when it holds nothing, so it can be removed below.
      months.push_back(std::move(month));
      folders.push_back(std::move(day));
    });
  }
  std::stable_sort(recordings.begin(), recordings.end(), [](const Recording& a, const Recording& b) {
    return a.written != b.written ? a.written < b.written : a.name < b.name;
  });

  DayDeletion outcome;
  bool announced = false;
  for (const Recording& recording : recordings) {
    // A stop returns before empty day folders are removed, while enough breaks and still removes
    // them. Files already deleted stay counted.
    if (rules.stop && rules.stop()) return outcome;
    // The listed time is checked first, so files known to be recent skip the second stat.
    if (recording.written >= rules.keepFrom) continue;
    const TreeFolder& folder = folders[recording.folder];
    // Looked at again just before: a file written since the listing stays.
    struct stat status {};
    if (!folder.handle.Stat(recording.nativeName, &status) || WrittenAt(status) >= rules.keepFrom) continue;
    const std::string path = folder.path + "\\" + recording.name;
    int error = 0;
    if (folder.handle.RemoveEntry(recording.nativeName, &error)) {
      if (!announced && rules.beforeFirst) rules.beforeFirst();  // its figures are still those before
      announced = true;
      WriteLog(6, "CRecFileManager: delete file = %s", path.c_str());
      ++outcome.deleted;
      // enough is asked only after a removal, so a run that removes nothing never sets
      // outcome.enough.
      if (rules.enough && rules.enough()) {
        outcome.enough = true;
        break;
      }
    } else if (error != EBUSY && error != ENOENT &&
               (rules.reported == nullptr || rules.reported->insert(path).second)) {
      // A file being written (EBUSY) or gone meanwhile is no failure.
      WriteLog(6, "CRecFileManager: delete file failed = %s . error code %d ", path.c_str(), error);
    }
  }
  if (rules.today) return outcome;
  for (size_t i = 0; i < folders.size(); ++i) {
    bool empty = true;
    // Any entry, a sub-folder included, keeps the day folder.
    folders[i].handle.List([&](const fileapi::FolderHandle::Entry&) { empty = false; });
    if (!empty) continue;
    int error = 0;
    // The day folder is removed by name through the month's handle, the same way it was opened.
    if (months[i].handle.RemoveFolder(dayName, &error)) {
      WriteLog(6, "CRecFileManager: remove directory = %s", folders[i].path.c_str());
    }
  }
  return outcome;
}

}  // namespace recorddays
