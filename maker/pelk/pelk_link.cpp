/*
 * Runs one relay connection over TLS on its own thread. Server links adopt an accepted descriptor,
 * client links connect out, and detached links have no socket or thread at all. Run owns the event
 * loop, socket and a 200 ms ticker. Other threads only queue frames through Send and reach the
 * loop through QueueCall under wakeMutex_. Flush moves queued frames into the socket up to a
 * window, OnReadable cuts frames and dispatches them under dispatchMutex_, and CheckTimes enforces
 * timeouts and keep-alive. Finish reports OnClosed, after which the link's thread can be joined.
 */
#include "pelk/pelk_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>

#include "pelk/pelk_identity.h"
#include "pelk/pelk_log.h"
#include "pelk/pelk_wire.h"
#include "platform/threads/thread_handoff.h"

namespace pelk {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds elapsed, truncated to int.
int MsSince(Clock::time_point then) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count());
}

constexpr size_t kReadChunk = 256 * 1024;
// What the link hands the TLS socket at a time; the rest waits in the queue,
// where the flow-control limits see it.
constexpr size_t kSocketWindow = 256 * 1024;
constexpr int kTickMs = 200;
// A closing link waits this long for the peer to take its last answer.
constexpr int kLingerMs = 1000;

// Returns 0 for a non-IPv4 address.
uint32_t HostOrder(const QHostAddress& address) {
  bool ok = false;
  const quint32 value = address.toIPv4Address(&ok);
  return ok ? value : 0;
}

std::string AddressText(uint32_t address, uint16_t port) {
  in_addr raw{};
  raw.s_addr = htonl(address);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &raw, text, sizeof text);
  return std::string(text) + ":" + std::to_string(port);
}

}  // namespace

// Takes the peer and local addresses from the accepted descriptor; the login deadline counts from
// construction.
Link::Link(int fd, uint32_t id, LinkTiming timing, QueueLimits limits, std::shared_ptr<const Identity> identity)
    : role_(Role::kServer),
      fd_(fd),
      identity_(std::move(identity)),
      id_(id),
      timing_(timing),
      limits_(limits),
      loggedIn_(false) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET) {
    SetPeer(ntohl(address.sin_addr.s_addr), ntohs(address.sin_port));
  }
  sockaddr_in local{};
  length = sizeof local;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_family == AF_INET)
    localAddress_ = ntohl(local.sin_addr.s_addr);
  started_ = lastReceive_ = lastSend_ = lastWriteProgress_ = Clock::now();
  loginDeadline_ = started_ + std::chrono::milliseconds(timing_.loginMs);
}

Link::Link(const std::string& address, int port, uint32_t id, LinkTiming timing, QueueLimits limits)
    : role_(Role::kClient),
      address_(address),
      port_(port),
      id_(id),
      timing_(timing),
      limits_(limits),
      loggedIn_(false) {
  in_addr raw{};
  if (inet_pton(AF_INET, address.c_str(), &raw) == 1) SetPeer(ntohl(raw.s_addr), static_cast<uint16_t>(port));
  started_ = lastReceive_ = lastSend_ = lastWriteProgress_ = Clock::now();
  loginDeadline_ = started_ + std::chrono::milliseconds(timing_.loginMs);
}

// A detached link is marked secured but never starts a thread. Send only reports whether it is
// closed.
Link::Link(uint32_t id, LinkTiming timing, QueueLimits limits, bool loggedIn)
    : role_(Role::kDetached), id_(id), timing_(timing), limits_(limits), loggedIn_(loggedIn) {
  secured_ = true;
  started_ = lastReceive_ = lastSend_ = lastWriteProgress_ = Clock::now();
  loginDeadline_ = started_ + std::chrono::milliseconds(timing_.loginMs);
}

// fd_ is still open here only when Run never handed it to the socket.
Link::~Link() {
  Close("destroyed");
  Join();
  if (fd_ >= 0) ::close(fd_);
}

void Link::SetPeer(uint32_t address, uint16_t port) {
  peerAddress_ = address;
  std::lock_guard<std::mutex> lock(infoMutex_);
  peer_ = AddressText(address, port);
}

std::string Link::PeerText() const {
  std::lock_guard<std::mutex> lock(infoMutex_);
  return peer_;
}

std::string Link::PeerFingerprint() const {
  std::lock_guard<std::mutex> lock(infoMutex_);
  return peerFingerprint_;
}

void Link::SetLoginDeadline(Clock::time_point deadline) { loginDeadline_ = deadline; }

// handler_ is set before the thread starts because Run's signal handlers call it.
void Link::Start(LinkHandler* handler) {
  handler_ = handler;
  if (role_ == Role::kDetached) return;
  thread_ = std::thread([this] { Run(); });
}

// Each class reacts differently to a full queue. Live frames are refused at once, bulk frames wait
// up to waitMs for room, and control frames close the link when over hardBytes. With a live limit
// of 1000 and 900 queued, a 200-byte live frame is refused.
bool Link::Send(std::vector<uint8_t> frame, SendClass cls, int waitMs) {
  if (role_ == Role::kDetached) return !closed_;
  {
    std::unique_lock<std::mutex> lock(queueMutex_);
    if (closed_) return false;
    const size_t size = frame.size();
    switch (cls) {
      case SendClass::kLive:
        if (QueuedBytes() + size > limits_.liveBytes) return false;
        break;
      case SendClass::kBulk: {
        const auto room = [&] { return closed_ || QueuedBytes() + size <= limits_.bulkBytes; };
        if (!spaceCv_.wait_for(lock, std::chrono::milliseconds(waitMs), room) || closed_) return false;
        break;
      }
      case SendClass::kControl:
        if (QueuedBytes() + size > limits_.hardBytes) {
          // The lock is released first because Close locks queueMutex_ itself.
          lock.unlock();
          qCWarning(lcPelk) << "relay peer" << PeerText().c_str() << "reads too slowly: more than" << limits_.hardBytes
                            << "bytes wait; dropping it";
          Close("send queue over its limit");
          return false;
        }
        break;
    }
    queuedBytes_ += size;
    queue_.push_back(std::move(frame));
  }
  Wake();
  return true;
}

// wakePending_ folds many wakes into one queued Flush. It is cleared before Flush runs, so a Send
// during that flush queues another.
void Link::Wake() {
  if (wakePending_.exchange(true)) return;
  std::lock_guard<std::mutex> lock(wakeMutex_);
  if (!loopObject_) {
    // The loop does not run yet (it flushes when it starts) or no more.
    wakePending_ = false;
    return;
  }
  QueueCall(loopObject_, [this] {
    wakePending_ = false;
    Flush();
  });
}

void Link::Close(const char* reason) {
  bool expected = false;
  // The exchange makes only the first Close take effect and keep its reason.
  if (!closed_.compare_exchange_strong(expected, true)) return;
  closeReason_ = reason;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // Wakes bulk senders and WaitInHandler so they see closed_.
    spaceCv_.notify_all();
  }
  std::lock_guard<std::mutex> lock(wakeMutex_);
  if (loopObject_) {
    // quit runs on the loop's own thread. With no loop yet, Run skips exec, and CheckTimes quits a
    // loop that starts anyway.
    QueueCall(loopObject_, [this] { loop_->quit(); });
  }
}

// Further input is discarded, and a queued Flush disconnects once everything is written. Whatever
// is not written within writeStallMs is dropped when CheckTimes closes the link.
void Link::CloseWhenSent(const char* reason) {
  closeWhenSentReason_ = reason;
  // What cannot be written within the stall limit is given up.
  lingerUntil_ = Clock::now() + std::chrono::milliseconds(timing_.writeStallMs);
  closeWhenSent_ = true;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    spaceCv_.notify_all();
  }
  if (role_ == Role::kDetached) {
    Close(reason);
    return;
  }
  std::lock_guard<std::mutex> lock(wakeMutex_);
  if (loopObject_) QueueCall(loopObject_, [this] { Flush(); });
}

// Locking and releasing dispatchMutex_ waits out any running OnFrame or OnSecured. On the link's
// own thread it returns at once, since the lock may already be held there.
void Link::WaitDispatchIdle() {
  if (std::this_thread::get_id() == threadId_.load()) return;
  std::lock_guard<std::mutex> lock(dispatchMutex_);
}

void Link::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// While not logged in, the wait is cut to the login deadline. For example, with the deadline 2 s
// away and until 5 s away, the wait ends after 2 s and the link is closed.
bool Link::WaitInHandler(Clock::time_point until) {
  const Clock::time_point deadline = loginDeadline_;
  const bool cut = !loggedIn_ && deadline < until;
  const Clock::time_point end = cut ? deadline : until;
  {
    std::unique_lock<std::mutex> lock(queueMutex_);
    // A closing link stops the wait early.
    spaceCv_.wait_until(lock, end, [&] { return closed_.load() || closeWhenSent_.load(); });
  }
  // A link that says its last word (it was made to give way) waits for nothing more.
  if (closed_ || closeWhenSent_) return false;
  if (cut) {
    qCWarning(lcPelk) << "relay peer" << PeerText().c_str() << "did not complete its login in time; dropping it";
    Close("login not completed in time");
    return false;
  }
  return true;
}

void Link::SetUpSocket(QSslSocket& socket) {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setProtocol(QSsl::TlsV1_2OrLater);
  // Peers present self-signed certificates: the viewer checks the server's
  // fingerprint itself (OnSecured), the server asks for none.
  config.setPeerVerifyMode(QSslSocket::VerifyNone);
  // Only the serving side presents the identity.
  if (role_ == Role::kServer && identity_) {
    config.setLocalCertificate(identity_->certificate);
    config.setPrivateKey(identity_->key);
  }
  socket.setSslConfiguration(config);

  // The silence timer restarts at the end of the handshake. The Flush afterwards sends what was
  // queued before the link was secured.
  QObject::connect(&socket, &QSslSocket::encrypted, &socket, [this, &socket] {
    {
      std::lock_guard<std::mutex> lock(infoMutex_);
      peerFingerprint_ = Fingerprint(socket.peerCertificate());
    }
    secured_ = true;
    lastReceive_ = Clock::now();
    {
      std::lock_guard<std::mutex> lock(dispatchMutex_);
      if (!closed_) handler_->OnSecured(*this);
    }
    Flush();
  });
  QObject::connect(&socket, &QSslSocket::readyRead, &socket, [this] { OnReadable(); });
  // Each write of encrypted bytes counts as progress for the stall check.
  QObject::connect(&socket, &QSslSocket::encryptedBytesWritten, &socket, [this](qint64) {
    lastWriteProgress_ = Clock::now();
    Flush();
  });
  QObject::connect(&socket, &QSslSocket::connected, &socket, [this, &socket] {
    // Frames go out as they are written (live video waits for no timer).
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    localAddress_ = HostOrder(socket.localAddress());
    SetPeer(HostOrder(socket.peerAddress()), socket.peerPort());
  });
  // Reads what is still buffered before closing so that the peer's last frames are dispatched.
  QObject::connect(&socket, &QSslSocket::disconnected, &socket, [this] {
    OnReadable();
    Close(closeWhenSent_ ? closeWhenSentReason_.load() : "closed by the peer");
  });
  QObject::connect(&socket, &QSslSocket::errorOccurred, &socket, [this, &socket](QAbstractSocket::SocketError error) {
    if (closed_) return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
      OnReadable();
      Close(closeWhenSent_ ? closeWhenSentReason_.load() : "closed by the peer");
      return;
    }
    // Before the handshake, any error other than refused, unknown host or network failure is taken
    // to mean the peer does not speak TLS.
    if (!secured_ && error != QAbstractSocket::ConnectionRefusedError && error != QAbstractSocket::HostNotFoundError &&
        error != QAbstractSocket::NetworkError) {
      qCWarning(lcPelk) << "relay peer" << PeerText().c_str() << "does not speak TLS ("
                        << socket.errorString().toStdString().c_str() << "); dropping it";
      Close("no TLS");
      return;
    }
    // A login's connection that fails is said by the login's caller, with the
    // failure (the close reason) and what it does next; one logged in to by
    // the login's owner, with the close reason, once.
    if (role_ != Role::kClient) {
      qCInfo(lcPelk) << "relay connection" << PeerText().c_str() << ":" << socket.errorString().toStdString().c_str();
    }
    Close(error == QAbstractSocket::ConnectionRefusedError ? "connection refused" : "socket error");
  });
}

// The Qt objects live in the inner scope on this thread and are published under wakeMutex_, so
// Wake and Close queue calls only while the loop exists.
void Link::Run() {
  pthread_setname_np(pthread_self(), "pelklink");
  threadId_ = std::this_thread::get_id();
  {
    QEventLoop loop;
    QObject anchor;
    QSslSocket socket;
    SetUpSocket(socket);
    QTimer ticker;
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, &anchor, [this] { CheckTimes(); });
    {
      std::lock_guard<std::mutex> lock(wakeMutex_);
      loopObject_ = &anchor;
      loop_ = &loop;
      socket_ = &socket;
    }
    if (role_ == Role::kServer) {
      // Once the socket owns the descriptor, fd_ is set to -1 so it is not closed a second time.
      if (socket.setSocketDescriptor(fd_)) {
        fd_ = -1;  // the socket's now
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket.startServerEncryption();
      } else {
        Close("socket not taken");
      }
    } else {
      socket.connectToHostEncrypted(QString::fromStdString(address_), static_cast<quint16>(port_));
    }
    ticker.start();
    // A Close that came before publication could not queue quit, so exec is skipped.
    if (!closed_) loop.exec();
    {
      std::lock_guard<std::mutex> lock(wakeMutex_);
      loopObject_ = nullptr;
      loop_ = nullptr;
      socket_ = nullptr;
    }
    // Disconnecting the signals first keeps abort from calling the handlers.
    socket.disconnect();
    socket.abort();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  Finish();
}

// Closing under dispatchMutex_ waits out a running dispatch. Clearing the queue releases bulk
// senders before OnClosed is called.
void Link::Finish() {
  {
    std::lock_guard<std::mutex> lock(dispatchMutex_);
    Close("ended");
  }
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
    queuedBytes_ = 0;
    socketBytes_ = 0;
    spaceCv_.notify_all();
  }
  handler_->OnClosed(*this);
}

// [inStart_, inEnd_) holds unparsed bytes. When fewer than kReadChunk bytes remain after inEnd_,
// the pending bytes move to the front. For example, a size of 262144 with inStart_ 200000 and
// inEnd_ 250000 moves 50000 bytes and sets inEnd_ to 50000.
void Link::OnReadable() {
  if (!socket_) return;
  while (!closed_) {
    const qint64 available = socket_->bytesAvailable();
    if (available <= 0) return;
    if (inStart_ > 0 && inStart_ == inEnd_) inStart_ = inEnd_ = 0;
    if (inStart_ > 0 && inBuffer_.size() - inEnd_ < kReadChunk) {
      std::move(inBuffer_.begin() + static_cast<long>(inStart_), inBuffer_.begin() + static_cast<long>(inEnd_),
                inBuffer_.begin());
      inEnd_ -= inStart_;
      inStart_ = 0;
    }
    const size_t want = std::min<size_t>(static_cast<size_t>(available), kReadChunk);
    // Grows the buffer when a frame is larger than what it holds.
    if (inBuffer_.size() < inEnd_ + want) inBuffer_.resize(inEnd_ + want);
    const qint64 got = socket_->read(reinterpret_cast<char*>(inBuffer_.data() + inEnd_), static_cast<qint64>(want));
    if (got <= 0) return;
    inEnd_ += static_cast<size_t>(got);
    lastReceive_ = Clock::now();
    if (closeWhenSent_) {
      inStart_ = inEnd_ = 0;  // a link that says its last word reads nothing more
      continue;
    }
    while (!closed_ && inEnd_ - inStart_ >= kHeaderSize) {
      FrameHeader header;
      const HeaderCheck check =
          ParseHeader(inBuffer_.data() + inStart_, loggedIn_ ? kMaxPayload : kMaxLoginPayload, &header);
      if (check != HeaderCheck::kOk) {
        qCWarning(lcPelk) << "relay peer" << PeerText().c_str() << "sent a bad frame (" << HeaderCheckText(check)
                          << ", length" << header.length << "); dropping it";
        Close("bad frame");
        return;
      }
      // An incomplete frame stays buffered until more bytes arrive.
      if (inEnd_ - inStart_ < kHeaderSize + header.length) break;
      {
        std::lock_guard<std::mutex> lock(dispatchMutex_);
        if (closed_) return;
        handler_->OnFrame(*this, header.type, inBuffer_.data() + inStart_ + kHeaderSize, header.length);
      }
      inStart_ += kHeaderSize + header.length;
    }
    if (inStart_ == inEnd_) {
      inStart_ = inEnd_ = 0;
      // A buffer grown for one large frame goes back to its usual size.
      if (inBuffer_.size() > kReadChunk) {
        inBuffer_.resize(kReadChunk);
        inBuffer_.shrink_to_fit();
      }
    }
  }
}

// Counts the plain and encrypted bytes Qt still holds. Going from idle to busy starts the stall
// clock now, so a new write is not judged against an old time. The notify lets bulk senders check
// again.
void Link::NoteSocketBytes() {
  const size_t before = socketBytes_;
  const size_t now = socket_ ? static_cast<size_t>(socket_->bytesToWrite() + socket_->encryptedBytesToWrite()) : 0;
  if (before == 0 && now > 0) lastWriteProgress_ = Clock::now();
  socketBytes_ = now;
  std::lock_guard<std::mutex> lock(queueMutex_);
  spaceCv_.notify_all();
}

void Link::Flush() {
  if (closed_ || !secured_ || !socket_) return;
  std::vector<std::vector<uint8_t>> batch;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    size_t handed = socketBytes_;
    // A frame is taken while fewer than kSocketWindow bytes are handed, so the window can be
    // passed by one frame. With 200 KiB held and frames of 40 KiB each, two are taken, reaching
    // 280 KiB.
    while (!queue_.empty() && handed < kSocketWindow) {
      handed += queue_.front().size();
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    // Counted as the socket's before they leave the queue's count: the sum
    // that the limits see never falls short.
    socketBytes_ = handed;
    for (const auto& frame : batch) queuedBytes_ -= frame.size();
  }
  for (const auto& frame : batch) {
    socket_->write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
  }
  if (!batch.empty()) {
    socket_->flush();
    lastSend_ = Clock::now();
  }
  NoteSocketBytes();
  if (closeWhenSent_ && queuedBytes_ == 0 && socketBytes_ == 0 && socket_->state() == QAbstractSocket::ConnectedState) {
    // The last word is out: the TLS session ends, and the link waits a little
    // for the peer to take it and close, so that nothing it still sends makes
    // the line reset under the answer.
    socket_->disconnectFromHost();
    // The linger never extends past the stall deadline already set.
    lingerUntil_ = std::min(lingerUntil_.load(), Clock::now() + std::chrono::milliseconds(kLingerMs));
  }
}

void Link::CheckTimes() {
  // Also quits a loop that started after an early Close.
  if (closed_) {
    if (loop_) loop_->quit();
    return;
  }
  const Clock::time_point now = Clock::now();
  // A closing link only checks its linger deadline; the other timeouts are skipped.
  if (closeWhenSent_) {
    if (now > lingerUntil_.load()) Close(closeWhenSentReason_);
    return;
  }
  // A connectMs of 0 disables the connect timeout.
  if (!secured_ && timing_.connectMs > 0 && MsSince(started_) > timing_.connectMs) {
    if (role_ != Role::kClient) {  // a login's connection: its caller says it
      qCInfo(lcPelk) << "relay connection" << PeerText().c_str() << "not made within" << timing_.connectMs << "ms";
    }
    Close("no connection in time");
    return;
  }
  if (!loggedIn_ && now > loginDeadline_.load()) {
    if (role_ != Role::kClient) {  // a login's connection: its caller says it
      qCWarning(lcPelk) << "relay peer" << PeerText().c_str() << "did not complete its login in time; dropping it";
    }
    Close("login not completed in time");
    return;
  }
  // A server's connection that ends is said by the login's owner, once, with
  // its reason (pelk_client.cpp); a peer this side serves is said here.
  if (MsSince(lastReceive_) > timing_.deadAfterMs) {
    if (role_ != Role::kClient) {
      qCWarning(lcPelk) << "relay peer" << PeerText().c_str() << "sent nothing for" << timing_.deadAfterMs
                        << "ms; dropping it";
    }
    Close("peer silent");
    return;
  }
  // The stall check applies only while the socket holds unwritten bytes.
  if (socketBytes_ > 0 && MsSince(lastWriteProgress_) > timing_.writeStallMs) {
    if (role_ != Role::kClient) {
      qCWarning(lcPelk) << "relay peer" << PeerText().c_str() << "read nothing for" << timing_.writeStallMs
                        << "ms; dropping it";
    }
    Close("peer reads nothing");
    return;
  }
  // A ping goes out only when nothing is queued and nothing has been sent for keepAliveMs.
  if (loggedIn_ && secured_ && QueuedBytes() == 0 && MsSince(lastSend_) >= timing_.keepAliveMs) {
    Send(FrameBuilder(kPing).Finish(), SendClass::kControl);
  }
}

}  // namespace pelk
