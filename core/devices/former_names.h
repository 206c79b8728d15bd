// The keys (DevId and DevName) a device record had before the device was
// renamed, with the moment each stopped being its key; and, where a record
// took a key another record had before, the moment it took it. What was
// written under a key stays under it (record folders, alarm logs): the
// searches of a record look under its former keys too, each within its time,
// and under its own key only from the moment it took it, so that two devices
// that had one name in turn each see their own history (key_history.h).
//
// Every moment is kept with a sequence number that grows with each moment
// noted: the wall clock may be set back between two moments, the sequence
// still says which came first.
//
// The list lies beside the device records in "DevInfo.xml" (its element
// "FormerNameList", written and read with the records: dev_info_store.h), so
// the records and the keys they had are always written together. A store that
// still names a record by a key it had (a file written before the change, or
// not written after it because the program ended first) finds the record
// through CurrentKeyOf when it is read.
//
// The list stays bounded: a former key noted before this run began (so every
// store has been read since, and followed it) goes once nothing of its time is
// left under it (FormerKeysToCheck, DropFormerKeys).
//
// The list is the program's own, guarded by a lock of its own: the record
// searches read it on worker threads and on the relay's replay threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/devices/dev_info.h"
#include "core/text/fixed_text.h"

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

// A moment of the list: the wall clock's second, and its place among the
// moments noted (the larger the later, whatever the clock said).
struct KeyMoment {
  int64_t at = 0;
  uint64_t seq = 0;
  bool operator==(const KeyMoment&) const = default;
};

// A stretch of time in which one record had one key: from the moment it took
// it (none: the record had it first, no other record had it before) to the
// moment it gave it up (none: it has it now).
struct KeySpan {
  DevKey record;  // the key of the record now
  DevKey key;     // the key it had in that time
  std::optional<KeyMoment> since;
  std::optional<KeyMoment> until;
  bool operator==(const KeySpan&) const = default;
};

// The keys the record with this key had, the newest first.
std::vector<FormerKey> FormerKeysOf(std::string_view devId, std::string_view devName);
inline std::vector<FormerKey> FormerKeysOf(const DevInfo& dev) {
  return FormerKeysOf(FixedTextView(dev.DevId), FixedTextView(dev.DevName));
}

// Every span the list knows (the former keys of the records there are, and the
// keys records took from others), in the order they were noted. A record's
// key that it has had from the start is no span of the list.
std::vector<KeySpan> KeySpans();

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

// A device changed its key at `when` (the wall clock's second): each of its
// paired records keeps the key it had (and the keys it had before that); the
// records that went take theirs with them, and their own keys are noted as
// gone (WentInAChange). A record whose new name another record had before
// is noted as taking it then.
void NoteKeyChange(const DevKeyChange& change, int64_t when);
// A record came into the list at `when` (an add): when another record had its
// name before, it is noted as taking the name then.
void NoteKeyTaken(std::string_view devId, std::string_view devName, int64_t when);
// A record went (a delete): its former keys go with it.
void ForgetFormerKeys(std::string_view devId, std::string_view devName);

// The former keys that may go once nothing of their time is left: noted
// before this run began (in the list as it was read), with the time they were
// held (from the moment taken, or the beginning, to the moment given up).
struct FormerKeyCheck {
  DevKey record;
  FormerKey former;
  int64_t from = INT64_MIN;
  bool operator==(const FormerKeyCheck&) const = default;
};
std::vector<FormerKeyCheck> FormerKeysToCheck();
// Drops those of `empty` that are still in the list as they were, and the
// keys noted as gone in a change before this run began (every store has been
// read since and forgot them); the moments of records that took a name no
// other record had any more go with them. The number dropped.
size_t DropFormerKeys(const std::vector<FormerKeyCheck>& empty);

// A moment as a list keeps it: the texts of its second and of its place (null
// when not there). Nothing when neither is there; false when it cannot be read
// (not a decimal number, place 0). A moment of a list written before the
// places were kept has place 0, and *unordered is set.
bool ReadKeyMoment(const char* at, const char* seq, std::optional<KeyMoment>* moment, bool* unordered);

// The list as "DevInfo.xml" keeps it: read from its element (replacing the list;
// a null element empties it), keeping only what a record of `devices` has
// now; written as the element's children, for the records of g_lstDevInfo
// (the caller holds g_csAppData). An entry that cannot be read (a value
// missing or not a number) costs only itself: it is logged and left out. The
// number of entries left out.
size_t ReadFormerNames(const TiXmlElement* list, const std::vector<DevKey>& devices);
void WriteFormerNames(XmlTextWriter& writer);
// Whether there is anything to write.
bool HasFormerNames();
// Empties the list (a start afresh, a test).
void ClearFormerNames();
