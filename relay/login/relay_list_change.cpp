#include "relay/login/relay_list_change.h"

#include <algorithm>

namespace {

// The same device: the same record, and no other serial number (one that
// was not given, or is no longer, tells nothing).
bool SameDevice(const RelayListedDevice& a, const RelayListedDevice& b) {
  return a.device == b.device && (a.sn == b.sn || a.sn.empty() || b.sn.empty());
}

// The devices of `list` that `other` does not hold.
std::vector<const RelayListedDevice*> Unmatched(const std::vector<RelayListedDevice>& list,
                                                const std::vector<RelayListedDevice>& other) {
  std::vector<const RelayListedDevice*> out;
  for (const RelayListedDevice& device : list) {
    const bool held =
        std::any_of(other.begin(), other.end(), [&](const RelayListedDevice& o) { return SameDevice(o, device); });
    if (!held) out.push_back(&device);
  }
  return out;
}

// The same device under another name: its kind, server, address and serial number.
bool SameButName(const RelayListedDevice& a, const RelayListedDevice& b) {
  return a.device.type == b.device.type && a.device.mac == b.device.mac && a.device.ip == b.device.ip && a.sn == b.sn;
}

size_t Fitting(const RelayListedDevice& a, const std::vector<const RelayListedDevice*>& among) {
  return static_cast<size_t>(
      std::count_if(among.begin(), among.end(), [&](const RelayListedDevice* b) { return SameButName(a, *b); }));
}

}  // namespace

RelayListChange CompareRelayLists(const std::vector<RelayListedDevice>& before,
                                  const std::vector<RelayListedDevice>& after) {
  RelayListChange change;
  const std::vector<const RelayListedDevice*> gone = Unmatched(before, after);
  const std::vector<const RelayListedDevice*> added = Unmatched(after, before);
  std::vector<const RelayListedDevice*> partners;
  for (const RelayListedDevice* old : gone) {
    const auto partner =
        std::find_if(added.begin(), added.end(), [&](const RelayListedDevice* n) { return SameButName(*old, *n); });
    if (partner != added.end() && Fitting(*old, added) == 1 && Fitting(**partner, gone) == 1) {
      change.renamed.emplace_back(*old, **partner);
      partners.push_back(*partner);
    } else {
      change.left.push_back(*old);
    }
  }
  for (const RelayListedDevice* device : added) {
    if (std::find(partners.begin(), partners.end(), device) == partners.end()) change.came.push_back(*device);
  }
  return change;
}
