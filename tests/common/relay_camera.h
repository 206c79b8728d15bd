// A camera of a relay server as the server's device list gives it: its
// server's MAC, its address, name and serial number.
#pragma once

#include "core/text/fixed_text.h"
#include "relay/login/vss_info.h"

inline RelayDevice RelayCamera(const char* mac, const char* ip, const char* name, const char* serial) {
  RelayDeviceEntry entry;
  entry.nType = 1;
  CopyFixedText(entry.MACAddr, mac);
  CopyFixedText(entry.IPAddr, ip);
  CopyFixedText(entry.DevName, name);
  CopyFixedText(entry.DevSN, serial);
  return RelayDevice(entry);
}
