/*
 * Rules the recording thread applies to a scheme's settings and a device. They read one of the
 * three fixed-size storage path fields, choose the next path when a drive is full, and derive the
 * channel number reported to the relay library.
 */
#include "records/recording/rec_scheme_rules.h"

#include <cctype>
#include <cstdlib>

#include "core/devices/dev_info.h"
#include "core/stores/rec_scheme.h"
#include "pelk/pelk.h"

namespace recrules {

// An n outside 1..3 gives an empty string. The length is capped by the field size, so a path that
// fills its field without a terminator is still read.
std::string StoragePath(const RecSchemeSettings& scheme, int n) {
  const char* path = n == 1   ? scheme.StoragePath1
                     : n == 2 ? scheme.StoragePath2
                     : n == 3 ? scheme.StoragePath3
                              : nullptr;
  if (!path) return {};
  return std::string(path, strnlen(path, sizeof scheme.StoragePath1));
}

// Paths are tried as 1, 2, 3, then back to 1. A stop-when-full scheme (storageScheme 0) stops when
// no later path exists, and from path 3 always. Example: current 2, has3 false, storageScheme 1,
// has1 true gives target 1; target 0 means no other path.
StorageDecision DecideStorageSwitch(int current, bool has1, bool has2, bool has3, int storageScheme) {
  const bool stopWhenFull = storageScheme == 0;
  StorageDecision decision;
  switch (current) {
    case 1:
      if (!has2 && !has3 && stopWhenFull) decision.stop = true;
      else if (!has2) decision.target = has3 ? 3 : 0;
      else decision.target = 2;
      break;
    case 2:
      if (!has3 && stopWhenFull) decision.stop = true;
      else if (!has3) decision.target = has1 ? 1 : 0;
      else decision.target = 3;
      break;
    case 3:
      if (stopWhenFull) decision.stop = true;
      else if (!has1) decision.target = has2 ? 2 : 0;
      else decision.target = 1;
      break;
    default: break;
  }
  return decision;
}

// For an NVR or type 0, the channel is the decimal number after the name's last dash, or the whole
// name with no dash: "Cam-12" gives 12, "Cam-x" gives 0.
long ReportChannel(const DevInfo& dev) {
  // A single device is told from the others at its address by its name's tag.
  if (dev.DevType != 0 && dev.DevType != kDevTypeNvr)
    return static_cast<long>(Pelk_ChannelWord(dev.DevType, dev.DevName));
  const std::string name(dev.DevName, strnlen(dev.DevName, sizeof dev.DevName));
  const size_t dash = name.rfind('-');
  const std::string number = dash == std::string::npos ? name : name.substr(dash + 1);
  if (number.empty() || !std::isdigit(static_cast<unsigned char>(number[0]))) return 0;
  return std::strtol(number.c_str(), nullptr, 10);
}

}  // namespace recrules
