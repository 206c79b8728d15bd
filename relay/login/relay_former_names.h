// The names a relay server gave its devices before it renamed them, as this
// client learned them, and the moments its devices took names that other
// devices of the server had: the alarms of a relay device are logged under
// "MAC_name" (its server's MAC and its name there), so two devices that have
// one name in turn share a log, told apart by time alone (key_history.h).
//
// A server's later device list that no longer holds a device by its old name
// but holds one new name of the same kind, server MAC, address and serial
// number (and no other device changed there) tells of a rename: the device
// keeps the old name until that moment. A listed device whose name another
// device of its server had before takes it at the moment this client saw it
// so first (its rename, or the first list that showed it), unless it was
// noted before: what was logged under the name before is not its own. A
// device that leaves a list without a rename takes its former names with it
// (a later device of its name does not inherit its past), but they still
// bound the device that took one of them.
//
// The names lie in "Config\RelayFormerNames.xml" (relay_former_names_file.h),
// written whole at every change; names older than the alarm logs that could
// hold them are not kept, nor the takes they bounded. UI thread (the device
// list handler and the alarm search page).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/former_names.h"

struct RelayDevice;
struct RelayDeviceEntry;

struct RelayFormerName {
  std::string name;   // the name the server gave the device then
  int64_t until = 0;  // seconds since 1970: when this client learned it was renamed
};

// A server's list `after` came at `when` (seconds since 1970) in place of
// `before` (empty for the first list of a login, which tells of no rename).
void NoteRelayListChange(const std::list<RelayDevice>& before, const std::list<RelayDevice>& after, int64_t when);

// The names the device had before, the newest first.
std::vector<RelayFormerName> RelayFormerNamesOf(const RelayDeviceEntry& device);

// The key of a relay device in the spans below: its server's MAC, its address
// and kind, and its name (the key's second).
DevKey RelayRecordKey(const RelayDeviceEntry& device);
// The server's MAC of such a key.
std::string RelayKeyMac(const DevKey& key);
// Every span the names know (as KeySpans() of the local devices): the
// former names of the devices, and the names devices took from others.
std::vector<KeySpan> RelayKeySpans();

// Reads the file now, so that a file that cannot be used is said at the start
// (the other calls read it on first use).
void LoadRelayFormerNames();

// How long a former name is kept after its rename: as long as the alarm logs.
constexpr int64_t kRelayFormerNameDays = 16;

// Forgets what was read (the next use reads the file again); for tests.
void ResetRelayFormerNames();
