#include "maker/findro/lan_search.h"

#include <QRandomGenerator>
#include <QUuid>

#include "maker/findro/device_reader.h"
#include "maker/findro/discovery_message.h"
#include "maker/findro/findro_log.h"
#include "maker/findro/found_record.h"
#include "platform/threads/thread_handoff.h"

namespace findro {

namespace {

// Datagrams taken in one go before the event loop gets its turn.
constexpr int kDatagramsPerTurn = 256;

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
  // Answers arriving on the receiving thread ask for one turn here at a time.
  sockets_ = std::make_unique<ProbeSockets>([this, search]() {
    QueueCall(this, [this, search]() {
      if (search != search_) return;
      receivePosted_ = false;
      Receive();
    });
  });
  for (const ProbeNetwork& network : plan.networks) {
    QString error;
    if (sockets_->Open(network.address, &error) < 0) {
      qCWarning(lcFindro, "cannot probe from %s (%s): %s", qPrintable(network.address.toString()),
                qPrintable(network.interfaceName), qPrintable(error));
      continue;
    }
    networks_.push_back(network);
  }
  sockets_->Start();
  SendProbes();
  // Sent once more a moment later, as WS-Discovery repeats a multicast.
  repeat_.start(QRandomGenerator::global()->bounded(50, 251));
}

void LanSearch::Stop() {
  running_ = false;
  repeat_.stop();
  if (sockets_) {
    if (sockets_->Dropped() > 0) {
      qCInfo(lcFindro, "%llu answers dropped: their senders had sent too many at once", sockets_->Dropped());
    }
    sockets_->Close();
  }
  sockets_.reset();
  networks_.clear();
  for (auto& [endpoint, reader] : readers_) delete reader;
  readers_.clear();
  waiting_.clear();
  devices_.clear();
  devicesBySource_.clear();
}

void LanSearch::SendProbes() {
  const QHostAddress group(QString::fromLatin1(kDiscoveryGroup));
  for (size_t i = 0; i < networks_.size(); ++i) {
    for (const char* type : {kTypeDevice, kTypeVideoTransmitter}) {
      const QString id = QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
      QString error;
      if (!sockets_->Send(static_cast<int>(i), ProbeMessage(id, type), group, port_, &error)) {
        qCWarning(lcFindro, "probe from %s not sent: %s", qPrintable(networks_[i].address.toString()),
                  qPrintable(error));
      }
    }
    qCInfo(lcFindro, "probed from %s (%s) to port %u", qPrintable(networks_[i].address.toString()),
           qPrintable(networks_[i].interfaceName), port_);
  }
}

void LanSearch::Receive() {
  if (!running_ || !sockets_) return;
  bool more = false;
  for (ProbeSockets::Answer& answer : sockets_->Take(kDatagramsPerTurn, &more)) {
    const ProbeNetwork& network = networks_[static_cast<size_t>(answer.socket)];
    if (answer.size > CFindroCtrl::kMaxAnswerBytes) {
      qCInfo(lcFindro, "dropped an answer of %lld bytes from %s", static_cast<long long>(answer.size),
             qPrintable(answer.source.toString()));
      continue;
    }
    if (!network.Contains(answer.source)) {
      qCInfo(lcFindro, "dropped an answer from %s, outside the network of %s", qPrintable(answer.source.toString()),
             qPrintable(network.address.toString()));
      continue;
    }
    const std::vector<ProbeMatch> matches = ReadProbeMatches(answer.data);
    if (matches.empty()) {
      qCInfo(lcFindro, "dropped an answer from %s: not a ProbeMatches", qPrintable(answer.source.toString()));
    }
    for (const ProbeMatch& match : matches) Take(network, answer.source, match);
  }
  // More are waiting: taken after the other events (the readings among them).
  if (more && !receivePosted_) {
    receivePosted_ = true;
    QTimer::singleShot(0, this, [this, search = search_]() {
      if (search != search_) return;
      receivePosted_ = false;
      Receive();
    });
  }
}

void LanSearch::Take(const ProbeNetwork& network, const QHostAddress& source, const ProbeMatch& match) {
  const QUrl service =
      ServiceUrl(match.xaddrs, source, [&network](const QHostAddress& host) { return network.Contains(host); });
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
  int& fromSource = devicesBySource_[source.toIPv4Address()];
  if (fromSource >= kMaxDevicesPerSource) {
    qCInfo(lcFindro, "dropped %s: %s answered for %d devices already", qPrintable(endpoint),
           qPrintable(source.toString()), kMaxDevicesPerSource);
    return;
  }
  ++fromSource;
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
    auto* reader = new DeviceReader(
        record, service, kReadDeadlineMs,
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
