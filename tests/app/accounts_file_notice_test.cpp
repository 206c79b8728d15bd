// An accounts file that is there and cannot be used: the start says which
// file it is, what is there instead of a file (a folder, a named pipe, a
// device), what became of it and where its old content lies, on the login
// window and in the log at the default log place (the accounts file that
// would say where the log goes is the one that could not be read).
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/login_dlg.h"
#include "app_test_env.h"
#include "common/full_disk.h"
#include "common/wait_for.h"
#include "core/client_log.h"
#include "core/config_file_notice.h"
#include "core/config_xml.h"
#include "core/save_failure.h"
#include "core/user_info.h"
#include "core/user_info_store.h"
#include "core/user_settings.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "platform/string_table.h"

namespace {

namespace fs = std::filesystem;

enum class Harm { kNone, kFolder, kForbidden, kPipe, kDevice, kDeep, kLarge, kNoRoomForTheCopy };

class AccountsFileNoticeTest : public AppTest {
 protected:
  std::string File() const { return folder_.File("Config/UserInfo.xml"); }

  void Damage(Harm harm) {
    fs::create_directories(folder_.File("Config"));
    switch (harm) {
      case Harm::kNone: break;
      case Harm::kFolder: fs::create_directory(File()); break;
      case Harm::kPipe: ::mkfifo(File().c_str(), 0600); break;
      case Harm::kDevice: fs::create_symlink("/dev/null", File()); break;  // a link to a device
      case Harm::kForbidden:
        std::ofstream(File()) << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<UserInfo />";
        fs::permissions(File(), fs::perms::none);
        break;
      case Harm::kDeep: {
        std::ofstream out(File());
        out << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<UserInfo>";
        for (int i = 0; i < 100000; ++i) out << "<a>";
        break;
      }
      case Harm::kLarge:
        std::ofstream(File()) << "<?xml version=\"1.0\" ?>";
        fs::resize_file(File(), uint64_t{2} << 30);  // sparse
        break;
      case Harm::kNoRoomForTheCopy:  // the disk is full while it is read (ReadAsAtStart)
        std::ofstream(File()) << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<UserInfo><LoginList>";
        break;
    }
  }

  // The two reads of the start, as a user without rights to a forbidden file
  // (the file-system user changed when the tests run as root).
  ConfigFileProblem ReadAsAtStart(Harm harm) {
    ConfigFileProblem problem;
    const bool root = harm == Harm::kForbidden && ::geteuid() == 0;
    if (root) ::setfsuid(65534);
    std::unique_ptr<FullDisk> full;
    if (harm == Harm::kNoRoomForTheCopy) full = std::make_unique<FullDisk>();
    if (LoadUserInfoNotingProblem(&problem) != 0) LoadUserInfo();
    full.reset();
    if (root) ::setfsuid(0);
    return problem;
  }
};

TEST_F(AccountsFileNoticeTest, EachHarmIsToldOnTheWindowAndInTheDefaultLog) {
  const struct {
    Harm harm;
    ConfigFileProblem::Kind kind;
    const char* said;  // in the notice, after the file's name
  } cases[] = {
      {Harm::kNone, ConfigFileProblem::kNone, ""},
      {Harm::kFolder, ConfigFileProblem::kUnreadable, "cannot be read: it is a folder."},
      {Harm::kForbidden, ConfigFileProblem::kUnreadable, "cannot be read: this user has no right to read it."},
      {Harm::kPipe, ConfigFileProblem::kUnreadable, "cannot be read: it is a named pipe (FIFO)."},
      {Harm::kDevice, ConfigFileProblem::kUnreadable, "cannot be read: it is a device."},
      {Harm::kDeep, ConfigFileProblem::kSetAside, "It was put aside as Config/UserInfo.xml.bad"},
      {Harm::kLarge, ConfigFileProblem::kSetAside, "It was put aside as Config/UserInfo.xml.bad"},
      {Harm::kNoRoomForTheCopy, ConfigFileProblem::kLeft, "could not be put aside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.harm));
    CloseLogFile();
    fs::remove_all(folder_.File("drives"));
    fs::remove_all(folder_.File("Config"));
    g_lstUserInfo.clear();
    g_strTitle.clear();
    Damage(c.harm);

    const ConfigFileProblem problem = ReadAsAtStart(c.harm);
    LogAccountsFileProblem(problem);
    FlushLog();
    EXPECT_EQ(problem.kind, c.kind);
    const QString notice = QString::fromStdWString(AccountsFileNotice(problem));
    if (c.kind == ConfigFileProblem::kNone) {
      EXPECT_TRUE(notice.isEmpty());
      EXPECT_EQ(Log().find("accounts file"), std::string::npos) << "a first start says nothing";
      continue;
    }
    EXPECT_TRUE(notice.startsWith("The accounts file Config/UserInfo.xml ")) << notice.toStdString();
    EXPECT_TRUE(notice.contains(c.said)) << notice.toStdString();
    // The line is in the log file at the default place, whatever became of the file.
    EXPECT_NE(Log().find("AppInit: the accounts file " + problem.path), std::string::npos) << Log();
    EXPECT_NE(problem.path.find("UserInfo.xml"), std::string::npos);
    if (c.kind == ConfigFileProblem::kSetAside) {
      EXPECT_TRUE(fs::is_regular_file(File() + ".bad"));
      EXPECT_FALSE(g_lstUserInfo.empty()) << "the default accounts were read";
    } else {
      EXPECT_TRUE(g_lstUserInfo.empty());
    }
  }
  fs::permissions(folder_.File("Config"), fs::perms::owner_all);
}

// The login window opens with the notice in its message box; an automatic
// login, which has nothing to log in with, does not hide it.
TEST_F(AccountsFileNoticeTest, TheLoginWindowShowsTheNoticeInsteadOfLoggingInAutomatically) {
  Damage(Harm::kFolder);
  const ConfigFileProblem problem = ReadAsAtStart(Harm::kFolder);
  ASSERT_EQ(problem.kind, ConfigFileProblem::kUnreadable);
  g_bAutoLogin = 1;
  const QString notice = QString::fromStdWString(AccountsFileNotice(problem));
  QString shown;
  bool asked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dlg = dynamic_cast<CLoginDlg*>(QApplication::activeModalWidget());
    if (dlg == nullptr || asked || !dlg->MsgDlg()->isVisible()) return;
    asked = true;
    shown = qobject_cast<QLabel*>(dlg->MsgDlg()->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))->text();
    dlg->OnBnClickedCancel();
  });
  poll.start(10);
  EXPECT_EQ(CLoginDlg::Login(notice.toStdWString()), IDCANCEL);
  EXPECT_TRUE(asked) << "the login window did not show the notice";
  EXPECT_EQ(shown, notice);
  g_bAutoLogin = 0;
}

}  // namespace

// The registry file found unusable at start is said on the login window too:
// what is there instead of a file, or where a file too large was put.
TEST_F(AccountsFileNoticeTest, TheRegistryFileIsToldAsWhatItIs) {
  const std::string path = folder_.File("registry.ini");
  const std::string shown = QString::fromStdWString(ShownFileName(paths::FromNativePath(path))).toStdString();
  const struct {
    regstore::FileNote note;
    std::string said;
  } cases[] = {
      {{regstore::FileNote::kUnreadable, path, "", fileapi::EntryKind::kPipe, ""}, "cannot be read: it is a named pipe (FIFO)."},
      {{regstore::FileNote::kUnreadable, path, "", fileapi::EntryKind::kFolder, ""}, "cannot be read: it is a folder."},
      {{regstore::FileNote::kUnreadable, path, "", fileapi::EntryKind::kDevice, ""}, "cannot be read: it is a device."},
      {{regstore::FileNote::kUnreadable, path, "", fileapi::EntryKind::kFile, ""},
       "cannot be read: this user has no right to read it."},
      {{regstore::FileNote::kSetAside, path, path + ".bad.2", fileapi::EntryKind::kFile, ""},
       "It was put aside as " + shown + ".bad.2"},
      {{regstore::FileNote::kLeft, path, "", fileapi::EntryKind::kFile, ""}, "could not be put aside"},
      {{regstore::FileNote::kDamaged, path, path + ".bad", fileapi::EntryKind::kFile, ""},
       "holds nothing the program wrote (it is empty or damaged). It was put aside as " + shown +
           ".bad, and the settings start from their defaults: the console speaks Simplified Chinese."},
      {{regstore::FileNote::kDamagedLeft, path, "", fileapi::EntryKind::kFile, ""},
       "holds nothing the program wrote (it is empty or damaged), and it could not be put aside"},
  };
  for (const auto& c : cases) {
    const QString notice = QString::fromStdWString(RegistryFileNotice({c.note}));
    EXPECT_TRUE(notice.startsWith(QString::fromStdString("The settings file " + shown + " "))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QString::fromStdString(c.said))) << notice.toStdString();
  }
  EXPECT_TRUE(RegistryFileNotice({}).empty());
}

// What became of the stores' files that could not be used, in both languages:
// which file, what it holds, what became of it, where its copy lies, and what
// it means; each paragraph in lines a message box can show.
TEST_F(AccountsFileNoticeTest, TheStoresFilesAreToldInBothLanguages) {
  ConfigFileProblem devices;
  devices.kind = ConfigFileProblem::kSetAside;
  devices.path = "Config\\DevInfo.xml";
  devices.copy = "Config\\DevInfo.xml.bad.2";
  ConfigFileProblem patrols;
  patrols.kind = ConfigFileProblem::kUnreadable;
  patrols.path = "Config\\PatrolInfo.xml";
  patrols.entry = fileapi::EntryKind::kFolder;
  ConfigFileProblem points;
  points.kind = ConfigFileProblem::kPartlyRead;
  points.path = "MapData\\MapDevInfo.dll";
  points.copy = "MapData\\MapDevInfo.dll.bad";
  points.leftOut = 3;
  const QString english = QString::fromStdWString(StoreFilesNotice({devices, patrols, points}));
  EXPECT_EQ(english,
            "The file Config/DevInfo.xml (the device list) could not be used (it is damaged, of another kind,\n"
            "or larger than any the program writes). It was put aside as Config/DevInfo.xml.bad.2, and an\n"
            "empty one took its place. No device is shown. The files that name devices (record schemes,\n"
            "panes, patrol plans, broadcast list, TV wall, maps) are kept as they are and are not written\n"
            "until a device list is saved on the device page. To have the devices back, end Vemo and repair\n"
            "the file (or put its copy back).\n\n"
            "The file Config/PatrolInfo.xml (the patrol plans) cannot be read: it is a folder. It was left as\n"
            "it is: the console goes on without it and does not write it until it can be read.\n\n"
            "The file MapData/MapDevInfo.dll (the camera points of the maps) is damaged: 3 of its records\n"
            "could not be used and were left out, the others were read. A copy of the file as it was is kept\n"
            "as MapData/MapDevInfo.dll.bad.");
  ASSERT_TRUE(LoadLanguageLibrary("LangSC.dll"));
  const QString chinese = QString::fromStdWString(StoreFilesNotice({devices, patrols, points}));
  for (const char* said : {"Config/DevInfo.xml", "设备列表", "Config/DevInfo.xml.bad.2", "Config/PatrolInfo.xml",
                           "轮巡计划", "它是一个文件夹", "MapData/MapDevInfo.dll.bad", "3"}) {
    EXPECT_TRUE(chinese.contains(QString::fromUtf8(said))) << said << " in\n" << chinese.toStdString();
  }
  // At most 96 columns a line, a Chinese character taking two.
  for (const QString& line : chinese.split(QLatin1Char('\n'))) {
    int columns = 0;
    for (QChar c : line) columns += c.unicode() >= 0x1100 ? 2 : 1;
    EXPECT_LE(columns, 96) << line.toStdString();
  }
  ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
  EXPECT_TRUE(StoreFilesNotice({}).empty());
}
