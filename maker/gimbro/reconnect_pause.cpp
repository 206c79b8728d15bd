/*
 * Keeps the reconnect pause, which doubles with each failure, and the failure count since the last
 * good answer; Failed, Longest and Answered all read and change this one shared state.
 */
#include "maker/gimbro/reconnect_pause.h"

#include <algorithm>

ReconnectPause::ReconnectPause(int firstMs, int longestMs)
    : firstMs_(firstMs), longestMs_(std::max(firstMs, longestMs)), nextMs_(firstMs) {}

ReconnectPause::Failure ReconnectPause::Failed(const std::string& what) {
  Failure failure;
  failure.repeated = count_ > 0 && what == last_;
  failure.pauseMs = nextMs_;
  failure.longer = nextMs_ > lastMs_;
  failure.count = ++count_;
  last_ = what;
  lastMs_ = nextMs_;
  // With a first pause of 500 and a longest of 4000, the pauses run 500, 1000, 2000, 4000, 4000.
  nextMs_ = std::min(nextMs_ * 2, longestMs_);
  return failure;
}

int ReconnectPause::Longest() {
  lastMs_ = longestMs_;
  nextMs_ = longestMs_;
  return longestMs_;
}

int ReconnectPause::Answered() {
  const int ended = count_;
  count_ = 0;
  last_.clear();
  lastMs_ = 0;
  nextMs_ = firstMs_;
  return ended;
}
