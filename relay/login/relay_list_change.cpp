#include "relay/login/relay_list_change.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

using Index = std::unordered_multimap<std::string, const RelayListedDevice*>;

std::string RecordKey(const RelayNameHolder& device) {
  return device.mac + '\n' + device.ip + '\n' + std::to_string(device.type) + '\n' + device.name;
}

// Where the same device stands under another name: its kind, server, address
// and serial number.
std::string PlaceKey(const RelayListedDevice& device) {
  return device.device.mac + '\n' + device.device.ip + '\n' + std::to_string(device.device.type) + '\n' + device.sn;
}

// The same device: the same record, and no other serial number (one that
// was not given, or is no longer, tells nothing).
bool SameDevice(const RelayListedDevice& a, const RelayListedDevice& b) {
  return a.device == b.device && (a.sn == b.sn || a.sn.empty() || b.sn.empty());
}

// The devices of `list` that `other` does not hold.
std::vector<const RelayListedDevice*> Unmatched(const std::vector<RelayListedDevice>& list,
                                                const std::vector<RelayListedDevice>& other) {
  Index records;
  for (const RelayListedDevice& device : other) records.emplace(RecordKey(device.device), &device);
  std::vector<const RelayListedDevice*> out;
  for (const RelayListedDevice& device : list) {
    const auto [begin, end] = records.equal_range(RecordKey(device.device));
    if (std::none_of(begin, end, [&](const auto& o) { return SameDevice(*o.second, device); })) out.push_back(&device);
  }
  return out;
}

Index ByPlace(const std::vector<const RelayListedDevice*>& devices) {
  Index index;
  for (const RelayListedDevice* device : devices) index.emplace(PlaceKey(*device), device);
  return index;
}

}  // namespace

RelayListChange CompareRelayLists(const std::vector<RelayListedDevice>& before,
                                  const std::vector<RelayListedDevice>& after) {
  RelayListChange change;
  const std::vector<const RelayListedDevice*> gone = Unmatched(before, after);
  const std::vector<const RelayListedDevice*> added = Unmatched(after, before);
  const Index gonePlaces = ByPlace(gone);
  const Index addedPlaces = ByPlace(added);
  std::unordered_set<const RelayListedDevice*> partners;
  for (const RelayListedDevice* old : gone) {
    // Renamed: the one device that left from its place, and the one that came there.
    const std::string place = PlaceKey(*old);
    if (gonePlaces.count(place) == 1 && addedPlaces.count(place) == 1) {
      const RelayListedDevice* now = addedPlaces.find(place)->second;
      change.renamed.emplace_back(*old, *now);
      partners.insert(now);
    } else {
      change.left.push_back(*old);
    }
  }
  for (const RelayListedDevice* device : added) {
    if (partners.count(device) == 0) change.came.push_back(*device);
  }
  return change;
}
