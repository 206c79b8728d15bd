// The UDP login against the fake login server, with the thread's clock in the
// test's hands.
#include <gtest/gtest.h>

#include <QByteArray>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "common/wait_for.h"
#include "relay/relay_messages.h"
#include "relay/udp/udp_login.h"
#include "relay/udp/udp_login_retry.h"
#include "relay/udp/udp_packet.h"
#include "tests/live/message_window.h"
#include "udp_login_server_process.h"

namespace {

// Wraps raw packet bytes so expectations compare and print as QByteArray.
QByteArray Bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Adjacent literals join into one string, so each literal passed to Hex reads as one packet field.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(UdpPacket, LoginAndKeepAliveBytes) {
  // The expected bytes are a 16-byte header followed by the name and the digest text, each in a
  // 32-byte zero-padded field.
  const udplogin::LoginPacket login = udplogin::BuildLoginPacket("alice", "E10ADC3949BA59ABBE56E057F20F883E");
  EXPECT_EQ(Bytes(login.data(), login.size()), Hex("726e7671"
                                                   "40000000"
                                                   "1000"
                                                   "0500"
                                                   "00000000"
                                                   "616c696365000000000000000000000000000000000000000000000000000000"
                                                   "4531304144433339343942413539414242453536453035374632304638383345"));

  // A 40-character name sends its first 32 bytes, without a terminator.
  const std::string longName(32, 'n');
  // A null digest leaves the second 32-byte field all zeros.
  const udplogin::LoginPacket cut = udplogin::BuildLoginPacket((longName + "XXXXXXXX").c_str(), nullptr);
  EXPECT_EQ(Bytes(cut.data() + 16, 32), QByteArray(longName.c_str()));
  EXPECT_EQ(Bytes(cut.data() + 48, 32), QByteArray(32, '\0'));

  // The two session words follow the same 16-byte header little-endian, so 0x11223344 goes out as
  // 44 33 22 11.
  const udplogin::KeepAlivePacket keepAlive = udplogin::BuildKeepAlivePacket(0x11223344, 0x55667788);
  EXPECT_EQ(Bytes(keepAlive.data(), keepAlive.size()), Hex("726e7671"
                                                           "08000000"
                                                           "1000"
                                                           "0900"
                                                           "00000000"
                                                           "44332211"
                                                           "88776655"));
}

TEST(UdpPacket, ReceivedDatagramsByCommandAndLength) {
  // Puts the command little-endian at bytes 10 and 11. From 32 bytes on, it also sets a result at
  // 16 and session words at 24 and 28.
  auto packet = [](uint16_t command, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    if (size >= 12) {
      bytes[10] = static_cast<uint8_t>(command);
      bytes[11] = static_cast<uint8_t>(command >> 8);
    }
    if (size >= 32) {
      bytes[16] = 9;                                                           // result
      bytes[24] = 0x44, bytes[25] = 0x33, bytes[26] = 0x22, bytes[27] = 0x11;  // session 1
      bytes[28] = 0x88;                                                        // session 2
    }
    return bytes;
  };
  struct Case {
    uint16_t command;
    size_t size;
    udplogin::Datagram::Kind kind;
  };
  using D = udplogin::Datagram;
  // Each known command has a minimum length: 1232 for 2, 160 for 6 and 16 for 10. Longer datagrams
  // still count, while shorter ones, command 9 and unknown commands are ignored.
  for (const Case& c :
       {Case{2, 1231, D::kIgnored}, Case{2, 1232, D::kNotice}, Case{2, 1500, D::kNotice}, Case{6, 159, D::kIgnored},
        Case{6, 160, D::kLoginAnswer}, Case{10, 16, D::kKeepAliveAnswer}, Case{10, 15, D::kIgnored},
        Case{9, 24, D::kIgnored}, Case{0xFFFF, 1500, D::kIgnored}, Case{2, 0, D::kIgnored}}) {
    const std::vector<uint8_t> bytes = packet(c.command, c.size);
    EXPECT_EQ(udplogin::ReadDatagram(bytes.data(), bytes.size()).kind, c.kind) << c.command << " / " << c.size;
  }
  const std::vector<uint8_t> answer = packet(6, 160);
  // The result is read from byte 16 and the session words little-endian from 24 and 28.
  const D read = udplogin::ReadDatagram(answer.data(), answer.size());
  EXPECT_EQ(read.result, 9u);
  EXPECT_EQ(read.session1, 0x11223344u);
  EXPECT_EQ(read.session2, 0x88u);
  EXPECT_EQ(udplogin::ReadDatagram(nullptr, 100).kind, D::kIgnored);
}

// A login thread on a clock the test moves, reporting to a window.
class UdpLoginTest : public testing::Test {
 protected:
  void Start(int port, const char* host = "127.0.0.1") {
    // The tick source is installed before Start, so the thread's times come from now_ rather than
    // the real tick count.
    login_ = std::make_unique<CUdpLogin>("alice", "E10ADC3949BA59ABBE56E057F20F883E", host, port);
    login_->SetNotifyWnd(window_.GetSafeHwnd());
    login_->SetTickSource([this] { return static_cast<DWORD>(now_.load()); });
    ASSERT_TRUE(login_->Start());
  }
  std::vector<WPARAM> Statuses() const {
    std::vector<WPARAM> statuses;
    for (const ReceivedMessage& m : window_.received) {
      if (m.msg == WM_UDP_LOGIN_STATUS) statuses.push_back(m.wParam);
    }
    return statuses;
  }
  bool Running() {
    DWORD code = 0;
    // Counts as running only when the exit code can be read and is STILL_ACTIVE; after Stop,
    // GetExitCode fails.
    return login_->GetExitCode(&code) && code == STILL_ACTIVE;
  }
  // Moves the clock and lets the thread see it.
  void At(uint32_t ms) {
    now_ = ms;
    // Then waits 150 ms of real time so the thread can act on the new time.
    DeliverFor(150);
  }
  static void DeliverFor(int ms) {
    // The condition never holds, so this always waits the full ms.
    WaitFor([] { return false; }, ms);
  }

  // Atomic because the login thread reads it through the tick source while the test writes it.
  std::atomic<uint32_t> now_{1000};
  MessageWindow window_;
  std::unique_ptr<CUdpLogin> login_;
};

TEST_F(UdpLoginTest, SilentServerEndsTheSessionWithStatus6AfterTwoKeepAlives) {
  UdpLoginServerProcess server("silent");
  ASSERT_GT(server.Port(), 0);
  now_ = 0xFFFFF000u;  // the tick counter wraps during the session
  Start(server.Port());
  ASSERT_EQ(server.WaitReceived(1).size(), 1u);
  const udplogin::LoginPacket login = udplogin::BuildLoginPacket("alice", "E10ADC3949BA59ABBE56E057F20F883E");
  EXPECT_EQ(server.Received()[0], Bytes(login.data(), login.size()));

  // The sums wrap in uint32_t. 0xFFFFF000 lies 4096 ms before the wrap, so the 7000 ms mark falls
  // at tick 2904.
  At(0xFFFFF000u + 6999);
  EXPECT_EQ(server.Received().size(), 1u) << "no keep-alive before 7 s";
  At(0xFFFFF000u + 7000);
  ASSERT_EQ(server.WaitReceived(2).size(), 2u);
  EXPECT_EQ(server.Received()[1], Hex("726e7671080000001000090000000000"
                                      "0000000000000000"))
      << "session words stay 0 without a login answer";
  // The second keep-alive goes at 14000. With nothing ever answered, status 6 comes at 15000 after
  // the login.
  At(0xFFFFF000u + 14000);
  ASSERT_EQ(server.WaitReceived(3).size(), 3u);
  At(0xFFFFF000u + 14999);
  EXPECT_TRUE(Statuses().empty());
  EXPECT_TRUE(Running());
  now_ = 0xFFFFF000u + 15000;
  ASSERT_TRUE(WaitFor([&] { return !Statuses().empty(); }));
  EXPECT_EQ(Statuses(), std::vector<WPARAM>{6});
  EXPECT_TRUE(WaitFor([&] { return !Running(); })) << "the thread ends after status 6";
  // No further keep-alive is sent once status 6 has been posted.
  EXPECT_EQ(server.Received().size(), 3u);
  EXPECT_FALSE(login_->IsLoggedIn());
}

TEST_F(UdpLoginTest, AcceptedLoginSendsTheSessionWordsAndAnswersKeepItAlive) {
  UdpLoginServerProcess server("accept");
  ASSERT_GT(server.Port(), 0);
  Start(server.Port());
  ASSERT_EQ(server.WaitReceived(1).size(), 1u);
  // The accept answer supplies the session words that the next keep-alive must echo.
  ASSERT_TRUE(WaitFor([&] { return login_->IsLoggedIn(); }));
  At(8000);
  ASSERT_EQ(server.WaitReceived(2).size(), 2u);
  EXPECT_EQ(server.Received()[1], Hex("726e7671080000001000090000000000"
                                      "4433221188776655"));
  // The notice goes out behind the keep-alive answer: once it arrived, the
  // answer was taken at 8000.
  ASSERT_EQ(server.Command("notice 7 100001001 x"), "OK");
  ASSERT_TRUE(WaitFor([&] { return window_.received.size() == 1; }));
  // With answers off, keep-alives go unanswered, so the 15 s limit now runs from the answer taken
  // at 8000.
  ASSERT_EQ(server.Command("answers off"), "OK");
  At(22999);  // 22 s after the login, 14999 ms after the answer
  EXPECT_TRUE(Statuses().empty());
  EXPECT_TRUE(Running());
  now_ = 23000;
  ASSERT_TRUE(WaitFor([&] { return !Statuses().empty(); }));
  EXPECT_EQ(Statuses(), std::vector<WPARAM>{6});
}

TEST_F(UdpLoginTest, RefusedLoginPostsStatus7AndTheSessionGoesOn) {
  UdpLoginServerProcess server("refuse");
  ASSERT_GT(server.Port(), 0);
  Start(server.Port());
  // A refused login posts 7 once. Unlike status 6 or 2, it leaves the thread running until Stop.
  ASSERT_TRUE(WaitFor([&] { return !Statuses().empty(); }));
  EXPECT_EQ(Statuses(), std::vector<WPARAM>{7});
  DeliverFor(100);
  EXPECT_TRUE(Running());
  EXPECT_FALSE(login_->IsLoggedIn());
  login_->Stop();
  // Stop adds no status of its own.
  EXPECT_EQ(Statuses().size(), 1u);
}

TEST_F(UdpLoginTest, ShortLoginAnswerIsIgnored) {
  UdpLoginServerProcess server("short");
  ASSERT_GT(server.Port(), 0);
  Start(server.Port());
  ASSERT_EQ(server.WaitReceived(1).size(), 1u);
  // The short answer is under the 160 bytes a login answer needs, so it is dropped and the
  // keep-alive still carries zero session words.
  DeliverFor(150);
  At(8000);
  ASSERT_EQ(server.WaitReceived(2).size(), 2u);
  EXPECT_EQ(server.Received()[1], Hex("726e7671080000001000090000000000"
                                      "0000000000000000"));
  EXPECT_FALSE(login_->IsLoggedIn());
  EXPECT_TRUE(Statuses().empty());
}

// Notices are handed on as 1232-byte copies; what is too short or not a notice is dropped.
TEST_F(UdpLoginTest, NoticesAreCopiedWholeAndBadDatagramsIgnored) {
  UdpLoginServerProcess server("accept");
  ASSERT_GT(server.Port(), 0);
  std::vector<QByteArray> copies;
  // Copies kNoticeSize bytes from lParam whenever a device-list message with wParam 2 is
  // dispatched.
  window_.inspect = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_UDP_DEVICE_LIST && wParam == 2)
      copies.push_back(QByteArray(reinterpret_cast<const char*>(lParam), udplogin::kNoticeSize));
  };
  Start(server.Port());
  ASSERT_EQ(server.WaitReceived(1).size(), 1u);

  auto header = [](int command) {
    // Ten given bytes, then the command byte, then five zeros: a 16-byte header.
    QByteArray h("rnvq\0\0\0\0\x10\0", 10);
    h += static_cast<char>(command);
    h += QByteArray(5, '\0');
    return h;
  };
  // 16 + 1216 = 1232 bytes, exactly one notice.
  const QByteArray notice = header(2) + QByteArray(1216, 'a');
  const QByteArray oversized = header(2) + QByteArray(1484, 'b');  // 1500 bytes
  // None of these may reach the window: a bare marker, 15 bytes, a notice one byte short, a
  // 116-byte login answer, an unknown command and 3000 bytes without the marker.
  for (const QByteArray& bad :
       {QByteArray("rnvq"), QByteArray(15, '\x02'), header(2) + QByteArray(1215, 'c'),
        header(6) + QByteArray(100, '\0'), header(77) + QByteArray(2000, 'd'), QByteArray(3000, '\xff')}) {
    ASSERT_EQ(server.Command("raw " + bad.toHex().toStdString()), "OK");
  }
  ASSERT_EQ(server.Command("raw " + notice.toHex().toStdString()), "OK");
  ASSERT_EQ(server.Command("raw " + oversized.toHex().toStdString()), "OK");
  ASSERT_EQ(server.Command("notice 18446744073709551615 100001004 ip:1.2.3.4\\r\\nptz:1"), "OK");
  ASSERT_TRUE(WaitFor([&] { return copies.size() == 3; }));
  // The extra wait lets any late copy show up before the count is checked again.
  DeliverFor(100);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0], notice);
  EXPECT_EQ(copies[1], oversized.left(1232)) << "a longer notice is cut to 1232 bytes";
  // Bytes 16 to 27 hold the id and the code exactly as the server's notice command built them.
  EXPECT_EQ(copies[2].mid(16, 12), Hex("ffffffffffffffff"
                                       "ece4f505"));
  EXPECT_TRUE(copies[2].mid(28).startsWith("ip:1.2.3.4\r\nptz:1"));
  EXPECT_TRUE(Statuses().empty());
  EXPECT_TRUE(Running());
}

TEST_F(UdpLoginTest, UnresolvableServerPostsStatus2AndEnds) {
  // An empty host cannot be resolved, so no server process is needed.
  Start(6060, "");
  ASSERT_TRUE(WaitFor([&] { return !Statuses().empty(); }));
  EXPECT_EQ(Statuses(), std::vector<WPARAM>{2});
  EXPECT_TRUE(WaitFor([&] { return !Running(); }));
}

TEST_F(UdpLoginTest, StopEndsAtOnceAndPostsNothing) {
  UdpLoginServerProcess server("silent");
  ASSERT_GT(server.Port(), 0);
  Start(server.Port());
  ASSERT_EQ(server.WaitReceived(1).size(), 1u);
  // Stop returns with the thread gone, so its exit code can no longer be read. Moving the clock
  // far ahead afterwards posts nothing.
  login_->Stop();
  DWORD code = 0;
  EXPECT_FALSE(login_->GetExitCode(&code));
  now_ = 100000;
  DeliverFor(100);
  EXPECT_TRUE(window_.received.empty());
}

}  // namespace

// Each failed try doubles the wait from 1000 ms up to a cap of 60000, since 32000 doubled would be
// 64000. After an accepted login the next wait is 1000 again, and doubling resumes from there.
TEST(UdpLoginRetry, WaitDoublesUpToAMinuteAndStartsOverAfterAnAcceptedLogin) {
  UdpLoginRetry retry;
  std::vector<DWORD> waits;
  for (int i = 0; i < 9; ++i) waits.push_back(retry.NextDelay(false));
  EXPECT_EQ(waits, (std::vector<DWORD>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
  EXPECT_EQ(retry.NextDelay(true), 1000u) << "the server had accepted the login: it was reachable";
  EXPECT_EQ(retry.NextDelay(false), 2000u);
}
