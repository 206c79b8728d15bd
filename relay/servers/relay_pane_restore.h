// The relay videos that panes wait for, until each is shown in its pane or
// ends. A pane waits for a video:
// - that it showed when its relay server's connection ended (Remember): it is
//   asked for again once the server is logged in to again and its device list
//   is in (OnDeviceList);
// - that it showed at the last exit, asked for again at start (Asked);
// - that the operator asked for in it (Asked, by the operator).
// The answer goes to the pane that asked for it (TakeAnswer). A wait ends with
// its answer, with the server's refusal, when the server leaves the device
// out of its list, or when no answer came in time: each of these is said in
// the pane. When the server's connection ends, every wait for it is asked for
// again when the server is back (ConnectionEnded).
//
// A wait whose pane the operator gives something else, or that took too long,
// is dropped: its video, should it still come, is nobody's and takes no pane.
//
// UI thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct RelayDevice;
struct Vemo2Node;

// A pane of a live grid that waits for a relay device: its index, the stream
// word and channel its video is asked with, whether its sound was on, and its
// grid (0 the main grid, k the grid of extension monitor k). Pane -1: no pane
// is known yet; the answer is placed as usual (a patrol's pane, else the
// selected or a free one).
struct RelayPaneSlot {
  int pane = -1;
  long stream = 1;
  long channel = 0;
  bool sound = false;
  int monitor = 0;
};

// A pane's wait, with the names to say what became of it.
struct RelayPaneWish {
  RelayPaneSlot slot;
  std::string serverName;
  std::string deviceName;
  bool byOperator = false;  // the operator asked for it, not a restore
  bool dropped = false;     // nobody waits for its video any more
};

// What became of an answered video put into the pane that waited for it.
enum class RelayPanePlacing { kShown, kPaneTaken, kNoPane };

class CRelayPaneRestore {
 public:
  using Clock = std::chrono::steady_clock;

  // The server's device was shown in these panes when its connection ended.
  void Remember(const Vemo2Node& server, const RelayDevice& device, const std::vector<RelayPaneSlot>& panes);
  // The server's first device list after its login again: asks for the video
  // of each remembered device that is online now (in `asked`); an offline one
  // is forgotten, and one the list no longer holds (renamed or removed at the
  // server) is given back to be said in its pane.
  std::vector<RelayPaneWish> OnDeviceList(const Vemo2Node& server, Clock::time_point now = Clock::now(),
                                          std::vector<RelayPaneWish>* asked = nullptr);
  // The device's video was asked for the slot's pane now (by the operator, or
  // to restore the pane). What waited for that pane is dropped; a wait for
  // the same device elsewhere waits for this pane instead (its video is asked
  // for once): those other panes are given back, no longer waiting.
  std::vector<RelayPaneSlot> Asked(const Vemo2Node& server, const RelayDevice& device, const RelayPaneSlot& slot,
                                   bool byOperator, Clock::time_point now = Clock::now());
  // The answer (or refusal) of a video asked for, by the key's MAC and address,
  // the stream and the channel word (the answer names the video as it was
  // asked for): the wait it ends, taken off (one still waited for before a
  // dropped one); none when nobody asked for it here.
  std::optional<RelayPaneWish> TakeAnswer(const char* mac, const char* ip, DWORD stream, DWORD channel);
  // The waits asked for before `now - wait` and not answered: dropped, and
  // given back to be said. A dropped wait is kept ten times as long to catch
  // its late answer.
  std::vector<RelayPaneWish> TakeExpired(Clock::time_point now, Clock::duration wait);
  // The operator puts something else into the pane, or empties it: its wait is dropped.
  void ForgetPane(int monitor, int pane);
  // The server's connection ended: its dropped waits go (its videos ended
  // with it), every other one is asked for again with its next device list
  // and is given back to be said.
  std::vector<RelayPaneWish> ConnectionEnded(const char* serverIp, int serverPort);
  // The waits not dropped.
  size_t Waiting() const;
  // True while an asked video is awaited (also a dropped one).
  bool AnyAsked() const;
  // True when the pane waits for a video.
  bool PaneWaits(int monitor, int pane) const;

 private:
  struct Entry {
    std::string serverIp;  // as written in VssInfo.xml
    int serverPort = 0;
    std::string serverName;
    std::string mac, ip, name;
    RelayPaneWish wish;
    bool asked = false;
    Clock::time_point askedAt{};
  };
  // A wait for `device` of `server`, in no pane yet and not asked for.
  static Entry EntryFor(const Vemo2Node& server, const RelayDevice& device);
  // The wait is for this device: its server's record of it (MAC, address and
  // name; devices at one address are told apart by their names).
  static bool WaitsFor(const Entry& entry, const RelayDevice& device);
  static bool InPane(const Entry& entry, int monitor, int pane) {
    return entry.wish.slot.pane == pane && entry.wish.slot.monitor == monitor;
  }
  static bool OfServer(const Entry& entry, const char* serverIp, int serverPort) {
    return entry.serverIp == serverIp && entry.serverPort == serverPort;
  }
  // Nobody waits for the video of the entries that `drop` picks any more: one
  // asked for is kept to catch its answer, one not asked for yet goes.
  template <class Pred>
  void DropIf(Pred drop);

  std::vector<Entry> m_entries;
};
