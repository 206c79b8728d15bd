// Hostile and broken peers (tests/peers/pelk_peer.py) against a relay server:
// each is refused or dropped with a log line, the server keeps serving its
// other peers, and nothing is left behind. Peers of other machines come from
// other loopback addresses (127.0.0.2 ...).
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>

#include "common/wait_for.h"
#include "pelk/pelk_client.h"
#include "pelk/pelk_server.h"
#include "pelk_test_support.h"

namespace {

class Peer {
 public:
  Peer(int port, const QString& mode, const QStringList& extra = {}) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(
        QStringLiteral("/usr/bin/python3"),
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
            seen_ += got + "\n";
            if (got.rfind(prefix, 0) == 0) {
              if (line) *line = got;
              return true;
            }
          }
          return false;
        },
        limitMs);
  }
  // Every line the peer wrote so far, for a failure's message.
  const std::string& Seen() const { return seen_; }

 private:
  QProcess process_;
  std::string seen_;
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
  PelkLogCapture log;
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
  PelkLogCapture log;
  EnginePair pair;
  Peer silent(pair.port, "silent");
  EXPECT_TRUE(silent.Expect("CLOSED"));
  EXPECT_EQ(log.Count("did not complete its login"), 1);
  EXPECT_TRUE(WaitFor([&] { return pair.b->LiveLinks() == 0; }));
}

TEST(PelkHostileTest, WrongPasswordsAndTooManyUsersAreRefused) {
  PelkLogCapture log;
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
  PelkLogCapture log;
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
  PelkLogCapture log;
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
  options.admission.maxPending = 16;
  options.admission.maxPendingPerAddress = 8;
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
  PelkLogCapture log;
  pelk::EngineOptions options = FastOptions();
  options.timing.loginMs = 10000;
  options.admission.throttle.freeFailures = 3;
  options.admission.throttle.firstDelayMs = 100;
  options.admission.throttle.longestDelayMs = 400;
  options.admission.throttle.lockoutFailures = 8;
  options.admission.throttle.lockoutMs = 60000;
  // Few pairs kept: junk under made-up names fills the table.
  options.admission.throttle.maxPairs = 40;
  EnginePair pair(16, 8, options);
  Peer guesser(pair.port, "guess", {"--count", "12", "--parallel", "4", "--source", "127.0.0.2"});
  std::vector<double> times;
  std::string line;
  int lockedOut = 0;
  while (times.size() < 12 && guesser.Expect("ANSWER", 30000, &line)) {
    std::istringstream words(line);
    std::string word, status;
    int index = 0;
    double at = 0;
    words >> word >> index >> status >> at;
    // Refused, then (locked out) refused unchecked and told so; attempts under
    // way when the lock came are still checked.
    EXPECT_TRUE(status == "1" || status == "6") << line;
    lockedOut += status == "6" ? 1 : 0;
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
    least += std::chrono::duration<double>(pelk::LoginThrottle(options.admission.throttle).Delay(failures)).count();
  }
  EXPECT_GE(times.back() - times.front(), least * 0.9) << ::testing::PrintToString(times);
  EXPECT_EQ(log.Count("locked out for 60 s after 8 failed logins"), 1);
  EXPECT_GE(lockedOut, 1);
  // Junk failures under made-up names from other addresses, more than the
  // table keeps, erase nothing: the table is full, and a failure that finds
  // no room is kept under its address alone rather than a lock forgotten.
  for (const auto& [from, count] : {std::pair{"127.0.0.3", "40"}, std::pair{"127.0.0.4", "20"}}) {
    Peer junk(pair.port, "guess",
              {"--count", count, "--parallel", "4", "--vary", "1", "--user", "junk", "--source", from});
    EXPECT_TRUE(junk.Expect("DONE", 60000)) << from;
  }
  EXPECT_EQ(pair.b->server().Admissions().Throttle().Pairs(), 40u);
  // Locked out: from that address even the right password is refused, and
  // the peer is told why.
  Peer right(pair.port, "login", {"--source", "127.0.0.2"});
  EXPECT_TRUE(right.Expect("STATUS 6"));
  // The right password needs no room: from a new address it is checked and
  // admitted, the table full or not.
  Peer newcomer(pair.port, "login", {"--source", "127.0.0.5"});
  EXPECT_TRUE(newcomer.Expect("STATUS 0")) << "the right password with the table full";
  EXPECT_EQ(pair.b->server().Admissions().Throttle().Pairs(), 40u);
}

// A user name with a control byte, a NUL above all, is refused at once with
// the right password too: the check, the proof and the throttle read one
// name. Every control byte in the middle and at the end of the name.
TEST(PelkHostileTest, AUserNameWithAControlByteIsRefusedWithoutACheck) {
  PelkLogCapture log;
  // The plain name's login waits for its user check, which this test's event
  // loop answers: a loaded machine may take more than the short time the
  // other tests give a login.
  pelk::EngineOptions options = FastOptions();
  options.timing.loginMs = 10000;
  options.checkTimeoutMs = 10000;
  // Its 66 connections come from one address, faster than the address's
  // connect burst allows on an idle machine; that rule has tests of its own.
  options.admission.connectBurst = 256;
  EnginePair pair(16, 8, options);
  std::string names;
  int count = 0;
  for (int byte = 0; byte < 0x20; ++byte) {
    for (const char* form : {"61646d696e%02x7a7a", "61646d696e%02x"}) {  // admin<b>zz, admin<b>
      char hex[32];
      std::snprintf(hex, sizeof hex, form, byte);
      names += (names.empty() ? "" : ",") + std::string(hex);
      ++count;
    }
  }
  names += ",61646d696e7f";  // admin DEL
  ++count;
  Peer peer(pair.port, "names", {"--names", QString::fromStdString(names), "--source", "127.0.0.2"});
  std::string line;
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(peer.Expect("NAME", 15000, &line)) << i;
    EXPECT_EQ(line.substr(line.rfind(' ') + 1), "1") << line;
  }
  EXPECT_EQ(pair.sinkB->checks, 0) << "no name with a control byte reaches the user check";
  EXPECT_EQ(pair.b->server().LoggedInPeers(), 0u);
  EXPECT_EQ(log.Count("a control byte in the user name"), count);
  // The plain name logs in.
  Peer plain(pair.port, "names", {"--names", "61646d696e", "--source", "127.0.0.2"});
  EXPECT_TRUE(plain.Expect("NAME 61646d696e 0")) << plain.Seen();
}

// Churn from 100 and 200 addresses, about 470 new connections a second, each
// sending half a TLS hello: every slot for logins in progress is taken, and a
// real peer below or above all of the attackers' addresses logs in, three
// times each.
TEST(PelkHostileTest, ChurnFromManyAddressesNeverKeepsARealPeerOut) {
  struct Case {
    int addresses;
    const char* realPeer;
  };
  const Case cases[] = {{100, "127.0.1.1"}, {100, "127.0.3.1"}, {200, "127.0.1.1"}, {200, "127.0.3.1"}};
  pelk::EngineOptions options = FastOptions();
  options.timing.loginMs = 10000;
  for (const Case& c : cases) {
    EnginePair pair(16, 8, options);
    ServeLists(pair);
    Peer churn(pair.port, "churn",
               {"--rate", "470", "--addresses", QString::number(c.addresses), "--source", "127.0.2.1", "--hold", "1"});
    ASSERT_TRUE(churn.Expect("CHURNING", 30000)) << c.addresses;
    ASSERT_TRUE(WaitFor([&] { return pair.b->server().PendingLogins() == 64; }, 30000))
        << c.addresses << ": every slot is taken";
    for (int attempt = 0; attempt < 3; ++attempt) {
      Peer real(pair.port, "login", {"--source", c.realPeer});
      std::string took;
      ASSERT_TRUE(real.Expect("STATUS 0", 15000)) << c.addresses << " addresses, peer at " << c.realPeer;
      ASSERT_TRUE(real.Expect("TOOK", 5000, &took));
      std::printf("%d churning addresses, the real peer at %s logged in after %s s\n", c.addresses, c.realPeer,
                  took.substr(5).c_str());
      EXPECT_TRUE(real.Expect("LIST 0"));
    }
  }
}

// A real peer logged in 5 times, then 64 addresses of its /24 each hold a
// connection that sent a whole TLS client hello and nothing more (a new one
// the moment the server drops one): the peer logs in while every slot is
// taken, twice, its good logins counting for nothing against it.
TEST(PelkHostileTest, HeldHandshakesFromItsNetworkNeverSendAwayAPeerThatLoggedInBefore) {
  pelk::EngineOptions options = FastOptions();
  options.timing.loginMs = 10000;
  options.timing.deadAfterMs = 30000;
  EnginePair pair(16, 8, options);
  ServeLists(pair);
  pelk::Server& server = pair.b->server();
  for (int i = 0; i < 5; ++i) {
    Peer before(pair.port, "login", {"--source", "127.0.4.1"});
    ASSERT_TRUE(before.Expect("LIST 0")) << i;
  }
  Peer flood(pair.port, "held", {"--addresses", "64", "--source", "127.0.4.2"});
  ASSERT_TRUE(flood.Expect("HELD", 30000));
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_TRUE(WaitFor([&] { return server.PendingLogins() == 64; }, 30000)) << attempt << ": every slot is taken";
    Peer real(pair.port, "login", {"--source", "127.0.4.1"});
    std::string status;
    ASSERT_TRUE(real.Expect("STATUS", 15000, &status)) << attempt;
    ASSERT_EQ(status, "STATUS 0") << attempt;
    EXPECT_TRUE(real.Expect("LIST 0")) << attempt;
  }
}

// 1,000 TLS hellos a second from one address: past the address's rate they
// are closed before any TLS work, and a real peer from another address logs
// in meanwhile.
TEST(PelkHostileTest, AHandshakeFloodFromOneAddressIsClosedBeforeTlsWhileARealPeerLogsIn) {
  PelkLogCapture log;
  EnginePair pair;
  Peer flood(pair.port, "hellos", {"--rate", "1000", "--source", "127.0.0.2", "--hold", "0.2"});
  ASSERT_TRUE(flood.Expect("SENT", 15000));
  ASSERT_TRUE(flood.Expect("SENT", 15000));
  // Said once a second for each reason: connections past the address's share
  // of logins in progress (slow handshakes on a loaded machine) do not hide
  // those closed before any TLS.
  EXPECT_GT(log.Count("opens connections too fast"), 0);
  const int links = pair.b->LiveLinks();
  EXPECT_LT(links, 200) << "connections with a TLS handshake of their own";
  EXPECT_NE(pair.Login(), 0);
  EXPECT_LE(pair.b->server().PendingLoginsFrom(0x7F000002), 8u);
}
