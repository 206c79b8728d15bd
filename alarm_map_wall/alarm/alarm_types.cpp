/*
 * Maps an alarm code to its kind (dropped or not, string id, sound class) through one of two
 * tables: the NVR table for device type 4 and the general table for any other type. It also maps a
 * sound class to a timer id, a timer id to its slot in kAlarmSoundTimers and a slot to its wave
 * file. These are the chain StartSound and OnTimer follow.
 */
#include "alarm_map_wall/alarm/alarm_types.h"

namespace {

// General codes 1 to 24 (25 depends on the sub-flag). Entries 423 to 425 of
// the string table belong to no code.
constexpr UINT kGeneralStrings[] = {403, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413,  414,
                                    415, 416, 417, 418, 419, 420, 421, 422, 426, 427, 1419, 1420};
constexpr int kIpConflict = 25;
constexpr UINT kIpConflictRaised = 1086;
constexpr UINT kIpConflictCleared = 1087;

struct NvrEntry {
  UINT stringId;
  int soundClass;
};
// NVR codes 0 to 14; a zero string id marks a dropped code.
constexpr NvrEntry kNvr[] = {{0, 0},   {428, 1}, {429, 2}, {430, 3},  {431, 4},  {432, 5},  {433, 6}, {434, 7},
                             {435, 8}, {0, 0},   {436, 9}, {437, 10}, {438, 11}, {439, 12}, {444, 13}};
constexpr int kNvrLastCode = 14;

}  // namespace

AlarmKind GeneralAlarmKind(int code, int subFlag) {
  // A general code's sound class is the code itself. For example, code 3 gives string 405 and
  // sound class 3, which AlarmSoundTimer puts on timer 400. Code 25's string follows the sub-flag:
  // non-zero gives kIpConflictRaised.
  if (code == kIpConflict) return {false, subFlag != 0 ? kIpConflictRaised : kIpConflictCleared, code};
  if (code < 1 || code > 24) return {};
  return {false, kGeneralStrings[code - 1], code};
}

AlarmKind NvrAlarmKind(int code) {
  // Codes past 14 are kept, with no text and sound class 0 (timer 500). A negative code or a zero
  // entry gives the default kind.
  if (code > kNvrLastCode) return {false, 0, 0};
  if (code < 0 || kNvr[code].stringId == 0) return {};
  return {false, kNvr[code].stringId, kNvr[code].soundClass};
}

AlarmKind AlarmKindOf(int devType, int code, int subFlag) {
  return devType == 4 ? NvrAlarmKind(code) : GeneralAlarmKind(code, subFlag);
}

// Only codes 1 to 20 have a text here; any other code gives 0.
UINT SearchTypeStringId(int code) { return code >= 1 && code <= 20 ? kGeneralStrings[code - 1] : 0; }

UINT AlarmSoundTimer(int soundClass) {
  switch (soundClass) {
    case 12:
    case 13:
    case 14:
    case 20:
    case 21:
    case 22: return 100;
    case 10:
    case 11:
    case 15:
    case 16:
    case 17: return 200;
    case 6:
    case 7:
    case 8:
    case 9: return 300;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: return 400;
    case 0:
    case 18:
    case 19: return 500;
    default: return 0;
  }
}

// -1 for any timer id that is not a sound's. OnTimer and SoundTicks use it to leave other timers
// alone.
int AlarmSoundSlot(UINT timerId) {
  for (int i = 0; i < kAlarmSoundCount; ++i) {
    if (kAlarmSoundTimers[i] == timerId) return i;
  }
  return -1;
}

const char* AlarmSoundFile(int slot) {
  static const char* const kFiles[kAlarmSoundCount] = {"Alarm1.wav", "Alarm2.wav", "Alarm3.wav", "Alarm4.wav",
                                                       "Alarm5.wav"};
  return slot >= 0 && slot < kAlarmSoundCount ? kFiles[slot] : nullptr;
}
