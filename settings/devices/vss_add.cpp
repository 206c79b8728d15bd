/*
 * Turns the device form into a relay server's login, refuses a name or an address and port already
 * listed, resolves the address and logs in, and keeps a login whose device-list request is
 * accepted. MakeVssLogin's result feeds CheckVssDuplicate and LogInToVss. The handle from
 * LogInToVss goes to KeepVssLogin, which appends the server to g_lstVssInfo under g_csVssInfo.
 */
#include "settings/devices/vss_add.h"

#include <cstring>

#include "core/logs/client_log.h"
#include "core/text/fixed_text.h"
#include "core/text/md5.h"
#include "pelk/pelk.h"
#include "relay/login/vss_info.h"
#include "settings/devices/dev_form.h"
#include "settings/devices/host_lookup.h"

VssLogin MakeVssLogin(const DevForm& form) {
  VssLogin server;
  server.name = form.name;
  server.address = form.address;
  server.login = form.login;
  // 33 bytes hold an MD5 digest's 32 hex digits and the terminating null.
  char digest[33];
  Md5UpperHex(form.password.c_str(), digest);
  server.digest = digest;
  server.port = FieldNumber(form.videoPort);
  return server;
}

UINT CheckVssDuplicate(const VssLogin& server, const std::list<Vemo2Node>& servers) {
  for (const Vemo2Node& node : servers) {
    // Either match alone counts. Addresses are compared as typed text here, so a host name and its
    // dotted address only meet in LogInToVss's lookup.
    if ((FixedTextView(node.IPAddr) == server.address && node.nPort == server.port) ||
        FixedTextView(node.DevName) == server.name) {
      return kMsgDevExists;
    }
  }
  return 0;
}

VssLoginResult LogInToVss(const VssLogin& server, const std::vector<std::pair<std::string, int>>& known) {
  VssLoginResult result;
  // The early returns below leave handle 0 with this error.
  result.error = PELK_LOGIN_UNREACHABLE;
  const std::string dotted = LookUpIpv4(server.address, kHostLookupMs);
  if (dotted.empty()) {
    WriteLog(3, "CSettingDevInfoDlg::OnBnClickedBtnDevAdd(): %s does not resolve, relay server %s not added",
             server.address.c_str(), server.name.c_str());
    result.unresolved = true;
    return result;
  }
  for (const auto& [address, port] : known) {
    if (port != server.port || LookUpIpv4(address, kHostLookupMs) != dotted) continue;
    WriteLog(3, "CSettingDevInfoDlg::OnBnClickedBtnDevAdd(): relay server %s is %s:%d, listed already as %s",
             server.name.c_str(), dotted.c_str(), server.port, address.c_str());
    result.duplicate = true;
    return result;
  }
  // The login goes to the resolved dotted address and sends the digest, never the typed password.
  result.handle = Pelk_Login(dotted.c_str(), server.port, server.login.c_str(), server.digest.c_str());
  result.error = result.handle != 0 ? PELK_LOGIN_OK : Pelk_GetLoginError();
  if (result.handle == 0) {
    WriteLog(3, "CSettingDevInfoDlg::OnBnClickedBtnDevAdd(): login to relay server %s (%s:%d) failed: %s",
             server.name.c_str(), dotted.c_str(), server.port, Pelk_GetLoginErrorText());
  }
  return result;
}

bool KeepVssLogin(const VssLogin& server, LONG handle) {
  // Only a return of 1 keeps the login.
  if (Pelk_InviteDeviceList(handle) != 1) {
    WriteLog(3, "CSettingDevInfoDlg::OnBnClickedBtnDevAdd(): relay server %s refused the device list, logged out",
             server.name.c_str());
    Pelk_LoginOut(handle);
    return false;
  }
  Vemo2Node node;
  node.nLoginHandle = handle;
  CopyFixedText(node.DevName, server.name.c_str());
  // The address is stored as typed, as FindVss and the form compare it.
  CopyFixedText(node.IPAddr, server.address.c_str());
  node.nPort = server.port;
  CopyFixedText(node.LoginName, server.login.c_str());
  CopyFixedText(node.Password, server.digest.c_str());
  {
    // The node is filled outside the lock; only the append is locked.
    CsLock lock(&g_csVssInfo);
    g_lstVssInfo.push_back(node);
  }
  WriteLog(6, "CSettingDevInfoDlg::OnBnClickedBtnDevAdd(): relay server %s (%s:%d) added", server.name.c_str(),
           server.address.c_str(), server.port);
  return true;
}
