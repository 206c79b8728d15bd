// The viewing side's decoding of a server's frames, each frame as a server of
// the test's own sends it: every frame type after the login is decoded into
// its message, callback or answer; a frame cut short by one byte, sent in one
// piece with the frame after it, does nothing, and the frame after it is
// decoded; a frame of no known type is skipped with a log line.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "pelk/pelk_client.h"
#include "pelk/pelk_identity.h"
#include "pelk/pelk_link.h"
#include "pelk/pelk_wire.h"
#include "pelk_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr char kKey[] = "00-1A-2B-3C-4D-5E:192.168.1.20";
constexpr char kPath[] = "/rec/2024-03-01/a.rec";
constexpr DWORD kStream = 1;
constexpr DWORD kChannel = 2;
constexpr DWORD kHandle = 7;
constexpr int kWaitMs = 15000;

// Both ends send PINGs often; a loaded machine may take its time over the
// TLS handshake and the login.
pelk::LinkTiming Timing() {
  pelk::LinkTiming timing = FastOptions().timing;
  timing.loginMs = 10000;
  timing.deadAfterMs = 10000;
  timing.writeStallMs = 10000;
  return timing;
}

pelk::EngineOptions ClientOptions(const TempFolder& folder) {
  pelk::EngineOptions options = InFolder(FastOptions(), folder);
  options.timing = Timing();
  options.connectTimeoutMs = 10000;
  options.loginTimeoutMs = 15000;
  return options;
}

// A relay server of the test's own on 127.0.0.1, on the library's connection:
// it logs in the one client that comes, whatever its password, keeps the
// frames the client sends, and sends it the bytes the test gives, as they are.
class RawServer : public pelk::LinkHandler {
 public:
  explicit RawServer(const TempFolder& folder) {
    ok_ = pelk::LoadOrMakeIdentity(folder.Path(), identity_.get());
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ok_ = ok_ && listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          ::listen(listener_, 1) == 0 && ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    port_ = ntohs(address.sin_port);
    if (ok_) acceptor_ = std::thread([this] { Accept(); });
  }
  ~RawServer() override {
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    Close();
    if (listener_ >= 0) ::close(listener_);
  }

  bool Ok() const { return ok_; }
  int Port() const { return port_; }

  // Sends the bytes as they are (frames one after another, in one piece).
  void Send(Bytes bytes) {
    if (std::shared_ptr<pelk::Link> link = Link()) link->Send(std::move(bytes), pelk::SendClass::kControl);
  }
  // Ends the connection.
  void Close() {
    if (std::shared_ptr<pelk::Link> link = Link()) {
      link->Close("the test ended it");
      link->Join();
    }
  }
  // The payload of the first frame of that type the client sent and no one
  // took yet (waiting for it); empty when none came.
  Bytes Take(uint16_t type) {
    std::unique_lock<std::mutex> lock(mutex_);
    Bytes payload;
    arrived_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
      for (auto it = frames_.begin(); it != frames_.end(); ++it) {
        if (it->first != type) continue;
        payload = std::move(it->second);
        frames_.erase(it);
        return true;
      }
      return false;
    });
    return payload;
  }
  // The types of the frames the client sent that no one took, taken now.
  std::vector<uint16_t> TakeTheRest() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint16_t> types;
    for (const auto& frame : frames_) types.push_back(frame.first);
    frames_.clear();
    return types;
  }

  void OnFrame(pelk::Link& link, uint16_t type, const uint8_t* payload, size_t length) override {
    if (type == pelk::kHello) {
      link.Send(pelk::FrameBuilder(pelk::kChallenge).Block(nullptr, pelk::kNonceSize).Finish(),
                pelk::SendClass::kControl);
      return;
    }
    if (type == pelk::kProof) {
      link.SetLoggedIn();
      link.Send(pelk::FrameBuilder(pelk::kWelcome).U32(pelk::kWelcomeAccepted).U32(kHandle).Finish(),
                pelk::SendClass::kControl);
      return;
    }
    if (type == pelk::kPing) return;
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.emplace_back(type, Bytes(payload, payload + length));
    arrived_.notify_all();
  }
  void OnClosed(pelk::Link&) override {}

 private:
  std::shared_ptr<pelk::Link> Link() {
    std::lock_guard<std::mutex> lock(mutex_);
    return link_;
  }
  void Accept() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 50) != 1) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      auto link = std::make_shared<pelk::Link>(fd, 1, Timing(), pelk::QueueLimits{}, identity_);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        link_ = link;
      }
      link->Start(this);
      return;
    }
  }

  std::shared_ptr<pelk::Identity> identity_ = std::make_shared<pelk::Identity>();
  bool ok_ = false;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::shared_ptr<pelk::Link> link_;
  std::deque<std::pair<uint16_t, Bytes>> frames_;
};

// The frame cut to its first `size` payload bytes, its header saying so.
Bytes Cut(Bytes frame, size_t size) {
  frame.resize(pelk::kHeaderSize + size);
  const uint32_t length = static_cast<uint32_t>(size);
  std::memcpy(frame.data() + 8, &length, sizeof length);
  return frame;
}

Bytes Joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

const char* MessageName(UINT msg) {
  static const std::pair<UINT, const char*> kNames[] = {
      {WM_RELAY_DEVICE_LIST, "WM_RELAY_DEVICE_LIST"},
      {WM_RELAY_DEVICE_STATE, "WM_RELAY_DEVICE_STATE"},
      {WM_RELAY_ALARM, "WM_RELAY_ALARM"},
      {WM_RELAY_DEVICE_LIST_CHANGED, "WM_RELAY_DEVICE_LIST_CHANGED"},
      {WM_RELAY_CHANNEL_NOTIFY, "WM_RELAY_CHANNEL_NOTIFY"},
      {WM_RELAY_REPLAY_SEARCH_RESULT, "WM_RELAY_REPLAY_SEARCH_RESULT"},
      {WM_RELAY_REPLAY_START_RESULT, "WM_RELAY_REPLAY_START_RESULT"},
      {WM_RELAY_REPLAY_DATA_NOTIFY, "WM_RELAY_REPLAY_DATA_NOTIFY"},
      {WM_RELAY_DOWNLOAD_FREE, "WM_RELAY_DOWNLOAD_FREE"},
      {WM_RELAY_DOWNLOAD_NOTIFY, "WM_RELAY_DOWNLOAD_NOTIFY"},
      {WM_RELAY_PRESET_LIST_ANSWER, "WM_RELAY_PRESET_LIST_ANSWER"},
      {WM_RELAY_REPLAY_SEARCH_BY_DATE_RESULT, "WM_RELAY_REPLAY_SEARCH_BY_DATE_RESULT"},
      {WM_RELAY_REPLAY_BY_DATE_NOTIFY, "WM_RELAY_REPLAY_BY_DATE_NOTIFY"},
  };
  for (const auto& [number, name] : kNames) {
    if (number == msg) return name;
  }
  return "another message";
}

// A frame type of the server: the payload bytes it needs (0: it has none to
// cut), how its frame is made, and what the client does with it whole.
struct FrameCase {
  const char* type;
  size_t needs;
  std::function<Bytes()> frame;
  std::vector<std::string> done;
};

class PelkClientFrames : public ::testing::Test {
 protected:
  // A DEVICE_STATE report of this state follows the frames of a step: once
  // its message came, the client has decoded them.
  static constexpr LONG kMarkerState = 99;

  PelkClientFrames() {
    pelk::EngineCallbacks callbacks;
    callbacks.realReplay = &PelkClientFrames::OnReplayData;
    callbacks.realReplayContext = this;
    callbacks.replayByDate = &PelkClientFrames::OnByDateData;
    callbacks.replayByDateContext = this;
    callbacks.download = &PelkClientFrames::OnDownloadData;
    callbacks.downloadContext = this;
    engine_.SetCallbacks(callbacks);
    engine_.RealData().Register(kKey, kStream, kChannel, &PelkClientFrames::OnVideoFrame, this);
    sink_.handler = [this](const PostedMessage& m) { return Keep(m); };
  }
  ~PelkClientFrames() override {
    if (login_) engine_.client().LogOut(login_);
  }
  void SetUp() override {
    ASSERT_TRUE(server_.Ok());
    login_ = engine_.client().Login("127.0.0.1", server_.Port(), kTestUser, kTestDigest);
    ASSERT_NE(login_, 0) << engine_.client().LastLoginErrorText();
  }

  // Sends the bytes and, in the same piece, the marker; then what the client
  // did with them: the messages it posted, the callbacks it called and the
  // frames it sent back.
  std::vector<std::string> Done(Bytes bytes) {
    server_.Send(Joined(
        std::move(bytes),
        pelk::FrameBuilder(pelk::kDeviceState).FixedText("marker", PELK_KEY_SIZE).U32(0).I32(kMarkerState).Finish()));
    EXPECT_TRUE(WaitFor([&] { return marked_; }, kWaitMs)) << "the marker was not decoded";
    marked_ = false;
    // What the frames made the client send has reached the server before this.
    engine_.client().InviteDeviceList(login_);
    server_.Take(pelk::kDeviceListReq);
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> done;
    done.swap(done_);
    for (uint16_t type : server_.TakeTheRest()) {
      char text[32];
      std::snprintf(text, sizeof text, "sent frame 0x%X", type);
      done.push_back(text);
    }
    return done;
  }

  // The request id of the client's next request of that type.
  uint32_t Asked(uint16_t type) {
    const Bytes payload = server_.Take(type);
    uint32_t rid = 0;
    if (payload.size() >= sizeof rid) std::memcpy(&rid, payload.data(), sizeof rid);
    EXPECT_NE(rid, 0u) << "no request of type " << type;
    return rid;
  }
  // Opens the session of a request; its word.
  DWORD Opened(uint32_t rid) {
    const DWORD word = ++lastWord_;
    server_.Send(pelk::FrameBuilder(pelk::kSessionOpened).U32(rid).U32(kHandle).U32(word).Finish());
    return word;
  }
  DWORD ReplaySession() {
    engine_.client().InviteReplayStart(login_, kKey, kStream, kChannel, 1, kPath);
    return Opened(Asked(pelk::kReplayStartReq));
  }
  DWORD ByDateSession() {
    ReplayByDateRequest request;
    pelk::CopyText(request.szDevKey, kKey);
    request.dwChannel = kChannel;
    engine_.client().InviteReplayStartByDate(login_, request);
    return Opened(Asked(pelk::kByDateStartReq));
  }
  DWORD DownloadSession() {
    engine_.client().InviteDloadStart(login_, kKey, kStream, kChannel, 1, kPath);
    return Opened(Asked(pelk::kDownloadStartReq));
  }

  TempFolder clientFolder_;
  TempFolder serverFolder_;
  std::mutex mutex_;
  std::vector<std::string> done_;  // under mutex_: callbacks come on the connection's thread
  bool marked_ = false;
  DWORD lastWord_ = 1000;
  RawServer server_{serverFolder_};
  pelk::Engine engine_{ClientOptions(clientFolder_)};
  MessageSink sink_{engine_};
  LONG login_ = 0;

  // Each frame type a server sends after the login, as the protocol lays it
  // out. A frame is made after the requests it answers (with the session it
  // belongs to).
  std::vector<FrameCase> FrameCases() {
    using pelk::FrameBuilder;
    return {
        {"PING", 0, [] { return FrameBuilder(pelk::kPing).Finish(); }, {}},
        {"DEVICE_LIST",
         12 + sizeof(RelayDeviceEntry),
         [] {
           RelayDeviceEntry entry;
           pelk::CopyText(entry.DevName, "Gate");
           return FrameBuilder(pelk::kDeviceList).U32(1).U32(PELK_STATUS_ANSWER).U32(1).Record(entry).Finish();
         },
         {"posted WM_RELAY_DEVICE_LIST"}},
        {"VIDEO_ANSWER",
         4 + PELK_VIDEO_ANSWER_SIZE,
         [] {
           return FrameBuilder(pelk::kVideoAnswer)
               .U32(PELK_STATUS_ANSWER)
               .FixedText(kKey, PELK_KEY_SIZE)
               .U32(kStream)
               .U32(kChannel)
               .Block(nullptr, PELK_AUDIO_PARAM_SIZE + PELK_VIDEO_PARAM_SIZE)
               .Finish();
         },
         {"posted WM_RELAY_CHANNEL_NOTIFY"}},
        {"VIDEO_FRAME",
         PELK_KEY_SIZE + 12 + sizeof(RelayFrameInfo) + 1,  // and data
         [&] {
           return FrameBuilder(pelk::kVideoFrame)
               .FixedText(kKey, PELK_KEY_SIZE)
               .U32(kStream)
               .U32(kChannel)
               .I32(PELK_MEDIA_VIDEO)
               .Record(RelayFrameInfo{})
               .Bytes(kData, sizeof kData)
               .Finish();
         },
         {"called video frame"}},
        // A download stopped before the server opened it is stopped as it opens.
        {"SESSION_OPENED",
         12,
         [&] {
           engine_.client().InviteDloadStart(login_, kKey, kStream, kChannel, 1, kPath);
           const uint32_t rid = Asked(pelk::kDownloadStartReq);
           engine_.client().InviteDloadStop(login_, kKey, kPath);
           return FrameBuilder(pelk::kSessionOpened).U32(rid).U32(kHandle).U32(++lastWord_).Finish();
         },
         {"sent frame 0x10A"}},
        {"SEARCH_RESULT",
         12,
         [&] {
           ReplaySearchRequest search;
           pelk::CopyText(search.szDevKey, kKey);
           const LONG searchId = engine_.client().InviteReplaySearch(login_, search);
           server_.Take(pelk::kSearchReq);
           const char text[] = "/rec/a.rec?1024|";
           return FrameBuilder(pelk::kSearchResult)
               .U32(static_cast<uint32_t>(searchId))
               .U32(PELK_STATUS_ANSWER)
               .U32(1)
               .Bytes(text, sizeof text - 1)
               .Finish();
         },
         {"posted WM_RELAY_REPLAY_SEARCH_RESULT"}},
        {"SEARCH_DATE_RESULT",
         24 + PELK_DAY_MAP_SIZE,
         [&] {
           engine_.client().InviteReplaySearchByDate(login_, kKey, kChannel, 2024, 3, 1);
           const std::string map(PELK_DAY_MAP_SIZE, '1');
           return FrameBuilder(pelk::kSearchDateResult)
               .U32(Asked(pelk::kSearchDateReq))
               .U32(PELK_STATUS_ANSWER)
               .U32(kChannel)
               .U32(2024)
               .U32(3)
               .U32(1)
               .Bytes(map.data(), map.size())
               .Finish();
         },
         {"posted WM_RELAY_REPLAY_SEARCH_BY_DATE_RESULT"}},
        {"REPLAY_START_RESULT",
         20 + PELK_AUDIO_PARAM_SIZE + PELK_VIDEO_PARAM_SIZE + PELK_PATH_SIZE,
         [&] {
           engine_.client().InviteReplayStart(login_, kKey, kStream, kChannel, 1, kPath);
           const uint32_t rid = Asked(pelk::kReplayStartReq);
           return FrameBuilder(pelk::kReplayStartResult)
               .U32(rid)
               .U32(PELK_STATUS_ANSWER)
               .U32(kHandle)
               .U32(Opened(rid))
               .U32(60)
               .Block(nullptr, PELK_AUDIO_PARAM_SIZE + PELK_VIDEO_PARAM_SIZE)
               .FixedText(kPath, PELK_PATH_SIZE)
               .Finish();
         },
         {"posted WM_RELAY_REPLAY_START_RESULT"}},
        {"REPLAY_DATA",
         8 + sizeof(RelayFrameInfo),
         [&] {
           return FrameBuilder(pelk::kReplayData)
               .U32(ReplaySession())
               .I32(PELK_MEDIA_VIDEO)
               .Record(RelayFrameInfo{})
               .Bytes(kData, sizeof kData)
               .Finish();
         },
         {"called replay data"}},
        {"REPLAY_END",
         4,
         [&] { return FrameBuilder(pelk::kReplayEnd).U32(ReplaySession()).Finish(); },
         {"posted WM_RELAY_REPLAY_DATA_NOTIFY"}},
        {"BYDATE_DATA",  // the first chunk of a file, with its blocks
         20 + sizeof(RelayFrameInfo) + PELK_VIDEO_PARAM_SIZE + PELK_AUDIO_PARAM_SIZE,
         [&] {
           return FrameBuilder(pelk::kByDateData)
               .U32(ByDateSession())
               .I32(PELK_MEDIA_VIDEO)
               .Record(RelayFrameInfo{})
               .U32(1)
               .U32(60)
               .U32(3600)
               .Block(video_.data(), video_.size())
               .Block(nullptr, PELK_AUDIO_PARAM_SIZE)
               .Bytes(kData, sizeof kData)
               .Finish();
         },
         {"called day replay data"}},
        {"BYDATE_END",
         4,
         [&] { return FrameBuilder(pelk::kByDateEnd).U32(ByDateSession()).Finish(); },
         {"posted WM_RELAY_REPLAY_BY_DATE_NOTIFY"}},
        {"DOWNLOAD_START_RESULT",
         16,
         [&] {
           engine_.client().InviteDloadStart(login_, kKey, kStream, kChannel, 1, kPath);
           const uint32_t rid = Asked(pelk::kDownloadStartReq);
           Opened(rid);
           return FrameBuilder(pelk::kDownloadStartResult).U32(rid).U32(PELK_STATUS_ANSWER).U64(4096).Finish();
         },
         {"posted WM_RELAY_DOWNLOAD_FREE"}},
        {"DOWNLOAD_DATA",
         20,
         [&] {
           return FrameBuilder(pelk::kDownloadData)
               .U32(DownloadSession())
               .U64(0)
               .U64(4096)
               .Bytes(kData, sizeof kData)
               .Finish();
         },
         {"called download data"}},
        {"DOWNLOAD_END",
         4,
         [&] { return FrameBuilder(pelk::kDownloadEnd).U32(DownloadSession()).Finish(); },
         {"posted WM_RELAY_DOWNLOAD_NOTIFY"}},
        {"PRESET_LIST",
         PELK_KEY_SIZE + 4,
         [] {
           const char text[] = "1:Door|";
           return FrameBuilder(pelk::kPresetList)
               .FixedText(kKey, PELK_KEY_SIZE)
               .U32(kChannel)
               .Bytes(text, sizeof text - 1)
               .Finish();
         },
         {"posted WM_RELAY_PRESET_LIST_ANSWER"}},
        {"DEVICE_STATE",
         PELK_KEY_SIZE + 8,
         [] {
           return FrameBuilder(pelk::kDeviceState)
               .FixedText(kKey, PELK_KEY_SIZE)
               .U32(kChannel)
               .I32(PELK_STATE_ONLINE)
               .Finish();
         },
         {"posted WM_RELAY_DEVICE_STATE"}},
        {"DEVICE_LIST_CHANGED",
         0,
         [] { return FrameBuilder(pelk::kDeviceListChanged).Finish(); },
         {"posted WM_RELAY_DEVICE_LIST_CHANGED"}},
        {"ALARM",
         PELK_KEY_SIZE + 4 + sizeof(RelayAlarmRecord),
         [] {
           RelayAlarmRecord alarm;
           alarm.nYear = 2024;
           alarm.nType = 14;
           return FrameBuilder(pelk::kAlarm).FixedText(kKey, PELK_KEY_SIZE).U32(kChannel).Record(alarm).Finish();
         },
         {"posted WM_RELAY_ALARM"}},
        // Seen when the connection ends (below).
        {"SERVER_STOPPING", 0, [] { return FrameBuilder(pelk::kServerStopping).Finish(); }, {}},
    };
  }

  static constexpr BYTE kData[4] = {1, 2, 3, 4};
  std::vector<BYTE> video_ = [] {
    std::vector<BYTE> video(PELK_VIDEO_PARAM_SIZE, 0);
    std::memcpy(video.data(), "H264", 4);
    return video;
  }();

 private:
  void Note(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    done_.push_back(what);
  }
  // Keeps a posted message (the end of the connection aside) and gives its records back.
  bool Keep(const PostedMessage& m) {
    if (m.msg == WM_RELAY_SERVER_CLOSED) return false;
    if (m.msg == WM_RELAY_DEVICE_STATE && m.lParam == kMarkerState) {
      marked_ = true;
    } else {
      Note(std::string("posted ") + MessageName(m.msg));
    }
    void* record = reinterpret_cast<void*>(m.wParam);
    void* inner = nullptr;
    switch (m.msg) {
      case WM_RELAY_DEVICE_LIST_CHANGED: return true;
      case WM_RELAY_DEVICE_LIST: inner = static_cast<RelayDeviceListRecord*>(record)->pList; break;
      case WM_RELAY_REPLAY_SEARCH_RESULT: inner = static_cast<RelayReplaySearchResult*>(record)->pText; break;
      case WM_RELAY_REPLAY_SEARCH_BY_DATE_RESULT: inner = static_cast<RelaySearchByDateResult*>(record)->pDayMap; break;
      case WM_RELAY_ALARM: sink_.GiveBack(reinterpret_cast<void*>(m.lParam)); break;
      default: break;
    }
    sink_.GiveBack(record, inner);
    return true;
  }
  static LONG OnVideoFrame(LONG, DWORD, DWORD, LONG, const BYTE*, LONG, const RelayFrameInfo*, void* context) {
    static_cast<PelkClientFrames*>(context)->Note("called video frame");
    return 0;
  }
  static LONG OnReplayData(LONG, const char*, DWORD, DWORD, LONG, const BYTE*, LONG, const RelayFrameInfo*, const char*,
                           void* context) {
    static_cast<PelkClientFrames*>(context)->Note("called replay data");
    return 0;
  }
  static LONG OnByDateData(LONG, const char*, DWORD, DWORD, LONG, const BYTE*, LONG, const RelayFrameInfo*, const BYTE*,
                           const BYTE*, LONG, LONG, DWORD, void* context) {
    static_cast<PelkClientFrames*>(context)->Note("called day replay data");
    return 0;
  }
  static LONG OnDownloadData(LONG, const char*, DWORD, DWORD, LONG, const BYTE*, LONG, DWORD, DWORD, DWORD, DWORD,
                             const char*, void* context) {
    static_cast<PelkClientFrames*>(context)->Note("called download data");
    return 0;
  }
};

}  // namespace

// Each frame type a server sends after the login: once cut by one byte below
// what its type needs and sent with the next frame right behind it, then whole.
TEST_F(PelkClientFrames, EachFrameTypeIsDecodedAndOneCutShortIsSkipped) {
  PelkLogCapture log;
  for (const FrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.type);
    if (c.needs > 0) {
      const Bytes whole = c.frame();
      ASSERT_GE(whole.size(), pelk::kHeaderSize + c.needs);
      EXPECT_EQ(Done(Cut(whole, c.needs - 1)), std::vector<std::string>{}) << "cut short";
      EXPECT_EQ(engine_.Records().Outstanding(), 0u) << "cut short";
    }
    EXPECT_EQ(Done(c.frame()), c.done);
    EXPECT_EQ(engine_.Records().Outstanding(), 0u);
  }
  EXPECT_EQ(log.Count("unknown type"), 0);
  EXPECT_EQ(log.Count("malformed device list"), 1) << "the device list cut short";
  // The server said it stops: its connection's end is told so.
  server_.Close();
  PostedMessage closed;
  ASSERT_TRUE(sink_.Take(WM_RELAY_SERVER_CLOSED, &closed));
  EXPECT_EQ(closed.wParam, PELK_SERVER_STOPPED);
  EXPECT_EQ(closed.lParam, login_);
  login_ = 0;
}

// Types a newer server may send, and those a server never sends after the
// login (requests, login frames): each is skipped and said, and the frame
// after it decoded.
TEST_F(PelkClientFrames, AFrameOfNoKnownTypeIsSkippedAndTheNextOneDecoded) {
  PelkLogCapture log;
  const uint16_t types[] = {0x213,          0x2FF,           0x7FFF, pelk::kVideoReq, pelk::kDeviceListReq,
                            pelk::kWelcome, pelk::kChallenge};
  for (const uint16_t type : types) {
    SCOPED_TRACE(type);
    const std::string said = "frame of unknown type " + std::to_string(type) + " ";
    EXPECT_EQ(Done(pelk::FrameBuilder(type).U32(1).U32(PELK_STATUS_ANSWER).U32(0).Finish()),
              std::vector<std::string>{});
    EXPECT_EQ(log.Count(said.c_str()), 1);
  }
  EXPECT_EQ(engine_.client().Logins(), 1u) << "still logged in";
}
