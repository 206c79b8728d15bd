#include "findro_test_support.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "maker/findro/discovery_message.h"

HeldDiscoveryPort::HeldDiscoveryPort() {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // If the socket cannot be made, fd_ stays negative and port_ stays 0, and the destructor then
  // closes nothing.
  if (fd_ < 0) return;
  // Bound first without sharing, the socket is handed a port that no socket on
  // the group address holds (a sharing socket could be handed a port that the
  // sharing sockets of another test's devices hold); from then on it shares.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port is left 0, so bind picks a free one, which getsockname then reads back into the same
  // address.
  address.sin_addr.s_addr = htonl(QHostAddress(QString::fromLatin1(findro::kDiscoveryGroup)).toIPv4Address());
  socklen_t size = sizeof address;
  const int one = 1;
  const int off = 0;
  // The calls run in order and stop at the first failure, so port_ is set only when all four
  // succeed; otherwise Port() gives 0.
  if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
      setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
      setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off) == 0) {  // no probes for it
    port_ = ntohs(address.sin_port);
  }
}

HeldDiscoveryPort::~HeldDiscoveryPort() {
  if (fd_ >= 0) close(fd_);
}

// saved_ is declared before port_, so the copy of the shared settings is taken first, and port_ is
// already bound when the body asks for its port.
LoopbackSearchSettings::LoopbackSearchSettings() : saved_(FindroSettingsForNewSearches()) {
  FindroSettings& settings = FindroSettingsForNewSearches();
  settings.probe = "127.0.0.1:" + std::to_string(port_.Port());
  settings.login = "admin";
  settings.password = "secret";
}

// Assigning the whole saved copy back undoes every change made to the shared settings during the
// test, not only the three set above.
LoopbackSearchSettings::~LoopbackSearchSettings() { FindroSettingsForNewSearches() = saved_; }

QStringList LoopbackSearchSettings::DiscoveryArguments() const {
  return {QStringLiteral("--discovery"), QString::number(port_.Port())};
}

std::vector<FindroDeviceInfo> ListedDevices(CFindroCtrl& control) {
  std::vector<FindroDeviceInfo> listed;
  // The count is read once, so devices listed while the loop runs are not included.
  const LONG count = control.GetDeviceCount();
  for (LONG i = 0; i < count; ++i) {
    FindroDeviceInfo record;
    // Zeroing first leaves any bytes that GetDeviceInfo does not write as zero; a failed index is
    // skipped, so the vector can be shorter than the count.
    std::memset(&record, 0, sizeof(record));
    if (control.GetDeviceInfo(i, reinterpret_cast<BYTE*>(&record), FINDRO_RECORD_SIZE) == FINDRO_OK) {
      listed.push_back(record);
    }
  }
  return listed;
}

// The first record that matches wins, and the pointer is into `listed`, so it is good only while
// that vector lives unchanged.
const FindroDeviceInfo* FindListed(const std::vector<FindroDeviceInfo>& listed, const std::string& key) {
  for (const FindroDeviceInfo& record : listed) {
    if (FindroText(record.IPAddr) == key || FindroText(record.Endpoint) == key) return &record;
  }
  return nullptr;
}

ProbeResponder::ProbeResponder(quint16 port, Answer answer) : answer_(std::move(answer)) {
  const QHostAddress group(QString::fromLatin1(findro::kDiscoveryGroup));
  // ShareAddress lets this socket bind the port that HeldDiscoveryPort already holds.
  socket_.bind(group, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
  ip_mreq membership{};
  membership.imr_multiaddr.s_addr = htonl(group.toIPv4Address());
  // Membership on the loopback interface is what lets probes sent to the group over the loopback
  // arrive here.
  membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
  setsockopt(static_cast<int>(socket_.socketDescriptor()), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership,
             sizeof(membership));
  connect(&socket_, &QUdpSocket::readyRead, this, &ProbeResponder::Receive);
}

void ProbeResponder::Receive() {
  while (socket_.hasPendingDatagrams()) {
    QByteArray probe(static_cast<qsizetype>(socket_.pendingDatagramSize()), '\0');
    // Each probe overwrites the sender's address and port, so Send always answers the last prober.
    socket_.readDatagram(probe.data(), probe.size(), &prober_, &proberPort_);
    // The count goes up before the answer runs, so the answer function sees 1 while handling the
    // first probe.
    ++probes_;
    Send(answer_(probe));
  }
}

void ProbeResponder::Send(const std::vector<Datagram>& datagrams) {
  for (const Datagram& datagram : datagrams) {
    QUdpSocket* sender = nullptr;
    for (auto& existing : senders_) {
      if (existing->localAddress() == datagram.from) sender = existing.get();
    }
    if (sender == nullptr) {
      senders_.push_back(std::make_unique<QUdpSocket>());
      sender = senders_.back().get();
      // Port 0 lets the system choose the source port, and the datagram leaves from `from`, e.g.
      // 127.0.0.40.
      sender->bind(datagram.from, 0);
    }
    sender->writeDatagram(datagram.data, prober_, proberPort_);
  }
}

QByteArray ProbeMatches(const std::vector<MatchText>& matches) {
  QString body;
  for (const MatchText& match : matches) {
    body += QStringLiteral(
                "<d:ProbeMatch><a:EndpointReference><a:Address>%1</a:Address></a:EndpointReference>"
                "<d:Types>tds:Device</d:Types><d:Scopes>%2</d:Scopes><d:XAddrs>%3</d:XAddrs>"
                "<d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch>")
                .arg(match.endpoint, match.scopes, match.xaddrs);
  }
  // An empty list gives an envelope with an empty ProbeMatches element.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
             "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
             "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
             "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
             "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\">"
             "<s:Body><d:ProbeMatches>%1</d:ProbeMatches></s:Body></s:Envelope>")
      .arg(body)
      .toUtf8();
}
