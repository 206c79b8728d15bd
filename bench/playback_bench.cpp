// Four players of the record query page play four 25 fps recordings in step,
// the way a user starts them: four day rows, "Four-screen Sync Playback" from
// the files' first second. The files are written by the recorder's own file
// writer from an H.264 clip ffmpeg makes (one key frame a second), for each
// clip asked for:
//   WxH        the plain test picture at the encoder's default quality (at
//              640x360 about 110 kbit/s: decoding is almost free, the figure
//              mostly weighs converting and painting)
//   WxH@KBITS  a busier test picture with sensor-like noise at that bit rate,
//              as cameras record
// Measured per player, first at normal speed and then at the fastest speed
// (each player's bar set to fast by 32):
//   CPU     percent of one core (this process's CPU over the four players)
//   shown   pictures decoded and handed to the player's window, per second
//   painted pictures the windows painted, per second
// and beside it four ffmpeg processes with one decoder thread each, as the
// players have, on the same files (`-re` at normal speed, as fast as they can
// for the fastest speed), two references each:
//   decoding only                    `-threads 1 -re -i FILE -f null -`
//   decoding, scaling, converting    the same with the players' work on each
//                                    picture: scaled to the size the players
//                                    show it at with their filter, in 4:2:0,
//                                    then converted to the players' BGRA
//                                    (`-vf scale=W:H:flags=F,format=yuv420p,
//                                    format=bgra`; ffmpeg's scaler would
//                                    otherwise scale straight into BGRA,
//                                    several times slower)
// The ratios compare CPU per picture. A run whose players did not show and
// paint every picture at normal speed, or a reference whose processes failed,
// ended early or did not keep the file's rate, prints no figure for that clip
// and says why (exit code 3 at the end).
//
//   playback_bench [seconds=10] [file seconds=120] [clip ...=640x360 1280x720@2000]
#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "clipta/record_file_writer.h"
#include "core/stores/rec_scheme.h"
#include "ffmpeg_reference.h"
#include "h264_clip.h"
#include "maker/morvik/morvik.h"
#include "maker/morvik/morvik_bar.h"
#include "platform/language/string_table.h"
#include "records/search/rec_tree.h"
#include "records/search/search_rec_dlg.h"
#include "tessaly/picture_scaler.h"

namespace {

constexpr int kPlayers = 4;
constexpr int kFrameRate = 25;
constexpr int kFastFactor = 32;
constexpr int kStartSecond = 8 * 3600;  // the files begin at 08:00:00

void Pump(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

template <class Pred>
bool PumpUntil(Pred pred, int ms) {
  QElapsedTimer wait;
  wait.start();
  while (!pred()) {
    if (wait.elapsed() > ms) return false;
    Pump(20);
  }
  return true;
}

// Counts the paints of the players' pictures (a paint of the bar alone is not counted).
class PaintCounter : public QObject {
 public:
  unsigned long long paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* player = dynamic_cast<CPlayBackAtl*>(watched);
    if (player && static_cast<QPaintEvent*>(event)->rect().intersects(player->PictureRect())) ++paints;
    return false;
  }
};

// Writes the clip as a record file through the recorder's writer.
bool WriteRecording(const std::string& path, const H264Clip& clip) {
  recordfile::Media media;
  media.width = static_cast<uint32_t>(clip.width);
  media.height = static_cast<uint32_t>(clip.height);
  media.frameRate = static_cast<uint32_t>(clip.frameRate);
  RecordFileWriter writer;
  if (!writer.Open(path, media)) return false;
  for (size_t i = 0; i < clip.frames.size(); ++i) {
    if (!writer.WriteVideo(clip.frames[i].data(), clip.frames[i].size(), clip.keys[i],
                           static_cast<double>(i) * 1000.0 / clip.frameRate)) {
      return false;
    }
  }
  writer.Close();
  return true;
}

struct Figures {
  double cpu = 0;      // per player, percent of one core
  double uiCpu = 0;    // of it on the UI thread
  double shown = 0;    // per player and second
  double painted = 0;  // per player and second
  double seconds = 0;  // measured wall time
};

class FourPlayers {
 public:
  explicit FourPlayers(std::vector<DevInfo>* devices) {
    main_.resize(1920, 1080);
    page_ = new CSearchRecDlg(&main_);
    page_->Create(CSearchRecDlg::IDD, &main_);
    page_->setGeometry(0, 0, 1920, 1080);
    page_->show();
    main_.show();
    Click(CSearchRecDlg::IDC_TIME_MODE);
    qobject_cast<QDateTimeEdit*>(page_->GetDlgItem(CSearchRecDlg::IDC_QUERY_DAY))->setDate(QDate(2024, 1, 5));
    for (DevInfo& dev : *devices) page_->SetSearchDevInfo(&dev);
  }
  ~FourPlayers() { page_->ReleasePlayers(); }

  bool Start() {
    Click(CSearchRecDlg::IDC_SYNC_CHECK);
    qobject_cast<QDateTimeEdit*>(page_->GetDlgItem(CSearchRecDlg::IDC_SYNC_TIME))
        ->setTime(QTime(kStartSecond / 3600, 0, 0));
    Click(CSearchRecDlg::IDC_SYNC_PLAY);
    if (!PumpUntil([&] { return Playing() == kPlayers && WithPicture() == kPlayers; }, 30000)) return false;
    for (int p = 0; p < kPlayers; ++p) page_->GetPlayer(p)->installEventFilter(&counter_);
    return true;
  }

  int Playing() const {
    int n = 0;
    for (int p = 0; p < kPlayers; ++p) n += page_->GetPlayer(p)->IsPlaying() != 0;
    return n;
  }
  int WithPicture() const {
    int n = 0;
    for (int p = 0; p < kPlayers; ++p) n += page_->GetPlayer(p)->HasPicture();
    return n;
  }
  unsigned long long Shown() const {
    unsigned long long n = 0;
    for (int p = 0; p < kPlayers; ++p) n += page_->GetPlayer(p)->Engine()->PicturesShown();
    return n;
  }
  // The size the players show the pictures at.
  QSize ShownSize() const {
    CPlayBackAtl* player = page_->GetPlayer(0);
    return ShownRect(player->LastPicture().size(), player->PictureRect(), player->IsFillScreen()).size();
  }
  void Fast() {
    for (int p = 0; p < kPlayers; ++p) page_->GetPlayer(p)->Engine()->Command(kMorvikCmdFast, kFastFactor);
  }

  // Measures while `running` holds, at most `ms`.
  template <class Pred>
  Figures Measure(int ms, Pred running) {
    const unsigned long long shown0 = Shown();
    const unsigned long long paints0 = counter_.paints;
    const double cpu0 = benchref::CpuSecondsSelf();
    const double ui0 = benchref::CpuSecondsThisThread();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < ms && running()) Pump(10);
    Figures f;
    f.seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    f.cpu = (benchref::CpuSecondsSelf() - cpu0) / f.seconds / kPlayers * 100.0;
    f.uiCpu = (benchref::CpuSecondsThisThread() - ui0) / f.seconds / kPlayers * 100.0;
    f.shown = static_cast<double>(Shown() - shown0) / f.seconds / kPlayers;
    f.painted = static_cast<double>(counter_.paints - paints0) / f.seconds / kPlayers;
    return f;
  }

 private:
  void Click(int id) { qobject_cast<QAbstractButton*>(page_->GetDlgItem(id))->click(); }

  QWidget main_;
  CSearchRecDlg* page_ = nullptr;  // owned by main_
  PaintCounter counter_;
};

// A clip asked for on the command line.
struct ClipShape {
  int width = 0;
  int height = 0;
  int kbits = 0;  // 0: the plain test picture at the encoder's default quality
  std::string Name() const {
    return std::to_string(width) + "x" + std::to_string(height) + (kbits ? "@" + std::to_string(kbits) : "");
  }
};

bool ParseClip(const char* text, ClipShape* clip) {
  char tail = 0;
  if (std::sscanf(text, "%dx%d@%d%c", &clip->width, &clip->height, &clip->kbits, &tail) == 3 ||
      std::sscanf(text, "%dx%d%c", &clip->width, &clip->height, &tail) == 2) {
    return clip->width >= 16 && clip->height >= 16 && clip->width <= 4096 && clip->height <= 2160 &&
           clip->width % 2 == 0 && clip->height % 2 == 0 && clip->kbits >= 0;
  }
  return false;
}

H264Clip MakeClip(const std::string& folder, const ClipShape& shape, int seconds) {
  if (shape.kbits == 0) return MakeH264Clip(folder, seconds, shape.width, shape.height, kFrameRate);
  const std::string path = folder + "clip.h264";
  const std::string rate = std::to_string(shape.kbits) + "k";
  const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::to_string(shape.width) + "x" +
                              std::to_string(shape.height) + ":rate=" + std::to_string(kFrameRate) +
                              " -vf noise=alls=12:allf=t -t " + std::to_string(seconds) +
                              " -c:v libx264 -preset veryfast -b:v " + rate + " -maxrate " + rate + " -bufsize " +
                              rate + " -g " + std::to_string(kFrameRate) + " -bf 0 -pix_fmt yuv420p '" + path + "'";
  if (std::system(command.c_str()) != 0) return H264Clip();
  return ReadH264Clip(path, shape.width, shape.height, kFrameRate);
}

// The filter the players' scaler takes for a picture shown at `shown`
// (tessaly's PictureScaler): bilinear, an area average below half the size.
std::string ScaleFlags(const QSize& own, const QSize& shown) {
  return shown.width() * 2 < own.width() || shown.height() * 2 < own.height() ? "area" : "bilinear";
}

// An ffmpeg reference on the four files: its CPU per picture at normal speed
// and as fast as it goes.
struct Reference {
  std::string title;
  std::vector<std::string> filter;  // output options
  double normalCpu = 0;             // per stream, percent of one core
  double normalFps = 0;
  double fastCpuSeconds = 0;  // all four to the end
  double fastWall = 0;
};

// Measures one reference; false (and why) when it did not measure it whole.
bool MeasureReference(Reference* ref, const std::vector<std::string>& files, int seconds, std::string* why) {
  auto arguments = [&](bool realTime) {
    return [&files, ref, realTime](int i) {
      std::vector<std::string> args = {"-nostdin", "-v", "error", "-threads", "1"};
      if (realTime) args.push_back("-re");
      args.insert(args.end(), {"-i", files[static_cast<size_t>(i)]});
      args.insert(args.end(), ref->filter.begin(), ref->filter.end());
      args.insert(args.end(), {"-f", "null", "-"});
      return args;
    };
  };
  int ended = 0;
  ref->normalCpu = benchref::FfmpegProcessesCpuPerStream(kPlayers, seconds, arguments(true), &ref->normalFps, &ended);
  if (ended > 0 || ref->normalCpu <= 0 || ref->normalFps < kFrameRate * 0.9) {
    *why = std::to_string(ended) + " of 4 processes ended early, " + std::to_string(ref->normalFps) +
           " pictures a second each at normal speed";
    return false;
  }
  int failed = 0;
  ref->fastCpuSeconds = benchref::FfmpegProcessesCpuToEnd(kPlayers, arguments(false), &ref->fastWall, &failed);
  if (failed > 0 || ref->fastCpuSeconds <= 0 || ref->fastWall <= 0) {
    *why = std::to_string(failed) + " of 4 processes failed decoding the files to their end";
    return false;
  }
  return true;
}

// One clip: ours, then the references. 0, or 3 when something measured
// nothing whole (said on stderr), 1 when the clip or the players failed.
int RunClip(const ClipShape& shape, int seconds, int fileSeconds) {
  std::printf("\n== clip %s: 4 record files of %dx%d %d fps H.264, %d s", shape.Name().c_str(), shape.width,
              shape.height, kFrameRate, fileSeconds);
  std::fflush(stdout);
  // Four devices, each with one recording of the day from 08:00:00.
  RecTree tree;
  const std::string storage = tree.Storage("d1");
  RecSchemeInfo& scheme = tree.AddScheme(storage);
  std::vector<DevInfo> devices;
  const H264Clip clip = MakeClip(tree.Storage(""), shape, fileSeconds);
  if (clip.frames.empty()) {
    std::fprintf(stderr, "\nffmpeg made no clip %s\n", shape.Name().c_str());
    return 1;
  }
  std::vector<std::string> files;
  size_t bytes = 0;
  for (int i = 0; i < kPlayers; ++i) {
    const std::string name = "cam" + std::to_string(i + 1);
    devices.push_back(MakeDevice(1, name.c_str(), ("10.0.0." + std::to_string(i + 1)).c_str()));
    scheme.lstDev.push_back(devices.back());
    files.push_back(tree.DayFolder(storage, name, "Schedule", 2024, 1, 5) + "080000-vv1.avi");
    if (!WriteRecording(files.back(), clip)) {
      std::fprintf(stderr, "\ncannot write %s\n", files.back().c_str());
      return 1;
    }
  }
  for (const auto& frame : clip.frames) bytes += frame.size();
  std::printf(" (%.0f kbit/s%s)\n", static_cast<double>(bytes) * 8 / 1000 / fileSeconds,
              shape.kbits ? ", a noisy test picture" : ", the plain test picture");
  const std::list<RecSchemeInfo*> saved = g_lstRecSchemeInfo;
  g_lstRecSchemeInfo = tree.Schemes();
  const double frames = static_cast<double>(clip.frames.size());

  Figures normal;
  Figures fast;
  QSize shown;
  {
    FourPlayers run(&devices);
    if (!run.Start()) {
      g_lstRecSchemeInfo = saved;
      std::fprintf(stderr, "the four players did not start\n");
      return 1;
    }
    Pump(2000);  // warm-up
    shown = run.ShownSize();
    std::fprintf(stderr, "%s: measuring at normal speed for %d s\n", shape.Name().c_str(), seconds);
    normal = run.Measure(seconds * 1000, [] { return true; });
    std::fprintf(stderr, "%s: measuring at the fastest speed\n", shape.Name().c_str());
    run.Fast();
    fast = run.Measure(600000, [&] { return run.Playing() > 0; });
  }
  g_lstRecSchemeInfo = saved;

  // At normal speed every picture is shown: a run that showed or painted
  // fewer did not measure what it claims (a busy machine can starve it).
  if (normal.shown < kFrameRate * 0.9 || normal.painted < normal.shown * 0.9 || shown.isEmpty()) {
    std::fprintf(stderr,
                 "%s: at normal speed the players showed %.1f and painted %.1f pictures a second each (of %d): "
                 "no figure is printed\n",
                 shape.Name().c_str(), normal.shown, normal.painted, kFrameRate);
    return 3;
  }

  const QSize own(shape.width, shape.height);
  const std::string size = std::to_string(shown.width()) + ":" + std::to_string(shown.height());
  std::vector<Reference> references = {
      {"ffmpeg decoding only", {}},
      {"ffmpeg decoding, scaling, to BGRA",
       {"-vf", "scale=" + size + ":flags=" + ScaleFlags(own, shown) + ",format=yuv420p,format=bgra"}},
  };
  for (Reference& ref : references) {
    // A busy machine can starve a reference: it is measured once more, then given up.
    for (int attempt = 1;; ++attempt) {
      std::fprintf(stderr, "%s: %s\n", shape.Name().c_str(), ref.title.c_str());
      std::string why;
      if (MeasureReference(&ref, files, seconds, &why)) break;
      std::fprintf(stderr, "%s: the reference \"%s\" measured nothing whole (%s)%s\n", shape.Name().c_str(),
                   ref.title.c_str(), why.c_str(), attempt == 1 ? ": once more" : ": no figure is printed");
      if (attempt == 2) return 3;
    }
  }

  const double oursNormal = normal.cpu / 100.0 / normal.shown * 1000;  // ms of CPU per picture
  const bool fastMeasured = fast.shown > 0 && fast.seconds > 0;
  const double oursFast = fastMeasured ? fast.cpu / 100.0 / fast.shown * 1000 : 0;
  std::printf("the players show the %dx%d pictures at %dx%d\n", shape.width, shape.height, shown.width(),
              shown.height());
  std::printf("  %-36s | %9s %9s %9s %11s | %8s\n", "normal speed", "CPU/plyr", "pict/s", "painted/s", "ms/picture",
              "ours/ref");
  std::printf("  %-36s | %8.2f%% %9.1f %9.1f %11.3f |\n", "ours", normal.cpu, normal.shown, normal.painted, oursNormal);
  for (const Reference& ref : references) {
    const double perPicture = ref.normalCpu / 100.0 / ref.normalFps * 1000;
    std::printf("  %-36s | %8.2f%% %9.1f %9s %11.3f | %8.2f\n", ref.title.c_str(), ref.normalCpu, ref.normalFps, "",
                perPicture, oursNormal / perPicture);
  }
  std::printf("  %-36s |\n", "fastest (x32)");
  if (fastMeasured) {
    std::printf("  %-36s | %8.2f%% %9.1f %9.1f %11.3f |\n", "ours", fast.cpu, fast.shown, fast.painted, oursFast);
  } else {
    std::printf("  %-36s | showed nothing: no figure\n", "ours");
  }
  for (const Reference& ref : references) {
    const double perPicture = ref.fastCpuSeconds / (frames * kPlayers) * 1000;
    std::printf("  %-36s | %8.2f%% %9.1f %9s %11.3f | ", ref.title.c_str(),
                ref.fastCpuSeconds / ref.fastWall / kPlayers * 100, frames / ref.fastWall, "", perPicture);
    if (fastMeasured) {
      std::printf("%8.2f\n", oursFast / perPicture);
    } else {
      std::printf("%8s\n", "-");
    }
  }
  std::printf("  (at the fastest speed the players convert and paint only the pictures the screen can follow)\n");
  std::printf(
      "  of the players' CPU, on the UI thread: %.2f%% per player at normal speed, %.2f%% at the fastest; "
      "fast run %.1f s\n",
      normal.uiCpu, fast.uiCpu, fast.seconds);
  double load[3] = {};
  getloadavg(load, 3);
  std::printf("  load average %.1f %.1f %.1f over %u cores\n", load[0], load[1], load[2],
              std::thread::hardware_concurrency());
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int fileSeconds = argc > 2 ? std::atoi(argv[2]) : 120;
  if (seconds < 1 || fileSeconds < seconds + 10) {
    std::fprintf(stderr, "the files must be at least 10 s longer than the measurement\n");
    return 2;
  }
  std::vector<ClipShape> clips;
  for (int i = 3; i < argc; ++i) {
    ClipShape clip;
    if (!ParseClip(argv[i], &clip)) {
      std::fprintf(stderr, "not a clip: %s (WIDTHxHEIGHT or WIDTHxHEIGHT@KBITS, even sizes)\n", argv[i]);
      return 2;
    }
    clips.push_back(clip);
  }
  if (clips.empty()) clips = {{640, 360, 0}, {1280, 720, 2000}};
  if (!LoadLanguageLibrary("LangEn.dll")) {
    std::fprintf(stderr, "the string tables are missing\n");
    return 1;
  }
  std::printf("4 players, %d s per measurement, %u cores\n", seconds, std::thread::hardware_concurrency());
  std::printf(
      "(target at normal speed: ours/ref at most 1.2 beside ffmpeg decoding only, every picture shown and "
      "painted)\n");
  int result = 0;
  for (const ClipShape& clip : clips) {
    const int clipResult = RunClip(clip, seconds, fileSeconds);
    if (clipResult == 1) return 1;
    result = std::max(result, clipResult);
  }
  return result;
}
