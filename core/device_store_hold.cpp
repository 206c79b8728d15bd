#include "core/device_store_hold.h"

#include <atomic>

#include "core/module_path.h"
#include "platform/paths.h"

namespace {

std::atomic<bool> g_held{false};

// The files that name devices, below the program folder.
constexpr const char* kHeldFiles[] = {
    "Config\\RecInfo.xml",   "Config\\Recover.xml",     "Config\\PatrolInfo.xml",   "Config\\BroadcastInfo.xml",
    "Config\\TVWall.xml",    "MapData\\MapInfo.dll",    "MapData\\MapDevInfo.dll",  "MapData\\MapSizeInfo.dll",
};

}  // namespace

void HoldDeviceStores() { g_held = true; }

void ReleaseDeviceStores() { g_held = false; }

bool DeviceStoresHeld() { return g_held; }

bool IsHeldDeviceStore(const std::string& path) {
  if (!g_held) return false;
  const std::string native = paths::NativePath(path);
  const std::string folder = GetModuleDir();
  for (const char* file : kHeldFiles) {
    if (paths::NativePath(folder + file) == native) return true;
  }
  return false;
}
