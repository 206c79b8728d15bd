// Failed relay logins are slowed down per source address and user name, with
// the policy the server runs with (time passed in: no waiting here).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
