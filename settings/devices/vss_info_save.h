// The writer of "Config\VssInfo.xml", the relay servers the user added on the
// device page (the relay login reads it at start, relay/login/vss_info_file.h).
//
// The file is loaded and its root element's children are replaced by one
// Vemo2Node element per server, in list order, with the attributes DevName,
// IPAddr, LoginName, Password (the stored digest, never a typed password) and
// nPort; the declaration and the root stay as they were. The file is written
// whole through a temporary file, so a crash leaves the old one. A file that
// cannot be loaded (missing: the login creates it at the next start) is not
// written; that, and a failed write, are logged: the servers stay in memory.
#pragma once

#include <list>

struct Vemo2Node;

// true when the file was written.
bool SaveVssInfo(const std::list<Vemo2Node>& servers);
