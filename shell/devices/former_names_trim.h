// Keeps the former-names list bounded (former_names.h): once after the start,
// when every store has been read, the former keys of earlier runs under whose
// names nothing of their time is left (no record file in any scheme's storage
// path, no alarm in the logs) are dropped, on a thread of their own. What is
// dropped leaves "DevInfo.xml" at its next save.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/devices/former_names.h"
#include "core/threads/background_worker.h"

// Those of `checks` under whose names nothing of their time is left: record
// files in the device folders of either form (a camera's, an NVR channel's)
// under `storagePaths`, alarms under the former DevName in the logs of the
// program folder.
std::vector<FormerKeyCheck> FormerKeysWithoutHistory(const std::vector<FormerKeyCheck>& checks,
                                                     const std::vector<std::string>& storagePaths,
                                                     const std::string& programFolder);

class CFormerNamesTrim {
 public:
  // Checks on the worker and drops what is found empty; `storagePaths` are
  // those of every record scheme (copied by the caller). `done` (may be null)
  // gets the number dropped, on the UI thread.
  void Start(std::vector<std::string> storagePaths, std::string programFolder,
             std::function<void(size_t)> done = nullptr);
  bool Busy() const { return m_worker.Busy(); }

 private:
  CBackgroundWorker m_worker;
};
