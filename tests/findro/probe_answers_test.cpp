// What the search makes of bad answers to its probes: text that is not XML,
// answers too large, texts too long, repeats, addresses that are not IPv4,
// answers from outside the probed network, and floods of made-up devices.
#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <QTimer>

#include "common/wait_for.h"
#include "findro_test_support.h"
#include "maker/findro/lan_search.h"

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
    answers.push_back(
        {Loopback(42), ProbeMatches({Device(QStringLiteral("urn:uuid:long"), 42, QString(20000, QLatin1Char('M')))})});
    // The same device five times, the last from another address.
    for (int i = 0; i < 4; ++i)
      answers.push_back({Loopback(43), ProbeMatches({Device(QStringLiteral("urn:uuid:again"), 43)})});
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

// `devices` made-up devices answered for by each of `senders` addresses
// (127.0.0.50 on), 20 to a datagram, in the order they are sent: the senders
// take turns.
std::vector<ProbeResponder::Datagram> MadeUpDevices(int senders, int devices) {
  constexpr int kPerDatagram = 20;
  std::vector<ProbeResponder::Datagram> flood;
  for (int first = 0; first < devices; first += kPerDatagram) {
    for (int sender = 0; sender < senders; ++sender) {
      std::vector<MatchText> matches;
      for (int i = first; i < first + kPerDatagram && i < devices; ++i) {
        const int n = sender * devices + i;
        matches.push_back({QStringLiteral("urn:uuid:flood-%1").arg(n),
                           QStringLiteral("http://127.%1.%2.%3:1/onvif/device_service")
                               .arg(1 + n / 62500)
                               .arg(n / 250 % 250)
                               .arg(n % 250 + 1),
                           {}});
      }
      flood.push_back({Loopback(50 + sender), ProbeMatches(matches)});
    }
  }
  return flood;
}

// Sends the datagrams a few at a time once the first probe came, so that the
// search's socket can take them; `sent` counts them.
class PacedAnswers {
 public:
  PacedAnswers(quint16 port, std::vector<ProbeResponder::Datagram> datagrams)
      : datagrams_(std::move(datagrams)), responder_(port, [this](const QByteArray&) {
          if (!pace_.isActive() && sent_ == 0) pace_.start(1);
          return std::vector<ProbeResponder::Datagram>();
        }) {
    QObject::connect(&pace_, &QTimer::timeout, [this] {
      std::vector<ProbeResponder::Datagram> batch;
      for (int i = 0; i < 4 && sent_ < datagrams_.size(); ++i) batch.push_back(datagrams_[sent_++]);
      responder_.Send(batch);
      if (sent_ == datagrams_.size()) pace_.stop();
    });
  }
  bool AllSent() const { return sent_ == datagrams_.size(); }
  void Restart() { sent_ = 0; }

 private:
  std::vector<ProbeResponder::Datagram> datagrams_;
  size_t sent_ = 0;
  QTimer pace_;
  ProbeResponder responder_;
};

// One sender answering for 10,000 made-up devices keeps kMaxDevicesPerSource
// of them; the devices that answer from their own addresses in the middle of
// the flood are all listed.
TEST_F(ProbeAnswersTest, AFloodFromOneSenderDoesNotHideTheOtherDevices) {
  std::vector<ProbeResponder::Datagram> answers = MadeUpDevices(1, 10000);
  for (int i = 0; i < 16; ++i) {
    const auto at = answers.begin() + static_cast<long>((answers.size() * (i + 1)) / 17);
    answers.insert(at, {Loopback(100 + i), ProbeMatches({Device(QStringLiteral("urn:uuid:real-%1").arg(i), 100 + i)})});
  }
  PacedAnswers paced(settings_.Port(), std::move(answers));
  CFindroCtrl control;
  control.StartSearch();
  ASSERT_TRUE(WaitFor(
      [&] { return paced.AllSent() && control.GetDeviceCount() >= findro::LanSearch::kMaxDevicesPerSource + 16; },
      kWaitMs * 2))
      << control.GetDeviceCount() << " listed";
  WaitFor([] { return false; }, 500);  // whatever is still on its way
  const std::vector<FindroDeviceInfo> listed = ListedDevices(control);
  EXPECT_EQ(listed.size(), static_cast<size_t>(findro::LanSearch::kMaxDevicesPerSource + 16));
  for (int i = 0; i < 16; ++i) {
    EXPECT_NE(FindListed(listed, "urn:uuid:real-" + std::to_string(i)), nullptr) << "real device " << i;
  }
}

TEST_F(ProbeAnswersTest, AFloodOfAddressesStopsAtTheLimitAndTheSearchStopsWhenAsked) {
  // 20 senders of 500 made-up devices each: more than a search keeps in all.
  PacedAnswers paced(settings_.Port(), MadeUpDevices(20, 500));
  CFindroCtrl control;
  control.StartSearch();
  ASSERT_TRUE(
      WaitFor([&] { return control.GetDeviceCount() >= CFindroCtrl::kMaxDevices && paced.AllSent(); }, kWaitMs * 2))
      << control.GetDeviceCount() << " listed";
  EXPECT_EQ(control.GetDeviceCount(), CFindroCtrl::kMaxDevices);
  control.StopSearch();
  const LONG stopped = control.GetDeviceCount();
  // Asked to stop in the middle of a flood: it stops, and starts afresh when asked.
  paced.Restart();
  control.StartSearch();
  ASSERT_TRUE(WaitFor([&] { return control.GetDeviceCount() > 0; }, kWaitMs));
  control.StopSearch();
  const LONG atStop = control.GetDeviceCount();
  EXPECT_LE(atStop, CFindroCtrl::kMaxDevices);
  EXPECT_EQ(stopped, CFindroCtrl::kMaxDevices);
  ASSERT_TRUE(WaitFor([&] { return paced.AllSent(); }, kWaitMs * 2));
  EXPECT_EQ(control.GetDeviceCount(), atStop);  // nothing is listed after the stop
}

}  // namespace
