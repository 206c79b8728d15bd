/*
 * Keeps the process-wide state of the hold on the files that name devices. A flag is read without
 * a lock, while the damaged list's copy path, the copies made when the hold ended and the end
 * listener sit under a mutex. HoldDeviceStores starts the hold and EndDeviceStoreHold ends it;
 * while it lasts, IsHeldDeviceStore tells writers which paths to leave alone. At the first save,
 * SetHeldStoresAside runs before the list is written. EndDeviceStoreHold follows on success and
 * RemoveHeldStoreCopies on failure.
 */
#include "core/device_store_hold.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "core/client_log.h"
#include "core/module_path.h"
#include "core/store_problems.h"
#include "platform/file_api.h"
#include "platform/paths.h"

namespace {

// Atomic so that DeviceStoresHeld and IsHeldDeviceStore take no lock; the strings and listener
// below are guarded by g_mutex.
std::atomic<bool> g_held{false};
std::mutex g_mutex;
std::string g_deviceListCopy;
std::vector<std::string> g_copies;
std::function<void()> g_listener;

// The files that name devices, below the program folder.
constexpr const char* kHeldFiles[] = {
    "Config\\RecInfo.xml",   "Config\\Recover.xml",     "Config\\PatrolInfo.xml",   "Config\\BroadcastInfo.xml",
    "Config\\TVWall.xml",    "MapData\\MapInfo.dll",    "MapData\\MapDevInfo.dll",  "MapData\\MapSizeInfo.dll",
};

}  // namespace

void HoldDeviceStores(const std::string& deviceListCopy) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_deviceListCopy = deviceListCopy;
  }
  // The flag is set only after the copy path is stored, so a reader that sees the hold finds the
  // path in place.
  g_held = true;
}

void ReleaseDeviceStores() { g_held = false; }

bool DeviceStoresHeld() { return g_held; }

bool IsHeldDeviceStore(const std::string& path) {
  if (!g_held) return false;
  // Both paths go through NativePath so that they are compared in one form.
  const std::string native = paths::NativePath(path);
  const std::string folder = GetModuleDir();
  for (const char* file : kHeldFiles) {
    if (paths::NativePath(folder + file) == native) return true;
  }
  return false;
}

std::string HeldDeviceListCopy() {
  // When nothing is held, the lock is not taken and the stored path is not looked at.
  if (!g_held) return {};
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_deviceListCopy;
}

bool SetHeldStoresAside(std::vector<std::string>* copies) {
  copies->clear();
  const std::string folder = GetModuleDir();
  for (const char* file : kHeldFiles) {
    const std::string path = folder + file;
    // A file that is not there names nothing; one that could not be read is
    // never written, and stays as it is.
    if (fileapi::KindOfNativeEntry(paths::NativePath(path)) != fileapi::EntryKind::kFile || IsUnreadStore(path)) {
      continue;
    }
    std::string bytes;
    std::string copy;
    // A failed read leaves `copy` empty just as a failed WriteAside does, so both end the attempt
    // the same way.
    if (fileapi::ReadWhole(path, bytes, fileapi::kAnyDataFileSize)) copy = fileapi::WriteAside(path, bytes.data(), bytes.size());
    if (copy.empty()) {
      WriteLog(3, "SaveDevInfo(): %s could not be kept aside before the device list takes the place of the one "
                  "that could not be read: the list is not written",
               path.c_str());
      // All or nothing: the copies already made are removed, so a failed attempt leaves no partial
      // set beside the files.
      RemoveHeldStoreCopies(*copies);
      copies->clear();
      return false;
    }
    copies->push_back(copy);
  }
  return true;
}

void RemoveHeldStoreCopies(const std::vector<std::string>& copies) {
  for (const std::string& copy : copies) fileapi::Remove(copy);
}

void EndDeviceStoreHold(const std::vector<std::string>& copies) {
  std::function<void()> listener;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_copies = copies;
    g_deviceListCopy.clear();
    // The listener is copied under the lock and called after the lock is released, so it can call
    // functions here that lock g_mutex again.
    listener = g_listener;
  }
  // The flag drops only after the copies are recorded, so HeldStoreCopies returns them as soon as
  // the hold reads as ended.
  g_held = false;
  for (const std::string& copy : copies) {
    WriteLog(3, "SaveDevInfo(): a device list took the place of the one that could not be read; a file that names "
                "devices was kept as it was, as %s",
             copy.c_str());
  }
  if (listener) listener();
}

std::vector<std::string> HeldStoreCopies() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_copies;
}

void SetDeviceStoreHoldEndListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_listener = std::move(listener);
}
