// Deleting and renaming a relay server (a video switch server) on the device
// page. Both work on g_lstVssInfo, changed on the UI thread under
// g_csVssInfo (the relay library's threads read it under that lock).
#pragma once

#include <functional>
#include <list>
#include <string>

struct RelayDevice;
struct Vemo2Node;

// The server whose name, address and port all equal the form's; null for none.
Vemo2Node* FindVss(std::list<Vemo2Node>& servers, const std::string& name, const std::string& address, int port);

// Deletes a server of g_lstVssInfo: its login ends; when its device list came,
// the panes that show one of its devices forget it (`resetPanes`) and a
// device's player closes; its device list is emptied and the server erased.
void RemoveVss(const Vemo2Node* server, const std::function<void(const RelayDevice&)>& resetPanes);

enum class VssRename {
  kUnchanged,  // the server of that name has the typed address and port already
  kNameTaken,  // another server has the typed name
  kNotFound,   // no server has the typed address and port
  kRenamed,
};

// A relay server's new name: the first server with the typed name decides
// (unchanged, or the name is taken); else the server with the typed address
// and port takes the name (up to 255 characters).
VssRename RenameVss(std::list<Vemo2Node>& servers, const std::string& name, const std::string& address, int port);
