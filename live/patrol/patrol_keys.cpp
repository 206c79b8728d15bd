/*
 * Builds and classifies the device keys of patrol points against the local device list
 * g_lstDevInfo, and tells whether a key's camera is online, asking the relay state for keys that
 * no local record holds.
 */
#include "live/patrol/patrol_keys.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"

std::string LocalDeviceKey(const DevInfo& dev) {
  // Only NVR records get the address prefix; every other device type is keyed by its DevName
  // alone.
  if (dev.DevType == kDevTypeNvr) return FixedText(dev.IPAddr) + ":" + FixedText(dev.DevName);
  return FixedText(dev.DevName);
}

bool PatrolKeyIsLocal(const std::string& key) {
  return key.find(':') == std::string::npos || FindLocalDeviceByKey(key) != nullptr;
}

namespace {

// "02-00-00-00-00-65": six pairs of hexadecimal digits joined by '-'.
bool IsMacText(std::string_view text) {
  if (text.size() != 17) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Positions 2, 5, 8, 11 and 14 must be '-', and every other position a hexadecimal digit.
    const bool dash = i % 3 == 2;
    if (dash ? text[i] != '-' : std::isxdigit(static_cast<unsigned char>(text[i])) == 0) return false;
  }
  return true;
}

}  // namespace

bool PatrolKeyNamesGoneDevice(const std::string& key) {
  if (key.empty()) return false;
  const size_t colon = key.find(':');
  // A relay key is kept whatever the local list holds.
  if (colon != std::string::npos && IsMacText(std::string_view(key).substr(0, colon))) return false;
  return FindLocalDeviceByKey(key) == nullptr;
}

DevInfo* FindLocalDeviceByKey(const std::string& key) {
  for (DevInfo& dev : g_lstDevInfo) {
    if (LocalDeviceKey(dev) == key) return &dev;
  }
  return nullptr;
}

int PatrolRelayChannel(const std::string& key) {
  const size_t colon = key.find(':');
  if (colon == std::string::npos) return 0;
  const size_t dash = key.find('-', colon + 1);
  if (dash == std::string::npos) return 0;
  // Example: "MAC:Cam-3" gives 3. atoi stops at the first non-digit, so "Cam-3x" also gives 3 and
  // "Cam-x" gives 0.
  return std::atoi(key.c_str() + dash + 1);
}

bool PatrolKeyOnline(const std::string& key, const RelayKeyStateFn& relayState) {
  {
    CsLock lock(&g_csAppData);
    if (PatrolKeyIsLocal(key)) {
      const DevInfo* dev = FindLocalDeviceByKey(key);
      // A local key with no record, such as a deleted device's, counts as offline.
      return dev && dev->nOnline != 0;
    }
  }
  return relayState && relayState(key) > 0;
}
