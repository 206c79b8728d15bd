// The panes that showed the devices of a relay server whose connection ended:
// once the server is logged in to again and its device list is in, each such
// device that is online (recording or not) is asked for again, and its answer
// goes back to the pane that showed it (when the pane is still free).
//
// A wish ends with its answer, with the server's refusal, when the server
// leaves the device out of its list, or when no answer came in time: the pane
// is free for whatever the operator puts there, and the device's next video
// goes where it is asked for. The operator's own requests for a relay device
// wait here the same way, so that a refusal or a missing answer is said in
// the pane he chose; their answers go where he asked.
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
  // The answer (or refusal) of a video asked for: the pane that waited for it
  // (taken off the list); a slot with pane -1 when none did. `restored`: the
  // video was asked for here, after the server's return, and goes back to
  // that pane; else the operator asked for it and it goes where he asked.
  RelayPaneSlot TakePane(const RelayDevice& device, bool* restored = nullptr);
  // The wishes asked for before `now - wait` and not answered: taken off.
  std::vector<RelayPaneWishEnd> TakeExpired(Clock::time_point now, Clock::duration wait);
  // The operator asks for the device himself (for the main-grid pane `pane`,
  // or -1): a wish for that pane, or for that device, goes, and his request
  // waits for its answer the same way (a refusal or no answer is said).
  void OperatorAsked(const Vemo2Node& server, const RelayDevice& device, int pane,
                     Clock::time_point now = Clock::now());
  // The operator puts something into the pane: a wish for it goes.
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
    bool byOperator = false;  // asked for by the operator, not to restore a pane
    Clock::time_point askedAt{};
  };
  // A wish for `device` of `server`, in no pane yet and not asked for.
  static Entry EntryFor(const Vemo2Node& server, const RelayDevice& device);
  static bool Shows(const Entry& entry, const RelayDevice& device);
  static RelayPaneWishEnd EndOf(const Entry& entry) { return RelayPaneWishEnd{entry.slot, entry.serverName, entry.name}; }

  std::vector<Entry> m_entries;
};
