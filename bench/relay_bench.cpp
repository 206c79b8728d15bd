// The relay benchmark, in three runs.
//
// A run whose test server dies, or that does not get all its streams flowing,
// is made once more with a fresh server; when that fails too, the benchmark
// says what went wrong and prints no figure (exit code 2).
//
//   relay_bench [seconds=10] [N=16] [decode]
//     Relays N live streams from a serving relay instance (B) to a viewing one
//     (A) on loopback, in one process, and pulls the same N streams directly
//     beside it. The relay runs as it always does: in TLS (each instance its
//     own key, made in a scratch folder of the run). B pulls N RTSP streams of
//     the local test server with Streva and its pump threads hand every frame
//     to the relay (as a stream object does for a served session); A receives
//     them in its real-data callback. Reported:
//       - added latency per frame: from B's pump handing the frame to the relay
//         to A's callback (mean, 99th percentile, worst);
//       - CPU per stream (percent of one core) of the relayed run (B's pulls,
//         the relay both ways, A's callback) beside the direct run (the same
//         pulls and pump reads alone), and their ratio. With "decode", both
//         ends also decode every frame (a viewer that shows the video).
//
//   relay_bench delay [seconds=20] [audio=none|aac|pcmu|pcma] [program]
//     How much later a relayed frame reaches the viewer than a direct pull of
//     the same frame, both in one run (relay_bench_delay.cpp).
//
//   relay_bench flood [seconds=10] [rate=1000]
//     CPU the serving instance spends on a flood of TLS handshakes from one
//     address, and a real peer's logins meanwhile (relay_bench_flood.cpp).
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ffmpeg_reference.h"
#include "pelk/pelk.h"
#include "pelk/pelk_client.h"
#include "pelk/pelk_engine.h"
#include "pelk/pelk_server.h"
#include "relay_bench_support.h"
#include "rtsp_test_server.h"
#include "stream_bench_support.h"
#include "streva/streva_ctrl.h"
#include "tessaly/tessaly_ctrl.h"

namespace {

using namespace relaybench;
using Clock = std::chrono::steady_clock;

// Warms up for 2 s, then counts for `seconds`: the process's CPU seconds meanwhile.
double Measure(QApplication& app, int seconds, std::atomic<bool>& counting) {
  Pump(app, 2000);
  counting = true;
  const double cpu0 = benchref::CpuSecondsSelf();
  Pump(app, seconds * 1000);
  const double cpu1 = benchref::CpuSecondsSelf();
  counting = false;
  return cpu1 - cpu0;
}

// Decoders of one end (null when not decoding).
class Decoders {
 public:
  Decoders(bool on, int n, Pulls& pulls) {
    if (!on) return;
    for (int i = 0; i < n; ++i) {
      auto* player = new CTessalyCtrl(&parent_);
      player->CreateRender("TEST");
      player->SetupDecoder(1, 1, reinterpret_cast<const BYTE*>(&pulls.Block(i).video), 536);
      players_.push_back(player);
    }
  }
  void Feed(int i, const BYTE* data, long length, const BYTE* header) {
    if (!players_.empty()) players_[static_cast<size_t>(i)]->InputData(1, 1, data, length, header, 16);
  }

 private:
  QWidget parent_;
  std::vector<CTessalyCtrl*> players_;
};

struct Latency {
  std::mutex mutex;
  std::vector<double> microseconds;
};

struct Figures {
  double cpuPerStream = 0;
  double fpsPerStream = 0;
  double meanUs = 0, p99Us = 0, maxUs = 0;
  std::string failed;  // what spoiled the run; empty when it measured all its streams
};

// Below this many frames per second and stream a run did not get its streams
// (25 fps; a busy machine's server may send somewhat fewer).
constexpr double kMinFps = 10;

// A run whose streams did not all open measures fewer than it divides by.
bool AllOpened(const Pulls& pulls, int n, Figures* f) {
  if (pulls.Opened() >= n) return true;
  f->failed = std::to_string(pulls.Opened()) + " of " + std::to_string(n) + " streams opened";
  return false;
}

void CheckFlow(Figures* f) {
  if (f->failed.empty() && f->fpsPerStream < kMinFps) {
    char text[96];
    std::snprintf(text, sizeof text, "only %.1f frames per second and stream arrived", f->fpsPerStream);
    f->failed = text;
  }
}

Figures RunDirect(QApplication& app, const std::string& url, int n, int seconds, bool decode) {
  Pulls pulls(app, url, n);
  Figures f;
  if (!AllOpened(pulls, n, &f)) return f;
  Decoders decoders(decode, n, pulls);
  std::atomic<bool> counting{false};
  std::atomic<unsigned long long> frames{0};
  pulls.Start([&](int i, const BYTE* data, long length, const BYTE* header) {
    decoders.Feed(i, data, length, header);
    if (counting) ++frames;
  });
  const double cpuSeconds = Measure(app, seconds, counting);
  pulls.Stop();
  f.cpuPerStream = cpuSeconds / seconds / n * 100.0;
  f.fpsPerStream = double(frames) / seconds / n;
  CheckFlow(&f);
  return f;
}

Figures RunRelayed(QApplication& app, const std::string& url, int n, int seconds, bool decode) {
  ScratchFolder folderA, folderB;
  pelk::Engine b(InFolder(folderB.Path()));
  pelk::Engine a(InFolder(folderA.Path()));
  Window windowB(&b);
  Window windowA(&a);
  std::vector<std::pair<RelayRequestRecord, DWORD>> requests;
  windowB.handler = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_RELAY_VIDEO_REQUEST) {
      requests.push_back({*reinterpret_cast<const RelayRequestRecord*>(wParam), static_cast<DWORD>(lParam)});
    }
    return false;
  };
  b.server().Start("127.0.0.1", 0, n, 4);
  Figures f;
  const LONG login = a.client().Login("127.0.0.1", b.server().Port(), "admin", kDigest);
  if (login == 0) {
    f.failed = "the relay login failed";
    return f;
  }
  Pulls pulls(app, url, n);
  if (!AllOpened(pulls, n, &f)) return f;
  Decoders decoders(decode, n, pulls);
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) {
    keys.push_back("02-00-00-00-00-01:10.0.0." + std::to_string(i + 1));
    a.client().InviteDeviceVideo(login, keys.back().c_str(), 1, i);
  }
  QElapsedTimer wait;
  wait.start();
  while (requests.size() < static_cast<size_t>(n) && wait.elapsed() < 10000) Pump(app, 20);
  if (requests.size() < static_cast<size_t>(n)) {
    f.failed = std::to_string(requests.size()) + " of " + std::to_string(n) + " relay video requests arrived";
    return f;
  }
  std::vector<DWORD> handles(static_cast<size_t>(n));
  for (const auto& [request, word] : requests) {
    const int i = static_cast<int>(request.dwChannel);
    handles[static_cast<size_t>(i)] =
        b.server().RspDeviceVideo(0, request.szDevKey, request.dwStream, request.dwChannel, 0, word,
                                  reinterpret_cast<const BYTE*>(&pulls.Block(i).video), nullptr);
  }

  // Time stamps of B's pump by stream and sequence, read by A's callback.
  struct Stamps {
    std::array<std::atomic<int64_t>, 4096> at{};
  };
  std::vector<Stamps> stamps(static_cast<size_t>(n));
  std::atomic<bool> counting{false};
  std::atomic<unsigned long long> frames{0};
  Latency latency;
  struct Context {
    std::vector<Stamps>* stamps;
    std::atomic<bool>* counting;
    std::atomic<unsigned long long>* frames;
    Latency* latency;
    Decoders* decoders;
  } context{&stamps, &counting, &frames, &latency, &decoders};
  for (int i = 0; i < n; ++i) {
    a.RealData().Register(
        keys[static_cast<size_t>(i)], 1, static_cast<DWORD>(i),
        [](LONG, DWORD, DWORD channel, LONG, const BYTE* data, LONG length, const RelayFrameInfo* info,
           void* ctx) -> LONG {
          const int64_t now = Clock::now().time_since_epoch().count();
          auto* c = static_cast<Context*>(ctx);
          FrameHeader header{};
          header.dwFlags = info->dwKeyFlag;
          header.dwTimeStamp = static_cast<uint32_t>(info->dTime);
          c->decoders->Feed(static_cast<int>(channel), data, length, reinterpret_cast<const BYTE*>(&header));
          const int64_t sent = (*c->stamps)[channel].at[info->dwSequence % 4096].load(std::memory_order_acquire);
          if (*c->counting && sent > 0) {
            ++*c->frames;
            std::lock_guard<std::mutex> lock(c->latency->mutex);
            c->latency->microseconds.push_back((now - sent) / 1000.0);
          }
          return 1;
        },
        &context);
  }
  std::vector<std::atomic<DWORD>> sequences(static_cast<size_t>(n));
  pulls.Start([&](int i, const BYTE* data, long length, const BYTE* header) {
    FrameHeader h;
    std::memcpy(&h, header, sizeof h);
    RelayFrameInfo info;
    info.dwKeyFlag = h.dwFlags & kFrameFlagKey;
    info.dTime = h.dwTimeStamp;
    info.dwSequence = ++sequences[static_cast<size_t>(i)];
    stamps[static_cast<size_t>(i)].at[info.dwSequence % 4096].store(Clock::now().time_since_epoch().count(),
                                                                    std::memory_order_release);
    b.server().ReportAVData(handles[static_cast<size_t>(i)], keys[static_cast<size_t>(i)].c_str(), 1,
                            static_cast<DWORD>(i), PELK_MEDIA_VIDEO, data, length, &info);
  });
  const double cpuSeconds = Measure(app, seconds, counting);
  pulls.Stop();
  for (int i = 0; i < n; ++i) a.RealData().Unregister(keys[static_cast<size_t>(i)], 1, static_cast<DWORD>(i));
  a.client().LogOut(login);
  f.cpuPerStream = cpuSeconds / seconds / n * 100.0;
  f.fpsPerStream = double(frames) / seconds / n;
  CheckFlow(&f);
  std::vector<double>& us = latency.microseconds;
  if (!us.empty()) {
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us) sum += v;
    f.meanUs = sum / static_cast<double>(us.size());
    f.p99Us = us[us.size() * 99 / 100];
    f.maxUs = us.back();
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "delay") == 0) {
    return RunFrameDelay(app, argc > 2 ? std::atoi(argv[2]) : 20, argc > 3 ? argv[3] : "none",
                         argc > 4 && std::strcmp(argv[4], "program") == 0);
  }
  if (argc > 1 && std::strcmp(argv[1], "flood") == 0) {
    return RunHandshakeFlood(app, argc > 2 ? std::atoi(argv[2]) : 10, argc > 3 ? std::atof(argv[3]) : 1000);
  }
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int n = argc > 2 ? std::atoi(argv[2]) : 16;
  const bool decode = argc > 3 && std::strcmp(argv[3], "decode") == 0;
  // Each run pulls from a test server of its own: the shared media of one that
  // has just let 16 clients go is not always ready for 16 new ones. A server
  // that ends during its run, or a run that did not get all its streams, makes
  // the figures worthless: the run is made once more with a fresh server, and
  // when that fails too, no figure is printed.
  std::string failure;
  auto run = [&](const char* during, auto body) {
    for (int attempt = 1; attempt <= 2; ++attempt) {
      RtspTestServer server;
      if (!server.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", 0, true)) {
        failure = std::string("the RTSP test server did not start for ") + during;
        continue;
      }
      Figures figures = body(server.Url("/h264"));
      std::string how;
      if (!server.Running(&how)) figures.failed = "the RTSP test server died (" + how + ")";
      if (figures.failed.empty()) {
        failure.clear();
        return figures;
      }
      failure = std::string(during) + ": " + figures.failed;
      std::fprintf(stderr, "%s%s\n", failure.c_str(), attempt == 1 ? "; once more with a fresh server" : "");
    }
    return Figures{};
  };
  std::printf("%d s per run, %d streams of the RTSP test server's /h264, %s, relayed in TLS, %u cores\n", seconds, n,
              decode ? "decoded at both ends" : "not decoded", std::thread::hardware_concurrency());
  const Figures direct =
      run("the direct pulls", [&](const std::string& url) { return RunDirect(app, url, n, seconds, decode); });
  if (!failure.empty()) {
    std::fprintf(stderr, "no figure is printed: %s\n", failure.c_str());
    return 2;
  }
  const Figures relayed =
      run("the relayed pulls", [&](const std::string& url) { return RunRelayed(app, url, n, seconds, decode); });
  if (!failure.empty()) {
    std::fprintf(stderr, "no figure is printed: %s\n", failure.c_str());
    return 2;
  }
  std::printf("direct : CPU/stream %6.2f%%  fps/stream %5.1f\n", direct.cpuPerStream, direct.fpsPerStream);
  std::printf("relayed: CPU/stream %6.2f%%  fps/stream %5.1f  added latency mean %.0f us, p99 %.0f us, max %.0f us\n",
              relayed.cpuPerStream, relayed.fpsPerStream, relayed.meanUs, relayed.p99Us, relayed.maxUs);
  std::printf("relayed/direct CPU: %.2f\n", relayed.cpuPerStream / direct.cpuPerStream);
  return 0;
}
