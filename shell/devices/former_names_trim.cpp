/*
 * Finds the former device keys with nothing left of their time and drops them. Each key is looked
 * for as record folders under every storage path, then as alarms in the logs. Start runs that
 * search and the drop on a background worker and passes the dropped count to the completion.
 */
#include "shell/devices/former_names_trim.h"

#include <utility>

#include "alarm_map_wall/alarm/search/alarm_search.h"
#include "core/logs/client_log.h"
#include "core/text/fixed_text.h"
#include "records/search/rec_folder_tree.h"

namespace {

// The folder names a key's recordings may lie under: a camera's (its DevName)
// and an NVR channel's (DevId-DevName); the list does not keep the type.
std::vector<std::string> FolderNamesOf(const FormerKey& key) {
  std::vector<std::string> names;
  // Both forms are tried because the key does not carry its type; a form that yields an empty
  // name, or the same name as the first, is not added, so there are at most two names.
  for (const int type : {1, kDevTypeNvr}) {
    const std::string name = RecDeviceFolderName(type, key.devId, key.devName);
    if (!name.empty() && (names.empty() || names.front() != name)) names.push_back(name);
  }
  return names;
}

bool HoldsHistory(const FormerKeyCheck& check, const std::vector<std::string>& storagePaths,
                  const std::string& programFolder) {
  for (const std::string& folder : FolderNamesOf(check.former)) {
    for (const std::string& storage : storagePaths) {
      // The first folder holding a file within the key's window from `from` to `until` ends the
      // search; the alarm logs are read only when no folder under any storage path has one.
      if (RecFolderHoldsFilesWithin(storage, folder, check.from, check.former.until)) return true;
    }
  }
  return AlarmLogsHoldAlarmsWithin(programFolder, check.former.devName, check.from, check.former.until);
}

}  // namespace

std::vector<FormerKeyCheck> FormerKeysWithoutHistory(const std::vector<FormerKeyCheck>& checks,
                                                     const std::vector<std::string>& storagePaths,
                                                     const std::string& programFolder) {
  std::vector<FormerKeyCheck> empty;
  for (const FormerKeyCheck& check : checks) {
    if (!HoldsHistory(check, storagePaths, programFolder)) empty.push_back(check);
  }
  return empty;
}

void CFormerNamesTrim::Start(std::vector<std::string> storagePaths, std::string programFolder,
                             std::function<void(size_t)> done) {
  m_worker.Post<size_t>(
      [storagePaths = std::move(storagePaths), programFolder = std::move(programFolder)] {
        const std::vector<FormerKeyCheck> checks = FormerKeysToCheck();
        // The keys are read and checked against the disk here, on the worker, and only those found
        // empty are dropped; the log line reports both counts.
        const size_t dropped = DropFormerKeys(FormerKeysWithoutHistory(checks, storagePaths, programFolder));
        WriteLog(6,
                 "CVistarelDlg: former names checked: %zu of earlier runs, %zu without recordings or alarms "
                 "of their time dropped",
                 checks.size(), dropped);
        return dropped;
      },
      [done = std::move(done)](size_t& dropped) {
        if (done) done(dropped);
      });
}
