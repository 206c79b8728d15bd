/*
 * Turns a folder picked in the native file dialog into the storage-path form the recording
 * settings keep: a drive letter, a colon and a backslash path when the folder lies under a
 * lettered drive folder, otherwise the native path as converted.
 */
#include "settings/record/storage_path_choice.h"

#include <algorithm>

#include "platform/files/paths.h"

std::string StoragePathOfFolder(const std::string& nativeFolder) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string drive = paths::DriveFolder(letter);
    if (nativeFolder.compare(0, drive.size(), drive) != 0) continue;
    // The match must end at a path component, so a drive folder named ".../d" does not claim
    // ".../dd"; equality with the drive folder itself is accepted.
    if (nativeFolder.size() != drive.size() && nativeFolder[drive.size()] != '/') continue;
    std::string rest = paths::FromNativePath(nativeFolder.substr(drive.size()));
    std::replace(rest.begin(), rest.end(), '/', '\\');
    while (!rest.empty() && rest.front() == '\\') rest.erase(rest.begin());
    return std::string(1, letter) + ":\\" + rest;
  }
  return paths::FromNativePath(nativeFolder);
}
