// File-system calls on the program's ANSI Windows-form paths (see paths.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace fileapi {

FILE* Open(const std::string& path, const char* mode);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
// Whether an entry of that name exists, a link too (dangling or not).
bool NameTaken(const std::string& path);
bool MakeDirectory(const std::string& path);  // one level; true when it exists afterwards
bool Rename(const std::string& from, const std::string& to);
bool Remove(const std::string& path);
int64_t Size(const std::string& path);  // -1 when missing

// What tells one content of a file from the next: a file written again (in
// place, or replaced by a rename) has another stamp. `size` is -1 when the
// file is missing.
struct FileStamp {
  int64_t size = -1;
  int64_t modifiedNs = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp Stamp(const std::string& path);

// Replaces the file's content: writes a temporary file in the same folder,
// syncs it and renames it over the old one, so a crash mid-write leaves either
// the old or the new content, never a part of it.
bool WriteWhole(const std::string& path, const void* data, size_t size);

// Removes the temporaries that WriteWhole left beside `path` when its writer
// was killed mid-write: entries of the file's own folder named exactly
// "<file name>.tmp<pid>-<n>" (decimal numbers) whose process is gone, or that
// this process made and no write of it is still busy with. A temporary of a
// living process (another instance saving the same file) and every other name
// are left alone. Returns the names removed.
std::vector<std::string> RemoveStaleWriteTemporaries(const std::string& path);
// The same for every file of the folder `folder` (ANSI, ending in a
// separator or not): each entry named "<file name>.tmp<pid>-<n>" of a
// non-empty file name, left as above. A start clears what a kill left.
std::vector<std::string> RemoveStaleWriteTemporariesIn(const std::string& folder);

// A file being written holds an exclusive lock on its descriptor
// (LockForWriting), and RemoveUnlessInUse leaves such a file alone: a file that
// a writer has open is not deleted, as on the system the program came from.
// RemoveUnlessInUse removes a symbolic link itself, never what it points to;
// false with *error = errno (EBUSY for a file in use) when nothing was removed.
bool LockForWriting(int fd);
bool RemoveUnlessInUse(const std::string& path, int* error);
// The same for the native name `name` relative to the folder descriptor
// `folderFd` (AT_FDCWD: the current folder).
bool RemoveUnlessInUseAt(int folderFd, const char* name, int* error);

// The most that a configuration or data file read whole may hold: a larger
// one is no file the program wrote, and reading it would take its memory.
constexpr int64_t kMaxDataFileBytes = int64_t{64} << 20;

// For a data file whose reader bounds what it takes itself (record files,
// pictures, files sent to a peer): only its kind is checked.
constexpr int64_t kAnyDataFileSize = INT64_MAX;

// Why a configuration or data file was not read.
enum class DataFileError { kNone, kMissing, kNotAFile, kTooLarge, kCannotRead };
// A few words for the log ("a folder or another kind of entry" ...).
const char* DataFileErrorText(DataFileError error);

// What an entry under a file's name is (a link is followed).
enum class EntryKind { kMissing, kFile, kFolder, kPipe, kDevice, kSocket, kOther };
EntryKind KindOfNativeEntry(const std::string& nativePath);
// "a folder", "a named pipe (FIFO)", "a device" ... for the log.
const char* EntryKindText(EntryKind kind);
// Why the file at `nativePath` was not read, for the log: what it is when it
// is no file ("not a file: it is a named pipe (FIFO)"), else DataFileErrorText.
std::string DataFileProblemText(const std::string& nativePath, DataFileError error);

// A copy of a file that could not be used, kept beside it: "<file>.bad", or
// when that name is taken "<file>.bad.2", "<file>.bad.3" ... - an earlier copy
// is never replaced. MoveAside renames the file itself to the first free name,
// WriteAside writes `data` there (whole, through a temporary). The path used,
// or "" when no copy could be made. Native and ANSI forms as the other calls.
std::string MoveAsideNative(const std::string& nativePath);
std::string MoveAside(const std::string& path);
std::string WriteAside(const std::string& path, const void* data, size_t size);
// As WriteAside, unless an earlier copy of the file (a regular file named
// "<file>.bad" or "<file>.bad.<n>") holds exactly these bytes: that copy's
// path then, and nothing is written. A file kept aside again unchanged (a
// start after start on a damaged file left in its place, a change tried again
// after a kill) is kept once.
std::string KeepAside(const std::string& path, const void* data, size_t size);

// Opens a configuration or data file for reading when it is a regular file (or
// a link to one) of at most `maxBytes` bytes. A folder, a device, a pipe or a
// socket under the file's name is not read (a pipe is not waited on), nor is a
// larger file. Null, with *error saying why, when it is not opened.
FILE* OpenDataFile(const std::string& path, int64_t maxBytes = kMaxDataFileBytes, DataFileError* error = nullptr);
// The same for a native (UTF-8) path, such as a file of the user's configuration folder.
FILE* OpenNativeDataFile(const std::string& nativePath, int64_t maxBytes = kMaxDataFileBytes,
                         DataFileError* error = nullptr);

// Reads a configuration or data file whole, as OpenDataFile opens it; false
// (with *error) when it is not opened or not read to its end within `maxBytes`.
bool ReadWhole(const std::string& path, std::string& out, int64_t maxBytes = kMaxDataFileBytes,
               DataFileError* error = nullptr);
// Reads what is left of an open file into `out`; false on a read error or when
// more than `maxBytes` bytes are left.
bool ReadRest(FILE* file, std::string& out, int64_t maxBytes = kMaxDataFileBytes);

// One entry of a folder listing (FindFiles).
class FoundEntry {
 public:
  const std::string& Name() const { return name_; }  // ANSI, without the folder
  bool IsDirectory() const { return isDirectory_; }
  // Length in bytes; -1 when the entry cannot be read. Asked of the file
  // system only when called.
  int64_t Size() const;

 private:
  friend bool FindFiles(const std::string&, const std::function<void(const FoundEntry&)>&);
  int folderFd_ = -1;
  std::string nativeName_;
  std::string name_;
  bool isDirectory_ = false;
};

// Lists the entries of a folder whose names match a pattern, in the order the
// file system returns them, without "." and "..": `pattern` is an ANSI path
// whose last part (after the last backslash or slash) is the name mask, with
// '*' for any run of characters and '?' for one; "*.*" and "*" match every
// name (matching is case-sensitive). False (nothing listed) when the folder
// cannot be opened.
bool FindFiles(const std::string& pattern, const std::function<void(const FoundEntry&)>& onEntry);

}  // namespace fileapi
