// The recording thread with the program's stream objects, pulling the RTSP
// test server, and alarms raised by the fake device: the files it leaves.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/held_port.h"
#include "common/wait_for.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "fake_device_process.h"
#include "gimbro/gimbro.h"
#include "live/live_messages.h"
#include "live/streams/gimbro_events.h"
#include "live/streams/rtsp_events.h"
#include "maker/morvik/morvik.h"
#include "maker_test_support.h"
#include "platform/text/codepage.h"
#include "platform/windows/wnd.h"
#include "rec_test_support.h"
#include "record_layout_check.h"
#include "records/playback/rec_file_source.h"
#include "records/recfile/rec_file_reader.h"
#include "records/recording/rec_scheme_manager.h"
#include "records/search/rec_day_map.h"
#include "records/search/rec_file_search.h"
#include "records/search/rec_folder_tree.h"
#include "rtsp_test_server.h"

namespace {

// Whether the record file (finished or still being written) holds a video
// frame on disk, as the program's reader reads it.
bool HoldsVideo(const std::string& file) {
  CRecFileReader reader;
  if (reader.Open(file.c_str()) != 1) return false;
  std::vector<BYTE> buffer(kRecMaxFrameSize);
  int isVideo = 0;
  int isKey = 0;
  while (reader.ReadFrame(buffer.data(), kRecMaxFrameSize, &isVideo, &isKey) > 0) {
    if (isVideo) return true;
  }
  return false;
}

class RecordingTest : public ::testing::Test, public RecListsFixture {
 protected:
  void SetUp() override {
    ASSERT_GT(port_.Port(), 0);
    ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py", port_.Port()));
    streva_ = std::make_unique<CStrevaCtrl>();
    main_ = std::make_unique<CRtspEvents>(nullptr, streva_.get());
    sub_ = std::make_unique<CRtspEvents>(nullptr, streva_.get());
    streva_->Advise(main_.get());
    streva_->Advise(sub_.get());
    DevInfo& cam = AddCamera("Cam1", "ID1");
    std::snprintf(cam.IPAddr, sizeof cam.IPAddr, "127.0.0.1");
    cam.VideoPort = server_.Port();
    cam.RtpOverRtsp = 1;
    cam.pRtspEvent1 = main_.get();
    cam.pRtspEvent2 = sub_.get();
    cam_ = &cam;
  }
  void TearDown() override {
    manager_.reset();  // stops the thread
    streva_->Unadvise(main_.get());
    streva_->Unadvise(sub_.get());
    main_.reset();
    sub_.reset();
    streva_.reset();
  }
  void StartManager() {
    manager_ = std::make_unique<CRecSchemeManager>(nullptr, &env_);
    ASSERT_EQ(manager_->StartThread(), 0);
  }
  std::string DayFolder(const char* kind) { return storage_.Path() + "store/Record/Cam1/Local/" + kind + "/2026/3/8"; }

  // Two cameras named `first` and `second` (GBK) record at once, each into the
  // folder of its name; the day map and the search each find its own file.
  // `folders`: the device folders under "Record" as the disk names them, sorted.
  void RecordTwoCamerasAndFindEach(const std::string& first, const std::string& second,
                                   std::vector<std::string>* folders) {
    std::snprintf(cam_->DevName, sizeof cam_->DevName, "%s", first.c_str());
    DevInfo& other = AddCamera(second.c_str(), "ID2");
    std::snprintf(other.IPAddr, sizeof other.IPAddr, "127.0.0.1");
    other.VideoPort = server_.Port();
    other.RtpOverRtsp = 1;
    CRtspEvents otherMain(nullptr, streva_.get());
    CRtspEvents otherSub(nullptr, streva_.get());
    streva_->Advise(&otherMain);
    streva_->Advise(&otherSub);
    other.pRtspEvent1 = &otherMain;
    other.pRtspEvent2 = &otherSub;
    RecSchemeInfo& scheme = AddScheme("Plan", 0, {storage_.Path() + "store"});
    AddSpan(scheme, 1, 8, Hms(8, 0, 0), Hms(8, 10, 0));
    AddDevice(scheme, *cam_);
    AddDevice(scheme, other);
    env_.SetNow(RecNowLocal(2026, 3, 8, 8, 0, 5));
    StartManager();
    const std::string record = storage_.Path() + "store/Record/";
    auto dayOf = [&](const DevInfo& dev) {
      return record + codepage::GbkToUtf8(RecDeviceFolderName(dev)) + "/Local/Schedule/2026/3/8";
    };
    const std::string firstDay = dayOf(*cam_);
    const std::string secondDay = dayOf(other);
    const bool recorded =
        WaitFor([&] { return cam_->bRecording == 1 && other.bRecording == 1; }, 20000) &&
        WaitFor([&] { return !FilesIn(firstDay, ".avi").empty() && !FilesIn(secondDay, ".avi").empty(); }, 20000);
    if (recorded) {
      WaitFor([] { return false; }, 2500);
      env_.SetNow(RecNowLocal(2026, 3, 8, 8, 10, 0));
      EXPECT_TRUE(WaitFor([&] { return cam_->bRecording == 0 && other.bRecording == 0; }, 20000));
    }
    manager_.reset();
    streva_->Unadvise(&otherMain);
    streva_->Unadvise(&otherSub);
    ASSERT_TRUE(recorded) << "both cameras record into their day folders";
    EXPECT_EQ(FilesIn(firstDay, ".avi").size(), 1u);
    EXPECT_EQ(FilesIn(secondDay, ".avi").size(), 1u);
    // Nothing else under Record: no folder of a character cut in two.
    folders->clear();
    for (const auto& entry : std::filesystem::directory_iterator(record)) folders->push_back(entry.path().filename());
    std::sort(folders->begin(), folders->end());

    for (const DevInfo* dev : {static_cast<const DevInfo*>(cam_), static_cast<const DevInfo*>(&other)}) {
      SCOPED_TRACE(dev == cam_ ? "first" : "second");
      RecDayInfo day;
      day.wYear = 2026;
      day.wMonth = 3;
      day.byDay = 8;
      ResetDayMap(day.szDayMap);
      CRecDayMapBuilder().SearchLocalRecByDevice(&day, *dev);
      ASSERT_EQ(day.lstFile.size(), 1u);
      EXPECT_NE(day.lstFile.front().strFilePath.find("\\Record\\" + RecDeviceFolderName(*dev) + "\\Local\\"),
                std::string::npos);
      EXPECT_GE(day.lstFile.front().nSeconds, 1);
      EXPECT_TRUE(DayMapHasRecords(day.szDayMap));

      RecFileQuery query;
      query.start = {2026, 3, 8, 0, 0, 0};
      query.end = {2026, 3, 8, 23, 59, 59};
      query.nMediaType = -1;
      std::vector<RecFileItem> items;
      ASSERT_EQ(CRecFileSearch().SearchLocalRecFile(*dev, query, items), 0);
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0].strFilePath, day.lstFile.front().strFilePath);
    }
  }

  // The camera's port stays the test's while its server is down, so that the
  // server started again gets it back.
  const HeldPort port_;
  RtspTestServer server_;
  std::unique_ptr<CStrevaCtrl> streva_;
  std::unique_ptr<CRtspEvents> main_;
  std::unique_ptr<CRtspEvents> sub_;
  DevInfo* cam_ = nullptr;
  TempFolder storage_;
  FakeRecEnvironment env_;
  std::unique_ptr<CRecSchemeManager> manager_;
};

// A schedule span records the camera into the day folder of the span's date and
// stops at the span's end: the file is finished with its index and readable.
TEST_F(RecordingTest, ScheduleSpanRecordsIntoTheDayFolderAndStopsAtItsEnd) {
  RecSchemeInfo& scheme = AddScheme("Plan", 0, {storage_.Path() + "store"});
  AddSpan(scheme, 1, 8, Hms(8, 0, 0), Hms(8, 10, 0));
  AddDevice(scheme, *cam_);
  env_.SetNow(RecNowLocal(2026, 3, 8, 8, 0, 5));
  StartManager();
  ASSERT_TRUE(WaitFor([&] { return cam_->bRecording == 1; }, 20000));
  ASSERT_TRUE(WaitFor([&] { return !FilesIn(DayFolder("Schedule"), ".avi").empty(); }, 20000));
  WaitFor([] { return false; }, 2500);  // a few seconds of video
  env_.SetNow(RecNowLocal(2026, 3, 8, 8, 10, 0));
  ASSERT_TRUE(WaitFor([&] { return cam_->bRecording == 0 && main_->GetStreamId() == 0; }, 20000));
  const auto files = FilesIn(DayFolder("Schedule"), ".avi");
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].substr(files[0].rfind('/') + 1);
  EXPECT_EQ(name.substr(6), "-vv1.avi");  // HHMMSS, video only, main stream
  const ProbeResult probe = Ffprobe(files[0]);
  ASSERT_TRUE(probe.ok);
  EXPECT_EQ(probe.videoCodec, "h264");
  EXPECT_GE(probe.videoFrames, 40);
  const LayoutSummary layout = ExpectRecordLayout(files[0]);
  EXPECT_EQ(layout.indexEntries, layout.videoChunks);
  EXPECT_EQ(layout.videoChunks, probe.videoPackets);
}

// An MPEG-4 camera (the stream headers only in its configuration, every key
// frame a group-of-VOP header and a picture) with each of the cameras' sounds:
// the recorder puts the headers in front of every key frame, and the files
// play in ffmpeg and in the program's own player, sound included.
TEST_F(RecordingTest, Mpeg4CameraWithSoundRecordsFilesThatPlayHereAndInFfmpeg) {
  struct Case {
    const char* audio;
    const char* ffmpegAudio;
    const char* codec;
    bool muLaw;
  } cases[] = {{"aac", "aac", "AAC", false}, {"pcmu", "pcm_mulaw", "G711", true}, {"pcma", "pcm_alaw", "G711", false}};
  Morvik_SetFileSourceFactory(MakeRecFileSource);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audio);
    ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py", 0, false,
                              {"--camera-video", "mpeg4", "--camera-audio", c.audio}));
    cam_->VideoPort = server_.Port();
    RecSchemeInfo& scheme = AddScheme("Plan", 0, {storage_.Path() + c.audio});
    scheme.RecAudio = 1;
    AddSpan(scheme, 1, 8, Hms(8, 0, 0), Hms(8, 10, 0));
    AddDevice(scheme, *cam_);
    env_.SetNow(RecNowLocal(2026, 3, 8, 8, 0, 5));
    StartManager();
    const std::string folder = storage_.Path() + c.audio + "/Record/Cam1/Local/Schedule/2026/3/8";
    ASSERT_TRUE(WaitFor([&] { return !FilesIn(folder, ".avi").empty(); }, 30000));
    WaitFor([] { return false; }, 3500);  // a few key frames
    env_.SetNow(RecNowLocal(2026, 3, 8, 8, 10, 0));
    ASSERT_TRUE(WaitFor([&] { return cam_->bRecording == 0 && main_->GetStreamId() == 0; }, 20000));
    manager_.reset();
    const auto files = FilesIn(folder, ".avi");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(files[0].size() - 8), "-av1.avi");

    const ProbeResult probe = Ffprobe(files[0]);
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.videoCodec, "mpeg4");
    EXPECT_EQ(probe.audioCodec, c.ffmpegAudio);
    EXPECT_GE(probe.videoFrames, 50);
    std::string errors;
    EXPECT_TRUE(FfmpegDecodesCleanly(files[0], &errors)) << errors;
    const LayoutSummary layout = ExpectRecordLayout(files[0]);
    EXPECT_EQ(layout.indexEntries, layout.videoChunks + layout.audioChunks);

    // The reader: the camera's headers from the VO code on, and in front of
    // every key frame.
    CRecFileReader reader;
    ASSERT_EQ(reader.Open(files[0].c_str()), 1);
    VideoParam video{};
    AudioParam audio{};
    reader.GetMediaInfo(nullptr, &video, &audio);
    EXPECT_STREQ(video.szCodec, "MP4V");
    ASSERT_GT(video.nCodecHeaderLen, 8);
    EXPECT_EQ(std::memcmp(video.byCodecHeader, "\x00\x00\x01\x00", 4), 0);
    EXPECT_STREQ(audio.szCodec, c.codec);
    EXPECT_EQ(audio.szCodec[5] == 'U', c.muLaw);
    std::vector<BYTE> buffer(kRecMaxFrameSize);
    int isVideo = 0;
    int isKey = 0;
    int keys = 0;
    for (int n; (n = reader.ReadFrame(buffer.data(), kRecMaxFrameSize, &isVideo, &isKey)) > 0;) {
      if (!isVideo || !isKey) continue;
      ++keys;
      ASSERT_GE(n, video.nCodecHeaderLen);
      EXPECT_EQ(std::memcmp(buffer.data(), video.byCodecHeader, video.nCodecHeaderLen), 0) << "key frame " << keys;
    }
    EXPECT_GE(keys, 2);

    // The program's player plays it to its end, picture and sound.
    MorvikEngine player;
    ASSERT_EQ(player.OpenFile(files[0].c_str()), 0);
    EXPECT_EQ(player.GetSetupState(kMorvikSetupVideo), 1);
    EXPECT_EQ(player.GetSetupState(kMorvikSetupAudio), 1);
    player.Command(kMorvikCmdFast, 8);
    EXPECT_TRUE(WaitFor([&] { return player.HasPicture(); }, 20000));
    EXPECT_TRUE(WaitFor([&] { return !player.IsFilePlaying(); }, 30000));
    player.Close();

    CsLock lock(&g_csAppData);
    for (RecSchemeInfo* each : g_lstRecSchemeInfo) delete each;
    g_lstRecSchemeInfo.clear();
  }
  Morvik_SetFileSourceFactory(nullptr);
}

// A device whose stream never opens is logged (once) and retried; the other
// device of the scheme records meanwhile.
TEST_F(RecordingTest, DeviceWithoutStreamDoesNotHoldUpTheOthers) {
  LogCapture log;
  DevInfo& dead = AddCamera("Dead", "ID2");
  std::snprintf(dead.IPAddr, sizeof dead.IPAddr, "127.0.0.1");
  const HeldPort closed;  // nothing listens there
  dead.VideoPort = closed.Port();
  CRtspEvents deadMain(nullptr, streva_.get());
  CRtspEvents deadSub(nullptr, streva_.get());
  dead.pRtspEvent1 = &deadMain;
  dead.pRtspEvent2 = &deadSub;
  RecSchemeInfo& scheme = AddScheme("Plan", 0, {storage_.Path() + "store"});
  AddSpan(scheme, 1, 8, Hms(0, 0, 0), Hms(23, 59, 59));
  AddDevice(scheme, dead);
  AddDevice(scheme, *cam_);
  env_.SetNow(RecNowLocal(2026, 3, 8, 12, 0, 0));
  StartManager();
  ASSERT_TRUE(WaitFor([&] { return cam_->bRecording == 1; }, 20000));
  WaitFor([] { return false; }, 1000);
  EXPECT_EQ(dead.bRecording, 0);
  // Waited for on every cycle, said once.
  EXPECT_EQ(log.Count("CRecSchemeManager:DevName=Dead waiting record stream"), 1);
  manager_.reset();
}

// A camera whose RTSP server goes away for a while (four attempts to connect
// fail) and comes back, three times, with an NVR at its address listed before
// it (as after the camera was renamed): its stream is its own (opened on the
// camera's stream objects, never the NVR's), each loss is logged under the
// camera's name, and its recording starts again each time the stream is
// back, in a new file. How long after the server's return the recording
// starts is printed (the stream is tried again within a second:
// StrevaRetry), not asserted.
TEST_F(RecordingTest, AFlappingCameraRecordsAgainWhenItsStreamIsBackAndIsLoggedAsItself) {
  LogCapture log;
  EventRecorder attempts;  // the states of the camera's stream (the only one open)
  streva_->Advise(&attempts);
  CRtspEvents nvrMain(nullptr, streva_.get());
  CRtspEvents nvrSub(nullptr, streva_.get());
  streva_->Advise(&nvrMain);
  streva_->Advise(&nvrSub);
  {
    DevInfo nvr;
    nvr.DevType = kDevTypeNvr;
    CopyFixedText(nvr.DevId, "Demo NVR");
    CopyFixedText(nvr.DevName, "Demo NVR");
    CopyFixedText(nvr.IPAddr, "127.0.0.1");
    nvr.VideoPort = server_.Port();
    nvr.pRtspEvent1 = &nvrMain;
    nvr.pRtspEvent2 = &nvrSub;
    CsLock lock(&g_csAppData);
    g_lstDevInfo.push_front(nvr);
  }
  RecSchemeInfo& scheme = AddScheme("Plan", 0, {storage_.Path() + "store"});
  AddSpan(scheme, 1, 8, Hms(0, 0, 0), Hms(23, 59, 59));
  AddDevice(scheme, *cam_);
  env_.SetNow(RecNowLocal(2026, 3, 8, 12, 0, 0));
  StartManager();
  ASSERT_TRUE(WaitFor([&] { return cam_->bRecording == 1; }, 20000));
  ASSERT_TRUE(WaitFor([&] { return FilesIn(DayFolder("Schedule"), ".avi").size() == 1; }, 20000));
  for (int flap = 1; flap <= 3; ++flap) {
    SCOPED_TRACE(flap);
    // A little video in each file: a file without any is not kept.
    ASSERT_TRUE(WaitFor(
        [&] {
          const auto files = FilesIn(DayFolder("Schedule"), ".avi");
          return files.size() == static_cast<size_t>(flap) && std::all_of(files.begin(), files.end(), HoldsVideo);
        },
        20000));
    server_.Kill();
    ASSERT_TRUE(WaitFor([&] { return log.Count("video lost, DevName=Cam1,") == flap; }, 20000)) << log.Text();
    ASSERT_TRUE(WaitFor([&] { return cam_->bRecording == 0; }, 20000));
    const int failedBefore = attempts.Count(kStreamFailed);
    ASSERT_TRUE(WaitFor([&] { return attempts.Count(kStreamFailed) >= failedBefore + 4; }, 30000));
    ASSERT_TRUE(server_.Start(PeersDir() + "/rtsp_server.py", port_.Port()));
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return cam_->bRecording == 1; }, 20000)) << "recording again";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - back);
    std::printf("flap %d: recording again %lld ms after the server was back\n", flap,
                static_cast<long long>(ms.count()));
    ASSERT_TRUE(
        WaitFor([&] { return FilesIn(DayFolder("Schedule"), ".avi").size() == static_cast<size_t>(flap + 1); }, 20000))
        << "in a new file";
  }
  manager_.reset();
  EXPECT_EQ(log.Count("video back after"), 3);
  EXPECT_EQ(log.Count("DevName=Demo NVR"), 0) << log.Text();
  EXPECT_EQ(nvrMain.GetStreamId(), 0) << "the NVR's stream objects stay closed";
  EXPECT_EQ(nvrSub.GetStreamId(), 0);
  EXPECT_TRUE(cam_->pRtspEvent1.get() == main_.get() && cam_->pRtspEvent2.get() == sub_.get());
  streva_->Unadvise(&nvrMain);
  streva_->Unadvise(&nvrSub);
  streva_->Unadvise(&attempts);
  CsLock lock(&g_csAppData);
  g_lstDevInfo.pop_front();
}

TEST_F(RecordingTest, GbkNamesWithABackslashByteRecordIntoFoldersOfTheirOwn) {
  // "淺水" 9C 5C CB AE and "乗水" 81 5C CB AE: the second byte of their first
  // character is 0x5C.
  std::vector<std::string> folders;
  ASSERT_NO_FATAL_FAILURE(RecordTwoCamerasAndFindEach("\x9C\x5C\xCB\xAE", "\x81\x5C\xCB\xAE", &folders));
  EXPECT_EQ(folders, (std::vector<std::string>{"乗水", "淺水"}));
}

// Names longer than one folder entry holds (100 Chinese characters, 300 bytes
// on disk), alike but for their last character, still record, each into a
// folder of its own.
TEST_F(RecordingTest, NamesLongerThanAFolderEntryRecordIntoFoldersOfTheirOwn) {
  std::string water;
  for (int i = 0; i < 99; ++i) water += "\xCB\xAE";  // 水
  std::vector<std::string> folders;
  ASSERT_NO_FATAL_FAILURE(RecordTwoCamerasAndFindEach(water + "\xC9\xBD", water + "\xBA\xA3", &folders));  // …山, …海
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_NE(folders[0], folders[1]);
  for (const std::string& folder : folders) {
    EXPECT_LE(folder.size(), 255u) << folder;
    EXPECT_EQ(folder.rfind("水水水", 0), 0u) << folder;
  }
}

// Motion and IO alarms raised by the device start alarm recordings of the
// scheme's alarm time, with the pre-recorded seconds in front, and ask the
// device for a key frame.
TEST_F(RecordingTest, DeviceAlarmsStartAlarmRecordingsOfTheAlarmTime) {
  struct Case {
    int startType;
    int alarmType;
    const char* kind;
  } cases[] = {{1, 14, "Motion"}, {2, 15, "IO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    FakeDeviceProcess device;
    ASSERT_TRUE(device.Ready());
    // What the main window does with a device alarm while recording runs.
    struct MainWindow : QWidget, CWnd {
      MainWindow() : CWnd(this) {}
      LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_DEVALARM && lParam != 0) {
          const auto* alarm = reinterpret_cast<const GimbroAlarmRecord*>(lParam);
          CsLock lock(&g_csAppData);
          for (DevInfo& dev : g_lstDevInfo) {
            if (dev.GimbroId != static_cast<int>(wParam)) continue;
            if (alarm->type == 14) dev.nMotionAlarm = alarm->type;
            else dev.nIOAlarm = alarm->type;
          }
        }
        return CWnd::OnMessage(msg, wParam, lParam);
      }
    } window;
    CGimbroEvents events;
    CGimbroCtrl gimbro;  // goes before the sink it calls
    events.SetMainWindow(window.GetSafeHwnd());
    gimbro.Advise(&events);
    {
      CsLock lock(&g_csAppData);
      cam_->GimbroId = gimbro.AddDevice("127.0.0.1", device.Port(), "admin", "secret");
      cam_->pGimbroCtrl = &gimbro;
    }
    ASSERT_GT(cam_->GimbroId, 0);
    ASSERT_FALSE(device.Take("LOGIN").empty());

    RecSchemeInfo& scheme = AddScheme(c.kind, c.startType, {storage_.Path() + "store"});
    scheme.PreRecTime = 2;
    scheme.DetRecTime = 3;
    AddSpan(scheme, 1, 8, Hms(0, 0, 0), Hms(23, 59, 59));
    AddDevice(scheme, *cam_);
    env_.SetNow(RecNowLocal(2026, 3, 8, 12, 0, 0));
    StartManager();
    // The cycle opens the stream with its pre-record buffer; then the alarm comes.
    ASSERT_TRUE(WaitFor([&] { return main_->HasMediaParam(); }, 20000));
    WaitFor([] { return false; }, 3000);
    const std::string alarm = "alarm 2026 3 8 0 12 0 0 " + std::to_string(c.alarmType) + " 0";
    ASSERT_EQ(device.Command(alarm).rfind("OK", 0), 0u);
    ASSERT_TRUE(WaitFor([&] { return cam_->bRecording == 1; }, 20000));
    EXPECT_EQ(device.Take("IFRAME"), "IFRAME 1");  // 1 - the live stream kind
    WaitFor([] { return false; }, 4500);           // the recorder ends the file after 3 s of stream time
    env_.SetNow(RecNowLocal(2026, 3, 8, 12, 0, 3));
    ASSERT_TRUE(WaitFor([&] { return cam_->bRecording == 0; }, 20000));
    EXPECT_EQ(cam_->nMotionAlarm + cam_->nIOAlarm, 0);
    manager_.reset();

    const auto files = FilesIn(DayFolder(c.kind), ".avi");
    ASSERT_EQ(files.size(), 1u);
    const ProbeResult probe = Ffprobe(files[0]);
    ASSERT_TRUE(probe.ok);
    // 3 s of alarm and up to 2 s before it, from a key frame (25 frames per second).
    EXPECT_GE(probe.videoFrames, 3 * 25);
    EXPECT_LE(probe.videoFrames, 6 * 25);
    EXPECT_EQ(ExpectRecordLayout(files[0]).videoChunks, probe.videoPackets);

    CsLock lock(&g_csAppData);
    for (RecSchemeInfo* each : g_lstRecSchemeInfo) delete each;
    g_lstRecSchemeInfo.clear();
    cam_->pGimbroCtrl = nullptr;
    cam_->GimbroId = 0;
  }
}

}  // namespace
