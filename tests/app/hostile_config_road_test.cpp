// The program started as main starts it, with its configuration files made
// hostile: nested 100,000 elements deep, a folder in a file's place, a file
// of 2 GB (sparse), a file it has no right to read. It starts and goes on as
// with a file it cannot read: a file that cannot be parsed, or is too large
// to be, is put aside and the default takes its place (the device list stays
// where it is, its copy kept when it can be copied); a folder or a file it
// may not read is left as it is, and the program goes on without it.
//
// Two starts per kind of harm: with every file read after the login harmed
// (the accounts file intact, so that the saved login opens the main window),
// and with the accounts file itself harmed (the program reaches its login,
// on a display, with a message beside it that says what became of the file,
// and logs that at the default log place). And one with the registry file
// harmed, a pipe among the harms: the start is never held up by it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app_test_env.h"
#include "common/file_bytes.h"
#include "common/program_end.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;

enum class Harm { kDeep, kFolder, kLarge, kUnreadable, kPipe, kRandomBytes, kEmpty };

// A user without rights to the files, when the tests run as root.
constexpr uid_t kNobody = 65534;

// The files the main window and its pages read at their start (KeyboardParams.txt
// lies in the program folder itself), besides the accounts file.
const char* const kAfterLogin[] = {"Config/DevInfo.xml",     "Config/RecInfo.xml",     "Config/Recover.xml",
                                   "Config/VssInfo.xml",     "Config/ForwardInfo.xml", "Config/RemoteDevInfo.xml",
                                   "Config/TVWall.xml",      "Config/PatrolInfo.xml",  "Config/BroadcastInfo.xml",
                                   "Config/PtzProtocol.xml", "KeyboardParams.txt"};

std::string HarmName(const ::testing::TestParamInfo<Harm>& info) {
  switch (info.param) {
    case Harm::kDeep: return "Deep";
    case Harm::kFolder: return "Folder";
    case Harm::kLarge: return "Large";
    case Harm::kUnreadable: return "Unreadable";
    case Harm::kPipe: return "Pipe";
    case Harm::kRandomBytes: return "RandomBytes";
    case Harm::kEmpty: return "Empty";
  }
  return "";
}

// What the log says of a harmed file.
// What the log says of the file `name` so harmed (the device list, too large
// to be copied, is left where it is).
const char* LogWord(Harm harm, const std::string& name) {
  switch (harm) {
    case Harm::kDeep: return "refused: nested deeper than";
    case Harm::kLarge:
      return name == "DevInfo.xml" ? "larger than any the program writes: left as it is"
                                   : "larger than any the program writes, kept as";
    default: return "cannot be read";
  }
}

// Whether one line of the log holds both texts.
bool LineWith(const std::string& log, const std::string& a, const std::string& b) {
  for (size_t at = log.find(a); at != std::string::npos; at = log.find(a, at + 1)) {
    const size_t begin = log.rfind('\n', at) + 1;
    const size_t end = log.find('\n', at);
    if (log.substr(begin, end - begin).find(b) != std::string::npos) return true;
  }
  return false;
}

class HostileConfigRoadTest : public AppTest, public ::testing::WithParamInterface<Harm> {
 protected:
  // The program ends before its display.
  void TearDown() override {
    EndProgram(program_);
    x_.reset();
    AppTest::TearDown();
  }

  bool AsNobody() const { return GetParam() == Harm::kUnreadable && ::geteuid() == 0; }

  void Damage(const std::string& name) {
    const std::string path = folder_.File(name);
    fs::create_directories(fs::path(path).parent_path());
    fs::remove_all(path);
    switch (GetParam()) {
      case Harm::kDeep: {
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Root>";
        for (int i = 0; i < 100000; ++i) out << "<a>";
        break;
      }
      case Harm::kFolder:
        fs::create_directory(path);
        std::ofstream(path + "/entry");
        break;
      case Harm::kLarge:
        std::ofstream(path) << "<?xml version=\"1.0\" ?>";
        fs::resize_file(path, uint64_t{2} << 30);
        break;
      case Harm::kUnreadable:
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Root />";
        fs::permissions(path, fs::perms::none);
        break;
      case Harm::kPipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
      case Harm::kRandomBytes: std::ofstream(path, std::ios::binary) << RandomBytes(900, 11); break;
      case Harm::kEmpty: std::ofstream(path, std::ios::binary).flush(); break;
    }
  }

  // Starts the program as main does; with `autoLogin` it logs in by the saved
  // login. On the display `x` when given, else without one (offscreen).
  void Start(bool autoLogin, const XSession* x = nullptr) {
    fs::create_directories(folder_.File("run"));
    fs::permissions(folder_.File("run"), fs::perms::owner_all);
    if (AsNobody()) {
      // The program runs as a user without rights to the harmed files: the
      // rest of its folder is that user's.
      for (const auto& entry : fs::recursive_directory_iterator(folder_.Path())) {
        ::lchown(entry.path().c_str(), kNobody, kNobody);
      }
      ::lchown(folder_.Path().c_str(), kNobody, kNobody);
      program_.setChildProcessModifier([] {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(127);
      });
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEMO_PROGRAM_DIR", QString::fromStdString(folder_.Path()));
    env.insert("VEMO_DRIVE_ROOT", QString::fromStdString(folder_.File("drives")));
    env.insert("VEMO_REGISTRY_FILE", QString::fromStdString(folder_.File("registry.ini")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder_.File("run")));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(folder_.File("config")));
    env.insert("HOME", QString::fromStdString(folder_.File("home")));
    if (x != nullptr) {
      env.insert("DISPLAY", QString::fromStdString(x->Display()));
      env.insert("QT_QPA_PLATFORM", "xcb");
    } else {
      env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    program_.setProcessEnvironment(env);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(QCoreApplication::applicationDirPath() + "/vemo",
                   autoLogin ? QStringList{QStringLiteral("autologin")} : QStringList{});
    ASSERT_TRUE(program_.waitForStarted(10000));
  }

  // Waits (while the program runs) until `done` holds.
  template <class Done>
  bool RunsUntil(Done done, int limitMs = 120000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (program_.state() != QProcess::Running) return false;
      if (done()) return true;
      program_.waitForFinished(200);
    }
    return false;
  }

  std::unique_ptr<XSession> x_;  // the display of a start on one
  QProcess program_;
};

TEST_P(HostileConfigRoadTest, FilesReadAfterTheLogin) {
  PrepareAccounts("letmein", true);
  for (const char* name : kAfterLogin) Damage(name);
  Start(true);
  // The files are read at different moments of the start (some a few seconds
  // after the main window, later on a loaded machine): the program runs until
  // it has said of each what became of it.
  const char* const logged[] = {"DevInfo.xml",    "RecInfo.xml",       "Recover.xml",
                                "VssInfo.xml",    "ForwardInfo.xml",   "TVWall.xml",
                                "PatrolInfo.xml", "BroadcastInfo.xml", "PtzProtocol.xml"};
  auto missing = [&] {
    const std::string log = Log();
    std::string names;
    for (const char* name : logged) {
      if (!LineWith(log, std::string("Config\\") + name, LogWord(GetParam(), name))) names += std::string(" ") + name;
    }
    return names;
  };
  ASSERT_TRUE(RunsUntil([&] { return missing().empty(); }))
      << "not said of:" << missing() << "; the program " << (program_.state() == QProcess::Running ? "runs" : "ended")
      << "; its log:\n"
      << Log();
  EXPECT_FALSE(program_.waitForFinished(3000)) << "ended";
  // The device list stays where it is, as it was: only the deep one could be copied.
  EXPECT_EQ(fs::exists(folder_.File("Config/DevInfo.xml.bad")), GetParam() == Harm::kDeep);
  if (GetParam() == Harm::kDeep || GetParam() == Harm::kLarge) {
    EXPECT_GT(fs::file_size(folder_.File("Config/DevInfo.xml")), 100000u) << "no default took its place";
  }
}

TEST_P(HostileConfigRoadTest, TheAccountsFile) {
  x_ = std::make_unique<XSession>(false);
  XSession& x = *x_;
  ASSERT_TRUE(x.Ready()) << x.Problem();
  Damage("Config/UserInfo.xml");
  Start(false, &x);
  // The login window, and beside it the message box that says what became of the file.
  uint32_t login = 0;
  ASSERT_TRUE(RunsUntil([&] { return (login = x.FindShown("Vemo", QSize(420, 300))) != 0; }))
      << "the login window did not come up";
  const auto box = [](const QRect& at) { return at.height() < 300; };  // lower than the login window
  EXPECT_TRUE(RunsUntil([&] { return x.FindShownWhere("Vemo", box) != 0; }, 15000)) << "no message beside it";
  EXPECT_FALSE(program_.waitForFinished(3000)) << "ended";
  // The accounts file says where the log goes: without it, the log goes to
  // the default place, and says what became of the file.
  // A damaged one, where a reader of the file finds it damaged first: the
  // element that nests one too deep.
  const char* const became =
      GetParam() == Harm::kDeep     ? "could not be used (damaged, first at line 2, column 772): kept as"
      : GetParam() == Harm::kLarge  ? "could not be used (larger than any the program writes): kept as"
      : GetParam() == Harm::kFolder ? "cannot be read (a folder)"
                                    : "cannot be read (no right to read it)";
  EXPECT_TRUE(RunsUntil([&] { return LineWith(Log(), "AppInit: the accounts file", became); }, 30000)) << Log();
  if (GetParam() == Harm::kDeep || GetParam() == Harm::kLarge) {
    // The default accounts file took its place: "admin" may log in.
    EXPECT_TRUE(fs::exists(folder_.File("Config/UserInfo.xml.bad")));
    EXPECT_NE(ReadFile(folder_.File("Config/UserInfo.xml")).find("<UserName>admin</UserName>"), std::string::npos);
  } else {
    EXPECT_FALSE(fs::is_regular_file(folder_.File("Config/UserInfo.xml.bad")));
  }
}

INSTANTIATE_TEST_SUITE_P(Harms, HostileConfigRoadTest,
                         ::testing::Values(Harm::kDeep, Harm::kFolder, Harm::kLarge, Harm::kUnreadable), HarmName);

// The registry file (its settings: language, autostart, installer number): a
// pipe is never waited on, a file too large, empty or of random bytes is put
// aside, anything else that is no file the program wrote is left; the start
// goes on with the defaults and the login window and the log say what became
// of the file.
class HostileRegistryRoadTest : public HostileConfigRoadTest {};

TEST_P(HostileRegistryRoadTest, TheRegistryFile) {
  x_ = std::make_unique<XSession>(false);
  XSession& x = *x_;
  ASSERT_TRUE(x.Ready()) << x.Problem();
  PrepareAccounts("letmein", false);
  Damage("registry.ini");
  Start(false, &x);
  const std::string socket = folder_.File("run/vemo.socket");
  ASSERT_TRUE(RunsUntil([&] { return fs::exists(socket); })) << "the login window did not come up; its log:\n" << Log();
  // Beside the login window, the message box that says what became of the
  // file (it holds the language: the console speaks its default one).
  ASSERT_TRUE(RunsUntil([&] { return x.FindShown("Vemo", QSize(420, 300)) != 0; })) << "no login window";
  EXPECT_TRUE(RunsUntil(
      [&] { return x.FindShownWhere("Vemo", [](const QRect& at) { return at.height() < 300; }) != 0; }, 15000))
      << "no message beside it";
  const char* const became = GetParam() == Harm::kLarge         ? "is larger than any the program writes: put aside as"
                             : GetParam() == Harm::kUnreadable  ? "cannot be read: left as it is"
                             : GetParam() == Harm::kPipe        ? "is not a file: it is a named pipe (FIFO)"
                             : GetParam() == Harm::kRandomBytes ? "is not what the program writes: put aside as"
                             : GetParam() == Harm::kEmpty       ? "is empty: put aside as"
                                                                : "is not a file: it is a folder";
  EXPECT_TRUE(RunsUntil([&] { return LineWith(Log(), "AppInit: Registry file", became); }, 30000)) << Log();
  EXPECT_FALSE(program_.waitForFinished(2000)) << "ended";
  if (GetParam() == Harm::kLarge) {
    EXPECT_EQ(fs::file_size(folder_.File("registry.ini.bad")), uint64_t{2} << 30);
  } else if (GetParam() == Harm::kRandomBytes || GetParam() == Harm::kEmpty) {
    EXPECT_EQ(fs::file_size(folder_.File("registry.ini.bad")), GetParam() == Harm::kEmpty ? 0u : 900u);
  } else {
    EXPECT_TRUE(fs::exists(fs::symlink_status(folder_.File("registry.ini")))) << "left as it is";
  }
}

INSTANTIATE_TEST_SUITE_P(Harms, HostileRegistryRoadTest,
                         ::testing::Values(Harm::kPipe, Harm::kFolder, Harm::kLarge, Harm::kUnreadable,
                                           Harm::kRandomBytes, Harm::kEmpty),
                         HarmName);

}  // namespace
