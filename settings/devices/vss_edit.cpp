/*
 * Finds, deletes and renames relay servers held as Vemo2Node entries. A server is identified by
 * its name, address and port together, as FindVss matches them, and its pointer is what RemoveVss
 * needs.
 */
#include "settings/devices/vss_edit.h"

#include "core/logs/client_log.h"
#include "core/text/fixed_text.h"
#include "live/streams/relay_video_player.h"
#include "pelk/pelk.h"
#include "relay/login/vss_info.h"

Vemo2Node* FindVss(std::list<Vemo2Node>& servers, const std::string& name, const std::string& address, int port) {
  for (Vemo2Node& server : servers) {
    if (FixedTextView(server.DevName) == name && FixedTextView(server.IPAddr) == address && server.nPort == port)
      return &server;
  }
  return nullptr;
}

void RemoveVss(const Vemo2Node* server, const std::function<void(const RelayDevice&)>& resetPanes) {
  if (server == nullptr) return;
  // The handle is read first because `server` points into g_lstVssInfo and dangles once its node
  // is erased.
  const LONG login = server->nLoginHandle;
  WriteLog(6, "CSettingDevInfoDlg::OnBnClickedBtnDevDel(): relay server %s (%s:%d) removed", server->DevName,
           server->IPAddr, server->nPort);
  Pelk_LoginOut(login);
  std::list<RelayDevice> devices;
  {
    CsLock lock(&g_csVssInfo);
    for (auto it = g_lstVssInfo.begin(); it != g_lstVssInfo.end(); ++it) {
      if (&*it != server) continue;
      // The swap moves the devices out of the node before the erase, so the panes and players
      // below are handled after the lock is released.
      if (it->bHasDeviceList) devices.swap(it->lstRelayDevice);
      g_lstVssInfo.erase(it);
      break;
    }
  }
  for (const RelayDevice& device : devices) {
    if (resetPanes) resetPanes(device);
    // If the player is already gone, the lock yields null and nothing is closed.
    if (auto player = device.pRelayPlayer.lock()) player->Close();
  }
}

VssRename RenameVss(std::list<Vemo2Node>& servers, const std::string& name, const std::string& address, int port) {
  // A name match anywhere decides, even if another server has the typed address and port.
  for (const Vemo2Node& server : servers) {
    if (FixedTextView(server.DevName) != name) continue;
    const bool same = FixedTextView(server.IPAddr) == address && server.nPort == port;
    return same ? VssRename::kUnchanged : VssRename::kNameTaken;
  }
  for (Vemo2Node& server : servers) {
    if (FixedTextView(server.IPAddr) != address || server.nPort != port) continue;
    WriteLog(6, "CSettingDevInfoDlg::OnBnClickedBtnDevModify(): relay server %s renamed %s", server.DevName,
             name.c_str());
    // Only the name write is held under g_csVssInfo.
    CsLock lock(&g_csVssInfo);
    CopyFixedText(server.DevName, name.c_str());
    return VssRename::kRenamed;
  }
  return VssRename::kNotFound;
}
