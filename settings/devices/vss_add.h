// Adding a relay server (a video switch server, another Vemo serving through
// the relay) on the device page: the login, the first device-list request,
// the server kept in g_lstVssInfo and in "VssInfo.xml". Its devices arrive
// later with the library's device-list answer, which also fills the trees.
#pragma once

#include <list>
#include <string>

#include "platform/win_types.h"

struct DevForm;
struct Vemo2Node;

// A relay server as the form gives it.
struct VssLogin {
  std::string name, address, login;
  std::string digest;  // Md5UpperHex of the typed password: what is sent and stored
  int port = 0;        // the form's video port
};

VssLogin MakeVssLogin(const DevForm& form);

// 608 when a server has the typed address and port, or the typed name; else 0.
UINT CheckVssDuplicate(const VssLogin& server, const std::list<Vemo2Node>& servers);

// Looks the address up (a host name within kHostLookupMs) and logs in; the
// login handle, 0 when the name does not resolve or the login fails (each
// logged, why in `error`: PELK_LOGIN_*). It waits for the network: call it on
// a worker thread.
LONG LogInToVss(const VssLogin& server, LONG* error);

// After a login (UI thread): asks for the server's device list; when the
// library takes the request the server is appended to g_lstVssInfo (its
// address as typed; the caller then rewrites "VssInfo.xml"). A refused
// request ends the login again, so that no login stays open that nothing
// uses. true when kept.
bool KeepVssLogin(const VssLogin& server, LONG handle);
