// LoginThrottle: slows failed relay logins down, per source address and user
// name (pelk_protocol.txt, "Login"). The first few failures cost nothing (a
// mistyped password); after them each answer to that address and user waits
// a delay that doubles with every further failure, up to a longest delay;
// after many failures the pair is locked out for a while: its logins are then
// refused unchecked, still one per longest delay. Answers of one pair come one
// after another, however many connections it opens. Another address, or
// another user name, is never slowed down by them, so an attacker cannot lock
// the real user out from elsewhere. A login that succeeds clears its pair.
//
// The table is bounded without ever forgetting a lock: an address that tries
// more user names than it may keep has the rest counted as one pair of its own
// (made-up names are slowed down and locked out together), only pairs that are
// neither locked out nor recent are pruned, and when the table is full of
// those a new pair is turned away ("busy") rather than making room.
//
// Pure logic with the time passed in; the server waits for the turns.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace pelk {

struct ThrottlePolicy {
  int freeFailures = 3;         // failures answered at once
  int firstDelayMs = 500;       // the wait after the first failure past them
  int longestDelayMs = 5000;    // the delay doubles up to this
  int lockoutFailures = 10;     // failures in a row that lock the pair out
  int lockoutMs = 300000;       // for this long after its latest failure
  size_t maxPairs = 16384;      // pairs kept; past this a new pair is turned away
  size_t maxNamesPerAddress = 32;  // user names of one address kept apart; the rest share one pair
  int forgetMs = 900000;        // a pair not locked out and without failures for this long may be pruned
};

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LoginThrottle(ThrottlePolicy policy = {}) : policy_(policy) {}

  struct Turn {
    Clock::time_point at;  // when the attempt may be answered
    bool locked = false;   // refused then without checking the password
    bool busy = false;     // the table is full: refused at once, nothing to end
    std::string name;      // the pair's name, for the call that ends the attempt
  };

  // An attempt of `user` (compared without regard to letter case) from
  // `address`, made at `now`: its turn. Every attempt under way counts as a
  // failure to come, so the next one of the pair is not answered before this
  // one's turn plus the delay it would then have: attempts that come at once
  // on many connections are answered as slowly as one after another.
  // Each taken attempt that is not busy ends with one of the three calls
  // below, given the turn's name.
  Turn Take(uint32_t address, const std::string& user, Clock::time_point now);
  // The attempt failed at `now`; true when this failure locked the pair out
  // (the caller logs it).
  bool Failed(uint32_t address, const std::string& name, Clock::time_point now);
  // The attempt succeeded: the pair starts afresh (the pair of an address's
  // surplus names keeps its failures: they are not this user's).
  void Succeeded(uint32_t address, const std::string& name);
  // The attempt ended without an answer on its password (the connection went,
  // the server was busy).
  void Abandoned(uint32_t address, const std::string& name);

  // Pairs kept, and whether the pair of `user` at `address` is locked out at `now`.
  size_t Pairs();
  bool IsLocked(uint32_t address, const std::string& user, Clock::time_point now);

  // The wait after `failures` failures in a row.
  Clock::duration Delay(int failures) const;
  const ThrottlePolicy& Policy() const { return policy_; }

 private:
  using Key = std::pair<uint32_t, std::string>;
  struct Pair {
    int failures = 0;
    int underWay = 0;                 // taken, not ended yet
    Clock::time_point next{};         // no answer before this (the attempts under way counted)
    Clock::time_point settled{};      // ... counting the ended attempts only
    Clock::time_point lockedUntil{};  // refused unchecked before this
    Clock::time_point lastFailure{};
  };
  static Key MakeKey(uint32_t address, const std::string& user);
  // The key an attempt of `user` counts under: its own pair, or the address's
  // pair of surplus names.
  Key KeyFor(uint32_t address, const std::string& user) const;
  // Drops pairs that are neither locked out, under way nor recent; at most
  // once a second.
  void Prune(Clock::time_point now);

  ThrottlePolicy policy_;
  std::mutex mutex_;
  std::map<Key, Pair> pairs_;
  Clock::time_point lastPrune_{};
  bool pruned_ = false;
};

}  // namespace pelk
