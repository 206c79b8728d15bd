/*
 * Decides whether a path named by a peer is a record file this client may serve. The path must end
 * in ".avi" and lie below the "Record" folder of a storage path of some scheme. Its last level
 * must pass IsRecFolderLevel, and it must be found as a regular file inside the folder that
 * OpenRecTreeFolder opens for the levels above it. Schemes and their three storage paths are tried
 * in order, and the first one that finds the file decides.
 */
#include "relay/serving/served_file_path.h"

#include <sys/stat.h>

#include <vector>

#include "core/stores/rec_scheme.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "records/search/rec_folder_tree.h"

namespace {

bool EndsWith(const std::string& text, const char* tail) {
  const std::string end(tail);
  // The strict size check refuses a path that is exactly ".avi".
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The levels of `path` below `root` (both ANSI), when the path lies below it:
// compared in their native forms, so "D:\Rec" and its drive folder agree.
bool LevelsBelow(const std::string& path, const std::string& root, std::vector<std::string>* levels) {
  const std::string nativePath = paths::NativePath(path);
  // The trailing separator keeps "D:\Record2\x.avi" from counting as below "D:\Record".
  const std::string nativeRoot = paths::NativePath(root) + "/";
  if (nativePath.size() <= nativeRoot.size() || nativePath.compare(0, nativeRoot.size(), nativeRoot) != 0) {
    return false;
  }
  levels->clear();
  // The remainder is split at each separator: "a\b\c.avi" gives the levels "a", "b" and "c.avi",
  // and the last level is the file.
  const std::string rest = paths::FromNativePath(nativePath.substr(nativeRoot.size()));
  size_t from = 0;
  for (size_t at : paths::SeparatorPositions(rest)) {
    levels->push_back(rest.substr(from, at - from));
    from = at + 1;
  }
  levels->push_back(rest.substr(from));
  return true;
}

}  // namespace

bool ResolveServedRecordFile(const std::string& peerPath, const std::list<RecSchemeInfo*>& schemes,
                             std::string* localPath) {
  if (!EndsWith(peerPath, ".avi")) return false;
  for (const RecSchemeInfo* scheme : schemes) {
    if (!scheme) continue;
    for (const char* storage : {scheme->StoragePath1, scheme->StoragePath2, scheme->StoragePath3}) {
      std::vector<std::string> levels;
      // An unset storage path is skipped, since it has no "Record" tree to lie below.
      if (storage[0] == '\0' || !LevelsBelow(peerPath, paths::ChildPath(storage, "Record"), &levels)) continue;
      const std::string file = levels.back();
      levels.pop_back();
      if (!IsRecFolderLevel(file)) continue;
      const fileapi::FolderHandle folder = OpenRecTreeFolder(storage, levels);
      struct stat status {};
      // The file name is converted from GBK to UTF-8 for the lookup in the opened folder; S_ISREG
      // refuses a folder or other non-file that has an ".avi" name.
      if (!folder.Stat(codepage::GbkToUtf8(file), &status) || !S_ISREG(status.st_mode)) continue;
      // The path handed back is the peer's own text, unchanged.
      if (localPath) *localPath = peerPath;
      return true;
    }
  }
  return false;
}
