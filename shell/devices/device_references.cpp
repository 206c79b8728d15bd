#include "shell/devices/device_references.h"

#include <algorithm>
#include <string>

#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_store.h"
#include "alarm_map_wall/tvwall/tv_wall_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_file.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "core/config_files/config_xml.h"
#include "core/program/module_path.h"
#include "core/stores/rec_scheme_store.h"
#include "core/stores/sur_status_store.h"
#include "core/text/fixed_text.h"
#include "live/audio/broadcast_dlg.h"
#include "live/audio/broadcast_info.h"
#include "live/grid/video_manager_dlg.h"
#include "live/patrol/config_patrol_dlg.h"
#include "live/patrol/patrol_info.h"
#include "platform/files/file_api.h"

namespace {

// "" when the file was written, else its path.
std::string PathUnlessWritten(bool written, const char* configFile) {
  return written ? std::string() : ConfigFilePath(configFile);
}

template <class Window>
Window* Ask(const std::function<Window*()>& window) {
  return window ? window() : nullptr;
}

// The record schemes: followed and saved; a deleted record leaves its schemes.
DevReference RecordSchemesReference() {
  return {"RecInfo.xml",
          [](const DevKeyChange& change, const std::vector<DevRecordChange>&) {
            if (FollowKeyInRecSchemes(change) == 0) return std::string();
            return PathUnlessWritten(SaveRecInfo(), "RecInfo.xml");
          },
          [](const DevInfo& gone) {
            if (ForgetInRecSchemes(gone.DevId, gone.DevName) == 0) return std::string();
            return PathUnlessWritten(SaveRecInfo(), "RecInfo.xml");
          },
          [] {
            if (ForgetUnlistedInRecSchemes() == 0) return std::string();
            return PathUnlessWritten(SaveRecInfo(), "RecInfo.xml");
          }};
}

// The live panes and the panes remembered in "Recover.xml".
DevReference PanesReference(const DeviceReferenceWindows& windows) {
  return {"Recover.xml",
          [windows](const DevKeyChange& change, const std::vector<DevRecordChange>& records) {
            const std::vector<CVideoManagerDlg*> grids =
                windows.liveGrids ? windows.liveGrids() : std::vector<CVideoManagerDlg*>();
            // A pane waits for the record that takes its record's place;
            // an NVR channel's pane for the channel under the new DevId.
            for (const DevRecordChange& record : records) {
              DevInfo after;
              const auto [devId, devName] =
                  change.Follow(FixedTextView(record.before.DevId), FixedTextView(record.before.DevName));
              CopyFixedText(after.DevId, devId.c_str());
              CopyFixedText(after.DevName, devName.c_str());
              for (CVideoManagerDlg* grid : grids) grid->WaitForChanged(record.before, after);
            }
            if (FollowKeyInSurStatus(change) == 0) return std::string();
            return PathUnlessWritten(SaveRecoverInfo(), "Recover.xml");
          },
          [](const DevInfo& gone) {
            if (ForgetInSurStatus(gone.DevId, gone.DevName) == 0) return std::string();
            return PathUnlessWritten(SaveRecoverInfo(), "Recover.xml");
          },
          [windows] {
            // The remembered panes of devices the list holds are
            // shown (none was while the list was unread), the others forgotten.
            const int forgotten = ForgetUnlistedInSurStatus();
            if (windows.liveGrids) {
              for (CVideoManagerDlg* grid : windows.liveGrids()) grid->ShowRememberedPanesOfNewList();
            }
            if (forgotten == 0) return std::string();
            return PathUnlessWritten(SaveRecoverInfo(), "Recover.xml");
          }};
}

// The grid and decoder patrols: the patrol page's plans, else "PatrolInfo.xml".
DevReference PatrolsReference(const DeviceReferenceWindows& windows) {
  // The plans forget what is gone at once (a deleted device, a stream or
  // channel gone in a change), so that no later device of its name takes its
  // place; the running patrols too.
  const auto forgetInPatrols = [windows] {
    if (windows.liveGrids) {
      for (CVideoManagerDlg* grid : windows.liveGrids()) grid->ForgetGonePatrolPoints();
    }
    if (CConfigPatrol* patrols = Ask(windows.patrolPage)) return patrols->ForgetGoneDevices();
    if (!fileapi::Exists(ConfigFilePath("PatrolInfo.xml"))) return true;
    // Read, the plans forget the devices that are not there.
    std::vector<PatrolPlan> plans;
    LoadPatrolInfo(plans);
    return std::none_of(plans.begin(), plans.end(), [](const PatrolPlan& p) { return p.unsaved; });
  };
  return {"PatrolInfo.xml",
          [windows, forgetInPatrols](const DevKeyChange&, const std::vector<DevRecordChange>& records) {
            bool written = true;
            bool went = false;
            if (CConfigPatrol* patrols = Ask(windows.patrolPage)) {
              for (const DevRecordChange& record : records) {
                if (record.after != nullptr) written = patrols->RenameDevice(record.before, *record.after) && written;
                went = went || record.after == nullptr;
              }
              if (went) written = forgetInPatrols() && written;
            } else if (fileapi::Exists(ConfigFilePath("PatrolInfo.xml"))) {
              // Read, the plans follow the names the devices have now
              // and forget what went.
              written = forgetInPatrols();
            }
            return PathUnlessWritten(written, "PatrolInfo.xml");
          },
          [forgetInPatrols](const DevInfo&) { return PathUnlessWritten(forgetInPatrols(), "PatrolInfo.xml"); },
          [forgetInPatrols] { return PathUnlessWritten(forgetInPatrols(), "PatrolInfo.xml"); }};
}

// The broadcast list: the broadcast page's and "BroadcastInfo.xml".
DevReference BroadcastListReference(const DeviceReferenceWindows& windows) {
  return {"BroadcastInfo.xml",
          [windows](const DevKeyChange& change, const std::vector<DevRecordChange>&) {
            if (CDlgBroadcast* page = Ask(windows.broadcastPage)) page->FollowKey(change);
            return PathUnlessWritten(FollowKeyInBroadcastInfo(change) >= 0, "BroadcastInfo.xml");
          },
          [windows](const DevInfo& gone) {
            if (CDlgBroadcast* page = Ask(windows.broadcastPage)) page->ForgetDevice(gone.DevId, gone.DevName);
            return PathUnlessWritten(ForgetInBroadcastInfo(gone.DevId, gone.DevName) >= 0, "BroadcastInfo.xml");
          },
          [windows] {
            if (CDlgBroadcast* page = Ask(windows.broadcastPage)) page->ForgetUnlistedDevices();
            return PathUnlessWritten(ForgetUnlistedInBroadcastInfo() >= 0, "BroadcastInfo.xml");
          }};
}

// The TV wall's monitors: the wall window's, else "TVWall.xml". A deleted
// record's monitor forgets it before the removal (host.unbindDevice,
// dev_delete.h): no step of its own here.
DevReference TVWallReference(const DeviceReferenceWindows& windows) {
  return {"TVWall.xml",
          [windows](const DevKeyChange&, const std::vector<DevRecordChange>& records) {
            if (CTVWallManager* wall = Ask(windows.tvWall)) {
              for (const DevRecordChange& record : records) {
                if (record.after != nullptr) wall->FollowChangedDevice(record.before.DevName, record.after);
              }
              return std::string();
            }
            // Read, the monitors follow the names the devices have now.
            if (!fileapi::Exists(TVWallFilePath())) return std::string();
            TVWallFileContent content;
            LoadTVWallFile(TVWallFilePath(), content);
            return content.renamedUnsaved ? TVWallFilePath() : std::string();
          },
          nullptr,
          [windows] {
            if (!fileapi::Exists(TVWallFilePath())) return std::string();
            // Read, the monitors forget the cameras and decoders the
            // list does not hold; the wall shows the file so.
            TVWallFileContent content;
            LoadTVWallFile(TVWallFilePath(), content);
            if (CTVWallManager* wall = Ask(windows.tvWall); wall != nullptr && wall->GetCanvas() != nullptr) {
              wall->GetCanvas()->LoadTVWall();
              wall->GetCanvas()->update();
            }
            return content.renamedUnsaved ? TVWallFilePath() : std::string();
          }};
}

// The e-map points: the map window's, else the files of "MapData".
DevReference MapPointsReference(const DeviceReferenceWindows& windows) {
  return {"MapDevInfo.dll",
          [windows](const DevKeyChange&, const std::vector<DevRecordChange>& records) {
            if (CMapDlg* map = Ask(windows.map)) {
              for (const DevRecordChange& record : records) {
                if (record.after != nullptr) map->RenameDevicePoint(record.before.DevName, record.after->DevName);
              }
              return std::string();
            }
            // Read, the points follow the names the devices have now.
            CMapStore files;
            const std::vector<std::string> failed = files.Load(GetModuleDir());
            return failed.empty() ? std::string() : failed.front();
          },
          [windows](const DevInfo& gone) {
            if (CMapDlg* map = Ask(windows.map)) {
              map->RemoveDevicePoint(gone.DevName);
              return std::string();
            }
            CMapStore files;
            files.Load(GetModuleDir());
            if (!files.RemovePoint(FixedTextView(gone.DevName))) return std::string();
            const std::vector<std::string> failed = files.Save(GetModuleDir());
            return failed.empty() ? std::string() : failed.front();
          },
          [windows] {
            // The points of devices the list does not hold go: those
            // the map window shows (and saves), else the files' (read).
            CMapStore files;
            CMapDlg* map = Ask(windows.map);
            const std::vector<std::string> failed =
                map != nullptr ? map->FollowDeviceList() : files.Load(GetModuleDir());
            return failed.empty() ? std::string() : failed.front();
          }};
}

}  // namespace

DevReferences DeviceReferenceTable(const DeviceReferenceWindows& windows) {
  return {
      RecordSchemesReference(),
      PanesReference(windows),
      PatrolsReference(windows),
      BroadcastListReference(windows),
      // The wall's monitors after the patrols: a decoder's patrol that shows
      // the device is sent anew from the plans.
      TVWallReference(windows),
      MapPointsReference(windows),
  };
}
