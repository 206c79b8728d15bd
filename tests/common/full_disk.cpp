/*
 * Lowers this process's file-size limit and ignores SIGXFSZ while the object lives; the destructor
 * restores both.
 */
#include "common/full_disk.h"

#include <gtest/gtest.h>

FullDisk::FullDisk(uint64_t bytes) {
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved_), 0);
  // SIGXFSZ is ignored before the limit drops, so no write in between can end the process.
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved_;
  limited.rlim_cur = static_cast<rlim_t>(bytes);
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
}

FullDisk::~FullDisk() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, savedHandler_);
}
