// One relay connection: TLS over TCP, with a thread of its own and a bounded
// send queue (pelk_protocol.txt, "Encryption", "Frames", "Keep-alive" and
// "Flow control").
//
// The link's thread owns the TLS socket and runs an event loop: it makes the
// TLS handshake (as the server with this instance's identity, or as the
// client), reads whole, length-checked frames and hands each to the owner's
// handler, writes the queued frames and sends a PING when the line is idle.
// When the connection ends for any reason it calls the handler's OnClosed
// once and returns. It never waits for the UI thread except inside a handler
// that does. Send, Close and CloseWhenSent may be called from any thread;
// Join (not from the link's own thread) waits for the thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QObject;
class QSslSocket;
class QEventLoop;

namespace pelk {

class Link;
struct Identity;

class LinkHandler {
 public:
  virtual ~LinkHandler() = default;
  // The TLS handshake is done (link thread); nothing was sent or read yet.
  virtual void OnSecured(Link& link) { (void)link; }
  // A whole frame, on the link thread.
  virtual void OnFrame(Link& link, uint16_t type, const uint8_t* payload, size_t length) = 0;
  // The connection ended; once, on the link thread, after the last OnFrame.
  virtual void OnClosed(Link& link) = 0;
};

struct LinkTiming {
  int keepAliveMs = 5000;    // a PING after this long without sending
  int deadAfterMs = 30000;   // nothing received for this long: the peer is dead
  int writeStallMs = 15000;  // not one byte written for this long: the peer reads nothing
  int loginMs = 10000;       // the login must be done within this long of the start, whatever arrives
  int connectMs = 0;         // the connection and TLS handshake within this long (0: the login's limit)
};

// What may happen to a frame when the queue is long.
enum class SendClass {
  kControl,  // always queued; a queue past the hard limit ends the connection
  kLive,     // dropped while the queue holds more than the live limit
  kBulk,     // waits up to the given time for the queue to fall below the bulk limit
};

struct QueueLimits {
  size_t liveBytes = 1u << 20;
  size_t bulkBytes = 4u << 20;
  size_t hardBytes = 16u << 20;
};

class Link : public std::enable_shared_from_this<Link> {
 public:
  using Clock = std::chrono::steady_clock;

  // An accepted connection (serving side): the TLS server with `identity`.
  // The socket is the link's from here on.
  Link(int fd, uint32_t id, LinkTiming timing, QueueLimits limits, std::shared_ptr<const Identity> identity);
  // A connection the link makes (viewing side) to a dotted IPv4 address.
  Link(const std::string& address, int port, uint32_t id, LinkTiming timing, QueueLimits limits);
  // A link without a connection, for tests that hand frames to a handler
  // themselves: it has no thread, and what is sent on it is let go.
  Link(uint32_t id, LinkTiming timing, QueueLimits limits, bool loggedIn);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  void Start(LinkHandler* handler);

  // Queues a frame. False when it was not queued (dropped, timed out, or the
  // link is closed). Nothing leaves before the TLS handshake is done.
  bool Send(std::vector<uint8_t> frame, SendClass cls, int waitMs = 0);

  void Close(const char* reason);
  // Closes once every queued frame is written (a refusal's last answer).
  void CloseWhenSent(const char* reason);
  bool IsClosed() const { return closed_; }
  // Waits until the link thread is not inside a handler call (at once when
  // called from that thread): after Close and this, no handler call runs.
  void WaitDispatchIdle();
  void Join();

  // Inside a handler: waits until `until`, the login deadline, the close or
  // CloseWhenSent, whichever comes first. True when `until` was reached; a
  // wait that the login deadline ends closes the link.
  bool WaitInHandler(Clock::time_point until);
  // The login must be done by then (instead of loginMs after the start).
  void SetLoginDeadline(Clock::time_point deadline);
  Clock::time_point LoginDeadline() const { return loginDeadline_; }

  void SetLoggedIn() { loggedIn_ = true; }
  bool IsLoggedIn() const { return loggedIn_; }
  bool IsSecured() const { return secured_; }
  size_t QueuedBytes() const { return queuedBytes_ + socketBytes_; }
  const QueueLimits& Limits() const { return limits_; }
  uint32_t Id() const { return id_; }
  std::string PeerText() const;
  uint32_t PeerAddress() const { return peerAddress_; }  // IPv4, host order; 0 unknown
  // This side's address of the connection (IPv4, host order; 0 unknown).
  uint32_t LocalAddress() const { return localAddress_; }
  // The fingerprint of the certificate the peer presented (pelk_identity.h),
  // once secured.
  std::string PeerFingerprint() const;
  const char* CloseReason() const { return closeReason_; }
  // True the first time only: the link is handed to the reaper once.
  bool MarkReaped() { return !reaped_.exchange(true); }

 private:
  void Run();
  void SetUpSocket(QSslSocket& socket);
  void OnReadable();
  void Flush();
  void CheckTimes();
  void Wake();
  void Finish();
  void NoteSocketBytes();
  void SetPeer(uint32_t address, uint16_t port);

  enum class Role { kServer, kClient, kDetached };
  Role role_;
  int fd_ = -1;
  std::string address_;
  int port_ = 0;
  std::shared_ptr<const Identity> identity_;
  uint32_t id_;
  LinkTiming timing_;
  QueueLimits limits_;
  LinkHandler* handler_ = nullptr;

  mutable std::mutex infoMutex_;
  std::string peer_;
  std::string peerFingerprint_;
  std::atomic<uint32_t> localAddress_{0};
  std::atomic<uint32_t> peerAddress_{0};

  std::atomic<bool> closed_{false};
  std::atomic<bool> reaped_{false};
  std::atomic<bool> closeWhenSent_{false};
  std::atomic<const char*> closeWhenSentReason_{""};
  std::atomic<bool> loggedIn_;
  std::atomic<bool> secured_{false};
  std::atomic<const char*> closeReason_{""};
  Clock::time_point started_;
  std::atomic<Clock::time_point> loginDeadline_;
  std::atomic<Clock::time_point> lingerUntil_{Clock::time_point::max()};
  Clock::time_point lastReceive_;
  Clock::time_point lastSend_;
  Clock::time_point lastWriteProgress_;

  std::mutex queueMutex_;
  std::condition_variable spaceCv_;  // bulk senders: room; WaitInHandler: the close
  std::deque<std::vector<uint8_t>> queue_;
  std::atomic<size_t> queuedBytes_{0};  // in queue_
  std::atomic<size_t> socketBytes_{0};  // handed to the socket, not written yet

  // The link thread's event loop and an object living on it (null while it
  // does not run), under wakeMutex_; wakePending_ keeps the wake-ups to one.
  std::mutex wakeMutex_;
  QObject* loopObject_ = nullptr;
  QEventLoop* loop_ = nullptr;
  std::atomic<bool> wakePending_{false};
  QSslSocket* socket_ = nullptr;  // the link thread's

  std::mutex dispatchMutex_;
  std::atomic<std::thread::id> threadId_{};

  std::vector<uint8_t> inBuffer_;
  size_t inStart_ = 0;
  size_t inEnd_ = 0;

  std::thread thread_;
};

}  // namespace pelk
