// A device changed on the device page comes back as new records: its DevId is
// the name typed, and each record's DevName derives from it. Everything that
// named the old records by their key (DevId and DevName) names the new ones
// from then on; a DevKeyChange says how a key of the old device reads now.
//
// PairChangedRecords is the one rule that says which new record takes the
// place of which old one; everything that carries something from an old record
// to a new one (the fields the form does not show, the stores that name it,
// the names its history was written under) pairs them by it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/devices/dev_info.h"

// Whether a record is a channel of an NVR (not the NVR's own record).
inline bool IsNvrChannelRecord(const DevInfo& dev) { return dev.DevType == kDevTypeNvr && dev.CurNVRChannel > 0; }

// For each record of `before`, the index of the record of `after` that takes
// its place, or -1 when none does (the record goes). An NVR's channel is
// followed by the channel of the same number of the changed device (an NVR
// still); every other record by the record at its place among the records of
// `after` that are no NVR channels: a camera's one record, a video server's
// five streams in order, an NVR's own record. So a video server that became a
// camera keeps its first stream, and an NVR that became a camera loses its
// channels.
std::vector<int> PairChangedRecords(const std::vector<DevInfo>& before, const std::vector<DevInfo>& after);

struct DevKeyChange {
  std::string oldId;
  std::string newId;
  // DevName of a paired record before -> after.
  std::vector<std::pair<std::string, std::string>> names;
  // DevNames of the records that went without a partner.
  std::vector<std::string> gone;

  // Whether a key with this DevId names a record of the device as it was
  // (every record of a device carries its DevId).
  bool Names(std::string_view devId) const { return devId == oldId; }
  // Whether the key names a record of the device that went.
  bool Goes(std::string_view devId, std::string_view devName) const;
  // The key as it reads after the change. A key of another device, and of a
  // record that went, reads as it is; any other key of the device (a record
  // the change did not list) takes the new DevId.
  std::pair<std::string, std::string> Follow(std::string_view devId, std::string_view devName) const;
  // Rewrites a key kept in fixed fields; true when it named the device (and
  // did not go).
  bool FollowFields(char* devId, size_t idSize, char* devName, size_t nameSize) const;
  // Whether anything is renamed at all (an address or password change keeps every key).
  bool ChangesKeys() const;
};

// The change of a device whose records `before` became `after`, paired by
// PairChangedRecords.
DevKeyChange MakeDevKeyChange(const std::vector<DevInfo>& before, const std::vector<DevInfo>& after);
