#include "pelk/pelk_login_throttle.h"

#include <algorithm>

namespace pelk {

namespace {
// Names no login may have (the server refuses user names with a control
// byte at once): the pair of an address's surplus user names, and the
// failures of an address that found no room in the table.
const char kSurplusNames[] = "\x01";
const char kUnrecorded[] = "\x02";
}  // namespace

LoginThrottle::Key LoginThrottle::MakeKey(uint32_t address, const std::string& user) {
  std::string folded = user;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return {address, folded};
}

bool LoginThrottle::Room(uint32_t address, Clock::time_point now) {
  auto full = [&] {
    auto subnet = subnetPairs_.find(Subnet(address));
    return records_.size() >= policy_.maxPairs ||
           (subnet != subnetPairs_.end() && subnet->second >= policy_.maxPairsPerSubnet);
  };
  if (full()) Prune(now);
  return !full();
}

LoginThrottle::Key LoginThrottle::KeyFor(uint32_t address, const std::string& user, Clock::time_point now) {
  if (user == kUnrecorded) return {address, kUnrecorded};
  Key key = MakeKey(address, user);
  if (records_.count(key)) return key;
  size_t names = 0;
  for (auto it = records_.lower_bound(Key{address, std::string()}); it != records_.end() && it->first.first == address;
       ++it) {
    if (++names >= policy_.maxNamesPerAddress) {
      key = Key{address, kSurplusNames};
      if (records_.count(key)) return key;
      break;
    }
  }
  return Room(address, now) ? key : Key{address, kUnrecorded};
}

LoginThrottle::Flight* LoginThrottle::FlightOf(const Key& key, bool make, Clock::time_point now) {
  auto found = flights_.find(key);
  if (found != flights_.end()) return &found->second;
  if (!make) return nullptr;
  if (flights_.size() >= policy_.maxUnderWay || now - lastFlightPrune_ >= std::chrono::seconds(1)) {
    // Done with: nothing under way, and no turn ahead.
    lastFlightPrune_ = now;
    std::erase_if(flights_,
                  [&](const auto& entry) { return entry.second.underWay == 0 && entry.second.settled <= now; });
  }
  if (flights_.size() >= policy_.maxUnderWay) return nullptr;
  return &flights_[key];
}

void LoginThrottle::Settle(Flight& flight, Clock::time_point until) {
  flight.settled = std::max(flight.settled, until);
  flight.next = std::max(flight.next, until);
}

void LoginThrottle::EraseRecord(std::map<Key, Record>::iterator it) {
  auto subnet = subnetPairs_.find(Subnet(it->first.first));
  if (subnet != subnetPairs_.end() && --subnet->second == 0) subnetPairs_.erase(subnet);
  records_.erase(it);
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
  const Key key = KeyFor(address, user, now);
  const auto longest = std::chrono::milliseconds(policy_.longestDelayMs);
  Turn turn;
  turn.name = key.second;
  auto record = records_.find(key);
  const int failures = record != records_.end() ? record->second.failures : 0;
  const Clock::time_point lockedUntil = record != records_.end() ? record->second.lockedUntil : Clock::time_point{};
  Flight* flight = FlightOf(key, true, now);
  if (!flight) {
    // Too many under way to keep their turns: each waits the longest delay.
    turn.at = now + longest;
    turn.locked = turn.at < lockedUntil;
    return turn;
  }
  // With nothing under way, the turns kept for attempts that ended without an
  // answer (cut off, gone) are given back.
  if (flight->underWay == 0) flight->next = flight->settled;
  turn.at = std::max(now, flight->next);
  turn.locked = turn.at < lockedUntil;
  ++flight->underWay;
  // Whatever this attempt brings, the next one waits its turn behind it.
  const bool slowest = turn.locked || key.second == kUnrecorded;
  flight->next = turn.at + (slowest ? Clock::duration(longest) : Delay(failures + flight->underWay));
  return turn;
}

bool LoginThrottle::Failed(uint32_t address, const std::string& name, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto longest = std::chrono::milliseconds(policy_.longestDelayMs);
  if (Flight* flight = FlightOf(MakeKey(address, name), false, now)) {
    flight->underWay = std::max(0, flight->underWay - 1);
  }
  // Counted under its own pair, or, when the address has since spent its
  // names or the table its room, where a new attempt would be.
  const Key key = KeyFor(address, name, now);
  if (key.second == kUnrecorded) {
    if (Flight* unrecorded = FlightOf(key, true, now)) Settle(*unrecorded, now + longest);
    return false;
  }
  auto found = records_.find(key);
  if (found == records_.end()) {
    found = records_.emplace(key, Record{}).first;
    ++subnetPairs_[Subnet(address)];
  }
  Record& record = found->second;
  const bool wasLocked = now < record.lockedUntil;
  ++record.failures;
  record.lastFailure = now;
  if (Flight* flight = FlightOf(key, true, now)) {
    const Clock::time_point until = now + (wasLocked ? Clock::duration(longest) : Delay(record.failures));
    flight->next = std::max(flight->next, until);
    flight->settled = until;
  }
  if (record.failures >= policy_.lockoutFailures) {
    // Every further failure keeps the lock: it ends a while after the attacks do.
    record.lockedUntil = now + std::chrono::milliseconds(policy_.lockoutMs);
    return !wasLocked;
  }
  return false;
}

void LoginThrottle::Succeeded(uint32_t address, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Key key = MakeKey(address, name);
  auto flight = flights_.find(key);
  if (flight != flights_.end()) flight->second.underWay = std::max(0, flight->second.underWay - 1);
  // The pair of an address's surplus names, or its unrecorded failures, keep
  // what they counted: those failures are not this user's.
  if (name == kSurplusNames || name == kUnrecorded) return;
  auto found = records_.find(key);
  if (found != records_.end()) EraseRecord(found);
  if (flight != flights_.end()) {
    flight->second.settled = Clock::time_point{};
    if (flight->second.underWay == 0) flights_.erase(flight);
  }
}

void LoginThrottle::Abandoned(uint32_t address, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto flight = flights_.find(MakeKey(address, name));
  if (flight == flights_.end()) return;
  flight->second.underWay = std::max(0, flight->second.underWay - 1);
  if (flight->second.underWay == 0 && flight->second.settled == Clock::time_point{}) flights_.erase(flight);
}

size_t LoginThrottle::Pairs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_.size();
}

bool LoginThrottle::IsLocked(uint32_t address, const std::string& user, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = records_.find(KeyFor(address, user, now));
  return found != records_.end() && now < found->second.lockedUntil;
}

void LoginThrottle::Prune(Clock::time_point now) {
  if (pruned_ && now - lastPrune_ < std::chrono::seconds(1)) return;
  pruned_ = true;
  lastPrune_ = now;
  const auto forget = std::chrono::milliseconds(policy_.forgetMs);
  for (auto it = records_.begin(); it != records_.end();) {
    const Record& record = it->second;
    const bool keep = now < record.lockedUntil || now - record.lastFailure <= forget;
    if (keep) {
      ++it;
    } else {
      EraseRecord(it++);
    }
  }
}

}  // namespace pelk
