/*
 * Answers free space, total size and same-drive questions for ANSI paths that may not exist yet.
 * It climbs from the native path to the deepest existing folder and asks statvfs or stat there.
 * For a drive-letter path the climb never rises above the drive folder, which must itself exist.
 */
#include "platform/files/storage_drive.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>

#include "platform/files/paths.h"

namespace storage {
namespace {

bool IsDriveLetterPath(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool IsFolder(const std::string& native, struct stat* info) {
  return ::stat(native.c_str(), info) == 0 && S_ISDIR(info->st_mode);
}

// The deepest existing folder of the path, not above its drive folder; false
// when there is none.
bool Anchor(const std::string& path, std::string* native, struct stat* info) {
  if (path.empty()) return false;
  std::string at = paths::NativePath(path);
  std::string stop = at;
  // For a path with no drive letter, stop is the whole path, so that path must already be a folder
  // and no climbing happens.
  if (IsDriveLetterPath(path)) stop = paths::DriveFolder(path[0]);
  if (!IsFolder(stop, info)) return false;
  while (!at.empty()) {
    if (IsFolder(at, info)) {
      *native = at;
      return true;
    }
    // For "D:\\Rec\\a", when neither "<root>/D/Rec/a" nor "<root>/D/Rec" exists, the climb ends at
    // "<root>/D"; a shorter path than that is never tried.
    if (!stop.empty() && at.size() <= stop.size()) return false;
    while (!at.empty() && at.back() == '/') at.pop_back();
    const size_t slash = at.rfind('/');
    if (slash == std::string::npos) return false;
    // A parent at the very first slash is the root "/".
    at = slash == 0 ? std::string("/") : at.substr(0, slash);
  }
  return false;
}

bool FileSystemOf(const std::string& path, struct statvfs* fs) {
  std::string native;
  struct stat info {};
  return Anchor(path, &native, &info) && ::statvfs(native.c_str(), fs) == 0;
}

}  // namespace

bool FreeBytes(const std::string& path, uint64_t* bytes) {
  struct statvfs fs {};
  if (!FileSystemOf(path, &fs)) return false;
  *bytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  return true;
}

bool TotalBytes(const std::string& path, uint64_t* bytes) {
  struct statvfs fs {};
  if (!FileSystemOf(path, &fs)) return false;
  *bytes = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
  return true;
}

bool SameDrive(const std::string& a, const std::string& b) {
  std::string native;
  struct stat infoA {};
  struct stat infoB {};
  // The second call overwrites `native`; only the two device numbers are compared, and both paths
  // need an existing anchor.
  return Anchor(a, &native, &infoA) && Anchor(b, &native, &infoB) && infoA.st_dev == infoB.st_dev;
}

}  // namespace storage
