// One search, on the control's network thread: the probe sockets (one per
// probed address, probe_sockets.h: their answers are read as they come by a
// thread of their own and taken here in turns), the devices by endpoint, and
// the reading of each device (at most kParallelReads at once).
//
// One sender keeps at most kMaxDevicesPerSource devices: a sender that answers
// for thousands of made-up devices cannot fill the list and hide the others.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "maker/findro/findro.h"
#include "maker/findro/probe_networks.h"
#include "maker/findro/probe_sockets.h"

namespace findro {

class DeviceReader;
struct ProbeMatch;

class LanSearch : public QObject {
 public:
  static constexpr int kParallelReads = 16;
  static constexpr int kReadDeadlineMs = 2500;  // each request of a reading
  static constexpr int kMaxDevicesPerSource = 64;

  // A device read (or given up): its record and its device service. Runs on
  // the network thread, with the number of the search it belongs to.
  using Listed = std::function<void(int search, const FindroDeviceInfo& record, const QUrl& service)>;

  explicit LanSearch(Listed listed, QObject* parent = nullptr);
  ~LanSearch() override;

  // Ends the running search and starts search number `search`.
  void Start(int search, const FindroSettings& settings);
  void Stop();

 private:
  struct Device {
    QUrl service;
    QString model;  // of the scopes
    bool reading = false;
  };
  void SendProbes();
  void Receive();
  void Take(const ProbeNetwork& network, const QHostAddress& source, const ProbeMatch& match);
  void ReadNext();

  Listed listed_;
  int search_ = 0;
  bool running_ = false;
  FindroSettings settings_;
  quint16 port_ = 0;
  std::unique_ptr<ProbeSockets> sockets_;
  std::vector<ProbeNetwork> networks_;  // by socket index
  bool receivePosted_ = false;
  std::map<quint32, int> devicesBySource_;
  QTimer repeat_;
  std::map<QString, Device> devices_;         // by endpoint
  std::deque<QString> waiting_;               // endpoints still to read
  std::map<QString, DeviceReader*> readers_;  // by endpoint
};

}  // namespace findro
