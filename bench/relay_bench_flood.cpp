// relay_bench flood [seconds=10] [rate=1000]
//
// A flood of whole TLS handshakes from one address (127.0.0.2) against B's
// relay server, `rate` new connections a second, made by a child process with
// OpenSSL (its CPU is not B's). Meanwhile A logs in to B from 127.0.0.1 every
// second. Two runs: the admission as the program runs it, and the same server
// with the rate of new connections per address lifted (every connection gets
// its handshake). Reported for each: B's CPU in cores over the flood, the
// flood's connections and completed handshakes a second, and A's logins (how
// many got in, the slowest).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "ffmpeg_reference.h"
#include "pelk/pelk_client.h"
#include "pelk/pelk_server.h"
#include "relay_bench_support.h"

namespace relaybench {

namespace {

using Clock = std::chrono::steady_clock;

// What the child counts, in memory both processes see.
struct FloodCounts {
  std::atomic<long> connections{0};
  std::atomic<long> handshakes{0};
};

// The child, forked before this process has threads of its own: it waits for
// a port on `commands` (a native int; 0 ends it, -1 pauses) and then opens `rate`
// connections a second from 127.0.0.2 to that port with 16 threads, making a
// TLS handshake on each, until the next port comes.
[[noreturn]] void Flood(int commands, double rate, FloodCounts* counts) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  signal(SIGPIPE, SIG_IGN);  // a server that closes at once must not end the flood
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
  std::atomic<int> port{0};
  constexpr int kThreads = 16;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([=, &port] {
      const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kThreads / rate));
      Clock::time_point next = Clock::now() + step * t / kThreads;
      for (;;) {
        std::this_thread::sleep_until(next);
        next = std::max(next + step, Clock::now() - step * 4);  // a late thread does not rush to catch up
        const int target = port.load();
        if (target <= 0) continue;
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(0x7F000002);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server.sin_port = htons(static_cast<uint16_t>(target));
        timeval limit{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
            connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0) {
          ++counts->connections;
          SSL* ssl = SSL_new(context);
          SSL_set_fd(ssl, fd);
          if (SSL_connect(ssl) == 1) ++counts->handshakes;
          SSL_free(ssl);
        }
        close(fd);
      }
    });
  }
  int next = 0;
  while (read(commands, &next, sizeof next) == sizeof next && next != 0) port = next;
  _exit(0);
}

struct FloodFigures {
  double cores = 0;
  double connectionsPerSecond = 0;
  double handshakesPerSecond = 0;
  int logins = 0;
  int loginsIn = 0;
  double slowestLoginMs = 0;
};

FloodFigures RunOnce(QApplication& app, int seconds, int commands, FloodCounts* counts, bool admissionRates) {
  ScratchFolder folderA, folderB;
  pelk::EngineOptions options = InFolder(folderB.Path());
  if (!admissionRates) {
    options.admission.connectBurst = 1e9;
    options.admission.connectsPerSecond = 1e9;
  }
  pelk::Engine b(options);
  pelk::Engine a(InFolder(folderA.Path()));
  Window windowB(&b);
  Window windowA(&a);
  FloodFigures figures;
  if (b.server().Start("127.0.0.1", 0, 4, 64) != 1) return figures;
  const int port = b.server().Port();
  if (write(commands, &port, sizeof port) != sizeof port) {
    std::fprintf(stderr, "the flood has ended\n");
    return figures;
  }
  Pump(app, 2000);  // the flood takes its pace
  const long connections0 = counts->connections;
  const long handshakes0 = counts->handshakes;
  const double cpu0 = benchref::CpuSecondsSelf();
  QElapsedTimer wall;
  wall.start();
  while (wall.elapsed() < seconds * 1000) {
    // A real peer from another address, once a second.
    const auto start = Clock::now();
    const LONG login = a.client().Login("127.0.0.1", b.server().Port(), "admin", kDigest);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ++figures.logins;
    if (login != 0) {
      ++figures.loginsIn;
      figures.slowestLoginMs = std::max(figures.slowestLoginMs, ms);
      a.client().LogOut(login);
    }
    Pump(app, std::max(0, 1000 - static_cast<int>(ms)));
  }
  const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
  // The logins' own work is A's, in this process too: a few milliseconds a second.
  figures.cores = (benchref::CpuSecondsSelf() - cpu0) / elapsed;
  figures.connectionsPerSecond = static_cast<double>(counts->connections - connections0) / elapsed;
  figures.handshakesPerSecond = static_cast<double>(counts->handshakes - handshakes0) / elapsed;
  const int pause = -1;  // not a port: the flood waits
  [[maybe_unused]] const ssize_t written = write(commands, &pause, sizeof pause);
  b.server().Stop();
  return figures;
}

void Print(const char* name, const FloodFigures& f) {
  std::printf(
      "%-34s B's CPU %.2f cores; flood %.0f connections/s, %.0f TLS handshakes/s; real logins %d of %d in, "
      "slowest %.0f ms\n",
      name, f.cores, f.connectionsPerSecond, f.handshakesPerSecond, f.loginsIn, f.logins, f.slowestLoginMs);
}

}  // namespace

int RunHandshakeFlood(QApplication& app, int seconds, double rate) {
  std::printf(
      "%d s of a flood of %.0f TLS handshakes a second from 127.0.0.2; a real login from 127.0.0.1 each "
      "second; %u cores\n",
      seconds, rate, std::thread::hardware_concurrency());
  auto* counts = static_cast<FloodCounts*>(
      mmap(nullptr, sizeof(FloodCounts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  new (counts) FloodCounts();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 2;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[1]);
    Flood(pipeFds[0], rate, counts);
  }
  close(pipeFds[0]);
  const FloodFigures bounded = RunOnce(app, seconds, pipeFds[1], counts, true);
  Print("admission as the program runs it:", bounded);
  const FloodFigures unbounded = RunOnce(app, seconds, pipeFds[1], counts, false);
  Print("no rate of connections per address:", unbounded);
  close(pipeFds[1]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  munmap(counts, sizeof(FloodCounts));
  if (unbounded.cores > 0)
    std::printf("CPU with the admission / without its rates: %.3f\n", bounded.cores / unbounded.cores);
  return bounded.loginsIn == bounded.logins ? 0 : 1;
}

}  // namespace relaybench
