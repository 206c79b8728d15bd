// The relay travels in TLS: each serving instance keeps its own key, a viewer
// remembers the server's key at its first login and refuses another one
// later, and a listener on the line sees nothing of the protocol.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "common/file_bytes.h"
#include "common/wait_for.h"
#include "pelk/pelk_client.h"
#include "pelk/pelk_identity.h"
#include "pelk/pelk_server.h"
#include "pelk/pelk_wire.h"
#include "pelk_test_support.h"

namespace {

// A listener in the middle: it passes every byte between a viewer and the
// server on 127.0.0.1 and keeps a copy of both directions.
class Tap {
 public:
  // Binds to port 0 on loopback so the system picks a free port, reads it back with getsockname,
  // and only then starts the thread, so Port() is set before any viewer connects.
  explicit Tap(int serverPort) : serverPort_(serverPort) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listenFd_, 4);
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  // stop_ is checked at least every 50 ms by both loops in Run, so the join returns shortly after
  // it is set.
  ~Tap() {
    stop_ = true;
    thread_.join();
    ::close(listenFd_);
  }
  int Port() const { return port_; }
  std::string Captured() {
    std::lock_guard<std::mutex> lock(mutex_);
    return captured_;
  }

 private:
  // Serves exactly one viewer. The first poll loop waits for it in 50 ms steps so a stop request
  // is still seen, and the server connection is opened only once the viewer has arrived.
  void Run() {
    pollfd waiting{listenFd_, POLLIN, 0};
    while (!stop_ && poll(&waiting, 1, 50) <= 0) {
    }
    if (stop_) return;
    const int viewer = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(serverPort_));
    if (viewer < 0 || connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    pollfd ends[2] = {{viewer, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[65536];
    while (!stop_) {
      if (poll(ends, 2, 50) <= 0) continue;
      bool closed = false;
      for (int i = 0; i < 2; ++i) {
        // POLLHUP is included so that a closed end is read too; recv then returns 0 and ends the
        // relay.
        if (!(ends[i].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t got = recv(ends[i].fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
          closed = true;
          continue;
        }
        {
          // Both directions go into one buffer under the lock, because Captured is read from the
          // test's thread.
          std::lock_guard<std::mutex> lock(mutex_);
          captured_.append(buffer, static_cast<size_t>(got));
        }
        // MSG_NOSIGNAL keeps a send to an end that has just closed from raising SIGPIPE in the
        // test process.
        send(ends[1 - i].fd, buffer, static_cast<size_t>(got), MSG_NOSIGNAL);
      }
      if (closed) break;
    }
    ::close(viewer);
    ::close(server);
  }

  int serverPort_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string captured_;
  std::thread thread_;
};

}  // namespace

// Checks that the identity file is readable and writable by its owner only, and that it holds both
// a private key and a certificate.
TEST(PelkTlsTest, AServersIdentityIsMadeOnceKeptPrivateAndKeptAcrossStarts) {
  EnginePair pair;
  ASSERT_NE(pair.port, 0);
  const std::string file = pair.folderB.File(pelk::kIdentityFileName);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string first = pair.b->server().Fingerprint();
  EXPECT_EQ(first.rfind("SHA256:", 0), 0u) << first;
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("PRIVATE KEY"), std::string::npos);
  EXPECT_NE(text.find("BEGIN CERTIFICATE"), std::string::npos);
  // Started again: the same key.
  pair.b->server().Stop();
  ASSERT_EQ(pair.b->server().Start("127.0.0.1", 0, 4, 4), 1);
  EXPECT_EQ(pair.b->server().Fingerprint(), first);
  EXPECT_EQ(ReadFile(file), text);
  // Another instance makes its own.
  TempFolder other;
  pelk::Identity identity;
  // A folder of its own yields a freshly made key, so two instances never share a fingerprint.
  ASSERT_TRUE(pelk::LoadOrMakeIdentity(other.Path(), &identity));
  EXPECT_NE(identity.fingerprint, first);
}

TEST(PelkTlsTest, TheViewerRemembersTheServersKeyAndRefusesAnotherOne) {
  TempFolder viewerFolder, firstFolder, secondFolder;
  // The viewer engine outlives all three servers, so its known-servers file carries over from one
  // login to the next.
  pelk::Engine viewer(InFolder(FastOptions(), viewerFolder));
  MessageSink viewerSink(viewer);
  int port = 0;
  std::string fingerprint;
  {
    pelk::Engine server(InFolder(FastOptions(), firstFolder));
    MessageSink sink(server);
    ASSERT_EQ(server.server().Start("127.0.0.1", 0, 4, 4), 1);
    port = server.server().Port();
    fingerprint = server.server().Fingerprint();
    const LONG login = viewer.client().Login("127.0.0.1", port, kTestUser, kTestDigest);
    ASSERT_NE(login, 0);
    viewer.client().LogOut(login);
    // From here the sink's destructor no longer calls into the server engine.
    sink.ForgetEngine();
  }
  const std::string known = ReadFile(viewerFolder.File(pelk::kKnownServersFileName));
  // The first successful login writes exactly one line, "host:port fingerprint", followed by a
  // newline.
  EXPECT_EQ(known, "127.0.0.1:" + std::to_string(port) + " " + fingerprint + "\n");

  // Another machine (another key) answers at that address and port.
  {
    pelk::Engine impostor(InFolder(FastOptions(), secondFolder));
    MessageSink sink(impostor);
    // The first server was destroyed at the end of its block, which frees the port for the
    // impostor to bind.
    ASSERT_EQ(impostor.server().Start("127.0.0.1", port, 4, 4), 1);
    EXPECT_EQ(viewer.client().Login("127.0.0.1", port, kTestUser, kTestDigest), 0);
    EXPECT_EQ(pelk::Client::LastLoginError(), PELK_LOGIN_KEY_CHANGED);
    const std::string why = pelk::Client::LastLoginErrorText();
    EXPECT_NE(why.find(fingerprint), std::string::npos) << why;
    EXPECT_NE(why.find(impostor.server().Fingerprint()), std::string::npos) << why;
    // checks stays 0 because the key comparison refuses the connection before any user check is
    // posted to the impostor's window.
    EXPECT_EQ(sink.checks, 0) << "not even the user name reached it";
    sink.ForgetEngine();
  }
  // A refused key leaves the stored fingerprint unchanged instead of replacing it.
  EXPECT_EQ(ReadFile(viewerFolder.File(pelk::kKnownServersFileName)), known);

  // The server itself again, with its own key: welcome.
  pelk::Engine server(InFolder(FastOptions(), firstFolder));
  MessageSink sink(server);
  ASSERT_EQ(server.server().Start("127.0.0.1", port, 4, 4), 1);
  EXPECT_NE(viewer.client().Login("127.0.0.1", port, kTestUser, kTestDigest), 0);
  EXPECT_EQ(pelk::Client::LastLoginError(), PELK_LOGIN_OK);
  sink.ForgetEngine();
  viewerSink.ForgetEngine();
}

// A listener between the two sees TLS records only: not one frame of the
// protocol, no device name, no video data.
TEST(PelkTlsTest, ACaptureOfASessionHoldsNothingOfTheProtocol) {
  EnginePair pair;
  Tap tap(pair.port);
  const char kSecretName[] = "Vault camera 7";
  const std::string kVideoMark(64, 'V');
  std::atomic<DWORD> handle{0};
  // B's handler answers the two requests directly from OnMessage. The lParam of each message is
  // handed back in the answer as the DWORD the reply calls take.
  pair.sinkB->handler = [&](const PostedMessage& m) {
    if (m.msg == WM_RELAY_GET_DEVICE_LIST) {
      RelayDeviceEntry entry;
      std::snprintf(entry.DevName, sizeof entry.DevName, "%s", kSecretName);
      pair.b->server().RspDeviceList(PELK_STATUS_ANSWER, static_cast<DWORD>(m.lParam), &entry, 1);
      return true;
    }
    if (m.msg == WM_RELAY_VIDEO_REQUEST) {
      const auto* request = reinterpret_cast<const RelayRequestRecord*>(m.wParam);
      BYTE block[PELK_VIDEO_PARAM_SIZE] = {'H', '2', '6', '4'};
      handle = pair.b->server().RspDeviceVideo(PELK_STATUS_ANSWER, request->szDevKey, request->dwStream,
                                               request->dwChannel, 0, static_cast<DWORD>(m.lParam), block, nullptr);
      // The request record goes back to B's engine once its fields have been copied into the
      // answer.
      pair.sinkB->GiveBack(reinterpret_cast<void*>(m.wParam));
      return true;
    }
    return false;
  };
  // Logging in through the tap's port sends every byte of the session through the copy.
  const LONG login = pair.a->client().Login("127.0.0.1", tap.Port(), kTestUser, kTestDigest);
  ASSERT_NE(login, 0);
  ASSERT_EQ(pair.a->client().InviteDeviceList(login), 1);
  PostedMessage list;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_DEVICE_LIST, &list));
  auto* record = reinterpret_cast<RelayDeviceListRecord*>(list.wParam);
  ASSERT_EQ(record->dwCount, 1u);
  EXPECT_STREQ(record->pList[0].DevName, kSecretName);  // it did travel
  // The entry array is the record's inner block, so it is returned together with the record.
  pair.sinkA->GiveBack(record, record->pList);
  ASSERT_EQ(pair.a->client().InviteDeviceVideo(login, "00-00-00-00-00-01:10.0.0.1", 1, 0), 0);
  // handle is set by B's handler; waiting for it ensures the stream exists before any frame is
  // reported.
  ASSERT_TRUE(WaitFor([&] { return handle != 0; }));
  std::atomic<int> frames{0};
  // Each received frame bumps the counter passed as context; reaching 5 means every frame crossed
  // the tap.
  pair.a->RealData().Register(
      "00-00-00-00-00-01:10.0.0.1", 1, 0,
      [](LONG, DWORD, DWORD, LONG, const BYTE*, LONG, const RelayFrameInfo*, void* context) -> LONG {
        ++*static_cast<std::atomic<int>*>(context);
        return 1;
      },
      &frames);
  RelayFrameInfo info;
  info.dwKeyFlag = 1;
  for (int i = 0; i < 5; ++i) {
    pair.b->server().ReportAVData(handle, "00-00-00-00-00-01:10.0.0.1", 1, 0, PELK_MEDIA_VIDEO,
                                  reinterpret_cast<const BYTE*>(kVideoMark.data()),
                                  static_cast<LONG>(kVideoMark.size()), &info);
  }
  ASSERT_TRUE(WaitFor([&] { return frames == 5; }));
  pair.a->RealData().Unregister("00-00-00-00-00-01:10.0.0.1", 1, 0);
  pair.a->client().LogOut(login);

  const std::string captured = tap.Captured();
  // More than 500 bytes shows that the whole session, not just a handshake fragment, went through
  // the tap before the searches below.
  ASSERT_GT(captured.size(), 500u);
  EXPECT_EQ(static_cast<unsigned char>(captured[0]), 0x16) << "a TLS handshake record first";
  EXPECT_EQ(captured.find("PELK"), std::string::npos);
  EXPECT_EQ(captured.find(kSecretName), std::string::npos);
  EXPECT_EQ(captured.find(kVideoMark.substr(0, 16)), std::string::npos);
  EXPECT_EQ(captured.find(kTestUser), std::string::npos) << "not even the user name";
}
