/*
 * Small rules behind the search page's by-time rows. They find a device's channel and key for a
 * slot, and a row whose two slots both stand idle. They check whether a row or player is in use,
 * pick the file a day plays from a given second, and choose the player a new recording opens on.
 */
#include "records/search/playback_slots.h"

#include <cstring>

#include "core/text/fixed_text.h"

int DayRowChannel(const DevInfo& dev) {
  if (dev.DevType == kDevTypeNvr) return dev.CurNVRChannel;
  if (dev.DevType != 0) return 0;
  const size_t length = strnlen(dev.DevName, sizeof(dev.DevName));
  if (length == 0) return 0;
  const char last = dev.DevName[length - 1];
  // E.g. DevName "Cam3" gives 3, "Cam12" gives 2 and "Cam" gives 0.
  return last >= '0' && last <= '9' ? last - '0' : 0;
}

void SlotDeviceKey(const DevInfo& dev, bool cloudLogin, char (&key)[32]) {
  // Zeroing first leaves every byte after the copied text zero.
  std::memset(key, 0, sizeof(key));
  const std::string source = cloudLogin ? FixedText(dev.DevId) : FixedText(dev.IPAddr);
  CopyFixedText(key, source.c_str());
}

int PlaybackSlots::FindFreeRow() {
  for (int tries = 0; tries < nRowCount; ++tries) {
    const int slot = nNextRow % nRowCount;
    if (!pb[slot].bPlaying && !vss[slot].bPlaying) return slot;
    // The counter moves only past playing slots, so a free slot that is returned stays the next
    // answer until it starts playing.
    ++nNextRow;
  }
  return -1;
}

bool PlaybackStatus::Shows(const DevInfo& dev) const {
  // A slot with an empty strDevName never matches, whatever its DevId.
  return !strDevName.empty() && strDevId == FixedTextView(dev.DevId) && strDevName == FixedTextView(dev.DevName);
}

bool PlaybackSlots::ShowsDevice(const DevInfo& dev) const {
  for (const PlaybackStatus& slot : pb) {
    if (slot.nRow != -1 && slot.Shows(dev)) return true;
  }
  return false;
}

bool PlaybackSlots::HoldsPlayer(int player) const {
  for (int i = 0; i < kPlaybackSlots; ++i) {
    if (pb[i].nPlayer == player || vss[i].nPlayer == player) return true;
  }
  return false;
}

DayFilePick PickDayFile(const RecDayInfo& day, int second) {
  DayFilePick pick;
  int index = 0;
  for (const RecDayFile& file : day.lstFile) {
    ++index;
    const bool after = second < file.nStartSecond;
    // A file that starts at 3600 and runs 600 seconds takes second 3700 at offset 100 and second
    // 3500 at offset 0. Second 4300 skips it. The end second 4200 still counts as held.
    if (!after && second > file.nStartSecond + file.nSeconds) continue;
    pick.nIndex = index;
    pick.nOffset = after ? 0 : second - file.nStartSecond;
    pick.nStartSecond = file.nStartSecond;
    pick.strPath = file.strFilePath;
    break;
  }
  return pick;
}

int ChoosePlayer(const bool (&busy)[4], int selected, const PlaybackSlots* slots) {
  auto held = [slots](int i) { return slots != nullptr && slots->HoldsPlayer(i); };
  // When the selected player is pending, only it may be returned. If a slot holds it, the loop
  // skips it and the result is -1, not another player.
  const bool pending = selected >= 0 && selected < 4 && !busy[selected];
  for (int i = 0; i < 4; ++i) {
    if (busy[i] || held(i)) continue;
    if (!pending || i == selected) return i;
  }
  return -1;
}
