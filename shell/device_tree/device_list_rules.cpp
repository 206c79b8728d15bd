/*
 * Decisions of the device list panel that need no window: the drop target for a host and module,
 * the checks before a device opens, the search-box test, the loop that plays a whole group, and
 * the texts and numbers of a relay video request. RunGroupAutoPlay uses the same cloud-login check
 * as WatchRefusal and the same IP-camera resolution reset, and leaves the opening of each pane to
 * the caller's addWatch.
 */
#include "shell/device_tree/device_list_rules.h"

#include <cstdlib>
#include <cstring>

#include "core/text/fixed_text.h"
#include "core/text/gbk_search.h"
#include "shell/device_tree/dev_tree_model.h"

DropTarget ChooseDropTarget(int hostCode, int curModule, int devType) {
  // The main window's panel follows the module; the TV-wall and e-map
  // managers' panels always drop on their own window.
  int target = -1;
  // Any other host code leaves target at -1, and any module other than live, wall or map falls to
  // kNone, so such drops do nothing.
  if (hostCode == kHostMainWnd) target = curModule;
  else if (hostCode == kHostTvWall) target = kModuleWall;
  else if (hostCode == kHostMap) target = kModuleMap;
  switch (target) {
    case kModuleLive: return DropTarget::kVideoWnd;
    case kModuleWall: return devType == kDevTypeDecoder ? DropTarget::kTvWallDecoder : DropTarget::kTvWallChannel;
    case kModuleMap: return DropTarget::kMap;
    default: return DropTarget::kNone;
  }
}

namespace {

// A cloud login opens a device only with the login name and password the device manager gave it.
bool LacksCloudLogin(const DevInfo& dev, int loginType) {
  return loginType != 0 && (FixedTextView(dev.LoginName).empty() || FixedTextView(dev.LoginPsw).empty());
}

}  // namespace

UINT WatchRefusal(const DevInfo& dev, int loginType) {
  // Offline is tested first, so an offline device that also lacks its cloud login gets the offline
  // text.
  if (dev.nOnline == 0) return kStrDevOffline;
  if (LacksCloudLogin(dev, loginType)) return kStrNoDevLogin;
  return 0;
}

void ResetIpcResolution(DevInfo& dev) {
  if (dev.DevType != kDevTypeIpc) return;
  // The first text of Resolution (its first 20 bytes) is the one the grid uses.
  CopyFixedText(dev.Resolution, sizeof dev.DefRes, std::string(FixedTextView(dev.DefRes)).c_str());
}

bool SearchBoxMatch(const CString& itemText, const CString& pattern) {
  const bool wildcards = pattern.find('*') != CString::npos;
  return MatchNameFilter(itemText, pattern, wildcards ? FALSE : TRUE, '*') != FALSE;
}

UINT RunGroupAutoPlay(const std::vector<DevInfo*>& records, int gridCount, int loginType, const GroupPlayCalls& calls) {
  int grid = 0;
  int pane = 0;
  for (DevInfo* dev : records) {
    if (dev == nullptr) continue;
    if (calls.memoryOverLimit && calls.memoryOverLimit()) return kStrMemoryTooLarge;
    if (LacksCloudLogin(*dev, loginType)) return kStrNoDevLogin;
    // Null and offline records take no pane, because pane advances only after addWatch accepts a
    // record.
    if (dev->nOnline == 0) continue;
    ResetIpcResolution(*dev);
    // A full grid moves the same record on to the next grid's pane 0. With gridCount 2, if grid 0
    // answers kPaneBeyondLayout at pane 4, the record is retried at grid 1 pane 0. A full grid 1
    // then ends the run with 0 and leaves the remaining records unplayed.
    while (calls.addWatch(grid, pane, dev) == kPaneBeyondLayout) {
      if (++grid >= gridCount) return 0;  // no grid left
      pane = 0;
    }
    ++pane;
  }
  return 0;
}

std::string RelayInviteKey(const std::string& mac, const std::string& ip) { return mac + ":" + ip; }

int RelayChannelNumber(int kind, const std::string& devName) {
  constexpr int kKindVideoServer = 0;
  constexpr int kKindNvr = 4;
  if (kind == kKindVideoServer) {
    if (devName.empty()) return 0;
    const char last = devName.back();
    // Only the last character is read: "Cam7" gives 7, and "Stream12" gives 2.
    return last >= '0' && last <= '9' ? last - '0' : 0;
  }
  if (kind == kKindNvr) {
    const size_t dash = devName.rfind('-');
    if (dash == std::string::npos) return 0;
    // atoi reads the digits after the dash and gives 0 when none start the tail.
    return atoi(devName.c_str() + dash + 1);
  }
  return 0;
}

int RelayStreamSelector(int streamWord, int mainGridPanes, bool autoSwitchStream) {
  const bool fewPanes = mainGridPanes == 1 || mainGridPanes == 4 || mainGridPanes == 6 || mainGridPanes == 8;
  return autoSwitchStream && fewPanes ? 1 : streamWord;
}
