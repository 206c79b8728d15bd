// The main window: the one table of every store and list that names a device
// record (dev_references.h). A device changed on the device page (a new name
// is a new DevId) is followed in each; a deleted record is forgotten where
// the removal's clean-up (dev_delete.h) does not already take it out.
//
// What names a device, and how it is kept:
//   record schemes ("RecInfo.xml")       followed and saved; a deleted record leaves its schemes
//   the live panes, "Recover.xml"         the panes wait for the new record; the remembered panes follow;
//                                        a deleted record's panes stop and are no longer remembered
//   alarm linkage window, map pop-up      closed by the change (host.stopWatch), opened again by the user
//   grid and decoder patrols ("PatrolInfo.xml")  followed by the patrol page, saved; a plan is the
//                                        user's: the point of a deleted device stays, and shows nothing
//   broadcast list ("BroadcastInfo.xml") followed in the page and the file; a deleted record leaves it
//   TV wall ("TVWall.xml") and the decoders' play lists  the monitors follow, the decoder is sent the list anew;
//                                        a delete unbinds first (host.unbindDevice)
//   e-map points ("MapData\\MapDevInfo.dll")  the point follows; a delete takes it off (host.removeMapPoint)
//   alarm linkage settings               stored in the record itself (DevInfo.xml): the Modify carries them
//                                        to the new record (KeepUnshownFields)
//   the relay's served list              built from the device list: the peers are told the list changed
//                                        (Pelk_NotifyUpdateDeviceList after the Modify)
//   "RemoteDevInfo.xml"                  names the devices of other peers' relay servers, never a record here
//   user rights ("UserInfo.xml")         rights are given per role, for every device: no device is named
// History keeps the old name: the alarm logs and the record files already written.
#include <string>

#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/emap/map_store.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "core/config_xml.h"
#include "core/fixed_text.h"
#include "core/module_path.h"
#include "core/rec_scheme_store.h"
#include "core/sur_status_store.h"
#include "live/audio/broadcast_dlg.h"
#include "live/audio/broadcast_info.h"
#include "live/grid/video_manager_dlg.h"
#include "live/patrol/config_patrol_dlg.h"
#include "settings/local/sys_setting_dlg.h"
#include "shell/vistarel_dlg.h"

namespace {

std::string Unless(bool written, const char* configFile) {
  return written ? std::string() : ConfigFilePath(configFile);
}

}  // namespace

DevReferences CVistarelDlg::DeviceReferences() {
  DevReferences table;
  table.push_back({"RecInfo.xml",
                   [](const DevKeyChange& change, const std::vector<DevRecordChange>&) {
                     if (FollowKeyInRecSchemes(change) == 0) return std::string();
                     return Unless(SaveRecInfo(), "RecInfo.xml");
                   },
                   [](const DevInfo& gone) {
                     if (ForgetInRecSchemes(gone.DevId, gone.DevName) == 0) return std::string();
                     return Unless(SaveRecInfo(), "RecInfo.xml");
                   }});
  table.push_back({"Recover.xml",
                   [this](const DevKeyChange& change, const std::vector<DevRecordChange>& records) {
                     // A pane waits for the record that takes its record's place;
                     // an NVR channel's pane for the channel under the new DevId.
                     for (const DevRecordChange& record : records) {
                       DevInfo after;
                       const auto [devId, devName] =
                           change.Follow(FixedTextView(record.before.DevId), FixedTextView(record.before.DevName));
                       CopyFixedText(after.DevId, devId.c_str());
                       CopyFixedText(after.DevName, devName.c_str());
                       for (CVideoManagerDlg* grid : LiveGrids()) grid->WaitForChanged(record.before, after);
                     }
                     if (FollowKeyInSurStatus(change) == 0) return std::string();
                     return Unless(SaveRecoverInfo(), "Recover.xml");
                   },
                   [](const DevInfo& gone) {
                     if (ForgetInSurStatus(gone.DevId, gone.DevName) == 0) return std::string();
                     return Unless(SaveRecoverInfo(), "Recover.xml");
                   }});
  table.push_back({"PatrolInfo.xml",
                   [this](const DevKeyChange&, const std::vector<DevRecordChange>& records) {
                     CConfigPatrol* patrols = m_pSysSettingDlg != nullptr ? m_pSysSettingDlg->PatrolPage() : nullptr;
                     bool written = true;
                     for (const DevRecordChange& record : records) {
                       if (patrols != nullptr && record.after != nullptr)
                         written = patrols->RenameDevice(record.before, *record.after) && written;
                     }
                     return Unless(written, "PatrolInfo.xml");
                   },
                   nullptr});
  table.push_back({"BroadcastInfo.xml",
                   [this](const DevKeyChange& change, const std::vector<DevRecordChange>&) {
                     if (m_pSysSettingDlg != nullptr && m_pSysSettingDlg->BroadcastPage() != nullptr)
                       m_pSysSettingDlg->BroadcastPage()->FollowKey(change);
                     return Unless(FollowKeyInBroadcastInfo(change) >= 0, "BroadcastInfo.xml");
                   },
                   [](const DevInfo& gone) {
                     return Unless(ForgetInBroadcastInfo(gone.DevId, gone.DevName) >= 0, "BroadcastInfo.xml");
                   }});
  // The wall's monitors after the patrols: a decoder's patrol that shows the
  // device is sent anew from the plans.
  table.push_back({"TVWall.xml",
                   [this](const DevKeyChange&, const std::vector<DevRecordChange>& records) {
                     for (const DevRecordChange& record : records) {
                       if (m_pTVWallManager != nullptr && record.after != nullptr)
                         m_pTVWallManager->FollowChangedDevice(record.before.DevName, record.after);
                     }
                     return std::string();
                   },
                   nullptr});
  table.push_back({"MapDevInfo.dll",
                   [this](const DevKeyChange&, const std::vector<DevRecordChange>& records) {
                     CMapDlg* map = m_pMapManagerDlg != nullptr ? m_pMapManagerDlg->m_pMapDlg : nullptr;
                     // Without the map window its files follow by themselves.
                     CMapStore files;
                     bool renamed = false;
                     if (map == nullptr) files.Load(GetModuleDir());
                     for (const DevRecordChange& record : records) {
                       if (record.after == nullptr) continue;
                       if (map != nullptr) {
                         map->RenameDevicePoint(record.before.DevName, record.after->DevName);
                       } else {
                         renamed = files.RenamePoint(FixedTextView(record.before.DevName),
                                                     FixedTextView(record.after->DevName)) || renamed;
                       }
                     }
                     if (!renamed) return std::string();
                     const std::vector<std::string> failed = files.Save(GetModuleDir());
                     return failed.empty() ? std::string() : failed.front();
                   },
                   nullptr});
  return table;
}
