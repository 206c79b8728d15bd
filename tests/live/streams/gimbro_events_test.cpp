// The device-messaging sink: which event becomes which message for which window.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "clipta/clipta_ctrl.h"
#include "common/file_bytes.h"
#include "common/full_disk.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "core/devices/dev_info.h"
#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "fake_device_process.h"
#include "live/live_messages.h"
#include "live/streams/gimbro_events.h"
#include "live/streams/record_write_state.h"
#include "maker_test_support.h"
#include "streva/streva_ctrl.h"
#include "tests/live/message_window.h"

namespace {

// These values are also indices into windows_. Their order must match the four Set calls in SetUp
// and the loop bound of 4 in the first test.
enum Target { kMain, kMaint, kRecordSearch, kPtz };
// The payload picks which field is compared: kValue compares lParam, kText the text copied from
// the message, kMaintRecord the MaintResponse record that lParam points to, and kAlarm the alarm
// bytes.
enum Payload { kValue, kText, kMaintRecord, kAlarm };

struct Row {
  const char* name;
  std::function<void(CGimbroEvents&)> raise;
  Target target;
  UINT msg;
  // In kMaintRecord rows this is also the code expected inside the record's packed response word.
  WPARAM wParam;
  Payload payload;
  LPARAM lParam;     // kValue only
  const char* text;  // kText and kMaintRecord
};

// This matches the single DevInfo that SetUp installs. The sink drops alarms for any other id.
constexpr LONG kId = 77;

class GimbroEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // MessageWindow reads messages in this list as text and fills ReceivedMessage::text, which
    // kText rows compare.
    const std::vector<UINT> texts = {WM_DEVCHANNELSCHANGED, WM_DEVSTATEREPORT, WM_PTZ_RESPONSE,
                                     WM_REMOTE_RECFILE_RESPONSE, WM_NVR_RECDAY_RESPONSE};
    for (auto& w : windows_) {
      w = std::make_unique<MessageWindow>();
      w->textMessages = texts;
    }
    sink_.SetMainWindow(windows_[kMain]->GetSafeHwnd());
    sink_.SetMaintenancePage(windows_[kMaint]->GetSafeHwnd());
    sink_.SetRecordSearchPage(windows_[kRecordSearch]->GetSafeHwnd());
    sink_.SetPtzPanel(windows_[kPtz]->GetSafeHwnd());
    // g_lstDevInfo is global and guarded by g_csAppData. The real list is swapped out into saved_
    // and replaced by one device with GimbroId kId. TearDown swaps it back so later code sees the
    // original list.
    CsLock lock(&g_csAppData);
    saved_.swap(g_lstDevInfo);
    DevInfo dev;
    dev.GimbroId = kId;
    g_lstDevInfo.push_back(dev);
  }
  void TearDown() override {
    CsLock lock(&g_csAppData);
    saved_.swap(g_lstDevInfo);
  }

  std::unique_ptr<MessageWindow> windows_[4];
  CGimbroEvents sink_;
  std::list<DevInfo> saved_;
};

TEST_F(GimbroEventsTest, EachEventPostsItsMessageToItsWindow) {
  // The fields and a byte far into reserved are set to nonzero values so that the byte-for-byte
  // memcmp below compares more than zeros.
  GimbroAlarmRecord alarm;
  alarm.year = 2026;
  alarm.type = 9;
  alarm.reserved[131] = 0x5A;
  // Status 17 goes to two places: maintenance with lParam 17, and record search with the transfer
  // number read from the text. "12" gives 12 and "12x" gives 0. Aux 1021 is the only row whose
  // expected wParam is 0. The 1002, 1007 and 1009 rows turn the packed result into a wParam from
  // 20001 to 20004 and carry kId in lParam.
  const std::vector<Row> rows = {
      {"status 15", [](CGimbroEvents& s) { s.DevStatusResponse(kId, 15, "x"); }, kMaint, WM_FILE_TRANSFER_EVENT, kId,
       kValue, 15, nullptr},
      {"status 17 maint", [](CGimbroEvents& s) { s.DevStatusResponse(kId, 17, "12"); }, kMaint, WM_FILE_TRANSFER_EVENT,
       kId, kValue, 17, nullptr},
      // The record search page learns which transfer failed; a text that names
      // none gives 0.
      {"status 17 search", [](CGimbroEvents& s) { s.DevStatusResponse(kId, 17, "12"); }, kRecordSearch,
       WM_FILE_TRANSFER_EVENT, kId, kValue, 12, nullptr},
      {"status 17 search unnamed", [](CGimbroEvents& s) { s.DevStatusResponse(kId, 17, "12x"); }, kRecordSearch,
       WM_FILE_TRANSFER_EVENT, kId, kValue, 0, nullptr},
      {"status 26", [](CGimbroEvents& s) { s.DevStatusResponse(kId, 26, "4"); }, kMain, WM_DEVCHANNELSCHANGED, kId,
       kText, 0, "4"},
      {"status 27", [](CGimbroEvents& s) { s.DevStatusResponse(kId, 27, "0101"); }, kMain, WM_DEVSTATEREPORT, kId,
       kText, 0, "0101"},
      {"status other", [](CGimbroEvents& s) { s.DevStatusResponse(kId, 4, "online"); }, kMain, WM_DEVSTATUSRESPONSE,
       kId, kValue, 4, nullptr},
      {"ptz", [](CGimbroEvents& s) { s.PTZResponse(kId, GimbroPackResponse(1, 33), "ptz ok"); }, kPtz, WM_PTZ_RESPONSE,
       kId, kText, 0, "ptz ok"},
      {"aux 1021", [](CGimbroEvents& s) { s.AUXResponse(kId, GimbroPackResponse(0, 1021), "files"); }, kRecordSearch,
       WM_REMOTE_RECFILE_RESPONSE, 0, kText, 0, "files"},
      {"aux 3001", [](CGimbroEvents& s) { s.AUXResponse(kId, GimbroPackResponse(0, 3001), "days"); }, kRecordSearch,
       WM_NVR_RECDAY_RESPONSE, kId, kText, 0, "days"},
      {"aux 1012", [](CGimbroEvents& s) { s.AUXResponse(kId, GimbroPackResponse(0, 1012), "v1.2"); }, kMaint,
       WM_MAINT_RESPONSE, 1012, kMaintRecord, 0, "v1.2"},
      {"aux 1014", [](CGimbroEvents& s) { s.AUXResponse(kId, GimbroPackResponse(2, 1014), "info"); }, kMaint,
       WM_MAINT_RESPONSE, 1014, kMaintRecord, 0, "info"},
      {"aux 1002", [](CGimbroEvents& s) { s.AUXResponse(kId, GimbroPackResponse(0, 1002), ""); }, kMaint,
       WM_MAINT_RESPONSE, 1002, kValue, kId, nullptr},
      {"aux 1002 refused", [](CGimbroEvents& s) { s.AUXResponse(kId, GimbroPackResponse(1, 1002), ""); }, kMaint,
       WM_MAINT_RESPONSE, 20003, kValue, kId, nullptr},
      {"aux 1007 refused", [](CGimbroEvents& s) { s.AUXResponse(kId, GimbroPackResponse(2, 1007), ""); }, kMaint,
       WM_MAINT_RESPONSE, 20004, kValue, kId, nullptr},
      {"aux 1009 ok", [](CGimbroEvents& s) { s.AUXResponse(kId, GimbroPackResponse(0, 1009), ""); }, kMaint,
       WM_MAINT_RESPONSE, 20001, kValue, kId, nullptr},
      {"aux 1009 failed", [](CGimbroEvents& s) { s.AUXResponse(kId, GimbroPackResponse(3, 1009), ""); }, kMaint,
       WM_MAINT_RESPONSE, 20002, kValue, kId, nullptr},
      {"aux 1017", [](CGimbroEvents& s) { s.AUXResponse(kId, GimbroPackResponse(5, 1017), ""); }, kMaint,
       WM_STORAGE_FORMAT_RESPONSE, 5, kValue, kId, nullptr},
      {"aux 1018", [](CGimbroEvents& s) { s.AUXResponse(kId, GimbroPackResponse(0, 1018), ""); }, kMaint,
       WM_STORAGE_UNMOUNT_RESPONSE, 0, kValue, kId, nullptr},
      {"alarm", [&](CGimbroEvents& s) { s.AlarmRecv(kId, &alarm); }, kMain, WM_DEVALARM, kId, kAlarm, 0, nullptr},
  };
  // Each row is checked on its own. Every window is cleared, the event is raised, and
  // DeliverPosted dispatches whatever the sink posted.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (auto& w : windows_) w->received.clear();
    MessageWindow& target = *windows_[row.target];
    std::string recordText;
    LONG recordId = 0, recordWord = 0;
    GimbroAlarmRecord gotAlarm;
    // The pointers in lParam are read only here, during delivery. The final LiveCount check
    // expects each MaintResponse to be released after its message is handled, so the fields are
    // copied out now.
    target.inspect = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
      if (msg == WM_MAINT_RESPONSE && (wParam == 1012 || wParam == 1014)) {
        const auto* record = reinterpret_cast<const MaintResponse*>(lParam);
        recordText = record->text;
        recordId = record->gimbroId;
        recordWord = record->response;
      }
      if (msg == WM_DEVALARM) gotAlarm = *reinterpret_cast<const GimbroAlarmRecord*>(lParam);
    };
    row.raise(sink_);
    DeliverPosted();
    // inspect captures this iteration's locals by reference, so it is cleared before they go out
    // of scope.
    target.inspect = nullptr;
    ASSERT_EQ(target.received.size(), 1u);
    const ReceivedMessage& got = target.received[0];
    EXPECT_EQ(got.msg, row.msg);
    EXPECT_EQ(got.wParam, row.wParam);
    if (row.payload == kValue) {
      EXPECT_EQ(got.lParam, row.lParam);
    }
    if (row.payload == kText) {
      EXPECT_EQ(got.text, row.text);
    }
    if (row.payload == kMaintRecord) {
      EXPECT_EQ(recordText, row.text);
      EXPECT_EQ(recordId, kId);
      // GimbroResponseCode takes the code back out of the packed word. For example,
      // GimbroPackResponse(2, 1014) gives back 1014, which equals the row's wParam.
      EXPECT_EQ(GimbroResponseCode(recordWord), static_cast<LONG>(row.wParam));
    }
    if (row.payload == kAlarm) {
      EXPECT_EQ(std::memcmp(&gotAlarm, &alarm, sizeof(alarm)), 0);
    }
    size_t others = 0;
    for (int t = 0; t < 4; ++t) {
      if (t != row.target) others += windows_[t]->received.size();
    }
    // Status 17 goes to two windows; every other row to its one window.
    EXPECT_EQ(others, std::string(row.name).rfind("status 17", 0) == 0 ? 1u : 0u);
  }
  // Every MaintResponse posted by the 1012 and 1014 rows must have been released once it was
  // delivered.
  EXPECT_EQ(MaintResponse::LiveCount(), 0);
}

TEST_F(GimbroEventsTest, DroppedEventsPostNothing) {
  GimbroAlarmRecord alarm;
  sink_.AlarmRecv(kId + 1, &alarm);                          // unknown device
  sink_.AUXResponse(kId, GimbroPackResponse(1, 1021), "x");  // failed answers
  sink_.AUXResponse(kId, GimbroPackResponse(1, 3001), "x");
  sink_.AUXResponse(kId, GimbroPackResponse(0, 1007), "x");  // a restart taken: seen when the device is back
  sink_.AUXResponse(kId, GimbroPackResponse(0, 4444), "x");  // unknown code
  // DeliverPosted dispatches everything that was posted. Empty windows therefore mean nothing was
  // posted at all, not merely that it was left undelivered.
  DeliverPosted();
  for (auto& w : windows_) EXPECT_TRUE(w->received.empty());
}

TEST_F(GimbroEventsTest, RecordSearchEventsBeforeThePageExistsAreDropped) {
  int calls = 0;
  // All three replay handlers bump the same counter, so any call at all fails the check below.
  sink_.SetReplayHandlers([&](LONG, const BYTE*, LONG, const BYTE*, uint32_t) { ++calls; },
                          [&](LONG, std::string, LONG) { ++calls; }, [&](LONG, LONG, LONG) { ++calls; });
  // With no page set, even the replay calls that bypass messages are expected to skip their
  // handlers.
  sink_.SetRecordSearchPage(nullptr);
  const BYTE data[4] = {1, 2, 3, 4};
  sink_.MediaDataRecv(kId, data, 4, data, GIMBRO_MEDIA_NVR_REPLAY);
  sink_.MediaParamRecv(kId, "p", GIMBRO_MEDIA_NVR_REPLAY);
  sink_.ReplayStatus(kId, 1, 2);
  sink_.AUXResponse(kId, GimbroPackResponse(0, 1021), "files");
  sink_.DevStatusResponse(kId, 17, "");
  DeliverPosted();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(windows_[kRecordSearch]->received.empty());
  EXPECT_EQ(windows_[kMaint]->received.size(), 1u);  // status 17 still reaches maintenance
}

TEST_F(GimbroEventsTest, DirectCallsReachTheirHandlers) {
  std::vector<std::string> calls;
  sink_.SetTalkHandlers(
      [&](LONG id, const BYTE*, LONG length, const BYTE*) {
        calls.push_back("talkdata " + std::to_string(id) + " " + std::to_string(length));
      },
      [&](LONG id, std::string text) { calls.push_back("talkparam " + std::to_string(id) + " " + text); });
  sink_.SetReplayHandlers(
      [&](LONG id, const BYTE*, LONG length, const BYTE*, uint32_t word) {
        calls.push_back("replaydata " + std::to_string(id) + " " + std::to_string(length) + " " + std::to_string(word));
      },
      [&](LONG id, std::string text, LONG kind) {
        calls.push_back("replayparam " + std::to_string(id) + " " + text + " " + std::to_string(kind));
      },
      [&](LONG id, LONG state, LONG value) {
        calls.push_back("state " + std::to_string(id) + " " + std::to_string(state) + " " + std::to_string(value));
      });
  const BYTE data[3] = {9, 9, 9};
  // Only the first two of the 16 header bytes are nonzero. The expected replay word 513 is bytes
  // 01 02 00 00 read as a little-endian word, 0x0201.
  const BYTE header[16] = {0x01, 0x02, 0, 0};
  sink_.MediaDataRecv(kId, data, 3, header, GIMBRO_MEDIA_TALK);
  sink_.MediaDataRecv(kId, data, 3, header, GIMBRO_MEDIA_NVR_REPLAY);
  sink_.MediaDataRecv(kId, data, 3, header, 9);  // other kinds: ignored
  sink_.MediaParamRecv(kId, "talk", GIMBRO_MEDIA_TALK);
  sink_.MediaParamRecv(kId, "nvr", GIMBRO_MEDIA_NVR_REPLAY);
  // The kind passed to the replay handler is not the media kind: NVR replay is expected to become
  // 4 and kind 7 to become 1.
  sink_.MediaParamRecv(kId, "ipc", 7);
  sink_.MediaParamRecv(kId, "", 7);  // empty: refused
  sink_.ReplayStatus(kId, 5, 6);
  // Kind 9 and the empty text add no entry. The list follows the call order above.
  const std::vector<std::string> expected = {"talkdata 77 3",        "replaydata 77 3 513",  "talkparam 77 talk",
                                             "replayparam 77 nvr 4", "replayparam 77 ipc 1", "state 77 5 6"};
  EXPECT_EQ(calls, expected);

  // Without a main window the talk handlers are not called.
  calls.clear();
  // The window is destroyed but the sink keeps the old handle. The talk handlers are expected to
  // be skipped once that handle no longer names a live window.
  windows_[kMain].reset();
  sink_.MediaDataRecv(kId, data, 3, header, GIMBRO_MEDIA_TALK);
  sink_.MediaParamRecv(kId, "talk", GIMBRO_MEDIA_TALK);
  EXPECT_TRUE(calls.empty());
}

TEST_F(GimbroEventsTest, PayloadIsFreedWhenTheTargetWindowIsGone) {
  // The record is posted but not yet delivered, so one record is live.
  sink_.AUXResponse(kId, GimbroPackResponse(0, 1012), "posted, never delivered");
  EXPECT_EQ(MaintResponse::LiveCount(), 1);
  windows_[kMaint].reset();  // gone before delivery
  // The target window was destroyed before delivery, yet dispatching still releases the record.
  DeliverPosted();
  EXPECT_EQ(MaintResponse::LiveCount(), 0);
  // No DeliverPosted follows this call. The count stays at 0 because a post to a dead handle
  // releases the record at once.
  sink_.AUXResponse(kId, GimbroPackResponse(0, 1014), "to a dead handle");
  EXPECT_EQ(MaintResponse::LiveCount(), 0);
  sink_.SetMaintenancePage(nullptr);
  sink_.AUXResponse(kId, GimbroPackResponse(0, 1014), "to no window");
  EXPECT_EQ(MaintResponse::LiveCount(), 0);
}

// An ONVIF camera refuses the password: the client log says which device and why.
TEST_F(GimbroEventsTest, ARefusedLoginIsExplainedInTheClientLog) {
  TempFolder folder;
  // OpenLogFile returns 0 on success.
  ASSERT_EQ(OpenLogFile((folder.Path() + "clientlog.txt").c_str()), 0);
  // The camera accepts only the password "right", so the login below with "wrong" is refused.
  FakeOnvifCamera camera(0, {"--password", "right"});
  ASSERT_TRUE(camera.Ready());
  CGimbroCtrl ctrl;
  ctrl.Advise(&sink_);
  const LONG id = ctrl.AddDevice("127.0.0.1", camera.Port(), "admin", "wrong");
  {
    CsLock lock(&g_csAppData);
    DevInfo& gate = g_lstDevInfo.front();
    gate.GimbroId = id;
    std::snprintf(gate.DevName, sizeof gate.DevName, "%s", "Gate");
  }
  auto log = [&] { return ReadFile(folder.Path() + "clientlog.txt"); };
  const bool explained = WaitFor([&] { return log().find("NotAuthorized") != std::string::npos; });
  // The control is released and the log closed before the assertion, so both happen even if it
  // fails and the file is complete when read.
  ctrl.Release();
  CloseLogFile();
  ASSERT_TRUE(explained) << log();
  const std::string text = log();
  // rfind picks the last DevStatusResponse line, and the check runs from there to the end of the
  // log.
  const std::string line = text.substr(text.rfind("CGimbroEvents::DevStatusResponse"));
  EXPECT_NE(line.find("DevName=Gate, status=5, login refused: GetDeviceInformation: SOAP fault"), std::string::npos)
      << line;
}

}  // namespace

// Two cameras record when the disk fills: every recording fails, and tries a
// new file every 10 s, yet the main window is told once; once there is room
// the recordings go on by themselves and that is told once too; a disk that
// fills again, or is taken away and comes back, is told again.
TEST(RecordWriteStateTest, ADiskThatFillsWhileRecordingIsToldOncePerChange) {
  MessageWindow window;
  // Write-state messages go to this window. The window is cleared again at the end.
  recordwrite::SetWindow(window.GetSafeHwnd());
  TempFolder temp;
  CCliptaCtrl clipta;
  CCliptaEvents sink;
  clipta.Advise(&sink);
  const VideoParamBlock video = CifH264VideoParams();
  for (long stream : {1, 2}) {
    ASSERT_EQ(clipta.BeginStream(stream), 0);
    ASSERT_EQ(clipta.SetVideoParam(stream, reinterpret_cast<const BYTE*>(&video), 536), 0);
  }
  uint32_t frameNo = 0;
  auto feed = [&](int frames) {
    for (int i = 0; i < frames; ++i, ++frameNo) {
      // Every 25th frame is a key frame. Timestamps step by 40, so 25 frames span 1000 and
      // feed(800) spans 32000, the 32 s in the comment below.
      FrameHeader header{frameNo % 25 == 0 ? kFrameFlagKey : 0, frameNo, frameNo * 40, 0};
      // A start code is followed by a first byte that differs for key frames. The rest of the 600
      // bytes is zero.
      BYTE data[600] = {0, 0, 0, 1, static_cast<BYTE>(frameNo % 25 == 0 ? 0x65 : 0x41)};
      for (long stream : {1, 2})
        clipta.InputVideo(stream, data, sizeof data, reinterpret_cast<const BYTE*>(&header), 16);
    }
  };
  // window.received is never cleared, so told returns the whole history of states. That is why
  // each expectation repeats the earlier values.
  auto told = [&] {
    DeliverPosted();
    std::vector<WPARAM> states;
    for (const ReceivedMessage& m : window.received) {
      if (m.msg == WM_RECORD_WRITE_STATE) states.push_back(m.wParam);
    }
    return states;
  };
  // One key frame reaches both streams before any recording starts.
  feed(1);
  const std::string disk = temp.Path() + "disk";
  for (long stream : {1, 2})
    ASSERT_GE(clipta.BeginRecordFile(stream, disk + "/day" + std::to_string(stream), 0, 3600, 3600, 1), 1);
  // 50 frames span 2 s of writes to a working disk, and nothing is told.
  feed(50);
  EXPECT_TRUE(told().empty());
  {
    // FullDisk lasts only for this block, and its destructor makes room again.
    FullDisk full;
    feed(800);  // 32 s: each recording fails, then fails its new files three times
  }
  // Both streams fail, and retry several times, yet exactly one 1 is told.
  EXPECT_EQ(told(), std::vector<WPARAM>{1});
  EXPECT_TRUE(recordwrite::Failing());
  // 300 frames span 12 s, which is longer than the 10 s retry, so a new file is tried with room
  // available and a single 0 follows.
  feed(300);
  EXPECT_EQ(told(), (std::vector<WPARAM>{1, 0}));
  {
    FullDisk full;
    // 100 frames span 4 s of a full disk, and another 1 is expected.
    feed(100);
  }
  EXPECT_EQ(told(), (std::vector<WPARAM>{1, 0, 1}));
  feed(300);
  EXPECT_EQ(told(), (std::vector<WPARAM>{1, 0, 1, 0}));

  // The disk is taken away, and comes back.
  std::filesystem::remove_all(disk);
  // With the folder gone, 32 s of frames fail and retry, and one more 1 is expected.
  feed(800);
  EXPECT_EQ(told(), (std::vector<WPARAM>{1, 0, 1, 0, 1}));
  std::filesystem::create_directory(disk);
  // 300 frames again span more than the 10 s retry after the folder is recreated.
  feed(300);
  EXPECT_EQ(told(), (std::vector<WPARAM>{1, 0, 1, 0, 1, 0}));
  recordwrite::SetWindow(nullptr);
  clipta.Unadvise(&sink);
}
