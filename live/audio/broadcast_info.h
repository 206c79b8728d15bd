// "Config\\BroadcastInfo.xml": the devices chosen to receive a voice broadcast
// and the audio format.
//
//   <BroadcastList audio="1">            1: G.711, 0: AAC
//       <DevInfo DevId="..." DevName="..." />
//   </BroadcastList>
#pragma once

#include <string>
#include <vector>

#include "core/devices/dev_info.h"

struct DevKeyChange;

// Audio selection of the broadcast.
enum : int { kBroadcastG711 = 0, kBroadcastAac = 1 };

// One device of the broadcast list, as the file names it (GBK texts).
struct BroadcastDevice {
  std::string devId;
  std::string devName;
  int devType = 0;
};

struct BroadcastSettings {
  int audio = kBroadcastG711;
  std::vector<BroadcastDevice> devices;
};

// The text that names a device in the broadcast trees and by which the
// broadcast finds its record: "DevId-DevName" for an NVR record, else DevName.
std::string BroadcastLabel(const DevInfo& dev);
std::string BroadcastLabel(const BroadcastDevice& dev);

BroadcastDevice ToBroadcastDevice(const DevInfo& dev);

// Reads the file into `settings` (the list cleared first). A missing or
// unparsable file is replaced by the default (AAC, no devices), which is then
// read. Each DevInfo element takes the record of g_lstDevInfo with the same
// DevId and DevName (an NVR's own record, channel 0, never), or the record
// that had that key before it was renamed (former_names.h; the file is then
// written naming it as it is now); unknown devices are skipped, and forgotten
// in the file too (not while the device list is unread: device_store_hold.h;
// the list then keeps them as the file names them).
// A file that could not be used is told (store_problems.h). -1 when no file
// could be read.
int LoadBroadcastInfo(BroadcastSettings& settings);

// Rewrites the existing file with `settings`; a file that cannot be loaded is
// left as it is (logged) and -1 returned.
int SaveBroadcastInfo(const BroadcastSettings& settings);

// A device changed its key (a rename on the device page): the file's entries
// that named one of its records name the records that took their place, and
// those of a record that went in the change (a stream of a video server made
// a camera) go. The number of entries that followed or went, -1 when the file
// could not be rewritten.
int FollowKeyInBroadcastInfo(const DevKeyChange& change);
// The same for a list held in memory.
int FollowKeyInBroadcastSettings(BroadcastSettings& settings, const DevKeyChange& change);
// A record went (a delete): its entry leaves a list held in memory. The
// number of entries removed.
int ForgetInBroadcastSettings(BroadcastSettings& settings, const char* devId, const char* devName);
// The device list took the place of one that could not be read: the
// entries of devices it does not hold leave a list held in memory, and the
// others take their record's type. The number of entries removed.
int ForgetUnlistedInBroadcastSettings(BroadcastSettings& settings);
// The same for the file: the number of entries removed, -1 when the file
// could not be rewritten.
int ForgetUnlistedInBroadcastInfo();
// A record went (a delete): its entry leaves the file. The number of entries
// removed, -1 when the file could not be rewritten.
int ForgetInBroadcastInfo(const char* devId, const char* devName);
