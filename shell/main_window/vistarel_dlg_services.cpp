// What the main window does for the configuration manager and the device list
// panels: it knows every module window, so selections, drops and refreshes go
// through it.
#include <cstring>

#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"
#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "core/devices/dev_info.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/user_settings.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/toolbar/video_toolbar_dlg.h"
#include "platform/language/string_table.h"
#include "records/recording/rec_state_report.h"
#include "records/search/search_rec_dlg.h"
#include "relay/login/vss_info.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "settings/hosts/dlg_remote_config.h"
#include "settings/hosts/setting_long_dlg.h"
#include "settings/maintenance/setting_maint_dlg.h"
#include "settings/record/setting_record_dlg.h"
#include "settings/users/setting_user_info_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/config_manager/user_list_dlg.h"
#include "shell/device_tree/dev_tree.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/devices/live_controls.h"
#include "shell/main_window/module_rights.h"
#include "shell/main_window/view_state.h"
#include "shell/main_window/vistarel_dlg.h"

void CVistarelDlg::ShowResMsg(const CStringW& text, int type) {
  if (m_pResMsgDlg != nullptr) m_pResMsgDlg->ShowMsg(text, type);
}

// ---- configuration manager ----------------------------------------------------

void CVistarelDlg::ShowCfgPage(int code) {
  // Nothing happens before the configuration manager exists, not even the page code being stored
  // in g_nCfgPage.
  if (m_pCfgManagerDlg == nullptr) return;
  // The page code is stored globally before the page is shown, because OnDevSelected and
  // ShowVssInfo switch on g_nCfgPage to decide which page receives a selected device.
  g_nCfgPage = code;
  // On an extension monitor the window keeps the monitor rectangle it was placed on, so only the
  // window inside the main window is laid out again in the configuration-manager rectangle.
  if (!m_pCfgManagerDlg->IsOnExtScreen()) {
    const RECT rect = m_layout.ConfigManager();
    m_pCfgManagerDlg->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  }
  m_pCfgManagerDlg->ShowCfgPage(code);
  m_pCfgManagerDlg->show();
}

void CVistarelDlg::RefreshUserList() {
  // Either the configuration manager or its user list panel may still be missing, and then nothing
  // is refreshed.
  if (m_pCfgManagerDlg != nullptr && m_pCfgManagerDlg->GetUserListDlg() != nullptr) {
    m_pCfgManagerDlg->GetUserListDlg()->RefreshUserList();
  }
}

void CVistarelDlg::RefreshRoleList() {
  if (m_pCfgManagerDlg != nullptr && m_pCfgManagerDlg->GetUserListDlg() != nullptr) {
    m_pCfgManagerDlg->GetUserListDlg()->RefreshRoleList();
  }
}

void CVistarelDlg::ShowUserInfo(UserInfo* user) {
  if (m_pCfgManagerDlg != nullptr) m_pCfgManagerDlg->GetUserInfoDlg()->DisplayUserInfo(user);
}

void CVistarelDlg::ShowGroupInfo(GroupInfo* group) {
  if (m_pCfgManagerDlg != nullptr) m_pCfgManagerDlg->GetUserInfoDlg()->DisplayGroupInfo(group);
}

void CVistarelDlg::ShowRoleInfo(RoleInfo* role) {
  if (m_pCfgManagerDlg != nullptr) m_pCfgManagerDlg->GetUserInfoDlg()->DisplayRoleInfo(role);
}

void CVistarelDlg::ShowRecSchemeTree() {
  if (m_pCfgDevListDlg != nullptr) m_pCfgDevListDlg->ShowRecSchemeTree();
}

// The flag is kept in m_bAllRecord and mirrored on the toolbar's record-all button, so both always
// hold the same value.
void CVistarelDlg::SetAllRecording(int allRecording) {
  m_bAllRecord = allRecording;
  if (m_pVideoToolbarDlg != nullptr) m_pVideoToolbarDlg->SetRecordAllButton(allRecording);
}

// A recording that the record-scheme page stopped: reported as the recording
// thread reports its own (relay peers, then the device images and a shown page
// through WM_RECORD_STATE_CHANGED).
void CVistarelDlg::ReportRecordState(const DevInfo& dev, int state) {
  // This window's handle is passed as the receiver, so the state change comes back here as
  // WM_RECORD_STATE_CHANGED, as a change reported by the recording thread would.
  ReportDeviceRecordState(m_szAdapterAddr, dev, state, GetSafeHwnd());
}

// ---- device list panels --------------------------------------------------------

// The device list panels: the main window's, the configuration manager's, the
// alarm search's, the record search's and the e-map's (those that exist).
std::vector<CDeviceListDlg*> CVistarelDlg::DevicePanels() const {
  // The order is main window, configuration manager, alarm search, e-map. Null pointers are
  // skipped, so the vector holds zero to four panels, and callers never see a null entry.
  std::vector<CDeviceListDlg*> panels;
  for (CDeviceListDlg* panel :
       {m_pDeviceListDlg, m_pCfgDevListDlg, m_pSearchAlarmDlg ? m_pSearchAlarmDlg->m_pDevListDlg : nullptr,
        m_pMapManagerDlg ? m_pMapManagerDlg->m_pDevListDlg : nullptr}) {
    if (panel != nullptr) panels.push_back(panel);
  }
  return panels;
}

void CVistarelDlg::UpdateDevItem(const CString& devName) {
  // The panels rebuild a multi-channel device's item (found by its DevId) with
  // its channels; any other item only takes its new image.
  CString devId;
  // Only a device of type 0 or an NVR gets a DevId. The first one whose name matches wins. A
  // matching device of any other type leaves devId empty.
  for (const DevInfo& dev : g_lstDevInfo) {
    if (devName == dev.DevName && (dev.DevType == 0 || dev.DevType == kDevTypeNvr)) {
      devId = dev.DevId;
      break;
    }
  }
  for (CDeviceListDlg* panel : DevicePanels()) {
    // With an empty devId no item is rebuilt. Each panel still refreshes its images, so a renamed
    // or changed single device still shows its new state.
    if (!devId.empty()) panel->UpdateDevItem(devId);
    panel->UpdateDevIcons();
  }
}

void CVistarelDlg::UpdateDevIcons() {
  // Both the local device images and the relay (VSS) images are refreshed in every panel.
  for (CDeviceListDlg* panel : DevicePanels()) {
    panel->UpdateDevIcons();
    panel->UpdateVssIcons();
  }
}

void CVistarelDlg::RefreshDevList() {
  for (CDeviceListDlg* panel : DevicePanels()) {
    // A cloud login's devices are not edited here: the configuration manager's tree stays.
    if (panel == m_pCfgDevListDlg && g_nLoginType != 0) continue;
    panel->RefreshDevTree();
  }
}

void CVistarelDlg::ShowDevInfo(DevGroupInfo* group) {
  if (m_pCfgManagerDlg != nullptr && group != nullptr) m_pCfgManagerDlg->GetDevInfoDlg()->DisplayGroupInfo(group);
}

void CVistarelDlg::ClearDevInfo() {
  if (m_pCfgManagerDlg != nullptr) m_pCfgManagerDlg->GetDevInfoDlg()->ClearDevInfo();
}

void CVistarelDlg::ShowVssInfo(const CString& serverName) {
  // The server details appear only while the configuration manager is the current module or sits
  // on an extension monitor, and only on page 0. On any other page the selection is ignored.
  if ((g_nCurModule == kModuleCfg || IsOnExtScreen(kModuleCfg)) && m_pCfgManagerDlg != nullptr && g_nCfgPage == 0)
    m_pCfgManagerDlg->GetDevInfoDlg()->DisplayVssInfo(serverName);
}

// The controls exist once the device tree's timer ran CDevTree::Init, which
// also registers every record of the list: until then a new record waits for it.
DevControls CVistarelDlg::GetDevControls() { return DevControls{g_pGimbroCtrl, g_pGimbroEvents, g_pStrevaCtrl}; }

void CVistarelDlg::OnDevSelected(DevInfo* dev) {
  if (dev == nullptr) return;
  if ((g_nCurModule == kModuleCfg || IsOnExtScreen(kModuleCfg)) && m_pCfgManagerDlg != nullptr) {
    // Only pages 0, 3, 4 and 5 react to a device. For example, page 4 gets the device for
    // maintenance and page 1 ignores it.
    switch (g_nCfgPage) {
      case 0: m_pCfgManagerDlg->GetDevInfoDlg()->DisplayDevInfo(dev); break;
      case 3: m_pCfgManagerDlg->GetRemoteConfigDlg()->ShowRemoteConfig(dev); break;
      case 4: m_pCfgManagerDlg->GetMaintDlg()->DisplayDevInfo(dev); break;
      case 5: m_pCfgManagerDlg->GetLongDlg()->ChangeCmdObj(dev); break;
      default: break;
    }
  }
  // The checks are independent, so one selection can reach the configuration, record search and
  // alarm search modules at once when some of them are on extension monitors.
  if ((g_nCurModule == kModuleRecord || IsOnExtScreen(kModuleRecord)) && m_pSearchRecDlg != nullptr) {
    m_pSearchRecDlg->SetSearchDevInfo(dev);
  }
  if ((g_nCurModule == kModuleAlarm || IsOnExtScreen(kModuleAlarm)) && m_pSearchAlarmDlg != nullptr) {
    m_pSearchAlarmDlg->SetLocalDevice(dev);
  }
  // Pane selection only applies to the main grid, and only while live view is the current module.
  if (g_nCurModule != kModuleLive || m_pVideoManagerDlg == nullptr) return;
  for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
    CVideoWnd* pane = m_pVideoManagerDlg->Pane(i);
    // The first pane already watching a device with exactly the same DevName becomes the selected
    // pane, and the method stops there.
    if (pane != nullptr && pane->IsWatching() && strcmp(pane->WatchedDev().DevName, dev->DevName) == 0) {
      m_pVideoManagerDlg->SetSelectWnd(i);
      return;
    }
  }
  // No pane shows the device: the current selection frame is erased so no pane looks tied to the
  // selection.
  if (CVideoWnd* selected = m_pVideoManagerDlg->SelectedPane()) selected->DrawSelectFrame(FALSE);
}

void CVistarelDlg::OnVssChannelSelected(RelayDevice* channel) {
  if (channel == nullptr) return;
  if ((g_nCurModule == kModuleRecord || IsOnExtScreen(kModuleRecord)) && m_pSearchRecDlg != nullptr) {
    m_pSearchRecDlg->SearchVssRecByDate(channel);
  }
  if ((g_nCurModule == kModuleAlarm || IsOnExtScreen(kModuleAlarm)) && m_pSearchAlarmDlg != nullptr) {
    m_pSearchAlarmDlg->SetRemoteDevice(channel);
  }
  if (g_nCurModule != kModuleLive || m_pVideoManagerDlg == nullptr) return;
  // Only channel types 2 and 4 are searched for in the panes. Any other type goes straight to
  // erasing the selection frame.
  if (channel->nType == 2 || channel->nType == 4) {
    for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
      CVideoWnd* pane = m_pVideoManagerDlg->Pane(i);
      if (pane == nullptr || !pane->IsRelaying()) continue;
      const PaneRelayDevice& shown = pane->RelayDev();
      // A relayed pane matches only when both the device name and the MAC address are equal, since
      // names alone may repeat across relay servers.
      if (strcmp(shown.DevName, channel->DevName) == 0 && strcmp(shown.MACAddr, channel->MACAddr) == 0) {
        m_pVideoManagerDlg->SetSelectWnd(i);
        return;
      }
    }
  }
  if (CVideoWnd* selected = m_pVideoManagerDlg->SelectedPane()) selected->DrawSelectFrame(FALSE);
}

void CVistarelDlg::OnRecSchemeSelected(RecSchemeInfo* scheme) {
  if (m_pCfgManagerDlg != nullptr && scheme != nullptr) m_pCfgManagerDlg->GetRecordDlg()->ShowSchemeInfo(scheme);
}

void CVistarelDlg::DropDevOnVideoWnd(QWidget* dropWnd, DevInfo* dev) {
  if (dropWnd == nullptr || dev == nullptr) return;
  for (CVideoManagerDlg* grid : LiveGrids()) {
    for (int i = 0; i < CVideoManagerDlg::kPaneCount; ++i) {
      CVideoWnd* pane = grid->Pane(i);
      if (pane == nullptr) continue;
      const QWidget* parent = dropWnd->parentWidget();
      const QWidget* grandparent = parent != nullptr ? parent->parentWidget() : nullptr;
      // The drop target may be the pane itself, its child or its grandchild. The first pane of any
      // grid that matches takes the device. A drop outside every pane does nothing.
      if (dropWnd != pane && grandparent != pane && parent != pane) continue;
      grid->AddWatch(i, dev, TRUE, FALSE, -1, 0, FALSE, TRUE);
      return;
    }
  }
}

void CVistarelDlg::OpenDevInFreeWnd(DevInfo* dev) {
  if (dev == nullptr) return;
  CVideoManagerDlg* grid = m_pVideoManagerDlg;
  // With several monitors, the extension grid whose window is active wins. Otherwise the device
  // goes to the main grid's selected pane.
  if (g_bMultiScreen) {
    for (ScreenInfo* screen : m_lstScreenInfo) {
      if (screen->pVideoManagerDlg != nullptr && screen->pVideoManagerDlg->isActiveWindow()) {
        grid = screen->pVideoManagerDlg;
        break;
      }
    }
  }
  if (grid != nullptr) grid->AddWatch(grid->GetSelectedIndex(), dev, TRUE, TRUE, -1, 0, FALSE, TRUE);
}

void CVistarelDlg::DropDevOnTVWall(int x, int y, DevInfo* dev) {
  if (m_pTVWallManager == nullptr || dev == nullptr) return;
  // An offline device is refused with a type-2 message before the wall sees it. Only online
  // devices are bound to a decoder.
  if (!dev->nOnline) {
    ShowResMsg(LoadStringW(821).toStdWString(), 2);
    return;
  }
  m_pTVWallManager->BindDecoder(x, y, dev);
}

void CVistarelDlg::DropChannelOnTVWall(int x, int y, DevInfo* dev) {
  if (m_pTVWallManager == nullptr || dev == nullptr) return;
  // Same online check as for devices: an offline channel is never streamed to the wall.
  if (!dev->nOnline) {
    ShowResMsg(LoadStringW(821).toStdWString(), 2);
    return;
  }
  m_pTVWallManager->DecodeStreaming(x, y, dev);
}

void CVistarelDlg::DropDevOnMap(int x, int y, DevInfo* dev) {
  if (m_pMapManagerDlg != nullptr && m_pMapManagerDlg->m_pMapDlg != nullptr && dev != nullptr) {
    m_pMapManagerDlg->m_pMapDlg->AddDevicePoint(x, y, dev);
  }
}

// This counts the same grids, in the same order, that AddWatchInGrid indexes.
int CVistarelDlg::GetLiveGridCount() { return static_cast<int>(LiveGrids().size()); }

int CVistarelDlg::AddWatchInGrid(int grid, int pane, DevInfo* dev) {
  const std::vector<CVideoManagerDlg*> grids = LiveGrids();
  // The grid index is checked against LiveGrids before any call. For example, with two grids, grid
  // 2 returns kRangeError and no grid is touched.
  if (grid < 0 || grid >= static_cast<int>(grids.size())) return CVideoManagerDlg::kRangeError;
  return grids[grid]->AddWatch(pane, dev, TRUE, FALSE, -1, 0, TRUE, TRUE);
}

bool CVistarelDlg::IsRecordSearchOnExtScreen() { return IsOnExtScreen(kModuleRecord); }

void CVistarelDlg::SetSearchDevInfo(DevInfo* dev) {
  if (m_pSearchRecDlg != nullptr) m_pSearchRecDlg->SetSearchDevInfo(dev);
}

std::vector<MapEntry> CVistarelDlg::GetMapList() {
  std::vector<MapEntry> maps;
  if (m_pMapManagerDlg == nullptr || m_pMapManagerDlg->m_pMapDlg == nullptr) return maps;
  // Each map becomes its name and its parent name as std::string. With no map dialog the list is
  // empty.
  for (const MapInfo& map : m_pMapManagerDlg->m_pMapDlg->Store().Maps())
    maps.push_back({std::string(FieldText(map.szName)), std::string(FieldText(map.szParent))});
  return maps;
}

CString CVistarelDlg::GetShownMapName() {
  // With no map dialog the result is an empty name, the same as when no map is shown.
  if (m_pMapManagerDlg == nullptr || m_pMapManagerDlg->m_pMapDlg == nullptr) return {};
  return m_pMapManagerDlg->m_pMapDlg->CurrentMap();
}

void CVistarelDlg::ShowMap(const CString& mapName) {
  if (m_pMapManagerDlg != nullptr && m_pMapManagerDlg->m_pMapDlg != nullptr) {
    m_pMapManagerDlg->m_pMapDlg->ShowMap(mapName.c_str());
  }
}

std::vector<CString> CVistarelDlg::GetMapsHoldingDevice(const CString& devName) {
  std::vector<CString> maps;
  if (m_pMapManagerDlg == nullptr || m_pMapManagerDlg->m_pMapDlg == nullptr) return maps;
  for (const MapDevInfo& point : m_pMapManagerDlg->m_pMapDlg->Store().Points()) {
    // Points are not merged, so a map holding two points of the same device is listed twice.
    if (FieldText(point.szDevName) == devName) maps.emplace_back(FieldText(point.szMapName));
  }
  return maps;
}
