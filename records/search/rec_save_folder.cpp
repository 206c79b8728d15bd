/*
 * Works out where downloads are saved, for the page's device and for a relay channel. Any level
 * that breaks the folder-name rule is replaced with "_". It also creates such a folder one level
 * at a time. Both lookups go through every scheme without stopping, so a later scheme overrides an
 * earlier one.
 */
#include "records/search/rec_save_folder.h"

#include <vector>

#include "core/devices/dev_info.h"
#include "core/stores/rec_scheme.h"
#include "core/text/fixed_text.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "records/search/rec_folder_tree.h"

namespace {

// A name that names no folder of the record tree (".", "..", a separator;
// a relay peer's names included) gives the level "_" instead.
std::string Level(const std::string& name) { return IsRecFolderLevel(name) ? name : std::string("_"); }

}  // namespace

std::string RecSaveFolder(const DevInfo& dev, const std::list<RecSchemeInfo*>& schemes) {
  // The default level is the DevId, while the scheme path below uses the device folder name.
  std::string folder = "D:\\Record\\" + Level(FixedText(dev.DevId)) + "\\Remotion\\";
  const std::string name = FixedText(dev.DevName);
  for (const RecSchemeInfo* scheme : schemes) {
    bool holds = false;
    // An entry counts when its DevName equals the device's. The type and the channel are not
    // compared here.
    for (const DevInfo& entry : scheme->lstDev) holds = holds || FixedText(entry.DevName) == name;
    if (!holds) continue;
    for (const char* path : {scheme->StoragePath1, scheme->StoragePath2, scheme->StoragePath3}) {
      if (path[0] == '\0') continue;
      // Only the first non-empty storage path of a scheme is taken. The outer loop goes on, so the
      // last scheme that matches and has a path wins.
      folder = paths::ChildPath(path, "Record") + "\\" + Level(RecDeviceFolderName(dev)) + "\\Remotion\\";
      break;
    }
  }
  return folder;
}

std::string RelaySaveFolder(const std::string& serverName, const std::string& devName,
                            const std::list<RecSchemeInfo*>& schemes) {
  const std::string tail = "\\VSS\\" + Level(serverName) + "\\" + Level(devName) + "\\";
  std::string folder = "D:\\Record" + tail;
  for (const RecSchemeInfo* scheme : schemes) {
    if (!scheme) continue;
    for (const char* path : {scheme->StoragePath1, scheme->StoragePath2, scheme->StoragePath3}) {
      if (path[0] == '\0') continue;
      folder = paths::ChildPath(path, "Record") + tail;
      break;
    }
  }
  return folder;
}

bool CreateSaveFolder(const std::string& folder) {
  // Each prefix that ends before a separator is checked and made in turn, and the whole text comes
  // last.
  std::vector<size_t> ends = paths::SeparatorPositions(folder);
  ends.push_back(folder.size());
  for (size_t end : ends) {
    const std::string path = folder.substr(0, end);
    // A bare "X:" prefix is never made; it must already exist.
    const bool drive = path.size() == 2 && path[1] == ':';
    // Stops at the first level that can be neither found nor made.
    if (!path.empty() && !drive && !fileapi::IsDirectory(path) && !fileapi::MakeDirectory(path)) return false;
  }
  // The final check covers a text with a trailing separator, whose last prefix is the same folder.
  return fileapi::IsDirectory(folder);
}
