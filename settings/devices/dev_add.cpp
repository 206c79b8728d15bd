/*
 * Carries out the channel steps shared by every device add. AddDeviceChannel registers one record
 * with the application's controls and appends it to g_lstDevInfo. AddDeviceRecords chooses the
 * steps by device type, and FinishDeviceAdd closes an add once, after the per-record calls.
 * Because it runs last, the saved file and the rebuilt trees contain every new record.
 */
#include "settings/devices/dev_add.h"

#include <ctime>

#include "core/devices/former_names.h"
#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "maker/gimbro/gimbro.h"
#include "pelk/pelk.h"
#include "settings/devices/dev_form.h"

// The record is a copy: the control pointers and GimbroId set below go only into the copy that is
// appended to the list.
LONG AddDeviceChannel(DevInfo record, const ChannelSteps& steps, const DevAddServices& services) {
  const DevControls& controls = services.controls;
  // Before the device tree made the controls, its start-up work gives the
  // records in the list (this one too) their stream objects and registration.
  const bool controlsMade = controls.gimbro != nullptr || controls.streva != nullptr;
  if (controlsMade && steps.streamObjects) {
    CreateStreamObjects(record, controls);
  } else if (controlsMade) {
    record.pGimbroCtrl = controls.gimbro;
    record.pGimbroEvents = controls.sink;
  }
  // Without the control, the record keeps the GimbroId it came with, and that value is the one
  // returned.
  if (controls.gimbro != nullptr) {
    // A decoder is reached by its address in every access mode.
    record.GimbroId = steps.streamObjects ? RegisterWithGimbro(*controls.gimbro, record)
                                          : controls.gimbro->AddDevice(record.IPAddr, record.PtzPort, record.LoginName,
                                                                       record.LoginPsw);
    if (steps.timeSync) {
      controls.gimbro->SetTimeSync(record.GimbroId, services.sync.enable, services.sync.diff, services.sync.interval);
    }
  }
  WriteLog(6, "%s:Add a device channel, DevName=%s, GimbroId=%ld, ip=%s, port=%d, name=%s, psw=%s", steps.caller,
           record.DevName, static_cast<long>(record.GimbroId), record.IPAddr, record.PtzPort, record.LoginName,
           MaskSecret(record.LoginPsw));
  const LONG id = record.GimbroId;
  {
    CsLock lock(&g_csAppData);
    // Appended only after registration, so the recording thread sees the record with its GimbroId
    // already set.
    g_lstDevInfo.push_back(record);
  }
  if (steps.defaultScheme && services.joinDefaultScheme) services.joinDefaultScheme(record);
  return id;
}

void AddDeviceRecords(const std::vector<DevInfo>& records, const DevAddServices& services, const char* caller) {
  for (const DevInfo& record : records) {
    ChannelSteps steps;
    steps.caller = caller;
    switch (record.DevType) {
      // A video server keeps the defaults: stream objects and the scheme, but no clock
      // synchronisation.
      case kDevFormDvs: break;
      case kDevFormDecoder:
        steps.streamObjects = false;
        steps.defaultScheme = false;
        break;
      default: steps.timeSync = true; break;
    }
    AddDeviceChannel(record, steps, services);
    // A name another device had before is this one's from now on.
    NoteKeyTaken(FixedTextView(record.DevId), FixedTextView(record.DevName), std::time(nullptr));
  }
}

void FinishDeviceAdd(const DevAddServices& services, const std::function<void(bool saved)>& showAdded,
                     bool notifyRelay) {
  // Saved first so that showAdded can tell whether the file was written.
  const bool saved = SaveDevInfo();
  if (services.createDefaultScheme) services.createDefaultScheme();
  if (services.refreshDevList) services.refreshDevList();
  if (showAdded) showAdded(saved);
  if (notifyRelay) Pelk_NotifyUpdateDeviceList();
}
