/*
 * Builds and creates the record folder tree of a storage path. RecordKindFolder and
 * RecordDayFolder only compose path strings. CreateRecordFolder makes a path by first making its
 * parent recursively. MakeRecTreeFolder makes the Record folder that way, then opens each level
 * below it through folder handles. CreateRecordDayFolder passes it the same levels, with the date
 * numbers in the same decimal form that RecordDayFolder writes as text.
 */
#include "records/recording/record_folders.h"

#include <cstdio>

#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "records/search/rec_folder_tree.h"

// The start type picks the kind constant; a null result is what makes CreateRecordDayFolder return
// false.
const char* RecordKindWord(int startType) {
  switch (startType) {
    case 0: return kRecKindSchedule;
    case 1: return kRecKindMotion;
    case 2: return kRecKindIo;
    default: return nullptr;
  }
}

std::string RecordKindFolder(const std::string& storagePath, const std::string& deviceFolder, const char* kind) {
  return paths::ChildPath(storagePath, "Record") + "\\" + deviceFolder + "\\" + kRecSourceLocal + "\\" + kind;
}

std::string RecordDayFolder(const std::string& storagePath, const std::string& deviceFolder, const char* kind, int year,
                            int month, int day) {
  char date[48];
  // Writes the date with a separator on both sides, e.g. 2026, 3, 7 as "\2026\3\7\", so appending
  // it to the kind folder gives the trailing backslash.
  std::snprintf(date, sizeof date, "\\%d\\%d\\%d\\", year, month, day);
  return RecordKindFolder(storagePath, deviceFolder, kind) + date;
}

bool CreateRecordFolder(const std::string& folder) {
  std::string path = folder;
  if (path.size() < 2) return false;
  if (paths::EndsWithSeparator(path)) path.pop_back();
  if (path.empty()) return false;
  // A path shorter than four characters once its trailing separator is cut, such as "D:", ends the
  // recursion: it is only checked, never made.
  if (path.size() < 4) return fileapi::IsDirectory(path);
  if (fileapi::IsDirectory(path)) return true;
  const size_t cut = paths::LastSeparator(path);
  // A separator at index 0 would leave an empty parent, so it is refused like a path without any
  // separator.
  if (cut == std::string::npos || cut < 1) return false;  // no parent left to make it in
  const std::string parent = path.substr(0, cut);
  if (!CreateRecordFolder(parent)) return false;
  return fileapi::MakeDirectory(path);
}

fileapi::FolderHandle MakeRecTreeFolder(const std::string& storagePath, const std::vector<std::string>& levels,
                                        bool* linked) {
  if (linked) *linked = false;
  for (const std::string& level : levels) {
    if (!IsRecFolderLevel(level)) return fileapi::FolderHandle();
  }
  const std::string record = paths::ChildPath(storagePath, "Record");
  if (storagePath.empty() || !CreateRecordFolder(record)) return fileapi::FolderHandle();
  fileapi::FolderHandle folder = fileapi::FolderHandle::Open(record);
  for (const std::string& level : levels) {
    const std::string native = codepage::GbkToUtf8(level);
    fileapi::FolderHandle next = folder.MakeSub(native);
    // A level that cannot be made is checked with Stat only to report a symbolic link; the closed
    // handle is returned either way.
    if (!next.IsOpen()) {
      struct stat status {};
      if (linked && folder.Stat(native, &status) && S_ISLNK(status.st_mode)) *linked = true;
      return next;
    }
    folder = std::move(next);
  }
  return folder;
}

bool CreateRecordDayFolder(const std::string& storagePath, const std::string& deviceFolder, const char* kind, int year,
                           int month, int day, bool* linked) {
  if (!kind) return false;
  return MakeRecTreeFolder(
             storagePath,
             {deviceFolder, kRecSourceLocal, kind, std::to_string(year), std::to_string(month), std::to_string(day)},
             linked)
      .IsOpen();
}
