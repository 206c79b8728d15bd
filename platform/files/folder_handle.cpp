/*
 * Wraps one open folder descriptor and makes each lookup, open and removal relative to it, one
 * name level at a time, so each step starts from the folder already opened. Only Open takes a
 * whole path; Sub and MakeSub give handles of child folders and refuse links. A handle whose
 * descriptor is -1 makes each of these calls fail. A handle closes its descriptor when destroyed,
 * and a move leaves the source at -1.
 */
#include "platform/files/folder_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files/file_api.h"
#include "platform/files/paths.h"

namespace fileapi {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A name of one level: not empty, not "." or "..", no separator of either kind.
bool IsLevelName(const std::string& name) {
  // A separator of either kind is refused so that a name stays within this folder: "a/b", "x\\y"
  // and ".." are all rejected.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

FolderHandle::Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FolderHandle::Kind::kFile;
  if (S_ISDIR(mode)) return FolderHandle::Kind::kFolder;
  if (S_ISLNK(mode)) return FolderHandle::Kind::kLink;
  return FolderHandle::Kind::kOther;
}

}  // namespace

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left at -1, so only one destructor closes the descriptor.
FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderHandle FolderHandle::Open(const std::string& ansiPath) {
  if (ansiPath.empty()) return FolderHandle();
  // Unlike Sub, the path may pass through links, its last part too; a failed open gives a handle
  // of -1.
  return FolderHandle(::open(paths::NativePath(ansiPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

FolderHandle FolderHandle::Sub(const std::string& nativeName) const {
  if (fd_ < 0 || !IsLevelName(nativeName)) return FolderHandle();
  // O_NOFOLLOW refuses a link, O_DIRECTORY anything but a folder.
  return FolderHandle(::openat(fd_, nativeName.c_str(), kFolderFlags));
}

FolderHandle FolderHandle::MakeSub(const std::string& nativeName) const {
  if (fd_ < 0 || !IsLevelName(nativeName)) return FolderHandle();
  // mkdirat never follows a link of that name: it fails with EEXIST, and the
  // entry is then entered by Sub's rules.
  ::mkdirat(fd_, nativeName.c_str(), 0755);
  return Sub(nativeName);
}

bool FolderHandle::List(const std::function<void(const Entry&)>& onEntry) const {
  if (fd_ < 0) return false;
  // A second descriptor is opened for the listing, because closedir closes the one given to
  // fdopendir; this handle's own stays open.
  const int own = ::openat(fd_, ".", kFolderFlags);
  if (own < 0) return false;
  DIR* dir = ::fdopendir(own);
  if (!dir) {
    ::close(own);
    return false;
  }
  Entry entry;
  while (const dirent* d = ::readdir(dir)) {
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    switch (d->d_type) {
      case DT_REG: entry.kind = Kind::kFile; break;
      case DT_DIR: entry.kind = Kind::kFolder; break;
      case DT_LNK: entry.kind = Kind::kLink; break;
      case DT_UNKNOWN: {
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW makes a link read as kLink, as DT_LNK does; a failed stat gives
        // kOther.
        entry.kind = ::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? KindOf(st.st_mode) : Kind::kOther;
        break;
      }
      default: entry.kind = Kind::kOther; break;
    }
    entry.nativeName = name;
    entry.name = paths::FromNativePath(entry.nativeName);
    // entry is refilled for each name, so the callback must copy what it keeps.
    onEntry(entry);
  }
  ::closedir(dir);
  return true;
}

bool FolderHandle::Stat(const std::string& nativeName, struct stat* status) const {
  if (fd_ < 0 || !IsLevelName(nativeName)) return false;
  // A link is described itself, not its target.
  return ::fstatat(fd_, nativeName.c_str(), status, AT_SYMLINK_NOFOLLOW) == 0;
}

int FolderHandle::OpenFile(const std::string& nativeName) const {
  if (fd_ < 0 || !IsLevelName(nativeName)) return -1;
  // The caller owns the descriptor returned; O_NONBLOCK keeps a pipe from waiting for a writer,
  // and O_NOFOLLOW refuses a link.
  return ::openat(fd_, nativeName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

bool FolderHandle::RemoveEntry(const std::string& nativeName, int* error) const {
  if (fd_ < 0 || !IsLevelName(nativeName)) {
    if (error) *error = EINVAL;
    return false;
  }
  // Names refused above get EINVAL; a valid one follows the in-use rule of RemoveUnlessInUseAt.
  return RemoveUnlessInUseAt(fd_, nativeName.c_str(), error);
}

bool FolderHandle::RemoveFolder(const std::string& nativeName, int* error) const {
  if (fd_ < 0 || !IsLevelName(nativeName)) {
    if (error) *error = EINVAL;
    return false;
  }
  // AT_REMOVEDIR removes only an empty folder, and never follows a link.
  if (::unlinkat(fd_, nativeName.c_str(), AT_REMOVEDIR) == 0) return true;
  if (error) *error = errno;
  return false;
}

}  // namespace fileapi
