// A device changed on the device page comes back as new records: its DevId is
// the name typed, and each record's DevName derives from it. Everything that
// named the old records by their key (DevId and DevName) names the new ones
// from then on; a DevKeyChange says how a key of the old device reads now.
//
// The records are paired as the change made them (a camera's one record, a
// video server's five channels in order, an NVR's own record); a record of
// the device without a partner (an NVR's channel, which the NVR reports again
// under the new DevId) keeps its DevName and takes the new DevId.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/dev_info.h"

struct DevKeyChange {
  std::string oldId;
  std::string newId;
  // DevName of a paired record before -> after.
  std::vector<std::pair<std::string, std::string>> names;

  // Whether a key with this DevId names a record of the device as it was
  // (every record of a device carries its DevId).
  bool Names(std::string_view devId) const { return devId == oldId; }
  // The key as it reads after the change (a key of another device as it is).
  std::pair<std::string, std::string> Follow(std::string_view devId, std::string_view devName) const;
  // Rewrites a key kept in fixed fields; true when it named the device.
  bool FollowFields(char* devId, size_t idSize, char* devName, size_t nameSize) const;
  // Whether anything is renamed at all (an address or password change keeps every key).
  bool ChangesKeys() const;
};

// The change of a device whose records `before` became `after` (paired in
// order while their channel numbers agree).
DevKeyChange MakeDevKeyChange(const std::vector<DevInfo>& before, const std::vector<DevInfo>& after);
