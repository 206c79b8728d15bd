/*
 * Holds the program's single record-writing condition under one mutex. Failed and Resumed act only
 * when the flag flips, each logging once and posting WM_RECORD_WRITE_STATE to the window given to
 * SetWindow, so a burst of failures from many recorders gives one message. Failing reads the flag.
 */
#include "live/streams/record_write_state.h"

#include <cstring>
#include <mutex>

#include "core/logs/client_log.h"
#include "live/live_messages.h"
#include "platform/windows/post_message.h"

namespace recordwrite {
namespace {

std::mutex g_mutex;
HWND g_window = nullptr;
bool g_failing = false;

}  // namespace

void SetWindow(HWND window) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_window = window;
}

void Failed(int error) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_failing) return;
  g_failing = true;
  WriteLog(3, "CCliptaEvents: the recordings cannot write to their disk (%s); they go on when it has room again.",
           std::strerror(error));
  // Posting while the lock is held keeps the messages in the order the flag changed.
  if (g_window != nullptr) PostMessage(g_window, WM_RECORD_WRITE_STATE, 1, error);
}

void Resumed() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_failing) return;
  g_failing = false;
  WriteLog(3, "CCliptaEvents: the recordings write to their disk again.");
  if (g_window != nullptr) PostMessage(g_window, WM_RECORD_WRITE_STATE, 0, 0);
}

bool Failing() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_failing;
}

}  // namespace recordwrite
