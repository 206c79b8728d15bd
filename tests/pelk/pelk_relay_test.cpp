// Two relay engines on 127.0.0.1: B serves, A logs in and asks.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include <QProcess>

#include "common/held_port.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "pelk/pelk_client.h"
#include "pelk/pelk_server.h"
#include "pelk/pelk_time.h"
#include "pelk/pelk_wire.h"
#include "pelk_test_support.h"

namespace {

// Device key carried by every video, replay, search and PTZ request below. The tests compare it
// back in the records both sides receive, so it has to fit whole in the szDevKey fields.
constexpr char kKey[] = "00-1A-2B-3C-4D-5E:192.168.1.20";

// Builds one device-list entry with every field set, so the byte-for-byte comparison after the
// round trip notices any field that is dropped or shifted. nType cycles through 0 to 4 and
// nParentId is id / 2: id 7 gives type 2 and parent 3.
RelayDeviceEntry Entry(int id, const char* name) {
  RelayDeviceEntry entry;
  entry.nType = id % 5;
  std::strcpy(entry.IPAddr, "192.168.100.200");
  // Fills all but the field's last byte with 'N', so the name runs to the full length the field
  // holds. The memcpy below overwrites only the first strlen(name) bytes and writes no terminator,
  // so "Camera-1" is followed by 'N' up to that last byte.
  std::memset(entry.DevName, 'N', sizeof entry.DevName - 1);  // the longest name the field holds
  std::memcpy(entry.DevName, name, std::strlen(name));
  std::strcpy(entry.DevSN, "SN-0123456789ABCDEF0123456789AB");
  std::strcpy(entry.MACAddr, "00-1A-2B-3C-4D-5E");
  entry.nParentId = id / 2;
  entry.nId = id;
  entry.nState = 3;
  entry.nStream = 1;
  return entry;
}

// Makes a codec parameter block: zeros, the codec text at the start, and from byte 256 on the low
// byte of i * 7 (byte 300 holds 2100 mod 256 = 52), so a block cut short or shifted in transit
// fails the memcmp. If size is below 256 the loop writes nothing; size must be at least the codec
// text's length.
std::vector<BYTE> Block(size_t size, const char* codec) {
  std::vector<BYTE> block(size, 0);
  std::memcpy(block.data(), codec, std::strlen(codec));
  for (size_t i = 256; i < size; ++i) block[i] = static_cast<BYTE>(i * 7);
  return block;
}

// The line between A and B: a TCP relay in front of B that a test cuts or
// stops, and A's login through it.
class RelayLine {
 public:
  explicit RelayLine(EnginePair& pair) {
    // First argument: where the relay listens. Second argument: where each accepted connection is
    // forwarded, B's own server port.
    socat_.start("socat", {"TCP-LISTEN:" + QString::number(held_.Port()) + ",bind=127.0.0.1,reuseaddr",
                           "TCP:127.0.0.1:" + QString::number(pair.port)});
    if (!socat_.waitForStarted(10000)) return;
    WaitFor(
        [&] {
          // Each try overwrites login_, so after WaitFor it holds the last result: nonzero on
          // success, 0 if every try within 20 s failed.
          login_ = pair.a->client().Login("127.0.0.1", held_.Port(), kTestUser, kTestDigest);
          return login_ != 0;
        },
        20000);
  }
  // Resumes a relay that Stop() paused before it is killed and reaped, so a test that ends with
  // the line stopped still tears it down.
  ~RelayLine() {
    Signal(SIGCONT);
    Cut();
  }
  // A's login through the line; 0 when it could not be made.
  LONG Login() const { return login_; }
  // A's peer text of B through the line.
  std::string Peer() const { return "127.0.0.1:" + std::to_string(held_.Port()); }
  // Kills socat and waits up to 10 s for it to end. Both TCP connections through it drop, which A
  // reports as the server gone, not stopped.
  void Cut() {
    socat_.kill();
    socat_.waitForFinished(10000);
  }
  // Nothing passes any more, and the connection stays open.
  void Stop() { Signal(SIGSTOP); }

 private:
  // To the relay alone, while it runs (never to a process group).
  void Signal(int signal) {
    // Only a running process with a positive pid is signalled. A pid of 0 or below would make
    // POSIX kill() signal a process group, which could reach the test process itself.
    const qint64 pid = socat_.processId();
    if (socat_.state() == QProcess::Running && pid > 0) ::kill(static_cast<pid_t>(pid), signal);
  }

  // Reserves the port the relay listens on for as long as the line exists. Being declared first,
  // it is built before the constructor body reads it and destroyed after socat_.
  const HeldPort held_;
  QProcess socat_;
  // A's login handle through the line; 0 until a login succeeds.
  LONG login_ = 0;
};

}  // namespace

// Each row goes through B's user check: the user name matches in any letter case, while a wrong
// digest, an unknown user or an empty password is refused. Accepted rows are logged out again, so
// the two logins afterwards are the only peers B counts.
TEST(PelkLoginTest, TheUserCheckDecides) {
  EnginePair pair;
  ASSERT_GT(pair.port, 0);
  struct Case {
    const char* user;
    const char* password;
    bool accepted;
  };
  const Case cases[] = {
      {"admin", kTestDigest, true},
      {"ADMIN", "e10adc3949ba59abbe56e057f20f883e", true},  // letter case does not matter
      {"admin", "E10ADC3949BA59ABBE56E057F20F883F", false},
      {"guest", kTestDigest, false},
      {"admin", "", false},
  };
  for (const Case& c : cases) {
    const LONG handle = pair.Login(c.user, c.password);
    EXPECT_EQ(handle != 0, c.accepted) << c.user << " " << c.password;
    if (handle) pair.a->client().LogOut(handle);
  }
  // Five rows, five checks: refused logins reach the check as well, so the count matches the
  // number of rows, not the number accepted.
  EXPECT_EQ(pair.sinkB->checks, 5);
  // Two logins hold two distinct, stable handles.
  const LONG first = pair.Login();
  const LONG second = pair.Login();
  EXPECT_NE(first, 0);
  EXPECT_NE(second, 0);
  EXPECT_NE(first, second);
  // B updates its peer count on its own side, after A's Login returned, so the test polls instead
  // of reading it once.
  EXPECT_TRUE(WaitFor([&] { return pair.b->server().LoggedInPeers() == 2; }));
  EXPECT_EQ(pair.a->client().IsInnerIp(first), 1);
}

// Three kinds of target, each refused with handle 0: a port with nothing listening, a text that is
// not an address, and port 0. The engine runs no server of its own.
TEST(PelkLoginTest, AServerThatDoesNotListenOrAnAddressThatIsNoneRefuses) {
  TempFolder folder;
  pelk::Engine engine(InFolder(FastOptions(), folder));
  EXPECT_EQ(engine.client().Login("127.0.0.1", 1, kTestUser, kTestDigest), 0);
  EXPECT_EQ(engine.client().Login("not an address", 8899, kTestUser, kTestDigest), 0);
  EXPECT_EQ(engine.client().Login("127.0.0.1", 0, kTestUser, kTestDigest), 0);
}

// The UI thread logs in to its own server: the check runs while it waits.
TEST(PelkLoginTest, ALoginFromTheUiThreadToItsOwnServerIsChecked) {
  // A single engine is both client and server, and its sink answers the check on the same thread
  // that is blocked in Login.
  TempFolder folder;
  pelk::Engine engine(InFolder(FastOptions(), folder));
  MessageSink sink(engine);
  // Port 0 lets the system pick one, and Port() then reports the port actually bound, which the
  // login below uses.
  ASSERT_EQ(engine.server().Start("127.0.0.1", 0, 4, 4), 1);
  // The login is timed: finishing under the check timeout shows the check was answered while Login
  // waited, not left to run out.
  const auto start = std::chrono::steady_clock::now();
  const LONG handle = engine.client().Login("127.0.0.1", engine.server().Port(), kTestUser, kTestDigest);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(handle, 0);
  EXPECT_EQ(sink.checks, 1);
  EXPECT_LT(took, std::chrono::milliseconds(FastOptions().checkTimeoutMs));
  // Stopping the server from the UI thread while its peer is there: the peer
  // learns that it stopped.
  EXPECT_EQ(engine.server().Stop(), 0);
  PostedMessage closed;
  EXPECT_TRUE(sink.Take(WM_RELAY_SERVER_CLOSED, &closed));
  // The closed notice names the login handle in lParam and the reason in wParam, here a stop
  // rather than a lost connection.
  EXPECT_EQ(closed.lParam, handle);
  EXPECT_EQ(closed.wParam, PELK_SERVER_STOPPED);
}

// EnginePair(4, 1) leaves room for one logged-in user. The second login is refused before B's
// check runs, so checks stays at 1. Once the first logs out, a login fits again, and raising the
// limit with Modify(4, 2) admits a second one alongside it.
TEST(PelkLoginTest, MoreUsersThanTheLimitAreRefused) {
  EnginePair pair(4, 1);
  const LONG first = pair.Login();
  EXPECT_NE(first, 0);
  EXPECT_EQ(pair.Login(), 0);
  EXPECT_EQ(pair.sinkB->checks, 1);  // refused before the check
  pair.a->client().LogOut(first);
  // B must have seen the logout before the next login, or that login would still meet the limit of
  // one.
  ASSERT_TRUE(WaitFor([&] { return pair.b->server().LoggedInPeers() == 0; }));
  EXPECT_NE(pair.Login(), 0);
  // A raised limit lets a second one in.
  EXPECT_EQ(pair.b->server().Modify(4, 2), 1);
  EXPECT_NE(pair.Login(), 0);
}

// Forty entries go from B to A and must arrive byte-identical. After that, an empty list is
// answered.
TEST(PelkRelayTest, DeviceListRoundTripIsByteExact) {
  EnginePair pair;
  const LONG login = pair.Login();
  ASSERT_NE(login, 0);
  std::vector<RelayDeviceEntry> served;
  for (int i = 1; i <= 40; ++i) served.push_back(Entry(i, ("Camera-" + std::to_string(i)).c_str()));
  // B's handler answers the device-list request with the request's lParam as the word, and claims
  // no other message by returning false.
  pair.sinkB->handler = [&](const PostedMessage& m) {
    if (m.msg != WM_RELAY_GET_DEVICE_LIST) return false;
    EXPECT_EQ(m.wParam, 0u);
    pair.b->server().RspDeviceList(PELK_STATUS_ANSWER, static_cast<DWORD>(m.lParam), served.data(),
                                   static_cast<LONG>(served.size()));
    return true;
  };
  // Here InviteDeviceList returns 1 when the request was sent.
  EXPECT_EQ(pair.a->client().InviteDeviceList(login), 1);
  PostedMessage list;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_DEVICE_LIST, &list));
  EXPECT_EQ(list.lParam, login);
  // The list arrives as a record pointer in wParam, with the entries in pList. Both must be handed
  // back, which Outstanding() == 0 then confirms.
  auto* record = reinterpret_cast<RelayDeviceListRecord*>(list.wParam);
  ASSERT_EQ(record->dwCount, served.size());
  EXPECT_EQ(std::memcmp(record->pList, served.data(), served.size() * sizeof(RelayDeviceEntry)), 0);
  pair.sinkA->GiveBack(record, record->pList);
  EXPECT_EQ(pair.a->Records().Outstanding(), 0u);

  // An empty list and a refused one.
  pair.sinkB->handler = [&](const PostedMessage& m) {
    if (m.msg != WM_RELAY_GET_DEVICE_LIST) return false;
    pair.b->server().RspDeviceList(PELK_STATUS_ANSWER, static_cast<DWORD>(m.lParam), nullptr, 0);
    return true;
  };
  pair.a->client().InviteDeviceList(login);
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_DEVICE_LIST, &list));
  record = reinterpret_cast<RelayDeviceListRecord*>(list.wParam);
  EXPECT_EQ(record->dwCount, 0u);
  pair.sinkA->GiveBack(record, record->pList);
}

// A asks for stream 1, channel 3 of kKey. B answers with the request's word, then reports 200
// frames. A's callback must see them all, in sequence order, tagged with the same login.
TEST(PelkRelayTest, LiveVideoAnswerAndFramesReachTheCallbackInOrder) {
  EnginePair pair;
  const LONG login = pair.Login();
  ASSERT_NE(login, 0);
  const std::vector<BYTE> video = Block(PELK_VIDEO_PARAM_SIZE, "H264");
  PostedMessage request;
  // InviteDeviceVideo returns 0 when the request was sent.
  ASSERT_EQ(pair.a->client().InviteDeviceVideo(login, kKey, 1, 3), 0);
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_VIDEO_REQUEST, &request));
  const auto* asked = reinterpret_cast<const RelayRequestRecord*>(request.wParam);
  EXPECT_STREQ(asked->szDevKey, kKey);
  EXPECT_EQ(asked->dwStream, 1u);
  EXPECT_EQ(asked->dwChannel, 3u);
  // The request's lParam is the word B must quote when it answers. It is nonzero, so it can be
  // told apart from "no word".
  const DWORD word = static_cast<DWORD>(request.lParam);
  EXPECT_NE(word, 0u);
  // A stream without audio: the answer carries no audio block.
  const DWORD handle = pair.b->server().RspDeviceVideo(PELK_STATUS_ANSWER, asked->szDevKey, asked->dwStream,
                                                       asked->dwChannel, asked->dwWord3, word, video.data(), nullptr);
  EXPECT_NE(handle, 0u);
  // B gives back the request record only after answering, since the answer above reads szDevKey
  // and the other fields from it.
  pair.sinkB->GiveBack(request.wParam ? reinterpret_cast<void*>(request.wParam) : nullptr);
  // Answering the same word again finds nothing.
  EXPECT_EQ(pair.b->server().RspDeviceVideo(PELK_STATUS_ANSWER, kKey, 1, 3, 0, word, video.data(), nullptr), 0u);

  PostedMessage answer;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_CHANNEL_NOTIFY, &answer));
  EXPECT_EQ(answer.lParam, login);
  const auto* notify = reinterpret_cast<const RelayVideoAnswer*>(answer.wParam);
  EXPECT_STREQ(notify->szDevKey, kKey);
  EXPECT_EQ(notify->dwMainId, 1u);
  EXPECT_EQ(notify->dwSubId, 3u);
  EXPECT_EQ(std::memcmp(notify->VideoParam, video.data(), video.size()), 0);
  EXPECT_EQ(notify->AudioParam[0], 0);
  pair.sinkA->GiveBack(reinterpret_cast<void*>(answer.wParam));

  // The callback runs on one of A's threads while the test thread reads, so every field is read
  // and written under the mutex.
  struct Seen {
    std::mutex mutex;
    std::vector<std::pair<DWORD, std::vector<BYTE>>> frames;
    LONG login = 0;
    int context = 0;
  } seen;
  // A capture-free lambda converts to the plain function pointer Register takes, and the state
  // reaches it through ctx.
  auto callback = [](LONG loginHandle, DWORD mainId, DWORD subId, LONG kind, const BYTE* data, LONG length,
                     const RelayFrameInfo* info, void* ctx) -> LONG {
    auto* s = static_cast<Seen*>(ctx);
    std::lock_guard<std::mutex> lock(s->mutex);
    EXPECT_EQ(mainId, 1u);
    EXPECT_EQ(subId, 3u);
    EXPECT_EQ(kind, PELK_MEDIA_VIDEO);
    s->login = loginHandle;
    s->frames.emplace_back(info->dwSequence, std::vector<BYTE>(data, data + length));
    return 1;
  };
  // Registered before any frame is reported, so none of the 200 arrive with no callback to take
  // them.
  pair.a->RealData().Register(kKey, 1, 3, callback, &seen);
  const int frames = 200;
  // Frame i is 1000 + i bytes, all equal to i, with sequence i. Every 25th frame from 1 is a key
  // frame (1, 26, 51, ...), and dTime steps by 40 per frame.
  for (int i = 1; i <= frames; ++i) {
    std::vector<BYTE> data(1000 + i, static_cast<BYTE>(i));
    RelayFrameInfo info;
    info.dwKeyFlag = i % 25 == 1;
    info.dTime = 40.0 * i;
    info.dwSequence = static_cast<DWORD>(i);
    EXPECT_EQ(pair.b->server().ReportAVData(handle, kKey, 1, 3, PELK_MEDIA_VIDEO, data.data(),
                                            static_cast<LONG>(data.size()), &info),
              0);
  }
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> lock(seen.mutex);
    return seen.frames.size() == static_cast<size_t>(frames);
  }));
  std::lock_guard<std::mutex> lock(seen.mutex);
  EXPECT_EQ(seen.login, login);
  // Order and content: index 0 must be sequence 1 with 1001 bytes of value 1, and index 199
  // sequence 200 with 1200 bytes of value 200.
  for (int i = 0; i < frames; ++i) {
    EXPECT_EQ(seen.frames[i].first, static_cast<DWORD>(i + 1));
    EXPECT_EQ(seen.frames[i].second, std::vector<BYTE>(1001 + i, static_cast<BYTE>(i + 1)));
  }
  // Closing the served video makes later reports no-ops.
  EXPECT_EQ(pair.b->server().CloseDeviceVideo(handle), 0);
  const BYTE one = 1;
  EXPECT_EQ(pair.b->server().ReportAVData(handle, kKey, 1, 3, 0, &one, 1, nullptr), -1);
}

// Frames a viewer's real-data callback received, by sequence number.
struct Received {
  // Guards sequences, which Take fills on an engine thread while the test thread counts.
  std::mutex mutex;
  std::vector<DWORD> sequences;
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return sequences.size();
  }
  // Static so that its address serves as the real-data callback. It keeps only each frame's
  // sequence number, ignores the rest and returns 1.
  static LONG Take(LONG, DWORD, DWORD, LONG, const BYTE*, LONG, const RelayFrameInfo* info, void* context) {
    auto* self = static_cast<Received*>(context);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->sequences.push_back(info->dwSequence);
    return 1;
  }
};

// Two peers watch one camera: the serving side is asked once and pulls once,
// both get the answer and the frames (the second from the next key frame on);
// one leaving ends nothing, the last one leaving ends the video.
TEST(PelkRelayTest, TwoPeersWatchOneVideoAndOnlyTheLastOneLeavingEndsIt) {
  // B serves; A and the third engine each log in as a viewer of the same camera stream. A fourth
  // engine joins later while the video runs.
  EnginePair pair;
  TempFolder thirdFolder;
  pelk::Engine third(InFolder(FastOptions(), thirdFolder));
  MessageSink thirdSink(third);
  const LONG first = pair.Login();
  const LONG second = third.client().Login("127.0.0.1", pair.port, kTestUser, kTestDigest);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  const std::vector<BYTE> video = Block(PELK_VIDEO_PARAM_SIZE, "H264");
  Received firstSeen, secondSeen;
  // Both callbacks are in place before either viewer asks, so no early frame goes unseen.
  pair.a->RealData().Register(kKey, 1, 0, &Received::Take, &firstSeen);
  third.RealData().Register(kKey, 1, 0, &Received::Take, &secondSeen);

  ASSERT_EQ(pair.a->client().InviteDeviceVideo(first, kKey, 1, 0), 0);
  PostedMessage request;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_VIDEO_REQUEST, &request));
  const DWORD word = static_cast<DWORD>(request.lParam);
  // The word from this one request is the only one B gets; it answers both viewers and later names
  // the close.
  pair.sinkB->GiveBack(reinterpret_cast<void*>(request.wParam));
  // The second asks before the answer: it waits for the same answer.
  ASSERT_EQ(third.client().InviteDeviceVideo(second, kKey, 1, 0), 0);
  // Two viewers while only one request reached B: the second joined the request still waiting for
  // its answer.
  ASSERT_TRUE(WaitFor([&] { return pair.b->server().VideoViewers() == 2; }));
  // One answer with the first request's word, and both sinks below receive the notification with
  // the same video block.
  const DWORD handle = pair.b->server().RspDeviceVideo(PELK_STATUS_ANSWER, kKey, 1, 0, 0, word, video.data(), nullptr);
  ASSERT_NE(handle, 0u);
  for (MessageSink* sink : {pair.sinkA.get(), &thirdSink}) {
    PostedMessage answer;
    ASSERT_TRUE(sink->Take(WM_RELAY_CHANNEL_NOTIFY, &answer));
    EXPECT_EQ(
        std::memcmp(reinterpret_cast<const RelayVideoAnswer*>(answer.wParam)->VideoParam, video.data(), video.size()),
        0);
    sink->GiveBack(reinterpret_cast<void*>(answer.wParam));
  }
  DWORD sequence = 0;
  // Sequence numbers continue across calls to report. A key frame is any sequence with remainder 1
  // mod 10 (1, 11, 21, 31, 41, ...).
  auto report = [&](int count) {
    for (int i = 0; i < count; ++i) {
      RelayFrameInfo info;
      info.dwSequence = ++sequence;
      info.dwKeyFlag = sequence % 10 == 1;
      const std::vector<BYTE> data(2000, static_cast<BYTE>(sequence));
      pair.b->server().ReportAVData(handle, kKey, 1, 0, PELK_MEDIA_VIDEO, data.data(), static_cast<LONG>(data.size()),
                                    &info);
    }
  };
  report(30);
  ASSERT_TRUE(WaitFor([&] { return firstSeen.Count() == 30 && secondSeen.Count() == 30; }));
  // No further video request is waiting at B: the second viewer cost no second request.
  EXPECT_EQ(pair.sinkB->Count(WM_RELAY_VIDEO_REQUEST), 0u);

  // A third login asks while the video runs: answered at once by the library,
  // fed from the next key frame.
  TempFolder fourthFolder;
  pelk::Engine fourth(InFolder(FastOptions(), fourthFolder));
  MessageSink fourthSink(fourth);
  const LONG late = fourth.client().Login("127.0.0.1", pair.port, kTestUser, kTestDigest);
  ASSERT_NE(late, 0);
  Received lateSeen;
  fourth.RealData().Register(kKey, 1, 0, &Received::Take, &lateSeen);
  // Frames 31 to 35 go out before the fourth asks, so although 31 is a key frame, the late viewer
  // cannot have it.
  report(5);  // 31 (a key frame) to 35, before it asks
  ASSERT_EQ(fourth.client().InviteDeviceVideo(late, kKey, 1, 0), 0);
  PostedMessage lateAnswer;
  ASSERT_TRUE(fourthSink.Take(WM_RELAY_CHANNEL_NOTIFY, &lateAnswer));
  EXPECT_NE(reinterpret_cast<const RelayVideoAnswer*>(lateAnswer.wParam)->VideoParam[0], 0);
  fourthSink.GiveBack(reinterpret_cast<void*>(lateAnswer.wParam));
  // Frames 36 to 50: the late viewer starts at key frame 41 and sees 41 to 50, ten frames.
  report(15);  // 36 to 50: 41 is the next key frame
  ASSERT_TRUE(WaitFor([&] { return lateSeen.Count() == 10; }));
  {
    std::lock_guard<std::mutex> lock(lateSeen.mutex);
    EXPECT_EQ(lateSeen.sequences.front(), 41u);
  }
  EXPECT_EQ(pair.sinkB->Count(WM_RELAY_VIDEO_REQUEST), 0u);

  // Both earlier viewers have all 50 frames before anyone leaves, so the counts after the
  // departures show only what was fed afterwards.
  ASSERT_TRUE(WaitFor([&] { return firstSeen.Count() == 50 && secondSeen.Count() == 50; }));
  // The first and the late one leave: the others are still fed, nothing ends.
  pair.a->client().InviteCloseDeviceVideo(first, kKey, 1, 0);
  fourth.client().LogOut(late);
  // B counts one viewer left, the third engine. Frames 51 to 60 reach only it, so it has 60 while
  // A stays at 50.
  ASSERT_TRUE(WaitFor([&] { return pair.b->server().VideoViewers() == 1; }));
  report(10);
  EXPECT_TRUE(WaitFor([&] { return secondSeen.Count() == 60; }));
  EXPECT_EQ(firstSeen.Count(), 50u);
  EXPECT_EQ(pair.sinkB->Count(WM_RELAY_VIDEO_CLOSE), 0u);
  // The last one leaves: the serving side is told, with the video's word.
  third.client().InviteCloseDeviceVideo(second, kKey, 1, 0);
  PostedMessage close;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_VIDEO_CLOSE, &close));
  // The close names the word of the very first request, which is the one the video was answered
  // under.
  EXPECT_EQ(static_cast<DWORD>(close.lParam), word);
  pair.sinkB->GiveBack(reinterpret_cast<void*>(close.wParam));
  EXPECT_EQ(pair.b->server().VideoViewers(), 0u);
  fourthSink.ForgetEngine();
  thirdSink.ForgetEngine();
}

// Past the forwarding limit a request is refused at once, also one for a
// video that another peer asked for and that is not answered yet. The server
// says so when the refusals begin, and how many there were when it takes a
// video again: a viewer that asks again and again does not fill its log.
TEST(PelkRelayTest, VideoRequestsPastTheLimitAreRefusedByTheLibrary) {
  // With EnginePair(1, 4), B forwards one live video at most. The log capture starts before
  // anything runs, so it sees every line.
  PelkLogCapture log;
  EnginePair pair(1, 4);
  TempFolder thirdFolder;
  pelk::Engine third(InFolder(FastOptions(), thirdFolder));
  MessageSink thirdSink(third);
  const LONG login = pair.Login();
  ASSERT_NE(login, 0);
  const LONG thirdLogin = third.client().Login("127.0.0.1", pair.port, kTestUser, kTestDigest);
  ASSERT_NE(thirdLogin, 0);
  // Takes one channel notification and checks that it is a refusal for the given stream: an empty
  // video block and the video-limit reason. It returns false when no notification came in time.
  const auto refused = [](MessageSink& sink, DWORD stream) {
    PostedMessage message;
    if (!sink.Take(WM_RELAY_CHANNEL_NOTIFY, &message)) return false;
    const auto* answer = reinterpret_cast<const RelayVideoAnswer*>(message.wParam);
    const bool limit = answer->dwMainId == stream && answer->VideoParam[0] == 0 &&
                       answer->dwRefusal == PELK_REFUSED_VIDEO_LIMIT;  // the viewer learns why
    sink.GiveBack(reinterpret_cast<void*>(message.wParam));
    return limit;
  };
  const char kRefused[] = "refused: more than 1 forwarded videos";
  // Stream 1 takes the only place. Each of the three asks for stream 0 that follow is refused
  // without reaching B.
  pair.a->client().InviteDeviceVideo(login, kKey, 1, 0);
  for (int again = 0; again < 3; ++again) {
    pair.a->client().InviteDeviceVideo(login, kKey, 0, 0);
    EXPECT_TRUE(refused(*pair.sinkA, 0)) << again;
  }
  // Another peer asks for the video asked for already: refused, not left waiting.
  third.client().InviteDeviceVideo(thirdLogin, kKey, 1, 0);
  // The third engine asks for stream 1, which is already asked for and not yet answered. It is
  // refused too, so B still has one request only.
  EXPECT_TRUE(refused(thirdSink, 1));
  EXPECT_EQ(pair.sinkB->Count(WM_RELAY_VIDEO_REQUEST), 1u);
  EXPECT_EQ(log.Count(kRefused), 1) << "said once for the run of refusals";

  // The first video closed, the next one is taken: the refusals are summed up.
  pair.a->client().InviteCloseDeviceVideo(login, kKey, 1, 0);
  ASSERT_TRUE(WaitFor([&] { return pair.b->server().VideoViewers() == 0; }));
  pair.a->client().InviteDeviceVideo(login, kKey, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return pair.sinkB->Count(WM_RELAY_VIDEO_REQUEST) == 2; }));
  // The summary counts every refusal of the run: three for A's stream 0 and one for the third
  // engine, four in all.
  EXPECT_EQ(log.Count("4 live video(s) in all refused over the limit of 1"), 1);
  EXPECT_EQ(log.Count(kRefused), 1);
  thirdSink.ForgetEngine();
}

// A frame arrives while the viewer unregisters: once the unregistration
// returned, the callback is never entered again.
TEST(PelkRelayTest, ACallbackIsNeverCalledAfterItsUnregistrationReturned) {
  // A video runs from B to A. In each round a callback is registered, fed frames from a second
  // thread and then unregistered while frames keep coming; in the last round the video is closed
  // instead.
  EnginePair pair;
  const LONG login = pair.Login();
  ASSERT_NE(login, 0);
  pair.a->client().InviteDeviceVideo(login, kKey, 1, 0);
  PostedMessage request;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_VIDEO_REQUEST, &request));
  const std::vector<BYTE> video = Block(PELK_VIDEO_PARAM_SIZE, "H264");
  // Answered with the request's word; the returned handle is what the pushing thread reports on.
  const DWORD handle =
      pair.b->server().RspDeviceVideo(0, kKey, 1, 0, 0, static_cast<DWORD>(request.lParam), video.data(), nullptr);
  ASSERT_NE(handle, 0u);
  // unregistered is set only after Unregister (or the close) returned. A call that starts, or is
  // still running, after that point raises callsAfter.
  struct State {
    std::atomic<bool> unregistered{false};
    std::atomic<int> calls{0};
    std::atomic<int> callsAfter{0};
  };
  for (int round = 0; round < 5; ++round) {
    State state;
    pair.a->RealData().Register(
        kKey, 1, 0,
        [](LONG, DWORD, DWORD, LONG, const BYTE*, LONG, const RelayFrameInfo*, void* ctx) -> LONG {
          // callsAfter is checked both on entry and after the 200 µs sleep, so a call already
          // running when the unregistration returned is caught as well.
          auto* s = static_cast<State*>(ctx);
          if (s->unregistered) ++s->callsAfter;
          ++s->calls;
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          if (s->unregistered) ++s->callsAfter;
          return 1;
        },
        &state);
    std::atomic<bool> stop{false};
    // Key frames every 100 µs keep the callback busy, so the unregistration very likely lands
    // while a call is in progress.
    std::thread pusher([&] {
      const std::vector<BYTE> data(500, 7);
      RelayFrameInfo info;
      info.dwKeyFlag = 1;
      while (!stop) {
        pair.b->server().ReportAVData(handle, kKey, 1, 0, 0, data.data(), 500, &info);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    // More than 20 calls show frames are flowing before the unregistration starts.
    ASSERT_TRUE(WaitFor([&] { return state.calls > 20; }));
    const bool last = round == 4;
    if (last) {
      pair.a->client().InviteCloseDeviceVideo(login, kKey, 1, 0);
    } else {
      pair.a->RealData().Unregister(kKey, 1, 0);
    }
    state.unregistered = true;
    // Frames keep being reported for 50 ms after the unregistration, so any later delivery would
    // show in callsAfter.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    pusher.join();
    EXPECT_EQ(state.callsAfter, 0) << "round " << round;
  }
  // The close reached the server with this peer's request word.
  PostedMessage close;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_VIDEO_CLOSE, &close));
  // The close carries the word of this peer's one request, although the callback was registered
  // five times over the rounds.
  EXPECT_EQ(close.lParam, request.lParam);
  EXPECT_EQ(pair.b->server().OpenVideos(), 0u);
}

// Record searches by file and by date, with the texts and maps they carry.
TEST(PelkRelayTest, SearchesTravelBothWays) {
  EnginePair pair;
  const LONG login = pair.Login();
  ASSERT_NE(login, 0);
  // The searched span runs from 23:00 on 1 March across midnight to 01:00 on 2 March. The start
  // goes through an automation date and the end through a SYSTEMTIME, and both come out as the
  // same text format at B.
  const DATE start = pelk::ToAutomationDate(pelk::CivilTime{2024, 3, 1, 23, 0, 0});
  SYSTEMTIME end;
  end.wYear = 2024;
  end.wMonth = 3;
  end.wDay = 2;
  end.wHour = 1;
  ReplaySearchRequest search;
  pelk::CopyText(search.szDevKey, kKey);
  search.dwStreamSel = 2;
  search.dwChannel = 4;
  search.dwMediaSel = 3;
  search.dwRecKind = 1;
  search.dwTarget = 1;
  search.dwPage = 2;
  // A negative minimum and a maximum beyond 32 bits show that both 64-bit signed sizes reach B
  // unchanged.
  search.llMinSize = -2;
  search.llMaxSize = 5000000000LL;
  pelk::CopyText(search.szStart, pelk::FormatTimeText(pelk::FromAutomationDate(start)).c_str());
  pelk::CopyText(search.szEnd, pelk::FormatTimeText(pelk::FromSystemTime(end)).c_str());
  // A positive search id returned by the client, which B then sees in dwSearchId.
  const LONG searchId = pair.a->client().InviteReplaySearch(login, search);
  ASSERT_GT(searchId, 0);
  PostedMessage asked;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_REPLAY_SEARCH, &asked));
  const auto* got = reinterpret_cast<const ReplaySearchRequest*>(asked.wParam);
  EXPECT_STREQ(got->szStart, "2024-03-01 23:00:00");
  EXPECT_STREQ(got->szEnd, "2024-03-02 01:00:00");
  EXPECT_EQ(got->llMinSize, -2);
  EXPECT_EQ(got->llMaxSize, 5000000000LL);
  EXPECT_EQ(got->dwPage, 2u);
  EXPECT_EQ(got->dwSearchId, static_cast<DWORD>(searchId));
  const char text[] = "D:\\Record\\cam\\Local\\Schedule\\2024\\3\\1\\230000-vv1.avi?1024|x?2|";
  // Answer: status 0, the search id, the request's word, a total of 2 and the result text. A must
  // get the text exactly as given.
  EXPECT_EQ(pair.b->server().RspReplaySearch(0, got->dwSearchId, static_cast<DWORD>(asked.lParam), 2, text), 0);
  pair.sinkB->GiveBack(reinterpret_cast<void*>(asked.wParam));
  PostedMessage result;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_REPLAY_SEARCH_RESULT, &result));
  auto* found = reinterpret_cast<RelayReplaySearchResult*>(result.wParam);
  EXPECT_EQ(found->dwStatus, 0u);
  EXPECT_EQ(found->dwTotal, 2u);
  EXPECT_STREQ(found->pText, text);
  EXPECT_STREQ(found->szDevKey, kKey);
  // The result record and its text are given back separately.
  pair.sinkA->GiveBack(found, found->pText);

  // By date: the day map comes back with the date.
  EXPECT_EQ(pair.a->client().InviteReplaySearchByDate(login, kKey, 2, 2024, 3, 1), 0);
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_REPLAY_SEARCH_BY_DATE, &asked));
  const auto* day = reinterpret_cast<const SearchByDateRequest*>(asked.wParam);
  EXPECT_EQ(day->dwYear, 2024u);
  EXPECT_EQ(day->dwMonth, 3u);
  EXPECT_EQ(day->dwDay, 1u);
  EXPECT_EQ(day->dwChannel, 2u);
  // A day map in which only two places differ from the rest, so a map that was shifted, cut short
  // or altered fails the string comparison.
  std::string map(PELK_DAY_MAP_SIZE, 'C');
  map[600] = 'A';
  map[1439] = 'B';
  // The answer also names the searched day's midnight as an automation date; A gets year, month
  // and day back in the result.
  EXPECT_EQ(pair.b->server().RspReplaySearchByDate(0, day->dwHandle, static_cast<DWORD>(asked.lParam), 2, map.c_str(),
                                                   pelk::ToAutomationDate(pelk::CivilTime{2024, 3, 1, 0, 0, 0})),
            0);
  pair.sinkB->GiveBack(reinterpret_cast<void*>(asked.wParam));
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_REPLAY_SEARCH_BY_DATE_RESULT, &result));
  auto* dayResult = reinterpret_cast<RelaySearchByDateResult*>(result.wParam);
  EXPECT_STREQ(dayResult->szDevKey, kKey);
  EXPECT_EQ(dayResult->dwChannel, 2u);
  EXPECT_EQ(dayResult->dwYear, 2024u);
  EXPECT_EQ(dayResult->dwMonth, 3u);
  EXPECT_EQ(dayResult->dwDay, 1u);
  ASSERT_NE(dayResult->pDayMap, nullptr);
  EXPECT_EQ(std::string(dayResult->pDayMap), map);
  pair.sinkA->GiveBack(dayResult, dayResult->pDayMap);
}

namespace {
// Shared by the replay and download tests; each test fills only the fields its callback uses. The
// mutex is needed because callbacks run on engine threads.
struct ReplaySeen {
  std::mutex mutex;
  std::vector<DWORD> sequences;
  std::string key;
  std::string name;
  DWORD session2 = 0;
  std::vector<LONG> attached;
  std::vector<DWORD> starts;
  uint64_t received = 0;
  uint64_t total = 0;
  std::vector<BYTE> downloaded;
};
}  // namespace

// A file replay: A asks, B answers with its parameters and 90 seconds of length, 50 frames reach
// A's replay callback, A steers it three ways, and B ends it.
TEST(PelkRelayTest, AFileReplayIsAnsweredFedSteeredAndEnded) {
  EnginePair pair;
  ReplaySeen seen;
  pelk::EngineCallbacks callbacks;
  // Records the last key, file name and session word, and every sequence number, for the checks
  // after the frames.
  callbacks.realReplay = [](LONG, const char* key, DWORD, DWORD s2, LONG, const BYTE*, LONG, const RelayFrameInfo* info,
                            const char* name, void* ctx) -> LONG {
    auto* s = static_cast<ReplaySeen*>(ctx);
    std::lock_guard<std::mutex> lock(s->mutex);
    s->sequences.push_back(info->dwSequence);
    s->key = key;
    s->name = name;
    s->session2 = s2;
    return 1;
  };
  callbacks.realReplayContext = &seen;
  // Callbacks are set before the login, so the replay callback is in place for every frame of this
  // login.
  pair.a->SetCallbacks(callbacks);
  const LONG login = pair.Login();
  ASSERT_NE(login, 0);
  const char path[] = "D:\\Record\\cam\\Local\\Schedule\\2024\\3\\1\\230000-vv1.avi";
  ASSERT_EQ(pair.a->client().InviteReplayStart(login, kKey, 1, 0, 1, path), 0);
  PostedMessage start;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_REPLAY_START, &start));
  const auto* request = reinterpret_cast<const RelayFileRequest*>(start.wParam);
  EXPECT_STREQ(request->szPath, path);
  EXPECT_EQ(request->dwKind, 1u);
  // The request's handle and its lParam word identify the session on both sides: A's result
  // reports them back as dwSession1 and dwSession2.
  const DWORD handle = request->dwHandle;
  const DWORD word = static_cast<DWORD>(start.lParam);
  EXPECT_NE(handle, 0u);
  pair.sinkB->GiveBack(reinterpret_cast<void*>(start.wParam));
  const std::vector<BYTE> video = Block(PELK_VIDEO_PARAM_SIZE, "H264");
  // Arguments: status 0, the session's handle and word, a video block, no audio block, the path,
  // and a length of 90 seconds.
  EXPECT_EQ(pair.b->server().RspReplayStart(0, handle, word, video.data(), nullptr, path, 90), 0);
  PostedMessage answer;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_REPLAY_START_RESULT, &answer));
  const auto* result = reinterpret_cast<const RelayReplayStartResult*>(answer.wParam);
  EXPECT_EQ(result->dwStatus, 0u);
  EXPECT_EQ(result->dwSeconds, 90u);
  EXPECT_STREQ(result->szPath, path);
  EXPECT_STREQ(result->session.szDevKey, kKey);
  EXPECT_EQ(result->session.dwSession1, handle);
  EXPECT_EQ(result->session.dwSession2, word);
  EXPECT_EQ(std::memcmp(result->VideoParam, video.data(), video.size()), 0);
  EXPECT_EQ(result->AudioParam[0], 0);
  // Copied out before the record is handed back below, since the steering calls use its session
  // word.
  const RelayReplaySession session = result->session;
  pair.sinkA->GiveBack(reinterpret_cast<void*>(answer.wParam));

  for (DWORD i = 1; i <= 50; ++i) {
    const BYTE data[3] = {1, 2, 3};
    RelayFrameInfo info;
    info.dwSequence = i;
    EXPECT_EQ(pair.b->server().ReportReplayData(handle, word, 0, data, 3, &info), 0);
  }
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> lock(seen.mutex);
    return seen.sequences.size() == 50;
  }));
  {
    std::lock_guard<std::mutex> lock(seen.mutex);
    for (DWORD i = 0; i < 50; ++i) EXPECT_EQ(seen.sequences[i], i + 1);
    EXPECT_EQ(seen.name, path);
    EXPECT_EQ(seen.key, kKey);
    EXPECT_EQ(seen.session2, word);
  }

  // Steering: each viewer call arrives as the serving side's message and value.
  struct Step {
    std::function<LONG()> call;
    UINT msg;
    DWORD value;
  };
  pelk::Client& client = pair.a->client();
  const DWORD s2 = session.dwSession2;
  // Each viewer control arrives at B as its own message: code 6 as a seek with value 6, speed 9
  // turned by ServingSpeed into 4, and index 61 as 61. Each one carries the path and the session's
  // word.
  const Step steps[] = {
      {[&] { return client.ReplayControl(login, s2, pelk::kCtrlCode, 6); }, WM_RELAY_REPLAY_SEEK, 6},
      {[&] { return client.ReplayControl(login, s2, pelk::kCtrlSpeed, pelk::ServingSpeed(9)); }, WM_RELAY_REPLAY_SPEED,
       4},
      {[&] { return client.ReplayControl(login, s2, pelk::kCtrlIndex, 61); }, WM_RELAY_REPLAY_INDEX, 61},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.call(), 0);
    PostedMessage message;
    ASSERT_TRUE(pair.sinkB->Take(step.msg, &message));
    const auto* control = reinterpret_cast<const RelayReplayControl*>(message.wParam);
    EXPECT_EQ(control->dwValue, step.value);
    EXPECT_STREQ(control->szPath, path);
    EXPECT_EQ(static_cast<DWORD>(message.lParam), word);
    pair.sinkB->GiveBack(reinterpret_cast<void*>(message.wParam));
  }
  // A session word that is not the peer's own is ignored.
  EXPECT_EQ(client.ReplayControl(login, s2 + 1000, pelk::kCtrlCode, 6), -1);

  // Once B ends the replay, A is told with the path, and both B's reports and A's controls on that
  // session return -1.
  EXPECT_EQ(pair.b->server().NotifyReplayStop(handle, word), 0);
  PostedMessage end;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_REPLAY_DATA_NOTIFY, &end));
  const auto* ended = reinterpret_cast<const RelayReplayEndRecord*>(end.wParam);
  EXPECT_STREQ(ended->szPath, path);
  pair.sinkA->GiveBack(reinterpret_cast<void*>(end.wParam));
  // The session is gone on both sides.
  const BYTE data = 0;
  EXPECT_EQ(pair.b->server().ReportReplayData(handle, word, 0, &data, 1, nullptr), -1);
  EXPECT_EQ(client.ReplayControl(login, s2, pelk::kCtrlCode, 7), -1);
}

// A day replay: A asks from second 36000 of 1 March on channel 2, and B sends five chunks from two
// files. The first chunk of each file carries the video block.
TEST(PelkRelayTest, ADayReplayCarriesItsBlocksWithTheFirstChunkOfEachFile) {
  EnginePair pair;
  ReplaySeen seen;
  pelk::EngineCallbacks callbacks;
  // Checks every chunk as it arrives: the video block comes exactly when attached is nonzero, and
  // no audio block is sent.
  callbacks.replayByDate = [](LONG, const char* key, DWORD, DWORD channel, LONG, const BYTE*, LONG,
                              const RelayFrameInfo*, const BYTE* video, const BYTE* audio, LONG attached, LONG,
                              DWORD start, void* ctx) -> LONG {
    auto* s = static_cast<ReplaySeen*>(ctx);
    std::lock_guard<std::mutex> lock(s->mutex);
    EXPECT_EQ(channel, 2u);
    EXPECT_STREQ(key, kKey);
    EXPECT_EQ(attached != 0, video != nullptr);
    EXPECT_EQ(audio, nullptr);
    s->attached.push_back(attached);
    s->starts.push_back(start);
    return 1;
  };
  callbacks.replayByDateContext = &seen;
  pair.a->SetCallbacks(callbacks);
  const LONG login = pair.Login();
  ReplayByDateRequest request;
  pelk::CopyText(request.szDevKey, kKey);
  request.dwChannel = 2;
  request.dwYear = 2024;
  request.dwMonth = 3;
  request.dwDay = 1;
  request.dwStartSecond = 36000;
  ASSERT_EQ(pair.a->client().InviteReplayStartByDate(login, request), 0);
  PostedMessage start;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_REPLAY_START_BY_DATE, &start));
  const auto* asked = reinterpret_cast<const ReplayByDateRequest*>(start.wParam);
  EXPECT_EQ(asked->dwStartSecond, 36000u);
  EXPECT_EQ(asked->dwDay, 1u);
  const DWORD handle = asked->dwHandle;
  const DWORD word = static_cast<DWORD>(start.lParam);
  pair.sinkB->GiveBack(reinterpret_cast<void*>(start.wParam));
  const std::vector<BYTE> video = Block(PELK_VIDEO_PARAM_SIZE, "H264");
  const BYTE data[4] = {9, 9, 9, 9};
  // Two files of 600 seconds each, starting at second 36000 and at 36600. Chunks 0 and 3 open a
  // file, so only they pass the video block.
  const LONG firsts[] = {1, 0, 0, 1, 0};
  const DWORD starts[] = {36000, 36000, 36000, 36600, 36600};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(
        pair.b->server().ReportReplayDataByDate(handle, word, 0, data, 4, nullptr, firsts[i] ? video.data() : nullptr,
                                                nullptr, firsts[i], 600, starts[i]),
        0);
  }
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> lock(seen.mutex);
    return seen.attached.size() == 5;
  }));
  // The attached flags and file starts arrive in the order they were sent.
  EXPECT_EQ(seen.attached, std::vector<LONG>(std::begin(firsts), std::end(firsts)));
  EXPECT_EQ(seen.starts, std::vector<DWORD>(std::begin(starts), std::end(starts)));

  // Steering by key and channel; a seek is a jump to a second of the day.
  EXPECT_EQ(pair.a->client().ByDateControl(login, kKey, 2, pelk::kCtrlIndex, 40000), 0);
  PostedMessage jump;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_REPLAY_CONTROL_BY_DATE, &jump));
  EXPECT_EQ(reinterpret_cast<const RelayByDateControl*>(jump.wParam)->dwValue, 40000u);
  EXPECT_EQ(static_cast<DWORD>(jump.lParam), word);
  pair.sinkB->GiveBack(reinterpret_cast<void*>(jump.wParam));
  // Named with channel 0, the key's only day replay is still found.
  EXPECT_EQ(pair.a->client().ByDateControl(login, kKey, 0, pelk::kCtrlSpeed, pelk::ServingSpeed(0)), 0);
  PostedMessage speed;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_REPLAY_SPEED_BY_DATE, &speed));
  EXPECT_EQ(reinterpret_cast<const RelayByDateControl*>(speed.wParam)->dwValue, 1u);
  pair.sinkB->GiveBack(reinterpret_cast<void*>(speed.wParam));

  // B ending the replay reaches A as a notification naming the key and the channel.
  EXPECT_EQ(pair.b->server().NotifyReplayStopByDate(handle, word), 0);
  PostedMessage end;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_REPLAY_BY_DATE_NOTIFY, &end));
  const auto* ended = reinterpret_cast<const RelayByDateEndRecord*>(end.wParam);
  EXPECT_STREQ(ended->szDevKey, kKey);
  EXPECT_EQ(ended->dwChannel, 2u);
  pair.sinkA->GiveBack(reinterpret_cast<void*>(end.wParam));
}

// A download: B opens it with the file's size, sends the file in pieces, then stops it. A's
// callback must rebuild the whole file and report the 64-bit received and total sizes.
TEST(PelkRelayTest, ADownloadArrivesWholeWithItsSizesAndCompletes) {
  EnginePair pair;
  ReplaySeen seen;
  pelk::EngineCallbacks callbacks;
  // Each piece is appended in arrival order. The received and total sizes are rebuilt from their
  // low and high words.
  callbacks.download = [](LONG, const char*, DWORD, DWORD, LONG kind, const BYTE* data, LONG length, DWORD recvLow,
                          DWORD recvHigh, DWORD totalLow, DWORD totalHigh, const char*, void* ctx) -> LONG {
    auto* s = static_cast<ReplaySeen*>(ctx);
    std::lock_guard<std::mutex> lock(s->mutex);
    EXPECT_EQ(kind, 1);
    s->downloaded.insert(s->downloaded.end(), data, data + length);
    s->received = PelkMake64(recvLow, recvHigh);
    s->total = PelkMake64(totalLow, totalHigh);
    return 1;
  };
  callbacks.downloadContext = &seen;
  pair.a->SetCallbacks(callbacks);
  const LONG login = pair.Login();
  const char path[] = "D:\\Record\\cam\\Local\\IO\\2024\\3\\1\\101500-av2.avi";
  // InviteDloadStart returns 1 when the request was sent.
  ASSERT_EQ(pair.a->client().InviteDloadStart(login, kKey, 0, 0, 1, path), 1);
  PostedMessage request;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_DOWNLOAD_REQUEST, &request));
  const auto* asked = reinterpret_cast<const RelayFileRequest*>(request.wParam);
  const DWORD handle = asked->dwHandle;
  const DWORD word = static_cast<DWORD>(request.lParam);
  pair.sinkB->GiveBack(reinterpret_cast<void*>(request.wParam));
  // 15361 * 3 + 7 = 46090 bytes. In pieces of 15360 that is offsets 0, 15360, 30720 and 46080, and
  // the last piece is 10 bytes.
  std::vector<BYTE> file(15361 * 3 + 7);
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<BYTE>(i * 31);
  // Opens the download with the size in the low word and 0 in the high word. A learns of it as a
  // download record with the same size and path.
  EXPECT_EQ(pair.b->server().RspDloadStart(0, handle, word, static_cast<DWORD>(file.size()), 0), 0);
  PostedMessage started;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_DOWNLOAD_FREE, &started));
  const auto* answer = reinterpret_cast<const RelayDownloadRecord*>(started.wParam);
  EXPECT_EQ(answer->dwStatus, 0u);
  EXPECT_EQ(answer->dwSizeLow, file.size());
  EXPECT_STREQ(answer->szPath, path);
  pair.sinkA->GiveBack(reinterpret_cast<void*>(started.wParam));
  // Each piece gives its offset and the total size; std::min trims the last one to the bytes left.
  for (size_t offset = 0; offset < file.size(); offset += 15360) {
    const size_t piece = std::min<size_t>(15360, file.size() - offset);
    EXPECT_EQ(pair.b->server().ReportDloadData(handle, word, file.data() + offset, static_cast<LONG>(piece), offset,
                                               file.size()),
              0);
  }
  EXPECT_EQ(pair.b->server().NotifyDloadStop(handle, word), 0);
  PostedMessage done;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_DOWNLOAD_NOTIFY, &done));
  EXPECT_STREQ(reinterpret_cast<const RelayDownloadRecord*>(done.wParam)->szPath, path);
  pair.sinkA->GiveBack(reinterpret_cast<void*>(done.wParam));
  std::lock_guard<std::mutex> lock(seen.mutex);
  EXPECT_EQ(seen.downloaded, file);
  EXPECT_EQ(seen.received, file.size());
  EXPECT_EQ(seen.total, file.size());
}

// Two downloads of the same key differ only by path and get different words. A stop by path must
// reach only the session of that path.
TEST(PelkRelayTest, ADownloadStoppedByTheViewerReachesItsSessionOnly) {
  EnginePair pair;
  const LONG login = pair.Login();
  const char path[] = "D:\\Record\\a.avi";
  pair.a->client().InviteDloadStart(login, kKey, 0, 0, 1, path);
  pair.a->client().InviteDloadStart(login, kKey, 0, 0, 1, "D:\\Record\\b.avi");
  PostedMessage first;
  PostedMessage second;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_DOWNLOAD_REQUEST, &first));
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_DOWNLOAD_REQUEST, &second));
  EXPECT_NE(first.lParam, second.lParam);
  pair.sinkB->GiveBack(reinterpret_cast<void*>(first.wParam));
  pair.sinkB->GiveBack(reinterpret_cast<void*>(second.wParam));
  // The viewer knows the session once the server opened it.
  ASSERT_TRUE(WaitFor([&] { return pair.a->client().InviteDloadStop(login, kKey, path) == 0; }));
  PostedMessage stop;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_DOWNLOAD_STOP, &stop));
  EXPECT_EQ(stop.lParam, first.lParam);
  EXPECT_STREQ(reinterpret_cast<const RelayReplayControl*>(stop.wParam)->szPath, path);
  pair.sinkB->GiveBack(reinterpret_cast<void*>(stop.wParam));
}

// A stop that comes before the server opened the download (on a busy machine
// the answer is late) is taken, and carried out as soon as the session opens.
TEST(PelkRelayTest, ADownloadStoppedBeforeItOpensIsStoppedWhenItOpens) {
  // The stop is taken before B has even received the request, and still returns 0.
  EnginePair pair;
  const LONG login = pair.Login();
  const char path[] = "D:\\Record\\c.avi";
  pair.a->client().InviteDloadStart(login, kKey, 0, 0, 1, path);
  EXPECT_EQ(pair.a->client().InviteDloadStop(login, kKey, path), 0);
  PostedMessage request;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_DOWNLOAD_REQUEST, &request));
  pair.sinkB->GiveBack(reinterpret_cast<void*>(request.wParam));
  PostedMessage stop;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_DOWNLOAD_STOP, &stop));
  // The stop reaches B after the request, naming the same word and the same path.
  EXPECT_EQ(stop.lParam, request.lParam);
  EXPECT_STREQ(reinterpret_cast<const RelayReplayControl*>(stop.wParam)->szPath, path);
  pair.sinkB->GiveBack(reinterpret_cast<void*>(stop.wParam));
  EXPECT_EQ(pair.a->client().InviteDloadStop(login, kKey, path), -1);  // nothing left to stop
}

// Four PTZ records go out raw through SendRecord. B must receive each one byte-identical under its
// own message, with lParam 0. Afterwards the preset list is answered.
TEST(PelkRelayTest, PtzRequestsAndThePresetListAnswer) {
  EnginePair pair;
  const LONG login = pair.Login();
  pelk::Client& client = pair.a->client();
  RelayPtzDirection direction;
  pelk::CopyText(direction.szDevKey, kKey);
  direction.dwChannel = 3;
  direction.dwPanSpeed = 5;
  direction.dwTiltSpeed = 6;
  direction.dwCommand = 4;
  RelayPtzPreset preset;
  pelk::CopyText(preset.szDevKey, kKey);
  pelk::CopyText(preset.szPreset, "12");
  preset.dwAction = 3;
  RelayPtzAux aux;
  pelk::CopyText(aux.szDevKey, kKey);
  aux.dwAuxCommand = 37;
  RelayRequestRecord list;
  pelk::CopyText(list.szDevKey, kKey);
  list.dwChannel = 3;
  struct Case {
    uint16_t type;
    const void* record;
    size_t size;
    UINT msg;
  };
  const Case cases[] = {
      {pelk::kPtzDirection, &direction, sizeof direction, WM_RELAY_PTZ_DIRECTION},
      {pelk::kPtzPreset, &preset, sizeof preset, WM_RELAY_PTZ_PRESET},
      {pelk::kPtzAux, &aux, sizeof aux, WM_RELAY_PTZ_AUX},
      {pelk::kPtzPresetList, &list, sizeof list, WM_RELAY_PTZ_PRESET_LIST},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(client.SendRecord(login, c.type, c.record, c.size), 0);
    PostedMessage message;
    ASSERT_TRUE(pair.sinkB->Take(c.msg, &message));
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(message.wParam), c.record, c.size), 0) << c.msg;
    EXPECT_EQ(message.lParam, 0);
    pair.sinkB->GiveBack(reinterpret_cast<void*>(message.wParam));
  }
  // The preset list answer goes to the peer that asked, for that key and channel.
  EXPECT_EQ(pair.b->server().RspInvitePreset(kKey, 2, "1,2,3"), -1);
  EXPECT_EQ(pair.b->server().RspInvitePreset(kKey, 3, "1,2,3"), 0);
  PostedMessage answer;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_PRESET_LIST_ANSWER, &answer));
  const auto* text = reinterpret_cast<const RelayPresetListAnswer*>(answer.wParam);
  EXPECT_STREQ(text->szDevKey, kKey);
  EXPECT_EQ(text->dwChannel, 3u);
  EXPECT_STREQ(text->szText, "1,2,3");
  pair.sinkA->GiveBack(reinterpret_cast<void*>(answer.wParam));
  EXPECT_EQ(pair.b->server().RspInvitePreset(kKey, 3, "again"), -1);  // answered once
}

// Two logins from A to B mean every report B sends arrives at A's sink twice, once for each login.
TEST(PelkRelayTest, ReportsReachEveryLoggedInPeer) {
  EnginePair pair;
  const LONG first = pair.Login();
  const LONG second = pair.Login();
  ASSERT_TRUE(WaitFor([&] { return pair.b->server().LoggedInPeers() == 2; }));
  pair.b->server().ReportDeviceState(kKey, 2, PELK_STATE_RECORDING);
  pair.b->server().NotifyUpdateDeviceList();
  RelayAlarmRecord alarm;
  alarm.nYear = 2024;
  alarm.nType = 25;
  alarm.nSubFlag = 1;
  pair.b->server().ReportAlarmInfo(kKey, 0, &alarm);
  // For each login: the device state, the device-list change and the alarm. The alarm comes as a
  // record in lParam, and both of its pointers are handed back.
  for (int i = 0; i < 2; ++i) {
    PostedMessage state;
    ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_DEVICE_STATE, &state));
    EXPECT_EQ(state.lParam, PELK_STATE_RECORDING);
    EXPECT_STREQ(reinterpret_cast<const RelayDeviceStateRecord*>(state.wParam)->szDevKey, kKey);
    EXPECT_EQ(reinterpret_cast<const RelayDeviceStateRecord*>(state.wParam)->dwChannel, 2u);
    pair.sinkA->GiveBack(reinterpret_cast<void*>(state.wParam));
    PostedMessage changed;
    ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_DEVICE_LIST_CHANGED, &changed));
    EXPECT_TRUE(changed.lParam == first || changed.lParam == second);
    PostedMessage alarmMessage;
    ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_ALARM, &alarmMessage));
    const auto* got = reinterpret_cast<const RelayAlarmRecord*>(alarmMessage.lParam);
    EXPECT_EQ(std::memcmp(got, &alarm, sizeof alarm), 0);
    pair.sinkA->GiveBack(reinterpret_cast<void*>(alarmMessage.wParam));
    pair.sinkA->GiveBack(reinterpret_cast<void*>(alarmMessage.lParam));
  }
  // Every record A's sink received has been handed back.
  EXPECT_EQ(pair.a->Records().Outstanding(), 0u);
}

// A peer that goes away mid-stream ends every session it held with the stops
// the serving handlers understand; later answers for it are no-ops.
TEST(PelkRelayTest, APeerKilledMidStreamEndsItsSessions) {
  // A holds an answered video, a video asked for but not answered, a file replay, a day replay and
  // a download. Then A is destroyed, and B must receive one stop for each session.
  EnginePair pair;
  const LONG login = pair.Login();
  pelk::Client& client = pair.a->client();
  client.InviteDeviceVideo(login, kKey, 1, 0);
  client.InviteDeviceVideo(login, kKey, 0, 0);  // asked, not answered yet
  client.InviteReplayStart(login, kKey, 1, 0, 1, "D:\\r.avi");
  ReplayByDateRequest day;
  pelk::CopyText(day.szDevKey, kKey);
  day.dwChannel = 1;
  client.InviteReplayStartByDate(login, day);
  client.InviteDloadStart(login, kKey, 1, 0, 1, "D:\\d.avi");
  PostedMessage video, pendingVideo, replay, byDate, download;
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_VIDEO_REQUEST, &video));
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_VIDEO_REQUEST, &pendingVideo));
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_REPLAY_START, &replay));
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_REPLAY_START_BY_DATE, &byDate));
  ASSERT_TRUE(pair.sinkB->Take(WM_RELAY_DOWNLOAD_REQUEST, &download));
  const std::vector<BYTE> block = Block(PELK_VIDEO_PARAM_SIZE, "H264");
  // Only stream 1 is answered; the stream 0 request stays pending until the peer goes away.
  const DWORD handle =
      pair.b->server().RspDeviceVideo(0, kKey, 1, 0, 0, static_cast<DWORD>(video.lParam), block.data(), nullptr);
  ASSERT_NE(handle, 0u);
  const DWORD replayHandle = reinterpret_cast<const RelayFileRequest*>(replay.wParam)->dwHandle;
  for (PostedMessage* m : {&video, &pendingVideo, &replay, &byDate, &download}) {
    pair.sinkB->GiveBack(reinterpret_cast<void*>(m->wParam));
  }
  // A must have received the answer, so the answered video exists on both sides before A is
  // destroyed.
  ASSERT_TRUE(WaitFor([&] { return pair.sinkA->Count(WM_RELAY_CHANNEL_NOTIFY) == 1; }));

  pair.a.reset();  // the viewer's process ends: its connection drops

  struct Expected {
    UINT msg;
    LPARAM word;
    DWORD value;
  };
  // Video sessions end with a close. The two replays end with a seek carrying value 5, and the
  // download with a stop, each naming its own word.
  const Expected stops[] = {
      {WM_RELAY_VIDEO_CLOSE, video.lParam, 0},      {WM_RELAY_VIDEO_CLOSE, pendingVideo.lParam, 0},
      {WM_RELAY_REPLAY_SEEK, replay.lParam, 5},     {WM_RELAY_REPLAY_SEEK_BY_DATE, byDate.lParam, 5},
      {WM_RELAY_DOWNLOAD_STOP, download.lParam, 0},
  };
  for (const Expected& stop : stops) {
    PostedMessage message;
    ASSERT_TRUE(pair.sinkB->Take(stop.msg, &message)) << stop.msg;
    // The two closes may come in either order, so either video's word is accepted.
    if (stop.msg == WM_RELAY_VIDEO_CLOSE) {
      EXPECT_TRUE(message.lParam == video.lParam || message.lParam == pendingVideo.lParam);
    } else {
      EXPECT_EQ(message.lParam, stop.word) << stop.msg;
    }
    if (stop.msg == WM_RELAY_REPLAY_SEEK) {
      EXPECT_EQ(reinterpret_cast<const RelayReplayControl*>(message.wParam)->dwValue, 5u);
    }
    if (stop.msg == WM_RELAY_REPLAY_SEEK_BY_DATE) {
      EXPECT_EQ(reinterpret_cast<const RelayByDateControl*>(message.wParam)->dwValue, 5u);
    }
    pair.sinkB->GiveBack(reinterpret_cast<void*>(message.wParam));
  }
  const BYTE one = 1;
  // After the teardown, the answered video's handle and the replay's session are gone, and
  // answering the pending video returns 0.
  EXPECT_EQ(pair.b->server().ReportAVData(handle, kKey, 1, 0, 0, &one, 1, nullptr), -1);
  EXPECT_EQ(pair.b->server().ReportReplayData(replayHandle, static_cast<DWORD>(replay.lParam), 0, &one, 1, nullptr),
            -1);
  EXPECT_EQ(
      pair.b->server().RspDeviceVideo(0, kKey, 0, 0, 0, static_cast<DWORD>(pendingVideo.lParam), block.data(), nullptr),
      0u);
  EXPECT_EQ(pair.b->server().OpenVideos(), 0u);
  EXPECT_EQ(pair.b->Records().Outstanding(), 0u);
}

// B's engine is destroyed while A is logged in. A gets the closed notice for that login, its
// requests on it return 0, and its links drop to none.
TEST(PelkRelayTest, TheViewerLearnsThatItsServerWentAway) {
  EnginePair pair;
  const LONG login = pair.Login();
  ASSERT_NE(login, 0);
  pair.b.reset();
  PostedMessage closed;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_SERVER_CLOSED, &closed));
  EXPECT_EQ(closed.lParam, login);
  EXPECT_EQ(pair.a->client().InviteDeviceList(login), 0);
  EXPECT_TRUE(WaitFor([&] { return pair.a->LiveLinks() == 0; }));
}

// A server that stops tells its viewers so before their connections end; a
// connection that breaks (the server killed, the line cut) is told as gone.
TEST(PelkRelayTest, AStoppedServerIsToldApartFromOneThatWentAway) {
  // First a login through the relay line, whose cut reaches A as the server gone. Then a direct
  // login, whose server stop reaches A as the server stopped.
  EnginePair pair;
  RelayLine line(pair);
  const LONG cut = line.Login();
  ASSERT_NE(cut, 0);
  line.Cut();
  PostedMessage closed;
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_SERVER_CLOSED, &closed));
  EXPECT_EQ(closed.lParam, cut);
  EXPECT_EQ(closed.wParam, PELK_SERVER_GONE);

  const LONG login = pair.Login();
  ASSERT_NE(login, 0);
  EXPECT_EQ(pair.b->server().Stop(), 0);
  ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_SERVER_CLOSED, &closed));
  EXPECT_EQ(closed.lParam, login);
  EXPECT_EQ(closed.wParam, PELK_SERVER_STOPPED);
}

// Each end of a viewer's connection to a server is one line of the library's
// log, with its reason: the line cut (told as the peer's close, or as the
// socket's error when the peer's side reset it), the line silent (the
// server's machine hangs), the server stopped. The line is the viewer's: its
// link says nothing of its own, and the server's side speaks of another
// connection.
TEST(PelkRelayTest, EachEndOfAViewersConnectionIsOneLineWithItsReason) {
  // Each way a viewer's connection can end must produce exactly one log line mentioning the peer
  // text, and that line names one of the listed reasons.
  EnginePair pair;
  PelkLogCapture log;
  const struct {
    const char* end;
    std::vector<std::string> reasons;  // one of them
  } ends[] = {
      {"the line cut", {"ended: closed by the peer", "ended: socket error"}},
      {"the line silent", {"ended: it sent nothing for 3000 ms"}},
      {"the server stopped", {"ended: the server stopped"}},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.end);
    // The stop case logs in directly to B's port, so the log line names B's port instead of the
    // relay's.
    const bool stop = std::strcmp(end.end, "the server stopped") == 0;
    // The server is stopped on a connection of its own: the line would cut it.
    std::optional<RelayLine> line;
    if (!stop) line.emplace(pair);
    const LONG login = stop ? pair.Login() : line->Login();
    ASSERT_NE(login, 0);
    // Log lines are selected by this text, so only lines about this connection are counted: the
    // relay's port for the line cases, B's port for the stop.
    const std::string peer = stop ? "127.0.0.1:" + std::to_string(pair.port) : line->Peer();
    if (stop) {
      EXPECT_EQ(pair.b->server().Stop(), 0);
    } else if (std::strcmp(end.end, "the line cut") == 0) {
      line->Cut();
    } else {
      // SIGSTOP freezes the relay with both connections still open, so A hears nothing and ends
      // the link after its 3000 ms of silence.
      line->Stop();
    }
    PostedMessage closed;
    // Up to 20 s, since the silent case ends only when A's idle limit runs out.
    ASSERT_TRUE(pair.sinkA->Take(WM_RELAY_SERVER_CLOSED, &closed, 20000));
    EXPECT_EQ(closed.lParam, login);
    const std::vector<std::string> lines = log.Lines(peer.c_str());
    ASSERT_EQ(lines.size(), 1u) << "one line of this connection: " << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::any_of(end.reasons.begin(), end.reasons.end(), [&](const std::string& reason) {
      return lines[0].find("relay connection to " + peer + " " + reason) != std::string::npos;
    })) << lines[0];
  }
}

// A logs out itself: the second LogOut finds no login and returns -1, both sides' links drop, and
// A is not told of a closed server.
TEST(PelkRelayTest, ALoggedOutServerPostsNothingAndCallsNothing) {
  EnginePair pair;
  const LONG login = pair.Login();
  ASSERT_NE(login, 0);
  EXPECT_EQ(pair.a->client().LogOut(login), 0);
  EXPECT_EQ(pair.a->client().LogOut(login), -1);
  ASSERT_TRUE(WaitFor([&] { return pair.a->LiveLinks() == 0 && pair.b->LiveLinks() == 0; }));
  EXPECT_EQ(pair.sinkA->Count(WM_RELAY_SERVER_CLOSED), 0u);
}
