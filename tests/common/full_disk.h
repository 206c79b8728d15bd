// A disk that is full for as long as the object lives: every write that would
// make a file of this process longer than `bytes` fails (EFBIG, as ENOSPC on
// a full disk: the file-size limit of the process, with SIGXFSZ ignored so that
// the write fails instead of ending the process). Reading, renaming and
// removing work as on a full disk. The limit and the signal's handling come
// back when it goes.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

class FullDisk {
 public:
  explicit FullDisk(uint64_t bytes = 0);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = SIG_DFL;
};
