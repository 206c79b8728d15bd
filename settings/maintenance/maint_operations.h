// What the maintenance page does with its devices, without its window: the
// messages it sends through the devices' controls, the rows with the state of
// each row's last operation, the busy flags, the waits for a restart and the
// format or unmount that runs. The page (setting_maint_dlg.h) shows the rows,
// says the notices and runs the timers these ask for.
//
// A row stands for one device record, known by its DevId; the record itself is
// looked up in the device list whenever it is needed (it may have gone).
//
// Nothing is ever shown as under way that was not sent: a record without a
// control (not registered yet) or whose control refuses the message (its link
// is down, whatever the record's online state says) gets "Offline" on its row
// and the notice kOffline, as for a refused send.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "core/devices/dev_info.h"
#include "settings/maintenance/maint_rows.h"

namespace maint {

// What the page says after an operation (its message box), or nothing.
enum class Notice {
  kNone,
  kSelectDevice,   // no ticked row has a known device
  kOffline,        // a message could not be sent: the device is offline
  kFileMissing,    // an upload could not start: the file is missing or empty
  kBusyUpgrading,  // the busy checks, in their order (see TransferBusy, CommandBusy)
  kBusyFirmware,
  kBusyConfigUpload,
  kBusyDownload,
};

// The result of an operation on the ticked rows: its notice, and whether a
// transfer started on any row (its progress timer then runs).
struct Outcome {
  Notice notice = Notice::kNone;
  bool started = false;
};

class Operations {
 public:
  // The restart a row waits for is given up after this long.
  static constexpr int kRestartWaitMs = 300000;

  // `devices`: the device list the rows' devices are found in. `clock`: now,
  // in milliseconds of a steady clock (tests give their own).
  explicit Operations(std::list<DevInfo>& devices, std::function<int64_t()> clock = {});

  const std::vector<Row>& Rows() const { return m_rows; }
  const BusyFlags& Busy() const { return m_busy; }
  Row* RowOf(const std::string& devId);
  // How long every instance waits for a restart; tests shorten it (0 or less: kRestartWaitMs).
  static void SetRestartWait(int ms);
  static int RestartWaitMs();

  // Sends one maintenance message; false (logged) when it did not go: the
  // record has no control, or its control refused it.
  static bool Send(const DevInfo& dev, LONG code, const std::string& body = std::string());

  // A row's device: the record with its DevId that is a device's own (an NVR
  // channel's copy has the NVR's DevId and is not); null when gone.
  DevInfo* DeviceOfRow(const std::string& devId) const;
  // The first record of a registration, or of an online one.
  DevInfo* DeviceOfId(LONG gimbroId) const;
  DevInfo* OnlineDeviceOfId(LONG gimbroId) const;

  // The busy checks: of the three transfers, and of the commands (a restart,
  // a reset, the clock); kNone when nothing runs.
  Notice TransferBusy() const;
  Notice CommandBusy() const;

  // ---- operations on the ticked rows (their DevIds, in list order)
  // A restart (CMD_SYSTEM_REBOOT) or a factory reset (CMD_CONFIG_RESTORE),
  // after the command busy check.
  Outcome RunCommand(LONG code, const std::vector<std::string>& ticked);
  // The clock body to every ticked row's device: no ticked row first, then
  // the command busy check.
  Outcome SetClock(const std::vector<std::string>& ticked, const std::string& body);
  // A firmware image or configuration file to every ticked row's device (the
  // page checked the path and the busy flags); `fileOk`: the file exists and
  // is not empty. A row that cannot start fails; the others go on.
  Outcome StartUpload(Transfer transfer, const std::vector<std::string>& ticked, const std::string& path, bool fileOk);
  // The device's configuration file into "<folder>\<DevName>.xml" for every ticked row.
  Outcome StartDownload(const std::vector<std::string>& ticked, const std::string& folder);
  // One progress tick of a transfer: each running row asks its device's control.
  void ProgressTick(Transfer transfer);

  // ---- the storage of the current device (format and unmount)
  // Sends the format (or unmount) of a panel's disk; false when it did not go.
  // While it runs, the busy flag of its kind is set.
  bool StartStorage(const DevInfo& dev, int panel, bool format);
  // The device's answer: true when it ends the operation that runs (another
  // device's answer, or one of the other kind, ends nothing).
  bool TakeStorageAnswer(bool format, LONG gimbroId);
  // The operation is released without an answer (its time ran out, or its
  // device went): `gimbroId` 0 releases whichever runs.
  void ReleaseStorage(LONG gimbroId = 0);

  // ---- answers of the devices
  // A version answer: the row of the online device with that registration,
  // made (and true in *made) when it had none; its version taken when the
  // text holds one, else the device is asked again a few times. Null when no
  // online device has that registration.
  Row* TakeVersion(LONG gimbroId, const std::string& text, bool* made);
  // The device said yes to a factory reset: the restart follows.
  void TakeRestoreAnswer(LONG gimbroId);
  // The device refused a reset or a restart (kResetRefused, kRebootRefused).
  void TakeRefusal(LONG gimbroId, Status status);
  // The device's result of a firmware upgrade.
  void TakeUpgradeResult(LONG gimbroId, bool upgraded);
  // A transfer of the device failed (15 an upload, 17 a download).
  void TakeTransferFailure(LONG gimbroId, LONG code);

  // ---- the waits for a restart
  // Whether a row waits for its device to restart (the page's restart timer
  // runs while it does).
  bool AwaitsRestarts() const { return !m_restartDeadlines.empty(); }
  // Rows whose restart did not come within the wait read "Restart not seen".
  void RestartTick();

  // ---- a device that leaves
  struct Removal {
    bool hadRow = false;
    bool transferStopped = false;  // its row ran a transfer, which failed with it
  };
  // The row of a record that went offline, was deleted or changed leaves (an
  // NVR channel's record has none); what it ran ends, and an operation that
  // had ended is shown again when the row comes back. (A format or unmount
  // of the record is the page's to release: it knows the current device.)
  Removal Remove(const DevInfo& dev);

 private:
  // Runs `fn` for every ticked row whose device is known; false when none was.
  bool ForTicked(const std::vector<std::string>& ticked, const std::function<void(const DevInfo&, Row&)>& fn);
  // A row's new status: a wait for a restart begins (or ends) with it.
  void SetStatus(Row& row, Status status);
  void UpdateTransferFlags();
  int& FlagOf(Transfer transfer);

  std::list<DevInfo>& m_devices;
  std::function<int64_t()> m_clock;
  std::vector<Row> m_rows;
  BusyFlags m_busy;
  // The registration a format or unmount was sent to: only its answer ends it.
  LONG m_storageGimbroId = 0;
  // Version questions asked again per device (DevId) since its last good answer.
  static constexpr int kMaxVersionRetries = 3;
  std::map<std::string, int> m_versionRetries;
  // When the restart of a row's device (DevId) is given up, by the clock.
  std::map<std::string, int64_t> m_restartDeadlines;
  // The end of the transfer or upgrade of a device whose row left (it went
  // offline): shown when its row comes back.
  std::map<std::string, Status> m_endings;
};

}  // namespace maint
