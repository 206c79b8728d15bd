// Reconnection of a device that fails the same way again: the pause grows from
// the first to the longest and goes back to the first only after a good
// answer; each change is logged once, and the program is not told online and
// offline again for every attempt; a device that flaps is told every outage.
#include <QLoggingCategory>
#include <algorithm>
#include <mutex>
#include <regex>

#include "gimbro_fixture.h"
#include "maker/gimbro/gimbro_link.h"
#include "maker/gimbro/reconnect_pause.h"

namespace {

std::mutex g_linesMutex;
std::vector<std::string> g_lines;

void CaptureLine(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (context.category == nullptr || std::string(context.category) != "vemo.gimbro") return;
  std::lock_guard<std::mutex> lock(g_linesMutex);
  g_lines.push_back(message.toStdString());
}

// The control's log lines while it lives.
class GimbroLogCapture {
 public:
  GimbroLogCapture() {
    {
      std::lock_guard<std::mutex> lock(g_linesMutex);
      g_lines.clear();
    }
    QLoggingCategory::setFilterRules(QStringLiteral("vemo.gimbro*=true"));
    previous_ = qInstallMessageHandler(CaptureLine);
  }
  ~GimbroLogCapture() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(g_linesMutex);
    return g_lines;
  }

 private:
  QtMessageHandler previous_ = nullptr;
};

// The pauses the control announced, in order ("... the next attempt in N ms").
std::vector<int> AnnouncedPauses(const std::vector<std::string>& lines) {
  static const std::regex pause("the next attempt in ([0-9]+) ms");
  std::vector<int> pauses;
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_search(line, match, pause)) pauses.push_back(std::stoi(match[1]));
  }
  return pauses;
}

int LinesWith(const std::vector<std::string>& lines, const std::string& piece) {
  int count = 0;
  for (const std::string& line : lines) count += line.find(piece) != std::string::npos;
  return count;
}

}  // namespace

TEST(ReconnectPause, GrowsWithEveryFailureUntilAGoodAnswer) {
  ReconnectPause pause(1000, 30000);
  const struct {
    const char* failure;
    int pauseMs;
    bool repeated;
    bool longer;
  } steps[] = {
      {"2 protocol error: cut", 1000, false, true},      {"2 protocol error: cut", 2000, true, true},
      {"2 protocol error: cut", 4000, true, true},       {"2 protocol error: cut", 8000, true, true},
      {"2 protocol error: cut", 16000, true, true},      {"2 protocol error: cut", 30000, true, true},
      {"2 protocol error: cut", 30000, true, false},     {"3 cannot connect: refused", 30000, false, false},
      {"3 cannot connect: refused", 30000, true, false},
  };
  int count = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.failure + std::string(" #") + std::to_string(count + 1));
    const ReconnectPause::Failure failure = pause.Failed(step.failure);
    EXPECT_EQ(failure.pauseMs, step.pauseMs);
    EXPECT_EQ(failure.repeated, step.repeated);
    EXPECT_EQ(failure.longer, step.longer);
    EXPECT_EQ(failure.count, ++count);
  }
  EXPECT_EQ(pause.Answered(), count);
  const ReconnectPause::Failure after = pause.Failed("2 protocol error: cut");
  EXPECT_EQ(after.pauseMs, 1000);
  EXPECT_FALSE(after.repeated);  // news again after a good answer
  EXPECT_EQ(pause.Answered(), 1);
  EXPECT_EQ(pause.Answered(), 0);
  EXPECT_EQ(pause.Longest(), 30000);
  EXPECT_EQ(pause.Failed("4 login refused").pauseMs, 30000);
}

// A device answers the program's request with a frame the wire cannot carry
// (or cuts it in the middle), right after every login, 20 times over.
TEST_F(GimbroTest, ADeviceThatFailsTheSameWayAgainWaitsLongerEachTimeAndIsLoggedOncePerChange) {
  // Keep-alive answers would count as good answers: none during this test.
  GimbroTimingsForNewLinks().echoIntervalMs = 600000;
  GimbroTimingsForNewLinks().idleTimeoutMs = 1200000;
  for (const char* bad : {"huge", "cut"}) {
    SCOPED_TRACE(bad);
    sink.events.clear();
    GimbroLogCapture log;
    FakeDeviceProcess device;
    const LONG id = AddOnline(device);
    ASSERT_EQ(device.Command(std::string("auxbad 1012 ") + bad), "OK");
    constexpr int kCuts = 20;
    for (int cut = 0; cut < kCuts; ++cut) {
      // Each time on a new connection (the last one may close only after the
      // device recorded it closed): as the program asks each device that logs
      // in for its version.
      ASSERT_EQ(device.Take("LOGIN"), "LOGIN admin ok") << cut;
      ASSERT_TRUE(WaitFor([&] {
        return ctrl->WriteAUXStringEx(id, "SYSTEM_CONTROL_MESSAGE", 1012, 0, "") == GIMBRO_OK;
      })) << cut;
      ASSERT_FALSE(device.Take("CLOSED").empty()) << cut;
    }
    ASSERT_EQ(device.Take("LOGIN"), "LOGIN admin ok");  // logged in again
    Pump(100);

    // Told online, offline at the first failure, online again; the same
    // failure after that is not told again.
    EXPECT_EQ(sink.Count(1, GIMBRO_STATUS_LOGIN_OK), 2u);
    EXPECT_EQ(sink.Count(1, GIMBRO_STATUS_CONNECTION_LOST), 1u);
    const std::vector<std::string> lines = log.Lines();
    const std::vector<int> pauses = AnnouncedPauses(lines);
    const GimbroTimings timings = GimbroTimingsForNewLinks();
    ASSERT_FALSE(pauses.empty());
    EXPECT_EQ(pauses.front(), timings.firstRetryMs);
    EXPECT_EQ(pauses.back(), timings.maxRetryMs);
    for (size_t i = 1; i < pauses.size(); ++i) EXPECT_GT(pauses[i], pauses[i - 1]);
    EXPECT_LE(lines.size(), 8u) << ::testing::PrintToString(lines);
    EXPECT_EQ(LinesWith(lines, "went offline"), 1);

    // A good answer ends it: said once, and the next failure is news again.
    ASSERT_EQ(device.Command("auxbad 1012 -"), "OK");
    const size_t answers = sink.Count(3, 1012);
    ASSERT_TRUE(
        WaitFor([&] { return ctrl->WriteAUXStringEx(id, "SYSTEM_CONTROL_MESSAGE", 1012, 0, "") == GIMBRO_OK; }));
    ASSERT_TRUE(WaitFor([&] { return sink.Count(3, 1012) > answers; }));
    EXPECT_EQ(LinesWith(log.Lines(), "answers again after " + std::to_string(kCuts) + " failed connections"), 1);
    ASSERT_EQ(device.Command(std::string("auxbad 1012 ") + bad), "OK");
    ASSERT_EQ(ctrl->WriteAUXStringEx(id, "SYSTEM_CONTROL_MESSAGE", 1012, 0, ""), GIMBRO_OK);
    EXPECT_TRUE(WaitStatus(GIMBRO_STATUS_CONNECTION_LOST, 2));
    EXPECT_EQ(ctrl->RemoveDevice(id), GIMBRO_OK);
  }
}

// A device that goes away for a moment every little while and is back only
// briefly each time (too briefly for a keep-alive): every outage is told,
// offline and online again, and once it is back the next outage waits the
// first pause again, not the longest it waited before.
TEST_F(GimbroTest, AFlappingDeviceIsToldEveryOutageAndWaitsTheFirstPauseAfterEachReturn) {
  GimbroTimingsForNewLinks().echoIntervalMs = 600000;  // no keep-alive answers in between
  GimbroTimingsForNewLinks().idleTimeoutMs = 1200000;
  GimbroLogCapture log;
  FakeDeviceProcess device;
  AddOnline(device);
  const GimbroTimings timings = GimbroTimingsForNewLinks();
  constexpr int kOutages = 5;
  for (int outage = 1; outage <= kOutages; ++outage) {
    SCOPED_TRACE(outage);
    ASSERT_EQ(device.Command("mode close"), "OK");
    ASSERT_EQ(device.Command("drop"), "OK");
    ASSERT_TRUE(WaitStatus(GIMBRO_STATUS_CONNECTION_LOST, static_cast<size_t>(outage)));
    // Away long enough for the pause to reach the longest.
    const std::string longest = "the next attempt in " + std::to_string(timings.maxRetryMs) + " ms";
    ASSERT_TRUE(WaitFor([&] { return LinesWith(log.Lines(), longest) >= outage; }));
    ASSERT_EQ(device.Command("mode normal"), "OK");
    ASSERT_TRUE(WaitStatus(GIMBRO_STATUS_LOGIN_OK, static_cast<size_t>(outage) + 1));
  }
  EXPECT_EQ(sink.Count(1, GIMBRO_STATUS_CONNECTION_LOST), static_cast<size_t>(kOutages));
  EXPECT_EQ(sink.Count(1, GIMBRO_STATUS_LOGIN_OK), static_cast<size_t>(kOutages) + 1);
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(LinesWith(lines, "went offline"), kOutages);
  // Each outage starts again at the first pause.
  const std::vector<int> pauses = AnnouncedPauses(lines);
  EXPECT_EQ(std::count(pauses.begin(), pauses.end(), timings.firstRetryMs), kOutages)
      << ::testing::PrintToString(pauses);
  EXPECT_EQ(LinesWith(lines, "answers again after"), kOutages);
}

// A device whose connection ends after it has worked for a while, and which
// takes the next connection at once: each end is news, whatever its reason,
// and the next attempt waits the first pause.
TEST_F(GimbroTest, AConnectionThatWorkedForAWhileIsToldWhenItEnds) {
  GimbroTimingsForNewLinks().echoIntervalMs = 600000;  // no keep-alive answers in between
  GimbroTimingsForNewLinks().idleTimeoutMs = 1200000;
  GimbroTimingsForNewLinks().settledMs = 300;
  GimbroLogCapture log;
  FakeDeviceProcess device;
  AddOnline(device);
  constexpr int kEnds = 3;
  for (int end = 1; end <= kEnds; ++end) {
    SCOPED_TRACE(end);
    Pump(500);  // online longer than the settled time
    ASSERT_EQ(device.Command("drop"), "OK");
    ASSERT_TRUE(WaitStatus(GIMBRO_STATUS_CONNECTION_LOST, static_cast<size_t>(end)));
    ASSERT_TRUE(WaitStatus(GIMBRO_STATUS_LOGIN_OK, static_cast<size_t>(end) + 1));
  }
  EXPECT_EQ(sink.Count(1, GIMBRO_STATUS_CONNECTION_LOST), static_cast<size_t>(kEnds));
  const std::vector<int> pauses = AnnouncedPauses(log.Lines());
  const int first = GimbroTimingsForNewLinks().firstRetryMs;
  EXPECT_EQ(std::count(pauses.begin(), pauses.end(), first), kEnds) << ::testing::PrintToString(pauses);
}
