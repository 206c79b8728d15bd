#include "pelk/pelk_login_throttle.h"

#include <algorithm>

namespace pelk {

LoginThrottle::Key LoginThrottle::MakeKey(uint32_t address, const std::string& user) {
  std::string folded = user;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return {address, folded};
}

LoginThrottle::Clock::duration LoginThrottle::Delay(int failures) const {
  const int past = failures - policy_.freeFailures;
  if (past <= 0) return Clock::duration::zero();
  long long ms = policy_.firstDelayMs;
  for (int i = 1; i < past && ms < policy_.longestDelayMs; ++i) ms *= 2;
  return std::chrono::milliseconds(std::min<long long>(ms, policy_.longestDelayMs));
}

LoginThrottle::Turn LoginThrottle::Take(uint32_t address, const std::string& user, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  Prune(now);
  Pair& pair = pairs_[MakeKey(address, user)];
  Turn turn;
  turn.at = std::max(now, pair.next);
  turn.locked = turn.at < pair.lockedUntil;
  ++pair.underWay;
  // Whatever this attempt brings, the next one waits its turn behind it.
  const Clock::duration delay = turn.locked ? std::chrono::milliseconds(policy_.longestDelayMs)
                                            : Delay(pair.failures + pair.underWay);
  pair.next = turn.at + delay;
  return turn;
}

bool LoginThrottle::Failed(uint32_t address, const std::string& user, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  Pair& pair = pairs_[MakeKey(address, user)];
  const bool wasLocked = now < pair.lockedUntil;
  pair.underWay = std::max(0, pair.underWay - 1);
  ++pair.failures;
  pair.lastFailure = now;
  const Clock::duration delay =
      wasLocked ? std::chrono::milliseconds(policy_.longestDelayMs) : Delay(pair.failures);
  pair.next = std::max(pair.next, now + delay);
  if (pair.failures >= policy_.lockoutFailures) {
    // Every further failure keeps the lock: it ends a while after the attacks do.
    pair.lockedUntil = now + std::chrono::milliseconds(policy_.lockoutMs);
    return !wasLocked;
  }
  return false;
}

void LoginThrottle::Succeeded(uint32_t address, const std::string& user) {
  std::lock_guard<std::mutex> lock(mutex_);
  pairs_.erase(MakeKey(address, user));
}

void LoginThrottle::Abandoned(uint32_t address, const std::string& user) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pairs_.find(MakeKey(address, user));
  if (found == pairs_.end()) return;
  Pair& pair = found->second;
  pair.underWay = std::max(0, pair.underWay - 1);
  if (pair.failures == 0 && pair.underWay == 0) pairs_.erase(found);
}

void LoginThrottle::Prune(Clock::time_point now) {
  if (pairs_.size() < policy_.maxPairs) return;
  const auto forget = std::chrono::milliseconds(policy_.forgetMs);
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    const bool stale =
        it->second.underWay == 0 && now - it->second.lastFailure > forget && now >= it->second.lockedUntil;
    it = stale ? pairs_.erase(it) : std::next(it);
  }
  while (pairs_.size() >= policy_.maxPairs) {
    auto oldest = std::min_element(pairs_.begin(), pairs_.end(), [](const auto& a, const auto& b) {
      return a.second.lastFailure < b.second.lastFailure;
    });
    pairs_.erase(oldest);
  }
}

}  // namespace pelk
