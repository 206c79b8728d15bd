// The names a relay server gave its devices before it renamed them, as this
// client learned them: a server's later device list that no longer holds a
// device by its old name but holds one new name of the same kind, server MAC,
// address and serial number (and no other device changed there) tells of a
// rename. What was kept under the old name (the alarm logs "MAC_name") stays
// under it; the alarm search reads it for the device up to the moment the
// list told of the rename. A device that leaves a list without a rename takes
// its former names with it, so that a later device of its name does not
// inherit its past.
//
// The names lie in "Config\RelayFormerNames.xml", one element per former name
// under <RelayFormerNames>:
//   <Name Mac="..." Ip="..." Type="1" Now="Porch" Was="Gate" Until="1767600000" />
// written whole at every change (a crash mid-write leaves the old file);
// names older than the alarm logs that could hold them are not kept. The
// file is read once, on first use; one that cannot be read counts as none.
// UI thread (the device list handler and the alarm search page).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct RelayDevice;
struct RelayDeviceEntry;

struct RelayFormerName {
  std::string name;   // the name the server gave the device then
  int64_t until = 0;  // seconds since 1970: when this client learned it was renamed
};

// A server's later list `after` replaced `before` at `when` (seconds since 1970).
void NoteRelayRenames(const std::list<RelayDevice>& before, const std::list<RelayDevice>& after, int64_t when);

// The names the device had before, the newest first.
std::vector<RelayFormerName> RelayFormerNamesOf(const RelayDeviceEntry& device);

// How long a former name is kept after its rename: as long as the alarm logs.
constexpr int64_t kRelayFormerNameDays = 16;

// Forgets what was read (the next use reads the file again); for tests.
void ResetRelayFormerNames();
