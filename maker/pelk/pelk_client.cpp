/*
 * Viewing side of the relay: logs in to servers over Links and turns the Pelk_Invite* calls into
 * frames. Login makes an Attempt, starts its Link and blocks until the link's callbacks
 * (OnSecured, then LoginFrame via OnFrame, or OnClosed) end the attempt through EndAttempt. On
 * success EndAttempt moves the link into logins_, whose state holds pending requests by request id
 * and opened sessions by word. After that, OnFrame hands frames to Dispatch, and OnClosed removes
 * the login and posts WM_RELAY_SERVER_CLOSED. mutex_ guards attempts_ and logins_; links are
 * closed, drained and reaped outside it.
 */
#include "pelk/pelk_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <vector>

#include "pelk/pelk_auth.h"
#include "pelk/pelk_engine.h"
#include "pelk/pelk_identity.h"
#include "pelk/pelk_inner.h"
#include "pelk/pelk_log.h"
#include "pelk/pelk_wire.h"

namespace pelk {

namespace {

using Clock = std::chrono::steady_clock;

// Per thread, so logins on different threads do not overwrite each other's outcome; LastLoginError
// and LastLoginErrorText read only the calling thread's values.
thread_local LONG t_loginError = PELK_LOGIN_OK;
thread_local std::string t_loginErrorText;

}  // namespace

// Maps the requester's speed code to the serving one. For example 3 becomes 8, 9 becomes 4, and
// any value outside 2 to 11 becomes 1.
DWORD ServingSpeed(LONG requesterSpeed) {
  if (requesterSpeed >= 2 && requesterSpeed <= 6) return static_cast<DWORD>(requesterSpeed + 5);   // slow
  if (requesterSpeed >= 7 && requesterSpeed <= 11) return static_cast<DWORD>(requesterSpeed - 5);  // fast
  return 1;                                                                                        // normal
}

LONG Client::LastLoginError() { return t_loginError; }

std::string Client::LastLoginErrorText() { return t_loginErrorText; }

LONG Client::Login(const char* ipAddr, LONG port, const char* userName, const char* password) {
  // Set first, so every early return below reports an unreachable server.
  t_loginError = PELK_LOGIN_UNREACHABLE;
  t_loginErrorText.clear();
  in_addr address{};
  // Only a dotted IPv4 literal and a port from 1 to 65535 are accepted; host names fail here with
  // "no address".
  if (!ipAddr || inet_pton(AF_INET, ipAddr, &address) != 1 || port <= 0 || port > 65535) {
    t_loginErrorText = "no address";
    return 0;
  }
  auto attempt = std::make_shared<Attempt>();
  attempt->server = std::string(ipAddr) + ":" + std::to_string(port);
  // The user name is cut to kMaxUserName bytes; that cut name is sent in the hello and signed in
  // the proof.
  attempt->user = userName ? std::string(userName).substr(0, kMaxUserName) : std::string();
  attempt->password = password ? password : "";
  attempt->configFolder = engine_.ConfigFolder();
  attempt->clientNonce = MakeNonce();
  const EngineOptions& options = engine_.Options();
  LinkTiming timing = options.timing;
  // The login and connect timeouts from the options replace those in the copied link timing.
  timing.loginMs = options.loginTimeoutMs;
  timing.connectMs = options.connectTimeoutMs;
  // This one id serves as the link's id, the key in attempts_ and, on success, the login handle
  // returned to the caller.
  const uint32_t id = engine_.NextWord();
  auto link = std::make_shared<Link>(ipAddr, static_cast<int>(port), id, timing, options.limits);
  attempt->link = link;
  engine_.LinkStarted();
  std::unique_lock<std::mutex> lock(mutex_);
  // Registered before the link starts, so OnSecured and OnFrame can find the attempt.
  attempts_[id] = attempt;
  // Started under the lock: a logout that finds the link reaps it, and the
  // reaper's join must not meet a link whose thread is still being made.
  link->Start(this);
  // On the UI thread the wait runs the UI gate's jobs, so that a user check of
  // this same process's server is answered while the login waits.
  engine_.Gate().UiWait(lock, attemptsCv_, options.loginTimeoutMs + 1000, [&] { return attempt->done; });
  // Still under the lock: marking the attempt abandoned keeps a late EndAttempt from adding it to
  // logins_.
  if (!attempt->done) {
    attempt->abandoned = true;
    attempt->errorText = "no answer in time";
  }
  attempts_.erase(id);
  // Acceptance also needs the logins_ entry, which an abandoned attempt never gets and OnClosed
  // may already have removed.
  const bool accepted = attempt->done && attempt->error == PELK_LOGIN_OK && logins_.count(static_cast<LONG>(id));
  lock.unlock();
  if (!accepted) {
    // Not logged here: the caller says the failure (Pelk_GetLoginErrorText),
    // with what it does next, once.
    t_loginError = attempt->error == PELK_LOGIN_OK ? PELK_LOGIN_UNREACHABLE : attempt->error;
    t_loginErrorText = attempt->errorText;
    // The link is closed and its dispatch drained before the reaper takes it.
    link->Close("login failed");
    link->WaitDispatchIdle();
    engine_.Reap(std::move(link));
    return 0;
  }
  t_loginError = PELK_LOGIN_OK;
  qCInfo(lcPelk) << "relay login of" << PrintableText(attempt->user).c_str() << "at" << attempt->server.c_str()
                 << "as handle" << id;
  return static_cast<LONG>(id);
}

// Every caller holds mutex_. Only the first call has an effect, so a refusal followed by the
// closing of the link keeps the refusal's error.
void Client::EndAttempt(Link& link, Attempt& attempt, LONG error, const std::string& text) {
  if (attempt.done) return;
  attempt.done = true;
  attempt.error = error;
  attempt.errorText = text;
  if (error == PELK_LOGIN_OK && !attempt.abandoned) {
    // A login from here on: what the server sends next finds it.
    logins_[static_cast<LONG>(link.Id())].link = link.shared_from_this();
  }
  // Wakes Login's wait on attemptsCv_ and also the UI gate, whose UiWait checks the same
  // condition.
  attemptsCv_.notify_all();
  engine_.Gate().Notify();
}

// Runs once the link is secured: it checks the server's key against the one remembered for this
// address, then sends the hello.
void Client::OnSecured(Link& link) {
  std::shared_ptr<Attempt> attempt;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = attempts_.find(link.Id());
    if (found == attempts_.end()) return;
    attempt = found->second;
  }
  const std::string presented = link.PeerFingerprint();
  std::string remembered;
  // Only kChanged refuses the login; any other result goes on to the hello.
  if (CheckKnownServer(attempt->configFolder, attempt->server, presented, &remembered) == KnownServer::kChanged) {
    const std::string text = "the server's key has changed: it presents " + presented + ", not " + remembered +
                             " as before (another machine, or someone in between); refused";
    qCWarning(lcPelk) << "relay login at" << attempt->server.c_str() << ":" << text.c_str();
    std::lock_guard<std::mutex> lock(mutex_);
    EndAttempt(link, *attempt, PELK_LOGIN_KEY_CHANGED, text);
    link.Close("the server's key has changed");
    return;
  }
  // The hello carries the client nonce, the user name's length as a 32-bit value, and the user
  // name's bytes.
  link.Send(FrameBuilder(kHello)
                .Bytes(attempt->clientNonce.data(), attempt->clientNonce.size())
                .U32(static_cast<uint32_t>(attempt->user.size()))
                .Bytes(attempt->user.data(), attempt->user.size())
                .Finish(),
            SendClass::kControl);
}

// During a login, only a challenge of exactly kNonceSize bytes or a welcome of exactly 8 bytes is
// understood; any other frame ends the attempt and closes the link.
void Client::LoginFrame(Link& link, Attempt& attempt, uint16_t type, const uint8_t* payload, size_t length) {
  PayloadReader reader(payload, length);
  if (type == kChallenge && length == kNonceSize) {
    Nonce serverNonce{};
    std::memcpy(serverNonce.data(), payload, serverNonce.size());
    // Signs the full password text, the server's nonce, this attempt's nonce and the same cut user
    // name sent in the hello.
    const Proof proof = MakeProof(attempt.password.c_str(), serverNonce, attempt.clientNonce, attempt.user);
    link.Send(FrameBuilder(kProof).Bytes(proof.data(), proof.size()).Finish(), SendClass::kControl);
    return;
  }
  // A server with too many logins in progress answers at once, before its challenge.
  if (type == kWelcome && length == 8) {
    // The first 32-bit word is the status; the second is read and ignored.
    const uint32_t status = reader.U32();
    reader.U32();
    std::lock_guard<std::mutex> lock(mutex_);
    attempt.status = status;
    if (status == kWelcomeAccepted) {
      // The server's key is remembered only after the login is accepted; if that fails it is
      // logged, but the login still stands.
      link.SetLoggedIn();
      // The first login to this server remembers its key.
      if (!RememberServer(attempt.configFolder, attempt.server, link.PeerFingerprint())) {
        qCWarning(lcPelk) << "relay login at" << attempt.server.c_str() << ": the server's key cannot be remembered";
      }
      EndAttempt(link, attempt, PELK_LOGIN_OK, {});
      return;
    }
    static const char* const kWhy[] = {"accepted",
                                       "refused: user name or password",
                                       "refused: too many users",
                                       "refused: the user check did not answer",
                                       "refused: the server stops",
                                       "refused: too many logins in progress",
                                       "refused: locked out after too many failed logins"};
    // The status indexes kWhy; for example status 2 gives "refused: too many users", and status 9
    // gives "refused, status 9".
    const std::string why = status < std::size(kWhy) ? kWhy[status] : "refused, status " + std::to_string(status);
    // Only kWelcomeRefused and kWelcomeLockedOut have their own codes; every other refusal,
    // unknown ones included, is reported as busy.
    const LONG error = status == kWelcomeRefused     ? PELK_LOGIN_REFUSED
                       : status == kWelcomeLockedOut ? PELK_LOGIN_LOCKED_OUT
                                                     : PELK_LOGIN_BUSY;
    EndAttempt(link, attempt, error, why);
    link.Close("login refused");
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  EndAttempt(link, attempt, PELK_LOGIN_UNREACHABLE, "the server answered out of turn");
  link.Close("login out of turn");
}

// The login is taken out of logins_ under the lock, before the link is closed. Its OnClosed then
// finds no login and posts nothing. An unknown handle gives -1.
LONG Client::LogOut(LONG login) {
  std::shared_ptr<Link> link;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = logins_.find(login);
    if (found == logins_.end()) return -1;
    link = found->second.link;
    logins_.erase(found);
  }
  link->Close("logged out");
  link->WaitDispatchIdle();
  engine_.Reap(std::move(link));
  return 0;
}

// Handles and links are gathered under the lock and used after it is released, because LogOut
// takes mutex_ itself.
void Client::LogOutAll() {
  std::vector<LONG> handles;
  std::vector<std::shared_ptr<Link>> attempts;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [handle, state] : logins_) handles.push_back(handle);
    for (const auto& [id, attempt] : attempts_) {
      if (auto link = attempt->link.lock()) attempts.push_back(link);
    }
  }
  // Logins under way end now: their callers get 0.
  for (auto& link : attempts) link->Close("logged out");
  for (LONG handle : handles) LogOut(handle);
}

// An unknown login gives 0, the same as an outer address.
LONG Client::IsInnerIp(LONG login) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = logins_.find(login);
  if (found == logins_.end()) return 0;
  const Link& link = *found->second.link;
  return IsInnerNetwork(link.PeerAddress(), link.LocalAddress(), InterfaceMask(link.LocalAddress())) ? 1 : 0;
}

// Registers a link as a login directly, without an attempt or login exchange.
void Client::AdoptLogin(std::shared_ptr<Link> link) {
  std::lock_guard<std::mutex> lock(mutex_);
  logins_[static_cast<LONG>(link->Id())].link = std::move(link);
}

size_t Client::Logins() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logins_.size();
}

bool Client::Send(LONG login, std::vector<uint8_t> frame) {
  std::shared_ptr<Link> link;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = logins_.find(login);
    if (found == logins_.end()) return false;
    link = found->second.link;
  }
  return link->Send(std::move(frame), SendClass::kControl);
}

// Returns 0 for an unknown login; callers treat 0 as failure. When maxRequestsPerPeer requests are
// already pending, the one at begin() is dropped.
uint32_t Client::AddPending(LONG login, const Pending& pending) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = logins_.find(login);
  if (found == logins_.end()) return 0;
  LoginState& state = found->second;
  if (state.pending.size() >= engine_.Options().maxRequestsPerPeer) state.pending.erase(state.pending.begin());
  uint32_t rid = state.nextRid++;
  // Request id 0 is skipped because it means failure. For example, when nextRid is 0 the call
  // takes 0, then takes 1 instead.
  if (rid == 0) rid = state.nextRid++;
  state.pending[rid] = pending;
  return rid;
}

LONG Client::SendRecord(LONG login, uint16_t type, const void* record, size_t size) {
  return Send(login, FrameBuilder(type, size).Bytes(record, size).Finish()) ? 0 : -1;
}

LONG Client::InviteDeviceList(LONG login) {
  // Returns 1 when sent, and 0 when the login is unknown or the send fails.
  const uint32_t rid = AddPending(login, Pending{Kind::kDeviceList, {}, 0, 0, {}, false});
  if (rid == 0) return 0;
  return Send(login, FrameBuilder(kDeviceListReq).U32(rid).Finish()) ? 1 : 0;
}

LONG Client::InviteDeviceVideo(LONG login, const char* key, LONG stream, LONG channel) {
  if (!key) return -1;
  RelayRequestRecord record;
  CopyText(record.szDevKey, key);
  record.dwStream = static_cast<DWORD>(stream);
  record.dwChannel = static_cast<DWORD>(channel);
  return SendRecord(login, kVideoReq, &record, sizeof record);
}

LONG Client::InviteCloseDeviceVideo(LONG login, const char* key, LONG stream, LONG channel) {
  if (!key) return -1;
  RelayRequestRecord record;
  CopyText(record.szDevKey, key);
  record.dwStream = static_cast<DWORD>(stream);
  record.dwChannel = static_cast<DWORD>(channel);
  // The real-data callback for this stream is removed before the close is sent, so frames that
  // arrive later find no callback.
  engine_.RealData().Unregister(record.szDevKey, record.dwStream, record.dwChannel);
  return SendRecord(login, kVideoClose, &record, sizeof record);
}

LONG Client::InviteReplaySearch(LONG login, const ReplaySearchRequest& request) {
  const uint32_t rid =
      AddPending(login, Pending{Kind::kSearch, request.szDevKey, request.dwStreamSel, request.dwChannel, {}, false});
  if (rid == 0) return 0;
  ReplaySearchRequest record = request;
  // The request id becomes the search id and the return value, so the caller can match the
  // server's answer to it.
  record.dwSearchId = rid;
  return SendRecord(login, kSearchReq, &record, sizeof record) == 0 ? static_cast<LONG>(rid) : 0;
}

LONG Client::InviteReplaySearchByDate(LONG login, const char* key, LONG channel, int year, int month, int day) {
  if (!key) return -1;
  SearchByDateRequest record;
  CopyText(record.szDevKey, key);
  record.dwChannel = static_cast<DWORD>(channel);
  record.dwYear = static_cast<DWORD>(year);
  record.dwMonth = static_cast<DWORD>(month);
  record.dwDay = static_cast<DWORD>(day);
  const uint32_t rid = AddPending(login, Pending{Kind::kSearchDate, record.szDevKey, 0, record.dwChannel, {}, false});
  if (rid == 0) return -1;
  return Send(login, FrameBuilder(kSearchDateReq).U32(rid).Record(record).Finish()) ? 0 : -1;
}

LONG Client::InviteReplayStart(LONG login, const char* key, LONG stream, LONG channel, LONG kind, const char* path) {
  if (!key || !path) return -1;
  RelayFileRequest record;
  CopyText(record.szDevKey, key);
  record.dwStream = static_cast<DWORD>(stream);
  record.dwChannel = static_cast<DWORD>(channel);
  CopyText(record.szPath, path);
  record.dwKind = static_cast<DWORD>(kind);
  const uint32_t rid = AddPending(
      login, Pending{Kind::kReplay, record.szDevKey, record.dwStream, record.dwChannel, record.szPath, false});
  if (rid == 0) return -1;
  return Send(login, FrameBuilder(kReplayStartReq).U32(rid).Record(record).Finish()) ? 0 : -1;
}

LONG Client::InviteDloadStart(LONG login, const char* key, LONG stream, LONG channel, LONG kind, const char* path) {
  // Failure here is 0, while replay start reports -1.
  if (!key || !path) return 0;
  RelayFileRequest record;
  CopyText(record.szDevKey, key);
  record.dwStream = static_cast<DWORD>(stream);
  record.dwChannel = static_cast<DWORD>(channel);
  CopyText(record.szPath, path);
  record.dwKind = static_cast<DWORD>(kind);
  const uint32_t rid = AddPending(
      login, Pending{Kind::kDownload, record.szDevKey, record.dwStream, record.dwChannel, record.szPath, false});
  if (rid == 0) return 0;
  return Send(login, FrameBuilder(kDownloadStartReq).U32(rid).Record(record).Finish()) ? 1 : 0;
}

LONG Client::InviteReplayStartByDate(LONG login, const ReplayByDateRequest& request) {
  const uint32_t rid = AddPending(login, Pending{Kind::kByDate, request.szDevKey, 0, request.dwChannel, {}, false});
  if (rid == 0) return -1;
  return Send(login, FrameBuilder(kByDateStartReq).U32(rid).Record(request).Finish()) ? 0 : -1;
}

LONG Client::ReplayControl(LONG login, DWORD session2, uint32_t what, DWORD value) {
  // kCtrlCode with value 5 is a stop. The session is erased before the frame is sent, so further
  // steering of it gives -1 even if the send fails.
  const bool stop = what == kCtrlCode && value == 5;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = logins_.find(login);
    if (found == logins_.end()) return -1;
    auto session = found->second.sessions.find(session2);
    // The word must name a file-replay session on this login.
    if (session == found->second.sessions.end() || session->second.kind != Kind::kReplay) return -1;
    if (stop) found->second.sessions.erase(session);
  }
  return Send(login, FrameBuilder(kReplayCtrl).U32(session2).U32(what).U32(value).Finish()) ? 0 : -1;
}

LONG Client::ByDateControl(LONG login, const char* key, LONG channel, uint32_t what, DWORD value) {
  if (!key) return -1;
  const bool stop = what == kCtrlCode && value == 5;
  DWORD word = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = logins_.find(login);
    if (found == logins_.end()) return -1;
    LoginState& state = found->second;
    // The day replay of that key and channel; a caller that names the channel
    // otherwise still reaches the key's only day replay.
    auto match = state.sessions.end();
    int ofKey = 0;
    auto onlyOfKey = state.sessions.end();
    for (auto it = state.sessions.begin(); it != state.sessions.end(); ++it) {
      if (it->second.kind != Kind::kByDate || it->second.key != key) continue;
      ++ofKey;
      onlyOfKey = it;
      if (it->second.channel == static_cast<DWORD>(channel)) match = it;
    }
    // The fallback applies only when the key has exactly one day replay. For example, sessions on
    // channels 1 and 2 with channel 3 named give no match.
    if (match == state.sessions.end() && ofKey == 1) match = onlyOfKey;
    if (match == state.sessions.end()) {
      // Stopped before the server opened it: stopped as soon as it opens,
      // so the stop is taken.
      bool taken = false;
      // Only a stop is kept for a request the server has not opened yet; it marks every pending
      // day replay of the key, whatever its channel. Other controls return -1.
      if (stop) {
        for (auto& [rid, pending] : state.pending) {
          if (pending.kind == Kind::kByDate && pending.key == key) pending.stopped = taken = true;
        }
      }
      return taken ? 0 : -1;
    }
    // The session's map key is the word the server uses to name it.
    word = match->first;
    if (stop) state.sessions.erase(match);
  }
  return Send(login, FrameBuilder(kByDateCtrl).U32(word).U32(what).U32(value).Finish()) ? 0 : -1;
}

LONG Client::InviteDloadStop(LONG login, const char* key, const char* path) {
  if (!path) return -1;
  DWORD word = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = logins_.find(login);
    if (found == logins_.end()) return -1;
    LoginState& state = found->second;
    for (auto it = state.sessions.begin(); it != state.sessions.end(); ++it) {
      // A null key matches by path alone.
      if (it->second.kind == Kind::kDownload && it->second.path == path && (!key || it->second.key == key)) {
        word = it->first;
        state.sessions.erase(it);
        break;
      }
    }
    if (word == 0) {
      // Not opened by the server yet: stopped as soon as it opens, so the
      // stop is taken.
      bool taken = false;
      // The pending download is matched by path only; the key is not checked here.
      for (auto& [rid, pending] : state.pending) {
        if (pending.kind == Kind::kDownload && pending.path == path) pending.stopped = taken = true;
      }
      return taken ? 0 : -1;
    }
  }
  return Send(login, FrameBuilder(kDownloadStop).U32(word).Finish()) ? 0 : -1;
}

// ---- frames from the server --------------------------------------------------------

void Client::OnFrame(Link& link, uint16_t type, const uint8_t* payload, size_t length) {
  // The link id is also the login handle.
  const LONG login = static_cast<LONG>(link.Id());
  std::shared_ptr<Attempt> attempt;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = attempts_.find(link.Id());
    // Frames go to the login exchange until the attempt is done; frames on a link that is neither
    // logging in nor logged in are dropped.
    if (found != attempts_.end() && !found->second->done) {
      attempt = found->second;
    } else if (!logins_.count(login)) {
      return;
    }
  }
  // Called after the lock is released, because LoginFrame takes mutex_ itself.
  if (attempt) return LoginFrame(link, *attempt, type, payload, length);
  Dispatch(login, type, payload, length);
}

void Client::OnClosed(Link& link) {
  const LONG login = static_cast<LONG>(link.Id());
  std::shared_ptr<Link> self;
  bool wasLogin = false;
  bool stopped = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto attempt = attempts_.find(link.Id());
    if (attempt != attempts_.end()) {
      // Ends a login still in progress; EndAttempt ignores this if a refusal or acceptance already
      // ended it.
      EndAttempt(link, *attempt->second, PELK_LOGIN_UNREACHABLE,
                 std::string("the connection ended (") + link.CloseReason() + ")");
    }
    auto found = logins_.find(login);
    if (found != logins_.end()) {
      self = found->second.link;
      // Only a link still in logins_ counts, which is never the case after LogOut.
      wasLogin = self != nullptr;
      stopped = found->second.serverStopping;
      logins_.erase(found);
    }
  }
  // A link logged out by this side was handed to the reaper by LogOut, one
  // whose login failed or was given up by Login.
  if (!wasLogin) return;
  // Not logged out here: the server or the line went away. Said here once,
  // with why (the link and the viewer say nothing of it).
  const EngineOptions& options = engine_.Options();
  std::string why = link.CloseReason();
  // The link's close reasons are reworded with the configured limits; for example, with
  // deadAfterMs 30000 the text becomes "it sent nothing for 30000 ms".
  if (why == "peer silent") why = "it sent nothing for " + std::to_string(options.timing.deadAfterMs) + " ms";
  if (why == "peer reads nothing") why = "it read nothing for " + std::to_string(options.timing.writeStallMs) + " ms";
  // A server that announced it was stopping overrides any other reason.
  if (stopped) why = "the server stopped";
  qCWarning(lcPelk) << "relay connection to" << link.PeerText().c_str() << "ended:" << why.c_str();
  // The message carries the reason code and the login handle, so the viewer knows which login
  // ended.
  engine_.PostPlain(WM_RELAY_SERVER_CLOSED, stopped ? PELK_SERVER_STOPPED : PELK_SERVER_GONE, login);
  engine_.Reap(std::move(self));
}

}  // namespace pelk
