// What the LAN search tests share: a search that probes the loopback on a
// discovery port of the test's own (so that no probe reaches a real network
// and no other test's devices answer), and a responder that answers those
// probes with whatever datagrams a test makes.
#pragma once

#include <QHostAddress>
#include <QStringList>
#include <QUdpSocket>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maker/findro/findro.h"

// A discovery port of the test's own, held while the test runs: a socket on
// the discovery group at that port that shares the address, so the test's
// devices and responders bind there too, while a socket that does not share
// (the discovery port of another test among them) is never handed it. The
// socket itself takes no datagrams.
class HeldDiscoveryPort {
 public:
  HeldDiscoveryPort();
  ~HeldDiscoveryPort();
  HeldDiscoveryPort(const HeldDiscoveryPort&) = delete;
  HeldDiscoveryPort& operator=(const HeldDiscoveryPort&) = delete;
  quint16 Port() const { return port_; }

 private:
  int fd_ = -1;
  quint16 port_ = 0;
};

// Sets the search's settings for the test and puts them back afterwards: the
// probe goes to 127.0.0.1:<port>, the login is the fake devices' default
// ("admin" / "secret").
class LoopbackSearchSettings {
 public:
  LoopbackSearchSettings();
  ~LoopbackSearchSettings();
  quint16 Port() const { return port_.Port(); }
  // "--discovery <port>" for the fake devices.
  QStringList DiscoveryArguments() const;

 private:
  FindroSettings saved_;
  HeldDiscoveryPort port_;
};

// Every record the control has counted so far.
std::vector<FindroDeviceInfo> ListedDevices(CFindroCtrl& control);
// The listed record whose endpoint or IP address is `key`; null when none.
const FindroDeviceInfo* FindListed(const std::vector<FindroDeviceInfo>& listed, const std::string& ipAddress);

// Takes the probes that come to the discovery group on the port over the
// loopback, and answers each with the datagrams `answer` makes, sent from the
// given loopback addresses to where the probe came from.
class ProbeResponder : public QObject {
 public:
  struct Datagram {
    QHostAddress from;
    QByteArray data;
  };
  using Answer = std::function<std::vector<Datagram>(const QByteArray& probe)>;

  ProbeResponder(quint16 port, Answer answer);
  int Probes() const { return probes_; }
  // Sends more datagrams to where the last probe came from.
  void Send(const std::vector<Datagram>& datagrams);

 private:
  void Receive();

  QUdpSocket socket_;
  Answer answer_;
  QHostAddress prober_;
  quint16 proberPort_ = 0;
  std::vector<std::unique_ptr<QUdpSocket>> senders_;
  int probes_ = 0;
};

// A ProbeMatches datagram with one match per endpoint.
struct MatchText {
  QString endpoint;
  QString xaddrs;
  QString scopes;
};
QByteArray ProbeMatches(const std::vector<MatchText>& matches);
