/*
 * Reads the record folder tree. It turns a device's DevId and DevName into the folder name of a
 * device, and lists the folders that the device's name history points to, each with the time it
 * belongs to the device. It enters the tree level by level through FolderHandle, so no link below
 * "Record" is followed. RecDayFolderWalk keeps the kind, year and month handles between calls, so
 * that dates that follow each other reuse them. RecFolderHoldsFilesWithin goes down source, kind,
 * year, month and day, leaving out dates outside the span before it lists any day's files.
 */
#include "records/search/rec_folder_tree.h"

#include <algorithm>
#include <tuple>

#include "core/config_files/disk_entry_name.h"
#include "core/devices/dev_info.h"
#include "core/devices/former_names.h"
#include "core/devices/key_history.h"
#include "core/text/fixed_text.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "records/recording/rec_environment.h"

std::string RecDeviceFolderName(const DevInfo& dev) {
  return RecDeviceFolderName(dev.DevType, FixedTextView(dev.DevId), FixedTextView(dev.DevName));
}

// Both texts are first bounded as the record's fixed fields would hold them, so the folder name
// matches the one made from a stored DevInfo.
std::string RecDeviceFolderName(int devType, std::string_view devId, std::string_view devName) {
  // The fields' sizes bound the texts, as a record's fields would (a text ends
  // at a zero, and is cut before a double-byte character that would not fit).
  const auto asField = [](std::string_view text, size_t size) {
    // find returns npos when there is no zero, and min with size then keeps the whole text.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    // A text that fills the field is cut to a GBK prefix of at most size-1 bytes, which leaves
    // room for the field's ending zero. A double-byte character that would straddle the limit is
    // dropped whole.
    return text.size() < size ? text : text.substr(0, GbkPrefixLength(text.data(), text.size(), size - 1));
  };
  devId = asField(devId, sizeof(DevInfo::DevId));
  devName = asField(devName, sizeof(DevInfo::DevName));
  // For an NVR channel with DevId "12" and DevName "Door" this gives "12-Door". Any other type
  // uses the name alone.
  const std::string name =
      devType == kDevTypeNvr ? std::string(devId) + "-" + std::string(devName) : std::string(devName);
  // The rule is checked before fitting, so "." or a name holding a separator gives the empty text,
  // and callers take that to mean no folder.
  if (!IsRecFolderLevel(name)) return std::string();
  // A name longer than one folder entry holds (more than 85 Chinese
  // characters) gets a cut name of its own, so such a device still records.
  return FitEntryName(name, 0, name);
}

std::vector<RecDeviceFolder> RecDeviceFolders(const DevInfo& dev) {
  const int type = dev.DevType;
  // Every former key is named with the device's current type, so an NVR channel's former keys also
  // get the DevId "-" DevName form.
  const HistoryNameOf folderOf = [type](const DevKey& key) { return RecDeviceFolderName(type, key.first, key.second); };
  std::vector<RecDeviceFolder> folders;
  for (const NamedHistory& history : HistoryOfRecord(DevKey{FixedText(dev.DevId), FixedText(dev.DevName)}, folderOf)) {
    for (const HistoryWindow& window : history.windows) {
      // RecDeviceFolder's fields are name, until, from in that order, so window.to is given before
      // window.from here.
      folders.push_back(RecDeviceFolder{history.name, window.to, window.from});
    }
  }
  return folders;
}

bool IsRecFolderLevel(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && !paths::HasSeparator(name);
}

// Every level is checked before anything is opened. One bad level, or an empty storage path, gives
// a closed handle without touching the disk.
fileapi::FolderHandle OpenRecTreeFolder(const std::string& storagePath, const std::vector<std::string>& levels) {
  for (const std::string& level : levels) {
    if (!IsRecFolderLevel(level)) return fileapi::FolderHandle();
  }
  if (storagePath.empty()) return fileapi::FolderHandle();
  fileapi::FolderHandle folder = fileapi::FolderHandle::Open(paths::ChildPath(storagePath, "Record"));
  for (const std::string& level : levels) {
    // Once a level fails, the handle is closed and the remaining levels are not tried.
    if (!folder.IsOpen()) break;
    // Level texts are GBK, while the folder API takes UTF-8.
    folder = folder.Sub(codepage::GbkToUtf8(level));
  }
  return folder;
}

// Only builds the text. It is not opened and its levels are not checked; it ends in a backslash so
// that Pattern can append "*.*".
std::string RecDayFolder::Path() const {
  std::string path = paths::ChildPath(storagePath, "Record");
  for (const std::string& level :
       {deviceFolder, source, kind, std::to_string(year), std::to_string(month), std::to_string(day)}) {
    path.append("\\").append(level);
  }
  return path + "\\";
}

fileapi::FolderHandle RecDayFolder::Open() const {
  return OpenRecTreeFolder(
      storagePath, {deviceFolder, source, kind, std::to_string(year), std::to_string(month), std::to_string(day)});
}

// The kind folder is opened lazily on the first call only, and a failure is not retried.
fileapi::FolderHandle RecDayFolderWalk::Day(int year, int month, int day) {
  if (!kindOpened_) {
    kind_ = OpenRecTreeFolder(folder_.storagePath, {folder_.deviceFolder, folder_.source, folder_.kind});
    kindOpened_ = true;
  }
  if (year != year_) {
    yearFolder_ = kind_.Sub(std::to_string(year));  // a closed handle stays closed
    year_ = year;
    // The month is reset with the year, so a month number that repeats in a new year still gets
    // reopened. For example, 2023-05 and then 2024-05 would otherwise reuse 2023's month folder.
    month_ = -1;
  }
  if (month != month_) {
    monthFolder_ = yearFolder_.Sub(std::to_string(month));
    month_ = month;
  }
  return monthFolder_.Sub(std::to_string(day));
}

// At most two digits are read. For "0930", reading from 2 gives 30; "9a" gives 9; an offset past
// the end gives 0.
int RecNameNumber(const std::string& name, size_t at) {
  int value = 0;
  for (size_t i = at; i < at + 2 && i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') break;
    value = value * 10 + (name[i] - '0');
  }
  return value;
}

int RecNameStartSecond(const std::string& name) {
  // "093015.avi" gives 9*3600 + 30*60 + 15 = 34215.
  return RecNameNumber(name, 0) * 3600 + RecNameNumber(name, 2) * 60 + RecNameNumber(name, 4);
}

// The match is case sensitive, so ".AVI" is not accepted.
bool IsRecFileName(const std::string& name) { return name.ends_with(".avi"); }

namespace {

// The number a folder of the date levels is named by; -1 for any other name.
int DateLevelNumber(const std::string& name) {
  // Up to four digits, so year folders run up to 9999; "2024" gives 2024, while "" or "12345" give
  // -1.
  if (name.empty() || name.size() > 4) return -1;
  int value = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Whether `visit` finds something in one of the real sub-folders of `folder`
// (links are skipped), given by their native names.
template <class Visit>
bool AnySubFolder(const fileapi::FolderHandle& folder, Visit visit) {
  // The names are gathered first and visited after List returns, so no sub-folder is opened while
  // the listing runs. Only kFolder entries are kept, which leaves out files and links.
  std::vector<std::string> names;
  folder.List([&](const fileapi::FolderHandle::Entry& entry) {
    if (entry.kind == fileapi::FolderHandle::Kind::kFolder) names.push_back(entry.nativeName);
  });
  for (const std::string& name : names) {
    // Stops at the first folder that finds something.
    if (visit(name)) return true;
  }
  return false;
}

}  // namespace

bool RecFolderHoldsFilesWithin(const std::string& storagePath, const std::string& deviceFolder, int64_t from,
                               int64_t until) {
  // A device folder that breaks the level rule answers false before anything is opened.
  if (!IsRecFolderLevel(deviceFolder)) return false;
  using Date = std::tuple<int, int, int>;
  // Without bounds the span covers every date, and the seconds 0 and 86400 let any start second
  // pass on the end dates.
  Date first{0, 0, 0};
  Date last{99999, 99, 99};
  int firstSecond = 0;
  int lastSecond = 86400;
  if (from != kRecFolderFirst) {
    const RecNow at = RecNowAt(static_cast<time_t>(from));
    first = {at.year, at.month, at.day};
    firstSecond = at.hour * 3600 + at.minute * 60 + at.second;
  }
  if (until != kRecFolderNow) {
    const RecNow at = RecNowAt(static_cast<time_t>(until));
    last = {at.year, at.month, at.day};
    lastSecond = at.hour * 3600 + at.minute * 60 + at.second;
  }
  // Tuples compare year, then month, then day, so an inverted span finds nothing.
  if (first > last) return false;
  const fileapi::FolderHandle device = OpenRecTreeFolder(storagePath, {deviceFolder});
  if (!device.IsOpen()) return false;
  // source, kind, year, month, day
  return AnySubFolder(device, [&](const std::string& source) {
    const fileapi::FolderHandle sourceFolder = device.Sub(source);
    return AnySubFolder(sourceFolder, [&](const std::string& kind) {
      const fileapi::FolderHandle kindFolder = sourceFolder.Sub(kind);
      return AnySubFolder(kindFolder, [&](const std::string& yearName) {
        const int year = DateLevelNumber(yearName);
        // A name that is not a number gives -1, which is below any first year, so it is skipped.
        if (year < std::get<0>(first) || year > std::get<0>(last)) return false;
        const fileapi::FolderHandle yearFolder = kindFolder.Sub(yearName);
        return AnySubFolder(yearFolder, [&](const std::string& monthName) {
          const int month = DateLevelNumber(monthName);
          if (month < 1 || month > 12) return false;
          const fileapi::FolderHandle monthFolder = yearFolder.Sub(monthName);
          return AnySubFolder(monthFolder, [&](const std::string& dayName) {
            const Date date{year, month, DateLevelNumber(dayName)};
            // Day names of 0, -1 or outside the span are skipped before their folder is listed.
            if (std::get<2>(date) < 1 || date < first || date > last) return false;
            bool found = false;
            monthFolder.Sub(dayName).List([&](const fileapi::FolderHandle::Entry& entry) {
              // Once a file is found, the remaining entries are passed over; links and non-".avi"
              // names are never counted.
              if (found || entry.kind != fileapi::FolderHandle::Kind::kFile || !IsRecFileName(entry.name)) return;
              const int start = RecNameStartSecond(entry.name);
              // The second bounds apply only on the first and last dates. A file "093000.avi" on
              // the first date with a bound at 10:00 starts at 34200, below 36000, so it does not
              // count; on any later date it would.
              found = (date != first || start >= firstSecond) && (date != last || start <= lastSecond);
            });
            return found;
          });
        });
      });
    });
  });
}
