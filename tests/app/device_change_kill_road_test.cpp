// A recording camera renamed on the device page of the real program (its own
// main, worked with the mouse and the keys), and the program killed (SIGKILL)
// while the change is written: after each file the change writes in turn, and
// at moments after the click. Started again, every store names the camera
// wholly by its old name or wholly by its new one, as "DevInfo.xml" does, and
// the camera records in its scheme under that name.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "alarm_map_wall/emap/map_store.h"
#include "common/wait_for.h"
#include "settings/devices/dev_page_layout.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "shell/main_layout.h"
#include "window_road_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr char kOld[] = "Gate";
constexpr char kNew[] = "Back gate";

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether a store's file names `name` (an element's text, an attribute, a record's field).
bool Names(const std::string& text, const std::string& name) {
  for (const std::string& form : {">" + name + "<", "\"" + name + "\"", std::string(1, '\0') + name + '\0'}) {
    if (text.find(form) != std::string::npos) return true;
  }
  return false;
}

class DeviceChangeKillRoadTest : public WindowRoadTest {
 protected:
  // The camera "Gate" (and "Yard") recorded all day on "D:\" in a scheme, shown
  // in the first pane, in a pane's patrol plan, the broadcast list and on a map.
  void WriteStores() {
    const std::string config = folder_.File("Config/");
    std::ofstream(config + "RecInfo.xml")
        << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo>\n<RecScheme><SchemeName>Default Strategy</SchemeName>"
           "<StoragePath1>D:\\</StoragePath1><StoragePath2></StoragePath2><StoragePath3></StoragePath3><SaveDate>0"
           "</SaveDate><StorageScheme>1</StorageScheme><StartType>0</StartType><OnOff>1</OnOff><PreRecTime>0"
           "</PreRecTime><RecFileTime>60</RecFileTime><DetRecTime>10</DetRecTime><RecAudio>0</RecAudio>"
           "<RecStreamType>1</RecStreamType><Dev><DevName DevId=\"Gate\">Gate</DevName><DevName DevId=\"Yard\">Yard"
           "</DevName></Dev><RecTimeList><RecTime><TimeDuration>1</TimeDuration><DayOfWeek>8</DayOfWeek><StartTime>"
           "00:00:00</StartTime><EndTime>23:59:59</EndTime></RecTime></RecTimeList></RecScheme>\n</RecInfo>\n";
    std::ofstream(config + "Recover.xml")
        << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecoverInfo>\n\t<SurStauts UserName=\"admin\" DevId=\"Gate\" "
           "DevName=\"Gate\" WndNo=\"0\" MonitorNum=\"0\" DispMode=\"4\" />\n\t<DispStatus UserName=\"admin\" "
           "DispMode=\"4\" />\n</RecoverInfo>\n";
    std::ofstream(config + "PatrolInfo.xml")
        << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<PatrolList><Patrol><DecodeName>Player-2</DecodeName><Point>"
           "<StayTime>10</StayTime><DevName1>Gate</DevName1></Point></Patrol></PatrolList>\n";
    std::ofstream(config + "BroadcastInfo.xml")
        << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<BroadcastList audio=\"1\">\n\t<DevInfo DevId=\"Gate\" "
           "DevName=\"Gate\" />\n</BroadcastList>\n";
    CMapStore maps;
    maps.AddMap("Site", "plan.jpg", 0, "", POINT{});
    maps.PlacePoint("Site", kOld, POINT{120, 90});
    ASSERT_TRUE(maps.Save(folder_.Path()).empty());
    fs::create_directories(folder_.File("drives/D"));
  }
  // The configuration as it was before the first change, for every round.
  void Keep() {
    fs::remove_all(kept_.Path() + "Config");
    fs::remove_all(kept_.Path() + "MapData");
    fs::copy(folder_.File("Config"), kept_.Path() + "Config", fs::copy_options::recursive);
    fs::copy(folder_.File("MapData"), kept_.Path() + "MapData", fs::copy_options::recursive);
  }
  void Restore() {
    for (const char* part : {"Config", "MapData"}) {
      fs::remove_all(folder_.File(part));
      fs::copy(kept_.Path() + part, folder_.File(part), fs::copy_options::recursive);
    }
  }

  // The program as main starts it, until its main window shows.
  void Start() {
    const int started = LogCount("CVistarelDlg::CreateActiveDlg():End");
    ASSERT_NO_FATAL_FAILURE(LaunchProgram());
    ASSERT_TRUE(WaitFor([&] { return LogCount("CVistarelDlg::CreateActiveDlg():End") > started; }, 60000))
        << "the main window came up";
    ASSERT_TRUE(WaitFor([&] { return x_->FindShownAt("Vemo", FirstMonitor()) != 0; }));
  }

  // The record files of a camera's folder.
  size_t FilesOf(const std::string& camera) const {
    size_t count = 0;
    const fs::path folder = folder_.File("drives/D/Record/" + camera);
    if (!fs::exists(folder)) return 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.path().extension() == ".avi";
    return count;
  }

  // The camera chosen in the configuration manager's device list, renamed on
  // the device page: its name typed, its password typed again, "Modify".
  void RenameOnThePage() {
    XSession& x = *x_;
    const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
    x.Click(TabPoint(1015));
    const RECT manager = layout.ConfigManager();
    const QPoint panel(manager.left, manager.top + 40);
    const QPoint page(manager.left + 225, manager.top + 40);
    const std::map<int, QRect> form =
        DevPageLayout(QRect(0, 0, manager.right - manager.left - 225, manager.bottom - manager.top - 40));
    // The configuration manager drawn, its device list among it; then the
    // camera's row, until the page has shown the camera's record.
    Settled(ToQRect(manager));
    const char* const shown = "CSettingDevInfoDlg::DisplayDevInfo(): End.";
    const int shownBefore = LogCount(shown);
    x.Click(DeviceListRow(panel, kGateRow));
    ASSERT_TRUE(WaitFor([&] { return LogCount(shown) > shownBefore; })) << "the page shows the camera";
    for (const auto& [field, text] : {std::pair<int, const char*>{CSettingDevInfoDlg::IDC_DEV_NAME, kNew},
                                      std::pair<int, const char*>{CSettingDevInfoDlg::IDC_PASSWORD, "pw"}}) {
      x.Click(page + form.at(field).center());
      x.Key("ctrl+a BackSpace");
      x.StartTyping(text, 20);
      ASSERT_TRUE(WaitFor([&] { return x.TypingDone(); }));
    }
    Shot("device_page_rename");
    modifyButton_ = page + form.at(CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY).center();
  }

  // Which name "DevInfo.xml" gives the camera now.
  std::string Current() {
    const std::string devices = Read(folder_.File("Config/DevInfo.xml"));
    if (devices.find("<DevId>" + std::string(kNew) + "</DevId>") != std::string::npos) return kNew;
    EXPECT_NE(devices.find("<DevId>" + std::string(kOld) + "</DevId>"), std::string::npos) << devices;
    return kOld;
  }

  static constexpr int kGateRow = 2;  // the device list: its root, the group "Hall", then "Gate"
  TempFolder kept_;
  QPoint modifyButton_;
};

}  // namespace

TEST_P(DeviceChangeKillRoadTest, EveryStartAfterAKillDuringTheChangeFindsTheCameraWholeAndRecording) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  ASSERT_NO_FATAL_FAILURE(WriteStores());
  Keep();
  // Killed after the n-th file the change writes (n = 1, 2 ... until a round
  // whose change wrote fewer), then at moments a little after the click and
  // after the first file.
  std::mt19937 random(83);
  int writes = 1000;
  int renamedStarts = 0;  // starts that found the camera renamed
  for (int round = 1; round <= writes + 4; ++round) {
    const bool byCount = round <= writes;
    const bool fromClick = !byCount && (round - writes) % 2 == 1;
    const int killAfter = byCount ? round : fromClick ? 0 : 1;
    const auto delay = std::chrono::microseconds(fromClick ? random() % 15000 : random() % 3000);
    SCOPED_TRACE(byCount ? "killed after write " + std::to_string(killAfter)
                         : "killed " + std::to_string(delay.count()) + " us after the " +
                               (fromClick ? "click" : "first file"));
    Restore();
    const size_t recorded = FilesOf(kOld);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor([&] { return FilesOf(kOld) > recorded; }, 60000)) << "the camera records before the change";
    ASSERT_NO_FATAL_FAILURE(RenameOnThePage());

    // The files the change writes, as they are renamed into place.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ::inotify_add_watch(watch, folder_.File("Config").c_str(), IN_MOVED_TO);
    ::inotify_add_watch(watch, folder_.File("MapData").c_str(), IN_MOVED_TO);
    x_->Click(modifyButton_);
    int written = 0;
    const auto clicked = std::chrono::steady_clock::now();
    auto counted = clicked;  // when the files to wait for were written
    bool killed = false;
    while (std::chrono::steady_clock::now() - clicked < std::chrono::seconds(10)) {
      // Woken by the first file renamed into place, to kill as soon as can be.
      pollfd ready{watch, POLLIN, 0};
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = ::poll(&ready, 1, 1) > 0 ? ::read(watch, buffer, sizeof buffer) : 0;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (++written == killAfter) counted = std::chrono::steady_clock::now();
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      const bool due = written >= killAfter && std::chrono::steady_clock::now() - counted >= (byCount ? decltype(delay){} : delay);
      if (due) {
        ::kill(static_cast<pid_t>(program_.processId()), SIGKILL);
        killed = true;
        break;
      }
    }
    ::close(watch);
    if (!killed) ::kill(static_cast<pid_t>(program_.processId()), SIGKILL);
    ASSERT_TRUE(program_.waitForFinished(10000));
    if (byCount && written < killAfter) {
      writes = round - 1;  // the whole change wrote fewer files: the rounds by count are done
      continue;
    }

    // Started again: one name throughout, and the camera records under it.
    const std::string current = Current();
    renamedStarts += current == kNew;
    std::fprintf(stderr, "round %d: killed after %d files written, started again as \"%s\"\n", round, written,
                 current.c_str());
    const std::string other = current == kOld ? kNew : kOld;
    const size_t before = FilesOf(current);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(WaitFor([&] { return FilesOf(current) > before; }, 60000)) << current << " records";
    for (const char* file : {"Config/RecInfo.xml", "Config/Recover.xml", "Config/PatrolInfo.xml",
                             "Config/BroadcastInfo.xml", "MapData/MapDevInfo.dll"}) {
      const std::string text = Read(folder_.File(file));
      EXPECT_TRUE(Names(text, current)) << file << " names " << current << ":\n" << text;
      EXPECT_FALSE(Names(text, other)) << file << " still names " << other << ":\n" << text;
    }
    ::kill(static_cast<pid_t>(program_.processId()), SIGKILL);
    ASSERT_TRUE(program_.waitForFinished(10000));
  }
  EXPECT_GE(writes, 6) << "DevInfo.xml and the stores were written";
  EXPECT_GE(renamedStarts, writes) << "every kill after the first file found the camera renamed";
}

INSTANTIATE_TEST_SUITE_P(Display, DeviceChangeKillRoadTest, testing::Values(false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
