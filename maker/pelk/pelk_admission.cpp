/*
 * Decides, per incoming connection, whether it is admitted, refused or dropped. It keeps a token
 * bucket and two-window arrival counts for each source address, arrival counts for each /24, and a
 * map of connections that have not logged in yet. Arrive updates the counters through Touch, which
 * may prune with Forget, spends a token, then applies the per-address and total bounds, asking
 * Victim who gives way when full. Stepped, Checking, LoggedIn and Ended update or remove those
 * connections; Erase keeps pending_, refusing_ and the held counts in step with conns_. Public
 * methods take mutex_, and the private helpers rely on it being held.
 */
#include "pelk/pelk_admission.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace pelk {

Admission::Admission(AdmissionPolicy policy) : policy_(policy), throttle_(policy.throttle) {}

bool Admission::AcceptableUserName(const std::string& user) {
  // An empty name passes, since none_of over nothing is true. The cast keeps bytes of 0x80 and
  // above from turning negative and being rejected.
  return std::none_of(user.begin(), user.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

void Admission::Arrivals::Count(Clock::time_point now, Clock::duration window) {
  // Both counts at zero means nothing recent: the window starts at this arrival.
  if (current == 0 && earlier == 0) windowStart = now;
  // With a 30 s window starting at 0: an arrival at 45 s moves current into earlier; one at 70 s
  // clears earlier as well.
  if (now - windowStart >= window) {
    // Two windows back and more is forgotten; the last one still counts.
    earlier = now - windowStart < 2 * window ? current : 0;
    current = 0;
    windowStart = now;
  }
  ++current;
  last = now;
}

void Admission::Arrivals::Uncount(Clock::time_point counted, Clock::duration window) {
  // Arrivals older than the window before were dropped already, so nothing is taken back for them;
  // the guards keep the counts from wrapping below zero.
  if (counted >= windowStart) {
    if (current > 0) --current;
  } else if (counted >= windowStart - window) {
    if (earlier > 0) --earlier;
  }
}

uint32_t Admission::Activity(uint32_t address) const {
  auto found = addresses_.find(address);
  auto subnet = subnets_.find(Subnet(address));
  // An address or subnet not remembered contributes 0.
  return (found != addresses_.end() ? found->second.arrivals.Recent() : 0) +
         (subnet != subnets_.end() ? subnet->second.Recent() : 0);
}

bool Admission::GoodLoginLately(const Address& entry, Clock::time_point now) const {
  // loggedIn is checked because goodLogin is the clock's epoch until a first login.
  return entry.loggedIn && now - entry.goodLogin < std::chrono::milliseconds(policy_.goodLoginMs);
}

bool Admission::Trusted(uint32_t address, Clock::time_point now) const {
  auto found = addresses_.find(address);
  return found != addresses_.end() && GoodLoginLately(found->second, now);
}

template <class Map>
void Admission::Forget(Map& map, const std::function<const Arrivals&(const typename Map::mapped_type&)>& arrivals,
                       const std::function<bool(const typename Map::mapped_type&)>& trusted) {
  // Tuples sort with false before true, so entries without a good login lately are erased first,
  // then the oldest `last`. Entries with held above zero are never erased, so the map can stay
  // above `keep`. The default 16384 gives 12288.
  if (map.size() < policy_.maxAddresses) return;
  // Those with a connection here stay; of the others, those with a good login
  // lately go last (a flood from many addresses must not make the server
  // forget its real peers), and the longest unseen first, down to three
  // quarters, so that this runs now and then only.
  std::vector<std::tuple<bool, Clock::time_point, uint32_t>> idle;
  for (const auto& [key, entry] : map) {
    if (arrivals(entry).held == 0) idle.emplace_back(trusted(entry), arrivals(entry).last, key);
  }
  std::sort(idle.begin(), idle.end());
  const size_t keep = policy_.maxAddresses * 3 / 4;
  for (const auto& [good, seen, key] : idle) {
    if (map.size() <= keep) break;
    map.erase(key);
  }
}

Admission::Address& Admission::Touch(uint32_t address, Clock::time_point now) {
  const auto window = std::chrono::milliseconds(policy_.recentMs);
  // Pruning runs only when a new subnet is about to be inserted; subnets are never treated as
  // having a good login.
  if (!subnets_.count(Subnet(address))) {
    Forget<std::map<uint32_t, Arrivals>>(
        subnets_, [](const Arrivals& entry) -> const Arrivals& { return entry; },
        [](const Arrivals&) { return false; });
  }
  subnets_[Subnet(address)].Count(now, window);
  auto found = addresses_.find(address);
  if (found == addresses_.end()) {
    Forget<std::map<uint32_t, Address>>(
        addresses_, [](const Address& entry) -> const Arrivals& { return entry.arrivals; },
        [&](const Address& entry) { return GoodLoginLately(entry, now); });
    Address& fresh = addresses_[address];
    // A new address starts with a full burst.
    fresh.tokens = policy_.connectBurst;
    fresh.refilled = now;
    found = addresses_.find(address);
  }
  Address& entry = found->second;
  const double seconds = std::chrono::duration<double>(now - entry.refilled).count();
  // At 10 a second, 0.25 s after tokens reached 0 the bucket holds 2.5, capped at the burst. If
  // the clock has not moved, refilled is left as it is.
  if (seconds > 0) {
    entry.tokens = std::min(policy_.connectBurst, entry.tokens + seconds * policy_.connectsPerSecond);
    entry.refilled = now;
  }
  // This arrival is counted before Arrive checks tokens, so dropped connections still count
  // against the address.
  entry.arrivals.Count(now, window);
  return entry;
}

uint32_t Admission::Victim(uint32_t id, uint32_t address, Clock::time_point now) const {
  // No good login from its address lately, then the most connections of its
  // address and its neighbourhood lately that did not log in, then the
  // longest wait for its peer's next step, then the oldest. The newcomer has
  // waited for nothing yet.
  using Rank = std::tuple<bool, uint32_t, Clock::duration, Clock::duration>;
  uint32_t victim = id;
  // The newcomer's Activity already includes its own arrival. Its waits are zero, so a held
  // connection that ties on trust and activity and has waited at all ranks worse. Held connections
  // being refused or checked are skipped; if every one is skipped, the newcomer is chosen.
  Rank worst{!Trusted(address, now), Activity(address), Clock::duration::zero(), Clock::duration::zero()};
  for (const auto& [other, conn] : conns_) {
    if (conn.state != State::kPending || conn.checking) continue;
    const Rank rank{!Trusted(conn.address, now), Activity(conn.address), now - conn.lastStep, now - conn.arrived};
    if (rank > worst) {
      worst = rank;
      victim = other;
    }
  }
  return victim;
}

void Admission::Refuse(Conn& conn) {
  // Calling this twice leaves the counters as they were.
  if (conn.state == State::kRefusing) return;
  conn.state = State::kRefusing;
  --pending_;
  ++refusing_;
}

void Admission::Hold(uint32_t address, int change) {
  auto found = addresses_.find(address);
  // Converting -1 to size_t wraps, and unsigned addition wraps back, so a change of -1 decrements.
  if (found != addresses_.end()) found->second.arrivals.held += static_cast<size_t>(change);
  auto subnet = subnets_.find(Subnet(address));
  if (subnet != subnets_.end()) subnet->second.held += static_cast<size_t>(change);
}

void Admission::Erase(std::map<uint32_t, Conn>::iterator it) {
  Conn& conn = it->second;
  (conn.state == State::kPending ? pending_ : refusing_)--;
  Hold(conn.address, -1);
  conns_.erase(it);
}

Admission::Verdict Admission::Arrive(uint32_t id, uint32_t address, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  Verdict verdict;
  Address& from = Touch(address, now);
  // Token check first, so a drop adds nothing to conns_.
  if (from.tokens < 1) {
    verdict.entry = Entry::kDrop;
    verdict.why = "its address opens connections too fast";
    return verdict;
  }
  from.tokens -= 1;
  size_t fromAddress = 0;
  for (const auto& [other, conn] : conns_) {
    fromAddress += conn.address == address && conn.state == State::kPending ? 1 : 0;
  }
  auto refuseNewcomer = [&](const char* why) {
    verdict.why = why;
    if (refusing_ >= policy_.maxRefusing) {
      verdict.entry = Entry::kDrop;
      return verdict;
    }
    verdict.entry = Entry::kRefuse;
    // A refused newcomer is held like a pending one, so its address is not forgotten until Ended.
    conns_[id] = Conn{address, State::kRefusing, now, now, false};
    ++refusing_;
    Hold(address, 1);
    return verdict;
  };
  if (fromAddress >= policy_.maxPendingPerAddress) {
    return refuseNewcomer("too many logins in progress from its address");
  }
  if (pending_ >= policy_.maxPending) {
    const uint32_t victim = Victim(id, address, now);
    if (victim == id) {
      return refuseNewcomer("too many logins in progress; its address made the most that did not log in");
    }
    auto evicted = conns_.find(victim);
    verdict.evicted = victim;
    verdict.why = "too many logins in progress; its address made the most that did not log in, or it waited longest";
    // The evicted connection is removed from pending_ before the newcomer is added, so pending_
    // does not exceed maxPending.
    if (refusing_ >= policy_.maxRefusing) {
      verdict.dropEvicted = true;
      Erase(evicted);
    } else {
      Refuse(evicted->second);
    }
  }
  conns_[id] = Conn{address, State::kPending, now, now, false};
  ++pending_;
  Hold(address, 1);
  return verdict;
}

void Admission::Stepped(uint32_t id, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = conns_.find(id);
  if (found != conns_.end()) found->second.lastStep = now;
}

void Admission::Checking(uint32_t id, bool checking) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = conns_.find(id);
  if (found != conns_.end()) found->second.checking = checking;
}

void Admission::LoggedIn(uint32_t id, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = conns_.find(id);
  if (found == conns_.end()) return;
  const Conn& conn = found->second;
  const auto window = std::chrono::milliseconds(policy_.recentMs);
  auto address = addresses_.find(conn.address);
  if (address != addresses_.end()) {
    // The arrival is taken back from whichever window it was counted in, so a good login does not
    // count against its address or subnet.
    address->second.arrivals.Uncount(conn.arrived, window);
    address->second.loggedIn = true;
    address->second.goodLogin = now;
  }
  auto subnet = subnets_.find(Subnet(conn.address));
  if (subnet != subnets_.end()) subnet->second.Uncount(conn.arrived, window);
  Erase(found);
}

void Admission::Ended(uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = conns_.find(id);
  // An unknown id is ignored, so Ended after LoggedIn is harmless.
  if (found != conns_.end()) Erase(found);
}

size_t Admission::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

size_t Admission::PendingFrom(uint32_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  // Counts only pending connections, by a scan over all of conns_.
  for (const auto& [id, conn] : conns_) count += conn.address == address && conn.state == State::kPending ? 1 : 0;
  return count;
}

size_t Admission::Refusing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refusing_;
}

size_t Admission::Addresses() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::max(addresses_.size(), subnets_.size());
}

}  // namespace pelk
