// What the relay service asks of the main window: the main window fills these
// hooks with its own members. An empty hook is skipped (a text hook gives "").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "relay/reports/device_state_host.h"
#include "relay/servers/relay_pane_restore.h"
#include "relay/serving/relay_ptz_requests.h"

struct RelayDevice;
class CRemoteSessionRegistry;
class RelayRecordPageGate;
struct RelayDeviceEntry;
struct RelayAlarmRecord;

struct RelayHost {
  // The main window: the serving threads post their end messages to it.
  std::function<HWND()> MainWindow;
  // The registry of served sessions (the main window's); null: the handler keeps one.
  CRemoteSessionRegistry* pSessions = nullptr;
  // The record search page of the relay's answers (null: none).
  RelayRecordPageGate* pRecordPage = nullptr;
  // The PTZ-protocol plug-in the relay preset requests use.
  RelayPtzPlugin ptzPlugin;
  // Rebuilds the image of one device's item in the device lists (device name).
  std::function<void(const char* devName)> UpdateDevItem;
  // Stops and deletes the start-up thread and clears its slot.
  std::function<void()> StopStartThread;
  // Stops and deletes the relay login thread and clears its slot.
  std::function<void()> StopVemo2Login;
  // This client's MAC text (the left part of its relay device keys).
  std::function<std::string()> LocalMac;
  // True once the main window's close sequence began.
  std::function<bool()> IsClosing;
  // Rebuilds the device trees from g_lstDevInfo and g_lstVssInfo.
  std::function<void()> RefreshDevList;
  // Places an answered relay video: a pane of a grid whose patrol waits for
  // `paneKey`, else the main grid's free pane, else an extended grid's.
  std::function<void(const std::string& paneKey, const RelayDevice& device, DWORD mainId, DWORD subId,
                     const BYTE* videoParam, const BYTE* audioParam)>
      PlaceRelayVideo;
  // Closes the relay video of the first main-grid pane that shows the device
  // (its MAC and IP).
  std::function<void(const RelayDevice& device)> CloseRelayPane;
  // Clears the relay state of the panes of every grid that show the device
  // (its server is gone); the panes that showed it.
  std::function<std::vector<RelayPaneSlot>(const RelayDevice& device)> ResetRelayPanes;
  // Shows an answered relay video in the pane the wait was for (a restore
  // with its sound on again when it was on, or the operator told it is not):
  // kPaneTaken (nothing done) when the pane shows something else now,
  // kNoPane when there is no such grid or pane.
  std::function<RelayPanePlacing(const RelayPaneWish& wish, const RelayDevice& device, DWORD mainId, DWORD subId,
                                 const BYTE* videoParam, const BYTE* audioParam)>
      PlaceRelayVideoInPane;
  // True while a pane shows the video of the key and session ids.
  std::function<bool(const std::string& key, DWORD mainId, DWORD subId)> RelayVideoShown;
  // CVistarelDlg::StopVemo2Watch: closes the panes that show the device (its
  // DevName and MAC) in every grid; each closed pane says `why`.
  std::function<void(const RelayDevice& device, const std::string& why)> StopVemo2Watch;
  // Says why a relay video a pane waited for is not shown: across the slot's
  // pane while that pane shows nothing, else (pane -1, or the pane shows
  // something else now) in the main window's message box.
  std::function<void(const RelayPaneSlot& slot, const std::string& why)> SayWhyNotShown;
  // A word across the slot's pane while it shows nothing (what it waits for);
  // an empty text takes the pane's word away.
  std::function<void(const RelayPaneSlot& slot, const std::string& text)> SayInPane;
  // A message of the device page's message box (string id, text filled with
  // `argument`), when that box exists.
  std::function<void(int stringId, const std::string& argument)> ShowDevicePageMessage;
  // That message goes from the box when the box still shows it.
  std::function<void(int stringId, const std::string& argument)> WithdrawDevicePageMessage;
  // True while the configuration manager's device page is on the screen.
  std::function<bool()> DevicePageShown;
  // Fills `shown` with the relay device whose video the main grid's selected
  // pane shows; false when it shows none.
  std::function<bool(RelayDeviceEntry& shown)> SelectedRelayDevice;
  // Hands a preset list text to the PTZ panel (as its WM_PTZ_RESPONSE).
  std::function<void(const char* text)> ShowPresetList;
  // A relay server's first device list arrived (its login handle).
  std::function<void(LONG login)> FirstDeviceList;
  // A peer's alarm for one of its devices (CAlarmListDlg::AddRemoteAlarm): the
  // relay device key "MAC:IP" (zero-terminated), the channel word that names
  // the device at that address, and the alarm.
  std::function<void(const char* key, DWORD channel, const RelayAlarmRecord* alarm)> AddRemoteAlarm;
  // What the device-state reports of this client's own devices ask.
  DeviceStateHost devices;
  // The wall clock's second (seconds since 1970) at which a relay server's
  // device list is seen; empty: the system's clock.
  std::function<int64_t()> Now;
};
