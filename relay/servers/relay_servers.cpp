#include "relay/servers/relay_servers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>

#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "live/streams/relay_video_player.h"
#include "platform/language/string_table.h"
#include "relay/login/login_failure.h"
#include "relay/login/relay_former_names.h"
#include "relay/login/vss_info.h"
#include "relay/login/vss_info_file.h"
#include "relay/relay_messages.h"
#include "relay/servers/relay_pane_keys.h"
#include "relay/servers/relay_viewer.h"

namespace {

constexpr int kStringListAdded = 1067;        // "The list of devices to add success"
constexpr int kStringServerDropped = 1068;    // "The Vemo with the remote:%s abnormal disconnect"
constexpr int kStringServerStopped = 44006;   // "The relay server %s was stopped."
constexpr int kStringVideoRefused = 44020;    // "The relay server %s refused the video of %s."
constexpr int kStringVideoLimit = 44021;      // "... refused the video of %s: it forwards as many videos as it may."
constexpr int kStringNoVideoAnswer = 44022;   // "The relay server %s did not answer for the video of %s."
constexpr int kStringNoLongerListed = 44023;  // "The relay server %s no longer lists %s (renamed or removed there)."
constexpr int kStringAsking = 44040;          // "Asking the relay server %s for the video of %s ..."
constexpr int kStringConnectionEnded =
    44041;  // "The connection to the relay server %s ended: ... %s ... when it is back."
constexpr int kStringTwoOfOneName = 44042;  // "... refused the video of %s: two of its devices have this name."

Vemo2Node* FindServer(LONG login) {
  if (login == 0) return nullptr;  // an offline server has no login
  for (Vemo2Node& server : g_lstVssInfo) {
    if (server.nLoginHandle == login) return &server;
  }
  return nullptr;
}

// The kept server that a login record stands for: same address as written,
// port and user.
Vemo2Node* FindKept(const Vemo2Node& record) {
  for (Vemo2Node& server : g_lstVssInfo) {
    if (std::strcmp(server.IPAddr, record.IPAddr) == 0 && server.nPort == record.nPort &&
        std::strcmp(server.LoginName, record.LoginName) == 0) {
      return &server;
    }
  }
  return nullptr;
}

// The old record that a new one continues: the same record of the server
// (its MAC, address, kind and name; cameras that share an address are told
// apart by their names).
const RelayDevice* Counterpart(const std::list<RelayDevice>& list, const RelayDevice& device) {
  for (const RelayDevice& other : list) {
    if (SameRelayDevice(other, device)) return &other;
  }
  return nullptr;
}

// The state a device still listed takes from its old record. The online and
// recording state is the server's, as its new list gives it (a device can come
// online or start recording between two lists without a state event, as an
// NVR's own item does); what this client added is kept: the mark that its video
// is shown here (2, 4). A shown device that the list gives as offline keeps
// its old state until the offline event closes its pane.
int ListedState(int oldState, int listed) {
  if (oldState != 2 && oldState != 4) return listed;
  if (listed == 1) return 2;
  if (listed == 3) return 4;
  return oldState;
}

// Whether a server's device is the device a local record is: its serial
// number (which names the device itself, not where it is reached) at the same
// address, of the same kind, and for a video server's stream or an NVR's
// channel the same number. A record without a serial number is no device of
// the server's: two cameras behind one router share an address.
bool IsSameLocalDevice(const DevInfo& local, const RelayDeviceEntry& relayed) {
  const std::string serial = FixedText(relayed.DevSN);
  if (serial.empty() || serial != FixedTextView(local.DevSN) || local.DevType != relayed.nType) return false;
  if (FixedTextView(local.IPAddr) != FixedTextView(relayed.IPAddr)) return false;
  if (relayed.nType != kRelayKindVideoServer && relayed.nType != kRelayKindNvr) return true;
  const DWORD localChannel = local.DevType == kDevTypeNvr ? static_cast<DWORD>(std::max(local.CurNVRChannel, 0))
                                                          : Pelk_ChannelWord(local.DevType, local.DevName);
  return localChannel == RelayDeviceChannel(relayed);
}

bool StartsWithChannel(const char* name) { return std::strncmp(name, "Channel", 7) == 0; }

}  // namespace

CRelayServers::CRelayServers(const RelayHost& host) : m_host(host) {
  m_answerTimer.setInterval(1000);
  QObject::connect(&m_answerTimer, &QTimer::timeout, [this] { OnAnswerWaitTimer(); });
}

CRelayServers::~CRelayServers() {
  if (m_relogin) m_relogin->Stop();
}

void CRelayServers::StopRelogin() {
  if (m_relogin) m_relogin->Stop();
}

CRelayRelogin* CRelayServers::Relogin() {
  if (!m_relogin && m_host.MainWindow) {
    m_relogin = std::make_unique<CRelayRelogin>();
    m_relogin->SetNotifyWnd(m_host.MainWindow());
    m_relogin->Start();
  }
  return m_relogin.get();
}

void CRelayServers::ScheduleRelogin(const char* devName, const char* ipAddr, int port, const char* user,
                                    const char* password) {
  if (Closing()) return;
  CRelayRelogin* relogin = Relogin();
  if (!relogin) return;
  VssServerEntry entry;
  std::snprintf(entry.DevName, sizeof entry.DevName, "%s", devName);
  std::snprintf(entry.IPAddr, sizeof entry.IPAddr, "%s", ipAddr);
  std::snprintf(entry.LoginName, sizeof entry.LoginName, "%s", user);
  std::snprintf(entry.Password, sizeof entry.Password, "%s", password);
  entry.nPort = port;
  relogin->Schedule(entry);
}

void CRelayServers::OnVssLoginResult(Vemo2Node* record, LPARAM end) {
  if (end == 1) {
    if (m_host.StopVemo2Login) m_host.StopVemo2Login();
    // One failed login at start does not last the whole run: the servers of
    // the file that are not logged in to are tried again (not one that
    // refused the user name or password: it would refuse again).
    if (Closing() || !Relogin()) return;
    std::vector<VssServerEntry> listed;
    ReadVssInfoFile(&listed);
    for (const VssServerEntry& server : listed) {
      const bool skip = std::any_of(g_lstVssInfo.begin(), g_lstVssInfo.end(), [&](const Vemo2Node& node) {
        return std::strcmp(node.IPAddr, server.IPAddr) == 0 && node.nPort == server.nPort &&
               std::strcmp(node.LoginName, server.LoginName) == 0 &&
               (node.IsOnline() || node.nLoginError == PELK_LOGIN_REFUSED);
      });
      if (!skip) ScheduleRelogin(server.DevName, server.IPAddr, server.nPort, server.LoginName, server.Password);
    }
    return;
  }
  if (!record) return;
  const std::unique_ptr<Vemo2Node> owned(record);
  if (end == kVssLoginFailed) return OnLoginFailed(*record);
  if (Closing()) {
    Pelk_LoginOut(record->nLoginHandle);
    return;
  }
  if (Pelk_InviteDeviceList(record->nLoginHandle) != 1) {
    // Nobody will use this login: it ends instead of staying open unseen.
    WriteLog(6, "CVistarelDlg::OnVssLoginResult(): no device list from %s, logged out", record->DevName);
    Pelk_LoginOut(record->nLoginHandle);
    return;
  }
  Vemo2Node* kept = FindKept(*record);
  if (kept != nullptr && !kept->IsOnline()) {
    // Back: the server that was kept offline takes the login, and what was
    // said of its absence goes.
    WithdrawAbsence(*kept);
    CsLock lock(&g_csVssInfo);
    kept->nLoginHandle = record->nLoginHandle;
    kept->nLoginError = PELK_LOGIN_OK;
    kept->bHasDeviceList = false;
    kept->lstRelayDevice.clear();
  } else {
    CsLock lock(&g_csVssInfo);
    g_lstVssInfo.push_back(*record);
  }
  Refresh();
}

void CRelayServers::OnLoginFailed(const Vemo2Node& record) {
  if (Closing()) return;
  Vemo2Node* kept = FindKept(record);
  if (kept != nullptr && kept->IsOnline()) return;  // logged in meanwhile
  if (kept == nullptr) {
    // A server of the file stays in the trees, offline, until it is back.
    CsLock lock(&g_csVssInfo);
    g_lstVssInfo.push_back(record);
    kept = &g_lstVssInfo.back();
    kept->nLoginError = PELK_LOGIN_OK;
  }
  if (record.nLoginError == PELK_LOGIN_KEY_CHANGED) {
    WriteLog(6,
             "CVistarelDlg::OnVssLoginResult(): %s (%s port %d) presents another key than at its first login, "
             "not logged in",
             record.DevName, record.IPAddr, record.nPort);
  }
  // Each cause is said once, not at every try.
  if (kept->nLoginError != record.nLoginError) {
    kept->nLoginError = record.nLoginError;
    if (m_host.ShowDevicePageMessage) {
      m_host.ShowDevicePageMessage(RelayLoginFailureString(record.nLoginError), record.DevName);
    }
  }
  Refresh();
}

void CRelayServers::WithdrawAbsence(const Vemo2Node& server) {
  if (!m_host.WithdrawDevicePageMessage) return;
  m_host.WithdrawDevicePageMessage(kStringServerDropped, server.DevName);
  m_host.WithdrawDevicePageMessage(kStringServerStopped, server.DevName);
  if (const int said = RelayLoginFailureString(server.nLoginError)) {
    m_host.WithdrawDevicePageMessage(said, server.DevName);
  }
}

bool CRelayServers::IsRelayDeviceKnown(const RelayDeviceEntry& entry, LONG excludedLogin, bool inner) const {
  const std::string ip = FixedText(entry.IPAddr);
  const std::string mac = FixedText(entry.MACAddr);
  if (ip.empty() || mac.empty()) return false;
  if (LocalMac() == mac) return true;
  for (const Vemo2Node& server : g_lstVssInfo) {
    if (server.nLoginHandle == excludedLogin) continue;
    for (const RelayDevice& device : server.lstRelayDevice) {
      if (SameRelayDevice(device, entry)) return true;
    }
  }
  if (inner) {
    for (const DevInfo& device : g_lstDevInfo) {
      if (IsSameLocalDevice(device, entry)) return true;
    }
  }
  return false;
}

void CRelayServers::OnRelayDeviceList(RelayDeviceListRecord* record, LONG login) {
  if (!record) return;
  const bool inner = Pelk_IsInnerIp(login) != 0;
  bool firstList = false;
  if (Vemo2Node* server = FindServer(login)) {
    firstList = !server->bHasDeviceList;
    std::list<RelayDevice> list;
    const LONG excluded = firstList ? 0 : login;
    for (DWORD i = 0; i < record->dwCount && record->pList; ++i) {
      const RelayDeviceEntry& entry = record->pList[i];
      if (IsRelayDeviceKnown(entry, excluded, inner)) continue;
      RelayDevice device(entry);
      if (!firstList) {
        if (const RelayDevice* old = Counterpart(server->lstRelayDevice, device)) {
          device.nState = ListedState(old->nState, device.nState);
          device.pRelayPlayer = old->pRelayPlayer;
        }
      }
      list.push_back(device);
    }
    // Compared with the list the server gave before (this run or an earlier
    // one): a device renamed there keeps its past here (the alarms of its old
    // name), one removed there frees its name, and one that took a name
    // another device had there is not lent the other's. The server's whole
    // list counts, also the devices another server lists already; this
    // client's own devices are none of its.
    std::vector<RelayDeviceEntry> listed;
    const std::string ownMac = LocalMac();
    for (DWORD i = 0; i < record->dwCount && record->pList; ++i) {
      if (ownMac.empty() || FixedTextView(record->pList[i].MACAddr) != ownMac) listed.push_back(record->pList[i]);
    }
    NoteRelayDeviceList(server->IPAddr, server->nPort, listed,
                        m_host.Now ? m_host.Now() : static_cast<int64_t>(std::time(nullptr)));
    if (!firstList) {
      for (const RelayDevice& old : server->lstRelayDevice) {
        if (!old.pRelayPlayer.expired() && !Counterpart(list, old) && m_host.StopVemo2Watch) {
          // Renamed or removed at the server: its panes say so.
          m_host.StopVemo2Watch(old, Format(kStringNoLongerListed, server->DevName, old.DevName));
        }
      }
    }
    CsLock lock(&g_csVssInfo);
    server->lstRelayDevice.swap(list);
    server->bHasDeviceList = true;
  }
  Pelk_Delete(record->pList, PELK_DELETE_INNER);
  Pelk_Delete(record, PELK_DELETE_RECORD);
  Refresh();
  // The confirmation is for the user who is on the device page, where relay
  // servers are added; lists that come in while the user is elsewhere (every
  // start logs in to the saved servers) are only shown in the trees.
  if (firstList && m_host.ShowDevicePageMessage && m_host.DevicePageShown && m_host.DevicePageShown()) {
    m_host.ShowDevicePageMessage(kStringListAdded, "");
  }
  if (firstList && m_host.FirstDeviceList) m_host.FirstDeviceList(login);
  if (firstList) {
    // Logged in again: the panes that showed its devices ask for them; a pane
    // whose device the server no longer lists says so.
    if (const Vemo2Node* server = FindServer(login)) {
      std::vector<RelayPaneWish> asked;
      for (const RelayPaneWish& gone : m_restore.OnDeviceList(*server, CRelayPaneRestore::Clock::now(), &asked)) {
        SayWhy(gone, kStringNoLongerListed);
      }
      for (const RelayPaneWish& wish : asked) SayInPane(wish.slot, kStringAsking, wish.serverName, wish.deviceName);
      WatchAnswers();
    }
  }
}

void CRelayServers::OnRelayDeviceState(RelayDeviceStateRecord* record, LONG event) {
  if (!record) return;
  char mac[PELK_KEY_PART_SIZE];
  char ip[PELK_KEY_PART_SIZE];
  SplitDeviceKey(record->szDevKey, mac, ip);
  const DWORD channel = record->dwChannel;
  Pelk_Delete(record, PELK_DELETE_RECORD);
  if (Closing()) return;
  RelayDevice* found = FindRelayDevice(mac, ip, channel);
  if (!found) return;
  const int before = found->nState;
  int after = before;
  switch (event) {
    case PELK_STATE_OFFLINE:
      if ((before == 2 || before == 4) && m_host.CloseRelayPane) m_host.CloseRelayPane(*found);
      after = 0;
      break;
    case PELK_STATE_ONLINE:
      if (before == 0) after = 1;
      break;
    case PELK_STATE_RECORDING: after = before == 2 ? 4 : 3; break;
    case PELK_STATE_RECORD_STOPPED: after = before == 4 || before == 2 ? 2 : 1; break;
    default: break;
  }
  {
    // The patrol step reads the states on its own thread.
    CsLock lock(&g_csVssInfo);
    found->nState = after;
  }
  Refresh();
}

void CRelayServers::OnRelayServerClosed(LONG login, bool stopped) {
  if (Closing()) return;
  Vemo2Node* server = FindServer(login);
  if (!server) return;
  // The relay library said the end, with why, in the log.
  // What its panes waited for, and the videos they showed, are asked for
  // again when it is back; each such pane says so.
  for (const RelayPaneWish& wish : m_restore.ConnectionEnded(server->IPAddr, server->nPort)) {
    SayInPane(wish.slot, kStringConnectionEnded, server->DevName, wish.deviceName);
  }
  if (server->bHasDeviceList) {
    for (RelayDevice& device : server->lstRelayDevice) {
      if (m_host.ResetRelayPanes) {
        const std::vector<RelayPaneSlot> shown = m_host.ResetRelayPanes(device);
        m_restore.Remember(*server, device, shown);
        for (const RelayPaneSlot& slot : shown)
          SayInPane(slot, kStringConnectionEnded, server->DevName, device.DevName);
      }
      if (auto player = device.pRelayPlayer.lock()) player->Close();
      device.pRelayPlayer.reset();
      const std::string key = FormatDeviceKey(device.MACAddr, device.IPAddr);
      // Told to this client's own peers by the word that names the device.
      if (device.nType == kRelayKindCamera || device.nType == kRelayKindVideoServer ||
          (device.nType == kRelayKindNvr && StartsWithChannel(device.DevName))) {
        Pelk_ReportDeviceState(key.c_str(), static_cast<LONG>(RelayDeviceChannel(device)), PELK_STATE_OFFLINE);
      }
    }
  }
  ScheduleRelogin(server->DevName, server->IPAddr, server->nPort, server->LoginName, server->Password);
  {
    // The server stays in the trees, offline, until it is back; its devices
    // come again with its next device list.
    CsLock lock(&g_csVssInfo);
    server->lstRelayDevice.clear();
    server->bHasDeviceList = false;
    server->nLoginHandle = 0;
    server->nLoginError = PELK_LOGIN_UNREACHABLE;  // said by the message below
  }
  if (m_host.ShowDevicePageMessage) {
    m_host.ShowDevicePageMessage(stopped ? kStringServerStopped : kStringServerDropped, server->DevName);
  }
  Refresh();
}

void CRelayServers::OnRelayChannelNotify(RelayVideoAnswer* record) {
  if (!record) return;
  char mac[PELK_KEY_PART_SIZE];
  char ip[PELK_KEY_PART_SIZE];
  SplitDeviceKey(record->szDevKey, mac, ip);
  // The wait it answers is found by what the answer names (the key, stream
  // and channel word), also when no single listed device fits that name.
  const std::optional<RelayPaneWish> wish = m_restore.TakeAnswer(mac, ip, record->dwMainId, record->dwSubId);
  if (!m_restore.AnyAsked()) m_answerTimer.stop();
  if (record->AudioParam[0] == 0 && record->VideoParam[0] == 0) {
    if (!Closing()) OnVideoRefused(mac, ip, record->dwSubId, record->dwRefusal, wish);
    Pelk_Delete(record, PELK_DELETE_RECORD);
    return;
  }
  const RelayDevice* chosen = FindRelayDevice(mac, ip, record->dwSubId);
  // A video a pane waits for goes to that pane; one nobody waits for any more
  // (its pane given something else, or its wait over) takes no pane.
  RelayPanePlacing placing = RelayPanePlacing::kNoPane;
  if (wish && !wish->dropped && chosen && wish->slot.pane >= 0 && m_host.PlaceRelayVideoInPane) {
    placing = m_host.PlaceRelayVideoInPane(*wish, *chosen, record->dwMainId, record->dwSubId, record->VideoParam,
                                           record->AudioParam);
  }
  const bool nobodys = (wish && (wish->dropped || !chosen)) || placing == RelayPanePlacing::kPaneTaken;
  if (nobodys) {
    WriteLog(6, "CVistarelDlg::OnRelayChannelNotify(): nobody waits for the video of %s any more, closed",
             wish ? wish->deviceName.c_str() : record->szDevKey);
    if (!Closing()) CloseNobodysVideo(*record, mac, ip);
  } else if (placing != RelayPanePlacing::kShown && chosen && m_host.PlaceRelayVideo) {
    m_host.PlaceRelayVideo(RelayPaneKey(*chosen), *chosen, record->dwMainId, record->dwSubId, record->VideoParam,
                           record->AudioParam);
  }
  Pelk_Delete(record, PELK_DELETE_RECORD);
}

void CRelayServers::CloseNobodysVideo(const RelayVideoAnswer& answer, const char* mac, const char* ip) {
  if (m_host.RelayVideoShown && m_host.RelayVideoShown(answer.szDevKey, answer.dwMainId, answer.dwSubId)) return;
  Pelk_InviteCloseDeviceVideo(CRelayViewer::FindLoginHandle(ip, mac), answer.szDevKey,
                              static_cast<LONG>(answer.dwMainId), static_cast<LONG>(answer.dwSubId));
}

void CRelayServers::OnRelayPresetListAnswer(RelayPresetListAnswer* record) {
  if (!record) return;
  char mac[PELK_KEY_PART_SIZE];
  char ip[PELK_KEY_PART_SIZE];
  SplitDeviceKey(record->szDevKey, mac, ip);
  RelayDeviceEntry shown;
  const RelayDevice* answered = FindRelayDevice(mac, ip, record->dwChannel);
  if (answered != nullptr && m_host.SelectedRelayDevice && m_host.SelectedRelayDevice(shown) &&
      SameRelayDevice(shown, *answered) && m_host.ShowPresetList) {
    record->szText[sizeof record->szText - 1] = '\0';
    m_host.ShowPresetList(record->szText);
  }
  Pelk_Delete(record, PELK_DELETE_RECORD);
}

std::string CRelayServers::Format(int stringId, const char* server, const char* device) {
  const CString format = LoadStringA(static_cast<UINT>(stringId));
  char text[1024];
  std::snprintf(text, sizeof text, format.c_str(), server, device);
  return text;
}

void CRelayServers::SayWhy(const RelayPaneWish& wish, int stringId) const {
  if (m_host.SayWhyNotShown) {
    m_host.SayWhyNotShown(wish.slot, Format(stringId, wish.serverName.c_str(), wish.deviceName.c_str()));
  }
}

void CRelayServers::SayInPane(const RelayPaneSlot& slot, int stringId, const std::string& server,
                              const std::string& device) const {
  if (slot.pane >= 0 && m_host.SayInPane) m_host.SayInPane(slot, Format(stringId, server.c_str(), device.c_str()));
}

void CRelayServers::OnVideoRefused(const char* mac, const char* ip, DWORD channel, DWORD why,
                                   const std::optional<RelayPaneWish>& wish) {
  if (!wish || wish->dropped) {
    // Nothing waits for it (asked for by a patrol or a group's play, or no longer).
    WriteLog(6, "CVistarelDlg::OnRelayChannelNotify(): a video refused that no pane waits for, key=%s:%s", mac, ip);
    return;
  }
  const bool limit = why == PELK_REFUSED_VIDEO_LIMIT;
  // Two devices that one name fits are refused by their server: it cannot
  // tell which one is meant. This client lists both and tells it so.
  const bool twoOfOneName = !limit && RelayDevicesNamed(mac, ip, channel) > 1;
  WriteLog(6, "CVistarelDlg::OnRelayChannelNotify(): %s refused the video of %s%s", wish->serverName.c_str(),
           wish->deviceName.c_str(),
           limit          ? ": its limit of forwarded videos is reached"
           : twoOfOneName ? ": two of its devices have this name"
                          : "");
  // The pane that waited for it is free now: the device's next video goes
  // where it is asked for.
  SayWhy(*wish, limit ? kStringVideoLimit : twoOfOneName ? kStringTwoOfOneName : kStringVideoRefused);
}

void CRelayServers::WatchAnswers() {
  if (m_restore.AnyAsked() && !m_answerTimer.isActive()) m_answerTimer.start();
}

void CRelayServers::OnAnswerWaitTimer() {
  if (Closing()) {
    m_answerTimer.stop();
    return;
  }
  for (const RelayPaneWish& wish : m_restore.TakeExpired(CRelayPaneRestore::Clock::now(), m_answerWait)) {
    SayWhy(wish, kStringNoVideoAnswer);
  }
  if (!m_restore.AnyAsked()) m_answerTimer.stop();
}

void CRelayServers::Asked(const RelayDevice& device, const RelayPaneSlot& slot, bool byOperator) {
  const Vemo2Node* server = RelayServerOf(device);
  if (server == nullptr) {
    m_restore.ForgetPane(slot.monitor, slot.pane);
    return;
  }
  for (const RelayPaneSlot& moved : m_restore.Asked(*server, device, slot, byOperator)) {
    if (m_host.SayInPane) m_host.SayInPane(moved, "");  // it waits for nothing now
  }
  // Said at once: an answer that is slow to come (a server that stopped
  // answering) leaves no silent pane.
  SayInPane(slot, kStringAsking, server->DevName, device.DevName);
  WatchAnswers();
}

void CRelayServers::OperatorAsked(const RelayDevice& device, const RelayPaneSlot& slot) { Asked(device, slot, true); }

void CRelayServers::RestoreAsked(const RelayDevice& device, const RelayPaneSlot& slot) { Asked(device, slot, false); }
