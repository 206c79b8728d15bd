#include "relay/servers/relay_pane_restore.h"

#include <algorithm>
#include <cstring>

#include "core/client_log.h"
#include "pelk/pelk.h"
#include "relay/login/vss_info.h"

// The device's record at its server: its MAC, address and name (devices at
// one address are told apart by their names).
bool CRelayPaneRestore::Shows(const Entry& entry, const RelayDevice& device) {
  return entry.mac == device.MACAddr && entry.ip == device.IPAddr && entry.name == device.DevName;
}

void CRelayPaneRestore::Remember(const Vemo2Node& server, const RelayDevice& device,
                                 const std::vector<RelayPaneSlot>& panes) {
  for (const RelayPaneSlot& slot : panes) {
    // A pane waits for one device: an older wish for that pane goes.
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.slot.pane == slot.pane; });
    m_entries.push_back(Entry{server.IPAddr, server.nPort, device.MACAddr, device.IPAddr, device.DevName, slot, false});
  }
}

void CRelayPaneRestore::OnDeviceList(const Vemo2Node& server) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->serverIp != server.IPAddr || it->serverPort != server.nPort || it->asked) {
      ++it;
      continue;
    }
    const auto listed = std::find_if(server.lstRelayDevice.begin(), server.lstRelayDevice.end(),
                                     [&](const RelayDevice& device) { return Shows(*it, device); });
    if (listed == server.lstRelayDevice.end() || !RelayDeviceAskable(listed->nState)) {
      it = m_entries.erase(it);
      continue;
    }
    const std::string key = FormatDeviceKey(listed->MACAddr, listed->IPAddr);
    WriteLog(6, "CRelayPaneRestore::OnDeviceList(): %s of %s again in pane %d", listed->DevName, server.DevName,
             it->slot.pane + 1);
    Pelk_InviteDeviceVideo(server.nLoginHandle, key.c_str(), it->slot.stream, it->slot.channel);
    it->asked = true;
    ++it;
  }
}

RelayPaneSlot CRelayPaneRestore::TakePane(const RelayDevice& device) {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const Entry& entry) { return entry.asked && Shows(entry, device); });
  if (found == m_entries.end()) return RelayPaneSlot{};
  const RelayPaneSlot slot = found->slot;
  m_entries.erase(found);
  return slot;
}

void CRelayPaneRestore::Forget(const char* serverIp, int serverPort) {
  if (!serverIp) return;
  std::erase_if(m_entries,
                [&](const Entry& entry) { return entry.serverIp == serverIp && entry.serverPort == serverPort; });
}
