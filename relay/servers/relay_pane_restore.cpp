/*
 * Keeps the list of panes waiting for relay videos, each entry holding the server's address and
 * port, the device's MAC, address and name, and the pane's wish. Remember and Asked add entries,
 * OnDeviceList asks the server for those not yet asked, and TakeAnswer removes the entry an answer
 * matches. TakeExpired and ConnectionEnded drop, erase or re-arm entries. A dropped entry that was
 * already asked stays in the list so its late answer can still be matched; one never asked is
 * erased at once.
 */
#include "relay/servers/relay_pane_restore.h"

#include <algorithm>
#include <cstring>

#include "core/logs/client_log.h"
#include "pelk/pelk.h"
#include "relay/login/vss_info.h"

// The slot keeps its defaults (pane -1, stream 1, channel 0) and asked stays false until the
// caller fills them in.
CRelayPaneRestore::Entry CRelayPaneRestore::EntryFor(const Vemo2Node& server, const RelayDevice& device) {
  Entry entry;
  entry.serverIp = server.IPAddr;
  entry.serverPort = server.nPort;
  entry.serverName = server.DevName;
  entry.mac = device.MACAddr;
  entry.ip = device.IPAddr;
  entry.name = device.DevName;
  entry.wish.serverName = server.DevName;
  entry.wish.deviceName = device.DevName;
  return entry;
}

// All three fields must match, so a device renamed at the server no longer matches its wait, and
// OnDeviceList then reports that wait as gone.
bool CRelayPaneRestore::WaitsFor(const Entry& entry, const RelayDevice& device) {
  return entry.mac == device.MACAddr && entry.ip == device.IPAddr && entry.name == device.DevName;
}

template <class Pred>
void CRelayPaneRestore::DropIf(Pred drop) {
  // Marking comes before erasing so that asked entries survive as dropped; TakeExpired or
  // ConnectionEnded erases them later.
  for (Entry& entry : m_entries) {
    if (drop(entry)) entry.wish.dropped = true;
  }
  std::erase_if(m_entries, [](const Entry& entry) { return entry.wish.dropped && !entry.asked; });
}

void CRelayPaneRestore::Remember(const Vemo2Node& server, const RelayDevice& device,
                                 const std::vector<RelayPaneSlot>& panes) {
  // An empty list adds nothing; a slot with pane -1 evicts no other wait, because ForgetPane
  // returns early for it.
  for (const RelayPaneSlot& slot : panes) {
    // A pane waits for one device: an older wait for that pane goes.
    ForgetPane(slot.monitor, slot.pane);
    Entry entry = EntryFor(server, device);
    entry.wish.slot = slot;
    m_entries.push_back(std::move(entry));
  }
}

std::vector<RelayPaneWish> CRelayPaneRestore::OnDeviceList(const Vemo2Node& server, Clock::time_point now,
                                                           std::vector<RelayPaneWish>* asked) {
  std::vector<RelayPaneWish> gone;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    // Only this server's unasked entries are handled, so each is asked once per login until
    // ConnectionEnded clears asked.
    if (!OfServer(*it, server.IPAddr, server.nPort) || it->asked) {
      ++it;
      continue;
    }
    const auto listed = std::find_if(server.lstRelayDevice.begin(), server.lstRelayDevice.end(),
                                     [&](const RelayDevice& device) { return WaitsFor(*it, device); });
    // The wish is given back under the server's current name, and the entry goes.
    if (listed == server.lstRelayDevice.end()) {
      WriteLog(6, "CRelayPaneRestore::OnDeviceList(): %s no longer lists %s, pane %d is free", server.DevName,
               it->name.c_str(), it->wish.slot.pane + 1);
      it->wish.serverName = server.DevName;
      gone.push_back(it->wish);
      it = m_entries.erase(it);
      continue;
    }
    // A listed device in a state that cannot be asked for is forgotten without a word to its pane.
    if (!RelayDeviceAskable(listed->nState)) {
      it = m_entries.erase(it);
      continue;
    }
    const std::string key = FormatDeviceKey(listed->MACAddr, listed->IPAddr);
    WriteLog(6, "CRelayPaneRestore::OnDeviceList(): %s of %s again in pane %d", listed->DevName, server.DevName,
             it->wish.slot.pane + 1);
    it->wish.serverName = server.DevName;
    it->asked = true;
    it->askedAt = now;
    Pelk_InviteDeviceVideo(server.nLoginHandle, key.c_str(), it->wish.slot.stream, it->wish.slot.channel);
    if (asked) asked->push_back(it->wish);
    ++it;
  }
  return gone;
}

std::vector<RelayPaneSlot> CRelayPaneRestore::Asked(const Vemo2Node& server, const RelayDevice& device,
                                                    const RelayPaneSlot& slot, bool byOperator, Clock::time_point now) {
  std::vector<RelayPaneSlot> moved;
  // One video for one device: a wait for it elsewhere waits here now.
  std::erase_if(m_entries, [&](const Entry& entry) {
    // Dropped entries for the device stay so their late answers are still caught; live ones are
    // erased, and only those in another real pane are reported as moved.
    if (entry.wish.dropped || !WaitsFor(entry, device)) return false;
    if (!InPane(entry, slot.monitor, slot.pane) && entry.wish.slot.pane >= 0) moved.push_back(entry.wish.slot);
    return true;
  });
  // Runs after the erase above, so it only drops another device's wait for the target pane.
  if (slot.pane >= 0) ForgetPane(slot.monitor, slot.pane);
  Entry entry = EntryFor(server, device);
  entry.wish.slot = slot;
  entry.wish.byOperator = byOperator;
  entry.asked = true;
  entry.askedAt = now;
  m_entries.push_back(std::move(entry));
  return moved;
}

std::optional<RelayPaneWish> CRelayPaneRestore::TakeAnswer(const char* mac, const char* ip, DWORD stream,
                                                           DWORD channel) {
  if (mac == nullptr || ip == nullptr) return std::nullopt;
  auto answers = [&](const Entry& entry) {
    const RelayPaneSlot& slot = entry.wish.slot;
    return entry.asked && static_cast<DWORD>(slot.channel) == channel && static_cast<DWORD>(slot.stream) == stream &&
           entry.mac == mac && entry.ip == ip;
  };
  // A live wait wins over a dropped one with the same key, stream and channel, even if the dropped
  // one comes first in the list. The dropped one is used only when no live wait matches.
  auto found = std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const Entry& entry) { return answers(entry) && !entry.wish.dropped; });
  if (found == m_entries.end()) found = std::find_if(m_entries.begin(), m_entries.end(), answers);
  if (found == m_entries.end()) return std::nullopt;
  const RelayPaneWish wish = found->wish;
  m_entries.erase(found);
  return wish;
}

std::vector<RelayPaneWish> CRelayPaneRestore::TakeExpired(Clock::time_point now, Clock::duration wait) {
  std::erase_if(m_entries, [&](const Entry& entry) {
    // With a wait of 30 s, a dropped asked entry is erased 300 s after it was asked.
    return entry.asked && entry.wish.dropped && now - entry.askedAt >= wait * 10;
  });
  std::vector<RelayPaneWish> expired;
  for (Entry& entry : m_entries) {
    // An overdue live wait is marked dropped rather than erased, so it is returned only once and
    // can still catch a late answer.
    if (!entry.asked || entry.wish.dropped || now - entry.askedAt < wait) continue;
    WriteLog(6, "CRelayPaneRestore::TakeExpired(): %s did not answer for %s, pane %d is free", entry.serverName.c_str(),
             entry.name.c_str(), entry.wish.slot.pane + 1);
    expired.push_back(entry.wish);
    entry.wish.dropped = true;
  }
  return expired;
}

void CRelayPaneRestore::ForgetPane(int monitor, int pane) {
  if (pane < 0) return;
  DropIf([&](const Entry& entry) { return InPane(entry, monitor, pane); });
}

std::vector<RelayPaneWish> CRelayPaneRestore::ConnectionEnded(const char* serverIp, int serverPort) {
  std::vector<RelayPaneWish> again;
  if (serverIp == nullptr) return again;
  // Dropped waits of this server go; each remaining one is reset to unasked so the server's next
  // first device list asks for it again.
  std::erase_if(m_entries,
                [&](const Entry& entry) { return entry.wish.dropped && OfServer(entry, serverIp, serverPort); });
  for (Entry& entry : m_entries) {
    if (!OfServer(entry, serverIp, serverPort)) continue;
    entry.asked = false;
    again.push_back(entry.wish);
  }
  return again;
}

// Counts asked and unasked waits alike.
size_t CRelayPaneRestore::Waiting() const {
  return static_cast<size_t>(
      std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return !entry.wish.dropped; }));
}

bool CRelayPaneRestore::AnyAsked() const {
  return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return entry.asked; });
}

bool CRelayPaneRestore::PaneWaits(int monitor, int pane) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const Entry& entry) { return !entry.wish.dropped && InPane(entry, monitor, pane); });
}
