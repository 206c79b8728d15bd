/*
 * Turns a frame rate and a speed step into the pacing of a replay: the wait between frames in
 * milliseconds, the seconds skipped between key frames, a factor and, for a single-file replay, a
 * speed code. There are two tables, one for single-file replays and one for day replays. A frame
 * rate below 1 counts as 1, so the division never fails. Every interval except a pause's is raised
 * to kMinIntervalMs.
 */
#include "relay/sessions/replay_pacing.h"

#include <algorithm>

namespace replaypace {

namespace {

int AtLeastOne(int ms) { return std::max(ms, kMinIntervalMs); }
int Fps(int fps) { return std::max(fps, 1); }

}  // namespace

// At 25 fps this is 1000 / 25 = 40 ms.
int NormalInterval(int fps) { return AtLeastOne(1000 / Fps(fps)); }

// Two milliseconds shorter than the normal interval, so 25 fps gives 38 ms.
int FileStartInterval(int fps) { return AtLeastOne(1000 / Fps(fps) - 2); }

// Example at 25 fps, where base is 40. Step 3 gives 10 ms with factor 4. Step 9 gives 320 ms with
// factor 0. Steps 7 to 11 slow the replay down, and all of them report factor 0.
SpeedSetting FileReplaySpeed(int speed, int fps) {
  const int base = 1000 / Fps(fps);
  SpeedSetting s;
  // clang-format off
  switch (speed) {
    // A pause returns before the floor is applied, so intervalMs keeps SpeedSetting's default.
    case 0: s.pause = true; s.factor = 0; return s;
    case 1: s.intervalMs = base; s.speedCode = 21; s.keySkipSeconds = 4.0; s.factor = 1; break;
    case 2: s.intervalMs = base / 2 - 5; s.speedCode = 11; s.keySkipSeconds = 2.0; s.factor = 2; break;
    case 3: s.intervalMs = base / 4; s.speedCode = 6; s.keySkipSeconds = 1.0; s.factor = 4; break;
    case 4: s.intervalMs = base / 8; s.speedCode = 3; s.keySkipSeconds = 0.5; s.factor = 8; break;
    case 5: s.intervalMs = base / 16; s.speedCode = 2; s.keySkipSeconds = 0.25; s.factor = 16; break;
    case 6: s.intervalMs = base / 32; s.speedCode = 1; s.keySkipSeconds = 0.125; s.factor = 32; break;
    case 7: s.intervalMs = base * 2; s.speedCode = 41; s.keySkipSeconds = 8.0; s.factor = 0; break;
    case 8: s.intervalMs = base * 4; s.speedCode = 81; s.keySkipSeconds = 16.0; s.factor = 0; break;
    case 9: s.intervalMs = base * 8; s.speedCode = 161; s.keySkipSeconds = 32.0; s.factor = 0; break;
    case 10: s.intervalMs = base * 16; s.speedCode = 321; s.keySkipSeconds = 64.0; s.factor = 0; break;
    case 11: s.intervalMs = base * 32; s.speedCode = 641; s.keySkipSeconds = 128.0; s.factor = 0; break;
    // Any step outside 0 to 11 plays like step 1, but it sets keepKeySkip instead of a key-skip
    // value.
    default: s.intervalMs = base; s.speedCode = 21; s.keepKeySkip = true; s.factor = 1; break;
  }
  // clang-format on
  s.intervalMs = AtLeastOne(s.intervalMs);
  return s;
}

// Unlike the file table, no speed code is set, and key skips are twice as long. For example, step
// 2 here skips 4 s where the file table skips 2 s.
SpeedSetting DayReplaySpeed(int speed, int fps) {
  const int base = 1000 / Fps(fps);
  SpeedSetting s;
  // clang-format off
  switch (speed) {
    case 0: s.pause = true; s.factor = 0; return s;
    case 2: s.intervalMs = base / 2; s.keySkipSeconds = 4.0; s.factor = 2; break;
    case 3: s.intervalMs = base / 4; s.keySkipSeconds = 2.0; s.factor = 4; break;
    case 4: s.intervalMs = base / 8; s.keySkipSeconds = 1.0; s.factor = 8; break;
    case 5: s.intervalMs = base / 16; s.keySkipSeconds = 0.5; s.factor = 16; break;
    case 6: s.intervalMs = base / 32; s.keySkipSeconds = 0.25; s.factor = 32; break;
    case 7: s.intervalMs = base * 2; s.keySkipSeconds = 16.0; s.factor = 0; break;
    case 8: s.intervalMs = base * 4; s.keySkipSeconds = 32.0; s.factor = 0; break;
    case 9: s.intervalMs = base * 8; s.keySkipSeconds = 64.0; s.factor = 0; break;
    case 10: s.intervalMs = base * 16; s.keySkipSeconds = 128.0; s.factor = 0; break;
    case 11: s.intervalMs = base * 32; s.keySkipSeconds = 256.0; s.factor = 0; break;
    // Example: at 25 fps, step 6 gives 40 / 32 = 1 ms, which the floor below then raises.
    default: s.intervalMs = base; s.keySkipSeconds = 8.0; s.factor = 1; break;  // 1 and any other
  }
  // clang-format on
  s.intervalMs = AtLeastOne(s.intervalMs);
  return s;
}

// Clamps a jump of 20 from n into the range 0 to k - 1. Going forward with n = 90 and k = 100, 110
// becomes 99; with k = 0 the result is 0. Going back, n = 15 gives 0 and n = 21 gives 1.
unsigned JumpEntry(long n, long k, bool forward) {
  if (forward) {
    const long target = n + 20;
    return static_cast<unsigned>(target >= k ? std::max(k - 1, 0L) : target);
  }
  const long target = n - 20;
  return static_cast<unsigned>(target < 1 ? 0 : target);
}

}  // namespace replaypace
