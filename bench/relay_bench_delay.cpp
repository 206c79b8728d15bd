// relay_bench delay [seconds=20] [audio=none|aac|pcmu|pcma] [program]
//
// One camera, the RTSP test server's /mpeg4 (its clients share one encoder, so
// every client gets the same frames; with the audio track named, as cameras
// send it), pulled twice in one run:
//   - directly, as a viewer's pane pulls a camera: Streva and a pump thread;
//   - through the relay: B serves it as the program does (the process's relay
//     engine, the main window's live-video handler, the camera's stream
//     objects with their pump and relay video session), and A, a second relay
//     instance, receives it in its real-data callback over TLS. With
//     "program", B is the program itself (bin/vemo in a program folder of its
//     own, its camera a fake device whose stream is the server's /mpeg4).
// Each frame is matched by its bytes. Reported: how much later the relayed
// frame reaches A than the direct pull has it (mean, median, 99th percentile,
// worst), and how many frames were matched; and for both, how long after the
// frame is whole they have it: when its last RTP packet arrived, as a
// GStreamer depayloader that gives each frame at its RTP marker sees it
// (bench/frame_whole.py, a third client of the same stream).
#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/stores/dev_info_store.h"
#include "gimbro/fake_device_process.h"
#include "live/streams/rtsp_events.h"
#include "pelk/pelk_client.h"
#include "pelk/pelk_server.h"
#include "pelk/pelk_testing.h"
#include "relay/pair/vemo_peer.h"
#include "relay/serving/relay_live_video.h"
#include "relay_bench_support.h"
#include "rtsp_test_server.h"
#include "stream_bench_support.h"

namespace relaybench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kMac[] = "02-00-00-00-00-0B";

// A frame's mark: the MD5 of its last 64 bytes (the end of its last slice),
// 12 hexadecimal digits, as frame_whole.py marks it.
std::string FrameMark(const BYTE* data, long length) {
  const long tail = std::min<long>(length, 64);
  return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(data) + length - tail, tail),
                                  QCryptographicHash::Md5)
      .toHex()
      .left(12)
      .toStdString();
}

// Arrival times of frames by their marks.
struct Arrivals {
  std::mutex mutex;
  std::unordered_map<std::string, Clock::time_point> at;
  std::atomic<bool> counting{false};
  void Note(const BYTE* data, long length) {
    if (!counting) return;
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    at.emplace(FrameMark(data, length), now);
  }
};

}  // namespace

// B as the program's code serves the camera, in this process.
class InProcessServer {
 public:
  explicit InProcessServer(int rtspPort) : main_(nullptr, &ctrl_), sub_(nullptr, &ctrl_), window_(nullptr) {
    PelkTestSetConfigFolder(folder_.Path());
    ctrl_.Advise(&main_);
    ctrl_.Advise(&sub_);
    DevInfo& camera = g_lstDevInfo.emplace_back();
    std::snprintf(camera.DevName, sizeof camera.DevName, "Gate");
    std::snprintf(camera.DevId, sizeof camera.DevId, "Gate");
    std::snprintf(camera.IPAddr, sizeof camera.IPAddr, "127.0.0.1");
    std::snprintf(camera.DefRes, sizeof camera.DefRes, "D1");
    camera.DevType = 1;
    camera.nOnline = 1;
    camera.VideoPort = rtspPort;
    camera.RtpOverRtsp = 1;
    camera.pRtspEvent1 = &main_;
    camera.pRtspEvent2 = &sub_;
    window_.handler = [](UINT msg, WPARAM wParam, LPARAM lParam) {
      if (msg != WM_RELAY_VIDEO_REQUEST) return false;
      OnRelayVideoRequest(reinterpret_cast<RelayRequestRecord*>(wParam), static_cast<DWORD>(lParam), kMac);
      return true;
    };
    if (Pelk_StartTS("127.0.0.1", 0, 4, 4) == 1) port_ = pelk::Engine::Default().server().Port();
  }
  ~InProcessServer() {
    StopRelayServedStreams();
    Pelk_StopTS();
    main_.StopAllThread();
    sub_.StopAllThread();
    ctrl_.StopAll();
    ctrl_.Unadvise(&main_);
    ctrl_.Unadvise(&sub_);
    g_lstDevInfo.clear();
    PelkTestSetConfigFolder("");
  }
  int Port() const { return port_; }

 private:
  ScratchFolder folder_;
  CStrevaCtrl ctrl_;
  CRtspEvents main_, sub_;
  Window window_;
  int port_ = 0;
};

int RunFrameDelay(QApplication& app, int seconds, const std::string& audio, bool program) {
  RtspTestServer rtsp;
  if (!rtsp.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", 0, true, {"--camera-audio", audio})) {
    std::fprintf(stderr, "the RTSP test server did not start\n");
    return 2;
  }
  ScratchFolder folderA;
  // B: in this process, or the program with a fake device as its camera.
  std::unique_ptr<InProcessServer> inProcess;
  std::unique_ptr<FakeDeviceProcess> device;
  std::unique_ptr<VemoPeer> peer;
  int port = 0;
  std::string mac = kMac, user = "admin", digest = kDigest;
  if (program) {
    device = std::make_unique<FakeDeviceProcess>(0, QStringList{"--user", "admin", "--password", "secret"});
    VemoPeerOptions options;
    options.rtspPort = rtsp.Port();
    peer = std::make_unique<VemoPeer>();
    if (!device->Ready() || !peer->Start(device->Port(), options)) {
      std::fprintf(stderr, "the serving program did not start: %s\n", peer->Output().c_str());
      return 2;
    }
    port = peer->Port();
    mac = VemoPeer::kMac;
    user = VemoPeer::kUser;
    digest = VemoPeer::kDigest;
  } else {
    inProcess = std::make_unique<InProcessServer>(rtsp.Port());
    port = inProcess->Port();
  }
  if (port == 0) {
    std::fprintf(stderr, "B's relay server did not start\n");
    return 2;
  }

  // When each frame is whole, as a third client sees its RTP marker.
  QProcess whole;
  whole.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral(VEMO_BENCH_DIR "/frame_whole.py"), QString::fromStdString(rtsp.Url("/mpeg4"))});
  // The direct pull, as a pane pulls the camera.
  Arrivals direct, relayed;
  Pulls pulls(app, rtsp.Url("/mpeg4"), 1);
  pulls.Start([&](int, const BYTE* data, long length, const BYTE*) { direct.Note(data, length); });

  // A asks B for the camera.
  pelk::Engine a(InFolder(folderA.Path()));
  Window windowA(&a);
  const LONG login = a.client().Login("127.0.0.1", port, user.c_str(), digest.c_str());
  if (login == 0) {
    std::fprintf(stderr, "the relay login failed\n");
    return 2;
  }
  const std::string key = FormatDeviceKey(mac.c_str(), "127.0.0.1");
  a.RealData().Register(
      key, 1, 0,
      [](LONG, DWORD, DWORD, LONG kind, const BYTE* data, LONG length, const RelayFrameInfo*, void* context) -> LONG {
        if (kind == PELK_MEDIA_VIDEO) static_cast<Arrivals*>(context)->Note(data, length);
        return 1;
      },
      &relayed);
  a.client().InviteDeviceVideo(login, key.c_str(), 1, 0);

  Pump(app, 4000);  // both pulls play
  const Clock::time_point from = Clock::now();
  direct.counting = true;
  relayed.counting = true;
  Pump(app, seconds * 1000);
  direct.counting = false;
  relayed.counting = false;
  Pump(app, 500);  // a relayed frame still under way finds its direct one
  pulls.Stop();
  std::unordered_map<std::string, Clock::time_point> wholeAt;
  whole.kill();
  whole.waitForFinished(5000);
  while (whole.canReadLine()) {
    const QList<QByteArray> words = whole.readLine().trimmed().split(' ');
    if (words.size() != 2 || words[0] == "READY") continue;
    const Clock::time_point at{
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(words[0].toDouble()))};
    if (at >= from) wholeAt.emplace(words[1].toStdString(), at);
  }
  const bool serverRan = benchref::ServerStillRunning(rtsp, "the frame delay run");

  // The milliseconds from each frame of `reference` to the same frame of `later`.
  auto after = [](const std::unordered_map<std::string, Clock::time_point>& later,
                  const std::unordered_map<std::string, Clock::time_point>& reference, size_t* unmatched) {
    std::vector<double> ms;
    for (const auto& [mark, at] : later) {
      auto found = reference.find(mark);
      if (found == reference.end()) {
        ++*unmatched;
        continue;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(at - found->second).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms;
  };
  size_t unmatched = 0, directUnmatched = 0, relayedUnmatched = 0;
  const std::vector<double> ms = after(relayed.at, direct.at, &unmatched);
  const std::vector<double> directLate = after(direct.at, wholeAt, &directUnmatched);
  const std::vector<double> relayedLate = after(relayed.at, wholeAt, &relayedUnmatched);
  a.RealData().Unregister(key, 1, 0);
  a.client().LogOut(login);
  inProcess.reset();
  peer.reset();
  if (!serverRan) return 2;
  if (ms.empty()) {
    std::fprintf(stderr, "no relayed frame matched a direct one (%zu relayed, %zu direct)\n", relayed.at.size(),
                 direct.at.size());
    return 2;
  }
  auto line = [](const char* what, const std::vector<double>& v) {
    if (v.empty()) {
      std::printf("%s: no frame matched\n", what);
      return;
    }
    double sum = 0;
    for (double x : v) sum += x;
    std::printf("%s: mean %.2f ms, median %.2f ms, p99 %.2f ms, worst %.2f ms, least %.2f ms (%zu frames)\n", what,
                sum / static_cast<double>(v.size()), v[v.size() / 2], v[v.size() * 99 / 100], v.back(), v.front(),
                v.size());
  };
  std::printf(
      "%d s of the RTSP test server's /mpeg4 (audio: %s), one camera pulled directly and relayed in TLS "
      "through %s\n",
      seconds, audio.c_str(), program ? "the serving program" : "a serving instance's stream objects");
  std::printf("frames matched: %zu (relayed without a direct twin: %zu)\n", ms.size(), unmatched);
  line("relayed frame after the direct pull of the same frame", ms);
  line("direct pull after the frame is whole (its RTP marker)", directLate);
  line("relayed frame after the frame is whole (its RTP marker)", relayedLate);
  return 0;
}

}  // namespace relaybench
