// The main window and the relay: the answered videos of the relay servers it
// is logged in to placed in the grids, panes closed for their devices, the
// panes' relay calls (invitation, player registration, close), the record
// search page that takes the relay's record answers and data, and the PTZ
// plug-in of the relay's preset requests.
#include <QThread>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "alarm_map_wall/alarm/alarm_list_dlg.h"
#include "alarm_map_wall/alarm/alm_act_dlg.h"
#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/user_settings.h"
#include "gimbro/gimbro.h"
#include "live/grid/grid_rules.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/live_messages.h"
#include "live/patrol/patrol_keys.h"
#include "live/patrol/patrol_point_dlg.h"
#include "live/ptz/ptz_dlg.h"
#include "live/ptz/ptz_plugin.h"
#include "live/streams/relay_video_player.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/text/fixed_text.h"
#include "platform/windows/post_message.h"
#include "relay/login/vss_info.h"
#include "relay/relay_host.h"
#include "relay/relay_message_handler.h"
#include "relay/relay_names.h"
#include "relay/remote_dev_info.h"
#include "relay/reports/device_state_host.h"
#include "relay/servers/relay_pane_keys.h"
#include "relay/servers/relay_viewer.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "settings/maintenance/setting_maint_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/main_window/relay_record_page_adapter.h"
#include "shell/main_window/vistarel_dlg.h"

namespace {

constexpr long kVideoBlock = PELK_VIDEO_PARAM_SIZE;
constexpr long kAudioBlock = PELK_AUDIO_PARAM_SIZE;
constexpr UINT kStringRelaySoundNotBack = 44007;  // "The sound of %s could not be turned on again ..."
constexpr UINT kStringRelaySoundElsewhere =
    44024;  // "... not turned on again: another pane is selected or plays sound"

// The pane's copy of a relay device, with the name of the server that lists it.
PaneRelayDevice ToPaneDevice(const RelayDevice& device) {
  PaneRelayDevice pane;
  pane.nKind = device.nType;
  std::snprintf(pane.IPAddr, sizeof pane.IPAddr, "%s", device.IPAddr);
  std::snprintf(pane.DevName, sizeof pane.DevName, "%s", device.DevName);
  std::snprintf(pane.MACAddr, sizeof pane.MACAddr, "%s", device.MACAddr);
  pane.ParentId = device.nParentId;
  pane.Id = device.nId;
  pane.State = device.nState;
  pane.Stream = device.nStream;
  if (const Vemo2Node* server = RelayServerOf(device)) {
    std::snprintf(pane.ServerName, sizeof pane.ServerName, "%s", server->DevName);
  }
  return pane;
}

}  // namespace

void CVistarelDlg::PlaceRelayVideo(const std::string& paneKey, const RelayDevice& device, DWORD mainId, DWORD subId,
                                   const BYTE* videoParam, const BYTE* audioParam) {
  const PaneRelayDevice pane = ToPaneDevice(device);
  auto open = [&](CVideoManagerDlg* grid, int index) {
    grid->OpenRelayVideoInWnd(index, pane, static_cast<long>(mainId), static_cast<long>(subId), videoParam, kVideoBlock,
                              audioParam, kAudioBlock);
  };
  auto add = [&](CVideoManagerDlg* grid) {
    grid->AddRelayWatch(grid->GetSelectedIndex(), pane, static_cast<long>(mainId), static_cast<long>(subId), videoParam,
                        kVideoBlock, audioParam, kAudioBlock);
  };
  // A patrol that waits for the device: an extended grid's first, then the main grid's.
  std::vector<CVideoManagerDlg*> extended;
  for (ScreenInfo* screen : m_lstScreenInfo) {
    if (screen->pVideoManagerDlg != nullptr) extended.push_back(screen->pVideoManagerDlg);
  }
  int index = -1;
  for (CVideoManagerDlg* grid : extended) {
    if (grid->FindPatrolWnd(paneKey.c_str(), &index)) return open(grid, index);
  }
  if (m_pVideoManagerDlg != nullptr && m_pVideoManagerDlg->FindPatrolWnd(paneKey.c_str(), &index)) {
    return open(m_pVideoManagerDlg, index);
  }
  if (m_pVideoManagerDlg != nullptr && m_pVideoManagerDlg->HasFreeWnd() && m_nExtRelayFlag == 0) {
    m_nExtRelayFlag = 0;
    return add(m_pVideoManagerDlg);
  }
  if (g_bMultiScreen) {
    for (CVideoManagerDlg* grid : extended) {
      if (!grid->HasFreeWnd()) continue;
      m_nExtRelayFlag = 0;
      return add(grid);
    }
  }
}

CVideoManagerDlg* CVistarelDlg::GridOfMonitor(int monitor) {
  for (CVideoManagerDlg* grid : LiveGrids()) {
    if (grid->GetMonitorNum() == monitor) return grid;
  }
  return nullptr;
}

RelayPanePlacing CVistarelDlg::PlaceRelayVideoInPane(const RelayPaneWish& wish, const RelayDevice& device, DWORD mainId,
                                                     DWORD subId, const BYTE* videoParam, const BYTE* audioParam) {
  const RelayPaneSlot& slot = wish.slot;
  CVideoManagerDlg* grid = GridOfMonitor(slot.monitor);
  CVideoWnd* wnd = grid != nullptr ? grid->Pane(slot.pane) : nullptr;
  if (wnd == nullptr) return RelayPanePlacing::kNoPane;
  if (wnd->IsBusy()) return RelayPanePlacing::kPaneTaken;
  // A patrol that runs in the pane would put its next point over it.
  if (grid->IsPatrolActive(slot.pane)) grid->StopPatrol(slot.pane);
  grid->OpenRelayVideoInWnd(slot.pane, ToPaneDevice(device), static_cast<long>(mainId), static_cast<long>(subId),
                            videoParam, kVideoBlock, audioParam, kAudioBlock);
  // The operator's answer found his pane, also on an extension monitor: the
  // next answer is placed as usual again.
  if (wish.byOperator) m_nExtRelayFlag = 0;
  if (slot.sound && grid == m_pVideoManagerDlg && wnd->IsRelaying() && !wnd->IsSoundOn()) {
    RestoreRelaySound(slot.pane, device);
  }
  return RelayPanePlacing::kShown;
}

// The sound that was on before the connection ended is on again in its pane,
// as the sound button turns it on: only in the selected pane of the active
// grid, and only while no other pane plays sound (one sound at a time), so the
// toolbar shows what the selected pane does. Else the operator is told.
void CVistarelDlg::RestoreRelaySound(int pane, const RelayDevice& device) {
  bool otherSound = false;
  for (CVideoManagerDlg* grid : LiveGrids()) otherSound = otherSound || grid->IsSoundOpen();
  const CVideoWnd* alarmPane = m_pAlmActDlg != nullptr ? m_pAlmActDlg->Pane() : nullptr;
  const CVideoWnd* mapPane = MapVideoPane();
  otherSound =
      otherSound || (alarmPane != nullptr && alarmPane->IsSoundOn()) || (mapPane != nullptr && mapPane->IsSoundOn());
  const bool selected = ActiveGrid() == m_pVideoManagerDlg && m_pVideoManagerDlg->GetSelectedIndex() == pane;
  UINT said = 0;
  if (!selected || otherSound) {
    said = kStringRelaySoundElsewhere;
  } else if (m_pVideoManagerDlg->OnOpenSound() != 0 || !m_pVideoManagerDlg->IsSoundOpen()) {
    said = kStringRelaySoundNotBack;
  }
  if (said == 0) return;
  WriteLog(6, "CVistarelDlg::RestoreRelaySound(): the sound of %s is not on again%s", device.DevName,
           said == kStringRelaySoundElsewhere ? ": another pane is selected or plays sound" : "");
  if (m_pResMsgDlg != nullptr) {
    const CString format = LoadStringA(said);
    char text[1024];
    std::snprintf(text, sizeof text, format.c_str(), device.DevName);
    m_pResMsgDlg->ShowMsgA(text, 2);
  }
}

std::vector<RelayPaneSlot> CVistarelDlg::ClosePanesShowing(const RelayDevice& device, bool byName, bool everyGrid,
                                                           bool firstOnly, const std::string& why) {
  std::vector<RelayPaneSlot> closed;
  std::vector<CVideoManagerDlg*> grids;
  if (m_pVideoManagerDlg != nullptr) grids.push_back(m_pVideoManagerDlg);
  if (everyGrid) {
    for (ScreenInfo* screen : m_lstScreenInfo) {
      if (screen->pVideoManagerDlg != nullptr) grids.push_back(screen->pVideoManagerDlg);
    }
  }
  for (CVideoManagerDlg* grid : grids) {
    for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
      CVideoWnd* pane = grid->Pane(i);
      if (pane == nullptr || !pane->IsRelaying()) continue;
      const PaneRelayDevice& shown = pane->RelayDev();
      // The devices of a server share its MAC, and several can share an
      // address: a pane shows this device when it names it by its name too.
      const bool same = std::strcmp(shown.MACAddr, device.MACAddr) == 0 &&
                        std::strcmp(shown.DevName, device.DevName) == 0 &&
                        (byName || std::strcmp(shown.IPAddr, device.IPAddr) == 0);
      if (!same) continue;
      closed.push_back(RelayPaneSlot{i, pane->RelayMainSession(), pane->RelaySubSession(), pane->IsSoundOn(),
                                     grid->GetMonitorNum()});
      pane->CloseRelayVideo();
      grid->SoundEndedInPane();
      if (!why.empty()) pane->ShowNotice(codepage::ToQString(why));
      if (firstOnly) break;
    }
  }
  return closed;
}

CVideoWnd* CVistarelDlg::PaneOf(const RelayPaneSlot& slot) {
  CVideoManagerDlg* grid = slot.pane >= 0 ? GridOfMonitor(slot.monitor) : nullptr;
  return grid != nullptr ? grid->Pane(slot.pane) : nullptr;
}

void CVistarelDlg::SayWhyNotShown(const RelayPaneSlot& slot, const std::string& why) {
  CVideoWnd* wnd = PaneOf(slot);
  if (wnd != nullptr && !wnd->IsBusy()) {
    wnd->ShowNotice(codepage::ToQString(why));
    return;
  }
  if (m_pResMsgDlg != nullptr) m_pResMsgDlg->ShowMsgA(why.c_str(), 2);
}

void CVistarelDlg::SayInPane(const RelayPaneSlot& slot, const std::string& text) {
  CVideoWnd* wnd = PaneOf(slot);
  if (wnd == nullptr || wnd->IsBusy()) return;
  if (text.empty()) {
    wnd->ClearNotice();
  } else {
    wnd->ShowNotice(codepage::ToQString(text));
  }
}

long CVistarelDlg::RegisterRelayRealData(const std::string& key, long mainId, long subId,
                                         std::shared_ptr<RelayVideoPlayer> player) {
  char mac[PELK_KEY_PART_SIZE];
  char ip[PELK_KEY_PART_SIZE];
  SplitDeviceKey(key.c_str(), mac, ip);
  // The relay device is shown here now: its record knows the player. The
  // channel word names it among the devices at its address.
  if (RelayDevice* device = FindRelayDevice(mac, ip, static_cast<DWORD>(subId))) {
    CsLock lock(&g_csVssInfo);  // the patrol step reads the states on its own thread
    device->pRelayPlayer = player;
    device->nState = device->nState == 3 || device->nState == 4 ? 4 : 2;
  }
  const long result = m_pRelayViewer->RegisterRealData(key, mainId, subId, std::move(player));
  UpdateDevIcons();  // its item shows it shown here, or no longer
  return result;
}

long CVistarelDlg::InviteCloseDeviceVideo(const PaneRelayDevice& dev, const std::string& key, long mainId, long subId) {
  if (RelayDevice* device =
          FindRelayDevice(dev.MACAddr, dev.IPAddr, static_cast<DWORD>(CVideoWnd::RelayChannel(dev)))) {
    CsLock lock(&g_csVssInfo);
    device->pRelayPlayer.reset();
    if (device->nState == 2) device->nState = 1;
    if (device->nState == 4) device->nState = 3;
  }
  const long result = m_pRelayViewer->CloseVideo(dev.IPAddr, dev.MACAddr, key, mainId, subId);
  UpdateDevIcons();  // its item shows it shown here, or no longer
  return result;
}

long CVistarelDlg::InviteDeviceVideo(const PaneRelayDevice& dev, const std::string& key, int stream, int channel) {
  return m_pRelayViewer->InviteVideo(dev.IPAddr, dev.MACAddr, key, stream, channel);
}

void CVistarelDlg::ConnectRelayRecordPage(bool connect) {
  if (!connect) {
    m_relayPageGate.Set(nullptr);
    m_pRelayPage.reset();
    return;
  }
  if (m_pSearchRecDlg == nullptr) return;
  m_pRelayPage = std::make_unique<CRelayRecordPageAdapter>(*m_pSearchRecDlg);
  m_relayPageGate.Set(m_pRelayPage.get());
}

RelayPtzPlugin CVistarelDlg::RelayPtzPluginOf() {
  RelayPtzPlugin plugin;
  plugin.loaded = [this] { return m_pPtzPlugin && m_pPtzPlugin->IsLoaded(); };
  plugin.hasExport = [this] { return m_pPtzPlugin && m_pPtzPlugin->Function() != nullptr; };
  plugin.call = [this](const char* word, int arg1, int arg2) {
    return m_pPtzPlugin ? m_pPtzPlugin->Call(GetSelectedPtzAddr(), word, arg1, arg2) : std::string();
  };
  return plugin;
}

void CVistarelDlg::FillDeviceStateHost(DeviceStateHost& host) {
  host.UpdateDevIcons = [this] { UpdateDevIcons(); };
  host.UpdateDevItem = [this](const char* devName) { UpdateDevItem(devName); };
  host.RefreshDevList = [this] { RefreshDevList(); };
  host.AddStatusAlarm = [this](DevInfo& dev, int type) {
    if (m_bClosing || m_pAlarmListDlg == nullptr) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    GimbroAlarmRecord entry;
    entry.year = local.tm_year + 1900;
    entry.month = local.tm_mon + 1;
    entry.day = local.tm_mday;
    entry.hour = local.tm_hour;
    entry.minute = local.tm_min;
    entry.second = local.tm_sec;
    entry.type = type;
    m_pAlarmListDlg->AddAlarm(&dev, &entry);
  };
  host.SetSpeakStatus = [this](const DevInfo& dev, bool on) {
    const std::string key =
        dev.DevType == kDevTypeNvr ? std::string(dev.IPAddr) + "-" + dev.DevName : std::string(dev.DevName);
    // The map's video window, the alarm linkage window, then the grids.
    CMapVideodlg* mapVideo = m_pMapManagerDlg != nullptr ? m_pMapManagerDlg->m_pMapVideoDlg : nullptr;
    if (mapVideo != nullptr && mapVideo->SetSpeakStatus(key, on ? 1 : 0)) return true;
    if (m_pAlmActDlg != nullptr && m_pAlmActDlg->SetSpeakStatus(key, on ? 1 : 0)) return true;
    for (CVideoManagerDlg* grid : LiveGrids()) {
      if (grid->SetSpeakStatus(key.c_str(), on ? TRUE : FALSE) == 0) return true;
    }
    return false;
  };
  host.RemoveMapPoint = [this](const char* devName) {
    if (m_pMapManagerDlg != nullptr && m_pMapManagerDlg->m_pMapDlg != nullptr)
      m_pMapManagerDlg->m_pMapDlg->RemoveDevicePoint(devName);
  };
  host.SpeakFailed = [this] {
    if (m_pResMsgDlg != nullptr) m_pResMsgDlg->ShowMsg(LoadStringW(272).toStdWString(), 2);  // "Speak failed!"
  };
  host.StopPanesUntilOnline = [this](const DevInfo& dev) {
    for (CVideoManagerDlg* grid : LiveGrids()) grid->StopWatchUntilOnline(dev);
  };
  host.ReopenWaitingPanes = [this](const DevInfo& dev) {
    bool shown = false;
    for (CVideoManagerDlg* grid : LiveGrids()) shown = shown || grid->ShowsDevice(dev);
    for (CVideoManagerDlg* grid : LiveGrids()) grid->ReopenWaitingPanes(dev, shown);
  };
  host.RemoveFromMaintenance = [this](const DevInfo& dev) {
    if (m_pCfgManagerDlg != nullptr && m_pCfgManagerDlg->GetMaintDlg() != nullptr)
      m_pCfgManagerDlg->GetMaintDlg()->RemoveDevice(dev);
  };
  host.StopPanesShowing = [this](const DevInfo& dev) {
    // Every pane of every grid: each pass stops the first pane per grid.
    for (CVideoManagerDlg* grid : LiveGrids()) {
      for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
        CVideoWnd* pane = grid->Pane(i);
        if (pane != nullptr && pane->IsWatching() && std::strcmp(pane->WatchedDev().DevName, dev.DevName) == 0)
          grid->StopWatch(i, TRUE);
      }
    }
  };
}

void CVistarelDlg::FillRelayHost(RelayHost& host) {
  FillDeviceStateHost(host.devices);
  // The device page's message box is this window's own, while the device page exists.
  auto pageMessage = [](int stringId, const std::string& argument) {
    const CString format = LoadStringA(static_cast<UINT>(stringId));
    char text[1024];
    std::snprintf(text, sizeof text, format.c_str(), argument.c_str());
    return CString(text);
  };
  host.ShowDevicePageMessage = [this, pageMessage](int stringId, const std::string& argument) {
    if (m_pResMsgDlg == nullptr || m_pCfgManagerDlg == nullptr || m_pCfgManagerDlg->GetDevInfoDlg() == nullptr) return;
    m_pResMsgDlg->ShowMsgA(pageMessage(stringId, argument), 2);
  };
  host.WithdrawDevicePageMessage = [this, pageMessage](int stringId, const std::string& argument) {
    if (m_pResMsgDlg != nullptr) m_pResMsgDlg->Withdraw(pageMessage(stringId, argument));
  };
  host.DevicePageShown = [this] {
    const QWidget* page = m_pCfgManagerDlg != nullptr ? m_pCfgManagerDlg->GetDevInfoDlg() : nullptr;
    return page != nullptr && page->isVisible();
  };
  host.SelectedRelayDevice = [this](RelayDeviceEntry& shown) {
    CVideoWnd* pane = m_pVideoManagerDlg != nullptr ? m_pVideoManagerDlg->SelectedPane() : nullptr;
    if (pane == nullptr || !pane->IsRelaying()) return false;
    const PaneRelayDevice& dev = pane->RelayDev();
    shown.nType = dev.nKind;
    CopyFixedText(shown.IPAddr, dev.IPAddr);
    CopyFixedText(shown.MACAddr, dev.MACAddr);
    CopyFixedText(shown.DevName, dev.DevName);
    return true;
  };
  host.ShowPresetList = [this](const char* text) {
    if (m_pPTZDlg != nullptr) PostText(m_pPTZDlg->GetSafeHwnd(), WM_PTZ_RESPONSE, 0, text);
  };
  host.FirstDeviceList = [this](LONG login) {
    for (const Vemo2Node& server : g_lstVssInfo) {
      if (server.nLoginHandle != login) continue;
      m_pCascade->OnFirstDeviceList(server.IPAddr, server.nPort,
                                    m_pVideoManagerDlg != nullptr ? m_pVideoManagerDlg->GetDisplayMode() : 0);
      break;
    }
  };
  host.AddRemoteAlarm = [this](const char* key, DWORD channel, const RelayAlarmRecord* alarm) {
    if (!m_bClosing && m_pAlarmListDlg != nullptr) m_pAlarmListDlg->AddRemoteAlarm(key, channel, alarm);
  };
  CAddPatrolDlg::SetRelayKeys(RelayPatrolChoices);
}

// ---- relay PTZ ---------------------------------------------------------------------

long CVistarelDlg::SetRelayPtzDirection(const PaneRelayDevice& dev, const std::string& key, int channel, int code,
                                        int panSpeed, int tiltSpeed) {
  return CRelayViewer::SetPtzDirection(dev.IPAddr, dev.MACAddr, key, dev.Stream, channel, code, panSpeed, tiltSpeed);
}

long CVistarelDlg::SetRelayPtzAdvance(const PaneRelayDevice& dev, const std::string& key, int channel, int command) {
  return CRelayViewer::SetPtzAdvance(dev.IPAddr, dev.MACAddr, key, dev.Stream, channel, command);
}

long CVistarelDlg::InvitePreset(const PaneRelayDevice& dev, const std::string& key, int channel) {
  return CRelayViewer::InvitePreset(dev.IPAddr, dev.MACAddr, key, channel);
}

// A preset action of the PTZ panel while the active grid's selected pane shows
// relay video goes to the relay: 1 set, 2 delete, 3 call.
void CVistarelDlg::SetRelayPtzPreset(int operation, const std::string& text) {
  CVideoManagerDlg* grid = ActiveGrid();
  CVideoWnd* pane = grid != nullptr ? grid->SelectedPane() : nullptr;
  if (pane == nullptr || !pane->IsRelaying()) return;
  const PaneRelayDevice& dev = pane->RelayDev();
  CRelayViewer::SetPtzPreset(dev.IPAddr, dev.MACAddr, FormatDeviceKey(dev.MACAddr, dev.IPAddr),
                             CVideoWnd::RelayChannel(dev), operation, text);
}

// A device's preset list (the PTZ panel's answer) goes to the peers that asked
// for it: every record of the device-messaging id, with its channel.
void CVistarelDlg::RspInvitePreset(LONG gimbroId, const std::string& answer) {
  if (gimbroId == 0) return;
  for (const DevInfo& dev : g_lstDevInfo) {
    if (dev.GimbroId != gimbroId) continue;
    const DWORD channel =
        dev.DevType == kDevTypeNvr ? static_cast<DWORD>(dev.CurNVRChannel) : Pelk_ChannelWord(dev.DevType, dev.DevName);
    Pelk_RspInvitePreset(FormatDeviceKey(m_szAdapterAddr, dev.IPAddr).c_str(), 0, static_cast<DWORD>(channel),
                         answer.c_str());
  }
}

// ---- relay patrol points ---------------------------------------------------------------

// A patrol point of a relay device asks for its video; the answer finds the
// pane that waits for the key (FindPatrolWnd).
long CVistarelDlg::InvitePatrolRelayVideo(CVideoManagerDlg*, int, const std::string& key) {
  const RelayDevice* device = FindRelayDeviceByPaneKey(key);
  if (device == nullptr) return -1;
  // An NVR channel's number is in its patrol key; any other device is named
  // as everywhere a relay video is asked for.
  const int channel = device->nType == kRelayKindNvr
                          ? PatrolRelayChannel(key)
                          : static_cast<int>(Pelk_ChannelWord(device->nType, device->DevName));
  return m_pRelayViewer->InviteVideo(device->IPAddr, device->MACAddr, FormatDeviceKey(device->MACAddr, device->IPAddr),
                                     device->nStream, channel);
}

// ---- relay channels of the device list panels ---------------------------------------

bool CVistarelDlg::SelectDropPane(QWidget* dropWnd, int* grid) {
  if (dropWnd == nullptr) return false;
  std::vector<CVideoManagerDlg*> grids{m_pVideoManagerDlg};
  if (g_bMultiScreen) {
    for (ScreenInfo* screen : m_lstScreenInfo) grids.push_back(screen->pVideoManagerDlg);
  }
  for (int g = 0; g < static_cast<int>(grids.size()); ++g) {
    if (grids[g] == nullptr) continue;
    for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
      CVideoWnd* pane = grids[g]->Pane(i);
      if (pane == nullptr || (pane != dropWnd && !pane->isAncestorOf(dropWnd))) continue;
      grids[g]->SetSelectWnd(i);
      if (grid != nullptr) *grid = g;
      return true;
    }
  }
  return false;
}

RelayPaneSlot CVistarelDlg::OperatorSlot(const RelayDevice& dev, int grid) {
  RelayPaneSlot slot;
  const RelayChannelInvite invite = MakeRelayChannelInvite(dev, MainGridShownCount(), g_bAutoSwitchStream != 0);
  slot.stream = invite.stream;
  slot.channel = invite.channel;
  if (grid >= 0) {
    const std::vector<CVideoManagerDlg*> grids = LiveGrids();  // in SelectDropPane's order
    if (grid < static_cast<int>(grids.size())) {
      slot.monitor = grids[grid]->GetMonitorNum();
      slot.pane = grids[grid]->GetSelectedIndex();
    }
    return slot;
  }
  // A double click: the main grid's pane the answer would be put into now
  // (the selected one when free, else the next free one), passing over the
  // panes that wait for another video. With none free the answer finds its
  // pane when it comes (an extension grid's).
  CVideoManagerDlg* main = m_pVideoManagerDlg;
  if (main == nullptr || !main->HasFreeWnd()) return slot;
  const int selected = main->GetSelectedIndex();
  if (main->GetShownCount() == 1) {
    slot.pane = selected;
    return slot;
  }
  std::vector<bool> busy(CVideoManagerDlg::kPaneCount);
  for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
    busy[i] = main->Pane(i)->IsBusy() || (m_pRelayHandler && m_pRelayHandler->PaneWaits(0, i));
  }
  slot.pane = gridrules::FindFreePane(busy, selected, main->GetShownCount());
  return slot;
}

void CVistarelDlg::RelayChannelAsked(const RelayDevice& dev, int grid) {
  if (m_pRelayHandler) m_pRelayHandler->OperatorAsked(dev, OperatorSlot(dev, grid));
}

void CVistarelDlg::OperatorEmptiedPane(CVideoManagerDlg* grid, int pane) {
  if (m_pRelayHandler && grid != nullptr) m_pRelayHandler->ForgetPane(grid->GetMonitorNum(), pane);
}

RemoteDevPlace CVistarelDlg::RelayPlaceOf(const RelayDevice& device) {
  for (CVideoManagerDlg* grid : LiveGrids()) {
    for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
      const CVideoWnd* pane = grid->Pane(i);
      if (pane == nullptr || !pane->IsRelaying()) continue;
      const PaneRelayDevice& shown = pane->RelayDev();
      if (std::strcmp(shown.MACAddr, device.MACAddr) == 0 && std::strcmp(shown.IPAddr, device.IPAddr) == 0 &&
          std::strcmp(shown.DevName, device.DevName) == 0) {
        return RemoteDevPlace{grid->GetMonitorNum(), i};
      }
    }
  }
  return RemoteDevPlace{};
}

void CVistarelDlg::StopSelectedPane(int grid) {
  std::vector<CVideoManagerDlg*> grids{m_pVideoManagerDlg};
  for (ScreenInfo* screen : m_lstScreenInfo) grids.push_back(screen->pVideoManagerDlg);
  if (grid < 0 || grid >= static_cast<int>(grids.size()) || grids[grid] == nullptr) return;
  CVideoManagerDlg* target = grids[grid];
  CVideoWnd* pane = target->SelectedPane();
  if (pane == nullptr) return;
  if (pane->IsRelaying()) {
    pane->CloseRelayVideo();
  } else if (pane->IsWatching()) {
    target->StopWatch(target->GetSelectedIndex(), TRUE);
  }
}

void CVistarelDlg::CloseMainGridRelay(const RelayDevice& dev) { ClosePanesShowing(dev, false, false, false); }

void CVistarelDlg::StopAllLivePanes() {
  for (CVideoManagerDlg* grid : LiveGrids()) {
    for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
      CVideoWnd* pane = grid->Pane(i);
      if (pane == nullptr) continue;
      OperatorEmptiedPane(grid, i);
      if (pane->IsRelaying()) {
        pane->CloseRelayVideo();
      } else if (pane->IsWatching()) {
        grid->StopWatch(i, TRUE);
      } else {
        continue;
      }
      QThread::msleep(5);
    }
  }
}

int CVistarelDlg::MainGridShownCount() {
  return m_pVideoManagerDlg != nullptr ? m_pVideoManagerDlg->GetShownCount() : 0;
}
