/*
 * Decides which new record of a changed device replaces which old one, and builds the DevKeyChange
 * from that pairing. MakeDevKeyChange calls PairChangedRecords once. Paired DevNames go to `names`
 * and unpaired ones to `gone`. Follow, FollowFields and ChangesKeys consult both lists, and a key
 * in `gone` is never rewritten.
 */
#include "core/devices/dev_key_change.h"

#include <algorithm>
#include <cstring>

#include "core/text/fixed_text.h"

std::vector<int> PairChangedRecords(const std::vector<DevInfo>& before, const std::vector<DevInfo>& after) {
  std::vector<int> partners(before.size(), -1);
  std::vector<int> places;  // the indices of `after` that are no NVR channels, in order
  for (size_t j = 0; j < after.size(); ++j) {
    if (!IsNvrChannelRecord(after[j])) places.push_back(static_cast<int>(j));
  }
  size_t place = 0;
  // NVR channels pair by channel number; every other record pairs by its rank among the records of
  // `after` that are not channels.
  for (size_t i = 0; i < before.size(); ++i) {
    if (IsNvrChannelRecord(before[i])) {
      // Example: before, NVR channels 1 and 2; after, channels 2 and 3. Channel 2 pairs and
      // channel 1 stays -1.
      for (size_t j = 0; j < after.size(); ++j) {
        if (IsNvrChannelRecord(after[j]) && after[j].CurNVRChannel == before[i].CurNVRChannel) {
          partners[i] = static_cast<int>(j);
          break;
        }
      }
    } else if (place < places.size()) {
      // Example: a video server's five streams become a camera's one record. Stream 0 takes place
      // 0, and streams 1 to 4 find no place and stay -1.
      partners[i] = places[place++];
    }
  }
  return partners;
}

bool DevKeyChange::Goes(std::string_view devId, std::string_view devName) const {
  return Names(devId) && std::find(gone.begin(), gone.end(), devName) != gone.end();
}

std::pair<std::string, std::string> DevKeyChange::Follow(std::string_view devId, std::string_view devName) const {
  // `gone` is checked before `names`, so a removed record is not moved under the new DevId.
  if (!Names(devId) || Goes(devId, devName)) return {std::string(devId), std::string(devName)};
  for (const auto& [from, to] : names) {
    if (devName == from) return {newId, to};
  }
  return {newId, std::string(devName)};
}

bool DevKeyChange::FollowFields(char* devId, size_t idSize, char* devName, size_t nameSize) const {
  const std::string_view id(devId, strnlen(devId, idSize));
  const std::string_view name(devName, strnlen(devName, nameSize));
  if (!Names(id) || Goes(id, name)) return false;
  const auto [newKeyId, newKeyName] = Follow(id, name);
  CopyFixedText(devId, idSize, newKeyId.c_str());
  CopyFixedText(devName, nameSize, newKeyName.c_str());
  return true;
}

bool DevKeyChange::ChangesKeys() const {
  // A record that went counts as a change even when no key is renamed.
  if (oldId != newId || !gone.empty()) return true;
  for (const auto& [from, to] : names) {
    if (from != to) return true;
  }
  return false;
}

DevKeyChange MakeDevKeyChange(const std::vector<DevInfo>& before, const std::vector<DevInfo>& after) {
  DevKeyChange change;
  if (!before.empty()) change.oldId = FixedText(before.front().DevId);
  change.newId = after.empty() ? change.oldId : FixedText(after.front().DevId);
  const std::vector<int> partners = PairChangedRecords(before, after);
  for (size_t i = 0; i < before.size(); ++i) {
    // Each record of `before` lands in exactly one of `gone` or `names`.
    if (partners[i] < 0) {
      change.gone.push_back(FixedText(before[i].DevName));
    } else {
      change.names.emplace_back(FixedText(before[i].DevName),
                                FixedText(after[static_cast<size_t>(partners[i])].DevName));
    }
  }
  return change;
}
