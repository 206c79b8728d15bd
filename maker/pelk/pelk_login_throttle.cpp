#include "pelk/pelk_login_throttle.h"

#include <algorithm>

namespace pelk {

namespace {
// The pair of an address's surplus user names: a name with a control byte,
// which no login may have (the server refuses such names at once).
const char kSurplusNames[] = "\x01";
}  // namespace

LoginThrottle::Key LoginThrottle::MakeKey(uint32_t address, const std::string& user) {
  std::string folded = user;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return {address, folded};
}

LoginThrottle::Key LoginThrottle::KeyFor(uint32_t address, const std::string& user) const {
  Key key = MakeKey(address, user);
  if (pairs_.count(key)) return key;
  size_t names = 0;
  for (auto it = pairs_.lower_bound(Key{address, std::string()}); it != pairs_.end() && it->first.first == address;
       ++it) {
    if (++names >= policy_.maxNamesPerAddress) return Key{address, kSurplusNames};
  }
  return key;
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
  const Key key = KeyFor(address, user);
  Turn turn;
  turn.name = key.second;
  auto found = pairs_.find(key);
  if (found == pairs_.end()) {
    if (pairs_.size() >= policy_.maxPairs) Prune(now);
    if (pairs_.size() >= policy_.maxPairs) {
      // Full of pairs that must be kept: no room is made by forgetting one.
      turn.at = now;
      turn.busy = true;
      return turn;
    }
    found = pairs_.emplace(key, Pair{}).first;
  }
  Pair& pair = found->second;
  // With nothing under way, the turns kept for attempts that ended without an
  // answer (cut off, gone) are given back.
  if (pair.underWay == 0) pair.next = pair.settled;
  turn.at = std::max(now, pair.next);
  turn.locked = turn.at < pair.lockedUntil;
  ++pair.underWay;
  // Whatever this attempt brings, the next one waits its turn behind it.
  const Clock::duration delay = turn.locked ? std::chrono::milliseconds(policy_.longestDelayMs)
                                            : Delay(pair.failures + pair.underWay);
  pair.next = turn.at + delay;
  return turn;
}

bool LoginThrottle::Failed(uint32_t address, const std::string& name, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  Pair& pair = pairs_[MakeKey(address, name)];
  const bool wasLocked = now < pair.lockedUntil;
  pair.underWay = std::max(0, pair.underWay - 1);
  ++pair.failures;
  pair.lastFailure = now;
  const Clock::duration delay =
      wasLocked ? std::chrono::milliseconds(policy_.longestDelayMs) : Delay(pair.failures);
  pair.next = std::max(pair.next, now + delay);
  pair.settled = now + delay;
  if (pair.failures >= policy_.lockoutFailures) {
    // Every further failure keeps the lock: it ends a while after the attacks do.
    pair.lockedUntil = now + std::chrono::milliseconds(policy_.lockoutMs);
    return !wasLocked;
  }
  return false;
}

void LoginThrottle::Succeeded(uint32_t address, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pairs_.find(MakeKey(address, name));
  if (found == pairs_.end()) return;
  if (name == kSurplusNames) {
    found->second.underWay = std::max(0, found->second.underWay - 1);
    return;
  }
  pairs_.erase(found);
}

void LoginThrottle::Abandoned(uint32_t address, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pairs_.find(MakeKey(address, name));
  if (found == pairs_.end()) return;
  Pair& pair = found->second;
  pair.underWay = std::max(0, pair.underWay - 1);
  if (pair.failures == 0 && pair.underWay == 0) pairs_.erase(found);
}

size_t LoginThrottle::Pairs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pairs_.size();
}

bool LoginThrottle::IsLocked(uint32_t address, const std::string& user, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = pairs_.find(KeyFor(address, user));
  return found != pairs_.end() && now < found->second.lockedUntil;
}

void LoginThrottle::Prune(Clock::time_point now) {
  if (pruned_ && now - lastPrune_ < std::chrono::seconds(1)) return;
  pruned_ = true;
  lastPrune_ = now;
  const auto forget = std::chrono::milliseconds(policy_.forgetMs);
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    const Pair& pair = it->second;
    const bool keep = pair.underWay > 0 || now < pair.lockedUntil || now - pair.lastFailure <= forget;
    it = keep ? std::next(it) : pairs_.erase(it);
  }
}

}  // namespace pelk
