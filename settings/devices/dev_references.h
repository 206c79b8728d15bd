// The stores and lists that name a device record, walked when a device
// changes its key or goes. A change on the device page replaces a device's
// records by new ones whose DevId is the name typed; whatever named the old
// records names the new ones afterwards, so that a renamed camera goes on
// recording, showing, patrolling and broadcasting where it did. History (the
// alarm logs, the record files written) keeps the name it was written under.
//
// The main window fills the one table of them (CVistarelDlg::DeviceReferences):
// a store held by a window is followed through that window, so that what it
// shows and what it saves agree.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/devices/dev_info.h"
#include "core/devices/dev_key_change.h"

// One record of a changed device: as it was, and the record of g_lstDevInfo
// that took its place (null: none did, e.g. a video server's stream that
// became a camera).
struct DevRecordChange {
  DevInfo before;
  DevInfo* after = nullptr;
};

struct DevReference {
  const char* store = "";  // the file (or list) that names devices, as a person finds it
  // The device changed its key: the store names the records that took the
  // old ones' places. Gives the path of the file that could not be written,
  // "" when all is kept (a store that failed keeps the change in memory for its next save).
  std::function<std::string(const DevKeyChange& change, const std::vector<DevRecordChange>& records)> follow;
  // A record went (a delete): the store forgets it. "" or the path not written.
  std::function<std::string(const DevInfo& gone)> forget;
  // The device list took the place of one that could not be read
  // (device_store_hold.h): the store forgets every device the list does not
  // hold, as its read does, and is written. "" or the path not written.
  std::function<std::string()> forgetUnlisted;
};

using DevReferences = std::vector<DevReference>;

// Walks every store's follow; the first file that could not be written, or "".
std::string FollowDeviceKey(const DevReferences& references, const DevKeyChange& change,
                            const std::vector<DevRecordChange>& records);
// Walks every store's forget for each record that went; as above.
std::string ForgetDevice(const DevReferences& references, const std::vector<DevInfo>& gone);
// Walks every store's forgetUnlisted; as above.
std::string FollowNewDeviceList(const DevReferences& references);
