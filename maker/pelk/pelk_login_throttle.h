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
// The table holds failures only: an attempt makes no entry there until it
// fails, so a right password never waits for room, from any address. Its
// bound is spent per address and per network, so that filling it takes many
// networks: an address that fails under more user names than it may keep has
// the rest counted as one pair of its own (made-up names are slowed down and
// locked out together), and a /24 keeps so many pairs. A lock-out is never
// forgotten to make room: only pairs that are neither locked out nor recent
// are pruned. A failure that finds no room for its pair (the table full, or
// its /24's share spent) is counted under its address alone and answered as
// slowly as a lock-out: the address's next such attempt, whatever its name,
// waits the longest delay; it is still checked, so that the right password
// gets in.
//
// Attempts under way are kept apart from the failures, while they run and
// until the turn they leave behind has passed (bounded by the connections the
// admission lets log in at once): attempts of one pair that come at once are
// answered one after another.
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
  int freeFailures = 3;            // failures answered at once
  int firstDelayMs = 500;          // the wait after the first failure past them
  int longestDelayMs = 5000;       // the delay doubles up to this
  int lockoutFailures = 10;        // failures in a row that lock the pair out
  int lockoutMs = 300000;          // for this long after its latest failure
  size_t maxPairs = 16384;         // pairs with failures kept in all ...
  size_t maxPairsPerSubnet = 256;  // ... and from one /24
  size_t maxNamesPerAddress = 32;  // user names of one address kept apart; the rest share one pair
  int forgetMs = 900000;           // a pair not locked out and without failures for this long may be pruned
  size_t maxUnderWay = 4096;       // pairs with attempts under way or turns ahead; past this an
                                   // attempt waits the longest delay
};

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LoginThrottle(ThrottlePolicy policy = {}) : policy_(policy) {}

  struct Turn {
    Clock::time_point at;  // when the attempt may be answered
    bool locked = false;   // refused then without checking the password
    std::string name;      // the pair's name, for the call that ends the attempt
  };

  // An attempt of `user` (compared without regard to letter case) from
  // `address`, made at `now`: its turn. Every attempt under way counts as a
  // failure to come, so the next one of the pair is not answered before this
  // one's turn plus the delay it would then have: attempts that come at once
  // on many connections are answered as slowly as one after another.
  // Each taken attempt ends with one of the three calls below, given the
  // turn's name.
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

  // Pairs with failures kept, and whether the pair of `user` at `address` is
  // locked out at `now`.
  size_t Pairs();
  bool IsLocked(uint32_t address, const std::string& user, Clock::time_point now);

  // The wait after `failures` failures in a row.
  Clock::duration Delay(int failures) const;
  const ThrottlePolicy& Policy() const { return policy_; }

 private:
  using Key = std::pair<uint32_t, std::string>;
  // The failures of a pair.
  struct Record {
    int failures = 0;
    Clock::time_point lockedUntil{};  // refused unchecked before this
    Clock::time_point lastFailure{};
  };
  // The attempts of a pair under way, and the turns they leave.
  struct Flight {
    int underWay = 0;             // taken, not ended yet
    Clock::time_point next{};     // no answer before this (the attempts under way counted)
    Clock::time_point settled{};  // ... counting the ended attempts only
  };
  static Key MakeKey(uint32_t address, const std::string& user);
  static uint32_t Subnet(uint32_t address) { return address & 0xFFFFFF00u; }
  // The key an attempt of `user` counts under: its own pair, the address's
  // pair of surplus names, or, when there is no room for either, the
  // address's unrecorded failures.
  Key KeyFor(uint32_t address, const std::string& user, Clock::time_point now);
  // Room for one more pair of `address`, pruning when there is none.
  bool Room(uint32_t address, Clock::time_point now);
  // The attempts of `key`: made when `make` (null when there is no room), or
  // the one kept (null when none).
  Flight* FlightOf(const Key& key, bool make, Clock::time_point now);
  // The next attempt of `flight` waits until `until`.
  static void Settle(Flight& flight, Clock::time_point until);
  void EraseRecord(std::map<Key, Record>::iterator it);
  // Drops pairs that are neither locked out nor recent; at most once a second.
  void Prune(Clock::time_point now);

  ThrottlePolicy policy_;
  std::mutex mutex_;
  std::map<Key, Record> records_;
  std::map<uint32_t, size_t> subnetPairs_;  // records_ by address & 0xFFFFFF00
  std::map<Key, Flight> flights_;
  Clock::time_point lastPrune_{};
  bool pruned_ = false;
  Clock::time_point lastFlightPrune_{};
};

}  // namespace pelk
