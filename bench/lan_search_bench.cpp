// The LAN search against 64 fake ONVIF cameras on the loopback (four
// processes of sixteen, each camera on an address of its own), and the batch
// add of all 64 on the device page.
//
//   lan_search_bench [rounds=5] [trees=5]
//
// 1. Listed: from StartSearch until the search control counts all 64, each
//    read over ONVIF. The reference is the floor of any WS-Discovery client:
//    one probe out of the same interface and the time until all 64 devices
//    have answered it, reading nothing.
// 2. Batch add: the device page lists the 64 (its own search and poll), all
//    are ticked, and "Batch Add" is clicked; timed from the click to its
//    return, by which "DevInfo.xml" is saved and `trees` device trees rebuilt
//    (every camera registered with a real device-messaging control, its two
//    stream objects made). After each round the 64 are taken away again. The
//    reference is what the add cannot do without: saving the 64 devices and
//    rebuilding the trees alone.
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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/temp_folder.h"
#include "device_page_bench_host.h"
#include "common/wait_for.h"
#include "core/dev_info_store.h"
#include "fake_device_process.h"
#include "live/streams/gimbro_events.h"
#include "live/streams/rtsp_events.h"
#include "maker/findro/discovery_message.h"
#include "maker/findro/findro.h"
#include "maker/gimbro/gimbro.h"
#include "platform/dialog_template.h"
#include "platform/paths.h"
#include "platform/string_table.h"
#include "settings/devices/device_page_host.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "shell/dev_tree.h"
#include "streva/streva_ctrl.h"
#include "ui/sort_list_ctrl.h"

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

// Our search: StartSearch until GetDeviceCount says 64.
double SearchSeconds() {
  CFindroCtrl control;
  const auto start = std::chrono::steady_clock::now();
  control.StartSearch();
  while (control.GetDeviceCount() < kCameras && Seconds(start) < kLimitSeconds) QThread::usleep(200);
  const double took = Seconds(start);
  control.StopSearch();
  return control.GetDeviceCount() == kCameras ? took : -1;
}

// The floor: one probe, and the time until 64 endpoints answered.
double ProbeOnlySeconds(quint16 port) {
  QUdpSocket socket;
  socket.bind(QHostAddress::LocalHost, 0);
  const auto start = std::chrono::steady_clock::now();
  socket.writeDatagram(findro::ProbeMessage(QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces),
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
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int trees = argc > 2 ? std::max(0, std::atoi(argv[2])) : 5;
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
        0, QStringList{QStringLiteral("--host"), QStringLiteral("127.0.1.%1").arg(first + 1), QStringLiteral("--cameras"),
                       QString::number(kPerProcess), QStringLiteral("--discovery"), QString::number(port)}));
    if (!cameras.back()->Ready()) {
      std::fprintf(stderr, "the fake cameras did not start\n");
      return 1;
    }
  }

  // 1. Listed.
  std::vector<double> ours, floor;
  for (int r = 0; r < rounds; ++r) {
    ours.push_back(SearchSeconds());
    floor.push_back(ProbeOnlySeconds(port));
    if (ours.back() < 0 || floor.back() < 0) {
      std::fprintf(stderr, "round %d: not all %d cameras were found\n", r + 1, kCameras);
      return 1;
    }
  }
  const double search = Median(ours), reference = Median(floor);
  std::printf("lan_search_bench: %d fake ONVIF cameras, %d rounds, %d trees\n", kCameras, rounds, trees);
  std::printf("all listed and read (control)   %8.3f s  (goal: within 3 s: %s)\n", search, search <= 3.0 ? "met" : "NOT met");
  std::printf("  probe answers only (reference) %8.3f s;  ratio %.1f\n", reference, search / reference);

  // 2. The batch add on the page.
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
  if (!WaitFor([&] { return page.FoundList()->GetItemCount() >= kCameras; }, 60000)) {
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
  std::printf("listed on the page (first poll)  %8.3f s\n", pageListed);
  std::printf("batch add of %d (click to saved) %8.1f ms  (goal: under 2 s: %s)\n", kCameras, add,
              add < 2000 ? "met" : "NOT met");
  std::printf("  save + trees alone (reference) %8.1f ms;  ratio %.2f\n", floorAdd, add / floorAdd);
  return 0;
}
