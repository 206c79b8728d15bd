// Removing device records with their clean-ups: which records go, in which
// order the other windows hear of it, what the relay peers are told, that the
// clean-ups run without the list lock, and that a recording stream object
// ends its file and goes once the last copy of its record went.
#include "settings/devices/dev_delete.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_folder.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "fake_device_process.h"
#include "list_lock_probe.h"
#include "live/streams/relay_video_session.h"
#include "live/streams/rtsp_events.h"
#include "live/streams/stream_objects.h"
#include "maker/gimbro/gimbro.h"
#include "maker_test_support.h"
#include "pelk/pelk.h"
#include "pelk/pelk_testing.h"
#include "streva/streva_ctrl.h"

namespace {

// A bare record with only id, name, address and type set. Each test adds stream objects, a control
// or flags as it needs them.
DevInfo Record(const char* id, const char* name, int type, const char* ip) {
  DevInfo dev;
  CopyFixedText(dev.DevId, id);
  CopyFixedText(dev.DevName, name);
  CopyFixedText(dev.IPAddr, ip);
  dev.DevType = type;
  return dev;
}

// Matches on DevId alone. The id is copied into the lambda, so the matcher does not depend on the
// caller's string. Which of the matching records are taken depends on the device type, as the
// cases below show.
DevRecordMatch ById(const std::string& id) {
  return [id](const DevInfo& dev) { return FixedTextView(dev.DevId) == id; };
}

// True when another thread can take g_csAppData now: the caller does not hold it.
bool ListLockIsFree() {
  bool free = false;
  // The try is made from another thread, so a lock held by the calling thread shows as taken. A
  // successful try is released at once.
  std::thread probe([&free] {
    free = g_csAppData.mutex.try_lock();
    if (free) g_csAppData.mutex.unlock();
  });
  probe.join();
  return free;
}

// Every host callback appends a line to calls_, so the order of clean-ups can be compared as a
// list of strings. Each callback also notes whether the list lock was free at that moment.
class DevDeleteTest : public testing::Test {
 protected:
  void SetUp() override {
    PelkTestReset();
    host_.localMac = "00-1A-2B-3C-4D-5E";
    auto note = [this](std::string call) {
      calls_.push_back(std::move(call));
      // lockFree_ stays true only while every callback so far found the lock free. A single call
      // made under the lock leaves it false.
      lockFree_ = lockFree_ && ListLockIsFree();
    };
    host_.unbindDevice = [this, note](const char* id) {
      note(std::string("wall ") + id);
      // Also checks that the record being unbound is still in g_lstDevInfo when the TV wall hears
      // of it.
      listedWhenUnbound_ = listedWhenUnbound_ && IsListed(id);
    };
    // The list size at this moment shows whether the removed records had already left the list.
    host_.listChanged = [note] { note("trees " + std::to_string(g_lstDevInfo.size())); };
    host_.stopWatch = [note](DevInfo& dev, int flag) { note("watch " + std::to_string(flag) + " " + dev.DevName); };
    host_.recordingEnded = [note](const DevInfo& dev) { note(std::string("recorded ") + dev.DevName); };
    host_.removeFromMaintenance = [note](const DevInfo& dev) { note(std::string("maint ") + dev.IPAddr); };
    host_.removeMapPoint = [note](const char* name) { note(std::string("map ") + name); };
  }
  void TearDown() override {
    // Events queued while records were cleared are processed before the next test starts.
    g_lstDevInfo.clear();
    QCoreApplication::processEvents();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const DevInfo& dev : g_lstDevInfo) names.push_back(dev.DevName);
    return names;
  }

  static bool IsListed(const char* id) {
    for (const DevInfo& dev : g_lstDevInfo)
      if (FixedTextView(dev.DevId) == id) return true;
    return false;
  }

  DevRemovalHost host_;
  std::vector<std::string> calls_;
  bool lockFree_ = true;
  bool listedWhenUnbound_ = true;
};

}  // namespace

TEST_F(DevDeleteTest, WhichRecordsGoAndWhatTheRelayPeersHear) {
  struct Case {
    const char* what;
    const char* id;
    DevRemoval kind;
    int removed;
    std::vector<std::string> left;
    int listNotices;
    std::vector<long> channelsGone;  // Pelk_ReportDeviceState, in order
  } cases[] = {
      {"a video server: its five channels, each reported",
       "D1",
       DevRemoval::kDelete,
       5,
       {"Gate", "Gate 2", "Yard NVR", "Channel-1", "Door"},
       0,
       {1, 2, 3, 4, 5}},
      {"a camera: the first record of its id only, named by its tag",
       "C1",
       DevRemoval::kDelete,
       1,
       {"Server-Stream1", "Server-Stream2", "Server-Stream3", "Server-Stream4", "Server-Stream5", "Gate 2", "Yard NVR",
        "Channel-1", "Door"},
       0,
       {static_cast<long>(Pelk_DeviceTag("Gate"))}},
      {"an NVR: every record, a list notice each, no channel states",
       "N1",
       DevRemoval::kDelete,
       2,
       {"Server-Stream1", "Server-Stream2", "Server-Stream3", "Server-Stream4", "Server-Stream5", "Gate", "Gate 2",
        "Door"},
       2,
       {}},
      {"a decoder: the first record",
       "X1",
       DevRemoval::kDelete,
       1,
       {"Server-Stream1", "Server-Stream2", "Server-Stream3", "Server-Stream4", "Server-Stream5", "Gate", "Gate 2",
        "Yard NVR", "Channel-1"},
       0,
       {static_cast<long>(Pelk_DeviceTag("Door"))}},
      {"a change: the same records, the relay told nothing",
       "D1",
       DevRemoval::kModify,
       5,
       {"Gate", "Gate 2", "Yard NVR", "Channel-1", "Door"},
       0,
       {}},
      {"an unknown id: nothing",
       "Z9",
       DevRemoval::kDelete,
       0,
       {"Server-Stream1", "Server-Stream2", "Server-Stream3", "Server-Stream4", "Server-Stream5", "Gate", "Gate 2",
        "Yard NVR", "Channel-1", "Door"},
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PelkTestReset();
    g_lstDevInfo.clear();
    // Each case rebuilds the same ten records: five D1 video-server channels, two C1 cameras, two
    // N1 NVR records and one X1 decoder.
    for (int i = 1; i <= 5; ++i) {
      g_lstDevInfo.push_back(Record("D1", ("Server-Stream" + std::to_string(i)).c_str(), 0, "10.0.0.6"));
    }
    g_lstDevInfo.push_back(Record("C1", "Gate", 1, "10.0.0.5"));
    g_lstDevInfo.push_back(Record("C1", "Gate 2", 1, "10.0.0.5"));
    g_lstDevInfo.push_back(Record("N1", "Yard NVR", 4, "10.0.0.4"));
    g_lstDevInfo.push_back(Record("N1", "Channel-1", 4, "10.0.0.4"));
    g_lstDevInfo.push_back(Record("X1", "Door", 2, "10.0.0.7"));
    // For a camera or decoder, only the first record of the id goes, and its reported channel is
    // Pelk_DeviceTag of its name. A video server loses all five channels and reports 1 to 5. NVR
    // records each get a list notice instead. kModify removes the same records but reports
    // nothing.
    EXPECT_EQ(RemoveDeviceRecords(ById(c.id), c.kind, host_), c.removed);
    EXPECT_EQ(Names(), c.left);
    EXPECT_EQ(PelkTestCounts().notifyUpdateDeviceList, c.listNotices);
    std::vector<long> channels;
    for (const PelkDeviceStateReport& state : PelkTestDeviceStates()) {
      channels.push_back(state.channel);
      EXPECT_EQ(state.state, 0);
      // Every report carries state 0 and a key made of the host's localMac, a colon and the
      // record's address.
      EXPECT_EQ(state.deviceKey.rfind("00-1A-2B-3C-4D-5E:10.0.0.", 0), 0u) << state.deviceKey;
    }
    EXPECT_EQ(channels, c.channelsGone);
  }
}

TEST_F(DevDeleteTest, EachRecordIsCleanedUpInOrderWithoutTheListLock) {
  g_lstDevInfo = {Record("N1", "Yard NVR", 4, "10.0.0.4"), Record("C1", "Gate", 1, "10.0.0.5"),
                  Record("N1", "Channel-1", 4, "10.0.0.4")};
  // Only the second N1 record is watched, so it alone gets a stopWatch call, with flag 0 on a
  // delete.
  g_lstDevInfo.back().bWatched = 1;
  EXPECT_EQ(RemoveDeviceRecords(ById("N1"), DevRemoval::kDelete, host_), 2);
  // The TV wall lets each record go while it is still listed, the trees are
  // rebuilt from the list without them, then each record in turn.
  EXPECT_EQ(calls_, (std::vector<std::string>{"wall N1", "wall N1", "trees 1", "maint 10.0.0.4", "map Yard NVR",
                                              "watch 0 Channel-1", "maint 10.0.0.4", "map Channel-1"}));
  EXPECT_TRUE(lockFree_) << "a clean-up ran under g_csAppData";
  EXPECT_TRUE(listedWhenUnbound_) << "the TV wall was asked after the record left the list";

  // A change: its panes wait for the device (flag 1); its TV-wall monitors
  // and map point stay, to follow the changed record.
  calls_.clear();
  g_lstDevInfo.front().bWatched = 1;
  EXPECT_EQ(RemoveDeviceRecords(ById("C1"), DevRemoval::kModify, host_), 1);
  // On kModify there is no wall call and no map call. The trees see an empty list, and the watched
  // record gets flag 1.
  EXPECT_EQ(calls_, (std::vector<std::string>{"trees 0", "watch 1 Gate", "maint 10.0.0.5"}));
  EXPECT_TRUE(lockFree_);

  // Taking the records out waits for the recording thread's hold on the list.
  g_lstDevInfo = {Record("C2", "Dock", 1, "10.0.0.8")};
  // WaitedForTheListLock is expected to report that the removal waited while the lock was held
  // elsewhere.
  EXPECT_TRUE(WaitedForTheListLock([&] { RemoveDeviceRecords(ById("C2"), DevRemoval::kDelete, host_); }));
  EXPECT_TRUE(g_lstDevInfo.empty());
}

TEST_F(DevDeleteTest, ARecordingStreamEndsItsFileAndGoesWithItsRecord) {
  TempFolder folder;
  CStrevaCtrl ctrl;
  // Live objects are counted first, so the final check proves that both of this record's objects
  // were released.
  const long objectsBefore = LiveStreamObjects();
  DevInfo gate = Record("C1", "Gate", 1, "10.0.0.5");
  gate.pRtspEvent1 = MakeStreamObject(&ctrl);
  gate.pRtspEvent2 = MakeStreamObject(&ctrl);
  // The main stream records (parameters made up: the control knows no such
  // stream, its pump finds nothing) and serves a relay peer.
  CRtspEvents* main = gate.pRtspEvent1;
  // Stream id 41 ties the parameter block and StartRecord below to this stream. The block marks
  // video as present and valid with the H.264 codec before recording starts.
  main->SetStreamInfo(41, 1, 0, FALSE);
  MediaParamBlock block{};
  std::strcpy(block.szCodecTag, kMediaCodecTag);
  block.wVideoPresent = 1;
  block.video.dwValid = 1;
  block.video.dwCodec = kVideoCodecH264;
  main->MediaRecv(41, kMediaTypeParam, reinterpret_cast<const BYTE*>(&block), sizeof block);
  // The test stops unless StartRecord returns at least 1. The file goes under the temporary
  // folder.
  ASSERT_GE(main->StartRecord(41, 3600, 1800, folder.Path() + "rec", 0), 1);
  main->AttachRelaySession(std::make_unique<CRelayVideoSession>(nullptr));
  ASSERT_TRUE(main->IsRecording());
  gate.bRecording = 1;
  g_lstDevInfo = {gate};
  // The local copy is reset, so the listed record holds the only copy of the stream pointers and
  // its removal is the last copy going.
  gate = DevInfo{};

  EXPECT_EQ(RemoveDeviceRecords(ById("C1"), DevRemoval::kDelete, host_), 1);
  // Because bRecording is set, recordingEnded runs between the tree rebuild and the maintenance
  // clean-up. There is no watch call, since bWatched is unset.
  EXPECT_EQ(calls_, (std::vector<std::string>{"wall C1", "trees 0", "recorded Gate", "maint 10.0.0.5", "map Gate"}));
  EXPECT_FALSE(main->IsRecording());
  EXPECT_FALSE(main->IsRelayServing()) << "the peer's video is closed";
  EXPECT_FALSE(main->IsPumpRunning());
  EXPECT_EQ(main->GetStreamId(), 0);
  // Pending events are run before counting, so a release posted to the event loop has happened.
  QCoreApplication::processEvents();
  EXPECT_EQ(LiveStreamObjects(), objectsBefore) << "the stream objects went with the record";
}

// A device that goes - deleted, or changed and added again - is unregistered
// from the messaging control: its connection ends and its id is unknown.
TEST_F(DevDeleteTest, ARemovedRecordIsUnregistered) {
  CGimbroCtrl gimbro;
  // Each removal kind gets a fresh fake device and a fresh registration, both on the one shared
  // control.
  for (DevRemoval kind : {DevRemoval::kDelete, DevRemoval::kModify}) {
    FakeDeviceProcess device(0, {"--password", "pw"});
    ASSERT_TRUE(device.Ready());
    DevInfo cam = Record("Cam", "Cam", 1, "127.0.0.1");
    cam.pGimbroCtrl = &gimbro;
    cam.GimbroId = gimbro.AddDevice("127.0.0.1", device.Port(), "admin", "pw");
    ASSERT_GT(cam.GimbroId, 0);
    ASSERT_EQ(device.Take("LOGIN", 10.0), "LOGIN admin ok");
    g_lstDevInfo.push_back(cam);
    EXPECT_EQ(RemoveDeviceRecords(ById("Cam"), kind, host_), 1);
    EXPECT_EQ(device.Take("CLOSED", 10.0), "CLOSED");
    // The device sees CLOSED, and removing the old id again returns GIMBRO_ERR_UNKNOWN_DEVICE, so
    // the removal had already unregistered it.
    EXPECT_EQ(gimbro.RemoveDevice(cam.GimbroId), GIMBRO_ERR_UNKNOWN_DEVICE);
  }
  gimbro.Release();
}
