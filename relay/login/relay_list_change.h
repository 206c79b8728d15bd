// What changed between two device lists of one relay server: the devices it
// renamed, those that left its list and those that came into it.
//
// A device is its server's record of it: the server's MAC, its address, kind
// and name, and its serial number where the server gives one (another serial
// number under the same record is another device: a camera put in the place
// of one removed, at its address and under its name). A device of the
// earlier list that the later one no longer holds,
// while the later one holds one new device of the same kind, MAC, address and
// serial number (and no other device changed there), was renamed; else it
// left. Two devices that changed at once and cannot be told apart (no serial
// number, or one they share) are taken as one that left and one that came:
// none of them is taken for the other.
#pragma once

#include <utility>
#include <vector>

#include "relay/login/relay_former_names_file.h"

struct RelayListChange {
  std::vector<std::pair<RelayListedDevice, RelayListedDevice>> renamed;  // the earlier record, the later one
  std::vector<RelayListedDevice> left;                                   // not listed any more
  std::vector<RelayListedDevice> came;                                   // listed now, not by a rename
};

RelayListChange CompareRelayLists(const std::vector<RelayListedDevice>& before,
                                  const std::vector<RelayListedDevice>& after);
