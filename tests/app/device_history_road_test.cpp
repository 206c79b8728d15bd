// The road of a device's history through the program (window_road_fixture.h),
// with a window manager and without one: the camera "Gate" was renamed
// "Porch" this morning at 08:00 and a new camera was given the name "Gate" at
// 10:00 (DevInfo.xml keeps both moments). With the mouse only: "Record
// Query", each camera in the device list, "Query"; "Alarm Query", motion
// alarms only, each camera, "Query". Each is shown what it recorded and raised itself: the new
// gate nothing of the old gate's morning, the porch the old gate's morning
// under its former name.
#include <QDate>
#include <QDateTime>
#include <filesystem>
#include <fstream>
#include <string>

#include "alarm_map_wall/alarm/log/alarm_log_queue.h"
#include "common/file_bytes.h"
#include "common/wait_for.h"
#include "shell/main_window/main_layout.h"
#include "window_road_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecordTab = 1013;
constexpr int kAlarmTab = 1014;
constexpr int kQueryButton = 1218;  // of both pages
constexpr int kAllBox = 1225;       // of the alarm query
constexpr int kMotionBox = 1217;

class DeviceHistoryRoadTest : public WindowRoadTest {
 protected:
  const MainLayout layout_ = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);

  static int64_t Today(int hour, int minute = 0) {
    return QDateTime(QDate::currentDate(), QTime(hour, minute)).toSecsSinceEpoch();
  }
  // A record file of today at hh:00 in the device folder `device` of drive D.
  void Record(const std::string& device, int hour) {
    const QDate today = QDate::currentDate();
    const std::string folder =
        folder_.File("drives/D/Record/" + device + "/Local/Schedule/" + std::to_string(today.year()) + "/" +
                     std::to_string(today.month()) + "/" + std::to_string(today.day()));
    fs::create_directories(folder);
    char name[16];
    std::snprintf(name, sizeof name, "/%02d0000.avi", hour);
    std::ofstream(folder + name, std::ios::binary) << std::string(1000, 'x');
  }
  void Alarm(const std::string& device, int64_t when, const std::string& info) {
    AlarmLogQueue::Options options;
    options.programFolder = folder_.Path();
    options.clock = [when] { return when; };
    AlarmLogQueue log(options);
    log.Push(AlarmLogEntry{device, when, 14, info});
    log.Save();
  }
  QPoint DeviceRow(int row) const {
    const RECT panel = layout_.DevicePanelFull();
    return DeviceListRow(QPoint(panel.left, panel.top), row);
  }
  // The record query's "Query": the page's form below its players, moved as the page lays it out.
  QPoint RecordQuery() const {
    const RECT page = layout_.PageRect();
    const int height = page.bottom - page.top;
    const int dy = (height - 360) + 5 - 408;
    return QPoint(page.left, page.top) + ControlRect(149, kQueryButton).translated(0, dy).center();
  }
  // A control of the alarm query's form: at the page's left edge on the main monitor.
  QRect AlarmControl(int id) const {
    const RECT page = layout_.PageRect();
    return ControlRect(148, id).translated(page.left + 10 - 240, page.top);
  }
  QPoint AlarmQuery() const { return AlarmControl(kQueryButton).center(); }
  // A kind box of the alarm query, on its square.
  QPoint AlarmBox(int id) const {
    const QRect box = AlarmControl(id);
    return QPoint(box.left() + 6, box.center().y());
  }
};

}  // namespace

TEST_P(DeviceHistoryRoadTest, EachCameraIsShownItsOwnRecordingsAndAlarms) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  XSession& x = *x_;
  WriteDevices({{"Porch", 1, camera_->Port()}, {"Gate", 1, device_->Port()}}, rtsp_.Port());
  {
    // The moments the list keeps beside the devices.
    std::string text = ReadFile(folder_.File("Config/DevInfo.xml"));
    const std::string list =
        "\t<FormerNameList><FormerName><DevId>Porch</DevId><DevName>Porch</DevName><FormerDevId>Gate</FormerDevId>"
        "<FormerDevName>Gate</FormerDevName><Until>" +
        std::to_string(Today(8)) +
        "</Until><UntilSeq>1</UntilSeq>"
        "</FormerName><NameTaken><DevId>Gate</DevId><DevName>Gate</DevName><Since>" +
        std::to_string(Today(10)) + "</Since><SinceSeq>2</SinceSeq></NameTaken></FormerNameList>\n";
    text.insert(text.rfind("</DevInfo>"), list);
    std::ofstream(folder_.File("Config/DevInfo.xml"), std::ios::binary | std::ios::trunc) << text;
  }
  std::ofstream(folder_.File("Config/RecInfo.xml"), std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo>\n<RecScheme><SchemeName>Plan</SchemeName>"
         "<StoragePath1>D:\\</StoragePath1><StoragePath2></StoragePath2><StoragePath3></StoragePath3>"
         "<SaveDate>0</SaveDate><StorageScheme>1</StorageScheme><StartType>0</StartType><OnOff>0</OnOff>"
         "<PreRecTime>0</PreRecTime><RecFileTime>600</RecFileTime><DetRecTime>0</DetRecTime><RecAudio>0</RecAudio>"
         "<RecStreamType>1</RecStreamType><Dev><DevName>Porch</DevName><DevId>Porch</DevId></Dev>"
         "<Dev><DevName>Gate</DevName><DevId>Gate</DevId></Dev><RecTimeList /></RecScheme>\n</RecInfo>\n";
  Record("Gate", 7);   // the old gate's, before its rename
  Record("Porch", 9);  // the porch's
  Record("Gate", 11);  // the new gate's
  Alarm("Gate", Today(7, 30), "the old gate's alarm");
  Alarm("Porch", Today(9, 30), "the porch's alarm");
  Alarm("Gate", Today(11, 30), "the new gate's alarm");
  uint32_t main = 0;
  ASSERT_NO_FATAL_FAILURE(StartProgram(*device_, &main));

  // Record query: the device list shows "Device List", "Hall", "Porch", "Gate".
  x.Click(TabPoint(kRecordTab));
  Settled(FirstMonitor());
  x.Click(DeviceRow(3));  // the new gate
  Settled(FirstMonitor());
  x.Click(RecordQuery());
  ASSERT_TRUE(LogHas("110000.avi", 30000)) << LogLines("FindRecFile");
  EXPECT_EQ(LogCount("070000.avi"), 0) << "nothing of the old gate's morning";
  Shot("history_new_gate");
  x.Click(DeviceRow(2));  // the porch
  Settled(FirstMonitor());
  x.Click(RecordQuery());
  ASSERT_TRUE(LogHas("090000.avi", 30000)) << LogLines("FindRecFile");
  ASSERT_TRUE(LogHas("070000.avi", 30000)) << "the old gate's morning under its former name";
  Shot("history_porch");

  // Alarm query, the same two cameras, motion alarms only (the cameras' own
  // logins, logged as they come, are not the test's).
  x.Click(TabPoint(kAlarmTab));
  Settled(FirstMonitor());
  x.Click(AlarmBox(kAllBox));     // every kind off
  x.Click(AlarmBox(kMotionBox));  // "Motion Detect" on
  Settled(FirstMonitor());
  x.Click(DeviceRow(3));
  Settled(FirstMonitor());
  x.Click(AlarmQuery());
  ASSERT_TRUE(LogHas("OnBnClickedQuery(): 1 alarm records of Gate", 30000)) << LogLines("OnBnClickedQuery");
  Shot("history_new_gate_alarms");
  x.Key("Return");  // the count's notice
  Settled(FirstMonitor());
  x.Click(DeviceRow(2));
  Settled(FirstMonitor());
  x.Click(AlarmQuery());
  ASSERT_TRUE(LogHas("OnBnClickedQuery(): 2 alarm records of Porch", 30000)) << LogLines("OnBnClickedQuery");
  x.Key("Return");
  Settled(FirstMonitor());

  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(program_.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Display, DeviceHistoryRoadTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
