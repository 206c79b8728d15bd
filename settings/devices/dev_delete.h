// Removing device records from g_lstDevInfo with everything that depends on
// them: the removal that deleting a device on the device page, changing one
// (its old records go before the new ones come) and a cloud device leaving
// its account share.
//
// Which records go: the first record the match takes, again and again while
// the records taken are video servers or NVRs (all their channel records go),
// else only that first one; or, with `every`, every record the match takes
// (the devices of one cloud address).
//
// The lock: g_csAppData is held only while the records are taken out of the
// list. Everything else runs afterwards, without it: the clean-up waits for
// threads (panes stop their streams, stream pumps are joined, the messaging
// control forgets the device) and calls into windows whose own locks come
// before g_csAppData. The recording thread walks the list under the lock, so
// a record taken out is never recorded again.
//
// Before the records leave the list, the TV wall's monitor that shows one
// forgets it (host.unbindDevice, by DevId, once per record: the wall finds
// its cameras in the list). Right after they left it, the device trees are
// rebuilt (host.listChanged): their items point into the list, and the
// clean-ups below redraw them. Then the clean-up of each record, in this order:
//  1. when watched, the panes that show it stop (host.stopWatch, flag 0 for a
//     delete, 1 for a modify);
//  2. the record page forgets it (host.stopReplays): a replay its device
//     streams stops; for a delete its day rows go too;
//  3. of each stream object (main, then sub): a recording stops, its file is
//     closed and the recording's end is told (host.recordingEnded); a video
//     served to a relay peer is closed (the peer is told); a stream that no
//     view shows any more stops, with its pump and decoders;
//  4. the maintenance page forgets it (by its record);
//  5. the messaging control forgets it (its GimbroId);
//  6. a delete only: the e-map takes its point off (by DevName);
//  7. a delete only: the relay peers hear of it: an NVR as a change of the
//     device list, any other device as its channel gone (its tag; a video
//     server's channel is the last digit of its DevName).
// A delete is whole across a crash (DeleteDeviceRecords): "DevInfo.xml" is
// written without the records before anything else changes (when it cannot
// be, nothing is removed); then the records go as above, and the stores that
// name devices forget them (SaveDeviceRemoval). A crash between the writes
// leaves stores that name a record "DevInfo.xml" no longer lists: they
// forget it when they are read.
// What stopped that the user started (a replay, a video pop-up, a peer's
// video, a decoder's play list) is noted in host.stopped, for the page to
// say with its result.
// The stream objects go with the last copy of the record that points to them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/devices/dev_info.h"
#include "platform/win_types.h"
#include "settings/devices/dev_references.h"

// Messages of deleting a device (string ids).
enum DevDeleteMessage : UINT {
  kMsgDevRemoved = 610,           // "Remove device success!"
  kMsgDevRemoveMissing = 611,     // "The device to be removed does not exist!"
  kMsgDevConfigIncomplete = 613,  // "Incomplete device config information!"
  kMsgDecoderInUse = 634,         // "The decoder is using, not allowed to modify or delete the device!"
  // What a removal stopped (%1 the device's name, %2 a decoder's).
  kMsgStoppedReplay = 66006,      // "The replay of %1 on the Record Query page was stopped."
  kMsgStoppedMapVideo = 66007,    // "The video of %1 on the map was closed."
  kMsgStoppedAlarmVideo = 66008,  // "The video of %1 in the alarm linkage window was closed."
  kMsgStoppedRelayVideo = 66009,  // "A relay peer no longer gets the live video of %1."
  kMsgStoppedDecoder = 66010,     // "The decoder %2 was told to stop showing %1."
  kMsgStoppedPatrol = 66011,      // "The patrol of the decoder %2 was stopped: it showed %1."
  kMsgDecoderStillShows = 66012,  // "The decoder %2 could not be told to stop: it may still show %1."
};

// Something the user started with a removed device that the removal stopped
// (or could not stop), to be told with the result: a message of the table
// above, the device's name and, for a decoder, the decoder's (GBK).
struct StoppedUse {
  UINT textId = 0;
  std::string device;
  std::string decoder;
  bool operator==(const StoppedUse&) const = default;
};
using StoppedUses = std::vector<StoppedUse>;
// Adds a use to the list unless it is there already.
void NoteStoppedUse(StoppedUses& uses, UINT textId, const std::string& device, const std::string& decoder = {});

enum class DevRemoval {
  kDelete,  // the device goes: the relay peers are told
  kModify,  // it comes back changed: its panes wait for it, no relay report
};

// What the removal tells beyond the device list; an empty hook is skipped.
struct DevRemovalHost {
  std::function<void(const char* devId)> unbindDevice;
  std::function<void()> listChanged;
  std::function<void(DevInfo& dev, int flag)> stopWatch;
  std::function<void(const DevInfo& dev)> recordingEnded;
  std::function<void(const DevInfo& dev)> removeFromMaintenance;
  std::function<void(const char* devName)> removeMapPoint;
  // Every store that names a device (dev_references.h): a changed device's
  // records are followed there by the Modify, a deleted record is forgotten
  // there (SaveDeviceRemoval).
  DevReferences references;
  // The record page forgets a removed record: a replay that its device
  // streams stops (while its registration is still there); for a delete its
  // day rows go too, a local day that plays stopped first. True when
  // something stopped.
  std::function<bool(const DevInfo& dev, DevRemoval kind)> stopReplays;
  std::string localMac;  // this client's MAC text, the left part of relay keys
  // What the removal stopped, for the page that removes to tell (the hooks
  // add to it; copies of the host share it).
  std::shared_ptr<StoppedUses> stopped = std::make_shared<StoppedUses>();
};

using DevRecordMatch = std::function<bool(const DevInfo& dev)>;

// The records of the cloud devices of one cloud address (platform devices
// whose DevDomainName it is); they go all at once (`every`).
DevRecordMatch CloudAddressMatch(const std::string& domain);

// The records of g_lstDevInfo that a removal by `match` takes (see above), in
// list order. Call it without holding g_csAppData.
std::vector<const DevInfo*> RecordsToRemove(const DevRecordMatch& match, bool every = false);

// The number of records removed. Call it without holding g_csAppData. With
// `removed`, copies of the records that went (their keys, for the stores).
int RemoveDeviceRecords(const DevRecordMatch& match, DevRemoval kind, const DevRemovalHost& host, bool every = false,
                        std::vector<DevInfo>* removed = nullptr);

// After the records of a delete went: their former keys are forgotten, and
// every store that names them forgets them (host.references). The first file
// not written, or "".
std::string SaveDeviceRemoval(const DevRemovalHost& host, const std::vector<DevInfo>& gone);

// A delete of the records `match` takes, whole across a crash: "DevInfo.xml"
// written without them first; when it is not (SaveDevInfoAsChanged), nothing
// changes and kDeleteNotWritten or kDeleteCancelled is given. Else the
// records go (RemoveDeviceRecords, kDelete) and the stores forget them
// (SaveDeviceRemoval; *unsaved: the first store not written, or ""). The
// number of records removed, 0 when the match takes none.
constexpr int kDeleteNotWritten = -1;
constexpr int kDeleteCancelled = -2;
int DeleteDeviceRecords(const DevRecordMatch& match, const DevRemovalHost& host, bool every, std::string* unsaved);

// The channel a relay peer knows a record by: a video server's channel
// number is the last character of its DevName; any other device (an NVR is
// told with a new device list instead) by its name's tag.
long RelayChannelOf(const DevInfo& dev);
