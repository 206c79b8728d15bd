// A recording camera renamed, and one deleted, on the device page of the
// real program (its own main, worked with the mouse and the keys), and the
// program killed (SIGKILL) while the change is written: after each file the
// change writes in turn, and at moments after the click. Started again, every
// store names the camera wholly by its old name or wholly by its new one, as
// "DevInfo.xml" does, and the camera records in its scheme under that name;
// a deleted camera is wholly there (and records) or wholly gone, from every
// store, its patrol point too. And with the device list damaged, the camera
// added again under its name, the question answered OK, and the program
// killed after each file the hold's end writes: nothing is lost.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "common/device_list_damage.h"
#include "common/device_naming_files.h"
#include "common/file_bytes.h"
#include "common/wait_for.h"
#include "core/config_files/config_file_notice.h"
#include "settings/devices/dev_page_layout.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "shell/main_window/main_layout.h"
#include "window_road_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr char kOld[] = "Gate";
constexpr char kNew[] = "Back gate";

// Whether a store's file names `name` (an element's text, an attribute, a record's field).
bool Names(const std::string& text, const std::string& name) {
  for (const std::string& form : {">" + name + "<", "\"" + name + "\"", std::string(1, '\0') + name + '\0'}) {
    if (text.find(form) != std::string::npos) return true;
  }
  return false;
}

class DeviceChangeKillRoadTest : public WindowRoadTest {
 protected:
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

  // The camera chosen in the configuration manager's device list: the device
  // page's form shows it. The form's layout on the screen.
  std::map<int, QRect> ChooseOnThePage(QPoint* page) {
    XSession& x = *x_;
    const MainLayout layout = MainLayout::ForScreen(XSession::kMonitorWidth, XSession::kMonitorHeight);
    x.Click(TabPoint(1015));
    const RECT manager = layout.ConfigManager();
    const QPoint panel(manager.left, manager.top + 40);
    *page = QPoint(manager.left + 225, manager.top + 40);
    // The configuration manager drawn, its device list among it; then the
    // camera's row, until the page has shown the camera's record.
    Settled(ToQRect(manager));
    const char* const shown = "CSettingDevInfoDlg::DisplayDevInfo(): End.";
    const int shownBefore = LogCount(shown);
    x.Click(DeviceListRow(panel, kGateRow));
    EXPECT_TRUE(WaitFor([&] { return LogCount(shown) > shownBefore; })) << "the page shows the camera";
    return DevPageLayout(QRect(0, 0, manager.right - manager.left - 225, manager.bottom - manager.top - 40));
  }

  // The camera renamed on the device page: its name typed, its password typed
  // again; the "Modify" to click.
  void RenameOnThePage() {
    QPoint page;
    const std::map<int, QRect> form = ChooseOnThePage(&page);
    ASSERT_NO_FATAL_FAILURE(TypeIntoDeviceForm(
        page, form, {{CSettingDevInfoDlg::IDC_DEV_NAME, kNew}, {CSettingDevInfoDlg::IDC_PASSWORD, "pw"}}));
    Shot("device_page_rename");
    button_ = page + form.at(CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY).center();
  }

  // The camera chosen for its delete: the "Remove" to click.
  void DeleteOnThePage() {
    QPoint page;
    const std::map<int, QRect> form = ChooseOnThePage(&page);
    button_ = page + form.at(CSettingDevInfoDlg::IDC_BTN_DEV_DEL).center();
  }

  // Which round kills when: after the n-th file the change writes (n = 1, 2
  // ... while a whole change writes that many), then at moments a little
  // after the click and after the first file.
  struct Kill {
    bool byCount = true;
    int after = 0;  // files
    std::chrono::microseconds delay{};
    std::string What() const {
      return byCount
                 ? "killed after write " + std::to_string(after)
                 : "killed " + std::to_string(delay.count()) + " us after the " + (after == 0 ? "click" : "first file");
    }
  };
  static Kill KillOfRound(int round, int writes, std::mt19937& random) {
    Kill kill;
    kill.byCount = round <= writes;
    const bool fromClick = !kill.byCount && (round - writes) % 2 == 1;
    kill.after = kill.byCount ? round : fromClick ? 0 : 1;
    kill.delay = std::chrono::microseconds(kill.byCount ? 0 : fromClick ? random() % 15000 : random() % 3000);
    return kill;
  }

  // The program preloaded with the library that kills it right after the
  // n-th file a change renames into place (tests/common/kill_after_renames.c),
  // once the test arms it: a stop between two writes, whatever their pace.
  void PreloadTheKiller() {
    extraEnv_.insert("LD_PRELOAD", VEMO_KILL_AFTER_RENAMES);
    extraEnv_.insert("VEMO_KILL_FOLDERS",
                     QString::fromStdString(folder_.File("Config/") + ":" + folder_.File("MapData/")));
    extraEnv_.insert("VEMO_KILL_ARM", QString::fromStdString(Arm()));
    extraEnv_.insert("VEMO_KILL_COUNT", QString::fromStdString(CountFile()));
    // In a sanitizer build its runtime comes second, after the library.
    const QString asan = QProcessEnvironment::systemEnvironment().value("ASAN_OPTIONS");
    extraEnv_.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "verify_asan_link_order=0");
  }
  std::string Arm() const { return folder_.File("run/kill.arm"); }
  std::string CountFile() const { return folder_.File("run/kill.count"); }

  // Starts the program so that a change of it ends as `kill` says.
  void StartToBeKilled(const Kill& kill) {
    extraEnv_.insert("VEMO_KILL_AFTER", QString::number(kill.byCount ? kill.after : 0));
    ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
  }

  // Clicks the button the page action prepared (or does `act`); the program
  // ends as `kill` says (or after the whole change, when it wrote fewer files
  // than counted). The number of files the change wrote until then, each as
  // it is renamed into place.
  int ClickAndKill(const Kill& kill, const std::function<void()>& act = nullptr) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    EXPECT_GE(watch, 0);
    ::inotify_add_watch(watch, folder_.File("Config").c_str(), IN_MOVED_TO);
    ::inotify_add_watch(watch, folder_.File("MapData").c_str(), IN_MOVED_TO);
    int written = 0;
    const auto countWritten = [&] {
      alignas(inotify_event) char buffer[4096];
      for (ssize_t n = 0; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          if (++written == kill.after) counted_ = std::chrono::steady_clock::now();
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
    };
    fs::remove(CountFile());
    std::ofstream(Arm()) << "armed";
    if (act) {
      act();
    } else {
      x_->Click(button_);
    }
    const auto clicked = std::chrono::steady_clock::now();
    counted_ = clicked;
    bool ended = false;
    while (std::chrono::steady_clock::now() - clicked < std::chrono::seconds(10)) {
      pollfd ready{watch, POLLIN, 0};
      ::poll(&ready, 1, 1);
      countWritten();
      if (program_.waitForFinished(0)) {  // the preloaded library killed it
        ended = true;
        break;
      }
      // A kill at a moment: the test's own, as soon as it is due.
      if (!kill.byCount && written >= kill.after && std::chrono::steady_clock::now() - counted_ >= kill.delay) break;
    }
    if (!ended) {
      ::kill(static_cast<pid_t>(program_.processId()), SIGKILL);
      EXPECT_TRUE(program_.waitForFinished(10000));
    }
    countWritten();
    ::close(watch);
    fs::remove(Arm());
    // The program's own count: the watcher sees two renames of one name in a row as one.
    return std::max(written, std::atoi(ReadFile(CountFile()).c_str()));
  }

  void KillProgram() {
    ::kill(static_cast<pid_t>(program_.processId()), SIGKILL);
    ASSERT_TRUE(program_.waitForFinished(10000));
  }

  // Which name "DevInfo.xml" gives the camera now.
  std::string Current() {
    const std::string devices = ReadFile(folder_.File("Config/DevInfo.xml"));
    if (devices.find("<DevId>" + std::string(kNew) + "</DevId>") != std::string::npos) return kNew;
    EXPECT_NE(devices.find("<DevId>" + std::string(kOld) + "</DevId>"), std::string::npos) << devices;
    return kOld;
  }

  // Rounds of a change made on the device page and killed as KillOfRound
  // says, each from the stores Keep() kept: the program is started, "Gate"
  // records, `prepare` readies the change on the page, its button is clicked
  // and the program killed; then `check` looks at what the kill left (the
  // program not running; it starts it itself). The rounds by count go on
  // until a whole change writes fewer files than counted: the number of files
  // a whole change writes.
  int KillRounds(unsigned seed, const std::function<void()>& prepare,
                 const std::function<void(int round, int written)>& check) {
    std::mt19937 random(seed);
    int writes = 1000;
    for (int round = 1; round <= writes + 4; ++round) {
      const Kill kill = KillOfRound(round, writes, random);
      SCOPED_TRACE(kill.What());
      Restore();
      const size_t recorded = RecordFilesOf(kOld);
      StartToBeKilled(kill);
      if (testing::Test::HasFatalFailure()) return 0;
      EXPECT_TRUE(WaitFor([&] { return RecordFilesOf(kOld) > recorded; }, 60000))
          << "the camera records before the change";
      prepare();
      if (testing::Test::HasFatalFailure()) return 0;
      const int written = ClickAndKill(kill);
      if (kill.byCount && written < kill.after) {
        writes = round - 1;  // the whole change wrote fewer files: the rounds by count are done
        continue;
      }
      check(round, written);
      if (testing::Test::HasFatalFailure()) return 0;
      KillProgram();
    }
    return writes;
  }

  // The notice of the damaged device list, shown at the start: its OK closes it.
  void ClosesTheUnreadListNotice() {
    const QString notice =
        StoreNotice(ConfigFileProblem::kSetAside, "DevInfo.xml", {}, ReadFile(folder_.File("Config/DevInfo.xml")));
    uint32_t box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = FindMessageBox(notice)) != 0; })) << "said on screen";
    Settled(x_->Geometry(box));
    x_->Click(MessageBoxOkFor(box, notice));
    ASSERT_TRUE(WaitFor([&] { return FindMessageBox(notice) == 0; }));
  }

  // The camera typed again into the device page's form for a new device, as
  // the damaged list held it; the "Add" to click.
  void AddGateOnThePage() {
    QPoint page;
    const std::map<int, QRect> form = ShowDevicePage(&page);
    ASSERT_NO_FATAL_FAILURE(TypeIntoDeviceForm(page, form,
                                               {{CSettingDevInfoDlg::IDC_DEV_NAME, kOld},
                                                {CSettingDevInfoDlg::IDC_ADDRESS, "127.0.0.1"},
                                                {CSettingDevInfoDlg::IDC_VIDEO_PORT, std::to_string(rtsp_.Port())},
                                                {CSettingDevInfoDlg::IDC_PTZ_PORT, std::to_string(camera_->Port())},
                                                {CSettingDevInfoDlg::IDC_LOGIN_NAME, "admin"},
                                                {CSettingDevInfoDlg::IDC_PASSWORD, "pw"}}));
    button_ = page + form.at(CSettingDevInfoDlg::IDC_BTN_DEV_ADD).center();
  }
  // The question the Add asks before the list takes the unread one's place.
  uint32_t Question() {
    return x_->FindShownWhere("Vemo", [](const QRect& at) { return at.width() < XSession::kMonitorWidth - 200; });
  }

  static constexpr int kGateRow = 2;  // the device list: its root, the group "Hall", then "Gate"
  TempFolder kept_;
  QPoint button_;                                  // what the page action clicks
  std::chrono::steady_clock::time_point counted_;  // when the files to wait for were written
};

}  // namespace

TEST_P(DeviceChangeKillRoadTest, EveryStartAfterAKillDuringTheChangeFindsTheCameraWholeAndRecording) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  ASSERT_NO_FATAL_FAILURE(WriteGateStores());
  Keep();
  PreloadTheKiller();
  int renamedStarts = 0;  // starts that found the camera renamed
  const int writes = KillRounds(
      83, [&] { RenameOnThePage(); },
      [&](int round, int written) {
        // Started again: one name throughout, and the camera records under it.
        const std::string current = Current();
        renamedStarts += current == kNew;
        std::fprintf(stderr, "round %d: killed after %d files written, started again as \"%s\"\n", round, written,
                     current.c_str());
        const std::string other = current == kOld ? kNew : kOld;
        const size_t before = RecordFilesOf(current);
        ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
        EXPECT_TRUE(WaitFor([&] { return RecordFilesOf(current) > before; }, 60000)) << current << " records";
        for (const char* file : {"Config/RecInfo.xml", "Config/Recover.xml", "Config/PatrolInfo.xml",
                                 "Config/BroadcastInfo.xml", "MapData/MapDevInfo.dll"}) {
          const std::string text = ReadFile(folder_.File(file));
          EXPECT_TRUE(Names(text, current)) << file << " names " << current << ":\n" << text;
          EXPECT_FALSE(Names(text, other)) << file << " still names " << other << ":\n" << text;
        }
      });
  EXPECT_GE(writes, 6) << "DevInfo.xml and the stores were written";
  EXPECT_GE(renamedStarts, writes) << "every kill after the first file found the camera renamed";
}

// The same for a delete: "DevInfo.xml" is its first write, and every start
// after a kill finds the camera wholly there (in every store, and recording)
// or wholly gone (from every store: a store the kill left naming it forgets
// it when read), the patrol point of the deleted camera with it.
TEST_P(DeviceChangeKillRoadTest, EveryStartAfterAKillDuringADeleteFindsTheCameraWhollyThereOrWhollyGone) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  ASSERT_NO_FATAL_FAILURE(WriteGateStores());
  Keep();
  PreloadTheKiller();
  const char* const stores[] = {"Config/RecInfo.xml",       "Config/Recover.xml", "Config/PatrolInfo.xml",
                                "Config/BroadcastInfo.xml", "Config/TVWall.xml",  "MapData/MapDevInfo.dll"};
  int goneStarts = 0;  // starts that found the camera gone
  const int writes = KillRounds(
      90, [&] { DeleteOnThePage(); },
      [&](int round, int written) {
        const bool gone = ReadFile(folder_.File("Config/DevInfo.xml")).find("<DevId>Gate</DevId>") == std::string::npos;
        goneStarts += gone;
        std::fprintf(stderr, "round %d: killed after %d files written, started again with Gate %s\n", round, written,
                     gone ? "gone" : "there");
        const size_t before = RecordFilesOf(kOld);
        ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
        if (gone) {
          // Each store forgets it once the program has read it (the broadcast
          // list a few seconds after the main window).
          for (const char* file : stores) {
            EXPECT_TRUE(WaitFor([&] { return !Names(ReadFile(folder_.File(file)), kOld); }, 30000))
                << file << " still names Gate:\n"
                << ReadFile(folder_.File(file));
          }
        } else {
          EXPECT_TRUE(WaitFor([&] { return RecordFilesOf(kOld) > before; }, 60000)) << "Gate records in its scheme";
          for (const char* file : stores) {
            EXPECT_TRUE(Names(ReadFile(folder_.File(file)), kOld)) << file << " names Gate:\n"
                                                                   << ReadFile(folder_.File(file));
          }
        }
        // Yard is there, wherever it was.
        for (const char* file : {"Config/RecInfo.xml", "Config/BroadcastInfo.xml"}) {
          EXPECT_TRUE(Names(ReadFile(folder_.File(file)), "Yard")) << file;
        }
      });
  EXPECT_GE(writes, 6) << "DevInfo.xml and the stores were written";
  EXPECT_GE(goneStarts, writes) << "every kill after the first file found the camera gone";
}

// The device list damaged (Yard's record broken): Gate added again on the
// device page under its name, the question answered OK, and the program
// killed after each file the hold's end writes in turn (each held file's
// copy, the new list, each store following it) and at moments after the
// answer; then started again without any repair. Nothing is lost: before the
// new list was written, the start finds the unread list, says so again and
// holds, every file that names devices byte for byte as before; after it,
// the new list holds Gate, every held file is kept aside byte for byte as it
// was, Gate records in its scheme and every store names it. A change made
// whole shows Gate in its remembered pane at once, and the exit keeps it there.
TEST_P(DeviceChangeKillRoadTest, EveryStartAfterAKillDuringTheHoldsEndLosesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  ASSERT_NO_FATAL_FAILURE(WriteGateStores());
  // A run before the damage writes the stores as the program writes them,
  // Gate shown in its pane.
  ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
  ASSERT_TRUE(WaitFor([&] { return RecordFilesOf(kOld) > 0; }, 60000)) << "Gate records";
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  const std::map<std::string, std::string> stores = DeviceNamingFiles(folder_);
  ASSERT_TRUE(Names(stores.at("Config/Recover.xml"), kOld)) << "Gate's pane is remembered";
  std::string damaged;
  ASSERT_NO_FATAL_FAILURE(DamageDeviceList(folder_.File("Config/DevInfo.xml"), &damaged));
  Keep();
  PreloadTheKiller();
  const char* const naming[] = {"Config/RecInfo.xml",       "Config/Recover.xml", "Config/PatrolInfo.xml",
                                "Config/BroadcastInfo.xml", "Config/TVWall.xml",  "MapData/MapDevInfo.dll"};
  std::mt19937 random(104);
  int writes = 1000;
  int newListStarts = 0;  // starts that found the new list
  for (int round = 1; round <= writes + 4; ++round) {
    const Kill kill = KillOfRound(round, writes, random);
    SCOPED_TRACE(kill.What());
    Restore();
    ASSERT_NO_FATAL_FAILURE(StartToBeKilled(kill));
    ASSERT_NO_FATAL_FAILURE(ClosesTheUnreadListNotice());
    ASSERT_NO_FATAL_FAILURE(AddGateOnThePage());
    x_->Click(button_);
    ASSERT_TRUE(WaitFor([&] { return Question() != 0; })) << "asked before anything is written";
    const int written = ClickAndKill(kill, [&] { x_->Key("Return"); });
    if (kill.byCount && written < kill.after) {
      std::fprintf(stderr, "round %d: the whole change wrote %d files\n", round, written);
      writes = round - 1;  // the whole change wrote fewer files: the rounds by count are done
      continue;
    }
    // Started again, nothing repaired.
    const bool unread = ReadFile(folder_.File("Config/DevInfo.xml")) == damaged;
    newListStarts += !unread;
    std::fprintf(stderr, "round %d: killed after %d files written, started again on the %s list\n", round, written,
                 unread ? "unread" : "new");
    if (unread) {
      EXPECT_EQ(DeviceNamingFiles(folder_), stores) << "no file that names devices was written";
      ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
      ASSERT_NO_FATAL_FAILURE(ClosesTheUnreadListNotice()) << "said again: held again";
      EXPECT_EQ(DeviceNamingFiles(folder_), stores);
    } else {
      EXPECT_NE(ReadFile(folder_.File("Config/DevInfo.xml")).find("<DevId>Gate</DevId>"), std::string::npos);
      for (const auto& [file, bytes] : stores) {
        EXPECT_EQ(ReadFile(folder_.File(file + ".bad")), bytes) << file << " kept aside before the list was written";
      }
      const size_t before = RecordFilesOf(kOld);
      ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
      EXPECT_TRUE(WaitFor([&] { return RecordFilesOf(kOld) > before; }, 60000)) << "Gate records in its scheme";
      for (const char* file : naming) {
        EXPECT_TRUE(Names(ReadFile(folder_.File(file)), kOld)) << file << " names Gate:\n"
                                                               << ReadFile(folder_.File(file));
      }
      // Yard, which the new list does not hold, leaves each store once read.
      for (const char* file : {"Config/RecInfo.xml", "Config/BroadcastInfo.xml"}) {
        EXPECT_TRUE(WaitFor([&] { return !Names(ReadFile(folder_.File(file)), "Yard"); }, 30000)) << file;
      }
    }
    KillProgram();
  }
  EXPECT_GE(writes, 9) << "the copies, DevInfo.xml and the stores were written";
  EXPECT_GE(newListStarts, writes - 8) << "every kill after the new list found it";

  // The change made whole: Gate shows in its remembered pane at once, and the exit keeps it there.
  Restore();
  ASSERT_NO_FATAL_FAILURE(StartToBeKilled(Kill{}));
  ASSERT_NO_FATAL_FAILURE(ClosesTheUnreadListNotice());
  ASSERT_NO_FATAL_FAILURE(AddGateOnThePage());
  // The panes that opened Gate so far (the log of every run).
  const auto panesOpened = [&] {
    const std::string lines = LogLines("CVideoWnd::AddWatch()");
    int count = 0;
    for (size_t at = lines.find("DevName=Gate"); at != std::string::npos; at = lines.find("DevName=Gate", at + 1))
      ++count;
    return count;
  };
  const int opened = panesOpened();
  x_->Click(button_);
  ASSERT_TRUE(WaitFor([&] { return Question() != 0; }));
  x_->Key("Return");
  EXPECT_TRUE(WaitFor([&] { return panesOpened() > opened; })) << "its pane shows it";
  ASSERT_TRUE(LogHas("the panes remembered of the device list now held"));
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_TRUE(Names(ReadFile(folder_.File("Config/Recover.xml")), kOld))
      << ReadFile(folder_.File("Config/Recover.xml"));
}

INSTANTIATE_TEST_SUITE_P(Display, DeviceChangeKillRoadTest, testing::Values(false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
