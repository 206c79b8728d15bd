// A folder held open by descriptor, for walking a tree without following the
// symbolic links inside it.
//
// FolderHandle::Open opens the top of the tree by its ANSI path as the system
// finds it: links on the way there are followed (a drive folder or a storage
// path may well be a link to a disk). Below it nothing is followed: Sub enters
// an entry only when it is a real folder, and a link, a file, ".", "..", an
// empty name or a name holding a separator gives a closed handle; files are
// opened, measured and removed relative to the folder, never through a link.
//
// Names below the top are native (UTF-8) names, as List gives them; a name
// made from program text is converted with codepage::GbkToUtf8.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

namespace fileapi {

class FolderHandle {
 public:
  enum class Kind { kFile, kFolder, kLink, kOther };

  struct Entry {
    std::string nativeName;
    std::string name;  // ANSI
    Kind kind = Kind::kOther;
  };

  FolderHandle() = default;
  ~FolderHandle();
  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;

  static FolderHandle Open(const std::string& ansiPath);

  // The sub-folder `nativeName`, entered only when it is a real folder.
  FolderHandle Sub(const std::string& nativeName) const;
  // The same, making the folder first when there is no entry of that name.
  FolderHandle MakeSub(const std::string& nativeName) const;

  bool IsOpen() const { return fd_ >= 0; }

  // The entries without "." and "..", in the order the file system returns
  // them; a link is reported as a link, whatever it points to. False when the
  // handle is closed or the folder cannot be read.
  bool List(const std::function<void(const Entry&)>& onEntry) const;

  // The entry's own status (a link's, not its target's); false when missing.
  bool Stat(const std::string& nativeName, struct stat* status) const;

  // A descriptor of an entry opened for reading, never through a link (-1 for
  // a link); the open never blocks (a special file gives a descriptor that
  // reads fail on). The caller knows what the entry is (List, Stat) and
  // closes the descriptor.
  int OpenFile(const std::string& nativeName) const;

  // Removes a file or a link (the link itself, never what it points to). A
  // file that a writer holds (LockForWriting) stays: false with *error EBUSY.
  // False with *error = errno for any other failure.
  bool RemoveEntry(const std::string& nativeName, int* error) const;
  // Removes an empty sub-folder; false with *error = errno.
  bool RemoveFolder(const std::string& nativeName, int* error) const;

 private:
  explicit FolderHandle(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace fileapi
