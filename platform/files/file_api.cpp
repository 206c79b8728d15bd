/*
 * Turns the file calls of the program's path form into POSIX calls: a path is converted with
 * paths::NativePath before the system call, and names read back from a folder go through
 * paths::FromNativePath. A whole-file write goes through a numbered temporary beside the target,
 * which is written, synced and closed before it is given its name. The set of write numbers in
 * progress, guarded by one mutex, is what the stale-temporary clean-up checks before it removes a
 * temporary of this process. Copies put aside reuse that temporary path and then take the first
 * free ".bad" name without replacing one. Data files are opened without blocking and checked by
 * kind and size before a stdio stream is handed out.
 */
#include "platform/files/file_api.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

#include "platform/files/paths.h"

namespace fileapi {

FILE* Open(const std::string& path, const char* mode) { return std::fopen(paths::NativePath(path).c_str(), mode); }

bool IsDirectory(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a folder counts as a folder, and a dangling link gives false.
  return ::stat(paths::NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a dangling link reads as missing; NameTaken is the call that still sees
  // it.
  return ::stat(paths::NativePath(path).c_str(), &st) == 0;
}

bool NameTaken(const std::string& path) {
  struct stat st {};
  // lstat does not follow a link in the last part, so a dangling link still takes the name.
  return ::lstat(paths::NativePath(path).c_str(), &st) == 0;
}

bool MakeDirectory(const std::string& path) {
  const std::string native = paths::NativePath(path);
  // 0755 is reduced by the process umask.
  if (::mkdir(native.c_str(), 0755) == 0) return true;
  struct stat st {};
  // errno is tested first, right after the failed mkdir and before stat can change it. An existing
  // entry counts only when it is a folder (a link to one too, since stat follows it), so a file
  // under the name gives false.
  return errno == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Rename(const std::string& from, const std::string& to) {
  // POSIX rename replaces an existing target in one step.
  return ::rename(paths::NativePath(from).c_str(), paths::NativePath(to).c_str()) == 0;
}

// unlink removes a link itself, not what it points to, and fails on a folder.
bool Remove(const std::string& path) { return ::unlink(paths::NativePath(path).c_str()) == 0; }

int64_t Size(const std::string& path) {
  struct stat st {};
  // Any stat failure gives -1, not only a missing file.
  if (::stat(paths::NativePath(path).c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

FileStamp Stamp(const std::string& path) {
  struct stat st {};
  FileStamp stamp;
  if (::stat(paths::NativePath(path).c_str(), &st) != 0) return stamp;
  stamp.size = static_cast<int64_t>(st.st_size);
  // Seconds and nanoseconds are folded into one count: 2 s and 500 ns give 2000000500.
  stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  return stamp;
}

namespace {

// The write numbers of this process's writes in progress (the <n> of their
// temporaries' names): a clean-up never takes them for leftovers of an earlier
// process that had the same process id.
std::mutex g_writesMutex;
std::set<unsigned> g_writesInProgress;

// Holds a write number in the set for as long as the object lives, so the number stays there
// through the whole write, including the final place call, and leaves it on every return path.
class WriteInProgress {
 public:
  explicit WriteInProgress(unsigned number) : number_(number) {
    std::lock_guard<std::mutex> lock(g_writesMutex);
    g_writesInProgress.insert(number_);
  }
  ~WriteInProgress() {
    std::lock_guard<std::mutex> lock(g_writesMutex);
    g_writesInProgress.erase(number_);
  }
  WriteInProgress(const WriteInProgress&) = delete;
  WriteInProgress& operator=(const WriteInProgress&) = delete;

 private:
  unsigned number_;
};

constexpr char kTempMark[] = ".tmp";

bool AllDigits(const std::string& text) {
  // At most ten digits, so that std::stoll and std::stoull below never get a number too large for
  // them: ten digits fit in both types.
  return !text.empty() && text.size() <= 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id and write number of a temporary's name "<base>.tmp<pid>-<n>";
// false when the name is not of that form.
bool ReadTempName(const std::string& name, const std::string& base, pid_t* pid, unsigned long long* number) {
  const std::string head = base + kTempMark;
  // The name must be longer than "<base>.tmp" and start with it: for base "a.ini",
  // "a.ini.tmp123-4" leaves the tail "123-4".
  if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0) return false;
  const std::string tail = name.substr(head.size());
  const size_t dash = tail.find('-');
  // Only the first dash splits: "12-3-4" leaves "3-4" after it, which fails the digit check.
  if (dash == std::string::npos || !AllDigits(tail.substr(0, dash)) || !AllDigits(tail.substr(dash + 1))) return false;
  const long long owner = std::stoll(tail.substr(0, dash));
  // Zero, which kill would take for the caller's own process group, and ids beyond pid_t are not
  // taken as owners.
  if (owner <= 0 || owner > std::numeric_limits<pid_t>::max()) return false;
  *pid = static_cast<pid_t>(owner);
  *number = std::stoull(tail.substr(dash + 1));
  return true;
}

// Signal 0 only probes the process: EPERM (alive, but another user's) counts as living, and only
// ESRCH counts as gone.
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

namespace {

// Writes `data` into a temporary beside the file (named so that a clean-up
// finds it when the writer was killed: RemoveStaleWriteTemporaries), synced,
// then hands it to `place`, which gives it its name; the temporary goes when
// that fails.
template <class Place>
bool WriteThroughTemporary(const std::string& native, const void* data, size_t size, Place place) {
  static std::atomic<unsigned> counter{0};
  const unsigned number = counter.fetch_add(1);
  // The number is registered before the temporary exists, so a clean-up running at the same time
  // sees it as busy.
  const WriteInProgress busy(number);
  // For "x.ini" in process 42 with number 7 the name is "x.ini.tmp42-7", the form ReadTempName
  // parses.
  const std::string temp = native + kTempMark + std::to_string(::getpid()) + "-" + std::to_string(number);
  // O_TRUNC empties a leftover file of the same name; 0644 is reduced by the umask.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  bool ok = true;
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
    // cut off by a signal (EINTR) is tried again.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // fsync is skipped once a write failed, but close runs either way, and a failed close also fails
  // the write.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  // place runs only on a temporary that was written whole, synced and closed; when it or any step
  // before fails, the temporary is unlinked.
  if (ok && !place(temp)) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

bool WriteWhole(const std::string& path, const void* data, size_t size) {
  const std::string native = paths::NativePath(path);
  // On success the temporary has become the file itself, so there is nothing left under its name
  // to remove.
  return WriteThroughTemporary(
      native, data, size, [&native](const std::string& temp) { return ::rename(temp.c_str(), native.c_str()) == 0; });
}

namespace {

// Removes the leftovers of cut-off writes in the native `folder` ("" for the
// current one, else ending in '/') whose names `readName` takes for a
// temporary's (giving its owner and write number).
template <class ReadName>
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder, ReadName readName) {
  std::vector<std::string> removed;
  // A folder that cannot be opened gives an empty list, the same as one without temporaries.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return removed;
  const pid_t self = ::getpid();
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    pid_t owner = 0;
    unsigned long long number = 0;
    // Names not of the temporary's form are skipped before any stat.
    if (!readName(name, &owner, &number)) continue;
    const std::string temp = folder + name;
    struct stat st {};
    // Only regular files are removed: lstat keeps a link from being followed, so a link or folder
    // under a matching name stays.
    if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Held while deciding and removing, so a write of this process that starts
    // with a reused name is either seen as busy or starts after the removal.
    std::lock_guard<std::mutex> lock(g_writesMutex);
    // For this process a number beyond unsigned can be no write of it, so it is stale; otherwise
    // it is stale only when the set lacks it. For another pid it is stale only when that process
    // no longer exists: "x.tmp42-7" of a living process 42 stays.
    const bool stale = owner == self ? number > std::numeric_limits<unsigned>::max() ||
                                           g_writesInProgress.count(static_cast<unsigned>(number)) == 0
                                     : ProcessGone(owner);
    // The name is returned in the program's form, without the folder; an entry whose unlink fails
    // is not listed.
    if (stale && ::unlink(temp.c_str()) == 0) removed.push_back(paths::FromNativePath(name));
  }
  ::closedir(dir);
  return removed;
}

}  // namespace

std::vector<std::string> RemoveStaleWriteTemporaries(const std::string& path) {
  const std::string native = paths::NativePath(path);
  const size_t cut = native.find_last_of('/');
  // The folder keeps its trailing '/': "/d/x.ini" splits into "/d/" and "x.ini", and a name
  // without '/' lies in the current folder.
  const std::string folder = cut == std::string::npos ? std::string() : native.substr(0, cut + 1);
  const std::string base = cut == std::string::npos ? native : native.substr(cut + 1);
  // A path ending in '/' has no file name, so nothing is removed.
  if (base.empty()) return {};
  return RemoveStaleTemporaries(folder, [&base](const std::string& name, pid_t* owner, unsigned long long* number) {
    return ReadTempName(name, base, owner, number);
  });
}

std::vector<std::string> RemoveStaleWriteTemporariesIn(const std::string& folder) {
  std::string native = paths::NativePath(folder);
  // A '/' is added so that folder plus name forms a path; an empty folder stays empty and stands
  // for the current one.
  if (!native.empty() && native.back() != '/') native += '/';
  return RemoveStaleTemporaries(native, [](const std::string& name, pid_t* owner, unsigned long long* number) {
    // The file's name is what stands before the last mark.
    const size_t mark = name.rfind(kTempMark);
    // rfind takes the last ".tmp": "a.tmp.tmp5-1" gives the file name "a.tmp". mark > 0 refuses a
    // name starting with the mark, whose file name would be empty.
    return mark != std::string::npos && mark > 0 && ReadTempName(name, name.substr(0, mark), owner, number);
  });
}

// flock locks the open file, not the descriptor number; LOCK_NB makes a lock held elsewhere fail
// at once instead of waiting. The lock binds only callers that also use flock.
bool LockForWriting(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool RemoveUnlessInUse(const std::string& path, int* error) {
  return RemoveUnlessInUseAt(AT_FDCWD, paths::NativePath(path).c_str(), error);
}

bool RemoveUnlessInUseAt(int folderFd, const char* name, int* error) {
  // A link fails to open here (O_NOFOLLOW) and is removed as it is.
  const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // When the file opens and another descriptor holds its lock, the entry stays and EBUSY is
  // reported. When it cannot be opened at all (a link, no read permission, missing), the unlink is
  // still tried and its own errno is reported.
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    if (error) *error = EBUSY;
    return false;
  }
  // A lock taken here is held across the unlink, so a LockForWriting on that file in the meantime
  // fails.
  const bool removed = ::unlinkat(folderFd, name, 0) == 0;
  // errno is saved before close can change it.
  const int unlinkError = errno;
  if (fd >= 0) ::close(fd);
  if (!removed && error) *error = unlinkError;
  return removed;
}

const char* DataFileErrorText(DataFileError error) {
  switch (error) {
    case DataFileError::kNone: return "read";
    case DataFileError::kMissing: return "missing";
    case DataFileError::kNotAFile: return "not a file (a folder or another kind of entry)";
    case DataFileError::kTooLarge: return "larger than any file the program writes";
    case DataFileError::kCannotRead: return "cannot be read";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "cannot be read";
}

EntryKind KindOfNativeEntry(const std::string& nativePath) {
  struct stat st {};
  // stat follows a link, so a dangling link, like any stat failure, reads as missing.
  if (::stat(nativePath.c_str(), &st) != 0) return EntryKind::kMissing;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  if (S_ISFIFO(st.st_mode)) return EntryKind::kPipe;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return EntryKind::kDevice;
  if (S_ISSOCK(st.st_mode)) return EntryKind::kSocket;
  return EntryKind::kOther;
}

const char* EntryKindText(EntryKind kind) {
  switch (kind) {
    case EntryKind::kMissing: return "missing";
    case EntryKind::kFile: return "a file";
    case EntryKind::kFolder: return "a folder";
    case EntryKind::kPipe: return "a named pipe (FIFO)";
    case EntryKind::kDevice: return "a device";
    case EntryKind::kSocket: return "a socket";
    case EntryKind::kOther: break;
  }
  // kOther and any value outside the enumerators end here.
  return "an entry that is no file";
}

std::string DataFileProblemText(const std::string& nativePath, DataFileError error) {
  // Only kNotAFile looks at the entry again, asking the file system at the time of this call.
  if (error != DataFileError::kNotAFile) return DataFileErrorText(error);
  return std::string("not a file: it is ") + EntryKindText(KindOfNativeEntry(nativePath));
}

namespace {

// What the n-th copy put aside adds to the file's name (1: ".bad").
std::string AsideSuffix(int n) { return n == 1 ? std::string(".bad") : ".bad." + std::to_string(n); }

// Once 1000 names are taken, no copy is made.
constexpr int kMaxAsideCopies = 1000;

// Renames `from` to `to` unless an entry has that name; false with errno
// EEXIST when one has.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE makes the check and the rename one step, so an existing copy is never
  // overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only EINVAL or ENOSYS, a file system or kernel without the flag, leads to the second way;
  // EEXIST and every other error go to the caller.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a second link is made only under a free name.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  // link fails with EEXIST on a taken name, so the second way keeps the same rule; the result of
  // removing the old name is not checked.
  return true;
}

// Renames `from` to the first free name of a copy of the native `file`; the
// suffix used, or "" when none could be.
std::string RenameToFreeAsideName(const std::string& from, const std::string& file) {
  // Tries ".bad", ".bad.2", ".bad.3" ... in turn: with ".bad" and ".bad.2" taken, the copy becomes
  // ".bad.3".
  for (int n = 1; n <= kMaxAsideCopies; ++n) {
    if (RenameNoReplace(from, file + AsideSuffix(n))) return AsideSuffix(n);
    // ENOTEMPTY stands for a folder under that name and also moves on; any other error ends the
    // search with no copy.
    if (errno != EEXIST && errno != ENOTEMPTY) return std::string();
  }
  return std::string();
}

}  // namespace

std::string MoveAsideNative(const std::string& nativePath) {
  // The copy's name is built from the file's own name, so both arguments are the same native path.
  const std::string suffix = RenameToFreeAsideName(nativePath, nativePath);
  return suffix.empty() ? suffix : nativePath + suffix;
}

std::string MoveAside(const std::string& path) {
  // The file is renamed in native form, and the path returned is rebuilt in the program's form.
  const std::string suffix = RenameToFreeAsideName(paths::NativePath(path), paths::NativePath(path));
  return suffix.empty() ? suffix : path + suffix;
}

std::string WriteAside(const std::string& path, const void* data, size_t size) {
  const std::string native = paths::NativePath(path);
  std::string suffix;
  // The synced temporary itself is renamed to the copy's name, so the copy appears whole. When no
  // free name is found, place fails and the temporary is removed.
  WriteThroughTemporary(native, data, size, [&](const std::string& temp) {
    suffix = RenameToFreeAsideName(temp, native);
    return !suffix.empty();
  });
  // suffix also stays empty when the write failed before place ran.
  return suffix.empty() ? suffix : path + suffix;
}

namespace {

// Whether `name` is that of a copy put aside of the file named `base`:
// "<base>.bad" or "<base>.bad.<n>".
bool IsAsideName(const std::string& name, const std::string& base) {
  const std::string head = base + ".bad";
  if (name.compare(0, head.size(), head) != 0) return false;
  const std::string tail = name.substr(head.size());
  // "x.bad" and "x.bad.12" qualify; "x.bad." and "x.badly" do not.
  return tail.empty() || (tail.size() > 1 && tail[0] == '.' && AllDigits(tail.substr(1)));
}

// Whether the native file holds exactly `size` bytes equal to `data`.
bool HoldsExactly(const std::string& native, const void* data, size_t size) {
  struct stat st {};
  // lstat means a link under a copy's name never counts, and a size mismatch refuses the file
  // before any read.
  if (::lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) != size) {
    return false;
  }
  std::string bytes;
  FILE* file = std::fopen(native.c_str(), "rb");
  if (file == nullptr) return false;
  // ReadRest refuses the file if it grew past `size` in the meantime, and a size of zero needs no
  // compare.
  const bool read = ReadRest(file, bytes, static_cast<int64_t>(size));
  std::fclose(file);
  return read && bytes.size() == size && (size == 0 || std::memcmp(bytes.data(), data, size) == 0);
}

}  // namespace

std::string KeepAside(const std::string& path, const void* data, size_t size) {
  const std::string native = paths::NativePath(path);
  const size_t cut = native.find_last_of('/');
  const std::string folder = cut == std::string::npos ? std::string() : native.substr(0, cut + 1);
  const std::string base = cut == std::string::npos ? native : native.substr(cut + 1);
  std::string kept;
  if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (const dirent* d = ::readdir(dir)) {
      const std::string name = d->d_name;
      // The first matching copy in listing order is taken, and its suffix is put back on the
      // program-form path.
      if (!IsAsideName(name, base) || !HoldsExactly(folder + name, data, size)) continue;
      kept = path + name.substr(base.size());
      break;
    }
    ::closedir(dir);
  }
  // When no copy held these bytes, or the folder could not be listed, a new copy is written.
  return kept.empty() ? WriteAside(path, data, size) : kept;
}

FILE* OpenDataFile(const std::string& path, int64_t maxBytes, DataFileError* error) {
  return OpenNativeDataFile(paths::NativePath(path), maxBytes, error);
}

FILE* OpenNativeDataFile(const std::string& nativePath, int64_t maxBytes, DataFileError* error) {
  DataFileError why = DataFileError::kNone;
  FILE* file = nullptr;
  // Opened without waiting, so that a pipe under the file's name is found out
  // by its kind instead of waiting for a writer.
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) {
    // ENOTDIR (a part of the path is no folder) counts as missing; other open errors, such as a
    // denied permission, give kCannotRead.
    why = errno == ENOENT || errno == ENOTDIR ? DataFileError::kMissing : DataFileError::kCannotRead;
  } else if (::fstat(fd, &st) != 0) {
    why = DataFileError::kCannotRead;
  } else if (!S_ISREG(st.st_mode)) {
    // fstat describes what was opened, so a link is judged by its target.
    why = DataFileError::kNotAFile;
  } else if (st.st_size > maxBytes) {
    // A file of exactly maxBytes bytes is still accepted.
    why = DataFileError::kTooLarge;
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(file = ::fdopen(fd, "rb"))) {
    // Blocking mode is restored so that stdio reads wait as usual; a failed fdopen leaves the
    // descriptor open for the close below.
    why = DataFileError::kCannotRead;
  }
  // Once fdopen succeeded, the stream owns the descriptor, so fd is closed only when no stream was
  // made.
  if (!file && fd >= 0) ::close(fd);
  // *error is set on success too, to kNone.
  if (error) *error = why;
  return file;
}

bool ReadRest(FILE* file, std::string& out, int64_t maxBytes) {
  out.clear();
  // A 64 KiB buffer on the stack for each call.
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // Checked before appending, so `out` never holds more than maxBytes bytes; what was read so
    // far stays in `out` on this return.
    if (static_cast<int64_t>(out.size() + n) > maxBytes) return false;  // it grew while being read
    out.append(buffer, n);
  }
  // fread gives 0 both at the end and on an error; ferror tells which.
  return !std::ferror(file);
}

bool ReadWhole(const std::string& path, std::string& out, int64_t maxBytes, DataFileError* error) {
  out.clear();
  FILE* f = OpenDataFile(path, maxBytes, error);
  if (!f) return false;
  const bool ok = ReadRest(f, out, maxBytes);
  std::fclose(f);
  // A failed read clears the partial content and reports kCannotRead, the growth past maxBytes
  // included.
  if (!ok) {
    out.clear();
    if (error) *error = DataFileError::kCannotRead;
  }
  return ok;
}

int64_t FoundEntry::Size() const {
  struct stat st {};
  // Flag 0 follows a link, giving its target's size. folderFd_ is the listing's descriptor, open
  // only while FindFiles runs, so the call is meant for the callback.
  if (::fstatat(folderFd_, nativeName_.c_str(), &st, 0) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool FindFiles(const std::string& pattern, const std::function<void(const FoundEntry&)>& onEntry) {
  const size_t cut = paths::LastSeparator(pattern);
  const std::string folder = cut == std::string::npos ? std::string(".") : pattern.substr(0, cut + 1);
  // "data\\*.ini" gives the folder "data\\" and the mask "*.ini"; a pattern without a separator
  // lists the current folder ".".
  const std::string mask = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  // "*" and "*.*" skip fnmatch, so "*.*" also matches names without a dot.
  const bool all = mask == "*" || mask == "*.*";
  // The mask is converted to native form so it compares with native names.
  const std::string nativeMask = all ? std::string() : paths::NativePath(mask);

  DIR* dir = ::opendir(paths::NativePath(folder).c_str());
  if (!dir) return false;
  FoundEntry entry;
  entry.folderFd_ = ::dirfd(dir);
  while (const dirent* d = ::readdir(dir)) {
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    // With flags 0 a leading dot is matched by '*' or '?' too, so hidden names are listed.
    if (!all && ::fnmatch(nativeMask.c_str(), name, 0) != 0) continue;
    entry.nativeName_ = name;
    entry.name_ = paths::FromNativePath(entry.nativeName_);
    // d_type may be unknown on some file systems, and a link is followed to see whether it leads
    // to a folder; a dangling link counts as no folder.
    if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
      struct stat st {};
      entry.isDirectory_ = ::fstatat(entry.folderFd_, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    } else {
      entry.isDirectory_ = d->d_type == DT_DIR;
    }
    // The same FoundEntry is refilled for each name, so the callback must copy what it keeps.
    onEntry(entry);
  }
  ::closedir(dir);
  // True even when no name matched.
  return true;
}

}  // namespace fileapi
