/*
 * Builds the flat device list a relay peer gets: the local devices other than decoders at the top
 * level, then a node record for each server with that server's relay devices copied beneath it.
 * The vector is sized first by counting every record that may be written, then filled in order
 * while one running id, starting at 1, numbers all entries. AppendBeneath walks a server's tree
 * depth first, so the tree keeps its shape under the new ids.
 */
#include "relay/serving/relay_device_list.h"

#include <cstring>

#include "core/devices/dev_info.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "relay/login/vss_info.h"

namespace {

constexpr int kDevTypeDecoder = 2;

// Copies the records of `list` whose parent id is `parentId` beneath the node
// `newParent`, depth first, giving each a new id.
void AppendBeneath(const std::list<RelayDevice>& list, int parentId, int newParent, std::vector<RelayDeviceEntry>& out,
                   size_t* next, int* runningId) {
  for (const RelayDevice& device : list) {
    // The bound on next keeps every write inside the vector the caller sized.
    if (device.nParentId != parentId || *next >= out.size()) continue;
    RelayDeviceEntry& entry = out[(*next)++];
    entry = static_cast<const RelayDeviceEntry&>(device);
    if (entry.nState == 2) entry.nState = 1;
    // States 2 and 4 fold to 1 and 3, the same values the local devices get.
    if (entry.nState == 4) entry.nState = 3;
    entry.nParentId = newParent;
    entry.nId = (*runningId)++;
    // Children are found by their old parent id but get this entry's new id as their parent.
    if (device.nType == kRelayKindNode) AppendBeneath(list, device.nId, entry.nId, out, next, runningId);
  }
}

}  // namespace

std::vector<RelayDeviceEntry> BuildServedDeviceList(const std::list<DevInfo>& devices,
                                                    const std::list<Vemo2Node>& servers, const char* localMac) {
  size_t count = servers.size();
  for (const Vemo2Node& server : servers) count += server.lstRelayDevice.size();
  for (const DevInfo& device : devices) count += device.DevType != kDevTypeDecoder ? 1 : 0;
  std::vector<RelayDeviceEntry> out(count);
  size_t next = 0;
  int runningId = 1;
  for (const DevInfo& device : devices) {
    if (device.DevType == kDevTypeDecoder) continue;
    RelayDeviceEntry& entry = out[next++];
    entry.nType = device.DevType;
    CopyFixedText(entry.IPAddr, device.IPAddr);
    CopyFixedText(entry.DevName, device.DevName);
    CopyFixedText(entry.DevSN, device.DevSN);
    CopyFixedText(entry.MACAddr, localMac);
    entry.nParentId = 0;
    entry.nId = runningId++;
    // Offline gives 0, online and recording 3, online otherwise 1.
    entry.nState = device.nOnline == 0 ? 0 : device.bRecording ? 3 : 1;
    entry.nStream = std::strcmp(device.DefRes, "cif") == 0 ? 0 : 1;
  }
  for (const Vemo2Node& server : servers) {
    RelayDeviceEntry& node = out[next++];
    node.nType = kRelayKindNode;
    CopyFixedText(node.DevName, server.DevName);
    CopyFixedText(node.IPAddr, server.IPAddr);
    node.nId = runningId++;
    AppendBeneath(server.lstRelayDevice, 0, node.nId, out, &next, &runningId);
  }
  return out;
}

void OnRelayGetDeviceList(DWORD word, const char* localMac) {
  const std::vector<RelayDeviceEntry> list = BuildServedDeviceList(g_lstDevInfo, g_lstVssInfo, localMac);
  Pelk_RspDeviceList(PELK_STATUS_ANSWER, word, list.data(), static_cast<LONG>(list.size()));
}
