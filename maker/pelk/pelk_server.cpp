/*
 * Serves the relay protocol to remote peers. An accept thread polls the listening socket and a
 * wake pipe and turns each admitted connection into a Link, whose own thread calls back into
 * OnSecured, OnFrame and OnClosed. A connection first logs in with a nonce challenge and a proof;
 * the proof is throttled per address and user, then checked by the host window through the
 * engine's gate. Requests of a logged-in peer are kept in requests_ under a fresh word and posted
 * to the host; the host's Rsp, Report and Notify calls find them by that word and send frames
 * back. Live videos wait in askedVideos_ until the host answers, then move to videos_ under a new
 * handle. mutex_ guards the peer, request, video and preset tables.
 */
#include "pelk/pelk_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include "pelk/pelk_engine.h"
#include "pelk/pelk_log.h"
#include "pelk/pelk_time.h"
#include "pelk/pelk_wire.h"
#include "platform/windows/post_message.h"

namespace pelk {

namespace {

// Copies `value` into a record from the engine's record store, so that a posted message carries
// its own copy instead of pointing at the caller's local record, which is gone once the handler
// returns.
template <class T>
T* NewRecordFrom(Engine& engine, const T& value) {
  T* record = engine.Records().NewRecord<T>();
  *record = value;
  return record;
}

// Builds the control record posted for a replay or download session (seek, index, speed or stop),
// from the key, stream, channel and path that the request kept when it was opened.
RelayReplayControl MakeControl(const std::string& key, DWORD stream, DWORD channel, DWORD value,
                               const std::string& path) {
  RelayReplayControl control;
  CopyText(control.szDevKey, key.c_str());
  control.dwStream = stream;
  control.dwChannel = channel;
  control.dwValue = value;
  CopyText(control.szPath, path.c_str());
  return control;
}

// The by-date counterpart of MakeControl: such sessions are named by key and channel only, without
// stream or path.
RelayByDateControl MakeByDateControl(const std::string& key, DWORD channel, DWORD value) {
  RelayByDateControl control;
  CopyText(control.szDevKey, key.c_str());
  control.dwChannel = channel;
  control.dwValue = value;
  return control;
}

// Rebuilds a live video request from a Video's stored fields, so that PostStops can post the
// video's close after the peer's own request record is gone.
RelayRequestRecord MakeRequestRecord(const std::string& key, DWORD stream, DWORD channel, DWORD word3) {
  RelayRequestRecord record;
  CopyText(record.szDevKey, key.c_str());
  record.dwStream = stream;
  record.dwChannel = channel;
  record.dwWord3 = word3;
  return record;
}

// The control value that, together with kCtrlCode, stops a session: SessionControl then takes the
// request out of requests_, and PostStops sends it for every replay of a closing peer.
constexpr DWORD kControlStop = 5;

}  // namespace

// The admission keeps the connections still logging in and the login throttle; it is built from
// the engine's options once and lives as long as the server.
Server::Server(Engine& engine) : engine_(engine), admission_(engine.Options().admission) {}

Server::~Server() { Stop(); }

// Restarts when already running. Returns 1 when listening, 0 on any failure, after a warning;
// nothing is left open on failure.
LONG Server::Start(const char* ipAddr, LONG port, LONG videoCount, LONG userCount) {
  if (IsRunning()) Stop();
  in_addr address{};
  // Only a dotted IPv4 address is accepted. A port of 0 is let through: the kernel then picks one,
  // which is read back below.
  if (!ipAddr || inet_pton(AF_INET, ipAddr, &address) != 1 || port < 0 || port > 65535) {
    qCWarning(lcPelk) << "relay server: cannot serve on" << (ipAddr ? ipAddr : "(none)") << "port" << port;
    return 0;
  }
  // The TLS identity is loaded or made before any socket exists, so a missing identity leaves
  // nothing to clean up.
  auto identity = std::make_shared<Identity>();
  if (!LoadOrMakeIdentity(engine_.ConfigFolder(), identity.get())) {
    qCWarning(lcPelk) << "relay server: no TLS identity; not serving on" << ipAddr << "port" << port;
    return 0;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  const int one = 1;
  // SO_REUSEADDR lets a restart bind the port again while old connections of the previous run are
  // still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in bindAddress{};
  bindAddress.sin_family = AF_INET;
  bindAddress.sin_addr = address;
  bindAddress.sin_port = htons(static_cast<uint16_t>(port));
  // The wake pipe is opened only once bind and listen have worked; if pipe2 fails, the socket is
  // closed like on any other failure here.
  if (bind(fd, reinterpret_cast<sockaddr*>(&bindAddress), sizeof bindAddress) != 0 || listen(fd, 64) != 0 ||
      pipe2(wakePipe_, O_CLOEXEC) != 0) {
    qCWarning(lcPelk) << "relay server: cannot listen on" << ipAddr << "port" << port << ":" << strerror(errno);
    ::close(fd);
    return 0;
  }
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.sin_port);
  videoLimit_ = videoCount;
  userLimit_ = userCount;
  listenFd_ = fd;
  {
    // identity_ is set under mutex_ because Admit, which runs under it on the accept thread, hands
    // it to each new link, and Fingerprint reads it there too.
    std::lock_guard<std::mutex> lock(mutex_);
    identity_ = std::move(identity);
  }
  // Set before the thread starts. Stop clears it first, and Login refuses a proof with
  // kWelcomeStopping once it is false.
  running_ = true;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  qCInfo(lcPelk) << "relay server serves on" << ipAddr << "port" << port_;
  return 1;
}

// The order matters. running_ goes false first so that logins already under way are refused; the
// accept thread is woken and joined before the sockets close; then the peers are told to stop;
// last, this thread waits up to 15 s for every OnClosed. Returns 0 in every case.
LONG Server::Stop() {
  running_ = false;
  if (listenFd_ >= 0) {
    const char stop = 1;
    // The byte's value is not read: AcceptLoop ends on any event on the pipe's read end.
    [[maybe_unused]] const ssize_t written = write(wakePipe_[1], &stop, 1);
    acceptThread_.join();
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    listenFd_ = wakePipe_[0] = wakePipe_[1] = -1;
  }
  // The links are copied under the lock and sent to after it is released, since Send and Close may
  // wake link threads that take mutex_ in their handlers.
  std::vector<std::shared_ptr<Link>> links;
  int refusals = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, peer] : peers_) links.push_back(peer.link);
    // A run of video refusals that never ended with a taken video is reported here. A run of one
    // was already said by SayVideoLimitRefusal, hence the test for more than one.
    refusals = std::exchange(limitRefusals_, 0);
  }
  if (refusals > 1) SayVideoLimitRefusalsEnded(refusals);
  // A peer that is logged in is told that the server stops (not that it went
  // away) before its connection ends; the others are closed at once.
  const std::vector<uint8_t> stopping = FrameBuilder(kServerStopping).Finish();
  for (auto& link : links) {
    if (link->IsLoggedIn()) {
      link->Send(stopping, SendClass::kControl);
      link->CloseWhenSent("relay server stopped");
    } else {
      link->Close("relay server stopped");
    }
  }
  // The peers' readers clean up; one may be waiting for this (UI) thread's user check.
  std::unique_lock<std::mutex> lock(mutex_);
  // UiWait lets a peer thread that waits on this UI thread's user check finish meanwhile; OnClosed
  // notifies peersCv_ after each erase, and the wait ends at 15 s even if peers remain.
  engine_.Gate().UiWait(lock, peersCv_, 15000, [&] { return peers_.empty(); });
  return 0;
}

// Only the limits change: viewers and users already in are kept, and the new values count from the
// next video request or login on.
LONG Server::Modify(LONG videoCount, LONG userCount) {
  if (!IsRunning()) return 0;
  videoLimit_ = videoCount;
  userLimit_ = userCount;
  return 1;  // the new limits are in force (also when they were the same)
}

// Runs on its own thread until Stop writes to the wake pipe. The wait has no timeout; an
// interrupted poll is retried, and any other poll error ends the loop.
void Server::AcceptLoop() {
  pthread_setname_np(pthread_self(), "pelkaccept");
  while (true) {
    pollfd pollers[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (poll(pollers, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The pipe is looked at before the listening socket, so a stop wins over a pending connection
    // in the same poll.
    if (pollers[1].revents) break;
    if (!(pollers[0].revents & POLLIN)) continue;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_CLOEXEC);
    // A failed accept4 is skipped and polling goes on.
    if (fd < 0) continue;
    const uint32_t address = from.sin_family == AF_INET ? ntohl(from.sin_addr.s_addr) : 0;
    // Admit runs under mutex_ because it changes peers_ and starts the link before a stop or a
    // kick can find it.
    std::lock_guard<std::mutex> lock(mutex_);
    Admit(fd, address);
  }
}

// Logs refusals at most once a second for each address and reason pointer, with how many there
// were. For example, 40 refusals from one address within a second of its last warning are counted
// only, and the next refusal after that second logs 41. The map is emptied past 1024 keys, which
// also drops those counts.
void Server::LogBusy(uint32_t address, const char* why) {
  const auto now = std::chrono::steady_clock::now();
  auto& [last, count] = busyLog_[{address, why}];
  ++count;
  if (now - last < std::chrono::seconds(1)) return;
  in_addr raw{};
  raw.s_addr = htonl(address);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &raw, text, sizeof text);
  qCWarning(lcPelk) << "relay server:" << count << "connection(s) from" << text << "refused:" << why;
  last = now;
  count = 0;
  if (busyLog_.size() > 1024) busyLog_.clear();
}

// Marks the peer so that OnFrame ignores its frames. With TLS up it gets the busy welcome and is
// closed once that is written. Otherwise its login deadline is pulled in to refuseMs from now
// (never later than before), and OnSecured answers it if the handshake finishes in time.
void Server::RefuseBusy(Peer& peer, const char* why) {
  peer.refusing = true;
  LogBusy(peer.address, why);
  if (peer.link->IsSecured()) {
    Welcome(*peer.link, kWelcomeBusy);
    peer.link->CloseWhenSent("too many logins in progress");
  } else {
    // Told once its TLS handshake is done (OnSecured), or dropped soon.
    peer.link->SetLoginDeadline(
        std::min(peer.link->LoginDeadline(),
                 std::chrono::steady_clock::now() + std::chrono::milliseconds(admission_.Policy().refuseMs)));
  }
}

// Called under mutex_ from AcceptLoop. The verdict may evict another connection still logging in,
// either dropping it at once or refusing it with an answer. It then drops this one outright,
// refuses it after its handshake, or lets it log in.
void Server::Admit(int fd, uint32_t address) {
  const uint32_t id = engine_.NextWord();
  const Admission::Verdict verdict = admission_.Arrive(id, address, std::chrono::steady_clock::now());
  if (verdict.evicted != 0) {
    auto evicted = peers_.find(verdict.evicted);
    if (evicted != peers_.end()) {
      if (verdict.dropEvicted) {
        LogBusy(evicted->second.address, verdict.why);
        evicted->second.refusing = true;
        evicted->second.link->Close("too many logins in progress");
      } else {
        RefuseBusy(evicted->second, verdict.why);
      }
    }
  }
  if (verdict.entry == Admission::Entry::kDrop) {
    // Closed before any TLS work: a flood costs next to nothing.
    LogBusy(address, verdict.why);
    ::close(fd);
    // A dropped connection is counted in taken_ too, so every accepted descriptor is counted once.
    ++taken_;
    return;
  }
  const EngineOptions& options = engine_.Options();
  // The link owns the descriptor from here on, and is the TLS server with the identity loaded by
  // Start.
  auto link = std::make_shared<Link>(fd, id, options.timing, options.limits, identity_);
  engine_.LinkStarted();
  ++taken_;  // after the live count, so that a taken connection is never missing from both
  Peer& peer = peers_[id];
  peer.link = link;
  peer.address = address;
  // A refused connection still gets a Link and a thread, so that it can be told it is busy after
  // its TLS handshake.
  if (verdict.entry == Admission::Entry::kRefuse) RefuseBusy(peer, verdict.why);
  // Started before the lock is let go: whoever finds the link in the list
  // (a stop, a kick) may close and reap it, and the reaper's join must not
  // meet a link whose thread is still being made.
  link->Start(this);
}

// Registers a link made elsewhere under its own id. A link that comes in logged in also counts as
// having sent its hello, so no hello of its own is taken later.
void Server::AdoptPeer(std::shared_ptr<Link> link, bool loggedIn) {
  std::lock_guard<std::mutex> lock(mutex_);
  Peer& peer = peers_[link->Id()];
  peer.address = link->PeerAddress();
  peer.link = std::move(link);
  peer.loggedIn = loggedIn;
  peer.helloSeen = loggedIn;
}

// Tells the admission that the connection got through its handshake. A peer marked refusing before
// the handshake was done gets its busy answer now, then is closed once that is written.
void Server::OnSecured(Link& link) {
  admission_.Stepped(link.Id(), std::chrono::steady_clock::now());
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = peers_.find(link.Id());
  if (found == peers_.end() || !found->second.refusing) return;
  Welcome(link, kWelcomeBusy);
  link.CloseWhenSent("too many logins in progress");
}

// The peer's state is read under the lock and acted on without it, because Login may wait a long
// time for a throttle turn or the user check. Frames of a refused or refusing peer are ignored
// while its link closes.
void Server::OnFrame(Link& link, uint16_t type, const uint8_t* payload, size_t length) {
  bool loggedIn = false;
  bool refused = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = peers_.find(link.Id());
    if (found == peers_.end()) return;
    loggedIn = found->second.loggedIn;
    refused = found->second.refused || found->second.refusing;
  }
  if (refused) return;
  if (!loggedIn) {
    Login(link, type, payload, length);
  } else if (type >= kHello && type <= kWelcome) {
    qCWarning(lcPelk) << "relay peer" << link.PeerText().c_str() << "sent a login frame after its login; dropping it";
    link.Close("login frame after the login");
  } else {
    Dispatch(link, type, payload, length);
  }
}

// The peer id goes out only with kWelcomeAccepted; every other status carries 0.
void Server::Welcome(Link& link, uint32_t status) {
  link.Send(FrameBuilder(kWelcome).U32(status).U32(status == kWelcomeAccepted ? link.Id() : 0).Finish(),
            SendClass::kControl);
}

// Two steps on the link thread. A hello (client nonce, name length, name) is answered by a
// challenge carrying the server nonce. Then a proof of exactly kProofSize bytes is throttled,
// limited by the user count and checked by the host. Any other frame before the login closes the
// link.
void Server::Login(Link& link, uint16_t type, const uint8_t* payload, size_t length) {
  PayloadReader reader(payload, length);
  // A refusal of this login: the connection is no longer one in progress.
  auto refuse = [&](uint32_t status, const std::string& user, const char* why) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      peers_[link.Id()].refused = true;
    }
    admission_.Ended(link.Id());
    qCWarning(lcPelk) << "relay server: login of" << PrintableText(user).c_str() << "from" << link.PeerText().c_str()
                      << "refused:" << why;
    Welcome(link, status);
    link.CloseWhenSent("login refused");
  };
  if (type == kHello) {
    Nonce clientNonce{};
    reader.Bytes(clientNonce.data(), clientNonce.size());
    const uint32_t nameLength = reader.U32();
    std::string user;
    // The name must fill exactly what remains after the length. For example, a length of 5 with 6
    // bytes left is malformed, as is any length over kMaxUserName.
    if (reader.Ok() && nameLength <= kMaxUserName && reader.Remaining() == nameLength) {
      user.resize(nameLength);
      reader.Bytes(user.data(), nameLength);
    } else {
      qCWarning(lcPelk) << "relay peer" << link.PeerText().c_str() << "sent a malformed login; dropping it";
      link.Close("malformed login");
      return;
    }
    admission_.Stepped(link.Id(), std::chrono::steady_clock::now());
    // The name is checked, proved and throttled as one text: a name that a
    // check could read shorter (a NUL) or otherwise than it travels is none.
    if (!Admission::AcceptableUserName(user)) return refuse(kWelcomeRefused, user, "a control byte in the user name");
    const Nonce serverNonce = MakeNonce();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Peer& peer = peers_[link.Id()];
      // A second hello on one connection is not answered: the link is closed.
      if (peer.helloSeen) {
        link.Close("second login");
        return;
      }
      peer.helloSeen = true;
      peer.user = user;
      peer.clientNonce = clientNonce;
      peer.serverNonce = serverNonce;
    }
    // From here a proof is expected, and it is checked against these two nonces and this name.
    link.Send(FrameBuilder(kChallenge).Bytes(serverNonce.data(), serverNonce.size()).Finish(), SendClass::kControl);
    return;
  }
  if (type != kProof) {
    qCWarning(lcPelk) << "relay peer" << link.PeerText().c_str() << "sent frame type" << type
                      << "before its login; dropping it";
    link.Close("frame before the login");
    return;
  }
  PelkPasswordVerifier verifier;
  size_t loggedInPeers = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Peer& peer = peers_[link.Id()];
    // A proof without a hello before it, or of the wrong size, ends the connection unanswered.
    if (!peer.helloSeen || length != kProofSize) {
      link.Close("proof without a challenge");
      return;
    }
    verifier.serverNonce = peer.serverNonce;
    verifier.clientNonce = peer.clientNonce;
    verifier.userName = peer.user;
    // Logged-in peers are counted now, before any wait; the user limit below uses this count.
    for (const auto& [id, other] : peers_) loggedInPeers += other.loggedIn ? 1 : 0;
  }
  std::memcpy(verifier.proof.data(), payload, kProofSize);
  admission_.Stepped(link.Id(), std::chrono::steady_clock::now());
  // After Stop has begun, a proof is refused without taking a throttle turn.
  if (!IsRunning()) return refuse(kWelcomeStopping, verifier.userName, "the server stops");
  // Failed logins of this address and user wait their turn; a locked-out pair
  // is refused unchecked (still only at its turn).
  LoginThrottle& throttle = admission_.Throttle();
  const uint32_t address = link.PeerAddress();
  // From here every return ends the throttle attempt. Failed and Succeeded are called with
  // turn.name, which may be the address's surplus or unrecorded pair and not the user's own name.
  const LoginThrottle::Turn turn = throttle.Take(address, verifier.userName, std::chrono::steady_clock::now());
  // The attempt ends with a verdict on its password, or without one.
  bool judged = false;
  // Calls Abandoned on every return that reached no verdict on the password: the link closed
  // during the wait, the peer was made to give way, the user limit was met, or the check did not
  // answer. The throttle then gives back the turn it kept.
  struct Unjudged {
    std::function<void()> release;
    ~Unjudged() { release(); }
  } unjudged{[&] {
    if (!judged) throttle.Abandoned(address, turn.name);
  }};
  // Waits only for a turn in the future. WaitInHandler returns false when the link closes or the
  // login deadline ends first, and the attempt is then abandoned.
  if (turn.at > std::chrono::steady_clock::now() && !link.WaitInHandler(turn.at)) return;
  {
    // Made to give way to another login while it waited for its turn.
    std::lock_guard<std::mutex> lock(mutex_);
    // An Admit on the accept thread may have evicted this connection while it waited; RefuseBusy
    // has then answered or will answer it.
    if (peers_[link.Id()].refusing) return;
  }
  // Counts a failure with the throttle. Its warning appears only when this failure starts a
  // lock-out, not for each later failure inside it.
  auto failed = [&](uint32_t status, const char* why) {
    judged = true;
    if (throttle.Failed(address, turn.name, std::chrono::steady_clock::now())) {
      qCWarning(lcPelk) << "relay server: logins of" << PrintableText(verifier.userName).c_str() << "from"
                        << link.PeerText().c_str() << "locked out for" << throttle.Policy().lockoutMs / 1000
                        << "s after" << throttle.Policy().lockoutFailures << "failed logins";
    }
    refuse(status, verifier.userName, why);
  };
  // A locked-out pair is refused unchecked at its turn, and the refusal counts as one more
  // failure, which keeps the lock-out going.
  if (turn.locked) return failed(kWelcomeLockedOut, "locked out after too many failed logins");
  // For example, with userLimit_ 4 and four peers logged in, a fifth is refused even with the
  // right password. This refusal judges no password, so the guard abandons the attempt.
  if (static_cast<LONG>(loggedInPeers) >= userLimit_) {
    return refuse(kWelcomeTooManyUsers, verifier.userName, "too many users");
  }
  // The check runs on the host window through the gate, with a timeout. An answer of 0 accepts;
  // answer starts at 1, so a refusal needs no answer written. Without a window nothing is asked,
  // and the login is refused as an unanswered check.
  const HWND window = engine_.MsgWnd();
  LRESULT answer = 1;
  // Tells the admission that the connection is waiting on the check, up to when the gate returns.
  admission_.Checking(link.Id(), true);
  const bool asked = window != nullptr && engine_.Gate().Run(
                                              engine_.GateOwner(),
                                              [&] {
                                                return SendMessage(window, WM_RELAY_CHECK_USER,
                                                                   reinterpret_cast<WPARAM>(verifier.userName.c_str()),
                                                                   reinterpret_cast<LPARAM>(&verifier));
                                              },
                                              engine_.Options().checkTimeoutMs, &answer);
  admission_.Checking(link.Id(), false);
  if (!asked) return refuse(kWelcomeCheckTimeout, verifier.userName, "the user check did not answer");
  if (answer != 0) return failed(kWelcomeRefused, "user name or password");
  judged = true;
  // Set before Succeeded so that the guard does not also call Abandoned for this attempt.
  throttle.Succeeded(address, turn.name);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // loggedIn is set before the welcome goes out, so any frame the peer sends after reading it is
    // routed to Dispatch.
    peers_[link.Id()].loggedIn = true;
  }
  admission_.LoggedIn(link.Id(), std::chrono::steady_clock::now());
  link.SetLoggedIn();
  qCInfo(lcPelk) << "relay server: peer" << PrintableText(verifier.userName).c_str() << "from"
                 << link.PeerText().c_str() << "logged in";
  Welcome(link, kWelcomeAccepted);
}

// Returns 0 when the peer already holds maxRequestsPerPeer requests. For example, with a limit of
// 8 and eight held, the ninth gets no word. The count walks all of requests_ under mutex_.
uint32_t Server::AddRequest(const Request& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t held = 0;
  for (const auto& [word, other] : requests_) held += other.peer == request.peer ? 1 : 0;
  if (held >= engine_.Options().maxRequestsPerPeer) return 0;
  const uint32_t word = engine_.NextWord();
  requests_[word] = request;
  return word;
}

// Matches the word and the kind. A handle of 0 accepts any owner, which is how answers that carry
// only the word look requests up; any other handle must be the owning peer. `out` is filled and
// `take` erases even when the peer is gone, and null is then returned.
std::shared_ptr<Link> Server::FindRequest(DWORD handle, DWORD word, Kind kind, Request* out, bool take) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = requests_.find(word);
  if (found == requests_.end() || found->second.kind != kind) return nullptr;
  if (handle != 0 && found->second.peer != handle) return nullptr;
  auto peer = peers_.find(found->second.peer);
  if (out) *out = found->second;
  if (take) requests_.erase(found);
  if (peer == peers_.end()) return nullptr;
  return peer->second.link;
}

std::shared_ptr<Link> Server::PeerLink(uint32_t peer) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = peers_.find(peer);
  return found == peers_.end() ? nullptr : found->second.link;
}

// Only logged-in peers get here. A malformed frame closes the link; a peer over its request limit
// is only logged, and that request gets no answer.
void Server::Dispatch(Link& link, uint16_t type, const uint8_t* payload, size_t length) {
  PayloadReader reader(payload, length);
  const uint32_t peer = link.Id();
  auto malformed = [&] {
    qCWarning(lcPelk) << "relay peer" << link.PeerText().c_str() << "sent a malformed frame of type" << type
                      << "; dropping it";
    link.Close("malformed frame");
  };
  auto tooMany = [&] {
    qCWarning(lcPelk) << "relay peer" << link.PeerText().c_str() << "has too many open requests; type" << type
                      << "refused";
  };
  switch (type) {
    // Nothing to do: the frame's arrival alone counts as traffic for the link.
    case kPing: return;
    case kDeviceListReq: {
      // Posted with the word only, as PostPlain; RspDeviceList later finds the request by that
      // word.
      Request request{Kind::kDeviceList, peer, reader.U32(), {}, 0, 0, 0, {}};
      if (!reader.Ok()) return malformed();
      const uint32_t word = AddRequest(request);
      if (word == 0) return tooMany();
      engine_.PostPlain(WM_RELAY_GET_DEVICE_LIST, 0, word);
      return;
    }
    case kVideoReq:
    case kVideoClose: {
      RelayRequestRecord record;
      if (!reader.Record(&record)) return malformed();
      Terminate(record.szDevKey);
      return type == kVideoReq ? VideoRequest(link, record) : VideoClose(link, record);
    }
    case kSearchReq: {
      ReplaySearchRequest record;
      if (!reader.Record(&record)) return malformed();
      Terminate(record.szDevKey);
      Terminate(record.szStart);
      Terminate(record.szEnd);
      // The search id of the record serves as the request's rid, and RspReplaySearch answers with
      // the search id the host passes back.
      const uint32_t word = AddRequest(Request{Kind::kSearch, peer, record.dwSearchId, record.szDevKey, 0, 0, 0, {}});
      if (word == 0) return tooMany();
      engine_.Post(WM_RELAY_REPLAY_SEARCH, NewRecordFrom(engine_, record), word);
      return;
    }
    case kSearchDateReq: {
      const uint32_t rid = reader.U32();
      SearchByDateRequest record;
      if (!reader.Record(&record)) return malformed();
      Terminate(record.szDevKey);
      // The record's handle is overwritten with this peer's id. The host's answers pass it back,
      // and FindRequest then accepts them only for this peer.
      record.dwHandle = peer;
      const uint32_t word =
          AddRequest(Request{Kind::kSearchDate, peer, rid, record.szDevKey, record.dwStream, record.dwChannel, 0, {}});
      if (word == 0) return tooMany();
      engine_.Post(WM_RELAY_REPLAY_SEARCH_BY_DATE, NewRecordFrom(engine_, record), word);
      return;
    }
    case kReplayStartReq:
    case kDownloadStartReq: {
      const uint32_t rid = reader.U32();
      RelayFileRequest record;
      if (!reader.Record(&record)) return malformed();
      Terminate(record.szDevKey);
      Terminate(record.szPath);
      record.dwHandle = peer;
      const Kind kind = type == kReplayStartReq ? Kind::kReplay : Kind::kDownload;
      const uint32_t word =
          AddRequest(Request{kind, peer, rid, record.szDevKey, record.dwStream, record.dwChannel, 0, record.szPath});
      if (word == 0) return tooMany();
      // Sent before the host is asked: it gives the peer the word for this rid, so the peer can
      // steer or stop the session before the host answers.
      link.Send(FrameBuilder(kSessionOpened).U32(rid).U32(peer).U32(word).Finish(), SendClass::kControl);
      engine_.Post(type == kReplayStartReq ? WM_RELAY_REPLAY_START : WM_RELAY_DOWNLOAD_REQUEST,
                   NewRecordFrom(engine_, record), word);
      return;
    }
    case kByDateStartReq: {
      const uint32_t rid = reader.U32();
      ReplayByDateRequest record;
      if (!reader.Record(&record)) return malformed();
      Terminate(record.szDevKey);
      record.dwHandle = peer;
      const uint32_t word = AddRequest(Request{Kind::kByDate, peer, rid, record.szDevKey, 0, record.dwChannel, 0, {}});
      if (word == 0) return tooMany();
      link.Send(FrameBuilder(kSessionOpened).U32(rid).U32(peer).U32(word).Finish(), SendClass::kControl);
      engine_.Post(WM_RELAY_REPLAY_START_BY_DATE, NewRecordFrom(engine_, record), word);
      return;
    }
    case kReplayCtrl:
    case kByDateCtrl:
    case kDownloadStop: return SessionControl(link, type, payload, length);
    case kPtzDirection: {
      RelayPtzDirection record;
      if (!reader.Record(&record)) return malformed();
      Terminate(record.szDevKey);
      engine_.Post(WM_RELAY_PTZ_DIRECTION, NewRecordFrom(engine_, record), 0);
      return;
    }
    case kPtzPreset: {
      RelayPtzPreset record;
      if (!reader.Record(&record)) return malformed();
      Terminate(record.szDevKey);
      Terminate(record.szPreset);
      engine_.Post(WM_RELAY_PTZ_PRESET, NewRecordFrom(engine_, record), 0);
      return;
    }
    case kPtzAux: {
      RelayPtzAux record;
      if (!reader.Record(&record)) return malformed();
      Terminate(record.szDevKey);
      engine_.Post(WM_RELAY_PTZ_AUX, NewRecordFrom(engine_, record), 0);
      return;
    }
    // Kept in presetAsks_ under the same per-peer bound as requests; RspInvitePreset answers every
    // asker of the same key and channel.
    case kPtzPresetList: {
      RelayRequestRecord record;
      if (!reader.Record(&record)) return malformed();
      Terminate(record.szDevKey);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t asked = 0;
        for (const PresetAsk& ask : presetAsks_) asked += ask.peer == peer ? 1 : 0;
        if (asked >= engine_.Options().maxRequestsPerPeer) return tooMany();
        presetAsks_.push_back(PresetAsk{peer, record.szDevKey, record.dwChannel});
      }
      engine_.Post(WM_RELAY_PTZ_PRESET_LIST, NewRecordFrom(engine_, record), 0);
      return;
    }
    // An unknown type is logged and skipped; the connection stays.
    default:
      qCWarning(lcPelk) << "relay peer" << link.PeerText().c_str() << "sent a frame of unknown type" << type
                        << "; skipped";
      return;
  }
}

// A replay or by-date control carries word, code and value; a download stop carries only the word
// and is treated as code kCtrlCode with kControlStop. `what` indexes the message tables below, so
// any value past kCtrlSpeed, or a trailing byte, is malformed.
void Server::SessionControl(Link& link, uint16_t type, const uint8_t* payload, size_t length) {
  PayloadReader reader(payload, length);
  const DWORD word = reader.U32();
  const DWORD what = type == kDownloadStop ? static_cast<DWORD>(kCtrlCode) : reader.U32();
  const DWORD value = type == kDownloadStop ? kControlStop : reader.U32();
  if (!reader.Ok() || reader.Remaining() != 0 || what > kCtrlSpeed) {
    qCWarning(lcPelk) << "relay peer" << link.PeerText().c_str() << "sent a malformed session control; dropping it";
    link.Close("malformed frame");
    return;
  }
  const Kind kind = type == kReplayCtrl ? Kind::kReplay : type == kByDateCtrl ? Kind::kByDate : Kind::kDownload;
  Request request;
  const bool stop = what == kCtrlCode && value == kControlStop;
  // The peer must own the word. A stop takes the request out, so data reported after it finds
  // nothing and is not sent.
  if (!FindRequest(link.Id(), word, kind, &request, stop)) {
    qCInfo(lcPelk) << "relay peer" << link.PeerText().c_str() << "steers session" << word << "it does not hold";
    return;
  }
  if (kind == Kind::kByDate) {
    static constexpr UINT kMessages[] = {WM_RELAY_REPLAY_SEEK_BY_DATE, WM_RELAY_REPLAY_CONTROL_BY_DATE,
                                         WM_RELAY_REPLAY_SPEED_BY_DATE};
    engine_.Post(kMessages[what], NewRecordFrom(engine_, MakeByDateControl(request.key, request.channel, value)), word);
    return;
  }
  static constexpr UINT kMessages[] = {WM_RELAY_REPLAY_SEEK, WM_RELAY_REPLAY_INDEX, WM_RELAY_REPLAY_SPEED};
  // A download takes no other control: whatever the code, WM_RELAY_DOWNLOAD_STOP is posted.
  const UINT msg = kind == Kind::kDownload ? WM_RELAY_DOWNLOAD_STOP : kMessages[what];
  engine_.Post(msg,
               NewRecordFrom(engine_, MakeControl(request.key, request.stream, request.channel, value, request.path)),
               word);
}

// The caller holds mutex_. Every viewer entry counts, in running and in asked videos alike, so a
// peer watching two videos counts twice against videoLimit_.
size_t Server::ViewersLocked() const {
  size_t viewers = 0;
  for (const auto& [handle, video] : videos_) viewers += video.viewers.size();
  for (const auto& [word, video] : askedVideos_) viewers += video.viewers.size();
  return viewers;
}

// Four outcomes, chosen under the lock: join a running video and get its stored answer at once;
// join a video already asked for and be answered with the others; ask the host for a new one; or,
// over the limit, be refused. For example, with videoLimit_ 4 and four viewers, a peer already
// watching a running video gets its answer again, while any new viewer is refused.
void Server::VideoRequest(Link& link, const RelayRequestRecord& record) {
  const uint32_t peer = link.Id();
  std::vector<uint8_t> joined;  // the answer for a peer that joins an answered video
  DWORD word = 0;
  bool waits = false;  // the peer waits for the answer to a video asked for already
  int refusals = 0;    // over the limit: the refusals of this run, this one counted
  int runEnded = 0;    // a video taken: the refusals of the run that ends
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto watches = [&](const Video& video) {
      return std::any_of(video.viewers.begin(), video.viewers.end(),
                         [&](const Viewer& viewer) { return viewer.peer == peer; });
    };
    bool full = false;  // the video runs or is asked for, and takes no viewer more
    for (auto& [handle, video] : videos_) {
      if (!video.IsFor(record.szDevKey, record.dwStream, record.dwChannel)) continue;
      if (!watches(video)) {
        if (static_cast<LONG>(ViewersLocked()) >= videoLimit_) {
          full = true;
          break;
        }
        // From the next key frame on: what it would get before decodes to nothing.
        video.viewers.push_back(Viewer{peer, record.dwWord3, true});
      }
      joined = FrameBuilder(kVideoAnswer, 4 + PELK_VIDEO_ANSWER_SIZE)
                   .U32(PELK_STATUS_ANSWER)
                   .Bytes(&video.answer, PELK_VIDEO_ANSWER_SIZE)
                   .Finish();
      qCInfo(lcPelk) << "relay server: live video of" << PrintableText(record.szDevKey).c_str() << "also to"
                     << link.PeerText().c_str() << "(" << video.viewers.size() << "peers)";
      break;
    }
    if (joined.empty() && !full) {
      for (auto& [asked, video] : askedVideos_) {
        if (!video.IsFor(record.szDevKey, record.dwStream, record.dwChannel)) continue;
        // Answered with the others when the answer comes; a peer that would
        // pass the limit is refused (never left waiting for an answer).
        if (!watches(video) && static_cast<LONG>(ViewersLocked()) >= videoLimit_) {
          full = true;
        } else {
          // A peer already waiting for this video is not added twice, but still waits for the
          // answer.
          if (!watches(video)) video.viewers.push_back(Viewer{peer, record.dwWord3, true});
          waits = true;
        }
        break;
      }
      if (!waits && !full && static_cast<LONG>(ViewersLocked()) < videoLimit_) {
        word = engine_.NextWord();
        Video& video = askedVideos_[word];
        video.key = record.szDevKey;
        video.stream = record.dwStream;
        video.channel = record.dwChannel;
        video.word = word;
        video.word3 = record.dwWord3;
        // The first asker starts with dropping false, so it gets the frames from the host's first
        // one on.
        video.viewers.push_back(Viewer{peer, record.dwWord3, false});
      }
    }
    // A taken or joined video ends a run of refusals. For example, three refusals followed by a
    // join give one warning at the first refusal and one saying three in all.
    if (!joined.empty() || waits || word != 0) {
      runEnded = std::exchange(limitRefusals_, 0);
    } else {
      refusals = ++limitRefusals_;
    }
  }
  if (runEnded > 1) SayVideoLimitRefusalsEnded(runEnded);
  if (!joined.empty()) {
    link.Send(std::move(joined), SendClass::kControl);
    return;
  }
  if (waits) return;
  if (word == 0) {
    // The refusal carries the asked key and ids in the answer record, then the reason word after
    // it.
    SayVideoLimitRefusal(record, link, refusals);
    RelayVideoAnswer answer;
    std::memcpy(answer.szDevKey, record.szDevKey, sizeof answer.szDevKey);
    answer.dwMainId = record.dwStream;
    answer.dwSubId = record.dwChannel;
    // Why follows the record: a peer that does not read it still sees a refusal.
    link.Send(FrameBuilder(kVideoAnswer)
                  .U32(PELK_STATUS_REFUSED)
                  .Bytes(&answer, PELK_VIDEO_ANSWER_SIZE)
                  .U32(PELK_REFUSED_VIDEO_LIMIT)
                  .Finish(),
              SendClass::kControl);
    return;
  }
  // The host answers through RspDeviceVideo with this word.
  engine_.Post(WM_RELAY_VIDEO_REQUEST, NewRecordFrom(engine_, record), word);
}

void Server::SayVideoLimitRefusal(const RelayRequestRecord& record, const Link& link, int refusals) const {
  // Only the first refusal of a run is logged; the rest are counted in limitRefusals_.
  if (refusals != 1) return;  // counted; said in all when the run ends
  qCWarning(lcPelk) << "relay server: live video of" << PrintableText(record.szDevKey).c_str() << "for"
                    << link.PeerText().c_str() << "refused: more than" << videoLimit_.load()
                    << "forwarded videos (further refusals are counted until a video is taken again)";
}

void Server::SayVideoLimitRefusalsEnded(int refusals) const {
  qCWarning(lcPelk) << "relay server:" << refusals << "live video(s) in all refused over the limit of"
                    << videoLimit_.load() << "forwarded videos";
}

// The caller holds mutex_. Removes the peer from every video, or only from the one matching
// `only`, in both maps. Each video whose last viewer left is taken out and returned for its close
// to be posted.
std::vector<Server::Video> Server::LeaveVideos(uint32_t peer, const RelayRequestRecord* only) {
  std::vector<Video> ended;
  for (auto* videos : {&videos_, &askedVideos_}) {
    for (auto it = videos->begin(); it != videos->end();) {
      Video& video = it->second;
      if (only && !video.IsFor(only->szDevKey, only->dwStream, only->dwChannel)) {
        ++it;
        continue;
      }
      const size_t before = video.viewers.size();
      std::erase_if(video.viewers, [&](const Viewer& viewer) { return viewer.peer == peer; });
      if (video.viewers.empty() && before > 0) {
        // The last one left: the serving handlers close what they opened for
        // it (a video asked for and not answered yet too: its session may
        // hang on a stream object already).
        ended.push_back(std::move(video));
        it = videos->erase(it);
      } else {
        ++it;
      }
    }
  }
  return ended;
}

void Server::VideoClose(Link& link, const RelayRequestRecord& record) {
  std::vector<Video> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended = LeaveVideos(link.Id(), &record);
  }
  // The request word of that video goes along, so that a close never ends
  // another video of the same stream; a video that others still watch goes on.
  if (ended.empty()) {
    qCInfo(lcPelk) << "relay server: live video of" << PrintableText(record.szDevKey).c_str() << "left by"
                   << link.PeerText().c_str();
    return;
  }
  for (const Video& video : ended) {
    // The request word of the video is posted, even for a running video, which is keyed by its
    // handle in videos_.
    engine_.Post(WM_RELAY_VIDEO_CLOSE, NewRecordFrom(engine_, record), video.word);
  }
}

// Runs without mutex_. Posts a close for each ended video and a stop for each replay, by-date or
// download session; device lists and searches have nothing to stop and fall to the default.
void Server::PostStops(const std::vector<Request>& requests, const std::vector<Video>& videos) {
  for (const Video& video : videos) {
    engine_.Post(WM_RELAY_VIDEO_CLOSE,
                 NewRecordFrom(engine_, MakeRequestRecord(video.key, video.stream, video.channel, video.word3)),
                 video.word);
  }
  for (const Request& request : requests) {
    // The word of each request is kept in word3 by OnClosed (see there).
    const DWORD word = request.word3;
    switch (request.kind) {
      case Kind::kReplay:
        engine_.Post(WM_RELAY_REPLAY_SEEK,
                     NewRecordFrom(engine_, MakeControl(request.key, request.stream, request.channel, kControlStop,
                                                        request.path)),
                     word);
        break;
      case Kind::kByDate:
        engine_.Post(WM_RELAY_REPLAY_SEEK_BY_DATE,
                     NewRecordFrom(engine_, MakeByDateControl(request.key, request.channel, kControlStop)), word);
        break;
      case Kind::kDownload:
        engine_.Post(WM_RELAY_DOWNLOAD_STOP,
                     NewRecordFrom(engine_, MakeControl(request.key, request.stream, request.channel, 0, request.path)),
                     word);
        break;
      default: break;
    }
  }
}

// Runs once on the link thread when the connection ends. Under the lock it takes the peer out,
// leaves its videos, collects its requests and drops its preset asks, then wakes Stop's wait.
// `self` keeps the link alive until it is handed to the reaper.
void Server::OnClosed(Link& link) {
  std::vector<Request> sessions;
  std::vector<Video> videos;
  std::shared_ptr<Link> self;
  bool wasLoggedIn = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = peers_.find(link.Id());
    if (found != peers_.end()) {
      self = found->second.link;
      wasLoggedIn = found->second.loggedIn;
      peers_.erase(found);
    }
    videos = LeaveVideos(link.Id(), nullptr);
    for (auto it = requests_.begin(); it != requests_.end();) {
      if (it->second.peer != link.Id()) {
        ++it;
        continue;
      }
      Request session = it->second;
      // The word is the map key, which the request itself does not hold, so it travels in word3 to
      // PostStops.
      session.word3 = it->first;
      sessions.push_back(session);
      it = requests_.erase(it);
    }
    std::erase_if(presetAsks_, [&](const PresetAsk& ask) { return ask.peer == link.Id(); });
    peersCv_.notify_all();
  }
  admission_.Ended(link.Id());
  if (wasLoggedIn) {
    qCInfo(lcPelk) << "relay server: peer" << link.PeerText().c_str() << "gone (" << link.CloseReason() << ")";
  }
  PostStops(sessions, videos);
  // Wakes a wait of the UI thread on the gate, such as Stop's, now that a peer is gone.
  engine_.Gate().Notify();
  // Handed to the engine's Reap rather than joined here: this is the link's own thread, and Join
  // may not be called from it.
  if (self) engine_.Reap(std::move(self));
}

// ---- answers -----------------------------------------------------------------

LONG Server::RspDeviceList(LONG status, DWORD word, const RelayDeviceEntry* list, LONG count) {
  // The request is taken, so the list is answered once. A refusal, a null list or a negative count
  // sends zero entries; any count past kMaxListEntries is cut to that many.
  Request request;
  std::shared_ptr<Link> link = FindRequest(0, word, Kind::kDeviceList, &request, true);
  if (!link) return -1;
  if (status != PELK_STATUS_ANSWER || !list || count < 0) count = 0;
  const size_t entries = std::min<size_t>(static_cast<size_t>(count), kMaxListEntries);
  FrameBuilder frame(kDeviceList, 12 + entries * sizeof(RelayDeviceEntry));
  frame.U32(request.rid).U32(static_cast<uint32_t>(status)).U32(static_cast<uint32_t>(entries));
  for (size_t i = 0; i < entries; ++i) frame.Record(list[i]);
  return link->Send(frame.Finish(), SendClass::kControl) ? 0 : -1;
}

// Takes the asked video out whatever the answer. An answer counts as accepted only with the answer
// status and at least one parameter block; the video then moves to videos_ under a new handle,
// which is returned for the host's data reports. Otherwise 0 is returned and every waiting viewer
// gets the refusal.
DWORD Server::RspDeviceVideo(LONG status, const char* key, DWORD stream, DWORD channel, DWORD word3, DWORD word,
                             const BYTE* video, const BYTE* audio) {
  (void)word3;
  const bool accepted = status == PELK_STATUS_ANSWER && (video || audio);
  DWORD handle = 0;
  RelayVideoAnswer answer;
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = askedVideos_.find(word);
    if (found == askedVideos_.end()) return 0;
    Video asked = std::move(found->second);
    askedVideos_.erase(found);
    // The host's key is used when given, and the asked key otherwise.
    CopyText(answer.szDevKey, key ? key : asked.key.c_str());
    answer.dwMainId = stream;
    answer.dwSubId = channel;
    if (accepted) {
      if (audio) std::memcpy(answer.AudioParam, audio, PELK_AUDIO_PARAM_SIZE);
      if (video) std::memcpy(answer.VideoParam, video, PELK_VIDEO_PARAM_SIZE);
    }
    for (const Viewer& viewer : asked.viewers) {
      auto peer = peers_.find(viewer.peer);
      if (peer != peers_.end()) links.push_back(peer->second.link);
    }
    if (accepted) {
      handle = engine_.NextWord();
      asked.answer = answer;
      videos_[handle] = std::move(asked);
    }
  }
  const uint32_t sent = accepted ? PELK_STATUS_ANSWER : PELK_STATUS_REFUSED;
  const std::vector<uint8_t> frame =
      FrameBuilder(kVideoAnswer, 4 + PELK_VIDEO_ANSWER_SIZE).U32(sent).Bytes(&answer, PELK_VIDEO_ANSWER_SIZE).Finish();
  for (auto& link : links) link->Send(frame, SendClass::kControl);
  return handle;
}

// Every viewer is snapshot under the lock; the frame is built once and then sent to each through
// its own queue, without the lock.
LONG Server::ReportAVData(DWORD handle, const char* key, DWORD stream, DWORD channel, LONG kind, const BYTE* data,
                          LONG length, const RelayFrameInfo* info) {
  if (handle == 0 || !data || length < 1) return -1;
  struct Target {
    uint32_t peer;
    std::shared_ptr<Link> link;
    bool dropping;
  };
  std::vector<Target> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = videos_.find(handle);
    if (found == videos_.end()) return -1;
    for (const Viewer& viewer : found->second.viewers) {
      auto peer = peers_.find(viewer.peer);
      if (peer != peers_.end()) targets.push_back(Target{viewer.peer, peer->second.link, viewer.dropping});
    }
  }
  // A key frame is a video frame whose key flag has bit 0 set; a frame without info is never one.
  const bool keyVideo = kind == PELK_MEDIA_VIDEO && info && (info->dwKeyFlag & 1u);
  const RelayFrameInfo frameInfo = info ? *info : RelayFrameInfo{};
  FrameBuilder builder(kVideoFrame, 76 + static_cast<size_t>(length));
  builder.FixedText(key, PELK_KEY_SIZE).U32(stream).U32(channel).I32(kind).Record(frameInfo);
  builder.Bytes(data, static_cast<size_t>(length));
  const std::vector<uint8_t> frame = builder.Finish();
  // Each peer through its own queue: a slow one (or one that has just joined)
  // loses frames up to the next key frame that finds room, the others go on.
  bool anySent = false;
  std::vector<std::pair<uint32_t, bool>> changed;  // peer, dropping now
  for (Target& target : targets) {
    // A dropping viewer resumes only at a key frame, and only when its queue holds at most half
    // the live limit. For example, with liveBytes of 1 MiB and 600 KiB queued, it waits for a
    // later key frame.
    if (target.dropping && (!keyVideo || target.link->QueuedBytes() > target.link->Limits().liveBytes / 2)) continue;
    const bool sent = target.link->Send(frame, SendClass::kLive);
    anySent = anySent || sent;
    // The state flips when the send result equals the old flag: a dropping viewer that was sent to
    // stops dropping, and a viewer whose live send failed starts dropping.
    if (sent == target.dropping) changed.emplace_back(target.peer, !sent);
  }
  // Looked up again because the video may have closed while the lock was released.
  if (!changed.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = videos_.find(handle);
    if (found != videos_.end()) {
      for (Viewer& viewer : found->second.viewers) {
        for (const auto& [peer, dropping] : changed) {
          if (viewer.peer == peer) viewer.dropping = dropping;
        }
      }
    }
  }
  // -1 when no viewer was sent the frame.
  return anySent ? 0 : -1;
}

// Only the running video is forgotten; its viewers are sent nothing more for it.
LONG Server::CloseDeviceVideo(DWORD handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  return videos_.erase(handle) ? 0 : -1;
}

LONG Server::RspReplaySearch(LONG status, DWORD searchId, DWORD word, LONG count, const char* text) {
  Request request;
  std::shared_ptr<Link> link = FindRequest(0, word, Kind::kSearch, &request, true);
  if (!link) return -1;
  // Text counts only with an answer status. Text that would not fit a payload together with 16
  // more bytes turns the answer into a refusal without text.
  size_t length = (status == PELK_STATUS_ANSWER && text) ? std::strlen(text) : 0;
  if (length + 16 > kMaxPayload) {
    status = PELK_STATUS_REFUSED;
    length = 0;
  }
  if (status != PELK_STATUS_ANSWER) count = 0;
  FrameBuilder frame(kSearchResult, 12 + length);
  frame.U32(searchId).U32(static_cast<uint32_t>(status)).U32(static_cast<uint32_t>(count)).Bytes(text, length);
  return link->Send(frame.Finish(), SendClass::kControl) ? 0 : -1;
}

LONG Server::RspReplayStart(LONG status, DWORD handle, DWORD word, const BYTE* video, const BYTE* audio,
                            const char* path, LONG seconds) {
  Request request;
  // A refused start takes the request out; an accepted one keeps it for the data, controls and
  // stop that follow.
  std::shared_ptr<Link> link = FindRequest(handle, word, Kind::kReplay, &request, status != PELK_STATUS_ANSWER);
  if (!link) return -1;
  FrameBuilder frame(kReplayStartResult, 20 + PELK_AUDIO_PARAM_SIZE + PELK_VIDEO_PARAM_SIZE + PELK_PATH_SIZE);
  frame.U32(request.rid).U32(static_cast<uint32_t>(status)).U32(request.peer).U32(word).I32(seconds);
  frame.Block(status == PELK_STATUS_ANSWER ? audio : nullptr, PELK_AUDIO_PARAM_SIZE);
  frame.Block(status == PELK_STATUS_ANSWER ? video : nullptr, PELK_VIDEO_PARAM_SIZE);
  frame.FixedText(path ? path : request.path.c_str(), PELK_PATH_SIZE);
  return link->Send(frame.Finish(), SendClass::kControl) ? 0 : -1;
}

LONG Server::ReportReplayData(DWORD handle, DWORD word, LONG kind, const BYTE* data, LONG length,
                              const RelayFrameInfo* info) {
  if (!data || length < 1) return -1;
  std::shared_ptr<Link> link = FindRequest(handle, word, Kind::kReplay, nullptr, false);
  if (!link) return -1;
  FrameBuilder frame(kReplayData, 32 + static_cast<size_t>(length));
  frame.U32(word).I32(kind).Record(info ? *info : RelayFrameInfo{}).Bytes(data, static_cast<size_t>(length));
  // A bulk send waits up to bulkWaitMs for room, and -1 tells the host the piece did not go out.
  return link->Send(frame.Finish(), SendClass::kBulk, engine_.Options().bulkWaitMs) ? 0 : -1;
}

LONG Server::NotifyReplayStop(DWORD handle, DWORD word) {
  // Taken out, so any data reported after the stop finds nothing.
  std::shared_ptr<Link> link = FindRequest(handle, word, Kind::kReplay, nullptr, true);
  if (!link) return -1;
  return link->Send(FrameBuilder(kReplayEnd).U32(word).Finish(), SendClass::kControl) ? 0 : -1;
}

LONG Server::ReportReplayDataByDate(DWORD handle, DWORD word, LONG kind, const BYTE* data, LONG length,
                                    const RelayFrameInfo* info, const BYTE* video, const BYTE* audio, LONG first,
                                    LONG seconds, DWORD startSecond) {
  if (!data || length < 1) return -1;
  std::shared_ptr<Link> link = FindRequest(handle, word, Kind::kByDate, nullptr, false);
  if (!link) return -1;
  // A non-zero `first` adds the video and audio parameter blocks, and the flag word before them
  // tells the peer they follow.
  const bool blocks = first != 0;
  FrameBuilder frame(kByDateData,
                     44 + static_cast<size_t>(length) + (blocks ? PELK_VIDEO_PARAM_SIZE + PELK_AUDIO_PARAM_SIZE : 0));
  frame.U32(word).I32(kind).Record(info ? *info : RelayFrameInfo{});
  frame.U32(blocks ? 1 : 0).I32(seconds).U32(startSecond);
  if (blocks) frame.Block(video, PELK_VIDEO_PARAM_SIZE).Block(audio, PELK_AUDIO_PARAM_SIZE);
  frame.Bytes(data, static_cast<size_t>(length));
  return link->Send(frame.Finish(), SendClass::kBulk, engine_.Options().bulkWaitMs) ? 0 : -1;
}

LONG Server::NotifyReplayStopByDate(DWORD handle, DWORD word) {
  std::shared_ptr<Link> link = FindRequest(handle, word, Kind::kByDate, nullptr, true);
  if (!link) return -1;
  return link->Send(FrameBuilder(kByDateEnd).U32(word).Finish(), SendClass::kControl) ? 0 : -1;
}

LONG Server::RspReplaySearchByDate(LONG status, DWORD handle, DWORD word, DWORD channel, const char* dayMap,
                                   DATE date) {
  Request request;
  std::shared_ptr<Link> link = FindRequest(handle, word, Kind::kSearchDate, &request, true);
  if (!link) return -1;
  const CivilTime day = FromAutomationDate(date);
  char map[PELK_DAY_MAP_SIZE] = {};
  // The day map is copied up to its first NUL within the buffer; the rest stays zero, and so does
  // all of it on a refusal.
  if (status == PELK_STATUS_ANSWER && dayMap) std::memcpy(map, dayMap, strnlen(dayMap, sizeof map));
  FrameBuilder frame(kSearchDateResult, 24 + sizeof map);
  frame.U32(request.rid).U32(static_cast<uint32_t>(status)).U32(channel);
  frame.U32(static_cast<uint32_t>(day.year)).U32(static_cast<uint32_t>(day.month)).U32(static_cast<uint32_t>(day.day));
  frame.Bytes(map, sizeof map);
  return link->Send(frame.Finish(), SendClass::kControl) ? 0 : -1;
}

LONG Server::RspDloadStart(LONG status, DWORD handle, DWORD word, DWORD sizeLow, DWORD sizeHigh) {
  Request request;
  std::shared_ptr<Link> link = FindRequest(handle, word, Kind::kDownload, &request, status != PELK_STATUS_ANSWER);
  if (!link) return -1;
  // The 64-bit size is made from its two halves only for an answer, and is 0 otherwise.
  const uint64_t size = status == PELK_STATUS_ANSWER ? PelkMake64(sizeLow, sizeHigh) : 0;
  return link->Send(
             FrameBuilder(kDownloadStartResult).U32(request.rid).U32(static_cast<uint32_t>(status)).U64(size).Finish(),
             SendClass::kControl)
             ? 0
             : -1;
}

LONG Server::ReportDloadData(DWORD handle, DWORD word, const BYTE* data, LONG length, uint64_t offset, uint64_t size) {
  if (!data || length < 1) return -1;
  Request request;
  std::shared_ptr<Link> link = FindRequest(handle, word, Kind::kDownload, &request, false);
  if (!link) return -1;
  FrameBuilder frame(kDownloadData, 20 + static_cast<size_t>(length));
  frame.U32(word).U64(offset).U64(size).Bytes(data, static_cast<size_t>(length));
  // A piece that cannot go out stops the download. Taking the request means a second failed piece
  // finds nothing, so the host is sent one stop.
  if (link->Send(frame.Finish(), SendClass::kBulk, engine_.Options().bulkWaitMs)) return 0;
  // A piece that cannot go out would leave a hole in the peer's file: the
  // download ends here and the peer never sees it complete.
  if (FindRequest(handle, word, Kind::kDownload, nullptr, true)) {
    qCWarning(lcPelk) << "relay server: download of" << PrintableText(request.path).c_str() << "to"
                      << link->PeerText().c_str() << "stopped: the peer does not keep up";
    engine_.Post(WM_RELAY_DOWNLOAD_STOP,
                 NewRecordFrom(engine_, MakeControl(request.key, request.stream, request.channel, 0, request.path)),
                 word);
  }
  return -1;
}

LONG Server::NotifyDloadStop(DWORD handle, DWORD word) {
  std::shared_ptr<Link> link = FindRequest(handle, word, Kind::kDownload, nullptr, true);
  if (!link) return -1;
  return link->Send(FrameBuilder(kDownloadEnd).U32(word).Finish(), SendClass::kControl) ? 0 : -1;
}

// Every ask with the same key and channel is answered and removed, whichever peer made it. Returns
// -1 when nobody had asked.
LONG Server::RspInvitePreset(const char* key, DWORD channel, const char* text) {
  if (!key) return -1;
  std::vector<uint32_t> askers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(presetAsks_, [&](const PresetAsk& ask) {
      if (ask.key != key || ask.channel != channel) return false;
      askers.push_back(ask.peer);
      return true;
    });
  }
  // The text is cut to PELK_PRESET_TEXT_SIZE - 1 bytes at most, or at its first NUL.
  const size_t length = text ? strnlen(text, PELK_PRESET_TEXT_SIZE - 1) : 0;
  for (uint32_t peer : askers) {
    if (auto link = PeerLink(peer)) {
      link->Send(FrameBuilder(kPresetList).FixedText(key, PELK_KEY_SIZE).U32(channel).Bytes(text, length).Finish(),
                 SendClass::kControl);
    }
  }
  return askers.empty() ? -1 : 0;
}

// Peers still logging in are left out; the links are collected under the lock and sent to after
// it.
void Server::SendToAll(const std::vector<uint8_t>& frame) {
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, peer] : peers_) {
      if (peer.loggedIn) links.push_back(peer.link);
    }
  }
  for (auto& link : links) link->Send(frame, SendClass::kControl);
}

LONG Server::ReportDeviceState(const char* key, LONG channel, LONG state) {
  if (!key) return -1;
  SendToAll(FrameBuilder(kDeviceState).FixedText(key, PELK_KEY_SIZE).I32(channel).I32(state).Finish());
  return 0;
}

LONG Server::NotifyUpdateDeviceList() {
  SendToAll(FrameBuilder(kDeviceListChanged).Finish());
  return 0;
}

LONG Server::ReportAlarmInfo(const char* key, LONG channel, const RelayAlarmRecord* alarm) {
  if (!key || !alarm) return -1;
  SendToAll(FrameBuilder(kAlarm).FixedText(key, PELK_KEY_SIZE).I32(channel).Record(*alarm).Finish());
  return 0;
}

size_t Server::LoggedInPeers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  for (const auto& [id, peer] : peers_) count += peer.loggedIn ? 1 : 0;
  return count;
}

std::string Server::Fingerprint() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Empty while the server does not run, so a stopped server shows no fingerprint.
  return running_ && identity_ ? identity_->fingerprint : std::string();
}

size_t Server::OpenVideos() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return videos_.size();
}

size_t Server::VideoViewers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ViewersLocked();
}

}  // namespace pelk
