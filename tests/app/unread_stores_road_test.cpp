// The program started as main starts it with its device list ("DevInfo.xml")
// damaged four ways: bytes that are no XML, an empty file, a file it cannot
// read (a folder in its place when the tests run as root, else a file
// without the right to read it), and one device record's element broken;
// each started and ended twice with nothing done. The console tells it on
// screen at every start as soon as its main window shows, the list stays as
// it is (its copy kept once), and the files that name devices (record
// schemes, panes, patrol plans, broadcast list, TV wall, maps) stay on disk
// byte for byte as they were, also after each exit with the password. The
// device list put back as the notice says brings the devices back in their
// scheme: the camera records again, and every file is as before the damage. And a record scheme file that had to be
// replaced is told, recording off, before the recording thread starts; a
// relay names file cut short is told, and what it held whole is kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/device_list_damage.h"
#include "common/device_naming_files.h"
#include "common/file_bytes.h"
#include "common/wait_for.h"
#include "core/config_files/config_file_notice.h"
#include "core/config_files/config_xml.h"
#include "settings/devices/dev_page_layout.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "shell/main_window/main_layout.h"
#include "window_road_fixture.h"

namespace fs = std::filesystem;

namespace {

enum class Damage { kNoXml, kEmpty, kUnreadable, kBrokenRecord };

class UnreadStoresRoadTest : public WindowRoadTest {
 protected:
  std::map<std::string, std::string> Stores() const { return DeviceNamingFiles(folder_); }

  // The message shows on the console: its OK closes it.
  void SeesAndCloses(const QString& notice, const char* shot) {
    uint32_t box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = FindMessageBox(notice)) != 0; })) << "said on screen:\n"
                                                                              << notice.toStdString();
    Settled(x_->Geometry(box));  // drawn
    Shot(shot);
    x_->Click(MessageBoxOkFor(box, notice));
    ASSERT_TRUE(WaitFor([&] { return FindMessageBox(notice) == 0; })) << "its OK closes it";
  }
};

}  // namespace

TEST_P(UnreadStoresRoadTest, AnUnreadDeviceListIsToldAndNoFileThatNamesDevicesIsWrittenFromIt) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  ASSERT_NO_FATAL_FAILURE(WriteGateStores());
  // A run before the damage writes the stores as the program writes them,
  // Gate shown in its pane.
  ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
  ASSERT_TRUE(WaitFor([&] { return RecordFilesOf("Gate") > 0; }, 60000)) << "Gate records";
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  const std::string devices = ReadFile(folder_.File("Config/DevInfo.xml"));
  const std::map<std::string, std::string> stores = Stores();
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    Damage damage;
  };
  for (const Case& c : {Case{"bytes that are no XML", Damage::kNoXml}, Case{"an empty file", Damage::kEmpty},
                        Case{root ? "a folder in its place" : "no right to read it", Damage::kUnreadable},
                        Case{"one device record's element broken", Damage::kBrokenRecord}}) {
    SCOPED_TRACE(c.what);
    const std::string path = folder_.File("Config/DevInfo.xml");
    fs::remove_all(path);
    for (const char* copy : {"Config/DevInfo.xml.bad", "Config/DevInfo.xml.bad.2"}) fs::remove(folder_.File(copy));
    std::string damaged = c.damage == Damage::kNoXml ? RandomBytes(3000, 90) : std::string();
    if (c.damage == Damage::kUnreadable && root) {
      fs::create_directory(path);
      std::ofstream(path + "/entry") << devices;
    } else if (c.damage == Damage::kUnreadable) {
      std::ofstream(path, std::ios::binary) << devices;
      fs::permissions(path, fs::perms::none);
    } else if (c.damage == Damage::kBrokenRecord) {
      std::ofstream(path, std::ios::binary) << devices;
      ASSERT_NO_FATAL_FAILURE(DamageDeviceList(path, &damaged));
    } else {
      std::ofstream(path, std::ios::binary) << damaged;
    }

    // Two starts and exits, nothing done: the same each time.
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
      const QString notice = c.damage == Damage::kUnreadable
                                 ? StoreNotice(ConfigFileProblem::kUnreadable, "DevInfo.xml",
                                               root ? fileapi::EntryKind::kFolder : fileapi::EntryKind::kMissing)
                                 : StoreNotice(ConfigFileProblem::kSetAside, "DevInfo.xml", {}, damaged);
      ASSERT_NO_FATAL_FAILURE(SeesAndCloses(notice, "unread_device_list"));
      EXPECT_NE(LogLines("DevInfo.xml, which could not be used"), "") << "and logged";
      ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());

      EXPECT_EQ(Stores(), stores) << "no file that names devices was written";
      if (c.damage == Damage::kUnreadable) {
        EXPECT_EQ(fs::is_directory(path), root) << "left as it is";
        continue;
      }
      EXPECT_EQ(ReadFile(path), damaged) << "the list left where it is, as it is";
      EXPECT_EQ(ReadFile(folder_.File("Config/DevInfo.xml.bad")), damaged) << "the damaged file kept aside";
      EXPECT_FALSE(fs::exists(folder_.File("Config/DevInfo.xml.bad.2"))) << "and kept once";
    }
    if (c.damage == Damage::kUnreadable && !root) {
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(ReadFile(path), devices);
    }
  }

  // The repair the notice names: the list put right. A save a kill cut off
  // left a temporary meanwhile: the start removes it.
  fs::remove_all(folder_.File("Config/DevInfo.xml"));
  std::ofstream(folder_.File("Config/DevInfo.xml"), std::ios::binary) << devices;
  const std::string leftover = folder_.File("Config/RecInfo.xml.tmp999999999-3");
  std::ofstream(leftover) << "cut off";
  const size_t recorded = RecordFilesOf("Gate");
  ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
  EXPECT_TRUE(WaitFor([&] { return RecordFilesOf("Gate") > recorded; }, 60000)) << "Gate records in its scheme again";
  EXPECT_FALSE(fs::exists(leftover)) << "the start removed what a cut-off save left";
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(Stores(), stores) << "every file names the devices again, as before the damage";
}

// The device list damaged (one closing tag wrong), then one camera added on
// the device page: the page asks first; Escape (Cancel) changes nothing, the
// second Add answered with Return makes the change, every file that names
// devices kept aside byte for byte before the new list is written. After the
// exit with the password, the list's copy put right and these copies put back as the
// README says, a start records the camera again and each file is byte for
// byte as before the damage (the stores as the program writes them: a run
// before the damage wrote them so).
TEST_P(UnreadStoresRoadTest, ACameraAddedInPlaceOfADamagedListAsksFirstAndTheCopiesGiveEverythingBack) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  ASSERT_NO_FATAL_FAILURE(WriteGateStores());
  XSession& x = *x_;
  size_t recorded = 0;
  ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
  EXPECT_TRUE(WaitFor([&] { return (recorded = RecordFilesOf("Gate")) > 0; }, 60000)) << "Gate records";
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  const std::map<std::string, std::string> stores = Stores();
  const std::string list = ReadFile(folder_.File("Config/DevInfo.xml"));
  std::string damaged;
  ASSERT_NO_FATAL_FAILURE(DamageDeviceList(folder_.File("Config/DevInfo.xml"), &damaged));

  ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
  ASSERT_NO_FATAL_FAILURE(
      SeesAndCloses(StoreNotice(ConfigFileProblem::kSetAside, "DevInfo.xml", {}, damaged), "damaged_device_list"));
  EXPECT_EQ(ReadFile(folder_.File("Config/DevInfo.xml")), damaged) << "the list stays where it is";
  // The device page, a camera typed into its form.
  QPoint page;
  const std::map<int, QRect> form = ShowDevicePage(&page);
  ASSERT_NO_FATAL_FAILURE(TypeIntoDeviceForm(page, form,
                                             {{CSettingDevInfoDlg::IDC_DEV_NAME, "Porch"},
                                              {CSettingDevInfoDlg::IDC_ADDRESS, "127.0.0.1"},
                                              {CSettingDevInfoDlg::IDC_LOGIN_NAME, "admin"},
                                              {CSettingDevInfoDlg::IDC_PASSWORD, "pw"}}));
  const QPoint add = page + form.at(CSettingDevInfoDlg::IDC_BTN_DEV_ADD).center();
  const auto question = [&] {
    return x.FindShownWhere("Vemo", [](const QRect& at) { return at.width() < XSession::kMonitorWidth - 200; });
  };
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "answered OK" : "answered Cancel");
    x.Click(add);
    uint32_t asked = 0;
    ASSERT_TRUE(WaitFor([&] { return (asked = question()) != 0; })) << "the page asks first";
    const QRect place = x.Geometry(asked);
    Settled(place);
    Shot(yes ? "replace_device_list_ok" : "replace_device_list_question");
    x.Key(yes ? "Return" : "Escape");
    ASSERT_TRUE(WaitFor([&] { return x.FindShownWhere("Vemo", [&](const QRect& at) { return at == place; }) == 0; }))
        << "answered";
    if (yes) break;
    ASSERT_TRUE(LogHas("cancelled, nothing changed"));
    EXPECT_EQ(ReadFile(folder_.File("Config/DevInfo.xml")), damaged) << "Cancel changes nothing";
    EXPECT_EQ(Stores(), stores);
    EXPECT_FALSE(fs::exists(folder_.File("Config/RecInfo.xml.bad"))) << "and keeps nothing aside";
  }
  // The message says which copies were kept.
  QString added = QStringLiteral(
      "Add device success!\nBefore the new device list was written, each file that names "
      "devices was kept as it was:");
  for (const char* file :
       {"Config/RecInfo.xml", "Config/Recover.xml", "Config/PatrolInfo.xml", "Config/BroadcastInfo.xml",
        "Config/TVWall.xml", "MapData/MapInfo.dll", "MapData/MapDevInfo.dll", "MapData/MapSizeInfo.dll"}) {
    if (fs::exists(folder_.File(file))) added += QString("\n%1 as %1.bad").arg(file);
  }
  uint32_t box = 0;
  ASSERT_TRUE(WaitFor([&] { return (box = FindMessageBox(added)) != 0; })) << "the camera is added:\n"
                                                                           << added.toStdString();
  Shot("replace_device_list_copies");
  x.Click(MessageBoxOkFor(box, added));
  for (const auto& [file, bytes] : stores) {
    EXPECT_EQ(ReadFile(folder_.File(file + ".bad")), bytes) << file << " kept aside byte for byte";
  }
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(ReadFile(folder_.File("Config/DevInfo.xml.bad")), damaged);
  EXPECT_EQ(ReadFile(folder_.File("Config/RecInfo.xml")).find(">Gate<"), std::string::npos)
      << "the schemes follow the new list";

  // Put back as the README says: the list's copy put right, and the copies in
  // place of their files.
  fs::remove(folder_.File("Config/DevInfo.xml.bad"));
  std::ofstream(folder_.File("Config/DevInfo.xml"), std::ios::binary | std::ios::trunc) << list;
  for (const auto& [file, bytes] : stores) fs::rename(folder_.File(file + ".bad"), folder_.File(file));
  if (fs::exists(folder_.File("MapData/MapSizeInfo.dll.bad"))) {
    fs::rename(folder_.File("MapData/MapSizeInfo.dll.bad"), folder_.File("MapData/MapSizeInfo.dll"));
  }
  EXPECT_EQ(Stores(), stores);
  recorded = RecordFilesOf("Gate");
  ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
  EXPECT_TRUE(WaitFor([&] { return RecordFilesOf("Gate") > recorded; }, 60000)) << "Gate records in its scheme again";
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(Stores(), stores) << "every place is back";
  EXPECT_EQ(ReadFile(folder_.File("Config/DevInfo.xml")), list);
}

// A record scheme file that had to be replaced (bytes that are no XML): the
// console says so, recording off, before the recording thread starts.
TEST_P(UnreadStoresRoadTest, ARecordSchemeFileReplacedIsToldBeforeAnythingIsRecorded) {
  ASSERT_NO_FATAL_FAILURE(StartDisplayCameraAndDevice());
  ASSERT_NO_FATAL_FAILURE(WriteGateStores());
  const std::string damaged = RandomBytes(2500, 90);
  std::ofstream(folder_.File("Config/RecInfo.xml"), std::ios::binary | std::ios::trunc) << damaged;
  ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
  const QString notice = StoreNotice(ConfigFileProblem::kSetAside, "RecInfo.xml", {}, damaged);
  EXPECT_TRUE(notice.contains("Recording is off"));
  ASSERT_NO_FATAL_FAILURE(SeesAndCloses(notice, "record_schemes_replaced"));
  // Told at the main window's start, before its timer starts the recording.
  ASSERT_TRUE(WaitFor([&] { return LogCount("CRecSchemeManager: Start record thread.") > 0; }, 30000));
  const std::string log = Log();
  EXPECT_LT(log.find("RecInfo.xml, which could not be used"), log.find("CRecSchemeManager: Start record thread."))
      << "said before the recording thread started";
  EXPECT_EQ(ReadFile(folder_.File("Config/RecInfo.xml.bad")), damaged);
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());
  EXPECT_EQ(RecordFilesOf("Gate"), 0u) << "nothing was recorded";
}

// The names relay servers' devices had, their file cut short: the console
// says so as soon as it shows (no relay server needs to be there), the file
// is kept aside as it was, and each name it held whole is written in its place.
TEST_P(UnreadStoresRoadTest, ARelayNamesFileCutShortIsToldAndEveryWholeNameKept) {
  x_ = std::make_unique<XSession>(Managed());
  ASSERT_TRUE(x_->Ready()) << x_->Problem();
  const std::string until = std::to_string(QDateTime::currentSecsSinceEpoch() - 1000);
  const std::string porch =
      "<Name Mac=\"02-00-00-00-00-0A\" Ip=\"10.0.0.1\" Type=\"1\" Now=\"Porch\" Was=\"Gate\" "
      "Until=\"" +
      until + "\" UntilSeq=\"1\" />";
  const std::string damaged = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RelayFormerNames>\n    " + porch +
                              "\n    <Name Mac=\"02-00-00-00-00-0A\" Ip=\"10.0.0.2\" Ty";
  std::ofstream(folder_.File("Config/RelayFormerNames.xml"), std::ios::binary) << damaged;

  ASSERT_NO_FATAL_FAILURE(StartToMainWindow());
  ConfigFileProblem problem;
  problem.kind = ConfigFileProblem::kPartlyRead;
  problem.path = "Config\\RelayFormerNames.xml";
  problem.copy = problem.path + ".bad";
  problem.leftOut = 1;
  const QString notice = QString::fromStdWString(StoreFilesNotice({problem}));
  ASSERT_NO_FATAL_FAILURE(SeesAndCloses(notice, "relay_names_cut_short"));
  ASSERT_NO_FATAL_FAILURE(ExitWithThePassword());

  EXPECT_EQ(ReadFile(folder_.File("Config/RelayFormerNames.xml.bad")), damaged) << "kept aside as it was";
  const std::string written = ReadFile(folder_.File("Config/RelayFormerNames.xml"));
  EXPECT_NE(written.find(porch), std::string::npos) << written;
  EXPECT_NE(written.find("</RelayFormerNames>"), std::string::npos) << "written whole: " << written;
  EXPECT_EQ(written.find("10.0.0.2"), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(Display, UnreadStoresRoadTest, testing::Values(false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithOpenbox") : std::string("WithoutWindowManager");
                         });
