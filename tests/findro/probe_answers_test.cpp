// What the search makes of bad answers to its probes: text that is not XML,
// answers too large, texts too long, repeats, addresses that are not IPv4,
// answers from outside the probed network, and a flood of addresses.
#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <QTimer>

#include "common/wait_for.h"
#include "findro_test_support.h"

namespace {

constexpr int kWaitMs = 60000;

QHostAddress Loopback(int last) { return QHostAddress(QStringLiteral("127.0.0.%1").arg(last)); }

// A device that answers the probe at port 1 of its address, where nothing
// listens: its reading ends at once and it is listed with its answer's values.
MatchText Device(const QString& endpoint, int last, const QString& model = QStringLiteral("Probed")) {
  return {endpoint, QStringLiteral("http://127.0.0.%1:1/onvif/device_service").arg(last),
          QStringLiteral("onvif://www.onvif.org/hardware/") + model};
}

// The first non-loopback IPv4 address of this machine, or a null one.
QHostAddress OutsideAddress() {
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) return address;
  }
  return {};
}

class ProbeAnswersTest : public ::testing::Test {
 protected:
  LoopbackSearchSettings settings_;
};

TEST_F(ProbeAnswersTest, BadAnswersAreDroppedAndTheRestListedOnce) {
  const QHostAddress outside = OutsideAddress();
  ProbeResponder responder(settings_.Port(), [&](const QByteArray& probe) {
    std::vector<ProbeResponder::Datagram> answers;
    if (!probe.contains("tds:Device") || responder.Probes() > 1) return answers;  // the first probe only
    answers.push_back({Loopback(40), "hello, this is not XML"});
    answers.push_back({Loopback(40), QByteArray(200, '\0')});
    // Larger than an answer may be: dropped whole, though it is a ProbeMatches.
    MatchText huge = Device(QStringLiteral("urn:uuid:huge"), 41);
    huge.scopes += QLatin1Char(' ') + QString(CFindroCtrl::kMaxAnswerBytes, QLatin1Char('s'));
    answers.push_back({Loopback(41), ProbeMatches({huge})});
    // Within the bound but with a model far longer than its field.
    answers.push_back({Loopback(42), ProbeMatches({Device(QStringLiteral("urn:uuid:long"), 42, QString(20000, QLatin1Char('M')))})});
    // The same device five times, the last from another address.
    for (int i = 0; i < 4; ++i) answers.push_back({Loopback(43), ProbeMatches({Device(QStringLiteral("urn:uuid:again"), 43)})});
    answers.push_back({Loopback(44), ProbeMatches({Device(QStringLiteral("urn:uuid:again"), 44)})});
    // Service addresses that are not IPv4, or outside the network: read at the answer's address.
    answers.push_back({Loopback(45), ProbeMatches({{QStringLiteral("urn:uuid:v6"),
                                                    QStringLiteral("http://[::1]:1/onvif/device_service "
                                                                   "http://camera.local/onvif/device_service "
                                                                   "http://10.9.8.7/onvif/device_service"),
                                                    {}}})});
    // From an address of this machine outside the probed network.
    if (!outside.isNull()) answers.push_back({outside, ProbeMatches({Device(QStringLiteral("urn:uuid:outside"), 46)})});
    // No endpoint: one device by its service address.
    answers.push_back({Loopback(47), ProbeMatches({Device(QString(), 47), Device(QString(), 47)})});
    answers.push_back({Loopback(48), ProbeMatches({Device(QStringLiteral("urn:uuid:last"), 48)})});
    return answers;
  });
  CFindroCtrl control;
  control.StartSearch();
  // Answers are taken in order: once the last is listed, the others were taken.
  ASSERT_TRUE(WaitFor([&] { return FindListed(ListedDevices(control), "urn:uuid:last") != nullptr; }, kWaitMs));
  ASSERT_TRUE(WaitFor([&] { return control.GetDeviceCount() == 5; }, kWaitMs)) << control.GetDeviceCount();
  const std::vector<FindroDeviceInfo> listed = ListedDevices(control);
  EXPECT_EQ(FindListed(listed, "urn:uuid:huge"), nullptr);
  EXPECT_EQ(FindListed(listed, "urn:uuid:outside"), nullptr);
  const FindroDeviceInfo* longModel = FindListed(listed, "urn:uuid:long");
  ASSERT_NE(longModel, nullptr);
  EXPECT_EQ(FindroText(longModel->Model), std::string(35, 'M'));
  const FindroDeviceInfo* again = FindListed(listed, "urn:uuid:again");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(FindroText(again->IPAddr), "127.0.0.43");
  const FindroDeviceInfo* v6 = FindListed(listed, "urn:uuid:v6");
  ASSERT_NE(v6, nullptr);
  EXPECT_EQ(FindroText(v6->IPAddr), "127.0.0.45");
  EXPECT_EQ(FindroText(v6->ServiceAddr), "http://127.0.0.45/onvif/device_service");
  EXPECT_NE(FindListed(listed, "127.0.0.47"), nullptr);
}

TEST_F(ProbeAnswersTest, AFloodOfAddressesStopsAtTheLimitAndTheSearchStopsWhenAsked) {
  constexpr int kAddresses = 10000;
  constexpr int kPerDatagram = 20;
  std::vector<QByteArray> flood;
  for (int first = 0; first < kAddresses; first += kPerDatagram) {
    std::vector<MatchText> matches;
    for (int i = first; i < first + kPerDatagram; ++i) {
      matches.push_back({QStringLiteral("urn:uuid:flood-%1").arg(i),
                         QStringLiteral("http://127.%1.%2.%3:1/onvif/device_service")
                             .arg(1 + i / 62500)
                             .arg(i / 250 % 250)
                             .arg(i % 250 + 1),
                         {}});
    }
    flood.push_back(ProbeMatches(matches));
  }
  size_t sent = 0;
  ProbeResponder* responder = nullptr;
  QTimer pace;
  // A few datagrams at a time, so that the search's socket can take them.
  QObject::connect(&pace, &QTimer::timeout, [&] {
    std::vector<ProbeResponder::Datagram> batch;
    for (int i = 0; i < 4 && sent < flood.size(); ++i) batch.push_back({Loopback(50), flood[sent++]});
    responder->Send(batch);
    if (sent == flood.size()) pace.stop();
  });
  ProbeResponder answering(settings_.Port(), [&](const QByteArray&) {
    if (!pace.isActive() && sent == 0) pace.start(1);
    return std::vector<ProbeResponder::Datagram>();
  });
  responder = &answering;
  CFindroCtrl control;
  control.StartSearch();
  ASSERT_TRUE(WaitFor([&] { return control.GetDeviceCount() >= CFindroCtrl::kMaxDevices && sent == flood.size(); },
                      kWaitMs * 2))
      << control.GetDeviceCount() << " listed, " << sent << " datagrams sent";
  EXPECT_EQ(control.GetDeviceCount(), CFindroCtrl::kMaxDevices);
  control.StopSearch();
  const LONG stopped = control.GetDeviceCount();
  // Asked to stop in the middle of a flood: it stops, and starts afresh when asked.
  sent = 0;
  control.StartSearch();
  ASSERT_TRUE(WaitFor([&] { return control.GetDeviceCount() > 0; }, kWaitMs));
  control.StopSearch();
  const LONG atStop = control.GetDeviceCount();
  EXPECT_LE(atStop, CFindroCtrl::kMaxDevices);
  EXPECT_EQ(stopped, CFindroCtrl::kMaxDevices);
  ASSERT_TRUE(WaitFor([&] { return sent == flood.size(); }, kWaitMs * 2));
  EXPECT_EQ(control.GetDeviceCount(), atStop);  // nothing is listed after the stop
}

}  // namespace
