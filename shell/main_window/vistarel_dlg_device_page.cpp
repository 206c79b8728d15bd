// The main window and the device page: what the other windows do when a
// device record is removed (deleted, changed, or gone from the cloud
// account), the windows behind the table of stores that name a device
// (device_references.h), the TV wall's answers about decoders, and the relay
// panes of a removed relay server.
#include <cstring>
#include <memory>

#include "alarm_map_wall/alarm/alm_act_dlg.h"
#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "core/logs/client_log.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/patrol/config_patrol_dlg.h"
#include "records/search/search_rec_dlg.h"
#include "relay/login/vss_info.h"
#include "settings/devices/dev_delete.h"
#include "settings/local/sys_setting_dlg.h"
#include "settings/maintenance/setting_maint_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/devices/device_references.h"
#include "shell/main_window/vistarel_dlg.h"

// Each hook below captures this, so the host and every copy of its hooks must not outlive the main
// window. The hooks let the device removal code reach the TV wall, the grids, the alarm and map
// panes, the replay, maintenance and map windows.
DevRemovalHost CVistarelDlg::RemovalHost() {
  DevRemovalHost host;
  // unbindDevice and stopWatch capture this same pointer. Every use they note lands in the one
  // StoppedUses list that host.stopped carries back to the caller.
  const std::shared_ptr<StoppedUses> stopped = host.stopped;
  host.unbindDevice = [this, stopped](const char* devId) {
    if (m_pTVWallManager == nullptr) return;
    // Without a TV wall manager the hook returns at once and notes nothing. Otherwise each decoder
    // the wall stopped for this device is logged if needed and noted once.
    for (const CTVWallBoard::DecoderStop& stop : m_pTVWallManager->UnbindDevice(devId)) {
      if (!stop.told) {
        WriteLog(3, "CVistarelDlg::UnbindDevice(): decoder %s could not be told that %s was removed",
                 stop.decoder.c_str(), devId);
      }
      // A decoder that was not told gets the still-shows text whether or not it was on patrol. A
      // told decoder gets the patrol text when it was patrolling, else the plain decoder text.
      const UINT text = !stop.told ? kMsgDecoderStillShows : stop.patrol ? kMsgStoppedPatrol : kMsgStoppedDecoder;
      NoteStoppedUse(*stopped, text, stop.camera, stop.decoder);
    }
  };
  host.listChanged = [this] { RefreshDevList(); };
  // The grids go first, through OnStopWatch with the caller's flag. Then the alarm linkage pane
  // and the map's video pop-up are checked, and a stop is noted only for those two.
  host.stopWatch = [this, stopped](DevInfo& dev, int flag) {
    OnStopWatch(&dev, flag);
    // The alarm linkage window's pane and the map's video pop-up show it too.
    auto shows = [&dev](const CVideoWnd* pane) {
      // A pane counts only while it is watching, and it is matched by exact device name, so a
      // record of the same name is enough.
      return pane != nullptr && pane->IsWatching() && std::strcmp(pane->WatchedDev().DevName, dev.DevName) == 0;
    };
    CVideoWnd* alarmPane = m_pAlmActDlg != nullptr ? m_pAlmActDlg->Pane() : nullptr;
    if (shows(alarmPane)) {
      alarmPane->StopWatch(TRUE);
      NoteStoppedUse(*stopped, kMsgStoppedAlarmVideo, dev.DevName);
    }
    // The map's video pop-up is reached only when both the map manager and its map window exist;
    // otherwise it is treated as absent.
    CMapVideodlg* mapVideo = m_pMapManagerDlg != nullptr && m_pMapManagerDlg->m_pMapDlg != nullptr
                                 ? m_pMapManagerDlg->m_pMapDlg->VideoDlg()
                                 : nullptr;
    if (mapVideo != nullptr && shows(mapVideo->Pane())) {
      mapVideo->OnClose();
      NoteStoppedUse(*stopped, kMsgStoppedMapVideo, dev.DevName);
    }
  };
  // Returns false when there is no search window. The second argument is true only for a deletion,
  // not for a change or a cloud removal.
  host.stopReplays = [this](const DevInfo& dev, DevRemoval kind) {
    return m_pSearchRecDlg != nullptr && m_pSearchRecDlg->ForgetDevice(dev, kind == DevRemoval::kDelete);
  };
  host.recordingEnded = [this](const DevInfo& dev) { ReportRecordState(dev, 3); };
  host.removeFromMaintenance = [this](const DevInfo& dev) {
    if (m_pCfgManagerDlg != nullptr && m_pCfgManagerDlg->GetMaintDlg() != nullptr)
      m_pCfgManagerDlg->GetMaintDlg()->RemoveDevice(dev);
  };
  host.removeMapPoint = [this](const char* devName) {
    if (m_pMapManagerDlg != nullptr && m_pMapManagerDlg->m_pMapDlg != nullptr)
      m_pMapManagerDlg->m_pMapDlg->RemoveDevicePoint(devName);
  };
  // The window hooks are lambdas that read the member pointers each time they are called, so the
  // table sees windows made or closed after this point.
  host.references = DeviceReferences();
  host.localMac = m_szAdapterAddr;
  return host;
}

DevReferences CVistarelDlg::DeviceReferences() {
  DeviceReferenceWindows windows;
  windows.liveGrids = [this] { return LiveGrids(); };
  windows.patrolPage = [this] { return m_pSysSettingDlg != nullptr ? m_pSysSettingDlg->PatrolPage() : nullptr; };
  windows.broadcastPage = [this] { return m_pSysSettingDlg != nullptr ? m_pSysSettingDlg->BroadcastPage() : nullptr; };
  windows.tvWall = [this] { return m_pTVWallManager; };
  windows.map = [this] { return m_pMapManagerDlg != nullptr ? m_pMapManagerDlg->m_pMapDlg : nullptr; };
  return DeviceReferenceTable(windows);
}

// Returns FALSE without asking anyone when the TV wall manager has not been made.
BOOL CVistarelDlg::UnbindDecoder(const DevInfo& decoder, BOOL reset) {
  if (m_pTVWallManager == nullptr) return FALSE;
  DevInfo asked = decoder;  // the wall finds its monitor by the decoder's name
  return m_pTVWallManager->UnbindDecoder(&asked, reset);
}

// Builds a whole removal host, reference table included, on each call, and then uses only its
// unbindDevice hook.
void CVistarelDlg::UnbindDevice(const char* devId) { RemovalHost().unbindDevice(devId); }

// Closes the panes that show this relay device with all three options of ClosePanesShowing turned
// off.
void CVistarelDlg::ResetRelayPanes(const RelayDevice& device) { ClosePanesShowing(device, false, false, false); }
