// Changing a device on the device page: its old records go (dev_delete.h,
// their panes waiting for the device to come back) and the form makes new
// ones, as an add makes them (dev_form.h, dev_add.h).
#pragma once

#include <list>
#include <vector>

#include "core/dev_info.h"
#include "platform/win_types.h"
#include "settings/devices/dev_add.h"

struct DevForm;

// Messages of changing a device (string ids).
enum DevModifyMessage : UINT {
  kMsgNoDevSelected = 612,        // "Please select device to be modified!"
  kMsgDevModified = 614,          // "Modify device information success!"
  kMsgDevModifyMissing = 615,     // "The device to be modified is not exist!"
  kMsgTypeChangeQuestion = 629,   // "Ensure to modify device type?"
};

// The first refusal of a changed device's form (not a relay server's): 613
// for an empty or too long text, or an empty port of a type that needs it;
// 630 for a '#'; 47001 to 47003 as the add; 608 when another device (any
// record whose DevId is not `changedDevId`) has the name, or the address with
// both ports. 0 when the change may be made.
UINT CheckDevModify(const DevForm& form, const char* changedDevId, const std::list<DevInfo>& devices);

// The stored fields the form does not show go from each old record to the
// new one that takes its place (paired in order while the channel numbers
// agree): the alarm linkage entries, the alarm panes' stream, the serial
// number (unless the form gives one), the network settings the LAN search
// found, the web port, the maker's NVR flag and the protocol text (of an unchanged access mode). A rename
// or a new address keeps what was configured elsewhere.
void KeepUnshownFields(const std::vector<DevInfo>& before, std::vector<DevInfo>& records);

// Adds the changed device's records (BuildDevRecords) with the common channel
// steps: each gets its two stream objects and, but a video server's channels,
// the clock synchronisation (a decoder as a camera: it may be sent video
// again), and none joins the default record scheme.
void AddChangedDeviceRecords(const std::vector<DevInfo>& records, const DevAddServices& services);
