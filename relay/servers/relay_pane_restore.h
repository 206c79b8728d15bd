// The panes that showed the devices of a relay server whose connection ended:
// once the server is logged in to again and its device list is in, each such
// device that is online (recording or not) is asked for again, and its answer
// goes back to the pane that showed it (when the pane is still free).
//
// A wish ends with its answer, with the server's refusal, when the server
// leaves the device out of its list, or when no answer came in time: the pane
// is free for whatever the operator puts there, and the device's next video
// goes where it is asked for.
//
// UI thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct RelayDevice;
struct Vemo2Node;

// A main-grid pane that showed a relay device: its index, the stream word
// and channel its video was asked with, and whether its sound was on.
struct RelayPaneSlot {
  int pane = -1;
  long stream = 1;
  long channel = 0;
  bool sound = false;
};

// A wish that ended without its video: the pane, and the names to say why.
struct RelayPaneWishEnd {
  RelayPaneSlot slot;
  std::string serverName;
  std::string deviceName;
};

class CRelayPaneRestore {
 public:
  using Clock = std::chrono::steady_clock;

  // The server's device was shown in these panes when its connection ended.
  void Remember(const Vemo2Node& server, const RelayDevice& device, const std::vector<RelayPaneSlot>& panes);
  // The server's first device list after its login again: asks for the video
  // of each remembered device that is online now; an offline one is
  // forgotten, and one the list no longer holds (renamed or removed at the
  // server) is given back to be said in its pane.
  std::vector<RelayPaneWishEnd> OnDeviceList(const Vemo2Node& server, Clock::time_point now = Clock::now());
  // The answer to a video asked for here: the pane it goes to (taken off the
  // list); a slot with pane -1 when it was not asked for here.
  RelayPaneSlot TakePane(const RelayDevice& device);
  // The wishes asked for before `now - wait` and not answered: taken off.
  std::vector<RelayPaneWishEnd> TakeExpired(Clock::time_point now, Clock::duration wait);
  // The operator puts something into the pane, or asks for the device
  // himself: a wish for that pane, or for that device, goes.
  void ForgetPane(int pane);
  void ForgetDevice(const RelayDevice& device);
  // The server's connection ended again: what was asked of it is asked again
  // with its next device list.
  void Unask(const char* serverIp, int serverPort);
  // The server is given up: what waits for it goes.
  void Forget(const char* serverIp, int serverPort);
  size_t Waiting() const { return m_entries.size(); }
  bool AnyAsked() const;

 private:
  struct Entry {
    std::string serverIp;  // as written in VssInfo.xml
    int serverPort = 0;
    std::string serverName;
    std::string mac, ip, name;
    RelayPaneSlot slot;
    bool asked = false;
    Clock::time_point askedAt{};
  };
  static bool Shows(const Entry& entry, const RelayDevice& device);
  static RelayPaneWishEnd EndOf(const Entry& entry) { return RelayPaneWishEnd{entry.slot, entry.serverName, entry.name}; }

  std::vector<Entry> m_entries;
};
