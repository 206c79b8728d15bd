/*
 * Gives a resource folder as a native path ending in '/': the folder set with Set when there is
 * one, else the program folder passed through NativePath with the sub-folder appended.
 */
#include "platform/files/resource_folder.h"

#include "platform/files/paths.h"

std::string ResourceFolder::Get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!override_.empty()) return override_;
  return paths::NativePath(paths::ProgramFolder()) + subFolder_;
}

void ResourceFolder::Set(const std::string& nativeFolder) {
  std::lock_guard<std::mutex> lock(mutex_);
  override_ = nativeFolder;
  if (!override_.empty() && override_.back() != '/') override_ += '/';
}
