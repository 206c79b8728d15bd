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
// is made room for by forgetting a lock.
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
    int busy = 0;
    for (int i = 0; i < 5000; ++i) {
      now += std::chrono::microseconds(1400);
      const auto [address, user] = c.junk(i);
      const pelk::LoginThrottle::Turn turn = throttle.Take(address, user, now);
      if (turn.busy) {
        ++busy;
      } else if (turn.at > now + std::chrono::seconds(10)) {
        throttle.Abandoned(address, turn.name);
      } else {
        throttle.Failed(address, turn.name, turn.at);
      }
    }
    EXPECT_TRUE(throttle.IsLocked(kAttacker, "admin", now)) << c.name;
    EXPECT_TRUE(throttle.Take(kAttacker, "Admin", now).locked) << c.name;
    EXPECT_LE(throttle.Pairs(), c.maxPairs) << c.name;
    if (c.maxPairs < 5000) {
      EXPECT_GT(busy, 0) << c.name << ": a full table turns new pairs away";
    }
    EXPECT_TRUE(throttle.IsLocked(kAttacker, "admin", locked + std::chrono::milliseconds(policy.lockoutMs) -
                                                          std::chrono::seconds(1)))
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
    ASSERT_FALSE(turn.busy);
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
