// Which local files a peer may read: only record files (".avi") inside the
// "Record" tree of a record scheme's storage path. A peer names a file by the
// path text a search gave it; whatever else it names ("/etc/passwd", a path
// with "." or "..", a link anywhere below "Record") is refused, by the rules of
// records/search/rec_folder_tree.h.
#pragma once

#include <list>
#include <string>

struct RecSchemeInfo;

// The file of `peerPath` (ANSI, the program's Windows form) when it is a
// regular ".avi" file reached from the "Record" folder of one of the schemes'
// storage paths through real folders only: true, with *localPath the path to
// open (the peer's path as this client writes it).
bool ResolveServedRecordFile(const std::string& peerPath, const std::list<RecSchemeInfo*>& schemes,
                             std::string* localPath);
