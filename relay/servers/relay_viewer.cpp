/*
 * Finds a relay device's server in g_lstVssInfo by its IP and MAC text and passes video
 * invitations, closes, PTZ and preset calls to the Pelk library with that server's login handle. A
 * player registered for frames is held in m_players, keyed by device key and session ids, and only
 * CloseVideo removes it, after its callback is unregistered. MakeRelayChannelInvite builds the
 * key, channel and stream that InviteChannel sends.
 */
#include "relay/servers/relay_viewer.h"

#include <cstring>

#include "core/stores/user_settings.h"
#include "live/streams/relay_video_player.h"
#include "pelk/pelk.h"
#include "relay/login/vss_info.h"
#include "relay/relay_callbacks.h"
#include "relay/relay_names.h"

// Scans servers in list order and returns the first match; unlike FindServerName, servers without
// bHasDeviceList are searched too.
LONG CRelayViewer::FindLoginHandle(const char* ip, const char* mac) {
  if (!ip || !mac) return -1;
  for (const Vemo2Node& server : g_lstVssInfo) {
    for (const RelayDevice& device : server.lstRelayDevice) {
      if (std::strcmp(device.IPAddr, ip) == 0 && std::strcmp(device.MACAddr, mac) == 0) return server.nLoginHandle;
    }
  }
  return -1;
}

bool CRelayViewer::FindServerName(const char* ip, const char* mac, std::string* name) {
  if (!ip || !mac) return false;
  for (const Vemo2Node& server : g_lstVssInfo) {
    if (!server.bHasDeviceList) continue;
    for (const RelayDevice& device : server.lstRelayDevice) {
      if (std::strcmp(device.IPAddr, ip) != 0 || std::strcmp(device.MACAddr, mac) != 0) continue;
      // strnlen keeps the copy inside DevName even when the name fills the field without a
      // terminating zero.
      if (name) *name = std::string(server.DevName, strnlen(server.DevName, sizeof server.DevName));
      return true;
    }
  }
  return false;
}

long CRelayViewer::RegisterRealData(const std::string& key, long mainId, long subId,
                                    std::shared_ptr<RelayVideoPlayer> player) {
  if (!player) return -1;
  // The raw pointer is taken before the shared_ptr is moved into the map, because it is the
  // context handed to the library.
  RelayVideoPlayer* context = player.get();
  // The player is kept before the library may call it.
  m_players[{key, mainId, subId}] = std::move(player);
  return Pelk_SetRealDataCallback(RelayRealDataCallback, key.c_str(), mainId, subId, context);
}

long CRelayViewer::CloseVideo(const char* ip, const char* mac, const std::string& key, long mainId, long subId) {
  // FindLoginHandle yields -1 once no server lists the device; that handle is still passed, and
  // its result is returned as is.
  const long result = Pelk_InviteCloseDeviceVideo(FindLoginHandle(ip, mac), key.c_str(), static_cast<LONG>(mainId),
                                                  static_cast<LONG>(subId));
  // Also without a login (its server is gone) the library lets go of the player.
  Pelk_SetRealDataCallback(nullptr, key.c_str(), mainId, subId, nullptr);
  // Erasing comes after the callback is unregistered, since dropping this last shared_ptr may
  // destroy a player the library could still call.
  m_players.erase({key, mainId, subId});
  return result;
}

long CRelayViewer::InviteVideo(const char* ip, const char* mac, const std::string& key, int stream, int channel) {
  return Pelk_InviteDeviceVideo(FindLoginHandle(ip, mac), key.c_str(), stream, channel);
}

long CRelayViewer::SetPtzDirection(const char* ip, const char* mac, const std::string& key, int stream, int channel,
                                   int code, int panSpeed, int tiltSpeed) {
  return Pelk_SetPtzDirection(FindLoginHandle(ip, mac), key.c_str(), stream, channel, code, panSpeed, tiltSpeed);
}

long CRelayViewer::SetPtzAdvance(const char* ip, const char* mac, const std::string& key, int stream, int channel,
                                 int command) {
  return Pelk_SetPtzAdvance(FindLoginHandle(ip, mac), key.c_str(), stream, channel, command);
}

long CRelayViewer::SetPtzPreset(const char* ip, const char* mac, const std::string& key, int channel, int operation,
                                const std::string& text) {
  // Preset calls always pass stream 0; only the channel selects the camera.
  return Pelk_SetPtzPreset(FindLoginHandle(ip, mac), key.c_str(), 0, channel, operation, text.c_str());
}

long CRelayViewer::InvitePreset(const char* ip, const char* mac, const std::string& key, int channel) {
  return Pelk_InvitePreset(FindLoginHandle(ip, mac), key.c_str(), 0, channel);
}

RelayChannelInvite MakeRelayChannelInvite(const RelayDevice& device, int mainGridShown, bool autoSwitch) {
  RelayChannelInvite invite;
  invite.key = FormatDeviceKey(device.MACAddr, device.IPAddr);
  invite.channel = static_cast<int>(Pelk_ChannelWord(device.nType, device.DevName));
  invite.stream = device.nStream;
  // With mainGridShown 4 and autoSwitch on, stream becomes 1; with 9 panes the device's own
  // nStream is kept.
  const bool fewPanes = mainGridShown == 1 || mainGridShown == 4 || mainGridShown == 6 || mainGridShown == 8;
  if (fewPanes && autoSwitch) invite.stream = 1;
  return invite;
}

long CRelayViewer::InviteChannel(const RelayDevice& device, int mainGridShown) {
  const RelayChannelInvite invite = MakeRelayChannelInvite(device, mainGridShown, g_bAutoSwitchStream != 0);
  return Pelk_InviteDeviceVideo(FindLoginHandle(device.IPAddr, device.MACAddr), invite.key.c_str(), invite.stream,
                                invite.channel);
}
