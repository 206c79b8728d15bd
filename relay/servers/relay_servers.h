// The relay servers this client logged in to: the main window's handlers of
// their login results, device lists, device states, video answers and the end
// of their connections. UI thread; every handler gives its records back.
//
// A server whose login at start failed, or whose connection ended, stays in
// the trees, offline, and is logged in to again by itself (CRelayRelogin): its
// devices come back to the trees, and the panes that showed them show them
// again (CRelayPaneRestore). Why it is offline is said once per cause.
#pragma once

#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "pelk/pelk.h"
#include "relay/login/relay_relogin.h"
#include "relay/relay_host.h"
#include "relay/servers/relay_pane_restore.h"

struct Vemo2Node;
struct RelayDevice;

class CRelayServers {
 public:
  explicit CRelayServers(const RelayHost& host);
  ~CRelayServers();
  CRelayServers(const CRelayServers&) = delete;
  CRelayServers& operator=(const CRelayServers&) = delete;

  // WM_VSS_LOGIN_RESULT: (record, 0) keeps the server (or gives the one kept
  // offline its login) when its device list could be asked for; (0, 1) ends
  // the login thread, and the servers of VssInfo.xml it did not log in to are
  // tried again; (record, kVssLoginFailed) keeps the server offline and says
  // why, once per cause. The record is freed.
  void OnVssLoginResult(Vemo2Node* record, LPARAM end);
  // WM_RELAY_DEVICE_LIST: takes in a server's list (lParam its login handle).
  void OnRelayDeviceList(RelayDeviceListRecord* record, LONG login);
  // WM_RELAY_DEVICE_STATE: a device went on- or offline, or its recording
  // started or stopped (lParam the event).
  void OnRelayDeviceState(RelayDeviceStateRecord* record, LONG event);
  // WM_RELAY_SERVER_CLOSED: the server's connection ended; `stopped` when the
  // server said it stops (its forwarding server switched off, its program's
  // exit), which is said as a stop, not as an abnormal end.
  void OnRelayServerClosed(LONG login, bool stopped = false);
  // WM_RELAY_CHANNEL_NOTIFY: the answer to this client's own video invitation.
  void OnRelayChannelNotify(RelayVideoAnswer* record);
  // WM_RELAY_PRESET_LIST_ANSWER: the preset list of a relay device goes to the
  // PTZ panel while the main grid's selected pane shows that device.
  void OnRelayPresetListAnswer(RelayPresetListAnswer* record);

  // True when the device must not be taken into a server's list: no IP or
  // MAC, this client's own MAC, the same record (MAC, address, kind and name)
  // listed already by another server than `excludedLogin`, or (on the inner
  // network) the very device a local record is: the same serial number at
  // the same address, of the same kind and (a video server's stream, an NVR's
  // channel) the same number. An address alone hides nothing: cameras behind
  // one router share it.
  bool IsRelayDeviceKnown(const RelayDeviceEntry& device, LONG excludedLogin, bool inner) const;

  // At the exit: the logins again end (one under way is finished first) and
  // no server is tried again.
  void StopRelogin();

  // The operator asks for a relay device for the slot's pane (or pane -1
  // when the answer finds its pane): what waited for that pane is dropped, a
  // wait for that device elsewhere ends, and the pane says what it waits for;
  // a refusal of his request, no answer in time or the end of the server's
  // connection is said in that pane (or the message box).
  void OperatorAsked(const RelayDevice& device, const RelayPaneSlot& slot);
  // The device shown in the slot's pane at the last exit was asked for again:
  // its answer goes back to that pane, as the operator's answers go to his.
  void RestoreAsked(const RelayDevice& device, const RelayPaneSlot& slot);
  // The operator put something else into the pane, or emptied it: its wait is dropped.
  void ForgetPane(int monitor, int pane) { m_restore.ForgetPane(monitor, pane); }
  bool PaneWaits(int monitor, int pane) const { return m_restore.PaneWaits(monitor, pane); }
  // How long a video asked for is waited for.
  void SetAnswerWait(std::chrono::milliseconds wait) { m_answerWait = wait; }

 private:
  std::string LocalMac() const { return m_host.LocalMac ? m_host.LocalMac() : std::string(); }
  bool Closing() const { return m_host.IsClosing && m_host.IsClosing(); }
  void Refresh() const {
    if (m_host.RefreshDevList) m_host.RefreshDevList();
  }

  // The worker of the logins again, made on first use (null without a main window).
  CRelayRelogin* Relogin();
  void OnLoginFailed(const Vemo2Node& record);
  // The messages said of the server's absence go: it is back.
  void WithdrawAbsence(const Vemo2Node& server);
  // The server is to be logged in to again (not while the main window closes).
  void ScheduleRelogin(const char* devName, const char* ipAddr, int port, const char* user, const char* password);
  void Asked(const RelayDevice& device, const RelayPaneSlot& slot, bool byOperator);
  // The server refused a video this client asked for (the device its key's
  // MAC and address and the channel word name): the pane that waited for it
  // is free, and the operator is told why.
  void OnVideoRefused(const char* mac, const char* ip, DWORD channel, DWORD why,
                      const std::optional<RelayPaneWish>& wish);
  // An answered video that no pane waits for any more ends at its server,
  // unless a pane shows that very video.
  void CloseNobodysVideo(const RelayVideoAnswer& answer, const char* mac, const char* ip);
  // The waits not answered in time end, and their panes say so.
  void OnAnswerWaitTimer();
  void WatchAnswers();
  void SayWhy(const RelayPaneWish& wish, int stringId) const;
  void SayInPane(const RelayPaneSlot& slot, int stringId, const std::string& server, const std::string& device) const;
  // The string `stringId` filled with the server's and the device's names.
  static std::string Format(int stringId, const char* server, const char* device);

  RelayHost m_host;
  std::unique_ptr<CRelayRelogin> m_relogin;
  CRelayPaneRestore m_restore;
  QTimer m_answerTimer;
  // Longer than the 30 s of silence after which the relay takes a server for
  // gone: a request to a server that stopped answering ends with its
  // connection (and is asked again when it is back), not as unanswered.
  std::chrono::milliseconds m_answerWait{45000};

 public:
  // For tests.
  const CRelayRelogin* ReloginWorker() const { return m_relogin.get(); }
  const CRelayPaneRestore& PaneRestore() const { return m_restore; }
};
