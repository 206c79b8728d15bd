/*
 * Talks to a login service over hand-built HTTP/1.0 POSTs on IPv4. CloudHttpPost resolves the
 * host, connects with a bounded wait, sends the request in one call and reads until the answer
 * ends with "</xml>", then copies the body, zero-terminated, into the caller's buffer. Login first
 * asks getrand.php for a random value and a cookie, encodes the user and password digest with
 * AuthCodeEncode keyed by that value, and posts the result with the cookie to login.php. Every
 * wait takes its length from g_waitMs, and every function reports a kCloud code.
 */
#include "core/login/cloud_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/login/cloud_client_testing.h"
#include "core/text/base64.h"
#include "core/text/md5.h"

namespace {

// The size of the receive buffer, both the one asked of the socket and the one the answer is read
// into; an answer longer than this is cut off.
constexpr int kReceiveSize = 2097152;
constexpr int kDefaultWaitMs = 8000;
constexpr char kSalt[] = "quarry_lamp_tolls_mirrows";
constexpr char kXmlEnd[] = "</xml>";

// Atomic because tests may set it while requests run; WaitEnd reads it afresh for each wait.
std::atomic<int> g_waitMs{kDefaultWaitMs};

// The fixed head of every request; the stray line feeds, tabs and blanks belong
// to the protocol as the service expects it.
#define CLOUD_HEAD(path)                                                \
  "POST " path                                                          \
  " HTTP/1.0\r\nAccept-Language: zh-cn\nAccept: */*;\r\nContent-Type: " \
  "application/x-www-form-urlencoded; charset=UTF-8\t\t\t\t\t   \r\nUser-Agent: ondrex/dev\n"

// The end of one wait from now.
std::chrono::steady_clock::time_point WaitEnd() {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(g_waitMs.load());
}

// Owns one TCP descriptor. A failed socket() leaves fd_ negative, which CloudHttpPost checks and
// the destructor skips.
class Socket {
 public:
  Socket() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }
  void SetBlocking(bool blocking) {
    const int flags = fcntl(fd_, F_GETFL, 0);
    fcntl(fd_, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
  }
  // Waits until `deadline` at the latest: 1 ready, 0 time-out, -1 error.
  int Wait(short events, std::chrono::steady_clock::time_point deadline) {
    pollfd p{fd_, events, 0};
    int n;
    do {
      // Rounding up keeps a fraction of a millisecond from becoming a zero timeout. After an
      // EINTR, the time left is computed again, so a signal does not extend the deadline.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return 0;
      n = poll(&p, 1, static_cast<int>(left.count()));
    } while (n < 0 && errno == EINTR);
    return n;
  }

 private:
  int fd_;
};

bool Resolve(const char* host, in_addr* out) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // Only IPv4 is asked for, and the first address found is used.
  if (host == nullptr || getaddrinfo(host, nullptr, &hints, &list) != 0 || list == nullptr) return false;
  *out = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr;
  freeaddrinfo(list);
  return true;
}

int Connect(Socket& s, const in_addr& address, int port) {
  int bufferSize = kReceiveSize;
  // The buffer size is set before connecting, so it applies to the connection from its start.
  if (setsockopt(s.fd(), SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize) != 0) return kCloudNoRecvBuffer;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr = address;
  // Non-blocking mode lets the connect be bounded by the wait; blocking mode is restored once it
  // succeeds.
  s.SetBlocking(false);
  if (connect(s.fd(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
    return kCloudNotWritable;
  }
  // A refused connection is reported at once instead of after the whole wait.
  int error = 0;
  socklen_t length = sizeof error;
  // A writable socket may still have failed to connect, so SO_ERROR decides.
  if (s.Wait(POLLOUT, WaitEnd()) <= 0 || getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    return kCloudNotWritable;
  }
  s.SetBlocking(true);
  return kCloudOk;
}

// Where a whole answer ends: just after its closing "</xml>", which only white
// space (a line break, as servers and editors write one) may follow; -1 while
// the data does not end so.
int XmlAnswerEnd(const char* data, int length) {
  // For example, data of length 20 ending "</xml>\r\n" trims to end 18; the six bytes before 18
  // match, so 18 is returned.
  int end = length;
  while (end > 0 && (data[end - 1] == ' ' || data[end - 1] == '\t' || data[end - 1] == '\r' || data[end - 1] == '\n')) {
    --end;
  }
  const int n = sizeof kXmlEnd - 1;
  return end >= n && std::memcmp(data + end - n, kXmlEnd, n) == 0 ? end : -1;
}

// Reads until the data ends with "</xml>" (and white space), the buffer is
// full or the peer closes.
// The whole answer has one wait: a server that trickles its bytes cannot hold
// the caller (the UI thread) longer than that.
int Receive(Socket& s, char* data, int* received) {
  // Non-blocking mode lets each recv return what is there, while poll does the waiting against one
  // deadline shared by the whole answer.
  s.SetBlocking(false);
  *received = 0;
  const auto deadline = WaitEnd();
  // The buffer is checked only at its first `received` bytes, so a partial "</xml>" split across
  // reads is found once the rest arrives.
  while (*received < kReceiveSize && XmlAnswerEnd(data, *received) < 0) {
    const int ready = s.Wait(POLLIN, deadline);
    if (ready == 0) return kCloudNoAnswer;
    if (ready < 0) return kCloudRecvError;
    const ssize_t n = recv(s.fd(), data + *received, kReceiveSize - *received, 0);
    // When the peer closes, what came so far is kept, and the caller decides whether it ends as an
    // answer.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return kCloudRecvError;
    }
    *received += static_cast<int>(n);
  }
  return kCloudOk;
}

void CopyCookie(const char* data, const char* headEnd, char* cookie) {
  static constexpr char kName[] = "Set-Cookie:";
  const char* found = std::search(data, headEnd, kName, kName + sizeof kName - 1);
  if (found == headEnd) return;
  const char* value = found + sizeof kName - 1;
  // The buffer is zero-terminated, so the search stops at the data's end if no "\r\n" follows. The
  // value is copied as it stands after the colon, at most kCloudCookieSize - 1 characters.
  const char* end = std::strstr(value, "\r\n");
  size_t length = end != nullptr ? static_cast<size_t>(end - value) : std::strlen(value);
  if (length > kCloudCookieSize - 1) length = kCloudCookieSize - 1;
  std::memcpy(cookie, value, length);
  cookie[length] = '\0';
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first call only measures. It needs its own copy of the arguments, because a va_list is
  // used up by one call.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? length : 0, '\0');
  // size() + 1 lets vsnprintf write its terminating zero into the string's own terminator place. A
  // negative measured length gives an empty string.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

// The text between the first "<rnd>" and the next "</rnd>"; empty without them.
std::string RandomOf(const char* body) {
  const char* begin = std::strstr(body, "<rnd>");
  if (begin == nullptr) return {};
  begin += 5;
  const char* end = std::strstr(begin, "</rnd>");
  return end != nullptr ? std::string(begin, end) : std::string();
}

int Login(const char* host, int port, const char* user, const char* passwordDigest, const char* devId, char* body,
          int* size) {
  if (body == nullptr || size == nullptr) return kCloudNoBodyBuffer;
  if (user == nullptr || passwordDigest == nullptr || *user == '\0' || *passwordDigest == '\0') {
    return kCloudNoCredentials;
  }
  const std::string randomRequest = Format(
      CLOUD_HEAD("/comm/getrand.php") "Host: %s:%d\r\nContent-Length: 0\r\nConnection: Keep-Alive\r\n\r\n", host, port);
  char randomBody[1024] = {};
  char cookie[kCloudCookieSize] = {};
  int randomSize = sizeof randomBody;
  int result = CloudHttpPost(&randomSize, cookie, host, port, randomRequest.c_str(),
                             static_cast<int>(randomRequest.size()), randomBody);
  if (result != kCloudOk) return result;
  // A missing cookie fails the login, because login.php is sent the cookie from getrand.php. A
  // missing "<rnd>" only leaves the random value empty.
  if (cookie[0] == '\0') return kCloudNoCookie;
  const std::string random = RandomOf(randomBody);

  const std::string credentials = Format("<xml><user>%s</user><pass>%s</pass></xml>", user, passwordDigest);
  auto encoded = std::make_unique<char[]>(kCloudAuthCodeMax);
  if (AuthCodeEncode(random.c_str(), reinterpret_cast<const unsigned char*>(credentials.data()),
                     static_cast<int>(credentials.size()), encoded.get()) < 0) {
    return kCloudNoCredentials;
  }
  std::string authcode;
  // A '+' in the code is sent as "%2B", since a form-urlencoded body would read a plain '+' as a
  // space.
  for (const char* c = encoded.get(); *c != '\0'; ++c) {
    if (*c == '+') {
      authcode += "%2B";
    } else {
      authcode += *c;
    }
  }
  const char* head =
      CLOUD_HEAD("/client/login.php") "Host: %s\r\nContent-Length: %d\r\nConnection: Keep-Alive\r\nCookie:%s\r\n\r\n";
  // The body length is the code plus "authcode=" (9 characters), or plus "authcode=&devid=" (16)
  // and the device id. For example, a 40-character code and devId "A1" give 58.
  std::string request = Format(
      head, host,
      static_cast<int>(authcode.size()) + (devId != nullptr ? static_cast<int>(std::strlen(devId)) + 16 : 9), cookie);
  request += devId != nullptr ? Format("authcode=%s&devid=%s", authcode.c_str(), devId) : "authcode=" + authcode;
  return CloudHttpPost(size, nullptr, host, port, request.c_str(), static_cast<int>(request.size()), body);
}

}  // namespace

// A value of zero or less restores the default wait.
void SetCloudWaitMsForTesting(int ms) { g_waitMs = ms > 0 ? ms : kDefaultWaitMs; }

int CloudHttpPost(int* size, char* cookie, const char* host, int port, const char* request, int requestLength,
                  char* body) {
  if (cookie != nullptr) cookie[0] = '\0';
  if (body == nullptr || size == nullptr) return kCloudNoBodyBuffer;
  // `size` carries the buffer's capacity in and the body's length out. It is set to 0 at once, so
  // every early return reports no body.
  const int capacity = *size;
  *size = 0;
  in_addr address{};
  if (!Resolve(host, &address)) return kCloudNoHost;
  Socket s;
  if (s.fd() < 0) return kCloudNoSocket;
  int result = Connect(s, address, port);
  if (result != kCloudOk) return result;
  if (send(s.fd(), request, requestLength, MSG_NOSIGNAL) != requestLength) return kCloudShortSend;

  auto data = std::make_unique<char[]>(kReceiveSize + 1);
  // The extra zeroed byte keeps the data zero-terminated even when the buffer fills, which the
  // searches below rely on.
  std::memset(data.get(), 0, kReceiveSize + 1);
  int received = 0;
  result = Receive(s, data.get(), &received);
  // An answer that does not end in "</xml>" returns Receive's own code, which may be kCloudOk with
  // no body.
  const int end = result == kCloudOk ? XmlAnswerEnd(data.get(), received) : -1;
  if (end < 0) return result;

  const char* headEnd = std::strstr(data.get(), "\r\n\r\n");
  // No body in an answer without a head, nor in one whose "</xml>" lies in its head.
  if (headEnd == nullptr || headEnd + 4 > data.get() + end) return kCloudOk;
  const char* start = headEnd + 4;
  // The body ends at its closing tag: the white space after it is not the document's.
  const int length = static_cast<int>(data.get() + end - start);
  // A body of 1023 bytes fits a 1024-byte buffer; a body of 1024 bytes does not.
  if (length + 1 > capacity) return kCloudBodyTooBig;  // the body and its zero must fit
  std::memcpy(body, start, length);
  body[length] = '\0';
  *size = length;
  if (cookie != nullptr) CopyCookie(data.get(), headEnd, cookie);
  return kCloudOk;
}

int CloudLogin(const char* host, int port, const char* user, const char* passwordDigest, char* body, int* size) {
  return Login(host, port, user, passwordDigest, nullptr, body, size);
}

int CloudLoginEx(const char* host, int port, const char* user, const char* passwordDigest, const char* devId,
                 char* body, int* size) {
  // A null devId still sends the "devid" field, only empty, unlike CloudLogin, which sends none.
  return Login(host, port, user, passwordDigest, devId != nullptr ? devId : "", body, size);
}

int CloudGetDevInfo(const char* host, int port, const char* devId, char* body, int* size) {
  if (body == nullptr || size == nullptr) return kCloudNoBodyBuffer;
  if (devId == nullptr || *devId == '\0') return kCloudNoDevId;
  // 6 is the length of "devid=".
  std::string request = Format(
      CLOUD_HEAD(
          "/client/getdevinfo.php") "Host: %s:%d\r\nContent-Length: %d\r\nConnection: Keep-Alive\r\n\r\ndevid=%s",
      host, port, static_cast<int>(std::strlen(devId)) + 6, devId);
  return CloudHttpPost(size, nullptr, host, port, request.c_str(), static_cast<int>(request.size()), body);
}

int AuthCodeEncode(const char* random, const unsigned char* input, int inputLength, char* out) {
  // The bound is computed in long long so that a large length cannot overflow. With 100 input
  // bytes, kCloudAuthCodeMax must be at least 151.
  if (inputLength < 0 || (static_cast<long long>(inputLength) * 3) / 2 + 1 > kCloudAuthCodeMax) {
    return kCloudAuthCodeTooLong;
  }
  const std::string rnd = random != nullptr ? random : "";
  char key[129] = {};
  auto digest = [](const std::string& text, char* to) {
    Md5LowerHex(reinterpret_cast<const unsigned char*>(text.data()), to, static_cast<unsigned>(text.size()));
  };
  digest(rnd, key);
  digest(std::string(kSalt) + rnd, key + 32);
  digest(rnd + kSalt, key + 64);
  // From the offsets, each digest fills 32 characters, so the last one, taken over the first 96
  // characters, completes a 128-character key; key[128] stays zero from the initializer.
  digest(std::string(key, 96), key + 96);
  std::string mixed(static_cast<size_t>(inputLength), '\0');
  // The key repeats every 128 bytes: byte 130 is mixed with key[2].
  for (int i = 0; i < inputLength; ++i) mixed[i] = static_cast<char>(input[i] ^ key[i % 128]);
  // Empty input gives an empty code and 0, without calling the encoder.
  if (inputLength == 0) {
    out[0] = '\0';
    return 0;
  }
  return CBase64::Encode(reinterpret_cast<const BYTE*>(mixed.data()), out, inputLength);
}
