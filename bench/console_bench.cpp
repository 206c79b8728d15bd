// The console started the way the program starts it (the program's start,
// automatic login as "admin", the main window's own start-up timers), in a
// program folder of the benchmark's own with four cameras: fake ONVIF cameras
// whose pictures come from the RTSP test server (640x360 25 fps H.264), as in
// the demo. The main window is 1920x1080. Timed:
//
//   console_bench idle [seconds=30]
//       At rest, no pane playing, once the start-up timers have run: the CPU
//       of the whole process (percent of one core; target 1 %), and the
//       windows painted meanwhile.
//   console_bench tabs [clicks=100]
//       Each of the six main tabs and the alarm panel opened `clicks` times by
//       a mouse click on its button, from the press until the page has been
//       painted (every event the click posted handled), without and then with
//       the four cameras playing in four panes. Median, 99th percentile and
//       slowest per tab (target: 99th percentile under 50 ms).
//   console_bench first [times=10]
//       A camera not playing yet, put into a pane of the main grid, and raised
//       by an alarm into the alarm linkage window: from the drop (the alarm)
//       to the pane's first decoded picture, `times` each, beside ffmpeg's
//       first decoded picture of the same stream from the same server with the
//       least probing (`-fflags nobuffer -analyzeduration 0 -probesize 32768`,
//       and the same without `nobuffer`, which keeps the pictures read while
//       probing; process start included, reported apart). Target: within
//       100 ms of the faster of the two.
//   console_bench startup
//       From the program's start to four moving panes (the panes the last
//       session showed, restored by the start-up timers), and from the panes'
//       restore to each pane's first picture, beside four ffmpeg processes
//       started together on the same four streams (the least probing that
//       keeps the probed pictures).
//
// Every mode prints the machine's load average, and says what went wrong
// (a peer that did not start or died, a pane without a picture) instead of a
// figure it could not measure whole, ending with a non-zero code.
//
// Under an X server (DISPLAY set, QT_QPA_PLATFORM=xcb) the console is shown
// there; by default it runs on the offscreen platform.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "alarm_map_wall/alarm/alarm_list_dlg.h"
#include "alarm_map_wall/alarm/alm_act_dlg.h"
#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "app/main_window_env.h"
#include "app/vemo_app.h"
#include "common/temp_folder.h"
#include "core/stores/dev_info_store.h"
#include "fake_device_process.h"
#include "ffmpeg_reference.h"
#include "gimbro/gimbro.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/streams/rtsp_events.h"
#include "platform/files/paths.h"
#include "platform/files/registry_store.h"
#include "records/search/search_rec_dlg.h"
#include "rtsp_test_server.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/main_window/vistarel_dlg.h"
#include "shell/navigation/page_dlg.h"
#include "stream_bench_support.h"
#include "tessaly/tessaly_ctrl.h"
#include "ui/controls/draw_text.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCameras = 4;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kExitPeer = 2;        // a peer did not start or died
constexpr int kExitUnmeasured = 3;  // something to time did not happen

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Pump(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool PumpUntil(const std::function<bool()>& done, int limitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1);
  return v[at];
}

void PrintLoad() {
  double load[3] = {};
  getloadavg(load, 3);
  std::printf("load average %.1f %.1f %.1f over %u cores\n", load[0], load[1], load[2],
              std::thread::hardware_concurrency());
}

// The bench's peers and program folder.
class Setup {
 public:
  bool Start(bool restorePanes) {
    if (!rtsp_.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", 0, false)) {
      std::fprintf(stderr, "the RTSP test server did not start\n");
      return false;
    }
    std::string devices;
    std::string recover;
    for (int n = 1; n <= kCameras; ++n) {
      cameras_.push_back(std::make_unique<FakeOnvifCamera>(
          0, QStringList{"--user", "admin", "--password", "camera", "--name", QString("Camera %1").arg(n),
                         "--rtsp-main", QString::fromStdString(rtsp_.Url("/h264")), "--rtsp-sub",
                         QString::fromStdString(rtsp_.Url("/mpeg4cif"))}));
      if (!cameras_.back()->Ready()) {
        std::fprintf(stderr, "fake camera %d did not start\n", n);
        return false;
      }
      devices += "<Dev><DevType>1</DevType><DevId>camera-" + std::to_string(n) + "</DevId><DevName>Camera " +
                 std::to_string(n) +
                 "</DevName><GroupName>Bench</GroupName><LoginName>admin</LoginName>"
                 "<LoginPsw>camera</LoginPsw><IPAddr>127.0.0.1</IPAddr><ProtocolType>RTSP</ProtocolType>"
                 "<VisitMod>0</VisitMod><PtzPort>" +
                 std::to_string(cameras_.back()->Port()) + "</PtzPort><RtpOverRtsp>1</RtpOverRtsp><VideoPort>" +
                 std::to_string(rtsp_.Port()) + "</VideoPort><WebPort>80</WebPort></Dev>\n";
      recover += "<SurStauts UserName=\"admin\" DevId=\"camera-" + std::to_string(n) + "\" DevName=\"Camera " +
                 std::to_string(n) + "\" WndNo=\"" + std::to_string(n - 1) + "\" MonitorNum=\"0\" DispMode=\"4\" />\n";
    }
    const std::string build = paths::ProgramFolder();
    for (const char* item : {"Images", "Lang", "Resources", "MapData", "Tarnex.DLL", "Alarm1.wav", "Alarm2.wav",
                             "Alarm3.wav", "Alarm4.wav", "Alarm5.wav"}) {
      const std::string from = paths::NativePath(build + item);
      if (std::filesystem::exists(from)) std::filesystem::create_directory_symlink(from, folder_.File(item));
    }
    std::filesystem::create_directories(folder_.File("Config"));
    std::filesystem::create_directories(folder_.File("drives"));
    Write("Config/DevInfo.xml", "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevInfo><DevList>\n" + devices +
                                    "</DevList><GroupList><Group><GroupName nType=\"1\">Bench</GroupName></Group>"
                                    "</GroupList><AlarmAudio /></DevInfo>\n");
    Write("Config/Recover.xml", "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecoverInfo>\n" +
                                    (restorePanes ? recover : std::string()) +
                                    "<DispStatus UserName=\"admin\" DispMode=\"4\" />\n</RecoverInfo>\n");
    const std::string digest = "FE01CE2A7FBAC8FAFAED7C982A04E229";  // MD5 of "demo"
    Write(
        "Config/UserInfo.xml",
        "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<UserInfo><DispInfoSetting><DispInfo></DispInfo>"
        "<Title>Vemo</Title><Version></Version><AutoSwitchStream>1</AutoSwitchStream><ShowLastFrame>0"
        "</ShowLastFrame><BufferTick>500</BufferTick></DispInfoSetting><mlog>1</mlog><LoginSetting><AutoLogin>1"
        "</AutoLogin></LoginSetting><LoginList><Login><UserName>admin</UserName><Password>" +
            digest +
            "</Password><SvrIp></SvrIp><SvrPort></SvrPort><LoginSvrFlg>0</LoginSvrFlg><SaveFlg>1</SaveFlg>"
            "<LastUsingFlg>1</LastUsingFlg><SavePath></SavePath></Login></LoginList><UserList><User><UserName>admin"
            "</UserName><Password>" +
            digest +
            "</Password><GroupName>default</GroupName><RoleName>default</RoleName>"
            "<Desc></Desc></User></UserList><GroupList><Group><GroupName>default</GroupName><RoleName>default"
            "</RoleName><Desc></Desc></Group></GroupList><RoleList><Role><RoleName>default</RoleName><SurPTZ>1</SurPTZ>"
            "<Record>1</Record><Alarm>1</Alarm><PTZ>1</PTZ><UserManager>1</UserManager><HighLeve>0</HighLeve>"
            "<Desc></Desc></Role></RoleList></UserInfo>\n");
    paths::SetProgramFolder(folder_.Path());
    paths::SetDriveRoot(folder_.File("drives"));
    paths::SetConfigHome(folder_.File("xdg"));
    regstore::SetFilePath(folder_.File("registry.ini"));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_.Path()));
    qputenv("VEMO_FINDRO_PROBE", "127.0.0.1:1");
    return true;
  }
  RtspTestServer& Rtsp() { return rtsp_; }
  bool PeersRunning(const char* during) { return benchref::ServerStillRunning(rtsp_, during); }

 private:
  void Write(const std::string& name, const std::string& text) { std::ofstream(folder_.File(name)) << text; }

  TempFolder folder_;
  RtspTestServer rtsp_;
  std::vector<std::unique_ptr<FakeOnvifCamera>> cameras_;
};

// Runs `measure` inside the console's own event loop, as the program runs
// it, then ends the console; the measurement's exit code.
int RunConsole(const std::function<int(CVistarelDlg&)>& measure, Clock::time_point* started = nullptr) {
  int result = kExitUnmeasured;
  CVistarelApp app([&] {
    MainWindowEnv env = MakeMainWindowEnv();
    env.screenWidth = kScreenWidth;
    env.screenHeight = kScreenHeight;
    CVistarelDlg dlg(env);
    QTimer::singleShot(0, &dlg, [&] {
      result = measure(dlg);
      dlg.ExitClient();
    });
    dlg.DoModal();
  });
  char program[] = "vemo";
  char* argv[] = {program, nullptr};
  if (started) *started = Clock::now();
  app.InitInstance(1, argv);
  return result;
}

// The main grid's pane `i`'s player, if it plays.
CTessalyCtrl* PanePlayer(CVideoWnd* pane) {
  if (pane == nullptr) return nullptr;
  const CRtspEvents* events = pane->RenderingStream();
  if (events == nullptr) return nullptr;
  return events->Player(1) ? events->Player(1) : events->Player(2);
}

unsigned long long Decoded(CVideoWnd* pane) {
  CTessalyCtrl* player = PanePlayer(pane);
  return player ? player->PicturesDecoded() : 0;
}

DevInfo* Camera(int n) {
  const std::string name = "Camera " + std::to_string(n);
  for (DevInfo& dev : g_lstDevInfo) {
    if (name == dev.DevName) return &dev;
  }
  return nullptr;
}

// Waits for the start-up timers (the last runs 10 s after the window opened).
void AfterStartUp() { Pump(12000); }

// --- idle ----------------------------------------------------------------------

class PaintCounter : public QObject {
 public:
  std::map<std::string, int> paints;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints[watched->metaObject()->className()];
    return false;
  }
};

int Idle(int seconds) {
  Setup setup;
  if (!setup.Start(false)) return kExitPeer;
  return RunConsole([&](CVistarelDlg&) {
    AfterStartUp();
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    const double cpu0 = benchref::CpuSecondsSelf();
    const Clock::time_point start = Clock::now();
    Pump(seconds * 1000);
    const double wall = Ms(Clock::now() - start) / 1000;
    const double cpu = (benchref::CpuSecondsSelf() - cpu0) / wall * 100;
    qApp->removeEventFilter(&counter);
    if (!setup.PeersRunning("the console at rest")) return kExitPeer;
    std::printf("console at rest, no pane playing, %.0f s measured\n", wall);
    std::printf("  CPU of the process  %6.2f %% of one core  (target 1 %%, ratio %.2f)\n", cpu, cpu / 1.0);
    std::printf("  paints per second by window class:");
    for (const auto& [name, count] : counter.paints) std::printf("  %s %.1f", name.c_str(), count / wall);
    std::printf("\n  ");
    PrintLoad();
    return 0;
  });
}

// --- tabs ----------------------------------------------------------------------

struct Target {
  const char* name;
  QAbstractButton* button;
  QWidget* page;  // what the click shows
  bool toggles;   // the alarm panel's button: every second click opens it
};

// Times one click: from the press until every event it posted has been
// handled (the page painted among them); false when the page was not painted.
// *cpuMs (if given): the UI thread's own CPU time for it, which a busy machine
// does not stretch.
bool TimedClick(QAbstractButton* button, QWidget* page, double* ms, double* cpuMs = nullptr) {
  struct Painted : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) seen = true;
      return false;
    }
  } painted;
  page->installEventFilter(&painted);
  const Clock::time_point start = Clock::now();
  const double cpu0 = benchref::CpuSecondsThisThread() * 1000;
  QTest::mouseClick(button, Qt::LeftButton);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  *ms = Ms(Clock::now() - start);
  if (cpuMs) *cpuMs = benchref::CpuSecondsThisThread() * 1000 - cpu0;
  page->removeEventFilter(&painted);
  return painted.seen;
}

bool ClickTabs(CVistarelDlg& dlg, int clicks, const char* title) {
  auto tab = [&](int id) { return qobject_cast<QAbstractButton*>(dlg.m_pPageDlg->GetDlgItem(id)); };
  // In turn from the live view, which shows at the start: every click opens its tab.
  std::vector<Target> targets = {
      {"record query", tab(1013), dlg.m_pSearchRecDlg, false},
      {"alarm query", tab(1014), dlg.m_pSearchAlarmDlg, false},
      {"configuration", tab(1015), dlg.m_pCfgManagerDlg, false},
      {"TV wall", tab(1016), dlg.m_pTVWallManager, false},
      {"e-map", tab(1017), dlg.m_pMapManagerDlg, false},
      {"live view", tab(1012), dlg.m_pVideoManagerDlg, false},
  };
  for (const Target& target : targets) {
    if (target.button == nullptr || target.page == nullptr) {
      std::fprintf(stderr, "no tab button or page for %s\n", target.name);
      return false;
    }
  }
  std::vector<std::vector<double>> times(targets.size() + 1);
  std::vector<std::vector<double>> cpu(targets.size() + 1);
  for (int round = 0; round < clicks; ++round) {
    for (size_t i = 0; i < targets.size(); ++i) {
      double ms = 0;
      double cpuMs = 0;
      if (!TimedClick(targets[i].button, targets[i].page, &ms, &cpuMs)) {
        std::fprintf(stderr, "%s was not painted after its click\n", targets[i].name);
        return false;
      }
      times[i].push_back(ms);
      cpu[i].push_back(cpuMs);
      Pump(20);  // a person clicks no faster
    }
  }
  // The alarm panel, in the live view: opened, then closed (not timed).
  auto* alarmButton = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(1062));
  if (alarmButton == nullptr) {
    std::fprintf(stderr, "no alarm panel button\n");
    return false;
  }
  for (int round = 0; round < clicks; ++round) {
    double ms = 0;
    if (dlg.m_pAlarmListDlg->isVisible()) TimedClick(alarmButton, dlg.m_pDeviceListDlg, &ms);
    Pump(20);
    double cpuMs = 0;
    if (!TimedClick(alarmButton, dlg.m_pAlarmListDlg, &ms, &cpuMs)) {
      std::fprintf(stderr, "the alarm panel was not painted after its click\n");
      return false;
    }
    times.back().push_back(ms);
    cpu.back().push_back(cpuMs);
    Pump(20);
  }
  std::printf("%s: %d clicks each (ms from the press to the page painted; and the UI thread's CPU for it)\n", title,
              clicks);
  for (size_t i = 0; i <= targets.size(); ++i) {
    const char* name = i < targets.size() ? targets[i].name : "alarm panel";
    const double p99 = Percentile(times[i], 0.99);
    std::printf(
        "  %-14s median %6.1f  p99 %6.1f  slowest %6.1f  over 50 ms: %3d  (target p99 50 ms, ratio %.2f)"
        "  CPU median %5.1f p99 %5.1f\n",
        name, Percentile(times[i], 0.5), p99, Percentile(times[i], 1.0),
        static_cast<int>(std::count_if(times[i].begin(), times[i].end(), [](double t) { return t > 50; })), p99 / 50,
        Percentile(cpu[i], 0.5), Percentile(cpu[i], 0.99));
  }
  return true;
}

int Tabs(int clicks) {
  Setup setup;
  if (!setup.Start(false)) return kExitPeer;
  return RunConsole([&](CVistarelDlg& dlg) {
    AfterStartUp();
    if (!ClickTabs(dlg, clicks, "no pane playing")) return kExitUnmeasured;
    // Four panes playing.
    dlg.m_pPageDlg->OnBnClickedVideo();
    for (int n = 1; n <= kCameras; ++n) dlg.AddWatchInGrid(0, n - 1, Camera(n));
    if (!PumpUntil(
            [&] {
              for (int i = 0; i < kCameras; ++i) {
                if (Decoded(dlg.m_pVideoManagerDlg->Pane(i)) < 25) return false;
              }
              return true;
            },
            60000)) {
      std::fprintf(stderr, "the four panes did not play\n");
      return kExitUnmeasured;
    }
    if (!ClickTabs(dlg, clicks, "four panes playing")) return kExitUnmeasured;
    if (!setup.PeersRunning("the tab clicks")) return kExitPeer;
    PrintLoad();
    return 0;
  });
}

// --- first picture ----------------------------------------------------------------

void PrintFirst(const char* what, const std::vector<double>& ours, double reference) {
  const double median = Percentile(ours, 0.5);
  std::printf("  %-44s median %6.0f ms  slowest %6.0f ms  over the faster ffmpeg %+6.0f ms (target +100 ms)\n", what,
              median, Percentile(ours, 1.0), median - reference);
}

// ffmpeg's first picture of the stream, `times` over; the median, or -1.
double FfmpegFirst(const std::string& url, const std::vector<std::string>& options, int times, double* slowest) {
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    std::string why;
    const double first = benchref::FfmpegFirstPictureMs(url, options, 10000, &why);
    if (first < 0) {
      std::fprintf(stderr, "ffmpeg's first picture %d: %s\n", i + 1, why.c_str());
      return -1;
    }
    ms.push_back(first);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  *slowest = Percentile(ms, 1.0);
  return Percentile(ms, 0.5);
}

int First(int times) {
  Setup setup;
  if (!setup.Start(false)) return kExitPeer;
  // The references first, with the same server: the least probing as asked
  // for, and the same without "nobuffer" (which drops the pictures read while
  // probing, so that ffmpeg waits for the next key frame, a second later here).
  const std::string url = setup.Rtsp().Url("/h264");
  double slowestAsked = 0;
  double slowestKept = 0;
  const double asked =
      FfmpegFirst(url, {"-fflags", "nobuffer", "-analyzeduration", "0", "-probesize", "32768"}, times, &slowestAsked);
  const double kept = FfmpegFirst(url, {"-analyzeduration", "0", "-probesize", "32768"}, times, &slowestKept);
  if (asked < 0 || kept < 0) return kExitUnmeasured;
  const double reference = std::min(asked, kept);
  const double start = benchref::FfmpegStartMs();
  return RunConsole([&](CVistarelDlg& dlg) {
    AfterStartUp();
    std::vector<double> pane, alarm;
    CVideoManagerDlg* grid = dlg.m_pVideoManagerDlg;
    for (int i = 0; i < times; ++i) {
      const Clock::time_point dropped = Clock::now();
      dlg.AddWatchInGrid(0, 0, Camera(1));
      if (!PumpUntil([&] { return Decoded(grid->Pane(0)) > 0; }, 10000)) {
        std::fprintf(stderr, "pane run %d: no picture within 10 s\n", i + 1);
        return kExitUnmeasured;
      }
      pane.push_back(Ms(Clock::now() - dropped));
      grid->Pane(0)->StopWatch(TRUE);
      Pump(1000);  // the stream closes
    }
    // The alarm action on: an alarm of a camera no pane plays raises the linkage window with its video.
    dlg.ToggleSoundSwitch();
    GimbroAlarmRecord record{};
    record.type = 14;  // motion
    record.year = 2026;
    record.month = 1;
    record.day = 5;
    record.hour = 10;
    for (int i = 0; i < times; ++i) {
      const Clock::time_point raised = Clock::now();
      dlg.OnDevAlarm(Camera(2), &record);
      if (!PumpUntil([&] { return dlg.m_pAlmActDlg->Pane() && Decoded(dlg.m_pAlmActDlg->Pane()) > 0; }, 10000)) {
        std::fprintf(stderr, "alarm run %d: no picture in the linkage window within 10 s\n", i + 1);
        return kExitUnmeasured;
      }
      alarm.push_back(Ms(Clock::now() - raised));
      dlg.m_pAlmActDlg->OnClose();
      Pump(1000);
    }
    if (!setup.PeersRunning("the first pictures")) return kExitPeer;
    std::printf(
        "first picture of a camera not playing yet, %d times each (ffmpeg: from its process's start, "
        "%.0f ms of which start the process)\n",
        times, start);
    std::printf("  %-44s median %6.0f ms  slowest %6.0f ms\n",
                "ffmpeg -fflags nobuffer -analyzeduration 0 -probesize 32768", asked, slowestAsked);
    std::printf("  %-44s median %6.0f ms  slowest %6.0f ms\n", "ffmpeg -analyzeduration 0 -probesize 32768", kept,
                slowestKept);
    const double ref = reference;
    PrintFirst("pane: drop -> first decoded picture", pane, ref);
    PrintFirst("alarm window: alarm -> first decoded picture", alarm, ref);
    std::printf("  ");
    PrintLoad();
    return 0;
  });
}

// --- start-up -------------------------------------------------------------------

int Startup() {
  Setup setup;
  if (!setup.Start(true)) return kExitPeer;
  Clock::time_point started;
  Clock::time_point restored;
  std::vector<double> firstPicture(kCameras, -1);
  double moving = -1;
  const int result = RunConsole(
      [&](CVistarelDlg& dlg) {
        CVideoManagerDlg* grid = dlg.m_pVideoManagerDlg;
        const bool ok = PumpUntil(
            [&] {
              bool all = true;
              for (int i = 0; i < kCameras; ++i) {
                CVideoWnd* pane = grid->Pane(i);
                if (restored == Clock::time_point() && pane && pane->RenderingStream()) restored = Clock::now();
                if (firstPicture[static_cast<size_t>(i)] < 0 && Decoded(pane) > 0) {
                  firstPicture[static_cast<size_t>(i)] = Ms(Clock::now() - restored);
                }
                all = all && Decoded(pane) >= 3;  // moving: a few pictures decoded
              }
              return all;
            },
            60000);
        if (!ok) {
          std::fprintf(stderr, "the four panes did not move within 60 s of the start\n");
          return kExitUnmeasured;
        }
        moving = Ms(Clock::now() - started);
        return setup.PeersRunning("the start-up") ? 0 : kExitPeer;
      },
      &started);
  if (result != 0) return result;
  std::string why;
  const std::vector<double> together = benchref::FfmpegFirstPicturesMs(
      setup.Rtsp().Url("/h264"), {"-analyzeduration", "0", "-probesize", "32768"}, kCameras, 10000, &why);
  if (together.empty()) {
    std::fprintf(stderr, "ffmpeg's first pictures: %s\n", why.c_str());
    return kExitUnmeasured;
  }
  std::printf(
      "start-up to four moving panes    %7.0f ms (of it %.0f ms until the start-up timers restored the panes)\n",
      moving, Ms(restored - started));
  std::printf("  restore -> first picture, pane by pane:");
  for (double ms : firstPicture) std::printf(" %.0f ms", ms);
  std::printf("  (slowest %.0f ms)\n  %d ffmpeg started together, -analyzeduration 0 -probesize 32768 (reference):",
              *std::max_element(firstPicture.begin(), firstPicture.end()), kCameras);
  for (double ms : together) std::printf(" %.0f ms", ms);
  std::printf("  (slowest %.0f ms, %.0f ms of each starting the process)\n  ",
              *std::max_element(together.begin(), together.end()), benchref::FfmpegStartMs());
  PrintLoad();
  return 0;
}

int Arg(int argc, char** argv, int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; }

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  QApplication::setFont(DialogFont());
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "idle") return Idle(Arg(argc, argv, 2, 30));
  if (mode == "tabs") return Tabs(Arg(argc, argv, 2, 100));
  if (mode == "first") return First(Arg(argc, argv, 2, 10));
  if (mode == "startup") return Startup();
  std::fprintf(stderr, "console_bench idle [seconds] | tabs [clicks] | first [times] | startup\n");
  return 1;
}
