/*
 * Starts the watchdog once per installation: Run looks it up by its full program path, so only a
 * watchdog run from this program folder counts as running.
 */
#include "core/program/start_thread.h"

#include <stdexcept>
#include <string>

#include "core/program/module_path.h"
#include "core/program/process_query.h"
#include "platform/desktop/process_start.h"
#include "platform/windows/post_message.h"

std::string WatchProgramPath() { return GetModuleDir() + kWatchProgramName; }

DWORD CStartThread::Run() {
  if (IsProcessRunning(WatchProgramPath().c_str())) return 1;
  std::string module;
  try {
    module = GetModuleFileNameStr();
  } catch (const std::length_error&) {
    // No usable program path: nothing to start from.
  }
  // A thrown length error leaves `module` empty, so nothing is started, but the owner is still
  // notified.
  if (module.find_first_of("\\/") != std::string::npos) {
    StartProgramDetached(GetModuleDir() + kWatchProgramName);  // the result is not looked at
  }
  PostMessage(m_hOwner, WM_STARTTHREAD_DONE, 0, 0);
  return 1;
}
