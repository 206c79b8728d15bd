/*
 * Builds, finds and toggles the record scheme named by DefaultSchemeName in the shared scheme
 * list, and picks storage drives for a new one. DefaultStoragePaths asks HasEnoughSpace about each
 * drive letter, and its result is meant for NewDefaultScheme, which fills every field and copies
 * the devices that IsRecordableChannel accepts. SwitchDefaultScheme and AddChannelToDefaultScheme
 * change the list's schemes in place and match them by their stored name text. Nothing here locks
 * or saves.
 */
#include "settings/record/default_rec_scheme.h"

#include "core/text/fixed_text.h"
#include "records/recording/rec_environment.h"
#include "settings/record/rec_scheme_channels.h"

namespace {

// Compared in whole units of 1024^3 bytes after truncation, so a drive with 4.99 such units free
// fails and one with 5.9 passes.
constexpr unsigned long long kMinFreeGb = 5;
// The number of StoragePath fields in RecSchemeInfo; both DefaultStoragePaths and NewDefaultScheme
// stop at it.
constexpr size_t kStoragePathCount = 3;

}  // namespace

std::string DefaultSchemeName() { return "Default Strategy"; }

// Null entries are skipped; with duplicate names the earliest in list order wins.
RecSchemeInfo* FindRecScheme(const std::list<RecSchemeInfo*>& schemes, const std::string& name) {
  for (RecSchemeInfo* scheme : schemes)
    if (scheme != nullptr && FixedTextView(scheme->SchemeName) == name) return scheme;
  return nullptr;
}

bool HasEnoughSpace(IRecEnvironment& env, const std::string& path) {
  uint64_t freeBytes = 0;
  // An empty path or a failed measurement counts as too little space, so a drive that cannot be
  // measured is never chosen.
  if (path.empty() || !env.FreeBytes(path, &freeBytes)) return false;
  // Example: 5,905,580,032 bytes divides down to 5.5, truncated to 5, which passes.
  return freeBytes / 1024 / 1024 / 1024 >= kMinFreeGb;
}

std::vector<std::string> DefaultStoragePaths(IRecEnvironment& env) {
  std::vector<std::string> found;
  // Drive C is never a candidate; the letters run D, E, ... K, eight in all.
  for (char drive = 'D'; drive <= 'K'; ++drive) {
    const std::string path = std::string(1, drive) + ":\\";
    if (HasEnoughSpace(env, path) && found.size() < kStoragePathCount) found.push_back(path);
  }
  return found;
}

RecSchemeInfo* NewDefaultScheme(const std::list<DevInfo>& devices, const std::vector<std::string>& storagePaths) {
  auto* scheme = new RecSchemeInfo();
  CopyFixedText(scheme->SchemeName, DefaultSchemeName().c_str());
  // Lets the loop fill the three fixed fields in order; paths past the third are dropped, and
  // fields without a path are left as constructed.
  char* paths[kStoragePathCount] = {scheme->StoragePath1, scheme->StoragePath2, scheme->StoragePath3};
  for (size_t i = 0; i < storagePaths.size() && i < kStoragePathCount; ++i)
    CopyFixedText(paths[i], sizeof(scheme->StoragePath1), storagePaths[i].c_str());
  scheme->SaveDate = 0;
  scheme->StorageScheme = 1;  // overwrite when full
  scheme->OnOff = 0;
  scheme->PreRecTime = 5;
  scheme->RecFileTime = 1800;
  scheme->RecAudio = 0;
  scheme->RecStreamType = 1;  // main stream
  scheme->StartType = 0;      // schedule
  scheme->DetRecTime = 60;
  RecTime span;
  span.TimeDuration = 1;
  span.DayOfWeek = 8;  // every day
  span.StartTime = TimeOfDay::FromHms(0, 0, 0);
  span.EndTime = TimeOfDay::FromHms(23, 59, 59);
  scheme->lstRecTime.push_back(span);
  // Each accepted device record is copied into the scheme by value, in device list order.
  for (const DevInfo& dev : devices) {
    if (IsRecordableChannel(dev)) scheme->lstDev.push_back(dev);
  }
  return scheme;
}

DefaultRecSwitch SwitchDefaultScheme(std::list<RecSchemeInfo*>& schemes, const std::string& name) {
  DefaultRecSwitch result;
  // Stays 1 for an empty list and drops to 0 when any non-null scheme is off after the toggle.
  result.allRecording = 1;
  for (RecSchemeInfo* scheme : schemes) {
    if (scheme == nullptr) continue;
    // Only the first scheme with the name is toggled, and it is tested below with its new value: a
    // default that was off and one other scheme that is on give a default that is on and
    // allRecording 1.
    if (result.scheme == nullptr && FixedTextView(scheme->SchemeName) == name) {
      scheme->OnOff = scheme->OnOff == 0 ? 1 : 0;
      result.scheme = scheme;
    }
    if (scheme->OnOff == 0) result.allRecording = 0;
  }
  return result;
}

bool AddChannelToDefaultScheme(std::list<RecSchemeInfo*>& schemes, const DevInfo& dev) {
  RecSchemeInfo* scheme = FindRecScheme(schemes, DefaultSchemeName());
  if (scheme == nullptr) return false;
  // Only DevName is compared, so a channel with the same display name but a different DevId is
  // refused.
  for (const DevInfo& channel : scheme->lstDev)
    if (FixedTextView(channel.DevName) == FixedTextView(dev.DevName)) return false;
  scheme->lstDev.push_back(dev);
  return true;
}
