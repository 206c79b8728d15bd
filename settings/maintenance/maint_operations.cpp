/*
 * Keeps one row per device on the maintenance page and drives the operations on those rows:
 * commands, clock setting, storage format and unmount, firmware and configuration transfers, and
 * the restarts that follow. Requests go out through each record's device-messaging control via
 * Send, and answers and progress come back through the Take and Tick methods, which update row
 * statuses. m_busy holds one flag per kind of running operation; the transfer flags are rebuilt
 * from the rows, and commands are refused while one is set. Row endings survive a device's removal
 * in m_endings.
 */
#include "settings/maintenance/maint_operations.h"

#include <algorithm>
#include <chrono>

#include "core/logs/client_log.h"
#include "gimbro/gimbro.h"
#include "settings/maintenance/maint_messages.h"

namespace maint {

namespace {

// Shared by every Operations object: SetRestartWait affects deadlines set afterwards, but not
// those already set.
int g_restartWaitMs = Operations::kRestartWaitMs;

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The row's transfer, for a row that runs one.
Transfer TransferOf(const Row& row) {
  // Any status other than the two uploads maps to the download; Remove calls this only for a row
  // that is transferring.
  return row.status == Status::kFirmwareUploading ? Transfer::kFirmware
         : row.status == Status::kConfigUploading ? Transfer::kConfigUpload
                                                  : Transfer::kConfigDownload;
}

void MarkRunning(Row& row, Transfer transfer) {
  row.status = RunningStatus(transfer);
  row.percent = -1;
  row.quietTicks = 0;
}

}  // namespace

Operations::Operations(std::list<DevInfo>& devices, std::function<int64_t()> clock)
    : m_devices(devices), m_clock(clock ? std::move(clock) : SteadyMs) {}

void Operations::SetRestartWait(int ms) { g_restartWaitMs = ms > 0 ? ms : kRestartWaitMs; }

int Operations::RestartWaitMs() { return g_restartWaitMs; }

Row* Operations::RowOf(const std::string& devId) {
  for (Row& row : m_rows) {
    if (row.devId == devId) return &row;
  }
  return nullptr;
}

bool Operations::Send(const DevInfo& dev, LONG code, const std::string& body) {
  // A record the device tree has not registered yet has no control: nothing
  // can go out, as with a device that is offline.
  if (dev.pGimbroCtrl == nullptr) {
    WriteLog(3, "CSettingMaintDlg: message %ld not sent to DevName=%s: it has no control", static_cast<long>(code),
             dev.DevName);
    return false;
  }
  // The control takes a message only while its link to the device is up; the
  // device record's online state may not have followed a drop yet.
  const LONG result = dev.pGimbroCtrl->WriteAUXStringEx(dev.GimbroId, kMessageType, code, 0, body.c_str());
  if (result == GIMBRO_OK) return true;
  WriteLog(3, "CSettingMaintDlg: message %ld not sent to DevName=%s, result=%ld", static_cast<long>(code), dev.DevName,
           static_cast<long>(result));
  return false;
}

DevInfo* Operations::DeviceOfRow(const std::string& devId) const {
  for (DevInfo& dev : m_devices) {
    // NVR channel records share the NVR's DevId; only the record with CurNVRChannel below 1 stands
    // for the row.
    if (devId == dev.DevId && dev.CurNVRChannel < 1) return &dev;
  }
  return nullptr;
}

// Unlike DeviceOfRow, this matches the first record with the id, whether it is online or a channel
// record.
DevInfo* Operations::DeviceOfId(LONG gimbroId) const {
  for (DevInfo& dev : m_devices) {
    if (dev.GimbroId == gimbroId) return &dev;
  }
  return nullptr;
}

DevInfo* Operations::OnlineDeviceOfId(LONG gimbroId) const {
  for (DevInfo& dev : m_devices) {
    if (dev.GimbroId == gimbroId && dev.nOnline) return &dev;
  }
  return nullptr;
}

Notice Operations::TransferBusy() const {
  if (m_busy.upgrade) return Notice::kBusyUpgrading;
  if (m_busy.configUpload) return Notice::kBusyConfigUpload;
  if (m_busy.download) return Notice::kBusyDownload;
  return Notice::kNone;
}

// Same order of precedence as TransferBusy, but with a different notice while an upgrade runs; the
// format and unmount flags are not consulted.
Notice Operations::CommandBusy() const {
  if (m_busy.upgrade) return Notice::kBusyFirmware;
  if (m_busy.configUpload) return Notice::kBusyConfigUpload;
  if (m_busy.download) return Notice::kBusyDownload;
  return Notice::kNone;
}

// ---- operations on the ticked rows

bool Operations::ForTicked(const std::vector<std::string>& ticked,
                           const std::function<void(const DevInfo&, Row&)>& fn) {
  bool any = false;
  for (const std::string& devId : ticked) {
    const DevInfo* dev = DeviceOfRow(devId);
    Row* row = RowOf(devId);
    // Ids with no device record or no row are skipped and do not count as ticked.
    if (dev == nullptr || row == nullptr) continue;
    any = true;
    fn(*dev, *row);
  }
  return any;
}

Outcome Operations::RunCommand(LONG code, const std::vector<std::string>& ticked) {
  // A busy transfer refuses the command for every row before anything is sent.
  if (const Notice busy = CommandBusy(); busy != Notice::kNone) return {busy, false};
  bool unsent = false;
  const bool any = ForTicked(ticked, [&](const DevInfo& dev, Row& row) {
    WriteLog(6, "CSettingMaintDlg: send %ld to DevName=%s", static_cast<long>(code), dev.DevName);
    if (!Send(dev, code)) {
      SetStatus(row, Status::kNotSent);
      unsent = true;
    } else if (code == CMD_SYSTEM_REBOOT) {
      SetStatus(row, Status::kRebooting);
    } else if (row.status == Status::kNotSent) {
      // A factory reset shows nothing until the device answers (a restart follows its yes).
      SetStatus(row, Status::kNone);
    }
  });
  if (!any) return {Notice::kSelectDevice, false};
  // kOffline when at least one ticked row could not be reached, even though the others were sent.
  return {unsent ? Notice::kOffline : Notice::kNone, false};
}

Outcome Operations::SetClock(const std::vector<std::string>& ticked, const std::string& body) {
  // Unlike RunCommand, an empty tick list is reported before the busy check, and a ticked device
  // without a row is still sent the time.
  if (ticked.empty()) return {Notice::kSelectDevice, false};
  if (const Notice busy = CommandBusy(); busy != Notice::kNone) return {busy, false};
  bool unsent = false;
  for (const std::string& devId : ticked) {
    const DevInfo* dev = DeviceOfRow(devId);
    if (dev == nullptr) continue;
    WriteLog(6, "CSettingMaintDlg::OnBnClickedSyncTime(): DevName=%s, %s", dev->DevName, body.c_str());
    const bool sent = Send(*dev, CMD_SYSTEM_TIME_SET, body);
    Row* row = RowOf(devId);
    // A failure marks the row kNotSent; a success clears only an earlier kNotSent and leaves any
    // other status alone.
    if (row != nullptr && (!sent || row->status == Status::kNotSent)) {
      SetStatus(*row, sent ? Status::kNone : Status::kNotSent);
    }
    unsent = unsent || !sent;
  }
  return {unsent ? Notice::kOffline : Notice::kNone, false};
}

Outcome Operations::StartUpload(Transfer transfer, const std::vector<std::string>& ticked, const std::string& path,
                                bool fileOk) {
  const LONG kind = transfer == Transfer::kFirmware ? 1 : 0;
  Outcome outcome;
  ForTicked(ticked, [&](const DevInfo& dev, Row& row) {
    WriteLog(6, "CSettingMaintDlg: upload %s to DevName=%s, kind=%ld", path.c_str(), dev.DevName,
             static_cast<long>(kind));
    // A file the caller found unusable fails every row with GIMBRO_ERR_ARGUMENT, shown as
    // kFileMissing; a record without a control counts as offline.
    const LONG result = !fileOk                      ? GIMBRO_ERR_ARGUMENT
                        : dev.pGimbroCtrl == nullptr ? GIMBRO_ERR_OFFLINE
                                                     : dev.pGimbroCtrl->UploadFile(dev.GimbroId, kind, path.c_str());
    if (result != GIMBRO_OK) {
      // Said on the row; the rows already started go on and are followed.
      WriteLog(3, "CSettingMaintDlg: upload to DevName=%s could not start, code=%ld", dev.DevName,
               static_cast<long>(result));
      SetStatus(row, FailedStatus(transfer));
      if (outcome.notice == Notice::kNone) {
        outcome.notice = result == GIMBRO_ERR_OFFLINE ? Notice::kOffline : Notice::kFileMissing;
      }
      return;
    }
    MarkRunning(row, transfer);
    outcome.started = true;
  });
  // The busy flag is set only when at least one row started; failed rows do not hold it.
  if (outcome.started) FlagOf(transfer) = 1;
  // With nothing started and no failure, no ticked id matched a row.
  if (!outcome.started && outcome.notice == Notice::kNone) outcome.notice = Notice::kSelectDevice;
  return outcome;
}

Outcome Operations::StartDownload(const std::vector<std::string>& ticked, const std::string& folder) {
  Outcome outcome;
  const bool any = ForTicked(ticked, [&](const DevInfo& dev, Row& row) {
    // For example, folder 'D:\cfg' and device 'cam1' give 'D:\cfg\cam1.xml'.
    const std::string local = folder + "\\" + dev.DevName + ".xml";
    WriteLog(6, "CSettingMaintDlg: download the config file of DevName=%s to %s", dev.DevName, local.c_str());
    const LONG result = dev.pGimbroCtrl == nullptr
                            ? GIMBRO_ERR_OFFLINE
                            : dev.pGimbroCtrl->DownloadFile(dev.GimbroId, 0, kConfigFilePath, local.c_str());
    if (result != GIMBRO_OK) {
      // Nothing was asked of the device: the row says so instead of a download that never runs.
      WriteLog(3, "CSettingMaintDlg: download from DevName=%s could not start, code=%ld", dev.DevName,
               static_cast<long>(result));
      SetStatus(row, Status::kNotSent);
      // Every failure is reported as kOffline, whatever the code.
      outcome.notice = Notice::kOffline;
      return;
    }
    MarkRunning(row, Transfer::kConfigDownload);
    outcome.started = true;
  });
  if (outcome.started) m_busy.download = 1;
  if (!any) outcome.notice = Notice::kSelectDevice;
  return outcome;
}

void Operations::ProgressTick(Transfer transfer) {
  for (Row& row : m_rows) {
    if (row.status != RunningStatus(transfer)) continue;
    const DevInfo* dev = DeviceOfRow(row.devId);
    if (dev == nullptr || dev->pGimbroCtrl == nullptr) continue;
    // Only rows in this transfer's running status are polled; a row whose device has no control
    // keeps its status.
    const LONG progress = transfer == Transfer::kConfigDownload ? dev->pGimbroCtrl->GetDownloadProgress(dev->GimbroId)
                                                                : dev->pGimbroCtrl->GetUploadProgress(dev->GimbroId);
    TakeProgress(row, transfer, progress);
    // A firmware image taken whole: the upgrade's restart is awaited for a bounded time.
    if (AwaitsRestart(row)) SetStatus(row, row.status);
  }
  // The flag drops to 0 once StillRunning finds no row of this transfer.
  FlagOf(transfer) = StillRunning(m_rows, transfer) ? 1 : 0;
}

// ---- storage

bool Operations::StartStorage(const DevInfo& dev, int panel, bool format) {
  WriteLog(6, "CSettingMaintDlg: %s %s of DevName=%s", format ? "format" : "unmount", StorageName(panel), dev.DevName);
  // The flag and the remembered device are set only when the message went out; format and unmount
  // share one remembered id, so a second start replaces the first.
  if (!Send(dev, format ? CMD_STORAGE_DEVICE_FORMAT : CMD_STORAGE_DEVICE_UNMOUNT, StorageBody(panel))) return false;
  (format ? m_busy.format : m_busy.unmount) = 1;
  m_storageGimbroId = dev.GimbroId;
  return true;
}

bool Operations::TakeStorageAnswer(bool format, LONG gimbroId) {
  // Only the device the command went to ends it (another device's late answer
  // says nothing about this one).
  int& flag = format ? m_busy.format : m_busy.unmount;
  // An answer whose flag is not set, or one from another device, is ignored and returns false.
  if (gimbroId != m_storageGimbroId || !flag) return false;
  flag = 0;
  return true;
}

void Operations::ReleaseStorage(LONG gimbroId) {
  // Id 0 clears both flags whichever device they belong to; any other id clears them only for the
  // remembered device.
  if (gimbroId != 0 && gimbroId != m_storageGimbroId) return;
  m_busy.format = 0;
  m_busy.unmount = 0;
}

// ---- answers

Row* Operations::TakeVersion(LONG gimbroId, const std::string& text, bool* made) {
  *made = false;
  // A version from a device not marked online is dropped, and no row is made.
  const DevInfo* dev = OnlineDeviceOfId(gimbroId);
  if (dev == nullptr) return nullptr;
  Row* row = RowOf(dev->DevId);
  if (row != nullptr) {
    if (row->status == Status::kRebooting) SetStatus(*row, Status::kNone);  // the device is back
  } else {
    Row fresh;
    fresh.devId = dev->DevId;
    fresh.ip = dev->IPAddr;
    // A row made again picks up the ending kept by Remove, once; the entry is dropped after use.
    if (auto ending = m_endings.find(fresh.devId); ending != m_endings.end()) {
      fresh.status = ending->second;
      m_endings.erase(ending);
    }
    m_rows.push_back(fresh);
    row = &m_rows.back();
    *made = true;
  }
  const std::optional<std::string> version = ParseVersion(text);
  // Counted per device id; the count is reset by a good answer and dropped by Remove.
  int& retries = m_versionRetries[row->devId];
  if (version) {
    row->version = *version;
    retries = 0;
    return row;
  }
  // A device that keeps answering nonsense is asked a few times, not forever.
  if (retries >= kMaxVersionRetries) {
    WriteLog(3, "CSettingMaintDlg: no file-system version from DevName=%s; not asked again", dev->DevName);
    return row;
  }
  // After kMaxVersionRetries re-asks, a further bad answer is only logged; a re-send that fails
  // still counts.
  ++retries;
  WriteLog(3, "CSettingMaintDlg: no file-system version from DevName=%s; asked again", dev->DevName);
  Send(*dev, CMD_SYSTEM_VERSION_GET);
  return row;
}

void Operations::TakeRestoreAnswer(LONG gimbroId) {
  const DevInfo* dev = DeviceOfId(gimbroId);
  // DeviceOfId may find a channel record, but its DevId still leads to the NVR's row.
  Row* row = dev != nullptr ? RowOf(dev->DevId) : nullptr;
  if (row == nullptr) return;
  WriteLog(6, "CSettingMaintDlg: DevName=%s restored its defaults; reboot", dev->DevName);
  // The restart is sent from here once the reset is confirmed; if it cannot be sent, the row shows
  // kNotSent instead of waiting.
  SetStatus(*row, Send(*dev, CMD_SYSTEM_REBOOT) ? Status::kRebooting : Status::kNotSent);
}

void Operations::TakeRefusal(LONG gimbroId, Status status) {
  const DevInfo* dev = DeviceOfId(gimbroId);
  Row* row = dev != nullptr ? RowOf(dev->DevId) : nullptr;
  if (row == nullptr) return;
  WriteLog(3, "CSettingMaintDlg: DevName=%s refused the %s", dev->DevName,
           status == Status::kResetRefused ? "factory reset" : "restart");
  SetStatus(*row, status);
}

void Operations::TakeUpgradeResult(LONG gimbroId, bool upgraded) {
  const DevInfo* dev = DeviceOfId(gimbroId);
  Row* row = dev != nullptr ? RowOf(dev->DevId) : nullptr;
  if (row == nullptr) return;
  // After a good upgrade the device restarts: its row leaves and comes back with this end.
  SetStatus(*row, upgraded ? Status::kUpgraded : Status::kUpgradeFailed);
  // Rebuilt so that the upgrade flag clears once StillRunning finds no firmware row.
  m_busy.upgrade = StillRunning(m_rows, Transfer::kFirmware) ? 1 : 0;
}

void Operations::TakeTransferFailure(LONG gimbroId, LONG code) {
  constexpr LONG kUploadFailed = 15, kDownloadFailed = 17;
  for (Row& row : m_rows) {
    const DevInfo* dev = DeviceOfRow(row.devId);
    if (dev == nullptr || dev->GimbroId != gimbroId) continue;
    if (code == kUploadFailed) {
      // The upload that failed is the one the row runs.
      row.status = row.status == Status::kConfigUploading ? Status::kConfigUploadFailed : Status::kUploadFailed;
    } else if (code == kDownloadFailed && m_busy.download) {
      row.status = Status::kConfigDownloadFailed;
    } else {
      // Any other code, or code 17 while no download runs, leaves the row unchanged.
      continue;
    }
    // Set directly rather than through SetStatus, so quietTicks stays and the deadline is dropped
    // by hand.
    row.percent = -1;
    m_restartDeadlines.erase(row.devId);
  }
  // All three flags are rebuilt, because the failed row may have been the last of its transfer.
  UpdateTransferFlags();
}

// ---- restarts

void Operations::SetStatus(Row& row, Status status) {
  row.status = status;
  row.percent = -1;
  row.quietTicks = 0;
  if (AwaitsRestart(row)) {
    // An existing deadline is kept when a status repeats, but kRebooting always starts a fresh
    // one. For example, with a 120000 ms wait and the clock at 5000, the deadline is 125000.
    if (m_restartDeadlines.count(row.devId) == 0 || status == Status::kRebooting) {
      m_restartDeadlines[row.devId] = m_clock() + g_restartWaitMs;
    }
  } else {
    // Any status that awaits no restart drops the deadline, so RestartTick stops watching the row.
    m_restartDeadlines.erase(row.devId);
  }
}

void Operations::RestartTick() {
  const int64_t now = m_clock();
  for (auto it = m_restartDeadlines.begin(); it != m_restartDeadlines.end();) {
    Row* row = RowOf(it->first);
    // Deadlines of vanished rows, or of rows whose status no longer awaits a restart, are dropped
    // and the row is not changed.
    if (row == nullptr || !AwaitsRestart(*row)) {
      it = m_restartDeadlines.erase(it);
    } else if (now >= it->second) {
      WriteLog(3, "CSettingMaintDlg: Device=%s did not restart within %d s", it->first.c_str(), g_restartWaitMs / 1000);
      row->status = Status::kRestartNotSeen;
      it = m_restartDeadlines.erase(it);
    } else {
      ++it;
    }
  }
  // A firmware row whose restart was not seen may end the upgrade, so the flag is recomputed after
  // each pass.
  m_busy.upgrade = StillRunning(m_rows, Transfer::kFirmware) ? 1 : 0;
}

// ---- removal

Operations::Removal Operations::Remove(const DevInfo& dev) {
  Removal removal;
  // An NVR channel's record has the NVR's DevId but no row of its own.
  if (dev.CurNVRChannel >= 1) return removal;
  const std::string devId = dev.DevId;
  auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& row) { return row.devId == devId; });
  if (it == m_rows.end()) return removal;
  removal.hadRow = true;
  removal.transferStopped = Transferring(*it);
  // A transfer cut off by the device's going fails, and an operation that had
  // ended keeps its end: the row shows it when it comes back. A restart that
  // was awaited has come (the device went down): the row comes back empty.
  if (removal.transferStopped) {
    m_endings[devId] = FailedStatus(TransferOf(*it));
  } else if (it->status != Status::kNone && !AwaitsRestart(*it)) {
    m_endings[devId] = it->status;
  }
  m_restartDeadlines.erase(devId);
  m_rows.erase(it);
  // Retries are forgotten as well, so a device that returns is asked afresh.
  m_versionRetries.erase(devId);
  // A transfer whose last row left no longer runs.
  UpdateTransferFlags();
  return removal;
}

void Operations::UpdateTransferFlags() {
  m_busy.upgrade = StillRunning(m_rows, Transfer::kFirmware) ? 1 : 0;
  m_busy.configUpload = StillRunning(m_rows, Transfer::kConfigUpload) ? 1 : 0;
  m_busy.download = StillRunning(m_rows, Transfer::kConfigDownload) ? 1 : 0;
}

int& Operations::FlagOf(Transfer transfer) {
  switch (transfer) {
    case Transfer::kFirmware: return m_busy.upgrade;
    case Transfer::kConfigUpload: return m_busy.configUpload;
    case Transfer::kConfigDownload: break;
  }
  return m_busy.download;
}

}  // namespace maint
