// The relay servers this client is logged in to (Vemo2Node) and their devices
// (RelayDevice), kept in g_lstVssInfo in login order.
//
// The UI thread is the only one that changes g_lstVssInfo and the device lists
// in it, and it holds g_csVssInfo while it does. The relay library's threads
// (the user lookup callback) read them only under g_csVssInfo; the UI thread
// reads them without it. List elements keep their address while they are in
// the list.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "pelk/pelk.h"
#include "platform/threads/critical_section.h"

class RelayVideoPlayer;

// One device of a relay server's device list as this client keeps it: the
// library's 360-byte entry and this client's own words (zero when the entry
// arrives). State in these copies: 0 offline, 1 online, 2 online and shown
// here, 3 online and recording, 4 online, recording and shown here.
struct RelayDevice : RelayDeviceEntry {
  // Used by the main window's periodic device walk (alarm blinking).
  int bAlarmFlag = 0;
  int nAlarmBlinkCount = 0;
  int bAlarmBlink = 0;
  int nReserved = 0;
  // The player of the pane that shows the device's video here (the pane owns it).
  std::weak_ptr<RelayVideoPlayer> pRelayPlayer;

  RelayDevice() = default;
  explicit RelayDevice(const RelayDeviceEntry& entry) : RelayDeviceEntry(entry) {}
};

// A device whose video may be asked for: online, recording or not (1, 3), and
// not shown here yet.
inline bool RelayDeviceAskable(int state) { return state == 1 || state == 3; }

constexpr int kRelayKindVideoServer = 0;
constexpr int kRelayKindCamera = 1;
constexpr int kRelayKindNode = 3;
constexpr int kRelayKindNvr = 4;

// A relay device is its server's record of it, not its address: the devices of
// one server share its MAC, and several can share an address (cameras behind
// one router). The channel word tells them apart on the wire: a video server
// stream's or an NVR channel's number, the tag of any other device's name
// (Pelk_ChannelWord).
DWORD RelayDeviceChannel(const RelayDeviceEntry& device);

// The same record of the same server: the server's MAC, the device's address,
// kind and name.
bool SameRelayDevice(const RelayDeviceEntry& a, const RelayDeviceEntry& b);

// The listed device (of any logged-in server) that a relay key's MAC and
// address and a channel word name: a tag names the device of that name's tag; a
// plain word a video server stream or NVR channel (or an NVR's own entry, 0) of
// that number, and else (an older peer's 0 for a camera) the one device at that
// address that has no channel numbers. Null when none fits, or when two fit
// alike: a device is never taken for another that shares its address.
// UI thread, or a caller holding g_csVssInfo.
RelayDevice* FindRelayDevice(const char* mac, const char* ip, DWORD channel);
// Every listed device that fits them so: the one FindRelayDevice gives, or
// those that fit alike (empty when none fits). What concerns each of them
// alike (an alarm of a name that two cameras share) may take them all.
// UI thread, or a caller holding g_csVssInfo.
std::vector<RelayDevice*> RelayDevicesFitting(const char* mac, const char* ip, DWORD channel);

// How many listed devices a relay key's MAC and address and a channel word
// name alike (a number, or a tag that two devices of one name share); more
// than one names none of them. UI thread, or a caller holding g_csVssInfo.
int RelayDevicesNamed(const char* mac, const char* ip, DWORD channel);

struct Vemo2Node;
// The server whose list holds this very record; null when none does.
// UI thread, or a caller holding g_csVssInfo.
const Vemo2Node* RelayServerOf(const RelayDevice& device);

// One relay server (a line of "Config\VssInfo.xml" logged in to).
struct Vemo2Node {
  LONG nLoginHandle = 0;  // Pelk_Login's handle; 0 while the server is offline (not logged in)
  char DevName[256] = {};
  char IPAddr[256] = {};  // as written in the file (a host name stays a host name)
  int nPort = 0;
  char LoginName[260] = {};
  char Password[260] = {};      // as stored in the file
  bool bHasDeviceList = false;  // false until the server's first device list arrived
  std::list<RelayDevice> lstRelayDevice;
  // Why its last login failed, or its connection ended (PELK_LOGIN_*; said to
  // the user once per cause); PELK_LOGIN_OK while logged in.
  LONG nLoginError = 0;
  bool IsOnline() const { return nLoginHandle != 0; }
};

extern std::list<Vemo2Node> g_lstVssInfo;
extern CRITICAL_SECTION g_csVssInfo;
