// The length of a record file in whole seconds as the record-file reader
// counts it: its key-frame count K (video frames over the frame rate, at least
// 1), or 0 when the reader refuses the file. The day map asks it of every file
// of a day, so it reads as little as it can:
//   - a file that the recorder closed carries a summary of its index in its
//     header (clipta/record_file_layout.h): one read of the header, no index;
//   - any other file (another program's, one still being written, one whose
//     recorder died) is opened by the reader (CRecFileReader), which reads its
//     index or walks its chunks;
//   - the figures of files that have not changed for a while are kept, keyed
//     by path, size, modification and change times and inode (a bounded
//     table, emptied when full), so a day shown again reads nothing but its
//     folder. The change time cannot be set back: a file replaced by another
//     of the same length and modification time is measured again.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/files/folder_handle.h"

// K from the summary of an open record file (status: its fstat); -1 when the
// file has no intact summary that fits it (the reader must then be asked).
int RecFileSecondsFromSummary(int fd, const struct stat& status);

class CRecFileSeconds {
 public:
  static constexpr size_t kMaxEntries = 20000;
  // A file unchanged for this long is taken to be finished with.
  static constexpr int kSettledSeconds = 2;

  CRecFileSeconds();

  // The one table of the program (the search page and the relay threads share it).
  static CRecFileSeconds& Shared();

  // K of the regular file `nativeName` of `folder`, whose own status is
  // `status`; `path` is its ANSI path (the table's key, and the path the
  // reader opens when the summary does not answer).
  int Seconds(const fileapi::FolderHandle& folder, const std::string& nativeName, const struct stat& status,
              const std::string& path);

  void Clear();
  size_t Count() const;

 private:
  struct Entry {
    off_t size = 0;
    struct timespec mtime {};
    struct timespec ctime {};
    ino_t inode = 0;
    dev_t device = 0;
    int seconds = 0;
  };
  bool Find(const std::string& path, const struct stat& status, int* seconds) const;
  void Keep(const std::string& path, const struct stat& status, int seconds);

  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};
