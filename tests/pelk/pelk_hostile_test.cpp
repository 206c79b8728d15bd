// Hostile and broken peers (tests/peers/pelk_peer.py) against a relay server:
// each is refused or dropped with a log line, the server keeps serving its
// other peers, and nothing is left behind. Peers of other machines come from
// other loopback addresses (127.0.0.2 ...).
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sstream>
#include <mutex>
#include <thread>

#include "common/wait_for.h"
#include "pelk/pelk_server.h"
#include "pelk_test_support.h"

namespace {

// The library's warnings, kept while a test runs.
class LogCapture {
 public:
  LogCapture() {
    Instance() = this;
    previous_ = qInstallMessageHandler(&LogCapture::Handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    Instance() = nullptr;
  }
  int Count(const char* part) {
    std::lock_guard<std::mutex> lock(mutex_);
    int count = 0;
    for (const std::string& line : lines_) count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
  }

 private:
  static LogCapture*& Instance() {
    static LogCapture* instance = nullptr;
    return instance;
  }
  static void Handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (LogCapture* capture = Instance()) {
      if (context.category && std::string(context.category) == "vemo.pelk") {
        std::lock_guard<std::mutex> lock(capture->mutex_);
        capture->lines_.push_back(text.toStdString());
      }
    }
  }
  QtMessageHandler previous_ = nullptr;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class Peer {
 public:
  Peer(int port, const QString& mode, const QStringList& extra = {}) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral(VEMO_TEST_PEERS_DIR "/pelk_peer.py"), QString::number(port), mode} + extra);
    process_.waitForStarted(10000);
  }
  ~Peer() { Kill(); }
  void Kill() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  // Waits (running the event loop, which answers the user checks) for an
  // output line that starts with `prefix`.
  bool Expect(const std::string& prefix, int limitMs = 15000, std::string* line = nullptr) {
    return WaitFor(
        [&] {
          while (process_.canReadLine()) {
            const std::string got = process_.readLine().trimmed().toStdString();
            if (got.rfind(prefix, 0) == 0) {
              if (line) *line = got;
              return true;
            }
          }
          return false;
        },
        limitMs);
  }

 private:
  QProcess process_;
};

// Answers device-list requests with an empty list and live video requests
// with a video that a pushing thread feeds.
void ServeLists(EnginePair& pair) {
  pair.sinkB->handler = [&pair](const PostedMessage& m) {
    if (m.msg != WM_RELAY_GET_DEVICE_LIST) return false;
    pair.b->server().RspDeviceList(PELK_STATUS_ANSWER, static_cast<DWORD>(m.lParam), nullptr, 0);
    return true;
  };
}

}  // namespace

TEST(PelkHostileTest, BadFramesAreDroppedAndTheServerServesTheOthers) {
  LogCapture log;
  EnginePair pair;
  ServeLists(pair);
  Peer good(pair.port, "login");
  ASSERT_TRUE(good.Expect("LIST 0"));
  struct Case {
    const char* mode;
    const char* logged;
  };
  const Case cases[] = {
      {"oversize", "frame longer than allowed"},
      {"prelogin-big", "frame longer than allowed"},
      {"truncated", "malformed frame"},
  };
  for (const Case& c : cases) {
    const int before = log.Count(c.logged);
    Peer bad(pair.port, c.mode);
    EXPECT_TRUE(bad.Expect("CLOSED")) << c.mode;
    EXPECT_TRUE(WaitFor([&] { return log.Count(c.logged) > before; })) << c.mode;
  }
  // An unknown frame type is skipped: the request after it is served.
  Peer unknown(pair.port, "unknown");
  ASSERT_TRUE(unknown.Expect("SENT"));
  EXPECT_TRUE(WaitFor([&] { return log.Count("unknown type") == 1; }));
  EXPECT_TRUE(WaitFor([&] { return pair.b->server().LoggedInPeers() == 2; }));
  // The well-behaved peer is still logged in and served.
  Peer second(pair.port, "login");
  EXPECT_TRUE(second.Expect("LIST 0"));
}

TEST(PelkHostileTest, ALoginThatNeverCompletesIsDropped) {
  LogCapture log;
  EnginePair pair;
  Peer silent(pair.port, "silent");
  EXPECT_TRUE(silent.Expect("CLOSED"));
  EXPECT_EQ(log.Count("did not complete its login"), 1);
  EXPECT_TRUE(WaitFor([&] { return pair.b->LiveLinks() == 0; }));
}

TEST(PelkHostileTest, WrongPasswordsAndTooManyUsersAreRefused) {
  LogCapture log;
  EnginePair pair(4, 1);
  Peer wrong(pair.port, "login", {"--password", "00000000000000000000000000000000"});
  EXPECT_TRUE(wrong.Expect("STATUS 1"));
  EXPECT_TRUE(wrong.Expect("CLOSED"));
  Peer first(pair.port, "login");
  ServeLists(pair);
  ASSERT_TRUE(first.Expect("LIST 0"));
  Peer second(pair.port, "login");
  EXPECT_TRUE(second.Expect("STATUS 2"));
  EXPECT_EQ(log.Count("too many users"), 1);
  EXPECT_EQ(log.Count("user name or password"), 1);
}

TEST(PelkHostileTest, FiftyConnectionsOpenedAndDroppedLeaveNoThreadOrDescriptor) {
  EnginePair pair;
  // Every connection a peer made has been taken by the server and has ended.
  // (The peer is done before the server has taken its last connections from
  // the backlog: no live link alone does not say that.)
  const size_t taken = pair.b->server().TakenConnections();
  auto allEnded = [&](size_t made) {
    return pair.b->server().TakenConnections() == taken + made && pair.b->LiveLinks() == 0;
  };
  {
    // A first run: the process and Qt set up what they keep.
    Peer warmUp(pair.port, "flood", {"--count", "2"});
    ASSERT_TRUE(warmUp.Expect("DONE"));
  }
  ASSERT_TRUE(WaitFor([&] { return allEnded(2); }));
  const int threads = ThreadCount();
  const int descriptors = DescriptorCount();
  {
    Peer flood(pair.port, "flood", {"--count", "50"});
    ASSERT_TRUE(flood.Expect("DONE"));
  }
  EXPECT_TRUE(WaitFor([&] { return allEnded(52); }));
  EXPECT_TRUE(WaitFor([&] { return ThreadCount() == threads && DescriptorCount() == descriptors; }))
      << ThreadCount() << " threads (" << threads << " before), " << DescriptorCount() << " descriptors ("
      << descriptors << " before)";
  // Still serving.
  EXPECT_NE(pair.Login(), 0);
}

// Two peers watch one camera, one of them reads nothing: it is dropped, the
// other is fed all along (each has its own queue), and the video goes on.
TEST(PelkHostileTest, APeerThatReadsNothingIsDroppedWhileTheOthersGoOn) {
  LogCapture log;
  EnginePair pair;
  const std::vector<BYTE> block = [] {
    std::vector<BYTE> b(PELK_VIDEO_PARAM_SIZE, 0);
    std::memcpy(b.data(), "H264", 4);
    return b;
  }();
  const char kKey[] = "00-00-00-00-00-00:10.0.0.1";
  std::atomic<DWORD> handle{0};
  std::atomic<int> requests{0};
  pair.sinkB->handler = [&](const PostedMessage& m) {
    if (m.msg != WM_RELAY_VIDEO_REQUEST) return false;
    ++requests;
    const auto* request = reinterpret_cast<const RelayRequestRecord*>(m.wParam);
    handle = pair.b->server().RspDeviceVideo(0, request->szDevKey, request->dwStream, request->dwChannel, 0,
                                             static_cast<DWORD>(m.lParam), block.data(), nullptr);
    pair.sinkB->GiveBack(reinterpret_cast<void*>(m.wParam));
    return true;
  };
  Peer stuck(pair.port, "noread", {"--key", kKey});
  ASSERT_TRUE(stuck.Expect("ASKED"));
  ASSERT_TRUE(WaitFor([&] { return handle != 0; }));
  Peer viewer(pair.port, "video", {"--key", kKey});
  ASSERT_TRUE(WaitFor([&] { return pair.b->server().VideoViewers() == 2; }));
  std::atomic<bool> stop{false};
  std::thread pump([&] {
    const std::vector<BYTE> frame(64 * 1024, 0x55);
    RelayFrameInfo info;
    int n = 0;
    while (!stop) {
      info.dwKeyFlag = n++ % 10 == 0;
      pair.b->server().ReportAVData(handle, kKey, 1, 0, 0, frame.data(), static_cast<LONG>(frame.size()), &info);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  EXPECT_TRUE(WaitFor([&] { return log.Count("read nothing") == 1; }, 20000));
  EXPECT_TRUE(WaitFor([&] { return pair.b->server().VideoViewers() == 1; }));
  std::string line;
  ASSERT_TRUE(viewer.Expect("FRAMES", 15000, &line));
  const int before = std::stoi(line.substr(7));
  EXPECT_TRUE(viewer.Expect("FRAMES", 15000, &line));  // still fed after the other was dropped
  EXPECT_GT(std::stoi(line.substr(7)), before);
  stop = true;
  pump.join();
  EXPECT_EQ(pair.b->server().LoggedInPeers(), 1u);
  EXPECT_EQ(requests, 1) << "one pull for both";
  EXPECT_EQ(pair.sinkB->Count(WM_RELAY_VIDEO_CLOSE), 0u) << "the video goes on for the other";
}

TEST(PelkHostileTest, APeerThatSpeaksNoTlsIsDropped) {
  LogCapture log;
  EnginePair pair;
  Peer plain(pair.port, "plain");
  EXPECT_TRUE(plain.Expect("CLOSED"));
  EXPECT_TRUE(WaitFor([&] { return log.Count("does not speak TLS") == 1; }));
  EXPECT_EQ(pair.sinkB->checks, 0);
  EXPECT_TRUE(WaitFor([&] { return pair.b->LiveLinks() == 0; }));
  EXPECT_NE(pair.Login(), 0);
}

// Slow logins that trickle a byte every 0.4 s and a burst of idle
// connections, from two other addresses, each dropped one opened anew, hold no
// more than their share of the logins in progress: a real peer still logs in.
// A connection past its address's share is told so.
TEST(PelkHostileTest, ASlowLorisFloodAndABurstOfIdleConnectionsNeverKeepARealPeerOut) {
  pelk::EngineOptions options = FastOptions();
  options.timing.loginMs = 10000;
  options.timing.deadAfterMs = 30000;
  options.maxPendingLogins = 16;
  options.maxPendingPerAddress = 8;
  EnginePair pair(16, 8, options);
  constexpr uint32_t kSlow = 0x7F000002;  // 127.0.0.2
  constexpr uint32_t kIdle = 0x7F000003;  // 127.0.0.3
  pelk::Server& server = pair.b->server();
  Peer slow(pair.port, "slowloris", {"--count", "64", "--source", "127.0.0.2"});
  ASSERT_TRUE(slow.Expect("BUSY 5", 30000)) << "connections past the address's share are told WELCOME 5";
  ASSERT_TRUE(WaitFor([&] { return server.PendingLoginsFrom(kSlow) == 8; }, 30000));
  Peer idle(pair.port, "idle", {"--count", "500", "--source", "127.0.0.3"});
  ASSERT_TRUE(idle.Expect("OPEN", 60000));
  ASSERT_TRUE(WaitFor([&] { return server.PendingLoginsFrom(kIdle) == 8; }, 30000));
  EXPECT_LE(server.PendingLogins(), 16u);
  // Every slot in all is held now: the real peer's connection takes the oldest
  // of an address that holds the most.
  const auto start = std::chrono::steady_clock::now();
  const LONG login = pair.Login();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_NE(login, 0);
  RecordProperty("real_login_ms", static_cast<int>(took.count()));
  std::printf("the real peer logged in after %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_LE(server.PendingLoginsFrom(kSlow), 8u);
  EXPECT_LE(server.PendingLoginsFrom(kIdle), 8u);
  EXPECT_EQ(server.LoggedInPeers(), 1u);
}

// Wrong passwords from one address are answered ever more slowly and then
// locked out (the right password too, from there); the real user logs in
// from another address meanwhile. (The default policy: LoginThrottleTest.)
TEST(PelkHostileTest, WrongPasswordsFromOneAddressAreSlowedAndLockedOutWhileTheRealUserLogsIn) {
  LogCapture log;
  pelk::EngineOptions options = FastOptions();
  options.timing.loginMs = 10000;
  options.throttle.freeFailures = 3;
  options.throttle.firstDelayMs = 100;
  options.throttle.longestDelayMs = 400;
  options.throttle.lockoutFailures = 8;
  options.throttle.lockoutMs = 60000;
  EnginePair pair(16, 8, options);
  Peer guesser(pair.port, "guess", {"--count", "12", "--parallel", "4", "--source", "127.0.0.2"});
  std::vector<double> times;
  std::string line;
  while (times.size() < 12 && guesser.Expect("ANSWER", 30000, &line)) {
    std::istringstream words(line);
    std::string word, status;
    int index = 0;
    double at = 0;
    words >> word >> index >> status >> at;
    EXPECT_EQ(status, "1") << line;
    times.push_back(at);
    // The real user, from another address, while the guesses go on.
    if (times.size() == 6) {
      EXPECT_NE(pair.Login(), 0);
    }
  }
  ASSERT_EQ(times.size(), 12u);
  std::sort(times.begin(), times.end());
  // One answer after another, each at least its delay after the one before:
  // three free, then 100, 200, 400 ms, then 400 ms each (locked out after 8).
  double least = 0;
  for (int failures = 1; failures < 12; ++failures) {
    least += std::chrono::duration<double>(pelk::LoginThrottle(options.throttle).Delay(failures)).count();
  }
  EXPECT_GE(times.back() - times.front(), least * 0.9) << ::testing::PrintToString(times);
  EXPECT_EQ(log.Count("locked out for 60 s after 8 failed logins"), 1);
  // Locked out: from that address even the right password is refused.
  Peer right(pair.port, "login", {"--source", "127.0.0.2"});
  EXPECT_TRUE(right.Expect("STATUS 1"));
  EXPECT_NE(pair.Login(), 0);
}
