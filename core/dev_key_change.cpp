/*
 * Builds a DevKeyChange from a device's records before and after a change, and rewrites keys
 * through it. MakeDevKeyChange takes both DevIds from the first records and pairs DevNames by
 * index. Follow and FollowFields map any key that carries the old DevId. ChangesKeys tells whether
 * there is anything to map at all.
 */
#include "core/dev_key_change.h"

#include <cstring>

#include "core/fixed_text.h"

std::pair<std::string, std::string> DevKeyChange::Follow(std::string_view devId, std::string_view devName) const {
  // A key with another DevId belongs to another device and comes back unchanged.
  if (!Names(devId)) return {std::string(devId), std::string(devName)};
  for (const auto& [from, to] : names) {
    if (devName == from) return {newId, to};
  }
  // A key of the device whose DevName was not paired keeps its name under the new DevId.
  return {newId, std::string(devName)};
}

bool DevKeyChange::FollowFields(char* devId, size_t idSize, char* devName, size_t nameSize) const {
  // strnlen limits the read to the field size, so a field with no terminator is read only up to
  // its end.
  const std::string_view id(devId, strnlen(devId, idSize));
  const std::string_view name(devName, strnlen(devName, nameSize));
  if (!Names(id)) return false;
  const auto [newKeyId, newKeyName] = Follow(id, name);
  CopyFixedText(devId, idSize, newKeyId.c_str());
  CopyFixedText(devName, nameSize, newKeyName.c_str());
  return true;
}

bool DevKeyChange::ChangesKeys() const {
  if (oldId != newId) return true;
  for (const auto& [from, to] : names) {
    if (from != to) return true;
  }
  return false;
}

DevKeyChange MakeDevKeyChange(const std::vector<DevInfo>& before, const std::vector<DevInfo>& after) {
  DevKeyChange change;
  if (!before.empty()) change.oldId = FixedText(before.front().DevId);
  // With no records after the change, newId equals oldId and `names` stays empty, so Follow maps
  // the device's keys to themselves.
  change.newId = after.empty() ? change.oldId : FixedText(after.front().DevId);
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    // Example: before channels 1 and 2, after 1 and 3. Index 0 pairs and index 1 is skipped.
    if (before[i].CurNVRChannel != after[i].CurNVRChannel) continue;
    change.names.emplace_back(FixedText(before[i].DevName), FixedText(after[i].DevName));
  }
  return change;
}
