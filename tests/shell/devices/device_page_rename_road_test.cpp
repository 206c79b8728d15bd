// Cameras renamed on the device page of a running main window while they
// record: one in the default scheme, one in a scheme of its own. Each goes on
// recording in its scheme under its new name, and so after a restart; every
// store that named the camera names it so, and forgets it once it is deleted.
// The files recorded before keep the old name: they are history.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "alarm_map_wall/emap/map_store.h"
#include "common/wait_for.h"
#include "core/stores/rec_scheme_store.h"
#include "core/stores/sur_status_store.h"
#include "fake_device_process.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "quick_timings.h"
#include "rtsp_test_server.h"
#include "tests/shell/dev_records.h"
#include "tests/shell/device_page_window_fixture.h"

namespace {

class DevicePageRenameRoadTest : public DevicePageWindowTest {
 protected:
  // A scheme that records all day on "D:\", on the main stream, without pre-recording.
  static RecSchemeInfo* AllDay(const char* name, const DevInfo& camera) {
    RecSchemeInfo* scheme = NewScheme(name, 1, TimeOfDay::FromHms(0, 0, 0), TimeOfDay::FromHms(23, 59, 59));
    scheme->RecStreamType = 1;
    scheme->PreRecTime = 0;
    scheme->lstDev.push_back(camera);
    return scheme;
  }
  void WriteConfig(const char* name, const std::string& text) {
    fileapi::WriteWhole(folder_.File(std::string("Config/") + name), text.data(), text.size());
  }
  // The record files of one camera's folder.
  size_t FilesOf(const std::string& camera) const {
    size_t count = 0;
    for (const std::string& file : RecordFiles()) count += file.find("/Record/" + camera + "/") != std::string::npos;
    return count;
  }
  // Whether the camera's record is recording and has a file in its own folder.
  bool RecordsUnder(const char* camera, size_t filesBefore = 0) const {
    const DevInfo* dev = Record(camera);
    return dev != nullptr && dev->bRecording != 0 && FilesOf(camera) > filesBefore;
  }
  void Rename(CVistarelDlg& dlg, const char* from, const char* to) {
    CSettingDevInfoDlg* page = ShowDevicePage(dlg);
    page->DisplayDevInfo(Record(from));
    Type(page, CSettingDevInfoDlg::IDC_DEV_NAME, to);
    Type(page, CSettingDevInfoDlg::IDC_PASSWORD, "pw");
    Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY);
    EXPECT_EQ(PageMessage(page), "Modify device information success!");
  }
  std::string MapPoints() const {
    std::string points;
    fileapi::ReadWhole(folder_.File("MapData/MapDevInfo.dll"), points);
    return points;
  }
  void TearDown() override {
    g_szCurUser[0] = '\0';
    g_lstSurStatus.clear();
    DevicePageWindowTest::TearDown();
  }
};

}  // namespace

TEST_F(DevicePageRenameRoadTest, RenamedCamerasGoOnRecordingInTheirSchemesAndEveryStoreNamesTheNewRecord) {
  GimbroTimingsForNewLinks() = QuickGimbroTimings();
  // A stream server for each camera: each path has one client at a time.
  RtspTestServer porchStream, gateStream;
  ASSERT_TRUE(porchStream.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py"));
  ASSERT_TRUE(gateStream.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py"));
  auto streams = [](RtspTestServer& rtsp) {
    return QStringList{"--password",  "pw",
                       "--rtsp-main", QString::fromStdString(rtsp.Url("/h264")),
                       "--rtsp-sub",  QString::fromStdString(rtsp.Url("/mpeg4cif"))};
  };
  FakeOnvifCamera porchPeer(0, streams(porchStream));
  FakeOnvifCamera gatePeer(0, streams(gateStream));
  ASSERT_TRUE(porchPeer.Ready());
  ASSERT_TRUE(gatePeer.Ready());
  g_lstDevInfo = {Camera("Porch", porchStream.Port(), porchPeer.Port(), "pw"),
                  Camera("Gate", gateStream.Port(), gatePeer.Port(), "pw")};
  // Set elsewhere than on the device form: an alarm linkage entry of the porch.
  g_lstDevInfo.front().AlarmLink[1].OnOff = 1;
  CopyFixedText(g_lstDevInfo.front().AlarmLink[1].VoiceFilePath, "porch-alarm.wav");
  ASSERT_TRUE(SaveDevInfo());

  // The porch in the default scheme, the gate in a scheme of its own, both on drive D.
  std::filesystem::create_directories(folder_.File("drives/D"));
  g_lstRecSchemeInfo = {AllDay("Default Strategy", g_lstDevInfo.front()), AllDay("Gate watch", g_lstDevInfo.back())};
  ASSERT_TRUE(SaveRecInfo());
  // The porch shown in the first pane, broadcast to, in a patrol plan, on a map.
  CopyFixedText(g_szCurUser, "admin");
  WriteConfig("Recover.xml",
              "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecoverInfo>\n\t<SurStauts UserName=\"admin\" "
              "DevId=\"Porch\" DevName=\"Porch\" WndNo=\"0\" MonitorNum=\"0\" DispMode=\"4\" />\n\t<DispStatus "
              "UserName=\"admin\" DispMode=\"4\" />\n</RecoverInfo>\n");
  WriteConfig("BroadcastInfo.xml",
              "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<BroadcastList audio=\"1\">\n\t<DevInfo DevId=\"Porch\" "
              "DevName=\"Porch\" />\n</BroadcastList>\n");
  WriteConfig("PatrolInfo.xml",
              "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<PatrolList><Patrol><DecodeName>Player-1</DecodeName>"
              "<Point><StayTime>10</StayTime><DevName1>Porch</DevName1></Point></Patrol></PatrolList>\n");
  std::filesystem::create_directories(folder_.File("MapData"));
  CMapStore maps;
  maps.AddMap("Site", programFolder_ + "Resources/emap/FloorPlan.jpg", 0, "", POINT{});
  maps.PlacePoint("Site", "Porch", POINT{120, 90});
  ASSERT_TRUE(maps.Save(folder_.Path()).empty());

  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return RecordsUnder("Porch") && RecordsUnder("Gate"); }, 60000))
      << Record("Porch")->bRecording << " " << Record("Gate")->bRecording << " " << RecordFiles().size() << " "
      << (RecordFiles().empty() ? "" : RecordFiles().front());
  CVideoWnd* pane = dlg.m_pVideoManagerDlg->Pane(0);
  auto paneShows = [&](const char* name) {
    return pane->IsWatching() && FixedTextView(pane->WatchedDev().DevName) == name;
  };
  ASSERT_TRUE(WaitFor([&] { return paneShows("Porch"); }, 60000));

  // Renamed on the device page, only the name (and the password the form asks again).
  dlg.m_pPageDlg->OnBnClickedConfig();
  Rename(dlg, "Porch", "Back porch");
  Rename(dlg, "Gate", "Front gate");
  // Each goes on recording in its scheme, into its new name's folder; the pane plays it again.
  EXPECT_TRUE(WaitFor([&] { return RecordsUnder("Back porch") && RecordsUnder("Front gate"); }, 60000))
      << FilesOf("Back porch") << " " << FilesOf("Front gate");
  EXPECT_TRUE(WaitFor([&] { return paneShows("Back porch"); }, 60000));
  // What was recorded before stays under the old names, whole.
  EXPECT_GE(FilesOf("Porch"), 1u);
  EXPECT_GE(FilesOf("Gate"), 1u);

  // Every store that names a device, after the rename and after the delete:
  // the text that names the porch as it is now (none keeps it after a delete).
  struct Reference {
    const char* store;
    std::function<std::string()> text;
    std::string names;    // how the store names the renamed porch
    std::string oldName;  // how it named it before: gone after the rename
  };
  const std::vector<Reference> table = {
      {"RecInfo.xml", [&] { return ConfigText("RecInfo.xml"); }, "<DevName DevId=\"Back porch\">Back porch</DevName>",
       ">Porch<"},
      {"Recover.xml", [&] { return ConfigText("Recover.xml"); }, "DevId=\"Back porch\" DevName=\"Back porch\"",
       "\"Porch\""},
      {"BroadcastInfo.xml", [&] { return ConfigText("BroadcastInfo.xml"); },
       "DevId=\"Back porch\" DevName=\"Back porch\"", "\"Porch\""},
      // The point of a deleted device goes at once: a later device of its name takes no place of it.
      {"PatrolInfo.xml", [&] { return ConfigText("PatrolInfo.xml"); }, "<DevName1>Back porch</DevName1>", ">Porch<"},
      {"MapDevInfo.dll", [&] { return MapPoints(); }, std::string("Back porch\0", 11), std::string("\0Porch\0", 7)},
      // The alarm linkage settings are the record's own.
      {"DevInfo.xml", [&] { return ConfigText("DevInfo.xml"); }, "<DevId>Back porch</DevId>", "<DevId>Porch</DevId>"},
  };
  for (const Reference& row : table) {
    const std::string text = row.text();
    EXPECT_NE(text.find(row.names), std::string::npos) << row.store << ":\n" << text;
    EXPECT_EQ(text.find(row.oldName), std::string::npos) << row.store << ":\n" << text;
  }
  EXPECT_NE(ConfigText("DevInfo.xml").find("porch-alarm.wav"), std::string::npos) << ConfigText("DevInfo.xml");
  EXPECT_NE(ConfigText("RecInfo.xml").find("<DevName DevId=\"Front gate\">Front gate</DevName>"), std::string::npos);

  // Both go on recording after a restart, in their schemes, under their new names.
  const size_t porchFiles = FilesOf("Back porch");
  const size_t gateFiles = FilesOf("Front gate");
  Exit();
  FreeRecSchemeList();
  g_lstDevInfo.clear();
  g_lstDevGroupInfo.clear();
  g_lstSurStatus.clear();
  ASSERT_EQ(LoadDevInfo(), 0);
  LoadRecInfo();
  ASSERT_EQ(g_lstRecSchemeInfo.size(), 2u);
  ASSERT_FALSE(g_lstRecSchemeInfo.front()->lstDev.empty());
  ASSERT_FALSE(g_lstRecSchemeInfo.back()->lstDev.empty());
  EXPECT_STREQ(g_lstRecSchemeInfo.front()->lstDev.front().DevName, "Back porch");
  EXPECT_STREQ(g_lstRecSchemeInfo.back()->lstDev.front().DevName, "Front gate");
  CVistarelDlg& again = Open();
  ASSERT_TRUE(WaitFor([&] { return again.m_pRecSchemeManager != nullptr; }));
  EXPECT_TRUE(
      WaitFor([&] { return RecordsUnder("Back porch", porchFiles) && RecordsUnder("Front gate", gateFiles); }, 60000));
  pane = again.m_pVideoManagerDlg->Pane(0);
  EXPECT_TRUE(WaitFor([&] { return paneShows("Back porch"); }, 60000));

  // Deleted: no store names it any more.
  again.m_pPageDlg->OnBnClickedConfig();
  CSettingDevInfoDlg* page = ShowDevicePage(again);
  page->DisplayDevInfo(Record("Back porch"));
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
  EXPECT_EQ(PageMessage(page), "Remove device success!");
  for (const Reference& row : table) {
    const std::string text = row.text();
    EXPECT_EQ(text.find(row.names), std::string::npos) << row.store << ":\n" << text;
  }
  EXPECT_NE(ConfigText("RecInfo.xml").find("<DevName DevId=\"Front gate\">Front gate</DevName>"), std::string::npos);
  Exit();
}
