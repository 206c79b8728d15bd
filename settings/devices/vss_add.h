// Adding a relay server (a video switch server, another Vemo serving through
// the relay) on the device page: the login, the first device-list request,
// the server kept in g_lstVssInfo and in "VssInfo.xml". Its devices arrive
// later with the library's device-list answer, which also fills the trees.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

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

struct VssLoginResult {
  LONG handle = 0;          // 0: no login
  LONG error = 0;           // why not: PELK_LOGIN_* (unreachable until the login answers)
  bool unresolved = false;  // the address does not resolve
  bool duplicate = false;   // a known server is this one under another name of its address
};

// Looks the address up (a host name within kHostLookupMs) and logs in,
// unless one of the `known` servers (address as typed, port) has the same
// port and an address that resolves to the same one. Each failure is logged.
// It waits for the network: call it on a worker thread.
VssLoginResult LogInToVss(const VssLogin& server, const std::vector<std::pair<std::string, int>>& known = {});

// After a login (UI thread): asks for the server's device list; when the
// library takes the request the server is appended to g_lstVssInfo (its
// address as typed; the caller then rewrites "VssInfo.xml"). A refused
// request ends the login again, so that no login stays open that nothing
// uses. true when kept.
bool KeepVssLogin(const VssLogin& server, LONG handle);
