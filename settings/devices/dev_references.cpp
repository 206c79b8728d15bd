/*
 * Walks the main window's table of device stores for the three kinds of change, calling only the
 * hooks a store has set, logging each file that could not be written and returning the first such
 * path, so that one failing store does not stop the others.
 */
#include "settings/devices/dev_references.h"

#include "core/logs/client_log.h"

std::string FollowDeviceKey(const DevReferences& references, const DevKeyChange& change,
                            const std::vector<DevRecordChange>& records) {
  std::string failed;
  for (const DevReference& reference : references) {
    // Stores that set no follow hook are skipped.
    if (!reference.follow) continue;
    const std::string file = reference.follow(change, records);
    if (file.empty()) continue;
    WriteLog(3,
             "CSettingDevInfoDlg::OnBnClickedBtnDevModify(): %s could not be written, it names %s until its next save",
             file.c_str(), change.oldId.c_str());
    if (failed.empty()) failed = file;
  }
  return failed;
}

std::string ForgetDevice(const DevReferences& references, const std::vector<DevInfo>& gone) {
  std::string failed;
  // Records form the outer loop, so each store's forget runs once per gone record; with several
  // failures the first in this order is the one returned.
  for (const DevInfo& dev : gone) {
    for (const DevReference& reference : references) {
      if (!reference.forget) continue;
      const std::string file = reference.forget(dev);
      if (file.empty()) continue;
      WriteLog(3,
               "CSettingDevInfoDlg::OnBnClickedBtnDevDel(): %s could not be written, it names %s until its next save",
               file.c_str(), dev.DevName);
      if (failed.empty()) failed = file;
    }
  }
  return failed;
}

std::string FollowNewDeviceList(const DevReferences& references) {
  std::string failed;
  for (const DevReference& reference : references) {
    if (!reference.forgetUnlisted) continue;
    const std::string file = reference.forgetUnlisted();
    if (file.empty()) continue;
    WriteLog(3,
             "FollowNewDeviceList(): %s could not be written, it names devices the device list does not hold "
             "until its next save",
             file.c_str());
    if (failed.empty()) failed = file;
  }
  return failed;
}
