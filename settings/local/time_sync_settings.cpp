/*
 * Checks the two typed figures and, when anything differs from g_SyncTime, stores the new settings
 * there and hands them to a sender for each device record.
 */
#include "settings/local/time_sync_settings.h"

#include <charconv>

#include "core/devices/dev_info.h"
#include "core/login/login_logic.h"
#include "gimbro/gimbro.h"

namespace {

constexpr int kMaxSeconds = 999;  // the boxes take three digits

bool ParseSeconds(const std::string& typed, int minimum, int& out) {
  const std::string text = TrimBlanks(typed);
  if (text.empty()) return false;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be one number: '30s', '3 0' and '+5' fail here, while '-5' parses
  // and then fails the range check.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (value < minimum || value > kMaxSeconds) return false;
  out = value;
  return true;
}

}  // namespace

bool ParseSyncFigures(const std::string& interval, const std::string& diff, SyncTimeInfo& out) {
  // Short-circuits, so diff is not read when the interval fails; out may be partly written, which
  // ApplyTimeSync absorbs by parsing into a copy.
  return ParseSeconds(interval, 1, out.interval) && ParseSeconds(diff, 0, out.diff);
}

UINT ApplyTimeSync(bool enable, const std::string& interval, const std::string& diff, const std::list<DevInfo>& devices,
                   const SyncSender& send) {
  SyncTimeInfo next = g_SyncTime;
  if (!ParseSyncFigures(interval, diff, next)) return kMsgSyncFiguresInvalid;
  next.enable = enable ? 1 : 0;
  if (next.enable == g_SyncTime.enable && next.interval == g_SyncTime.interval && next.diff == g_SyncTime.diff) {
    return 0;
  }
  g_SyncTime = next;
  for (const DevInfo& dev : devices) send(dev, g_SyncTime);
  return 0;
}

void SendTimeSyncThroughGimbro(const DevInfo& dev, const SyncTimeInfo& sync) {
  // The control takes the difference before the interval; records without a control are skipped.
  if (dev.pGimbroCtrl != nullptr) dev.pGimbroCtrl->SetTimeSync(dev.GimbroId, sync.enable, sync.diff, sync.interval);
}
