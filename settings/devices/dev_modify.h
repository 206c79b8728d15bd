// Changing a device on the device page: its old records go (dev_delete.h,
// their panes waiting for the device to come back) and the form makes new
// ones, as an add makes them (dev_form.h, dev_add.h).
#pragma once

#include <list>
#include <vector>

#include "core/devices/dev_info.h"
#include "core/stores/dev_info_store.h"
#include "platform/win_types.h"
#include "settings/devices/dev_add.h"

struct DevForm;
struct DevRemovalHost;

// Messages of changing a device (string ids).
enum DevModifyMessage : UINT {
  kMsgNoDevSelected = 612,       // "Please select device to be modified!"
  kMsgDevModified = 614,         // "Modify device information success!"
  kMsgDevModifyMissing = 615,    // "The device to be modified is not exist!"
  kMsgTypeChangeQuestion = 629,  // "Ensure to modify device type?"
  // Beside it, the ports the new type's defaults replace: "Its ports become
  // the defaults of the new type: %1. ..." with the ports as below.
  kMsgTypePorts = 54764,
  kMsgTypeVideoPort = 54765,   // "video port %1 (it was %2)"
  kMsgTypePtzPort = 54766,     // "PTZ port %1 (it was %2)"
  kMsgTypeConfigPort = 54767,  // "configuration port %1 (it was %2)"
};

// The first refusal of a changed device's form (not a relay server's): 613
// for an empty or too long text, or an empty port of a type that needs it;
// 630 for a '#'; the other refusals of the add's form check (CheckDevForm);
// 608 when another device (any record whose DevId is not `changedDevId`) has
// the name. Another device at the same address and ports is no refusal:
// devices are told apart by their records. 0 when the change may be made.
UINT CheckDevModify(const DevForm& form, const char* changedDevId, const std::list<DevInfo>& devices);

// An NVR that stays an NVR keeps its channels: the records `before` held of
// them follow as channel records of the changed NVR (its new DevId, their
// names and numbers, its channel count), so that what names a channel (a
// record scheme above all) names it after the change and after a restart,
// also before the NVR reports its channels again. `records` are the changed
// device's records (BuildDevRecords); the channels are appended.
void KeepNvrChannels(const std::vector<DevInfo>& before, std::vector<DevInfo>& records);

// The stored fields the form does not show go from each old record to the
// new one that takes its place (PairChangedRecords): the alarm linkage
// entries, the alarm panes' stream, the serial number (unless the form gives
// one), the network settings the LAN search found, the web port, the maker's
// NVR flag and the protocol text (of an unchanged access mode). A rename or a
// new address keeps what was configured elsewhere.
void KeepUnshownFields(const std::vector<DevInfo>& before, std::vector<DevInfo>& records);

// Writes "DevInfo.xml" as it will be once the changed device's records
// `going` (of g_lstDevInfo; `before` are copies of them) are replaced by
// `after`, with the keys the records had (former_names.h), before anything
// else changes (SaveDevInfoAsChanged). Unless kWritten, nothing changed, and
// the change is not to be made.
DevListSave WriteDevChangeFirst(const std::vector<const DevInfo*>& going, const std::vector<DevInfo>& before,
                                const std::vector<DevInfo>& after);

// After the records `before` were replaced by `after` in g_lstDevInfo (and
// "DevInfo.xml" was written first): every store that named an old record
// (host.references) follows, in the order that keeps the change whole across
// a crash: a record that went is forgotten there, every other one followed
// to the record that took its place. A crash between the writes leaves
// stores that name an old record, which they find again through its former
// key when they are read. The first file not written, or "".
std::string FollowDevChange(const std::vector<DevInfo>& before, const std::vector<DevInfo>& after,
                            const DevRemovalHost& host);

// Adds the changed device's records (BuildDevRecords) with the common channel
// steps: each gets its two stream objects and, but a video server's channels,
// the clock synchronisation (a decoder as a camera: it may be sent video
// again), and none joins the default record scheme.
void AddChangedDeviceRecords(const std::vector<DevInfo>& records, const DevAddServices& services);
