// The panes that showed the devices of a relay server whose connection ended:
// once the server is logged in to again and its device list is in, each such
// device that is online (recording or not) is asked for again, and its answer
// goes back to the pane that showed it (when the pane is still free).
//
// UI thread.
#pragma once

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

class CRelayPaneRestore {
 public:
  // The server's device was shown in these panes when its connection ended.
  void Remember(const Vemo2Node& server, const RelayDevice& device, const std::vector<RelayPaneSlot>& panes);
  // The server's first device list after its login again: asks for the video
  // of each remembered device that is online now; the others are forgotten.
  void OnDeviceList(const Vemo2Node& server);
  // The answer to a video asked for here: the pane it goes to (taken off the
  // list); a slot with pane -1 when it was not asked for here.
  RelayPaneSlot TakePane(const RelayDevice& device);
  // The server is given up: what waits for it goes.
  void Forget(const char* serverIp, int serverPort);
  size_t Waiting() const { return m_entries.size(); }

 private:
  struct Entry {
    std::string serverIp;  // as written in VssInfo.xml
    int serverPort = 0;
    std::string mac, ip, name;
    RelayPaneSlot slot;
    bool asked = false;
  };
  static bool Shows(const Entry& entry, const RelayDevice& device);

  std::vector<Entry> m_entries;
};
