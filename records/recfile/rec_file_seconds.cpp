/*
 * Works out a record file's length in whole seconds and keeps the answers in one process-wide
 * table guarded by a mutex. Seconds first asks Find for a kept figure. Failing that, it reads the
 * summary in the file's header through a descriptor opened on the folder, and only when that gives
 * -1 does it open the file with CRecFileReader. Find trusts a kept entry only while the size, both
 * times, the inode and the device all still match the file's stat, so any change to the file makes
 * it be measured again.
 */
#include "records/recfile/rec_file_seconds.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "clipta/record_file_layout.h"
#include "records/recfile/rec_file_reader.h"

namespace {

// Byte offsets in the file's header of the stream count, the frame rate, the RIFF size and the
// hdrl size, each read as a little-endian u32 by U32.
constexpr size_t kStreamCountAt = 56;
constexpr size_t kFrameRateAt = 132;
constexpr size_t kRiffSizeAt = 4;
constexpr size_t kHdrlSizeAt = 16;

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Reads exactly length bytes at offset at with pread, without moving any file position. It retries
// after EINTR and keeps going after partial reads, and returns false on an error or when the file
// ends early, so a short file fails instead of leaving part of out unset.
bool ReadAt(int fd, uint64_t at, void* out, size_t length) {
  size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd, static_cast<uint8_t*>(out) + got, length - got, static_cast<off_t>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

int RecFileSecondsFromSummary(int fd, const struct stat& status) {
  using namespace recordfile;
  // One read of the header's first bytes: the summary is written after
  // everything it describes (the index, the header's figures), and the file's
  // length says that it still describes the file.
  uint8_t head[kSummaryAt + kSummarySize];
  if (!ReadAt(fd, 0, head, sizeof head)) return -1;
  Summary summary;
  // The summary must decode, and the file length it records must equal st_size. A file that has
  // grown or been cut since the summary was written gives -1, and the caller then opens it with
  // the reader.
  if (!DecodeSummary(head + kSummaryAt, &summary) || static_cast<uint64_t>(status.st_size) != summary.fileLength) {
    return -1;
  }
  // The reader finds the "movi" list where the layout puts it, and the index
  // inside the file.
  const uint32_t streams = U32(head + kStreamCountAt);
  if (streams != 1 && streams != 2) return -1;
  const uint32_t movi = streams == 2 ? kMoviTwoStreams : kMoviOneStream;
  // Two streams take hdrl size + 16 as the candidate, one stream takes RIFF size + 4. A candidate
  // inside [9892, 19792] that differs from the fixed "movi" position refuses the summary. For
  // example, one stream with a RIFF size of 5664 gives 5668, which is below the low bound and is
  // ignored.
  const uint32_t candidate = streams == 2 ? U32(head + kHdrlSizeAt) + 16 : U32(head + kRiffSizeAt) + 4;
  if (candidate >= kRecMoviCandidateLow && candidate <= kRecMoviCandidateHigh && candidate != movi) return -1;
  // The index (an 8-byte list head plus 16 bytes an entry) must start at or after the "movi"
  // position and end inside the file. The sum is taken in 64 bits so that a large entry count
  // cannot wrap.
  if (summary.indexAt < movi ||
      summary.indexAt + 8 + static_cast<uint64_t>(summary.indexEntries) * 16 > summary.fileLength) {
    return -1;
  }

  if (summary.videoChunks == 0) return 0;  // the reader refuses a file without video
  uint32_t rate = U32(head + kFrameRateAt);
  if (rate == 0) rate = kRecDefaultFrameRate;
  // A header rate of 0 counts as 25. For example, 750 video chunks at 25 give 30 seconds, while 10
  // chunks give 0, which is reported as 1.
  const uint32_t seconds = summary.videoChunks / rate;
  return seconds == 0 ? 1 : static_cast<int>(seconds);
}

CRecFileSeconds::CRecFileSeconds() { entries_.reserve(kMaxEntries); }

CRecFileSeconds& CRecFileSeconds::Shared() {
  static CRecFileSeconds shared;
  return shared;
}

int CRecFileSeconds::Seconds(const fileapi::FolderHandle& folder, const std::string& nativeName,
                             const struct stat& status, const std::string& path) {
  int seconds = 0;
  if (Find(path, status, &seconds)) return seconds;
  int fromSummary = -1;
  const int fd = folder.OpenFile(nativeName);
  if (fd >= 0) {
    fromSummary = RecFileSecondsFromSummary(fd, status);
    ::close(fd);
  }
  if (fromSummary >= 0) {
    Keep(path, status, fromSummary);  // the recorder has closed the file for good
    return fromSummary;
  }
  CRecFileReader reader;
  // The reader's K, or 0 when it refuses the file; the reader is closed either way.
  seconds = reader.Open(path.c_str()) ? static_cast<int>(reader.GetKeyFrameCount()) : 0;
  reader.Close();
  // The figure is kept only when the modification time is more than kSettledSeconds in the past,
  // so a file still being written is measured again on each call.
  if (status.st_mtim.tv_sec + kSettledSeconds < std::time(nullptr)) Keep(path, status, seconds);
  return seconds;
}

bool CRecFileSeconds::Find(const std::string& path, const struct stat& status, int* seconds) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = entries_.find(path);
  if (it == entries_.end()) return false;
  const Entry& e = it->second;
  if (e.size != status.st_size || !SameTime(e.mtime, status.st_mtim) || !SameTime(e.ctime, status.st_ctim) ||
      e.inode != status.st_ino || e.device != status.st_dev) {
    return false;
  }
  *seconds = e.seconds;
  return true;
}

void CRecFileSeconds::Keep(const std::string& path, const struct stat& status, int seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  // When the table is full and the path is new, the whole table is emptied rather than one entry
  // evicted. A path already present is overwritten in place and never clears the table.
  if (entries_.size() >= kMaxEntries && entries_.find(path) == entries_.end()) entries_.clear();
  entries_[path] = Entry{status.st_size, status.st_mtim, status.st_ctim, status.st_ino, status.st_dev, seconds};
}

void CRecFileSeconds::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

size_t CRecFileSeconds::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}
