// A served live video session against a real relay peer on 127.0.0.1: this
// process serves (the relay library's default instance), a second instance
// logs in and asks for the video.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "common/wait_for.h"
#include "live/streams/relay_video_session.h"
#include "pelk/pelk.h"
#include "pelk/pelk_client.h"
#include "pelk/pelk_engine.h"
#include "pelk/pelk_server.h"
#include "pelk/pelk_testing.h"
#include "platform/windows/wnd.h"
#include "streva/streva_ctrl.h"

namespace {

// Password digest shared by both sides: the viewer logs in with it, and the serving window's
// check-user handler compares the peer's verifier against the same constant, so the login in SetUp
// can succeed.
constexpr char kDigest[] = "E10ADC3949BA59ABBE56E057F20F883E";
// Device key the viewer invites video for and registers its frame callback under; Ask and Receive
// both pair it with main id 1 and sub id 2, so the frames they see belong to the same video.
constexpr char kKey[] = "00-1A-2B-3C-4D-5E:10.0.0.1";

// One window message as it arrived, kept so a test can pick it out later by its message id.
struct Posted {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Message target for both peers: server_ gets the relay server's messages, viewerWindow_ the
// viewer engine's. The check-user message is answered at once and never queued; every other
// message waits in posted until Take removes it.
class Window : public QWidget, public CWnd {
 public:
  Window() : CWnd(this) {}
  // Returns 0 when the verifier matches kDigest and 1 otherwise; the return value is the only
  // answer this message gets.
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_RELAY_CHECK_USER) {
      return Pelk_CheckPassword(reinterpret_cast<const PelkPasswordVerifier*>(lParam), kDigest) ? 0 : 1;
    }
    // wParam and lParam are kept as raw values, so any record they point at is still unfreed here
    // and must be released by whoever takes the message.
    posted.push_back({msg, wParam, lParam});
    return 0;
  }
  // Polls through WaitFor until a message with this id is queued, then copies out the oldest match
  // and removes it, leaving messages of other ids in place; returns false if the wait gives up.
  bool Take(UINT msg, Posted* out) {
    return WaitFor([&] {
      for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (it->msg != msg) continue;
        *out = *it;
        // The iterator is invalid after erase, so the loop must return at once rather than
        // continue.
        posted.erase(it);
        return true;
      }
      return false;
    });
  }
  std::deque<Posted> posted;
};

// The fields the viewer's callback copies out of each delivered frame, so they can be compared
// after the callback's own buffers are gone.
struct Frame {
  LONG kind;
  DWORD keyFlag;
  double time;
  DWORD sequence;
};

class RelayVideoSessionTest : public ::testing::Test {
 protected:
  // The serving window is set before the server starts, so the first request already reaches
  // server_. Port 0 lets the server choose its port, which the login then reads back from the
  // default engine.
  void SetUp() override {
    Pelk_SetMsgWnd(server_.GetSafeHwnd());
    ASSERT_EQ(Pelk_StartTS("127.0.0.1", 0, 8, 8), 1);
    viewer_.SetMsgWnd(viewerWindow_.GetSafeHwnd());
    login_ = viewer_.client().Login("127.0.0.1", pelk::Engine::Default().server().Port(), "admin", kDigest);
    ASSERT_NE(login_, 0);
  }
  // Steps run in reverse of SetUp: the viewer logs out while the server still runs, and the
  // message window is cleared before the library is released.
  void TearDown() override {
    viewer_.client().LogOutAll();
    Pelk_StopTS();
    Pelk_SetMsgWnd(nullptr);
    Pelk_Release();
  }

  // The peer asks for the key's video; the request as the serving window gets it.
  RelayRequestRecord Ask(DWORD* word) {
    // Main id 1 and sub id 2 here come back as dwMainId and dwSubId in the viewer's answer.
    viewer_.client().InviteDeviceVideo(login_, kKey, 1, 2);
    Posted request{};
    EXPECT_TRUE(server_.Take(WM_RELAY_VIDEO_REQUEST, &request));
    *word = static_cast<DWORD>(request.lParam);
    // The record is copied out before Pelk_Delete frees the buffer wParam points to; reading it
    // after the delete would touch freed memory.
    const RelayRequestRecord record = *reinterpret_cast<const RelayRequestRecord*>(request.wParam);
    Pelk_Delete(reinterpret_cast<void*>(request.wParam), PELK_DELETE_RECORD);
    return record;
  }
  void Receive() {
    // The callback runs on the engine's delivery thread with the fixture as its context, so it
    // appends under mutex_ and the test thread reads under the same lock.
    viewer_.RealData().Register(
        kKey, 1, 2,
        [](LONG, DWORD, DWORD, LONG kind, const BYTE*, LONG, const RelayFrameInfo* info, void* context) -> LONG {
          auto* self = static_cast<RelayVideoSessionTest*>(context);
          std::lock_guard<std::mutex> lock(self->mutex_);
          self->frames_.push_back({kind, info->dwKeyFlag, info->dTime, info->dwSequence});
          return 1;
        },
        this);
  }
  // The viewer's answer to its request has come; its record is freed. Frames
  // that were served before the answer have been handed on by then (the link
  // delivers in order), as a viewer sees them when it opens its player there.
  void TakeAnswer() {
    Posted answer{};
    ASSERT_TRUE(viewerWindow_.Take(WM_RELAY_CHANNEL_NOTIFY, &answer));
    // The answer record belongs to the viewer engine and is released through its own records, not
    // through Pelk_Delete.
    viewer_.Records().Delete(reinterpret_cast<void*>(answer.wParam), PELK_DELETE_RECORD);
  }
  // Locked count of received frames, polled by WaitFor until the expected number has arrived.
  size_t Frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
  }

  Window server_;
  Window viewerWindow_;
  pelk::Engine viewer_;
  // Login handle; 0 means no login, which SetUp rejects.
  LONG login_ = 0;
  std::mutex mutex_;
  std::vector<Frame> frames_;
};

// Zero-filled buffer of the given size with the codec text at its start; the zeros after it end
// the string, so an empty codec leaves the whole block zero. The text must be shorter than size.
std::vector<BYTE> Block(size_t size, const char* codec) {
  std::vector<BYTE> block(size, 0);
  std::memcpy(block.data(), codec, std::strlen(codec));
  return block;
}

// Only flags and time are set; every other header field stays zero.
FrameHeader Header(uint32_t flags, uint32_t time) {
  FrameHeader header{};
  header.dwFlags = flags;
  header.dwTimeStamp = time;
  return header;
}

// The pointer is valid only while the header it views is alive.
const BYTE* Bytes(const FrameHeader& header) { return reinterpret_cast<const BYTE*>(&header); }

}  // namespace

TEST_F(RelayVideoSessionTest, AStreamWithoutAudioIsAnsweredOnceAndItsFramesAreCounted) {
  DWORD word = 0;
  const RelayRequestRecord request = Ask(&word);
  CRelayVideoSession session(nullptr);
  session.Set(request.szDevKey, request.dwStream, request.dwChannel, request.dwWord3, word);
  const std::vector<BYTE> video = Block(PELK_VIDEO_PARAM_SIZE, "H264 640x360");
  const std::vector<BYTE> audio = Block(PELK_AUDIO_PARAM_SIZE, "");
  // Counts are reset after Ask, so only the two Answer calls below are counted.
  PelkTestReset();
  session.Answer(video.data(), audio.data());
  session.Answer(video.data(), audio.data());
  EXPECT_EQ(PelkTestCounts().rspDeviceVideo, 1);
  EXPECT_TRUE(session.IsAnswered());
  EXPECT_NE(session.RelayVideoHandle(), 0u);
  Posted answer{};
  ASSERT_TRUE(viewerWindow_.Take(WM_RELAY_CHANNEL_NOTIFY, &answer));
  const auto* notify = reinterpret_cast<const RelayVideoAnswer*>(answer.wParam);
  EXPECT_STREQ(reinterpret_cast<const char*>(notify->VideoParam), "H264 640x360");
  EXPECT_EQ(notify->AudioParam[0], 0);
  EXPECT_EQ(notify->dwMainId, 1u);
  EXPECT_EQ(notify->dwSubId, 2u);
  viewer_.Records().Delete(reinterpret_cast<void*>(answer.wParam), PELK_DELETE_RECORD);

  Receive();
  const BYTE data[8] = {0, 0, 0, 1, 0x65, 1, 2, 3};
  // Three video frames: the first is a key frame, times 1000, 1040 and 1080, and the viewer sees
  // sequences 1, 2 and 3.
  for (uint32_t i = 0; i < 3; ++i) {
    const FrameHeader header = Header(i == 0 ? kFrameFlagKey : 0, 1000 + 40 * i);
    EXPECT_EQ(session.ReportVideo(data, sizeof data, Bytes(header)), 0);
  }
  // Two audio frames at 2000 and 2020, numbered 1 and 2 on their own.
  for (uint32_t i = 0; i < 2; ++i) {
    const FrameHeader header = Header(kFrameFlagKey, 2000 + 20 * i);
    EXPECT_EQ(session.ReportAudio(data, sizeof data, Bytes(header)), 0);
  }
  // With no header the last frame information is reused. The expected sixth row is kind 0 with key
  // flag 1, time 2020 and sequence 2: the values of the last audio frame, not of the last video
  // frame.
  EXPECT_EQ(session.ReportVideo(data, sizeof data, nullptr), 0);  // the last frame information again
  ASSERT_TRUE(WaitFor([&] { return Frames() == 6; }));
  // The lock is held through the comparison, so no late frame can be appended while frames_ is
  // read.
  std::lock_guard<std::mutex> lock(mutex_);
  const Frame expected[] = {{0, 1, 1000, 1}, {0, 0, 1040, 2}, {0, 0, 1080, 3},
                            {1, 1, 2000, 1}, {1, 1, 2020, 2}, {0, 1, 2020, 2}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(frames_[i].kind, expected[i].kind) << i;
    EXPECT_EQ(frames_[i].keyFlag, expected[i].keyFlag) << i;
    EXPECT_EQ(frames_[i].time, expected[i].time) << i;
    EXPECT_EQ(frames_[i].sequence, expected[i].sequence) << i;
  }
}

TEST_F(RelayVideoSessionTest, AClosedSessionStopsServingAndCanBeAnsweredAgain) {
  DWORD word = 0;
  RelayRequestRecord request = Ask(&word);
  CRelayVideoSession session(nullptr);
  session.Set(request.szDevKey, request.dwStream, request.dwChannel, request.dwWord3, word);
  const std::vector<BYTE> video = Block(PELK_VIDEO_PARAM_SIZE, "H264");
  const std::vector<BYTE> audio = Block(PELK_AUDIO_PARAM_SIZE, "G711");
  session.Answer(video.data(), audio.data());
  const DWORD handle = session.RelayVideoHandle();
  ASSERT_NE(handle, 0u);
  TakeAnswer();
  const BYTE data[4] = {1, 2, 3, 4};
  const FrameHeader header = Header(kFrameFlagKey, 40);
  session.ReportVideo(data, 4, Bytes(header));
  // Reset after the frame was reported, so only Close's relay call is counted.
  PelkTestReset();
  session.Close();
  EXPECT_EQ(PelkTestCounts().closeDeviceVideo, 1);
  EXPECT_FALSE(session.IsAnswered());
  EXPECT_EQ(session.RelayVideoHandle(), 0u);
  EXPECT_STREQ(session.Name(), "");
  EXPECT_EQ(session.Owner(), nullptr);
  EXPECT_EQ(pelk::Engine::Default().server().OpenVideos(), 0u);

  // Filled and answered again, its counters start at 1 once more.
  request = Ask(&word);
  session.Set(request.szDevKey, request.dwStream, request.dwChannel, request.dwWord3, word);
  session.Answer(video.data(), audio.data());
  EXPECT_NE(session.RelayVideoHandle(), 0u);
  // The first session's frame is still on its way: the viewer takes the new
  // video from its answer on, and then sees only the new session's frames.
  TakeAnswer();
  Receive();
  session.ReportVideo(data, 4, Bytes(header));
  ASSERT_TRUE(WaitFor([&] { return Frames() == 1; }));
  std::lock_guard<std::mutex> lock(mutex_);
  // Sequence 1 shows the counters were reset by Close and not carried over from the first session.
  EXPECT_EQ(frames_[0].sequence, 1u);
}

TEST_F(RelayVideoSessionTest, ASessionNeverAnsweredClosesWithoutARelayCall) {
  CRelayVideoSession session(nullptr);
  // Filled by hand with no request behind it; word 99 reaches no peer.
  session.Set(kKey, 1, 2, 0, 99);
  const std::vector<BYTE> none = Block(PELK_VIDEO_PARAM_SIZE, "");
  PelkTestReset();
  session.Answer(none.data(), none.data());  // no media described: nothing sent, answered all the same
  EXPECT_TRUE(session.IsAnswered());
  EXPECT_EQ(PelkTestCounts().rspDeviceVideo, 0);
  // Without a relay video handle a frame goes nowhere.
  const BYTE data[4] = {1, 2, 3, 4};
  const FrameHeader header = Header(kFrameFlagKey, 40);
  EXPECT_EQ(session.ReportVideo(data, 4, Bytes(header)), -1);
  // The sequence advances to 1 even though the frame was not sent.
  EXPECT_EQ(session.FrameInfo().dwSequence, 1u);
  session.Close();
  // Without a relay video handle Close makes no relay call, yet it still clears the answered
  // state.
  EXPECT_EQ(PelkTestCounts().closeDeviceVideo, 0);
  EXPECT_FALSE(session.IsAnswered());
}
