// Times the LAN search against 64 fake ONVIF cameras on the loopback (four
// processes of sixteen, each camera on an address of its own): from
// StartSearch to all 64 counted, read over ONVIF. The reference is the floor
// of any WS-Discovery client: one probe out of the same interface and the
// time until all 64 devices have answered it, reading nothing.
//   lan_search_bench [rounds]
#include <QCoreApplication>
#include <QHostAddress>
#include <QSet>
#include <QThread>
#include <QUdpSocket>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fake_device_process.h"
#include "maker/findro/discovery_message.h"
#include "maker/findro/findro.h"

namespace {

constexpr int kCameras = 64;
constexpr int kPerProcess = 16;
constexpr double kLimitSeconds = 30;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QUdpSocket free;
  free.bind(QHostAddress(QString::fromLatin1(findro::kDiscoveryGroup)), 0);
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
  std::printf("LAN search, %d fake ONVIF cameras, median of %d rounds:\n", kCameras, rounds);
  std::printf("  all listed and read:      %.3f s (goal: within 3 s: %s)\n", search, search <= 3.0 ? "met" : "not met");
  std::printf("  probe answers only:       %.3f s (reference)\n", reference);
  std::printf("  ratio:                    %.1f\n", search / reference);
  return 0;
}
