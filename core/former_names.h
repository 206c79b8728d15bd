// The keys (DevId and DevName) a device record had before the device was
// renamed, with the moment each stopped being its key. What was written under
// a key stays under it (record folders, alarm logs): the searches of a record
// look under its former keys too, each up to its moment, so that a later
// device that takes a former name does not lend its history to the renamed one.
//
// The list lies beside the device records in "DevInfo.xml" (its element
// "FormerNameList", written and read with the records: dev_info_store.h), so
// the records and the keys they had are always written together. A store that
// still names a record by a key it had (a file written before the change, or
// not written after it because the program ended first) finds the record
// through CurrentKeyOf when it is read.
//
// The list is the program's own, guarded by a lock of its own: the record
// searches read it on the UI thread and on the relay's replay threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dev_info.h"
#include "core/fixed_text.h"

struct DevKeyChange;
class TiXmlElement;
class XmlTextWriter;

// A key a record had, and the moment (seconds since 1970) it stopped being its key.
struct FormerKey {
  std::string devId;
  std::string devName;
  int64_t until = 0;
  bool operator==(const FormerKey&) const = default;
};

using DevKey = std::pair<std::string, std::string>;  // DevId, DevName

// The keys the record with this key had, the newest first.
std::vector<FormerKey> FormerKeysOf(std::string_view devId, std::string_view devName);
inline std::vector<FormerKey> FormerKeysOf(const DevInfo& dev) {
  return FormerKeysOf(FixedTextView(dev.DevId), FixedTextView(dev.DevName));
}

// The key of the record of g_lstDevInfo that once had this key; nothing when a
// record has this key now, or none had it. The caller holds g_csAppData or is
// the UI thread (which changes the list).
std::optional<DevKey> CurrentKeyOf(std::string_view devId, std::string_view devName);
// The same for a store that names a device by its DevName alone: the DevName
// of the record that once had this DevName, when exactly one did.
std::optional<std::string> CurrentNameOf(std::string_view devName);

// Whether a key names no record and is the key of a record that went in a
// change of its device (a video server's other streams when it became a
// camera, an NVR's channels when it became a camera): what still names it
// names nothing, and may forget it. By DevName alone too.
bool WentInAChange(std::string_view devId, std::string_view devName);
bool NameWentInAChange(std::string_view devName);

// A device changed its key at `when`: each of its paired records keeps the key
// it had (and the keys it had before that); the records that went take theirs
// with them, and their own keys are noted as gone (WentInAChange).
void NoteKeyChange(const DevKeyChange& change, int64_t when);
// A record went (a delete): its former keys go with it.
void ForgetFormerKeys(std::string_view devId, std::string_view devName);

// The list as "DevInfo.xml" keeps it: read from its element (replacing the list;
// a null element empties it), keeping only what a record of `devices` has
// now; written as the element's children, for the records of g_lstDevInfo
// (the caller holds g_csAppData).
void ReadFormerNames(const TiXmlElement* list, const std::vector<DevKey>& devices);
void WriteFormerNames(XmlTextWriter& writer);
// Whether there is anything to write.
bool HasFormerNames();
// Empties the list (a start afresh, a test).
void ClearFormerNames();

