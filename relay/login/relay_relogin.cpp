/*
 * Runs relay server logins again, on a thread of its own, until they succeed or can no longer
 * succeed. Schedule queues a server once per address, port and login name, Forget drops one by
 * address and port, and Run sleeps on m_wake until the earliest entry is due. Run then logs in
 * without holding the lock and queues the entry again or drops it. m_lock guards the queue, the
 * server being tried (m_trying, m_bTrying), m_bForgetTrying and m_bStop.
 */
#include "relay/login/relay_relogin.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/logs/client_log.h"
#include "pelk/pelk.h"
#include "relay/login/vemo2_login.h"

namespace {

// The password is left out here, so a changed password neither adds a second entry nor escapes
// Forget.
bool SameServer(const VssServerEntry& a, const VssServerEntry& b) {
  return std::strcmp(a.IPAddr, b.IPAddr) == 0 && a.nPort == b.nPort && std::strcmp(a.LoginName, b.LoginName) == 0;
}

}  // namespace

bool CRelayRelogin::StillListed(const VssServerEntry& server) {
  std::vector<VssServerEntry> servers;
  if (!ReadVssInfoFile(&servers)) return false;
  return std::any_of(servers.begin(), servers.end(), [&](const VssServerEntry& listed) {
    // The password must match too: a server whose password changed in the file, or a file that
    // cannot be read, counts as no longer listed, and the entry is dropped untried.
    return SameServer(listed, server) && std::strcmp(listed.Password, server.Password) == 0;
  });
}

void CRelayRelogin::Schedule(const VssServerEntry& server) {
  std::lock_guard<std::mutex> lock(m_lock);
  // The server is out of m_entries while it is tried: scheduling it again undoes a Forget made
  // meanwhile, so its outcome is kept, and no second entry is queued.
  if (m_bTrying && SameServer(m_trying, server)) {
    m_bForgetTrying = false;
    return;
  }
  for (const Entry& entry : m_entries) {
    // A duplicate keeps the due time already set.
    if (SameServer(entry.server, server)) return;
  }
  Entry& entry = m_entries.emplace_back();
  entry.server = server;
  entry.due = Clock::now() + std::chrono::milliseconds(entry.retry.NextDelay(false));
  WriteLog(6, "CRelayRelogin::Schedule(): %s (%s port %d) is logged in to again in 1 s", server.DevName, server.IPAddr,
           server.nPort);
  m_wake.notify_all();
}

void CRelayRelogin::Forget(const char* ipAddr, int port) {
  if (!ipAddr) return;
  std::lock_guard<std::mutex> lock(m_lock);
  // Only address and port count, so entries of every login name at that server go.
  m_entries.remove_if(
      [&](const Entry& entry) { return std::strcmp(entry.server.IPAddr, ipAddr) == 0 && entry.server.nPort == port; });
  // The entry being tried cannot be removed here; the flag makes Run drop it once its try ends.
  if (m_bTrying && std::strcmp(m_trying.IPAddr, ipAddr) == 0 && m_trying.nPort == port) m_bForgetTrying = true;
}

size_t CRelayRelogin::Waiting() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_entries.size() + (m_bTrying ? 1 : 0);
}

bool CRelayRelogin::IsWaiting(const char* ipAddr, int port) const {
  if (!ipAddr) return false;
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_bTrying && std::strcmp(m_trying.IPAddr, ipAddr) == 0 && m_trying.nPort == port) return true;
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
    return std::strcmp(entry.server.IPAddr, ipAddr) == 0 && entry.server.nPort == port;
  });
}

DWORD CRelayRelogin::Run() {
  std::unique_lock<std::mutex> lock(m_lock);
  while (!m_bStop) {
    if (m_entries.empty()) {
      m_wake.wait(lock, [&] { return m_bStop || !m_entries.empty(); });
      continue;
    }
    auto next = std::min_element(m_entries.begin(), m_entries.end(),
                                 [](const Entry& a, const Entry& b) { return a.due < b.due; });
    if (Clock::now() < next->due) {
      // A server scheduled meanwhile may be due sooner: the wait is looked at again.
      m_wake.wait_until(lock, next->due);
      continue;
    }
    // Copied and erased before unlocking, so Schedule and Forget can run during the slow login and
    // see the try through m_bTrying.
    Entry entry = *next;
    m_entries.erase(next);
    m_bTrying = true;
    m_bForgetTrying = false;
    m_trying = entry.server;
    lock.unlock();
    const bool listed = StillListed(entry.server);
    // A failed try is said here, in one line with what follows it.
    std::string why;
    const LONG result = listed
                            ? CVemo2Login::LoginServer(entry.server, m_hNotifyWnd, "CRelayRelogin::Run()", false, &why)
                            : PELK_LOGIN_UNREACHABLE;
    if (listed && result == PELK_LOGIN_OK && entry.failures > 0) {
      WriteLog(6, "CRelayRelogin::Run(): %s logged in after %d failed tries", entry.server.DevName, entry.failures);
    }
    // A failure is new only if its code differs from the last one: two unreachable tries in a row
    // give one log line.
    const bool newFailure = result != PELK_LOGIN_OK && result != entry.lastFailure;
    if (result != PELK_LOGIN_OK) {
      ++entry.failures;
      entry.lastFailure = result;
    }
    lock.lock();
    m_bTrying = false;
    const VssServerEntry& server = entry.server;
    // Success, a Forget during the try, or a server no longer listed all end the retries.
    if (!listed || m_bForgetTrying || result == PELK_LOGIN_OK) {
      if (!listed) WriteLog(6, "CRelayRelogin::Run(): %s is no longer listed, not tried again", server.DevName);
      continue;
    }
    if (result == PELK_LOGIN_REFUSED) {
      WriteLog(6, "CRelayRelogin::Run(): %s (%s port %d) refuses the user name or password, not tried again",
               server.DevName, server.IPAddr, server.nPort);
      continue;
    }
    if (result == PELK_LOGIN_LOCKED_OUT) {
      // A try while locked out would count as one more failure and keep the lock.
      entry.due = Clock::now() + std::chrono::milliseconds(kLockedOutWaitMs);
      if (newFailure) {
        WriteLog(6, "CRelayRelogin::Run(): %s (%s port %d) has locked the user out, tried again in %d s",
                 server.DevName, server.IPAddr, server.nPort, kLockedOutWaitMs / 1000);
      }
      m_entries.push_back(entry);
      continue;
    }
    // A server whose key changed is tried again too: once the user has
    // removed its line from the known servers, the next try logs in. The
    // failure and the wait are said when either changed, not on every try.
    const DWORD delay = entry.retry.NextDelay(false);
    entry.due = Clock::now() + std::chrono::milliseconds(delay);
    if (newFailure || delay != entry.lastDelay) {
      WriteLog(6, "CRelayRelogin::Run(): %s (%s port %d) login failed: %s; it is tried again in %u s", server.DevName,
               server.IPAddr, server.nPort, why.c_str(), static_cast<unsigned>(delay / 1000));
      entry.lastDelay = delay;
    }
    m_entries.push_back(entry);
  }
  return 0;
}

void CRelayRelogin::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // m_bStop is set under the lock so that Run cannot miss the wake-up between testing it and
    // waiting. A login in progress still finishes, because Run tests m_bStop only at the top of
    // its loop.
    m_bStop = true;
    m_wake.notify_all();
  }
  CThread::Stop();
}
