/*
 * Provides the POSIX socket steps of the link. MakeBound creates and binds an IPv4 TCP socket, and
 * Resolve turns host text into a network-order address. StartConnect makes the socket non-blocking
 * and begins the connect, WaitFor polls it, and ConnectError and ConnectedToItself judge the
 * outcome. Only Close, and MakeBound on a failure with its own new socket, close a descriptor.
 */
#include "harlen/link/protocol/nvr_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include "harlen/link/xml/text_codec.h"

namespace nvr_socket {

namespace {

constexpr int kBufferBytes = 307200;

bool SetOption(int fd, int name, int value) { return setsockopt(fd, SOL_SOCKET, name, &value, sizeof value) == 0; }

}  // namespace

int MakeBound() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  // Port 0 lets the system choose the local port at bind time.
  local.sin_port = 0;
  // The options are set before bind. Any failed step closes the socket, so the caller gets either
  // a fully set-up descriptor or -1.
  if (!SetOption(fd, SO_REUSEADDR, 1) || !SetOption(fd, SO_RCVBUF, kBufferBytes) ||
      !SetOption(fd, SO_SNDBUF, kBufferBytes) || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void Close(int fd) {
  if (fd >= 0) close(fd);
}

void Shutdown(int fd) {
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

bool Resolve(const std::string& host, uint32_t& address, std::string& dotted) {
  address = inet_addr(host.c_str());
  if (address != INADDR_NONE) {
    dotted = host;
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // An empty host is rejected before the lookup. On failure, address keeps the INADDR_NONE set
  // above.
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  // Only the first result is used. Its address is copied out before the list is freed.
  freeaddrinfo(found);
  dotted = IpToString(address);
  return true;
}

ConnectStep StartConnect(int fd, uint32_t address, uint16_t port) {
  const int flags = fcntl(fd, F_GETFL, 0);
  // O_NONBLOCK stays set on the descriptor after this call, whatever the connect's outcome.
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return ConnectStep::kNotNonBlocking;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = address;
  peer.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) return ConnectStep::kConnected;
  // With EINPROGRESS, the caller waits for the socket to become writable and then reads
  // ConnectError.
  return errno == EINPROGRESS ? ConnectStep::kPending : ConnectStep::kFailed;
}

Wait WaitFor(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  const int r = poll(&p, 1, ms);
  // An interrupted poll counts as a timeout, so the caller's wait loop simply tries again.
  if (r < 0) return errno == EINTR ? Wait::kTimeout : Wait::kFailed;
  if (r == 0) return Wait::kTimeout;
  // Only POLLNVAL fails; POLLERR and POLLHUP count as ready.
  return (p.revents & POLLNVAL) != 0 ? Wait::kFailed : Wait::kReady;
}

int ConnectError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  // A failure of getsockopt itself is reported as its errno, so any nonzero result means no
  // connection.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

bool ConnectedToItself(int fd) {
  sockaddr_in local{};
  sockaddr_in peer{};
  socklen_t localLength = sizeof local;
  socklen_t peerLength = sizeof peer;
  // If either end's address cannot be read, the socket is not treated as connected to itself.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) return false;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) return false;
  return local.sin_family == AF_INET && peer.sin_family == AF_INET && local.sin_port == peer.sin_port &&
         local.sin_addr.s_addr == peer.sin_addr.s_addr;
}

}  // namespace nvr_socket
