// The LAN search against 64 fake ONVIF cameras on the loopback (four
// processes of sixteen, each camera on an address of its own), and the batch
// add of all 64 on the device page.
//
//   lan_search_bench [searches=100] [trees=5] [flood searches=20]
//
// 1. Listed: `searches` searches, each from StartSearch until the search
//    control counts all 64, each read over ONVIF; a search that has not listed
//    all 64 after 30 s counts as a miss (target: 100 of 100). The reference is
//    the floor of any WS-Discovery client: one probe out of the same interface
//    and the time until all 64 devices have answered it, reading nothing.
// 2. Flood: `flood searches` searches while a hostile sender answers every
//    probe with 10,000 WS-Discovery answers of made-up devices: every one of
//    the 64 cameras must still be listed.
// 3. The page: the device page's search, from the click until its list shows
//    the 64, beside the moment its search control had them (target: within
//    1 s of the control).
// 4. Batch add: the device page lists the 64 (its own search and poll), all
//    are ticked, and "Batch Add" is clicked; timed from the click to its
//    return, by which "DevInfo.xml" is saved and `trees` device trees rebuilt
//    (every camera registered with a real device-messaging control, its two
//    stream objects made). After each round the 64 are taken away again. The
//    reference is what the add cannot do without: saving the 64 devices and
//    rebuilding the trees alone.
// The machine's load average is printed with the figures.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHostAddress>
#include <QSet>
#include <QThread>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "core/stores/dev_info_store.h"
#include "device_page_bench_host.h"
#include "fake_device_process.h"
#include "live/streams/gimbro_events.h"
#include "live/streams/rtsp_events.h"
#include "maker/findro/discovery_message.h"
#include "maker/findro/findro.h"
#include "maker/gimbro/gimbro.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "settings/devices/device_page_host.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "shell/device_tree/dev_tree.h"
#include "streva/streva_ctrl.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

constexpr int kCameras = 64;
constexpr int kPerProcess = 16;
constexpr double kLimitSeconds = 30;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Fn>
double Millis(Fn fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return Seconds(start) * 1000;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Our search: StartSearch until GetDeviceCount says 64; -1 on a miss, with
// *listed the count it reached.
double SearchSeconds(int* listed = nullptr) {
  CFindroCtrl control;
  const auto start = std::chrono::steady_clock::now();
  control.StartSearch();
  while (control.GetDeviceCount() < kCameras && Seconds(start) < kLimitSeconds) QThread::usleep(200);
  const double took = Seconds(start);
  control.StopSearch();
  if (listed) *listed = control.GetDeviceCount();
  return control.GetDeviceCount() >= kCameras ? took : -1;
}

// A hostile sender on the discovery port: every probe it sees is answered
// with kFloodAnswers ProbeMatches of made-up devices, sent from one address of
// its own as fast as the system takes them.
class Flood {
 public:
  static constexpr int kFloodAnswers = 10000;
  explicit Flood(quint16 port) {
    listen_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    send_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = inet_addr(findro::kDiscoveryGroup);
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = inet_addr(findro::kDiscoveryGroup);
    membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = inet_addr("127.0.2.1");
    ok_ = bind(listen_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
          setsockopt(listen_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0 &&
          bind(send_, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0;
    for (int i = 0; i < kFloodAnswers; ++i) {
      answers_.push_back(
          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope "
                         "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                         "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
                         "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><s:Body><d:ProbeMatches>"
                         "<d:ProbeMatch><a:EndpointReference><a:Address>urn:uuid:junk-%1</a:Address>"
                         "</a:EndpointReference><d:Types>tds:Device</d:Types><d:Scopes>"
                         "onvif://www.onvif.org/hardware/Junk</d:Scopes><d:XAddrs>"
                         "http://127.0.2.1:1/onvif/device_service</d:XAddrs><d:MetadataVersion>1"
                         "</d:MetadataVersion></d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>")
              .arg(i)
              .toUtf8());
    }
    if (ok_) thread_ = std::thread([this] { Run(); });
  }
  ~Flood() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listen_);
    close(send_);
  }
  bool Ok() const { return ok_; }
  unsigned long long Sent() const { return sent_; }

 private:
  void Run() {
    char probe[65536];
    pollfd readable{listen_, POLLIN, 0};
    while (!stop_) {
      if (poll(&readable, 1, 100) <= 0) continue;
      sockaddr_in prober{};
      socklen_t size = sizeof prober;
      if (recvfrom(listen_, probe, sizeof probe, 0, reinterpret_cast<sockaddr*>(&prober), &size) < 0) continue;
      for (const QByteArray& answer : answers_) {
        if (stop_) break;
        if (sendto(send_, answer.constData(), static_cast<size_t>(answer.size()), 0,
                   reinterpret_cast<const sockaddr*>(&prober), sizeof prober) > 0) {
          ++sent_;
        }
      }
    }
  }

  int listen_ = -1;
  int send_ = -1;
  bool ok_ = false;
  std::vector<QByteArray> answers_;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned long long> sent_{0};
  std::thread thread_;
};

// The floor: one probe, and the time until 64 endpoints answered.
double ProbeOnlySeconds(quint16 port) {
  QUdpSocket socket;
  socket.bind(QHostAddress::LocalHost, 0);
  const auto start = std::chrono::steady_clock::now();
  socket.writeDatagram(
      findro::ProbeMessage(QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces),
                           findro::kTypeDevice),
      QHostAddress(QString::fromLatin1(findro::kDiscoveryGroup)), port);
  QSet<QString> endpoints;
  while (endpoints.size() < kCameras && Seconds(start) < kLimitSeconds) {
    if (!socket.waitForReadyRead(100)) continue;
    while (socket.hasPendingDatagrams()) {
      QByteArray data(static_cast<qsizetype>(socket.pendingDatagramSize()), '\0');
      socket.readDatagram(data.data(), data.size());
      for (const findro::ProbeMatch& match : findro::ReadProbeMatches(data)) endpoints.insert(match.endpoint);
    }
  }
  return endpoints.size() == kCameras ? Seconds(start) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int searches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int trees = argc > 2 ? std::max(0, std::atoi(argv[2])) : 5;
  const int floodSearches = argc > 3 ? std::max(0, std::atoi(argv[3])) : 20;
  const int rounds = 5;
  QUdpSocket free;
  free.bind(QHostAddress(QString::fromLatin1(findro::kDiscoveryGroup)), 0, QUdpSocket::DontShareAddress);
  const quint16 port = free.localPort();
  free.close();
  FindroSettings& settings = FindroSettingsForNewSearches();
  settings.probe = "127.0.0.1:" + std::to_string(port);
  settings.login = "admin";
  settings.password = "secret";

  std::vector<std::unique_ptr<FakeOnvifCamera>> cameras;
  for (int first = 0; first < kCameras; first += kPerProcess) {
    cameras.push_back(std::make_unique<FakeOnvifCamera>(
        0,
        QStringList{QStringLiteral("--host"), QStringLiteral("127.0.1.%1").arg(first + 1), QStringLiteral("--cameras"),
                    QString::number(kPerProcess), QStringLiteral("--discovery"), QString::number(port)}));
    if (!cameras.back()->Ready()) {
      std::fprintf(stderr, "the fake cameras did not start\n");
      return 1;
    }
  }

  // 1. Listed.
  std::vector<double> ours, floor;
  std::vector<int> misses;  // the count a missed search reached
  for (int r = 0; r < searches; ++r) {
    int listed = 0;
    const double took = SearchSeconds(&listed);
    if (took < 0) {
      misses.push_back(listed);
    } else {
      ours.push_back(took);
    }
    if (r < rounds) floor.push_back(ProbeOnlySeconds(port));
  }
  floor.erase(std::remove(floor.begin(), floor.end(), -1.0), floor.end());
  std::printf("lan_search_bench: %d fake ONVIF cameras, %d searches, %d trees\n", kCameras, searches, trees);
  std::printf("all %d listed and read            in %d of %d searches (target: all)", kCameras,
              static_cast<int>(ours.size()), searches);
  for (int listed : misses) std::printf("; a miss listed %d", listed);
  std::printf("\n");
  if (ours.empty() || floor.empty()) {
    std::fprintf(stderr, "no search (or no reference probe) found all %d cameras: no time is printed\n", kCameras);
    return 1;
  }
  const double search = Median(ours), reference = Median(floor);
  std::printf("  search, median                   %8.3f s, slowest %.3f s  (goal: within 3 s: %s)\n", search,
              *std::max_element(ours.begin(), ours.end()), search <= 3.0 ? "met" : "NOT met");
  std::printf("  probe answers only (reference)   %8.3f s;  ratio %.1f\n", reference, search / reference);

  // 2. Flood.
  if (floodSearches > 0) {
    Flood flood(port);
    if (!flood.Ok()) {
      std::fprintf(stderr, "the hostile sender could not take the discovery port\n");
      return 1;
    }
    int whole = 0;
    std::vector<int> floodMisses;
    std::vector<double> floodTimes;
    for (int r = 0; r < floodSearches; ++r) {
      int listed = 0;
      CFindroCtrl control;
      const auto start = std::chrono::steady_clock::now();
      control.StartSearch();
      // The 64 cameras and at most a sender's share of made-up devices.
      std::vector<FindroDeviceInfo> found;
      int real = 0;
      while (Seconds(start) < kLimitSeconds) {
        QThread::msleep(50);
        real = 0;
        const LONG count = control.GetDeviceCount();
        for (LONG i = 0; i < count; ++i) {
          FindroDeviceInfo record{};
          if (control.GetDeviceInfo(i, reinterpret_cast<BYTE*>(&record), FINDRO_RECORD_SIZE) == FINDRO_OK &&
              std::strncmp(record.IPAddr, "127.0.1.", 8) == 0) {
            ++real;
          }
        }
        if (real >= kCameras) break;
      }
      const double took = Seconds(start);
      listed = control.GetDeviceCount();
      control.StopSearch();
      if (real >= kCameras) {
        ++whole;
        floodTimes.push_back(took);
      } else {
        floodMisses.push_back(real);
      }
      (void)listed;
    }
    std::printf("flood of %d hostile answers a probe: all %d listed in %d of %d searches (target: all)",
                Flood::kFloodAnswers, kCameras, whole, floodSearches);
    for (int real : floodMisses) std::printf("; a miss listed %d", real);
    std::printf("\n");
    if (!floodTimes.empty()) std::printf("  search under the flood, median  %8.3f s\n", Median(floodTimes));
    std::printf("  hostile answers sent             %llu\n", flood.Sent());
  }

  // 3 and 4. The page: its search, then the batch add.
  TempFolder folder;
  paths::SetProgramFolder(folder.Path());
  std::filesystem::create_directories(folder.File("Config"));
  stringtable::SetFolder(VEMO_SOURCE_DIR "/resources/lang/");
  dlgtemplate::SetFolder(VEMO_SOURCE_DIR "/resources/dialogs/");
  if (!LoadLanguageLibrary("LangEn.dll")) {
    std::fprintf(stderr, "the string table cannot be loaded\n");
    return 1;
  }
  LoadDevInfo();  // the default file, with its default group
  LoadDevInfo();
  CGimbroCtrl gimbro;
  CGimbroEvents sink;
  CStrevaCtrl streva;
  BenchHost host(trees, DevControls{&gimbro, &sink, &streva});
  QWidget parent;
  CSettingDevInfoDlg page;
  page.SetHost(&host);
  page.Create(CSettingDevInfoDlg::IDD, &parent);
  page.setGeometry(0, 0, 800, 600);
  const auto listStart = std::chrono::steady_clock::now();
  qobject_cast<QAbstractButton*>(page.GetDlgItem(CSettingDevInfoDlg::IDC_BTN_SEARCH))->click();
  double controlHad = -1;
  if (!WaitFor(
          [&] {
            if (controlHad < 0 && page.SearchCtrl()->GetDeviceCount() >= kCameras) controlHad = Seconds(listStart);
            return page.FoundList()->GetItemCount() >= kCameras;
          },
          60000) ||
      controlHad < 0) {
    std::fprintf(stderr, "the page did not list the %d cameras\n", kCameras);
    return 1;
  }
  const double pageListed = Seconds(listStart);
  qobject_cast<QAbstractButton*>(page.GetDlgItem(CSettingDevInfoDlg::IDC_CHECK_ALL))->click();
  auto* batch = qobject_cast<QAbstractButton*>(page.GetDlgItem(CSettingDevInfoDlg::IDC_BTN_BATCH_ADD));
  std::vector<double> adds, saves, refreshes;
  for (int r = 0; r < rounds; ++r) {
    adds.push_back(Millis([&] { batch->click(); }));
    if (g_lstDevInfo.size() != static_cast<size_t>(kCameras)) {
      std::fprintf(stderr, "round %d: %zu devices added\n", r + 1, g_lstDevInfo.size());
      return 1;
    }
    saves.push_back(Millis(SaveDevInfo));
    refreshes.push_back(Millis([&] { host.RefreshDevList(); }));
    for (DevInfo& added : g_lstDevInfo) gimbro.RemoveDevice(added.GimbroId);
    g_lstDevInfo.clear();  // the records' stream objects go with them
    SaveDevInfo();
    QCoreApplication::processEvents();
  }
  page.OnStopSearch();
  const double add = Median(adds), floorAdd = Median(saves) + Median(refreshes);
  std::printf("listed on the page                %8.3f s, %.3f s after its control had all %d (target: within 1 s)\n",
              pageListed, pageListed - controlHad, kCameras);
  std::printf("batch add of %d (click to saved) %8.1f ms  (goal: under 2 s: %s)\n", kCameras, add,
              add < 2000 ? "met" : "NOT met");
  std::printf("  save + trees alone (reference) %8.1f ms;  ratio %.2f\n", floorAdd, add / floorAdd);
  double load[3] = {};
  getloadavg(load, 3);
  std::printf("load average %.1f %.1f %.1f over %u cores\n", load[0], load[1], load[2],
              std::thread::hardware_concurrency());
  return ours.size() == static_cast<size_t>(searches) ? 0 : 1;
}
