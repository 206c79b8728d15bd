// The client log's cost: what a caller pays per line, and how many lines per
// second the log thread writes to the file and sends as datagrams, with the
// file on and off, with nobody listening on the datagram port and with a
// listener that reads every datagram.
//   client_log_bench [lines=1000000]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/logs/client_log.h"
#include "core/logs/client_log_testing.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock seconds from `since` to now on the steady clock, as a double.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// User plus system CPU time of the whole process, so the log thread and the receiver thread count
// too. Seconds and microseconds are summed apart: 1 s 600000 µs user and 0 s 500000 µs system give
// 1 + 1.1 = 2.1 s.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A datagram port: bound and read by a thread, or bound and closed again (nobody there).
class Receiver {
 public:
  // Binding to port 0 on loopback lets the kernel pick a free port, read back by getsockname. The
  // 8 << 20 (8 MiB) receive buffer keeps the listener from dropping bursts. The 200 ms timeout
  // lets the reading thread re-check stop_. When not reading, the socket is closed once its port
  // is known, so datagrams sent there find nobody.
  explicit Receiver(bool reads) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    int size = 8 << 20;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    timeval tv{0, 200000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (reads) {
      thread_ = std::thread([this] {
        char buffer[65536];
        while (!stop_) {
          // Timeouts and errors return 0 or less and are not counted.
          if (recv(fd_, buffer, sizeof buffer, 0) > 0) ++received_;
        }
      });
    } else {
      close(fd_);
      fd_ = -1;
    }
  }
  // stop_ is set before the join, so the thread leaves its loop after at most one 200 ms receive
  // timeout.
  ~Receiver() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  uint16_t Port() const { return port_; }
  unsigned long long Received() const { return received_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned long long> received_{0};
  std::thread thread_;
};

// Measures one configuration; the receiver lives until the results are printed. The lost and
// not-sent counters keep counting across runs, so only the differences are reported. The format's
// fields vary per line: i = 3725 gives 3725 / 60 % 24 = 14 and 3725 % 60 = 5, so "140500".
void Run(const char* title, int lines, bool file, bool listener, const std::string& folder) {
  Receiver receiver(listener);
  SetLogDatagramPortForTest(receiver.Port());
  if (file) OpenLogFile((folder + "/clientlog.txt").c_str());
  const unsigned long long lost0 = LogLinesLost();
  const unsigned long long notSent0 = LogLinesNotSent();
  const double cpu0 = CpuSeconds();
  const auto start = Clock::now();
  for (int i = 0; i < lines; ++i) {
    WriteLog(6, "FindRecFile: %s/s1/Record/cam07/Local/Schedule/2025/6/15/%02d%02d00-vv1.avi, nDay=%d", folder.c_str(),
             i / 60 % 24, i % 60, 15);
  }
  // Caller time covers only the WriteLog calls; the later total also includes FlushLog.
  const double callers = Seconds(start);
  FlushLog();
  const double all = Seconds(start);
  const double cpu = CpuSeconds() - cpu0;
  if (file) CloseLogFile();
  // Caller ns/line is callers / lines * 1e9; M lines/s divides by the total time, so 1000000 lines
  // in 0.5 s print 2.00.
  std::printf("  %-38s caller %5.0f ns/line  written %5.2f M lines/s  cpu %5.0f ns/line  lost %llu  not sent %llu",
              title, callers / lines * 1e9, lines / all / 1e6, cpu / lines * 1e9, LogLinesLost() - lost0,
              LogLinesNotSent() - notSent0);
  if (listener) std::printf("   received %llu", receiver.Received());
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
  // A folder named by the process id keeps concurrent runs apart; it is removed at the end.
  const std::string folder = std::filesystem::temp_directory_path() / ("vemo-log-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::printf("client log, %d lines of about 110 bytes, logged from one thread as fast as it can\n", lines);
  Run("datagrams only, nobody listening", lines, false, false, folder);
  Run("datagrams only, a listener", lines, false, true, folder);
  Run("file and datagrams, nobody listening", lines, true, false, folder);
  Run("file and datagrams, a listener", lines, true, true, folder);
  std::filesystem::remove_all(folder);
  return 0;
}
