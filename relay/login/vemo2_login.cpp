/*
 * Logs in to relay servers and reports each outcome to a window as a heap Vemo2Node posted with
 * WM_VSS_LOGIN_RESULT. Run reads the server file and hands each entry in turn to LoginServer.
 * LoginServer turns the address into dotted IPv4, calls Pelk_Login, and posts either the logged-in
 * node (lParam 0) or a failure node (handle 0, nLoginError set, kVssLoginFailed). A successful
 * post hands the node to the window. When a post fails, the node is deleted here, and a successful
 * login is logged out again. Stop sets the flag that Run checks between servers, so a login
 * already under way is finished first.
 */
#include "relay/login/vemo2_login.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/logs/client_log.h"
#include "pelk/pelk.h"
#include "platform/windows/post_message.h"
#include "relay/login/vss_info.h"
#include "relay/login/vss_info_file.h"
#include "relay/relay_messages.h"

std::string CVemo2Login::DottedAddress(const char* address) {
  if (!address || !*address) return {};
  in_addr dotted{};
  if (inet_pton(AF_INET, address, &dotted) == 1) return address;
  addrinfo hints{};
  // Asking only for AF_INET makes the first answer an IPv4 sockaddr_in, which the casts below rely
  // on.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* answer = nullptr;
  if (getaddrinfo(address, nullptr, &hints, &answer) != 0 || !answer) return {};
  const auto* first = reinterpret_cast<const sockaddr_in*>(answer->ai_addr);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&first->sin_addr);
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
  // The text is built before the answer list is freed, because bytes points into that list.
  freeaddrinfo(answer);
  return text;
}

namespace {

Vemo2Node* NewNode(const VssServerEntry& server, LONG handle) {
  auto* node = new Vemo2Node();
  node->nLoginHandle = handle;
  node->nPort = server.nPort;
  std::memcpy(node->DevName, server.DevName, sizeof node->DevName);
  std::memcpy(node->IPAddr, server.IPAddr, sizeof node->IPAddr);
  std::memcpy(node->LoginName, server.LoginName, sizeof node->LoginName);
  std::memcpy(node->Password, server.Password, sizeof node->Password);
  return node;
}

// The main window keeps the server, offline, and says why once.
LONG PostFailure(const VssServerEntry& server, HWND notify, LONG error) {
  Vemo2Node* node = NewNode(server, 0);
  node->nLoginError = error;
  // When the post fails, the window never receives the node, so it is freed here; the cause is
  // returned either way.
  if (!PostMessage(notify, WM_VSS_LOGIN_RESULT, reinterpret_cast<WPARAM>(node), kVssLoginFailed)) delete node;
  return error;
}

}  // namespace

LONG CVemo2Login::LoginServer(const VssServerEntry& server, HWND notify, const char* caller, bool logFailure,
                              std::string* failure) {
  const std::string dotted = DottedAddress(server.IPAddr);
  if (dotted.empty()) {
    if (logFailure) WriteLog(6, "%s: %s does not resolve, DevName=%s", caller, server.IPAddr, server.DevName);
    if (failure != nullptr) *failure = "the address does not resolve";
    return PostFailure(server, notify, PELK_LOGIN_UNREACHABLE);
  }
  const LONG handle = Pelk_Login(dotted.c_str(), server.nPort, server.LoginName, server.Password);
  if (handle == 0) {
    const LONG error = Pelk_GetLoginError();
    if (logFailure) {
      WriteLog(6, "%s: login failed, DevName=%s, ip=%s, port=%d: %s", caller, server.DevName, dotted.c_str(),
               server.nPort, Pelk_GetLoginErrorText());
    }
    if (failure != nullptr) *failure = Pelk_GetLoginErrorText();
    // A failed Pelk_Login whose reported error is still PELK_LOGIN_OK would post a failure with no
    // cause, so that case is reported as unreachable.
    return PostFailure(server, notify, error == PELK_LOGIN_OK ? PELK_LOGIN_UNREACHABLE : error);
  }
  Vemo2Node* node = NewNode(server, handle);
  WriteLog(6, "%s: login ok, DevName=%s, ip=%s, port=%d", caller, server.DevName, dotted.c_str(), server.nPort);
  if (!PostMessage(notify, WM_VSS_LOGIN_RESULT, reinterpret_cast<WPARAM>(node), 0)) {
    // Nobody takes the record: the login it stands for ends here.
    Pelk_LoginOut(handle);
    delete node;
  }
  return PELK_LOGIN_OK;
}

DWORD CVemo2Login::Run() {
  std::vector<VssServerEntry> servers;
  if (ReadVssInfoFile(&servers)) {
    for (const VssServerEntry& server : servers) {
      // m_bStop is checked only between servers, so a stop waits for at most the login under way.
      if (m_bStop) break;
      LoginServer(server, m_hNotifyWnd, "CVemo2Login::Run()");
    }
  }
  // The (0, 1) end of the pass is posted even when the file could not be loaded and no server was
  // tried.
  PostMessage(m_hNotifyWnd, WM_VSS_LOGIN_RESULT, 0, 1);
  return 0;
}

void CVemo2Login::Stop() {
  // The flag is set before CThread::Stop waits, so Run sees it at its next server.
  m_bStop = true;
  CThread::Stop();
}
