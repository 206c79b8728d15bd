// Timing for the benchmarks: a call run several times, its median in
// milliseconds (the median rather than the mean, so that one run slowed by
// the machine does not move the figure).
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

template <class Fn>
double MedianMs(int runs, Fn fn) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    fn();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}
