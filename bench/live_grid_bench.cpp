// Shows N cameras of 640x360 25 fps H.264 from the local RTSP test server in a
// live-view grid of N panes (16 and 64 by default) in a 1920x1080 window, the
// way the program does: each pane watches a device over its stream address (the
// main stream: the automatic stream switch is off), the stream objects pump the
// frames into the panes' players. Reports:
//  - ours: the CPU used per pane (percent of one core) and, for every pane, the
//    frames its player decoded and the pictures it painted;
//  - beside it N ffmpeg processes doing the same work, decoding the stream and
//    scaling it to the size a pane shows it at: with one decoder thread as ours
//    (`-threads 1 -i URL -vf scale=W:H -f null -`; ffmpeg's scaler filters
//    bicubic, so also with the bilinear filter ours uses) and with ffmpeg's
//    default threads (`-i URL -vf scale=W:H -f null -`); and the earlier
//    reference that only decodes (`-i URL -f null -`, default threads);
//  - the ratio ours / reference for each, per pane and per decoded frame.
// When the RTSP test server dies during a run (it can abort when many clients
// connect at once), the benchmark says so and ends with exit code 2 instead of
// printing figures; when a reference's ffmpeg processes got no pictures (twice),
// with exit code 3.
//
//   live_grid_bench [seconds=10] [N ...=16 64]
//   live_grid_bench --show SECONDS   a 4x4 grid in a 1920x1080 window (for a
//                                    screenshot under an X server)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/stores/dev_info_store.h"
#include "core/stores/user_settings.h"
#include "ffmpeg_reference.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/streams/rtsp_events.h"
#include "rtsp_test_server.h"
#include "stream_bench_support.h"
#include "streva/streva_ctrl.h"
#include "tessaly/picture_scaler.h"
#include "tessaly/tessaly_ctrl.h"

namespace {

constexpr int kExitServerDied = 2;
constexpr int kExitReferenceFailed = 3;
// Below this the reference's processes were not fed the stream (25 fps; a
// busy machine's server may send somewhat fewer).
constexpr double kMinReferenceFps = 10;

// Runs the event loop for `ms` as the program does: asleep until events come.
void Pump(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Counts the pictures each player paints (on the UI thread).
class PaintCounter : public QObject {
 public:
  std::unordered_map<const QObject*, unsigned long long> paints;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints[watched];
    return false;
  }
};

// N cameras of the server, watched in a grid of N panes inside `window`.
class GridRun {
 public:
  GridRun(QWidget* window, int port, int n) : streva_(std::make_unique<CStrevaCtrl>()) {
    g_bAutoSwitchStream = 0;  // every pane on the 640x360 main stream
    g_nDefDisplayMode = n;
    grid_ = std::make_unique<CVideoManagerDlg>(0, 0, window->width(), window->height(), window);
    grid_->Create(CVideoManagerDlg::IDD, window);
    grid_->show();
    for (int i = 0; i < n; ++i) {
      DevInfo dev;
      std::snprintf(dev.DevName, sizeof(dev.DevName), "Cam%d", i + 1);
      std::snprintf(dev.DevId, sizeof(dev.DevId), "cam-%d", i + 1);
      std::snprintf(dev.IPAddr, sizeof(dev.IPAddr), "127.0.0.1");
      dev.VideoPort = port;
      dev.DevType = 1;
      dev.RtpOverRtsp = 1;
      dev.nOnline = 1;
      for (int k = 0; k < 2; ++k) {
        objects_.push_back(std::make_unique<CRtspEvents>(nullptr, streva_.get()));
        streva_->Advise(objects_.back().get());
      }
      dev.pRtspEvent1 = objects_[objects_.size() - 2].get();
      dev.pRtspEvent2 = objects_.back().get();
      g_lstDevInfo.push_back(dev);
      grid_->AddWatch(i, &g_lstDevInfo.back(), FALSE, FALSE, 0, 0, FALSE, FALSE);
      Pump(100);  // the cameras one after another, as a person drops them
    }
  }
  ~GridRun() {
    grid_->RemoveAllWatch();
    grid_.reset();
    for (auto& events : objects_) {
      events->StopAllThread();
      streva_->Unadvise(events.get());
    }
    objects_.clear();
    g_lstDevInfo.clear();
  }
  int Panes() const { return grid_->GetShownCount(); }
  CTessalyCtrl* Player(int pane) const {
    const CRtspEvents* events = grid_->Pane(pane)->RenderingStream();
    return events ? events->Player(1) : nullptr;
  }
  int PanesWithPicture() const {
    int count = 0;
    for (int i = 0; i < Panes(); ++i) count += Player(i) && Player(i)->HasPicture() ? 1 : 0;
    return count;
  }
  std::vector<unsigned long long> PicturesDecoded() const {
    std::vector<unsigned long long> counts;
    for (int i = 0; i < Panes(); ++i) counts.push_back(Player(i) ? Player(i)->PicturesDecoded() : 0);
    return counts;
  }
  std::vector<unsigned long long> PicturesPainted(const PaintCounter& counter) const {
    std::vector<unsigned long long> counts;
    for (int i = 0; i < Panes(); ++i) {
      const auto it = counter.paints.find(Player(i));
      counts.push_back(it == counter.paints.end() ? 0 : it->second);
    }
    return counts;
  }
  void CountPaints(PaintCounter* counter) {
    for (int i = 0; i < Panes(); ++i) {
      if (CTessalyCtrl* player = Player(i)) player->installEventFilter(counter);
    }
  }
  // The size the panes show the picture at.
  QSize ShownSize() const {
    CTessalyCtrl* player = Player(0);
    if (!player) return {};
    return ShownRect(player->LastPicture().size(), player->rect(), false).size();
  }

 private:
  std::unique_ptr<CStrevaCtrl> streva_;
  std::vector<std::unique_ptr<CRtspEvents>> objects_;
  std::unique_ptr<CVideoManagerDlg> grid_;
};

struct Figures {
  double cpuPerPane = 0;
  int panesPlaying = 0;
  QSize shown;
  std::vector<unsigned long long> decoded;  // per pane, during the measured seconds
  std::vector<unsigned long long> painted;
  double DecodedPerPaneSecond(int seconds) const {
    unsigned long long all = 0;
    for (unsigned long long d : decoded) all += d;
    return decoded.empty() ? 0 : double(all) / seconds / decoded.size();
  }
};

std::vector<unsigned long long> Minus(const std::vector<unsigned long long>& a,
                                      const std::vector<unsigned long long>& b) {
  std::vector<unsigned long long> d(a.size());
  for (size_t i = 0; i < a.size(); ++i) d[i] = a[i] - (i < b.size() ? b[i] : 0);
  return d;
}

// False when the server died while the panes opened.
bool RunGrid(RtspTestServer& server, int n, int seconds, Figures* f) {
  QWidget window;
  window.resize(1920, 1080);
  window.show();
  GridRun run(&window, server.Port(), n);
  QElapsedTimer wait;
  wait.start();
  while (run.PanesWithPicture() < n && wait.elapsed() < 60000 && server.Running()) Pump(100);
  if (!server.Running()) return false;
  PaintCounter counter;
  run.CountPaints(&counter);
  Pump(2000);  // warm-up
  const std::vector<unsigned long long> painted0 = run.PicturesPainted(counter);
  const std::vector<unsigned long long> decoded0 = run.PicturesDecoded();
  const double cpu0 = benchref::CpuSecondsSelf();
  Pump(seconds * 1000);
  f->cpuPerPane = (benchref::CpuSecondsSelf() - cpu0) / seconds / n * 100.0;
  f->decoded = Minus(run.PicturesDecoded(), decoded0);
  f->painted = Minus(run.PicturesPainted(counter), painted0);
  f->panesPlaying = run.PanesWithPicture();
  f->shown = run.ShownSize();
  return true;
}

// A fresh server for each measurement: a shared stream whose clients all went
// can still be tearing down when the next batch connects, and fail them.
bool StartServer(RtspTestServer* server) {
  if (server->Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", 0, true)) return true;
  std::fprintf(stderr, "the RTSP test server did not start\n");
  return false;
}

struct Reference {
  std::string title;
  std::vector<std::string> inputOptions;
  std::vector<std::string> outputOptions;
  double cpu = 0;
  double fps = 0;
};

void PrintPanes(const Figures& f, int seconds) {
  std::printf("  frames decoded / painted per pane in %d s:", seconds);
  for (size_t i = 0; i < f.decoded.size(); ++i) {
    if (i % 8 == 0) std::printf("\n   ");
    std::printf(" %2zu:%4llu/%-4llu", i + 1, f.decoded[i], f.painted[i]);
  }
  const auto [minPainted, maxPainted] = std::minmax_element(f.painted.begin(), f.painted.end());
  const auto [minDecoded, maxDecoded] = std::minmax_element(f.decoded.begin(), f.decoded.end());
  unsigned long long unpainted = 0;
  for (size_t i = 0; i < f.decoded.size(); ++i) {
    unpainted += f.decoded[i] > f.painted[i] ? f.decoded[i] - f.painted[i] : 0;
  }
  std::printf("\n  decoded %llu to %llu, painted %llu to %llu per pane; %llu decoded pictures not painted\n",
              *minDecoded, *maxDecoded, *minPainted, *maxPainted, unpainted);
}

// One N: ours, then each reference, each with a fresh server. False when a
// server died or a reference measured nothing (*failedReference).
bool RunCount(int n, int seconds, bool* failedReference) {
  Figures ours;
  {
    RtspTestServer server;
    if (!StartServer(&server)) return false;
    const bool opened = RunGrid(server, n, seconds, &ours);
    if (!benchref::ServerStillRunning(server, "our grid's run") || !opened) return false;
  }
  if (ours.panesPlaying < n || ours.DecodedPerPaneSecond(seconds) < kMinReferenceFps) {
    std::fprintf(stderr, "our grid measured nothing whole (%d of %d panes playing, %.1f fps): no figure is printed\n",
                 ours.panesPlaying, n, ours.DecodedPerPaneSecond(seconds));
    *failedReference = true;
    return false;
  }
  const std::string scale = "scale=" + std::to_string(ours.shown.width()) + ":" + std::to_string(ours.shown.height());
  std::vector<Reference> references = {
      {"ffmpeg -threads 1 -vf " + scale, {"-threads", "1"}, {"-vf", scale}},
      {"ffmpeg -threads 1 -vf " + scale + ":flags=bilinear", {"-threads", "1"}, {"-vf", scale + ":flags=bilinear"}},
      {"ffmpeg -vf " + scale + " (default threads)", {}, {"-vf", scale}},
      {"ffmpeg, decoding only (default threads)", {}, {}},
  };
  for (Reference& ref : references) {
    // A reference whose processes ended or got no pictures measured nothing:
    // it is run once more with a fresh server, then given up.
    for (int attempt = 1;; ++attempt) {
      RtspTestServer server;
      if (!StartServer(&server)) return false;
      int ended = 0;
      ref.cpu = benchref::FfmpegCpuPerStream(server.Url("/mpeg4"), n, seconds, &ref.fps, ref.inputOptions,
                                             ref.outputOptions, &ended);
      if (!benchref::ServerStillRunning(server, ("the reference " + ref.title).c_str())) return false;
      if (ended == 0 && ref.fps >= kMinReferenceFps) break;
      std::fprintf(stderr, "the reference %s measured nothing (%d of %d processes ended early, %.1f fps)%s\n",
                   ref.title.c_str(), ended, n, ref.fps, attempt == 1 ? ": once more" : ": no figure is printed");
      if (attempt == 2) {
        *failedReference = true;
        return false;
      }
    }
  }

  const double oursFps = ours.DecodedPerPaneSecond(seconds);
  std::printf("%d panes, %d playing, the picture shown at %dx%d\n", n, ours.panesPlaying, ours.shown.width(),
              ours.shown.height());
  std::printf("  %-52s %6.2f%% CPU per pane, %5.1f decoded fps per pane\n", "ours", ours.cpuPerPane, oursFps);
  for (const Reference& ref : references) {
    // On a busy machine the server may send fewer frames than the stream's
    // rate, to us or to ffmpeg: the last figure compares CPU per decoded frame.
    const double perFrame =
        ref.cpu > 0 && ref.fps > 0 && oursFps > 0 ? (ours.cpuPerPane / oursFps) / (ref.cpu / ref.fps) : 0.0;
    std::printf("  %-52s %6.2f%% CPU per stream, %5.1f fps: ours/ref %.2f (per frame %.2f)\n", ref.title.c_str(),
                ref.cpu, ref.fps, ref.cpu > 0 ? ours.cpuPerPane / ref.cpu : 0.0, perFrame);
  }
  PrintPanes(ours, seconds);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--show") == 0) {
    RtspTestServer server;
    if (!StartServer(&server)) return 1;
    QWidget window;
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    GridRun run(&window, server.Port(), 16);
    Pump(std::atoi(argv[2]) * 1000);
    if (!benchref::ServerStillRunning(server, "the grid's show")) return kExitServerDied;
    std::printf("%d of 16 panes show a picture\n", run.PanesWithPicture());
    return 0;
  }
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {16, 64};
  std::printf("%d s per run, /mpeg4 of the RTSP test server (640x360 25 fps), %u cores\n", seconds,
              std::thread::hardware_concurrency());
  for (int n : counts) {
    bool failedReference = false;
    if (!RunCount(n, seconds, &failedReference)) return failedReference ? kExitReferenceFailed : kExitServerDied;
  }
  return 0;
}
