// The cascade file "Config\\RemoteDevInfo.xml": relay devices whose video is
// asked for at start, one element per device under <DevList>:
//   <RemodeDev ParentIp="..." ParentPort="..." MyIp="..." Mac="..." DevName="..."
//              MonitorNum="..." WndNo="..." />
// ParentIp/ParentPort name the relay server, MyIp/Mac/DevName the device;
// MonitorNum and WndNo (written by this program, absent in older files) the
// grid (0 the main grid, k extension monitor k's) and the pane that showed it,
// as "Recover.xml" names the panes of local devices.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/win_types.h"

constexpr int kRemoteDevTextMax = 260;  // characters kept of each text attribute

// The grid (monitor number) and pane a relay device is shown in; pane -1: none.
struct RemoteDevPlace {
  int monitor = 0;
  int pane = -1;
};

struct RemoteDevEntry {
  char ParentIp[kRemoteDevTextMax + 1] = {};
  int ParentPort = 0;
  char MyIp[kRemoteDevTextMax + 1] = {};
  char Mac[kRemoteDevTextMax + 1] = {};
  char DevName[kRemoteDevTextMax + 1] = {};
  RemoteDevPlace place;  // where it was shown; pane -1 when the file does not say
};

struct RelayDevice;
using RemoteDevPlaceOf = std::function<RemoteDevPlace(const RelayDevice&)>;

// The file text written when the file is missing.
extern const char kRemoteDevInfoEmpty[];

// Reads the file and hands each child element of the root to `onEntry` (a
// missing text attribute reads as empty, a missing port as 0). A missing file
// is created with kRemoteDevInfoEmpty; a file that cannot be parsed is left as
// it is (logged). FALSE when nothing was read.
BOOL LoadRemoteDevInfo(const std::function<void(const RemoteDevEntry&)>& onEntry);

// Rewrites the file with one RemodeDev element for each device shown here now
// (state 2 or 4) of every relay server in g_lstVssInfo that has a device list,
// with the place `placeOf` gives it (none without it); the entries of the
// other servers (not listed, or offline) are kept as they were. A file that
// cannot be loaded is left alone (TRUE). The new text replaces the old file
// only once it is written whole. FALSE when writing failed.
BOOL SaveRemoteDevInfo(const RemoteDevPlaceOf& placeOf = {});

// One cascade entry: finds the first relay server with this address (exact)
// and port that has a device list, and in it the first device with this IP,
// MAC and name; only when that device is online (state 1, or 3 recording) and
// not shown yet its video is asked for, on its stream word, or stream 1 when
// the main grid's layout `mainLayout` is 1, 4 or 6 and g_bAutoSwitchStream is
// on; channel 0, or the last digit of the name for a video server. TRUE when
// it was asked for.
// `asked` (when given) receives the device and the stream and channel it was
// asked with.
struct RemoteDevInvite {
  const RelayDevice* device = nullptr;
  int stream = 0;
  int channel = 0;
};
BOOL InviteRemoteDevVideo(const char* parentIp, int parentPort, const char* myIp, const char* mac, const char* devName,
                          int mainLayout, RemoteDevInvite* asked = nullptr);

// The channel a relay device's video is asked for with.
int RemoteDevChannel(const RelayDevice& device);

// The cascade at start: the file's devices are asked for once their relay
// server is logged in with its device list. A server whose first list has not
// come when the file is read (a slow login) gets its invitations when it comes.
// Each device asked for is told to `onAsked` with the entry it came from, so
// that its answer goes back to the pane the entry names.
class CCascadeInvites {
 public:
  using OnAsked = std::function<void(const RemoteDevEntry& entry, const RemoteDevInvite& asked)>;
  void SetOnAsked(OnAsked onAsked) { m_onAsked = std::move(onAsked); }
  // Reads the file and invites every entry whose server has its list now;
  // the others wait for OnFirstDeviceList.
  void Start(int mainLayout);
  // The first device list of a relay server (its address as written and port)
  // arrived: its waiting entries are invited.
  void OnFirstDeviceList(const char* serverIp, int serverPort, int mainLayout);
  size_t Waiting() const { return m_waiting.size(); }

 private:
  void Invite(const RemoteDevEntry& entry, int mainLayout) const;

  std::vector<RemoteDevEntry> m_waiting;
  OnAsked m_onAsked;
};
