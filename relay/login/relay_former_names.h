// The names a relay server gave its devices before it renamed them, as this
// client learned them, and the moments its devices took names that other
// devices of the server had: the alarms of a relay device are logged under
// "MAC_name" (its server's MAC and its name there), so two devices that have
// one name in turn share a log, told apart by time alone (key_history.h).
//
// Each device list a server gives is compared with the one it gave before,
// kept for each server across logins and starts (relay_list_change.h): a
// device renamed there keeps its old name until the moment this client saw
// the new one (while logged in, or at the first list of a login when it was
// renamed meanwhile). A device that left the list frees its name at that
// moment, and takes its former names with it (a later device of its name
// does not inherit its past; the very device listed again, its record and
// serial number, has it back); the names still bound the devices that take
// them. A listed device whose name another device of its server had before
// takes it at the moment this client saw it so first (its rename, or the
// list that showed it), unless it was noted before: what was logged under
// the name before is not its own. Where no earlier list of the server is
// known (its first login, a file of an earlier version), what is noted of a
// device that its list no longer holds under that name is closed at that
// moment: it left, as far as can be known.
//
// The names and lists lie in "Config\RelayFormerNames.xml"
// (relay_former_names_file.h), written whole at every change; names older
// than the alarm logs that could hold them are not kept, nor the takeovers
// they bounded, nor the lists of servers not seen since. UI thread (the
// device list handler and the alarm search page).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/devices/former_names.h"

struct RelayDeviceEntry;

struct RelayFormerName {
  std::string name;   // the name the server gave the device then
  int64_t until = 0;  // seconds since 1970: when this client learned it was renamed
};

// The device list `listed` came at `when` (seconds since 1970) from the
// server at `server` (its address as "VssInfo.xml" writes it) and `port`: it
// is compared with the list the server gave before, and kept in its place.
void NoteRelayDeviceList(const std::string& server, int port, const std::vector<RelayDeviceEntry>& listed,
                         int64_t when);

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
