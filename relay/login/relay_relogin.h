// CRelayRelogin: logs in again, by itself, to the relay servers whose login
// failed or whose connection ended (a server restarted, the network dropped).
//
// Each server waits 1 s before its first try, and after every failed try
// twice as long as before, up to 60 s (as the UDP login does). Each try posts
// WM_VSS_LOGIN_RESULT to the notify window as the login pass does: (heap
// Vemo2Node, 0) for a login, after which the main window takes the server and
// its device list in again, or (heap Vemo2Node with handle 0 and the cause,
// kVssLoginFailed), which the main window says once. A server that refuses
// the user name or password is not tried again; one that has locked the user
// out is tried again when the lock-out has ended; one whose key changed is
// tried again, so that removing its line from the known servers takes effect
// at the next try. A server no longer listed in "Config\VssInfo.xml" is given up.
//
// Schedule and Forget run on the UI thread; the tries run on this thread,
// one after another.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>

#include "core/threads/thread_base.h"
#include "relay/login/vss_info_file.h"
#include "relay/udp/udp_login_retry.h"

class CRelayRelogin : public CThread {
 public:
  CRelayRelogin() = default;
  ~CRelayRelogin() override { Stop(); }

  void SetNotifyWnd(HWND hwnd) { m_hNotifyWnd = hwnd; }

  // The server (as VssInfo.xml lists it) is to be logged in to again; a server
  // that waits already (same address as written, port and user) keeps its turn.
  void Schedule(const VssServerEntry& server);
  // The server of this address and port is not tried any more.
  void Forget(const char* ipAddr, int port);
  // Servers waiting for their next try.
  size_t Waiting() const;
  // Whether a server of this address and port waits (or is being tried).
  bool IsWaiting(const char* ipAddr, int port) const;

  // The wait after a try that found the user locked out: the server's
  // lock-out (5 minutes after its latest failure) and a margin.
  static constexpr int kLockedOutWaitMs = 330000;

  DWORD Run() override;
  // Ends the waits and the thread (a login under way is finished first).
  void Stop() override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    VssServerEntry server;
    UdpLoginRetry retry;
    Clock::time_point due;
    // What was logged of its failed tries: a failure and a wait are said when
    // they change, not on every try.
    LONG lastFailure = 0;  // PELK_LOGIN_OK: none yet
    int failures = 0;
    DWORD lastDelay = 0;
  };
  // Whether the file still lists the server.
  static bool StillListed(const VssServerEntry& server);

  HWND m_hNotifyWnd = nullptr;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::list<Entry> m_entries;
  std::atomic<bool> m_bStop{false};
  // Under m_lock: the server being tried now (out of m_entries meanwhile), and
  // whether it was forgotten during its try.
  bool m_bTrying = false;
  bool m_bForgetTrying = false;
  VssServerEntry m_trying;
};
