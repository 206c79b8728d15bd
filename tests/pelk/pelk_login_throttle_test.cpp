// Failed relay logins are slowed down per source address and user name, with
// the policy the server runs with (time passed in: no waiting here).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pelk/pelk_login_throttle.h"

namespace {

using Clock = pelk::LoginThrottle::Clock;
constexpr uint32_t kAttacker = 0x0A000001;  // 10.0.0.1
constexpr uint32_t kUser = 0x0A000002;      // 10.0.0.2

// One wrong password after another, each sent the moment the previous one is
// answered (however many connections carry them, the answers come in turn):
// when the last is answered.
Clock::time_point GuessInTurn(pelk::LoginThrottle& throttle, int count, Clock::time_point start, int* lockouts) {
  Clock::time_point now = start;
  for (int i = 0; i < count; ++i) {
    const pelk::LoginThrottle::Turn turn = throttle.Take(kAttacker, "admin", now);
    now = turn.at;
    if (throttle.Failed(kAttacker, "admin", now)) ++*lockouts;
  }
  return now;
}

}  // namespace

TEST(LoginThrottleTest, AThousandWrongPasswordsFromOneAddressTakeMoreThanAMinute) {
  pelk::LoginThrottle throttle;  // the server's policy
  const Clock::time_point start{};
  int lockouts = 0;
  const Clock::time_point end = GuessInTurn(throttle, 1000, start, &lockouts);
  EXPECT_GE(end - start, std::chrono::minutes(1));
  EXPECT_EQ(lockouts, 1);  // one log line, when the lock-out begins
  // Many connections at once gain nothing: their turns line up.
  pelk::LoginThrottle parallel;
  Clock::time_point last = start;
  for (int i = 0; i < 1000; ++i) {
    const pelk::LoginThrottle::Turn turn = parallel.Take(kAttacker, "admin", start);
    last = std::max(last, turn.at);
    parallel.Failed(kAttacker, "admin", turn.at);
  }
  EXPECT_GE(last - start, std::chrono::minutes(1));
}

TEST(LoginThrottleTest, TheRealUserFromAnotherAddressIsNeverSlowedOrLockedOut) {
  pelk::LoginThrottle throttle;
  const Clock::time_point start{};
  int lockouts = 0;
  const Clock::time_point end = GuessInTurn(throttle, 50, start, &lockouts);
  ASSERT_EQ(lockouts, 1);
  // The attacker's own address is locked out: even the right password waits
  // and is refused unchecked.
  const pelk::LoginThrottle::Turn locked = throttle.Take(kAttacker, "ADMIN", end);
  EXPECT_TRUE(locked.locked);
  EXPECT_GE(locked.at, end);
  // The same user from another address, at once.
  const pelk::LoginThrottle::Turn other = throttle.Take(kUser, "admin", end);
  EXPECT_FALSE(other.locked);
  EXPECT_EQ(other.at, end);
  // Another user name from the attacker's address is its own pair too.
  EXPECT_FALSE(throttle.Take(kAttacker, "guest", end).locked);
}

TEST(LoginThrottleTest, AFewTyposCostNothingAndASuccessStartsAfresh) {
  pelk::LoginThrottle throttle;
  const pelk::ThrottlePolicy& policy = throttle.Policy();
  Clock::time_point now{};
  for (int i = 0; i < policy.freeFailures; ++i) {
    const pelk::LoginThrottle::Turn turn = throttle.Take(kUser, "admin", now);
    EXPECT_EQ(turn.at, now) << i;
    throttle.Failed(kUser, "admin", now);
  }
  // The next one waits the first delay, the one after it twice that.
  throttle.Failed(kUser, "admin", throttle.Take(kUser, "admin", now).at);
  const pelk::LoginThrottle::Turn slowed = throttle.Take(kUser, "admin", now);
  EXPECT_EQ(slowed.at - now, std::chrono::milliseconds(policy.firstDelayMs));
  EXPECT_EQ(throttle.Delay(policy.freeFailures + 2), std::chrono::milliseconds(2 * policy.firstDelayMs));
  EXPECT_EQ(throttle.Delay(1000), std::chrono::milliseconds(policy.longestDelayMs));
  throttle.Succeeded(kUser, "Admin");
  EXPECT_EQ(throttle.Take(kUser, "admin", now).at, now);
}

TEST(LoginThrottleTest, ALockOutEndsAWhileAfterTheLastFailure) {
  pelk::LoginThrottle throttle;
  const pelk::ThrottlePolicy& policy = throttle.Policy();
  int lockouts = 0;
  const Clock::time_point end = GuessInTurn(throttle, policy.lockoutFailures, Clock::time_point{}, &lockouts);
  ASSERT_EQ(lockouts, 1);
  EXPECT_TRUE(throttle.Take(kAttacker, "admin", end).locked);
  const Clock::time_point later = end + std::chrono::milliseconds(policy.lockoutMs) + std::chrono::seconds(10);
  EXPECT_FALSE(throttle.Take(kAttacker, "admin", later).locked);
}

// Twelve connections send their passwords at the same moment: their answers
// come no sooner than twelve sent one after another.
TEST(LoginThrottleTest, AttemptsUnderWayAtOnceAreAnsweredAsSlowlyAsOneAfterAnother) {
  const Clock::time_point start{};
  pelk::LoginThrottle sequential;
  int lockouts = 0;
  const Clock::time_point inTurn = GuessInTurn(sequential, 12, start, &lockouts);
  pelk::LoginThrottle atOnce;
  std::vector<Clock::time_point> turns;
  for (int i = 0; i < 12; ++i) turns.push_back(atOnce.Take(kAttacker, "admin", start).at);
  Clock::time_point last = start;
  for (const Clock::time_point at : turns) {
    atOnce.Failed(kAttacker, "admin", at);
    last = std::max(last, at);
  }
  EXPECT_GE(last - start, inTurn - start);
  EXPECT_GT(inTurn - start, std::chrono::seconds(5));
}

// A pair locked out stays locked out for its whole time, whatever fails
// meanwhile and wherever from; the table's memory stays bounded and nothing
// is made room for by forgetting a lock (failures that find no room are
// counted under their address alone).
TEST(LoginThrottleTest, ALockOutOutlastsFiveThousandJunkFailures) {
  struct Case {
    const char* name;
    std::function<std::pair<uint32_t, std::string>(int)> junk;
    size_t maxPairs;
  };
  const auto made = [](int i) { return "user" + std::to_string(i); };
  const Case cases[] = {
      {"made-up names from another address", [&](int i) { return std::make_pair(kUser, made(i)); }, 16384},
      {"made-up names from the locked address", [&](int i) { return std::make_pair(kAttacker, made(i)); }, 16384},
      {"the locked name from 5,000 addresses",
       [](int i) { return std::make_pair(0x0B000000u + static_cast<uint32_t>(i), std::string("admin")); }, 16384},
      {"made-up names from 5,000 addresses",
       [&](int i) { return std::make_pair(0x0B000000u + static_cast<uint32_t>(i), made(i)); }, 16384},
      {"made-up names from 5,000 addresses, a table of 1,000",
       [&](int i) { return std::make_pair(0x0B000000u + static_cast<uint32_t>(i), made(i)); }, 1000},
      {"the locked name in every letter case",
       [](int i) {
         std::string name = "admin";
         for (size_t b = 0; b < name.size(); ++b) {
           if (i >> b & 1) name[b] = static_cast<char>(name[b] - 'a' + 'A');
         }
         return std::make_pair(kAttacker, name);
       },
       16384},
  };
  for (const Case& c : cases) {
    pelk::ThrottlePolicy policy;
    policy.maxPairs = c.maxPairs;
    pelk::LoginThrottle throttle(policy);
    int lockouts = 0;
    const Clock::time_point locked = GuessInTurn(throttle, policy.lockoutFailures, Clock::time_point{}, &lockouts);
    ASSERT_EQ(lockouts, 1) << c.name;
    // 5,000 attempts in 7 s, each failing at its turn; one whose turn is past
    // the login's 10 s is cut off by the server before it.
    Clock::time_point now = locked;
    for (int i = 0; i < 5000; ++i) {
      now += std::chrono::microseconds(1400);
      const auto [address, user] = c.junk(i);
      const pelk::LoginThrottle::Turn turn = throttle.Take(address, user, now);
      if (turn.at > now + std::chrono::seconds(10)) {
        throttle.Abandoned(address, turn.name);
      } else {
        throttle.Failed(address, turn.name, turn.at);
      }
    }
    EXPECT_TRUE(throttle.IsLocked(kAttacker, "admin", now)) << c.name;
    EXPECT_TRUE(throttle.Take(kAttacker, "Admin", now).locked) << c.name;
    EXPECT_LE(throttle.Pairs(), c.maxPairs) << c.name;
    if (c.maxPairs < 5000) {
      EXPECT_EQ(throttle.Pairs(), c.maxPairs) << c.name << ": the table is full";
    }
    EXPECT_TRUE(throttle.IsLocked(kAttacker, "admin",
                                  locked + std::chrono::milliseconds(policy.lockoutMs) - std::chrono::seconds(1)))
        << c.name << ": the lock-out lasts its time";
  }
}

// An address that tries more user names than it may keep has the rest counted
// as one name: made-up names are slowed down and locked out together.
TEST(LoginThrottleTest, AnAddresssSurplusNamesShareOneSlowedPair) {
  pelk::LoginThrottle throttle;
  const pelk::ThrottlePolicy& policy = throttle.Policy();
  Clock::time_point now{};
  int answeredAtOnce = 0;
  for (int i = 0; i < 200; ++i) {
    const pelk::LoginThrottle::Turn turn = throttle.Take(kAttacker, "name" + std::to_string(i), now);
    answeredAtOnce += turn.at == now ? 1 : 0;
    now = turn.at;
    throttle.Failed(kAttacker, turn.name, now);
  }
  // Each name kept apart fails freely a few times; the surplus only at first
  // (its free failures, and the attempt after them).
  EXPECT_LE(answeredAtOnce, static_cast<int>(policy.maxNamesPerAddress) + policy.freeFailures + 1);
  EXPECT_TRUE(throttle.IsLocked(kAttacker, "yet another name", now));
  EXPECT_LE(throttle.Pairs(), policy.maxNamesPerAddress + 1);
  // The real user's name from another address is not touched.
  EXPECT_FALSE(throttle.Take(kUser, "name150", now).locked);
}

// A right password needs no room: attempts under way and successes leave
// nothing in the table; only a failure does.
TEST(LoginThrottleTest, TheTableHoldsFailuresOnly) {
  pelk::ThrottlePolicy policy;
  policy.maxPairs = 1;
  pelk::LoginThrottle throttle(policy);
  const Clock::time_point now{};
  std::vector<pelk::LoginThrottle::Turn> turns;
  for (uint32_t address = 1; address <= 50; ++address) turns.push_back(throttle.Take(address, "admin", now));
  EXPECT_EQ(throttle.Pairs(), 0u) << "attempts under way";
  for (uint32_t address = 1; address <= 50; ++address) {
    const pelk::LoginThrottle::Turn& turn = turns[address - 1];
    EXPECT_EQ(turn.at, now);
    EXPECT_FALSE(turn.locked);
    throttle.Succeeded(address, turn.name);
  }
  EXPECT_EQ(throttle.Pairs(), 0u) << "successes";
  throttle.Failed(kUser, throttle.Take(kUser, "admin", now).name, now);
  EXPECT_EQ(throttle.Pairs(), 1u);
}

// 500 addresses, each failing under 33 made-up user names, in two networks
// or in a network each, after one pair was locked out. A network keeps its
// share of the table at most; a network each fills it, and then nothing is
// forgotten and nothing turned away: a real user from an address not in the
// table, in a network of the attack or elsewhere, has the right password
// checked at once and leaves no entry. A failure that finds no room is
// answered as slowly as a lock-out: the address's next attempt, under
// whatever name, waits the longest delay (the right password too, and it is
// still checked).
TEST(LoginThrottleTest, FiveHundredAddressesTimesThirtyThreeNamesNeverKeepTheRightPasswordOut) {
  struct Case {
    const char* name;
    uint32_t stride;  // between the attack's addresses, from 11.0.0.0 on
    uint32_t realUser;
    size_t pairs;          // the table after the attack
    bool roomForRealUser;  // a failure of the real user is kept
  };
  const pelk::ThrottlePolicy defaults;
  const Case cases[] = {
      {"two /24s, the real user elsewhere", 1, 0x0C000001, 2 * defaults.maxPairsPerSubnet + 1, true},
      {"two /24s, the real user in one", 1, 0x0B0001FA, 2 * defaults.maxPairsPerSubnet + 1, false},
      {"a /24 each, the real user elsewhere", 256, 0x0C000001, defaults.maxPairs, false},
      {"a /24 each, the real user in one", 256, 0x0B000507, defaults.maxPairs, false},
  };
  for (const Case& c : cases) {
    pelk::LoginThrottle throttle;
    const pelk::ThrottlePolicy& policy = throttle.Policy();
    const auto longest = std::chrono::milliseconds(policy.longestDelayMs);
    int lockouts = 0;
    Clock::time_point now = GuessInTurn(throttle, policy.lockoutFailures, Clock::time_point{}, &lockouts);
    ASSERT_EQ(lockouts, 1) << c.name;
    for (uint32_t a = 0; a < 500; ++a) {
      const uint32_t address = 0x0B000000 + a * c.stride;
      for (int n = 0; n < 33; ++n) {
        now += std::chrono::microseconds(500);
        const pelk::LoginThrottle::Turn turn =
            throttle.Take(address, "u" + std::to_string(a) + "-" + std::to_string(n), now);
        throttle.Failed(address, turn.name, std::max(now, turn.at));
      }
    }
    EXPECT_EQ(throttle.Pairs(), c.pairs) << c.name;
    EXPECT_TRUE(throttle.IsLocked(kAttacker, "admin", now)) << c.name << ": the lock-out holds";
    // The real user, the right password at once.
    const pelk::LoginThrottle::Turn right = throttle.Take(c.realUser, "admin", now);
    EXPECT_EQ(right.at, now) << c.name;
    EXPECT_FALSE(right.locked) << c.name;
    throttle.Succeeded(c.realUser, right.name);
    EXPECT_EQ(throttle.Pairs(), c.pairs) << c.name << ": a success leaves no entry";
    // A typo, then the right password: as slow as a lock-out when the typo
    // found no room, still checked.
    const pelk::LoginThrottle::Turn typo = throttle.Take(c.realUser, "admin", now);
    EXPECT_EQ(typo.at, now) << c.name;
    EXPECT_FALSE(throttle.Failed(c.realUser, typo.name, now)) << c.name;
    const pelk::LoginThrottle::Turn again = throttle.Take(c.realUser, "admin", now);
    EXPECT_FALSE(again.locked) << c.name;
    EXPECT_EQ(again.at - now, c.roomForRealUser ? Clock::duration::zero() : Clock::duration(longest)) << c.name;
    throttle.Succeeded(c.realUser, again.name);
    // An address of the attack that goes on under new names: one answer per
    // longest delay, whatever the name.
    const uint32_t attacker = 0x0B000000 + 499 * c.stride;
    Clock::time_point answered = now;
    for (int n = 0; n < 5; ++n) {
      const pelk::LoginThrottle::Turn turn = throttle.Take(attacker, "more" + std::to_string(n), answered);
      if (n > 0) {
        EXPECT_GE(turn.at - answered, longest) << c.name << " " << n;
      }
      answered = turn.at;
      throttle.Failed(attacker, turn.name, answered);
    }
    EXPECT_LE(throttle.Pairs(), policy.maxPairs) << c.name;
  }
}

// More pairs under way than it keeps turns for: each further attempt waits
// the longest delay, and is still checked.
TEST(LoginThrottleTest, PastTheTurnsKeptAnAttemptWaitsTheLongestDelay) {
  pelk::ThrottlePolicy policy;
  policy.maxUnderWay = 4;
  pelk::LoginThrottle throttle(policy);
  const Clock::time_point now{};
  for (uint32_t address = 1; address <= 4; ++address) EXPECT_EQ(throttle.Take(address, "admin", now).at, now);
  const pelk::LoginThrottle::Turn past = throttle.Take(kUser, "admin", now);
  EXPECT_EQ(past.at - now, std::chrono::milliseconds(policy.longestDelayMs));
  EXPECT_FALSE(past.locked);
  // Once those ended, turns are kept again.
  for (uint32_t address = 1; address <= 4; ++address) throttle.Succeeded(address, "admin");
  EXPECT_EQ(throttle.Take(kUser, "admin", now + std::chrono::seconds(2)).at, now + std::chrono::seconds(2));
}
