#include "relay/login/vss_info.h"

#include <cstring>

std::list<Vemo2Node> g_lstVssInfo;
CRITICAL_SECTION g_csVssInfo;

namespace {

// A device that a channel number names (a video server stream, an NVR
// channel or an NVR's own entry), or a relay node: never named by a tag.
bool Numbered(const RelayDeviceEntry& device) {
  return device.nType == kRelayKindVideoServer || device.nType == kRelayKindNvr || device.nType == kRelayKindNode;
}

// Whether a fixed field holds exactly `text` (a text too long for it never does).
template <size_t N>
bool FieldHolds(const char (&field)[N], const char* text) {
  return std::strncmp(field, text, N) == 0 && std::strlen(text) < N;
}

}  // namespace

DWORD RelayDeviceChannel(const RelayDeviceEntry& device) {
  char name[sizeof device.DevName + 1] = {};
  std::memcpy(name, device.DevName, sizeof device.DevName);
  return Pelk_ChannelWord(device.nType, name);
}

bool SameRelayDevice(const RelayDeviceEntry& a, const RelayDeviceEntry& b) {
  return a.nType == b.nType && std::strncmp(a.MACAddr, b.MACAddr, sizeof a.MACAddr) == 0 &&
         std::strncmp(a.IPAddr, b.IPAddr, sizeof a.IPAddr) == 0 &&
         std::strncmp(a.DevName, b.DevName, sizeof a.DevName) == 0;
}

std::vector<RelayDevice*> RelayDevicesFitting(const char* mac, const char* ip, DWORD channel) {
  if (mac == nullptr || ip == nullptr || *mac == '\0' || *ip == '\0') return {};
  const bool tagged = Pelk_IsDeviceTag(channel);
  std::vector<RelayDevice*> named;   // the devices the word names
  std::vector<RelayDevice*> single;  // the devices at the address without channel numbers
  for (Vemo2Node& server : g_lstVssInfo) {
    for (RelayDevice& device : server.lstRelayDevice) {
      if (!FieldHolds(device.MACAddr, mac) || !FieldHolds(device.IPAddr, ip)) continue;
      if (Numbered(device)) {
        if (!tagged && device.nType != kRelayKindNode && RelayDeviceChannel(device) == channel)
          named.push_back(&device);
        continue;
      }
      if (tagged && RelayDeviceChannel(device) == channel) named.push_back(&device);
      single.push_back(&device);
    }
  }
  if (!named.empty()) return named;
  // An older peer's plain 0 for a device without channel numbers.
  return !tagged && channel == 0 ? single : std::vector<RelayDevice*>{};
}

RelayDevice* FindRelayDevice(const char* mac, const char* ip, DWORD channel) {
  // Two devices that fit alike (two NVRs' channel 2 at one address, a video
  // server's stream 3 and an NVR's channel 3) are none: the word cannot tell
  // which one is meant, and the first of them is as likely the wrong one.
  const std::vector<RelayDevice*> fitting = RelayDevicesFitting(mac, ip, channel);
  return fitting.size() == 1 ? fitting.front() : nullptr;
}

const Vemo2Node* RelayServerOf(const RelayDevice& device) {
  for (const Vemo2Node& server : g_lstVssInfo) {
    for (const RelayDevice& listed : server.lstRelayDevice) {
      if (&listed == &device) return &server;
    }
  }
  return nullptr;
}

int RelayDevicesNamed(const char* mac, const char* ip, DWORD channel) {
  if (mac == nullptr || ip == nullptr) return 0;
  const bool tagged = Pelk_IsDeviceTag(channel);
  int named = 0;
  for (const Vemo2Node& server : g_lstVssInfo) {
    for (const RelayDevice& device : server.lstRelayDevice) {
      if (device.nType == kRelayKindNode || Numbered(device) == tagged) continue;
      if (FieldHolds(device.MACAddr, mac) && FieldHolds(device.IPAddr, ip) && RelayDeviceChannel(device) == channel)
        ++named;
    }
  }
  return named;
}
