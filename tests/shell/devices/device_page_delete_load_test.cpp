// Cameras removed on the device page while they play and the recording
// thread records them, a hundred times: no removal waits for a thread that
// waits for it (the application's list lock, the panes, the stream pumps),
// and after every round nothing of the cameras is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/wait_for.h"
#include "core/stores/app_data.h"
#include "core/stores/rec_scheme.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/streams/rtsp_events.h"
#include "live/streams/stream_objects.h"
#include "maker_test_support.h"
#include "rtsp_test_server.h"
#include "settings/devices/dev_add.h"
#include "tests/shell/dev_records.h"
#include "tests/shell/device_page_window_fixture.h"

namespace {

constexpr int kRounds = 10;
constexpr int kCameras = 10;

std::string CameraName(int i) { return "Cam" + std::to_string(i); }

using DevicePageDeleteLoadTest = DevicePageWindowTest;

}  // namespace

TEST_F(DevicePageDeleteLoadTest, AHundredCamerasRemovedWhilePlayingAndRecording) {
  RtspTestServer rtsp;
  ASSERT_TRUE(rtsp.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py", 0, false));
  std::filesystem::create_directories(folder_.File("drives/D"));
  RecSchemeInfo* all = NewScheme("All", 1, TimeOfDay::FromHms(0, 0, 0), TimeOfDay::FromHms(23, 59, 59));
  all->RecStreamType = 1;
  all->PreRecTime = 0;
  for (int i = 0; i < kCameras; ++i)
    all->lstDev.push_back(Dev(CameraName(i).c_str(), CameraName(i).c_str(), 1, "Default"));
  g_lstRecSchemeInfo.push_back(all);

  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));  // the device tree is up
  dlg.m_pPageDlg->OnBnClickedVideo();
  dlg.SetDisplayMode(16);
  CVideoManagerDlg* grid = dlg.m_pVideoManagerDlg;
  QCoreApplication::processEvents();
  const long objectsBefore = LiveStreamObjects();

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Ten cameras of the RTSP test server, added with the device page's
    // common steps (the messaging control is not asked: nothing answers it).
    DevAddServices services;
    services.controls.streva = dlg.GetDevControls().streva;
    for (int i = 0; i < kCameras; ++i) {
      DevInfo camera = Dev(CameraName(i).c_str(), CameraName(i).c_str(), 1, "Default");
      CopyFixedText(camera.IPAddr, "127.0.0.1");
      camera.VideoPort = rtsp.Port();
      camera.PtzPort = 10000 + i;
      camera.RtpOverRtsp = 1;
      AddDeviceChannel(camera, ChannelSteps{}, services);
    }
    dlg.RefreshDevList();
    if (round > 0) {
      // A deleted camera left the scheme: added again, it joins it again.
      CsLock lock(&g_csAppData);
      for (int i = 0; i < kCameras; ++i) all->lstDev.push_back(*Record(CameraName(i)));
    }
    for (int i = 0; i < kCameras; ++i) {
      ASSERT_EQ(grid->AddWatch(i, Record(CameraName(i)), TRUE, FALSE, 0, 0, FALSE, FALSE), 0);
    }
    // Each plays in its pane and is recorded.
    auto waiting = [&] {
      std::string out;
      for (int i = 0; i < kCameras; ++i) {
        const CRtspEvents* events = grid->Pane(i)->RenderingStream();
        if (events == nullptr) out += " " + CameraName(i) + ":no stream";
        else if (!events->HasMediaParam()) out += " " + CameraName(i) + ":no media";
        else if (Record(CameraName(i))->bRecording == 0) out += " " + CameraName(i) + ":not recorded";
      }
      return out;
    };
    ASSERT_TRUE(WaitFor([&] { return waiting().empty(); }, 120000)) << waiting();
    // Each has its file of this round (a recording writes its file from its first key frame on).
    const size_t filesWanted = static_cast<size_t>((round + 1) * kCameras);
    ASSERT_TRUE(WaitFor([&] { return RecordFiles().size() >= filesWanted; }, 60000)) << RecordFiles().size();

    // Removed one after the other on the device page, the others still playing and recording.
    CSettingDevInfoDlg* page = dlg.m_pCfgManagerDlg->GetDevInfoDlg();
    for (int i = 0; i < kCameras; ++i) {
      page->DisplayDevInfo(Record(CameraName(i)));
      Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
      ASSERT_EQ(PageMessage(page), "Remove device success!") << CameraName(i);
      EXPECT_FALSE(grid->Pane(i)->IsWatching());
      QCoreApplication::processEvents();
    }
    EXPECT_TRUE(g_lstDevInfo.empty());
    EXPECT_TRUE(all->lstDev.empty()) << "a deleted camera leaves its scheme";
    EXPECT_TRUE(WaitFor(
        [&] {
          QCoreApplication::processEvents();
          return LiveStreamObjects() == objectsBefore && StreamThreadCount() == 0 && ThreadsNamed("rtsppump") == 0;
        },
        60000))
        << LiveStreamObjects() - objectsBefore << " stream objects, " << StreamThreadCount() << " stream threads, "
        << ThreadsNamed("rtsppump") << " pumps left";
  }
  // Every recording was ended: each file is closed.
  const std::vector<std::string> files = RecordFiles();
  EXPECT_EQ(files.size(), static_cast<size_t>(kRounds * kCameras));
  EXPECT_TRUE(UnclosedRecordFiles().empty()) << UnclosedRecordFiles().size() << " files were not closed";
  Exit();
}
