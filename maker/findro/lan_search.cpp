#include "maker/findro/lan_search.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <QRandomGenerator>
#include <QUdpSocket>
#include <QUuid>

#include "maker/findro/device_reader.h"
#include "maker/findro/discovery_message.h"
#include "maker/findro/findro_log.h"
#include "maker/findro/found_record.h"

namespace findro {

namespace {

// Datagrams taken in one go before the event loop gets its turn.
constexpr int kDatagramsPerTurn = 256;

// Sends the socket's multicast datagrams out of the interface of its address.
bool SendOutOf(QUdpSocket* socket, const QHostAddress& address) {
  in_addr out{};
  out.s_addr = htonl(address.toIPv4Address());
  return setsockopt(static_cast<int>(socket->socketDescriptor()), IPPROTO_IP, IP_MULTICAST_IF, &out,
                    sizeof(out)) == 0;
}

}  // namespace

LanSearch::LanSearch(Listed listed, QObject* parent) : QObject(parent), listed_(std::move(listed)), repeat_(this) {
  repeat_.setSingleShot(true);
  connect(&repeat_, &QTimer::timeout, this, &LanSearch::SendProbes);
}

LanSearch::~LanSearch() { Stop(); }

void LanSearch::Start(int search, const FindroSettings& settings) {
  Stop();
  search_ = search;
  settings_ = settings;
  running_ = true;
  const ProbePlan plan = PlanProbes(settings.probe);
  if (!plan.error.isEmpty()) qCWarning(lcFindro, "no probe sent: %s", qPrintable(plan.error));
  port_ = plan.port;
  for (const ProbeNetwork& network : plan.networks) {
    auto probe = std::make_unique<Probe>();
    probe->network = network;
    probe->socket = new QUdpSocket(this);
    // A port of its own (no address reuse: a second socket on the same port,
    // another search of this machine, would be given some of the answers).
    if (!probe->socket->bind(network.address, 0, QUdpSocket::DontShareAddress) ||
        !SendOutOf(probe->socket, network.address)) {
      qCWarning(lcFindro, "cannot probe from %s (%s): %s", qPrintable(network.address.toString()),
                qPrintable(network.interfaceName), qPrintable(probe->socket->errorString()));
      delete probe->socket;
      continue;
    }
    Probe* taken = probe.get();
    connect(taken->socket, &QUdpSocket::readyRead, this, [this, taken]() { Receive(taken); });
    probes_.push_back(std::move(probe));
  }
  SendProbes();
  // Sent once more a moment later, as WS-Discovery repeats a multicast.
  repeat_.start(QRandomGenerator::global()->bounded(50, 251));
}

void LanSearch::Stop() {
  running_ = false;
  repeat_.stop();
  for (auto& probe : probes_) delete probe->socket;
  probes_.clear();
  for (auto& [endpoint, reader] : readers_) delete reader;
  readers_.clear();
  waiting_.clear();
  devices_.clear();
}

void LanSearch::SendProbes() {
  const QHostAddress group(QString::fromLatin1(kDiscoveryGroup));
  for (auto& probe : probes_) {
    for (const char* type : {kTypeDevice, kTypeVideoTransmitter}) {
      const QString id = QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
      if (probe->socket->writeDatagram(ProbeMessage(id, type), group, port_) < 0) {
        qCWarning(lcFindro, "probe from %s not sent: %s", qPrintable(probe->network.address.toString()),
                  qPrintable(probe->socket->errorString()));
      }
    }
    qCInfo(lcFindro, "probed from %s (%s) to port %u", qPrintable(probe->network.address.toString()),
           qPrintable(probe->network.interfaceName), port_);
  }
}

void LanSearch::Receive(Probe* probe) {
  QUdpSocket* socket = probe->socket;
  for (int taken = 0; running_ && socket->hasPendingDatagrams(); ++taken) {
    if (taken == kDatagramsPerTurn) {
      // More are waiting: take them after the other events.
      QTimer::singleShot(0, socket, [this, probe]() { Receive(probe); });
      return;
    }
    const qint64 size = socket->pendingDatagramSize();
    QHostAddress source;
    if (size < 0) break;
    if (size > CFindroCtrl::kMaxAnswerBytes) {
      char first = 0;
      socket->readDatagram(&first, 1, &source);  // the rest of it is dropped
      qCInfo(lcFindro, "dropped an answer of %lld bytes from %s", static_cast<long long>(size),
             qPrintable(source.toString()));
      continue;
    }
    QByteArray data(static_cast<qsizetype>(size), '\0');
    const qint64 read = socket->readDatagram(data.data(), size, &source);
    if (read < 0) break;
    data.truncate(static_cast<qsizetype>(read));
    if (!probe->network.Contains(source)) {
      qCInfo(lcFindro, "dropped an answer from %s, outside the network of %s", qPrintable(source.toString()),
             qPrintable(probe->network.address.toString()));
      continue;
    }
    QHostAddress plain;
    plain.setAddress(source.toIPv4Address());
    const std::vector<ProbeMatch> matches = ReadProbeMatches(data);
    if (matches.empty()) qCInfo(lcFindro, "dropped an answer from %s: not a ProbeMatches", qPrintable(plain.toString()));
    for (const ProbeMatch& match : matches) Take(probe->network, plain, match);
  }
}

void LanSearch::Take(const ProbeNetwork& network, const QHostAddress& source, const ProbeMatch& match) {
  const QUrl service = ServiceUrl(match.xaddrs, source, [&network](const QHostAddress& host) {
    return network.Contains(host);
  });
  // A device that names no endpoint is one device per device service.
  const QString endpoint = match.endpoint.isEmpty() ? service.toString() : match.endpoint;
  const QString model = ScopeValue(match.scopes, QStringLiteral("hardware"));
  auto known = devices_.find(endpoint);
  if (known != devices_.end()) {
    // Answered again (the probe was repeated, or from another address): still
    // one device; one that is not read yet is read where it answered last.
    if (!known->second.reading) known->second = {service, model, false};
    return;
  }
  if (static_cast<int>(devices_.size()) >= CFindroCtrl::kMaxDevices) {
    qCInfo(lcFindro, "dropped %s: %d devices found already", qPrintable(endpoint), CFindroCtrl::kMaxDevices);
    return;
  }
  devices_[endpoint] = {service, model, false};
  waiting_.push_back(endpoint);
  qCInfo(lcFindro, "found %s at %s", qPrintable(endpoint), qPrintable(service.toString()));
  ReadNext();
}

void LanSearch::ReadNext() {
  while (running_ && static_cast<int>(readers_.size()) < kParallelReads && !waiting_.empty()) {
    const QString endpoint = waiting_.front();
    waiting_.pop_front();
    Device& device = devices_[endpoint];
    device.reading = true;
    const QUrl service = device.service;
    const FindroDeviceInfo record = ProbedRecord(endpoint, service, device.model, settings_);
    auto* reader = new DeviceReader(record, service, kReadDeadlineMs,
                                    [this, endpoint, service](const FindroDeviceInfo& read) {
                                      auto it = readers_.find(endpoint);
                                      if (it == readers_.end()) return;
                                      it->second->deleteLater();
                                      readers_.erase(it);
                                      listed_(search_, read, service);
                                      ReadNext();
                                    },
                                    this);
    readers_[endpoint] = reader;
    reader->Start();
  }
}

}  // namespace findro
