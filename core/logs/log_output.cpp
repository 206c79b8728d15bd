#include "core/logs/log_output.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "core/logs/client_log.h"
#include "core/text/fixed_text.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"

namespace {

constexpr long kRollOverSize = 10485760;  // 0xA00000
constexpr const char* kLogFileName = "clientlog.txt";
constexpr const char* kDefaultTarget = "127.0.0.1";
constexpr int kMaxSameSecondRolls = 999;  // further names for roll-overs within one second
constexpr unsigned kDatagramsPerCall = 64;

pid_t ThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Writes all of `length` bytes; a failure is not reported anywhere (the log
// has nowhere to report it).
void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

}  // namespace

void LogSteps::Begin() {
  busyThread_.store(ThreadId());
  busy_.store(true);
  if (takenOver_.load()) {
    busy_.store(false);
    for (;;) pause();
  }
}

void LogSteps::TakeOver() {
  // takenOver_ and busy_ are stored and read in opposite orders here and in
  // Begin: either that thread sees the take-over, or this one sees it busy.
  takenOver_.store(true);
  const pid_t self = ThreadId();
  for (int i = 0; i < 1000 && busy_.load() && busyThread_.load() != self; ++i) {
    const timespec ms{0, 1000000};
    nanosleep(&ms, nullptr);
  }
}

LogOutput::LogOutput(LogSteps& steps) : steps_(steps) { SetPort(3000); }

int LogOutput::OpenFile(const char* path) {
  if (fileOpen_) return -1;
  FILE* file = fileapi::Open(path, "a+");
  if (!file) return -2;
  const long size = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
  if (size < 0) {
    fclose(file);
    return -4;
  }
  file_ = file;
  fileFd_.store(fileno(file));
  fileSize_ = size;
  fileOpen_ = true;

  const std::string text = path;
  const size_t separator = text.find_last_of("\\/");
  folder_ = separator == std::string::npos ? paths::ProgramFolder() : text.substr(0, separator);
  if (folder_.empty() || (folder_.back() != '\\' && folder_.back() != '/')) folder_ += '\\';
  return 0;
}

int LogOutput::CloseFile() {
  if (!fileOpen_) return -3;
  fileFd_.store(-1);
  if (file_) fclose(file_);
  file_ = nullptr;
  fileOpen_ = false;
  return 0;
}

std::string LogOutput::FilePath() const { return folder_ + kLogFileName; }

void LogOutput::RollFile() {
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char stamp[64];
  snprintf(stamp, sizeof stamp, "%02d-%02d-%02d-%02d-%02d-%02d", local.tm_year - 100, local.tm_mon + 1, local.tm_mday,
           local.tm_hour, local.tm_min, local.tm_sec);
  char name[96];
  snprintf(name, sizeof name, "%s-%s%s", "clientlog", stamp, ".txt");
  std::string rolled = folder_ + name;
  // Two roll-overs within one second would give the same name: never rename over
  // an earlier file, take the next free "clientlog-<stamp>-<n>.txt" instead, so
  // the new file really starts empty (as the size count says).
  for (int n = 1; fileapi::Exists(rolled) && n <= kMaxSameSecondRolls; ++n) {
    snprintf(name, sizeof name, "%s-%s-%d%s", "clientlog", stamp, n, ".txt");
    rolled = folder_ + name;
  }
  if (!fileapi::Exists(rolled)) fileapi::Rename(FilePath(), rolled);
  file_ = fileapi::Open(FilePath(), "a");
  fileFd_.store(file_ ? fileno(file_) : -1);
}

// The line that took the file to the limit is followed by the marker; the file
// is renamed and a new one begins.
void LogOutput::RollOver() {
  char marker[512];
  const int n = snprintf(marker, sizeof marker, "================= LOGIN USER : %s=================\r\n",
                         FixedText(g_szCurUser).c_str());
  WriteAll(fileno(file_), marker, std::min(static_cast<size_t>(n), sizeof marker - 1));
  fileFd_.store(-1);
  fclose(file_);
  file_ = nullptr;
  RollFile();
  fileSize_ = 0;
}

void LogOutput::Write(const LogLineQueue::Lines& lines, std::atomic<size_t>& done) {
  size_t i = done.load();
  size_t offset = 0;
  for (size_t k = 0; k < i; ++k) offset += lines.lengths[k];
  while (i < lines.count) {
    if (!file_ || !fileOpen_) {
      done.store(lines.count);
      return;
    }
    // As many lines per write as keep the file below the roll-over size, and
    // the one that reaches it.
    size_t end = i;
    size_t bytes = 0;
    bool rolls = false;
    while (end < lines.count && !rolls) {
      bytes += lines.lengths[end++];
      rolls = fileSize_ + static_cast<long>(bytes) >= kRollOverSize;
    }
    steps_.Begin();
    WriteAll(fileno(file_), lines.bytes + offset, bytes);
    fileSize_ += static_cast<long>(bytes);
    done.store(end);
    steps_.End();
    offset += bytes;
    i = end;
    if (rolls) {
      steps_.Begin();
      RollOver();
      steps_.End();
    }
  }
}

// One datagram per line from one connected socket. A datagram the target
// refused is passed over, and the next ones are not sent for a while; any
// other failure drops the socket with its datagram, and the next line makes a
// new one.
void LogOutput::Send(const LogLineQueue::Lines& lines, std::atomic<size_t>& done, size_t end) {
  size_t i = done.load();
  size_t offset = 0;
  for (size_t k = 0; k < i; ++k) offset += lines.lengths[k];
  end = std::min(end, lines.count);
  while (i < end) {
    if (std::chrono::steady_clock::now() < refusedUntil_) {
      done.store(end);  // nobody there to take them
      return;
    }
    steps_.Begin();
    const int fd = Socket();
    if (fd < 0) {
      done.store(i + 1);  // this line is not sent; the next one tries again
      offset += lines.lengths[i++];
      steps_.End();
      continue;
    }
    mmsghdr messages[kDatagramsPerCall];
    iovec parts[kDatagramsPerCall];
    const unsigned count = static_cast<unsigned>(std::min<size_t>(kDatagramsPerCall, end - i));
    size_t at = offset;
    for (unsigned k = 0; k < count; ++k) {
      parts[k].iov_base = const_cast<char*>(lines.bytes + at);
      parts[k].iov_len = lines.lengths[i + k];
      at += lines.lengths[i + k];
      messages[k] = mmsghdr{};
      messages[k].msg_hdr.msg_iov = &parts[k];
      messages[k].msg_hdr.msg_iovlen = 1;
    }
    int sent = sendmmsg(fd, messages, count, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      steps_.End();
      continue;
    }
    if (sent <= 0) {
      if (errno == ECONNREFUSED) {
        refusedUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRefusedPauseMs);
      } else {
        CloseSocket();
      }
      sent = 1;  // the first datagram is passed over
    }
    for (int k = 0; k < sent; ++k) offset += lines.lengths[i + static_cast<size_t>(k)];
    i += static_cast<size_t>(sent);
    done.store(i);
    steps_.End();
  }
}

int LogOutput::ConnectedSocket(const sockaddr_in& to) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int LogOutput::Socket() {
  int fd = socket_.load();
  if (fd >= 0) return fd;
  fd = ConnectedSocket(to_);
  socket_.store(fd);
  return fd;
}

void LogOutput::CloseSocket() {
  const int fd = socket_.exchange(-1);
  if (fd < 0) return;
  shutdown(fd, SHUT_RDWR);
  close(fd);
}

void LogOutput::SetPort(uint16_t port) {
  to_ = sockaddr_in{};
  to_.sin_family = AF_INET;
  to_.sin_port = htons(port);
  inet_pton(AF_INET, target_[0] ? target_ : kDefaultTarget, &to_.sin_addr);
  refusedUntil_ = {};
  CloseSocket();  // the next line connects to the new port
}

void LogOutput::WriteAtFault(const char* line, size_t length, bool toFile, bool toSocket) {
  const int fd = fileFd_.load();
  if (toFile && fd >= 0) WriteAll(fd, line, length);
  if (!toSocket) return;
  int socket = socket_.load();
  if (socket < 0) {
    socket = ConnectedSocket(to_);  // no line was sent yet
    socket_.store(socket);
  }
  if (socket >= 0) ::send(socket, line, length, MSG_DONTWAIT | MSG_NOSIGNAL);
}
