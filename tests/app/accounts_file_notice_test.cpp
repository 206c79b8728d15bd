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
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/login_dlg.h"
#include "app_test_env.h"
#include "common/file_bytes.h"
#include "common/full_disk.h"
#include "common/text_fit.h"
#include "common/wait_for.h"
#include "core/config_files/config_file_notice.h"
#include "core/config_files/config_xml.h"
#include "core/config_files/save_failure.h"
#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/user_info.h"
#include "core/stores/user_info_store.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "platform/files/paths.h"
#include "platform/files/registry_store.h"
#include "platform/language/string_table.h"
#include "ui/controls/draw_text.h"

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

// A notice as the operator reads it, its lines joined again: English lines
// break at blanks, Chinese ones between characters.
QString Joined(const QString& notice) {
  QString joined;
  const QStringList lines = notice.split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    if (!joined.isEmpty() && !line.isEmpty() && joined.back().unicode() < 0x1100 && line.front().unicode() < 0x1100) {
      joined += QLatin1Char(' ');
    }
    joined += line;
  }
  return joined;
}

// What a Chinese notice may not hold: half-width punctuation, a line wider
// than the box's 96 columns (a Chinese character taking two) unless a path
// alone makes it so, a line that begins with closing punctuation, a path
// broken over two lines.
std::string ChineseMisfits(const QString& notice, const std::vector<QString>& paths) {
  std::string found;
  for (QChar c : QStringLiteral(",;:()")) {
    if (notice.contains(c)) found += std::string("half-width '") + c.toLatin1() + "'; ";
  }
  for (const QString& line : notice.split(QLatin1Char('\n'))) {
    if (line.isEmpty()) continue;
    int columns = 0;
    for (QChar c : line) columns += c.unicode() >= 0x1100 ? 2 : 1;
    if (columns > 96 && !line.contains(QLatin1String("/"))) found += "too wide: " + line.toStdString() + "; ";
    if (QString::fromUtf8("，。、；：）").contains(line.front())) found += "begins with: " + line.toStdString() + "; ";
  }
  for (const QString& path : paths) {
    if (!notice.contains(path)) found += "broken or missing: " + path.toStdString() + "; ";
  }
  return found;
}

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
      {Harm::kDeep, ConfigFileProblem::kSetAside,
       "could not be read: it is damaged (its first fault is at line 2, column 776). It was put aside as "
       "Config/UserInfo.xml.bad, and the default accounts file took its place: the accounts and passwords it held no "
       "longer work"},
      {Harm::kLarge, ConfigFileProblem::kSetAside,
       "could not be read: it is larger than any the program writes. It was put aside as Config/UserInfo.xml.bad"},
      {Harm::kNoRoomForTheCopy, ConfigFileProblem::kLeft, "and it could not be put aside"},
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
    const QString notice = Joined(QString::fromStdWString(AccountsFileNotice(problem)));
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

// An accounts file damaged in one end tag: the notice says where, that the
// accounts it held no longer work (admin with its password is refused), and
// how to have them back. Done as it says (the copy mended there, put in the
// file's place while the program does not run), every account logs in again.
TEST_F(AccountsFileNoticeTest, TheAccountsComeBackAsTheNoticeSays) {
  PrepareAccounts("letmein", false);
  UserInfo operatorAccount{};
  CopyFixedText(operatorAccount.UserName, "op1");
  CopyFixedText(operatorAccount.Password, Md5("op-pw").c_str());
  CopyFixedText(operatorAccount.GroupName, "default");
  CopyFixedText(operatorAccount.RoleName, "default");
  g_lstUserInfo.push_back(operatorAccount);
  ASSERT_TRUE(SaveUserInfo());
  std::string text = ReadFile(File());
  const size_t tag = text.find("op1</UserName>");
  ASSERT_NE(tag, std::string::npos);
  text.replace(tag + 3, 11, "</UserNam>");  // "</UserName>" misspelt
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << text;
  // Where a reader finds it: its line, and its column (the line is plain text).
  const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(tag), '\n'));
  const int column = static_cast<int>(tag + 3 - (text.rfind('\n', tag) + 1)) + 1;
  ASSERT_EQ(text.substr(text.rfind('\n', tag) + 1, column - 1).find('\t'), std::string::npos);

  g_lstUserInfo.clear();
  const ConfigFileProblem problem = ReadAsAtStart(Harm::kNone);
  ASSERT_EQ(problem.kind, ConfigFileProblem::kSetAside);
  EXPECT_EQ(problem.fault, (TextPlace{line, column}));
  const std::string notice = Joined(QString::fromStdWString(AccountsFileNotice(problem))).toStdString();
  for (const std::string& said :
       {"could not be read: it is damaged (its first fault is at line " + std::to_string(line) + ", column " +
            std::to_string(column) + ")",
        std::string("the accounts and passwords it held no longer work"),
        std::string("mend the copy Config/UserInfo.xml.bad (or take a copy of the file that is whole), put it in "
                    "place of Config/UserInfo.xml while Vemo is not running")}) {
    EXPECT_NE(notice.find(said), std::string::npos) << said << "\nin: " << notice;
  }
  EXPECT_EQ(CheckLocalLogin("admin", Md5("letmein")), kMsgWrongPassword) << "the old password no longer works";
  EXPECT_EQ(CheckLocalLogin("op1", Md5("op-pw")), kMsgNoSuchUser) << "nor the old accounts";

  // As the notice says: the copy mended at that place and put in place.
  std::string copy = ReadFile(File() + ".bad");
  ASSERT_EQ(copy, text);
  size_t at = 0;
  for (int n = 1; n < line; ++n) at = copy.find('\n', at) + 1;
  at += static_cast<size_t>(column - 1);
  ASSERT_EQ(copy.compare(at, 10, "</UserNam>"), 0) << "the place the notice names";
  copy.replace(at, 10, "</UserName>");
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << copy;
  g_lstUserInfo.clear();
  ASSERT_EQ(LoadUserInfo(), 0);
  EXPECT_EQ(CheckLocalLogin("admin", Md5("letmein")), kMsgLoginOk);
  EXPECT_EQ(CheckLocalLogin("op1", Md5("op-pw")), kMsgLoginOk);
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
      {{regstore::FileNote::kUnreadable, path, "", fileapi::EntryKind::kPipe, ""},
       "cannot be read: it is a named pipe (FIFO)."},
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
    const QString notice = Joined(QString::fromStdWString(RegistryFileNotice({c.note})));
    EXPECT_TRUE(notice.startsWith(QString::fromStdString("The settings file " + shown + " "))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QString::fromStdString(c.said))) << notice.toStdString();
  }
  EXPECT_TRUE(RegistryFileNotice({}).empty());
}

// What became of the stores' files that could not be used, each form of the
// notice in both languages: which file, what it holds, why it could not be
// used and where it is damaged first, what became of it and where its copy
// lies, what that means for the console, and what to do to have it back
// that works (the copy is the damaged file: it is mended, or a whole copy
// taken). Each paragraph in lines a message box shows whole.
TEST_F(AccountsFileNoticeTest, EachFormOfTheStoresNoticeIsToldInBothLanguages) {
  const auto problem = [](ConfigFileProblem::Kind kind, const char* file, const char* copy) {
    ConfigFileProblem p;
    p.kind = kind;
    p.path = file;
    p.copy = copy;
    return p;
  };
  ConfigFileProblem devices = problem(ConfigFileProblem::kSetAside, "Config\\DevInfo.xml", "Config\\DevInfo.xml.bad.2");
  devices.fault = {105, 23};
  ConfigFileProblem schemes = problem(ConfigFileProblem::kSetAside, "Config\\RecInfo.xml", "Config\\RecInfo.xml.bad");
  schemes.fault = {7, 0};
  ConfigFileProblem wall = problem(ConfigFileProblem::kSetAside, "Config\\TVWall.xml", "Config\\TVWall.xml.bad");
  wall.cause = ConfigFileProblem::kTooLarge;
  ConfigFileProblem panes = problem(ConfigFileProblem::kSetAside, "Config\\Recover.xml", "Config\\Recover.xml.bad");
  panes.cause = ConfigFileProblem::kOtherKind;
  ConfigFileProblem patrols = problem(ConfigFileProblem::kUnreadable, "Config\\PatrolInfo.xml", "");
  patrols.entry = fileapi::EntryKind::kFolder;
  const ConfigFileProblem broadcast = problem(ConfigFileProblem::kLeft, "Config\\BroadcastInfo.xml", "");
  ConfigFileProblem points =
      problem(ConfigFileProblem::kPartlyRead, "MapData\\MapDevInfo.dll", "MapData\\MapDevInfo.dll.bad");
  points.leftOut = 3;
  const ConfigFileProblem names =
      problem(ConfigFileProblem::kPartlyRead, "Config\\RelayFormerNames.xml", "Config\\RelayFormerNames.xml.bad");
  const QFont font = QApplication::font();
  QApplication::setFont(DialogFont());  // as the program sets it
  CResMsgDlg box;
  box.Create(CResMsgDlg::IDD, nullptr);
  const struct {
    ConfigFileProblem problem;
    const char* english;
    const char* chinese;
  } cases[] = {
      {devices,
       "The file Config/DevInfo.xml (the device list) could not be read: it is damaged (its first fault is at line "
       "105, column 23). A copy of it is kept as Config/DevInfo.xml.bad.2. No device is shown, and the files that name "
       "devices (record schemes, panes, patrol plans, broadcast list, TV wall, maps) are kept as they are: nothing is "
       "written into them until a device list is saved on the device page. Ending Vemo and starting it again loses "
       "nothing: this message comes again at every start until the file is mended or a device list is saved. To have "
       "what it held, end Vemo, mend the copy Config/DevInfo.xml.bad.2 (or take a copy of the file that is whole), put "
       "it in place of Config/DevInfo.xml, and start Vemo again.",
       "无法读取文件Config/DevInfo.xml（设备列表）：它已损坏（第一处错误在第105行第23列）。它原样的副本保存为"
       "Config/DevInfo.xml.bad.2。不显示任何设备，记录设备名称的文件（录像计划、画面、轮巡计划、广播列表、电视墙、"
       "电子地图）保持原样：在设备页面保存设备列表之前，不会写入它们。退出并重新启动Vemo不会丢失任何内容：在文件修复"
       "或保存设备列表之前，每次启动都会再次显示本消息。若要找回其中的内容，请退出Vemo，修复副本"
       "Config/DevInfo.xml.bad.2（或使用一份完好的文件副本），将其放回Config/DevInfo.xml的位置，然后重新启动Vemo。"},
      {schemes,
       "The file Config/RecInfo.xml (the record schemes) could not be read: it is damaged (its first fault is at line "
       "7). It was put aside as Config/RecInfo.xml.bad, and an empty one took its place. Recording is off: no camera "
       "records until a record scheme is made (or the file is mended) and switched on. To have what it held, end "
       "Vemo, mend the copy Config/RecInfo.xml.bad (or take a copy of the file that is whole), put it in place of "
       "Config/RecInfo.xml, and start Vemo again.",
       "无法读取文件Config/RecInfo.xml（录像计划）：它已损坏（第一处错误在第7行）。它已另存为Config/RecInfo.xml.bad，"
       "并由一个空文件取代。录像已停止：在建立（或修复文件后）并启用录像计划之前，没有摄像机录像。若要找回其中的内容，"
       "请退出Vemo，修复副本Config/RecInfo.xml.bad（或使用一份完好的文件副本），将其放回Config/RecInfo.xml的位置，"
       "然后重新启动Vemo。"},
      {wall,
       "The file Config/TVWall.xml (the TV wall) could not be read: it is larger than any the program writes. It was "
       "put aside as Config/TVWall.xml.bad, and an empty one took its place. To have what it held, end Vemo, mend the "
       "copy Config/TVWall.xml.bad (or take a copy of the file that is whole), put it in place of Config/TVWall.xml, "
       "and start Vemo again.",
       "无法读取文件Config/TVWall.xml（电视墙）：它大于本程序写出的任何文件。它已另存为Config/TVWall.xml.bad，并由一个"
       "空文件取代。若要找回其中的内容，请退出Vemo，修复副本Config/TVWall.xml.bad（或使用一份完好的文件副本），将其"
       "放回Config/TVWall.xml的位置，然后重新启动Vemo。"},
      {panes,
       "The file Config/Recover.xml (the panes shown last) could not be read: it holds what another of the program's "
       "files holds. It was put aside as Config/Recover.xml.bad, and an empty one took its place. To have what it "
       "held, end Vemo, mend the copy Config/Recover.xml.bad (or take a copy of the file that is whole), put it in "
       "place of Config/Recover.xml, and start Vemo again.",
       "无法读取文件Config/Recover.xml（上次显示的画面）：它存放的是本程序另一个文件的内容。它已另存为"
       "Config/Recover.xml.bad，并由一个空文件取代。若要找回其中的内容，请退出Vemo，修复副本Config/Recover.xml.bad"
       "（或使用一份完好的文件副本），将其放回Config/Recover.xml的位置，然后重新启动Vemo。"},
      {patrols,
       "The file Config/PatrolInfo.xml (the patrol plans) cannot be read: it is a folder. It was left as it is: the "
       "console goes on without it and does not write it until it can be read. To have it read, end Vemo, make "
       "Config/PatrolInfo.xml a file this user may read, and start Vemo again.",
       "无法读取文件Config/PatrolInfo.xml（轮巡计划）：它是一个文件夹。文件保持原样：控制台在没有它的情况下继续运行，"
       "在能够读取之前不会写入它。若要读取它，请退出Vemo，把Config/PatrolInfo.xml改为当前用户可读取的文件，然后重新"
       "启动Vemo。"},
      {broadcast,
       "The file Config/BroadcastInfo.xml (the broadcast list) could not be read: it is damaged, and it could not be "
       "put aside. It was left as it is: the console goes on without it and does not write it until it is mended. To "
       "have what it held, end Vemo, mend Config/BroadcastInfo.xml, and start Vemo again.",
       "无法读取文件Config/BroadcastInfo.xml（广播列表）：它已损坏，且无法另存。文件保持原样：控制台在没有它的情况下"
       "继续运行，修复之前不会写入它。若要找回其中的内容，请退出Vemo，修复Config/"
       "BroadcastInfo.xml，然后重新启动Vemo。"},
      {points,
       "The file MapData/MapDevInfo.dll (the camera points of the maps) is damaged: 3 of its records could not be used "
       "and were left out, the others were read. A copy of the file as it was is kept as MapData/MapDevInfo.dll.bad. "
       "To have the records left out, end Vemo, mend the copy MapData/MapDevInfo.dll.bad, put it in place of "
       "MapData/MapDevInfo.dll, and start Vemo again.",
       "文件MapData/MapDevInfo.dll（电子地图上的摄像机点）已损坏：其中3条记录无法使用，已略去，其余记录已读取。文件"
       "原样的副本保存为MapData/MapDevInfo.dll.bad。若要找回略去的记录，请退出Vemo，修复副本MapData/MapDevInfo.dll.bad"
       "并将其放回MapData/MapDevInfo.dll的位置，然后重新启动Vemo。"},
      {names,
       "The file Config/RelayFormerNames.xml (the names the devices of relay servers had before a rename) is damaged "
       "(it ends too early, or holds what is no XML), but each of its records was read. A copy of the file as it was "
       "is kept as Config/RelayFormerNames.xml.bad. The alarm query finds the alarms of a relay server's device under "
       "a name it had before only where that name was read (or is learned from now on).",
       "文件Config/RelayFormerNames.xml（远端服务设备改名前的名称）已损坏（提前结束，或含有非XML内容），但其中每条"
       "记录均已读取。文件原样的副本保存为Config/RelayFormerNames.xml.bad。报警查询只能在已读取的（或今后得知的）"
       "曾用名下找到远端服务设备的报警。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem.path);
    const std::vector<QString> paths = {QString::fromStdWString(ShownFileName(c.problem.path)),
                                        QString::fromStdWString(ShownFileName(c.problem.copy))};
    ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
    const QString english = QString::fromStdWString(StoreFilesNotice({c.problem}));
    EXPECT_EQ(Joined(english).toStdString(), c.english) << english.toStdString();
    for (const QString& line : english.split(QLatin1Char('\n'))) {
      EXPECT_LE(line.size(), 96) << line.toStdString();
      EXPECT_FALSE(line.startsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char(' '))) << line.toStdString();
    }
    for (const QString& path : paths) EXPECT_TRUE(english.contains(path)) << path.toStdString();
    ASSERT_TRUE(LoadLanguageLibrary("LangSC.dll"));
    const QString chinese = QString::fromStdWString(StoreFilesNotice({c.problem}));
    EXPECT_EQ(Joined(chinese).toStdString(), c.chinese) << chinese.toStdString();
    EXPECT_EQ(ChineseMisfits(chinese, paths), "") << chinese.toStdString();
    // In the program's message box, in the program's font: every line whole.
    for (const QString& notice : {english, chinese}) {
      box.ShowMsg(notice.toStdWString(), 2);
      EXPECT_EQ(Describe(TextsThatDoNotFit(&box)), "") << notice.toStdString();
      box.OnBnClickedOk();
    }
  }
  // Several files at once: a paragraph each, a blank line between.
  ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
  const QString both = QString::fromStdWString(StoreFilesNotice({devices, patrols}));
  EXPECT_EQ(both, QString::fromStdWString(StoreFilesNotice({devices})) + "\n\n" +
                      QString::fromStdWString(StoreFilesNotice({patrols})));
  EXPECT_TRUE(StoreFilesNotice({}).empty());
  QApplication::setFont(font);
}
