// "Config\RelayFormerNames.xml": what this client learned of the names relay
// servers gave their devices (relay_former_names.h), kept across restarts.
//
//   <RelayFormerNames>
//     <Name Mac="..." Ip="..." Type="1" Now="Porch" Was="Gate" Since="..." SinceSeq="3"
//           Until="1767600000" UntilSeq="4" />
//     <Name Mac="..." Ip="..." Type="1" Now="Yard" Was="Door" Until="..." UntilSeq="5" Left="1" />
//     <Taken Mac="..." Ip="..." Type="1" Now="Gate" Since="1767600100" SinceSeq="6" />
//   </RelayFormerNames>
//
// A Name is a name the device (the server's MAC, its address, kind and name
// now) had until a moment, from a moment when it took it from another device;
// Left: the device left its server's list since, and the name is no device's.
// A Taken is the moment a device took its name now from another device of its
// server. Each moment is its second and its place among the moments noted
// (Seq). A file of an earlier version has no Since, Seq or Taken: its names
// count in the order they stand, the oldest first.
//
// The file is read as every store is (store_problems.h): one that cannot be
// read is said and left as it is, and not written over; one of another store
// is said, kept aside and replaced; one whose text is damaged (cut short) or
// holds entries of no use is said and kept aside as it was, and every entry
// that can be read is used and written back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/former_names.h"

// A relay device as the file names it.
struct RelayNameHolder {
  std::string mac;  // its server's MAC
  std::string ip;
  int type = 0;
  std::string name;  // its name at its server now
  bool operator==(const RelayNameHolder&) const = default;
};

struct RelayNameEntry {
  RelayNameHolder device;
  std::string was;
  KeyMoment until;
  std::optional<KeyMoment> since;  // it took `was` from another device of its server then
  bool left = false;               // the device left its server's list
};

struct RelayNameTake {
  RelayNameHolder device;
  KeyMoment since;
};

struct RelayNames {
  std::vector<RelayNameEntry> entries;  // in the order noted, the oldest first
  std::vector<RelayNameTake> takes;     // the same
  uint64_t lastSeq = 0;                 // the latest moment's place
};

// Reads the file; what cannot be used of it is noted for the user. With
// `writeBack`: true when the file was damaged and kept aside, so that what
// could be read of it is to be written in its place.
RelayNames ReadRelayNamesFile(const std::string& path, bool* writeBack = nullptr);

// Writes it whole (false, logged, when it cannot be written, or may not:
// a file that could not be read is not written over).
bool WriteRelayNamesFile(const std::string& path, const RelayNames& names);
