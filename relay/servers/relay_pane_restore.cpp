#include "relay/servers/relay_pane_restore.h"

#include <algorithm>
#include <cstring>

#include "core/client_log.h"
#include "pelk/pelk.h"
#include "relay/login/vss_info.h"

CRelayPaneRestore::Entry CRelayPaneRestore::EntryFor(const Vemo2Node& server, const RelayDevice& device) {
  Entry entry;
  entry.serverIp = server.IPAddr;
  entry.serverPort = server.nPort;
  entry.serverName = server.DevName;
  entry.mac = device.MACAddr;
  entry.ip = device.IPAddr;
  entry.name = device.DevName;
  return entry;
}

// The device's record at its server: its MAC, address and name (devices at
// one address are told apart by their names).
bool CRelayPaneRestore::Shows(const Entry& entry, const RelayDevice& device) {
  return entry.mac == device.MACAddr && entry.ip == device.IPAddr && entry.name == device.DevName;
}

void CRelayPaneRestore::Remember(const Vemo2Node& server, const RelayDevice& device,
                                 const std::vector<RelayPaneSlot>& panes) {
  for (const RelayPaneSlot& slot : panes) {
    // A pane waits for one device: an older wish for that pane goes.
    ForgetPane(slot.pane);
    Entry entry = EntryFor(server, device);
    entry.slot = slot;
    m_entries.push_back(std::move(entry));
  }
}

std::vector<RelayPaneWishEnd> CRelayPaneRestore::OnDeviceList(const Vemo2Node& server, Clock::time_point now) {
  std::vector<RelayPaneWishEnd> gone;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->serverIp != server.IPAddr || it->serverPort != server.nPort || it->asked) {
      ++it;
      continue;
    }
    const auto listed = std::find_if(server.lstRelayDevice.begin(), server.lstRelayDevice.end(),
                                     [&](const RelayDevice& device) { return Shows(*it, device); });
    if (listed == server.lstRelayDevice.end()) {
      WriteLog(6, "CRelayPaneRestore::OnDeviceList(): %s no longer lists %s, pane %d is free", server.DevName,
               it->name.c_str(), it->slot.pane + 1);
      it->serverName = server.DevName;
      gone.push_back(EndOf(*it));
      it = m_entries.erase(it);
      continue;
    }
    if (!RelayDeviceAskable(listed->nState)) {
      it = m_entries.erase(it);
      continue;
    }
    const std::string key = FormatDeviceKey(listed->MACAddr, listed->IPAddr);
    WriteLog(6, "CRelayPaneRestore::OnDeviceList(): %s of %s again in pane %d", listed->DevName, server.DevName,
             it->slot.pane + 1);
    it->serverName = server.DevName;
    it->asked = true;
    it->askedAt = now;
    Pelk_InviteDeviceVideo(server.nLoginHandle, key.c_str(), it->slot.stream, it->slot.channel);
    ++it;
  }
  return gone;
}

RelayPaneSlot CRelayPaneRestore::TakePane(const RelayDevice& device, bool* restored) {
  if (restored) *restored = false;
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const Entry& entry) { return entry.asked && Shows(entry, device); });
  if (found == m_entries.end()) return RelayPaneSlot{};
  if (restored) *restored = !found->byOperator;
  const RelayPaneSlot slot = found->slot;
  m_entries.erase(found);
  return slot;
}

void CRelayPaneRestore::OperatorAsked(const Vemo2Node& server, const RelayDevice& device, int pane,
                                      Clock::time_point now) {
  ForgetDevice(device);
  if (pane >= 0) ForgetPane(pane);
  Entry entry = EntryFor(server, device);
  entry.slot.pane = pane;
  entry.asked = true;
  entry.byOperator = true;
  entry.askedAt = now;
  m_entries.push_back(std::move(entry));
}

std::vector<RelayPaneWishEnd> CRelayPaneRestore::TakeExpired(Clock::time_point now, Clock::duration wait) {
  std::vector<RelayPaneWishEnd> expired;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (!it->asked || now - it->askedAt < wait) {
      ++it;
      continue;
    }
    WriteLog(6, "CRelayPaneRestore::TakeExpired(): %s did not answer for %s, pane %d is free", it->serverName.c_str(),
             it->name.c_str(), it->slot.pane + 1);
    expired.push_back(EndOf(*it));
    it = m_entries.erase(it);
  }
  return expired;
}

void CRelayPaneRestore::ForgetPane(int pane) {
  std::erase_if(m_entries, [&](const Entry& entry) { return entry.slot.pane == pane; });
}

void CRelayPaneRestore::ForgetDevice(const RelayDevice& device) {
  std::erase_if(m_entries, [&](const Entry& entry) { return Shows(entry, device); });
}

void CRelayPaneRestore::Unask(const char* serverIp, int serverPort) {
  if (!serverIp) return;
  // The operator's own requests end with the connection (he asks again);
  // the panes to restore are asked for again.
  std::erase_if(m_entries, [&](const Entry& entry) {
    return entry.byOperator && entry.serverIp == serverIp && entry.serverPort == serverPort;
  });
  for (Entry& entry : m_entries) {
    if (entry.serverIp == serverIp && entry.serverPort == serverPort) entry.asked = false;
  }
}

void CRelayPaneRestore::Forget(const char* serverIp, int serverPort) {
  if (!serverIp) return;
  std::erase_if(m_entries,
                [&](const Entry& entry) { return entry.serverIp == serverIp && entry.serverPort == serverPort; });
}

bool CRelayPaneRestore::AnyAsked() const {
  return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return entry.asked; });
}
