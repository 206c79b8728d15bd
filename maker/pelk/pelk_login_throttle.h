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
  size_t maxPairs = 4096;       // pairs kept (the oldest are forgotten first)
  int forgetMs = 900000;        // a pair without failures for this long is forgotten
};

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LoginThrottle(ThrottlePolicy policy = {}) : policy_(policy) {}

  struct Turn {
    Clock::time_point at;  // when the attempt may be answered
    bool locked = false;   // refused then without checking the password
  };

  // An attempt of `user` (compared without regard to letter case) from
  // `address`, made at `now`: its turn. Every attempt under way counts as a
  // failure to come, so the next one of the pair is not answered before this
  // one's turn plus the delay it would then have: attempts that come at once
  // on many connections are answered as slowly as one after another.
  // Each taken attempt ends with one of the three calls below.
  Turn Take(uint32_t address, const std::string& user, Clock::time_point now);
  // The attempt failed at `now`; true when this failure locked the pair out
  // (the caller logs it).
  bool Failed(uint32_t address, const std::string& user, Clock::time_point now);
  // The attempt succeeded: the pair starts afresh.
  void Succeeded(uint32_t address, const std::string& user);
  // The attempt ended without an answer on its password (the connection went,
  // the server was busy).
  void Abandoned(uint32_t address, const std::string& user);

  // The wait after `failures` failures in a row.
  Clock::duration Delay(int failures) const;
  const ThrottlePolicy& Policy() const { return policy_; }

 private:
  using Key = std::pair<uint32_t, std::string>;
  struct Pair {
    int failures = 0;
    int underWay = 0;                 // taken, not ended yet
    Clock::time_point next{};         // no answer before this
    Clock::time_point lockedUntil{};  // refused unchecked before this
    Clock::time_point lastFailure{};
  };
  static Key MakeKey(uint32_t address, const std::string& user);
  void Prune(Clock::time_point now);

  ThrottlePolicy policy_;
  std::mutex mutex_;
  std::map<Key, Pair> pairs_;
};

}  // namespace pelk
