/*
 * Keeps one nonblocking UDP socket per probed address, plus a receiving thread that drains them
 * into a queue shared under mutex_. Every socket is opened before Start, which builds the thread's
 * poll list once. The search's thread sends through Send and takes answers with Take after arrived
 * fires. Close wakes the thread through the eventfd, joins it and empties the queue. Each sender
 * holds at most kMaxWaitingPerSource queued answers, and Take frees those places as it removes
 * them.
 */
#include "maker/findro/probe_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace findro {

namespace {

sockaddr_in Ipv4(const QHostAddress& address, quint16 port) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  // QHostAddress gives the address in host order; htonl and htons put address and port into
  // network order.
  at.sin_addr.s_addr = htonl(address.toIPv4Address());
  return at;
}

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

ProbeSockets::ProbeSockets(std::function<void()> arrived) : arrived_(std::move(arrived)) {}

ProbeSockets::~ProbeSockets() { Close(); }

int ProbeSockets::Open(const QHostAddress& address, QString* error) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = ErrorText(errno);
    return -1;
  }
  // A port of its own (no address reuse: a second socket on the same port,
  // another search of this machine, would be given some of the answers).
  const sockaddr_in local = Ipv4(address, 0);
  in_addr out{};
  out.s_addr = htonl(address.toIPv4Address());
  const int buffer = kReceiveBufferBytes;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
      ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof(out)) != 0) {
    *error = ErrorText(errno);
    ::close(fd);
    return -1;
  }
  // The system grants what its limit allows; a smaller buffer still works,
  // only a burst larger than it loses answers.
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
  fds_.push_back(fd);
  // The index into fds_ is what Send takes and what Answer.socket reports.
  return static_cast<int>(fds_.size()) - 1;
}

void ProbeSockets::Start() {
  // A second Start, or one with no socket, does nothing; if eventfd fails, no thread runs and no
  // answer is ever read.
  if (thread_.joinable() || fds_.empty()) return;
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return;
  thread_ = std::thread([this] { Receive(); });
}

bool ProbeSockets::Send(int socket, const QByteArray& data, const QHostAddress& group, quint16 port, QString* error) {
  if (socket < 0 || socket >= static_cast<int>(fds_.size())) return false;
  const sockaddr_in to = Ipv4(group, port);
  if (::sendto(fds_[static_cast<size_t>(socket)], data.constData(), static_cast<size_t>(data.size()), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof(to)) < 0) {
    *error = ErrorText(errno);
    return false;
  }
  return true;
}

std::vector<ProbeSockets::Answer> ProbeSockets::Take(size_t max, bool* more) {
  std::vector<Answer> taken;
  std::lock_guard<std::mutex> lock(mutex_);
  while (!waiting_.empty() && taken.size() < max) {
    Answer& answer = waiting_.front();
    auto count = waitingBySource_.find(answer.source.toIPv4Address());
    // Frees the sender's place and erases its count when it reaches zero, so the map holds only
    // senders that still have answers waiting.
    if (count != waitingBySource_.end() && --count->second == 0) waitingBySource_.erase(count);
    taken.push_back(std::move(answer));
    waiting_.pop_front();
  }
  *more = !waiting_.empty();
  // announced_ is reset only when the queue is emptied: a caller that stops while *more is true
  // gets no new arrived call and must call Take again by itself.
  if (!*more) announced_ = false;
  return taken;
}

void ProbeSockets::Close() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    // The write makes the eventfd readable, which ends the thread's poll.
    if (::write(wakeFd_, &one, sizeof(one)) < 0) {
      // An eventfd write fails only when its counter is full: it is readable then.
    }
    thread_.join();
  }
  if (wakeFd_ >= 0) ::close(wakeFd_);
  wakeFd_ = -1;
  for (int fd : fds_) ::close(fd);
  fds_.clear();
  // The queue is cleared after the join, so the thread cannot add to it afterwards.
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_.clear();
  waitingBySource_.clear();
  announced_ = false;
}

void ProbeSockets::Receive() {
  pthread_setname_np(pthread_self(), "findro-answers");
  std::vector<pollfd> polled;
  // The poll list is built only here, so a socket opened after Start is never polled.
  for (int fd : fds_) polled.push_back({fd, POLLIN, 0});
  polled.push_back({wakeFd_, POLLIN, 0});
  QByteArray buffer(kMaxDatagramBytes, '\0');
  for (;;) {
    if (::poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The eventfd is polled last; any event on it ends the thread, even while answers are still
    // unread.
    if (polled.back().revents != 0) return;
    bool announce = false;
    for (size_t i = 0; i + 1 < polled.size(); ++i) {
      if (polled[i].revents == 0) continue;
      // Everything the socket holds, before the next wait.
      for (;;) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        // With MSG_TRUNC the return is the datagram's full length even when it is larger than the
        // buffer, so size can exceed kMaxDatagramBytes while data keeps only the first part.
        const ssize_t size = ::recvfrom(polled[i].fd, buffer.data(), static_cast<size_t>(buffer.size()), MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (size < 0) break;  // EAGAIN: nothing more for now
        const quint32 source = ntohl(from.sin_addr.s_addr);
        std::lock_guard<std::mutex> lock(mutex_);
        int& waiting = waitingBySource_[source];
        // operator[] starts a new sender at 0. A datagram from a sender already at the limit is
        // counted in dropped_ and discarded.
        if (waiting >= kMaxWaitingPerSource) {
          ++dropped_;
          continue;
        }
        ++waiting;
        Answer answer;
        answer.socket = static_cast<int>(i);
        answer.source = QHostAddress(source);
        answer.size = size;
        answer.data = QByteArray(buffer.constData(), static_cast<qsizetype>(std::min<ssize_t>(size, buffer.size())));
        waiting_.push_back(std::move(answer));
        // Only the first answer queued since Take last emptied the queue sets announce.
        if (!announced_) announced_ = announce = true;
      }
    }
    // Called outside the lock, at most once per poll round.
    if (announce && arrived_) arrived_();
  }
}

}  // namespace findro
