// The record folder tree as its readers see it: under a storage path the levels
// "Record", the device folder, the source ("Local"), the kind ("Schedule", "IO",
// "Motion"), then year, month and day as plain decimal numbers. A record file in
// a day folder starts its name with its start time (hhmmss) and ends in ".avi".
//
// Two rules hold for every reader and writer of the tree:
//   - a device folder name is the device's own name and nothing else: an empty
//     name, "." or "..", or a name holding a separator ('\' or '/' outside GBK
//     double-byte characters) names no folder, and such a device is skipped;
//   - nothing below a storage path's "Record" folder is followed through a
//     symbolic link: the tree is entered level by level (fileapi::FolderHandle),
//     a linked entry is skipped by readers and removed as a link by deleters.
//     The storage path itself (and a drive folder) may be a link.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/folder_handle.h"

struct DevInfo;

// The kinds of recording, in the order the searches visit them.
constexpr const char* kRecKindSchedule = "Schedule";
constexpr const char* kRecKindIo = "IO";
constexpr const char* kRecKindMotion = "Motion";
constexpr const char* kRecSourceLocal = "Local";

// The device's folder name: its DevName, or DevId "-" DevName for an NVR
// channel, cut to fit one folder entry when longer (FitEntryName); empty when
// that name cannot name a folder of the tree (above).
std::string RecDeviceFolderName(const DevInfo& dev);
// The same for a device of type `devType` with that DevId and DevName.
std::string RecDeviceFolderName(int devType, std::string_view devId, std::string_view devName);
// Whether a text can name one level of the tree (above).
bool IsRecFolderLevel(const std::string& name);

// A device folder that holds a device's recordings: the folder of its name,
// or of a key it had before it was renamed (former_names.h), each with the
// time in which what was recorded there is the device's own (seconds since
// 1970, both ends included; key_history.h): a folder of a former name up to
// the moment the name went (later files there are another device's, one that
// took that name afterwards), and a name another device had before from the
// moment the device took it.
constexpr int64_t kRecFolderNow = INT64_MAX;
constexpr int64_t kRecFolderFirst = INT64_MIN;
struct RecDeviceFolder {
  std::string name;
  int64_t until = kRecFolderNow;
  int64_t from = kRecFolderFirst;
  bool operator==(const RecDeviceFolder&) const = default;
};
// The device's folders: its names' before, the one it gave up first first,
// then its own (RecDeviceFolderName); a folder it had at two times apart is
// listed once for each. Names that name no folder are left out.
std::vector<RecDeviceFolder> RecDeviceFolders(const DevInfo& dev);

// Whether the device folder `deviceFolder` under the storage path holds a
// record file (of any source and kind) that starts within [from, until]
// (seconds since 1970, both included; kRecFolderFirst and kRecFolderNow for
// no bound). Only the day folders of those dates are listed.
bool RecFolderHoldsFilesWithin(const std::string& storagePath, const std::string& deviceFolder, int64_t from,
                               int64_t until);

// The folder "<storage>\Record\<levels>..." entered level by level without
// following a link below "Record"; closed when a level is missing, a link or
// not a folder, or breaks the folder-name rule.
fileapi::FolderHandle OpenRecTreeFolder(const std::string& storagePath, const std::vector<std::string>& levels);

// One day folder of one device and kind.
struct RecDayFolder {
  std::string storagePath;  // as the scheme stores it
  std::string deviceFolder;
  std::string source = kRecSourceLocal;
  std::string kind;
  int year = 0;
  int month = 0;
  int day = 0;

  // "<storage>\Record\<device>\<source>\<kind>\<y>\<m>\<d>\" (ANSI).
  std::string Path() const;
  // Path() and "*.*": the folder's pattern in the program's log texts.
  std::string Pattern() const { return Path() + "*.*"; }
  fileapi::FolderHandle Open() const;
};

// The day folders of one device, source and kind, date after date: the levels
// above the day are entered once and kept while the dates stay in them (a
// year's search enters the kind folder once, each year and month folder once),
// by the same rules as RecDayFolder::Open.
class RecDayFolderWalk {
 public:
  // `folder` names the storage path, device, source and kind; its date is not read.
  explicit RecDayFolderWalk(const RecDayFolder& folder) : folder_(folder) {}

  // The day folder of that date (closed when it, or a level above, is missing,
  // a link or not a folder).
  fileapi::FolderHandle Day(int year, int month, int day);

 private:
  RecDayFolder folder_;
  bool kindOpened_ = false;
  fileapi::FolderHandle kind_;
  int year_ = -1;
  fileapi::FolderHandle yearFolder_;
  int month_ = -1;
  fileapi::FolderHandle monthFolder_;
};

// The number written by the (at most two) decimal digits of `name` at `at`:
// the first character that is not a digit ends it, an empty number is 0, and
// characters past the end of the name are not read.
int RecNameNumber(const std::string& name, size_t at);

// Start time of a record file in seconds of the day, from the first six
// characters of its name (hour, minute, second).
int RecNameStartSecond(const std::string& name);

// A record file name as the readers accept it: ends in ".avi" exactly
// (lower case).
bool IsRecFileName(const std::string& name);
