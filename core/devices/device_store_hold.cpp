#include "core/devices/device_store_hold.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "core/config_files/config_xml.h"
#include "core/config_files/store_problems.h"
#include "core/logs/client_log.h"
#include "core/program/module_path.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"

namespace {

std::atomic<bool> g_held{false};
std::mutex g_mutex;
std::string g_deviceListCopy;
std::vector<std::string> g_copies;
bool g_endUntaken = false;  // the hold ended and nobody has made the stores follow yet
// Who asks the question (the owner set last), and the answer of the change
// under way (the UI thread makes the changes; a change inside another's
// takes its answer).
std::vector<std::pair<const void*, std::function<bool()>>> g_askers;
int g_answersAlive = 0;  // more than one: a change made inside another's
std::atomic<bool> g_agreed{false};
bool g_cancelled = false;

// The files that name devices, below the program folder.
constexpr const char* kHeldFiles[] = {
    "Config\\RecInfo.xml", "Config\\Recover.xml",  "Config\\PatrolInfo.xml",  "Config\\BroadcastInfo.xml",
    "Config\\TVWall.xml",  "MapData\\MapInfo.dll", "MapData\\MapDevInfo.dll", "MapData\\MapSizeInfo.dll",
};

bool SamePath(const std::string& a, const std::string& b) { return paths::NativePath(a) == paths::NativePath(b); }

std::string DeviceListPath() { return ConfigFilePath("DevInfo.xml"); }

}  // namespace

void HoldDeviceStores(const std::string& deviceListCopy) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_deviceListCopy = deviceListCopy;
  }
  g_held = true;
}

void ReleaseDeviceStores() {
  g_held = false;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_endUntaken = false;
}

bool DeviceStoresHeld() { return g_held; }

bool IsHeldDeviceStore(const std::string& path) {
  if (!g_held) return false;
  const std::string folder = GetModuleDir();
  return std::any_of(std::begin(kHeldFiles), std::end(kHeldFiles),
                     [&](const char* file) { return SamePath(folder + file, path); });
}

bool IsHeldDeviceList(const std::string& path) { return g_held && !g_agreed && SamePath(DeviceListPath(), path); }

std::string HeldDeviceListCopy() {
  if (!g_held) return {};
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_deviceListCopy;
}

void SetUnreadListReplaceAsker(const void* owner, std::function<bool()> ask) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::erase_if(g_askers, [owner](const auto& asker) { return asker.first == owner; });
  if (ask) g_askers.emplace_back(owner, std::move(ask));
}

UnreadListReplaceAnswer::UnreadListReplaceAnswer() {
  if (g_answersAlive++ > 0) {
    cancelled_ = g_cancelled;
    return;
  }
  g_agreed = false;
  g_cancelled = false;
  if (!g_held || IsUnreadStore(DeviceListPath())) return;
  std::function<bool()> ask;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_askers.empty()) ask = g_askers.back().second;
  }
  const bool yes = ask && ask();
  WriteLog(6, "A device list in place of the one that could not be read: %s",
           yes   ? "the change is made"
           : ask ? "cancelled, nothing changed"
                 : "nobody to ask, nothing changed");
  g_agreed = yes;
  g_cancelled = cancelled_ = !yes;
}

UnreadListReplaceAnswer::~UnreadListReplaceAnswer() {
  if (--g_answersAlive > 0) return;
  g_agreed = false;
  g_cancelled = false;
}

bool UnreadListReplaceAgreed() { return g_agreed; }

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
    if (fileapi::ReadWhole(path, bytes, fileapi::kAnyDataFileSize))
      copy = fileapi::KeepAside(path, bytes.data(), bytes.size());
    if (copy.empty()) {
      WriteLog(3,
               "SaveDevInfo(): %s could not be kept aside before the device list takes the place of the one "
               "that could not be read: the list is not written",
               path.c_str());
      copies->clear();
      return false;
    }
    copies->push_back(copy);
  }
  return true;
}

void EndDeviceStoreHold(const std::vector<std::string>& copies) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_copies = copies;
    g_deviceListCopy.clear();
    g_endUntaken = true;
  }
  g_held = false;
  g_agreed = false;  // once
  for (const std::string& copy : copies) {
    WriteLog(3,
             "SaveDevInfo(): a device list took the place of the one that could not be read; a file that names "
             "devices was kept as it was, as %s",
             copy.c_str());
  }
}

std::vector<std::string> HeldStoreCopies() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_copies;
}

bool TakeDeviceStoreHoldEnd(std::vector<std::string>* copies) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_endUntaken) return false;
  g_endUntaken = false;
  if (copies != nullptr) *copies = g_copies;
  return true;
}
