// "Config\RelayFormerNames.xml": what this client learned of the names relay
// servers gave their devices (relay_former_names.h), kept across restarts.
//
//   <RelayFormerNames>
//     <Name Mac="..." Ip="..." Type="1" Now="Porch" Was="Gate" Since="..." SinceSeq="3"
//           Until="1767600000" UntilSeq="4" />
//     <Name Mac="..." Ip="..." Type="1" Now="Yard" Was="Door" Until="..." UntilSeq="5" Left="1" />
//     <Name Mac="..." Ip="..." Type="1" Now="Hall" Was="Hall" Until="..." UntilSeq="7" Left="1" Sn="SN4" />
//     <Taken Mac="..." Ip="..." Type="1" Now="Gate" Since="1767600100" SinceSeq="6" />
//     <List Server="192.168.1.20" Port="8899" Seen="1767600100">
//       <Device Mac="..." Ip="..." Type="1" Now="Gate" Sn="SN3" />
//     </List>
//   </RelayFormerNames>
//
// A Name is a name the device (the server's MAC, its address, kind and name
// now) had until a moment, from a moment when it took it from another device;
// Left: the device left its server's list since, and the name is no device's
// (Sn: the device's serial number then, by which it is known when it is
// listed again; none: it is not). A Was equal to Now of a device that left is
// the name it had as it left. A Taken is the moment a device took its name
// now from another device of its server. Each moment is its second and its
// place among the moments noted (Seq). A List is the device list a relay
// server (its address as "VssInfo.xml" writes it, and its port) gave last, as
// seen at Seen (relay nodes left out): the next list, also after a start, is
// compared with it. A file of an earlier version has no Since, Seq, Taken, Sn
// or List: its names count in the order they stand, the oldest first.
//
// The file is read as every store is (store_problems.h): one that cannot be
// read is said and left as it is, and not written over; one of another store
// is said, kept aside and replaced; one whose text is damaged (cut short) or
// holds entries of no use is said and kept aside as it was, and every entry
// that can be read is used and written back. A List is one entry: one of its
// devices that cannot be read costs the whole list (a list that lacks a
// device would tell of its leaving).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/devices/former_names.h"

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
  std::string sn;                  // left: its serial number then (empty: unknown)
};

// A device that took its name now from another device of its server, and
// when (a Taken of the file).
struct RelayNameTakeover {
  RelayNameHolder device;
  KeyMoment since;
};

// A device of a server's list: its record and serial number.
struct RelayListedDevice {
  RelayNameHolder device;
  std::string sn;
  bool operator==(const RelayListedDevice&) const = default;
};

// The device list a server gave last.
struct RelayServerList {
  std::string server;  // its address as "VssInfo.xml" writes it
  int port = 0;
  int64_t seen = 0;                        // seconds since 1970: when it was seen so last
  std::vector<RelayListedDevice> devices;  // in the server's order
};

struct RelayNames {
  std::vector<RelayNameEntry> entries;       // in the order noted, the oldest first
  std::vector<RelayNameTakeover> takeovers;  // the same
  std::vector<RelayServerList> lists;        // the one seen last last
  uint64_t lastSeq = 0;                      // the latest moment's place
};

// Reads the file; what cannot be used of it is noted for the user. With
// `writeBack`: true when the file was damaged and kept aside, so that what
// could be read of it is to be written in its place.
RelayNames ReadRelayNamesFile(const std::string& path, bool* writeBack = nullptr);

// Writes it whole (false, logged, when it cannot be written, or may not:
// a file that could not be read is not written over).
bool WriteRelayNamesFile(const std::string& path, const RelayNames& names);
