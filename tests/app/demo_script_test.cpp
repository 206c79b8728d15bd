// The demo (scripts/demo) with its real peers, in front of a stand-in for the
// program that only notes how it was started: the demo's configuration is
// written on its first start and kept at the next, where only the demo
// cameras' ports follow the cameras of that start; --fresh starts afresh.
//
// The demo's NVRs take the port of the client's NVR configuration, 40001, of
// 127.0.0.1 and 127.0.0.20: the tests of this file run one at a time (a lock
// of the machine's), and a claim about an NVR waits until its port is free
// of any other program, and fails when it never is (it is never skipped).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Whether a socket that does not share addresses (no SO_REUSEADDR) can bind
// 127.0.0.1:port.
bool BindsAlone(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

// Whether a server that shares addresses (SO_REUSEADDR, as the demo's peers
// bind theirs) can bind address:port: no other program listens there.
bool Bindable(const char* address, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address, &where.sin_addr);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
  close(fd);
  return bound;
}

constexpr int kNvrConfigPort = 40001;
constexpr char kNvrAddress[] = "127.0.0.1";
constexpr char kFoundNvrAddress[] = "127.0.0.20";
// How long a claim about an NVR waits for its port (another program may hold it).
constexpr int kNvrPortWaitMs = 180000;

// The lock that the demo tests of every process of this machine take while
// they run: each demo takes the NVR port of 127.0.0.1 and 127.0.0.20.
class DemoPortsLock {
 public:
  DemoPortsLock() {
    const std::string path = (std::filesystem::temp_directory_path() / "vemo-demo-script-test.lock").string();
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~DemoPortsLock() {
    if (fd_ >= 0) close(fd_);
  }
  DemoPortsLock(const DemoPortsLock&) = delete;
  DemoPortsLock& operator=(const DemoPortsLock&) = delete;

 private:
  int fd_ = -1;
};

// Leaves what a peer's server leaves on its port when it closes a connection
// first (an HTTP server ending its answer): the connection's end in TIME_WAIT,
// with nothing listening there any more. Returns false when it could not.
bool LeaveClosedConnection(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(server, 1) != 0) {
    close(server);
    return false;
  }
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  const bool connected = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  const int accepted = connected ? accept(server, nullptr, nullptr) : -1;
  close(server);
  if (accepted < 0) {
    close(client);
    return false;
  }
  close(accepted);  // the server's end closes first
  char byte = 0;
  const bool ended = recv(client, &byte, 1, 0) == 0;  // the client sees the end, then closes too
  close(client);
  return ended;
}

// The text with every port number left out.
std::string WithoutPorts(const std::string& xml) {
  static const QRegularExpression port(QStringLiteral("<(PtzPort|VideoPort)>\\d+</"));
  return QString::fromStdString(xml).replace(port, QStringLiteral("<\\1></")).toStdString();
}

class DemoScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    // A build folder whose program only writes down its arguments and ends.
    fs::create_directories(folder_.File("build/bin"));
    const std::string program = folder_.File("build/bin/vemo");
    WriteFile(program,
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$VEMO_PROGRAM_DIR/arguments\"\n"
              "printf '%s\\n' \"$VEMO_FINDRO_PROBE\" > \"$VEMO_PROGRAM_DIR/probe\"\n");
    fs::permissions(program, fs::perms::owner_all);
    for (const char* manual : {"CH.pdf", "EN.pdf"}) WriteFile(folder_.File(std::string("build/bin/") + manual), "%PDF");
  }

  // The demo started in its folder, as the README starts it.
  void StartDemo(QProcess& demo, const QStringList& arguments) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEMO_BUILD_DIR", QString::fromStdString(folder_.File("build")));
    env.insert("VEMO_DEMO_DIR", QString::fromStdString(Demo()));
    demo.setProcessEnvironment(env);
    demo.start("bash", QStringList{VEMO_TEST_SOURCE_DIR "/../scripts/demo"} + arguments);
  }

  // Runs the demo to its end; the camera ports it announced, by camera number.
  std::map<int, std::pair<int, int>> Run(const QStringList& arguments) {
    QProcess demo;
    StartDemo(demo, arguments);
    EXPECT_TRUE(demo.waitForFinished(180000));
    const QString out = QString::fromUtf8(demo.readAllStandardOutput());
    output_ = out.toStdString();
    EXPECT_EQ(demo.exitCode(), 0) << out.toStdString() << demo.readAllStandardError().toStdString();
    std::map<int, std::pair<int, int>> ports;
    static const QRegularExpression line(QStringLiteral(
        "Demo camera (\\d): ONVIF on 127\\.0\\.0\\.1:(\\d+)[^,\\n]*, video rtsp://127\\.0\\.0\\.1:(\\d+)/"));
    for (auto it = line.globalMatch(out); it.hasNext();) {
      const auto m = it.next();
      ports[m.captured(1).toInt()] = {m.captured(2).toInt(), m.captured(3).toInt()};
    }
    EXPECT_EQ(ports.size(), 4u) << out.toStdString();
    static const QRegularExpression nvr(
        QStringLiteral("Demo NVR: configuration on 127\\.0\\.0\\.1:40001, device messages on port (\\d+)"));
    const auto m = nvr.match(out);
    nvrPort_ = m.hasMatch() ? m.captured(1).toInt() : 0;
    EXPECT_TRUE(m.hasMatch() || out.contains("Port 40001 is taken")) << out.toStdString();
    return ports;
  }

  // Runs the demo once the NVR configuration port of each of `addresses` is
  // free, and again while a start could not run the NVR there because
  // another program took the port meanwhile; false (with the output) when the
  // port never stayed free for a start.
  bool RunWithNvr(const QStringList& arguments, std::vector<const char*> addresses,
                  std::map<int, std::pair<int, int>>* ports = nullptr) {
    const auto started = [&] {
      for (const char* address : addresses) {
        const char* notStarted = std::string(address) == kNvrAddress ? "Port 40001 is taken" : "no NVR to find";
        if (output_.find(notStarted) != std::string::npos) return false;
      }
      return true;
    };
    const auto free = [&] {
      for (const char* address : addresses) {
        if (!Bindable(address, kNvrConfigPort)) return false;
      }
      return true;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kNvrPortWaitMs);
    do {
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (!WaitFor(free, std::max(left, 0))) break;
      const auto announced = Run(arguments);
      if (ports) *ports = announced;
      if (started()) return true;
    } while (std::chrono::steady_clock::now() < until);
    ADD_FAILURE() << "the NVR port 40001 was held by another program for " << kNvrPortWaitMs / 1000
                  << " s: the demo could not run its NVR\n"
                  << output_;
    return false;
  }

  // The NVR's record in DevInfo.xml at 127.0.0.1: its device-message port and
  // its video port (0 when it is not listed).
  std::pair<int, int> ListedNvrPorts() const {
    static const QRegularExpression nvr(
        QStringLiteral("<Dev>\\s*<DevType>4</DevType>(?:(?!</Dev>).)*?<IPAddr>127\\.0\\.0\\.1</IPAddr>(?:(?!</Dev>).)*?"
                       "<PtzPort>(\\d+)</PtzPort>(?:(?!</Dev>).)*?<VideoPort>(\\d+)</VideoPort>"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = nvr.match(QString::fromStdString(ReadFile(Config("DevInfo.xml"))));
    return m.hasMatch() ? std::pair<int, int>{m.captured(1).toInt(), m.captured(2).toInt()} : std::pair<int, int>{0, 0};
  }

  std::string Demo() const { return folder_.File("demo"); }
  std::string Config(const char* name) const { return Demo() + "/Config/" + name; }

  // The ports DevInfo.xml gives each demo camera.
  std::map<int, std::pair<int, int>> ListedPorts() const {
    std::map<int, std::pair<int, int>> ports;
    const QString xml = QString::fromStdString(ReadFile(Config("DevInfo.xml")));
    static const QRegularExpression dev(
        QStringLiteral("<DevId>Demo camera (\\d)</DevId>.*?<PtzPort>(\\d+)</PtzPort>.*?<VideoPort>(\\d+)</VideoPort>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = dev.globalMatch(xml); it.hasNext();) {
      const auto m = it.next();
      ports[m.captured(1).toInt()] = {m.captured(2).toInt(), m.captured(3).toInt()};
    }
    return ports;
  }

  DemoPortsLock lock_;  // taken first, given back last
  TempFolder folder_;
  int nvrPort_ = 0;     // the demo NVR's device-message port of the last start, 0 without it
  std::string output_;  // what the demo printed at its last start
};

// --language sets the demo's interface language as the installer sets it, in
// the demo's own registry file, and is not handed to the program.
TEST_F(DemoScriptTest, SetsItsLanguageAsTheInstallerDoes) {
  fs::copy_file(VEMO_LANGUAGE_TOOL, folder_.File("build/bin/vemo_language"));
  Run({"--language", "English", "autologin"});
  EXPECT_EQ(ReadFile(Demo() + "/arguments"), "autologin\n");
  QProcess read;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEMO_REGISTRY_FILE", QString::fromStdString(Demo() + "/registry.ini"));
  read.setProcessEnvironment(env);
  read.start(VEMO_LANGUAGE_TOOL, {});
  ASSERT_TRUE(read.waitForFinished(30000));
  EXPECT_EQ(read.readAllStandardOutput().toStdString(), "English\n");
  EXPECT_NE(ReadFile(Demo() + "/registry.ini").find("uninstall\\vemo\\language=sz:English"), std::string::npos)
      << ReadFile(Demo() + "/registry.ini");
}

TEST_F(DemoScriptTest, KeepsItsConfigurationAndFollowsTheCamerasPortsUntilStartedAfresh) {
  std::map<int, std::pair<int, int>> first;
  ASSERT_TRUE(RunWithNvr({"autologin"}, {kNvrAddress}, &first));
  EXPECT_EQ(ListedPorts(), first);
  // The NVR, with its flag, on its device-message port of this start.
  static const QRegularExpression nvr(
      QStringLiteral(
          "<DevType>4</DevType>\\s*<DevId>Demo NVR</DevId>.*?<PtzPort>(\\d+)</PtzPort>.*?<NvrFlag>1</NvrFlag>"),
      QRegularExpression::DotMatchesEverythingOption);
  const auto m = nvr.match(QString::fromStdString(ReadFile(Config("DevInfo.xml"))));
  ASSERT_TRUE(m.hasMatch());
  ASSERT_GT(nvrPort_, 0);
  EXPECT_EQ(m.captured(1).toInt(), nvrPort_);
  EXPECT_EQ(ReadFile(Demo() + "/arguments"), "autologin\n");
  // The LAN search of the demo probes this machine's loopback only.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^127\\.0\\.0\\.1:\\d+\n$"))
                  .match(QString::fromStdString(ReadFile(Demo() + "/probe")))
                  .hasMatch())
      << ReadFile(Demo() + "/probe");
  for (const char* manual : {"CH.pdf", "EN.pdf"})  // "Help" finds the manuals in the demo's program folder
    EXPECT_EQ(ReadFile(Demo() + "/" + manual), "%PDF") << manual;
  const std::string defaultUsers = ReadFile(Config("UserInfo.xml"));
  ASSERT_NE(defaultUsers.find("<Title>Vemo-Demo</Title>"), std::string::npos);
  // The e-map: one map with the four cameras, in the record files' layout.
  const std::string maps = ReadFile(Demo() + "/MapData/MapInfo.dll");
  ASSERT_EQ(maps.size(), 3084u);
  EXPECT_EQ(maps.substr(4, 16), std::string("Demo floor plan\0", 16));
  EXPECT_NE(maps.find("/MapData/FloorPlan.jpg"), std::string::npos);
  const std::string points = ReadFile(Demo() + "/MapData/MapDevInfo.dll");
  ASSERT_EQ(points.size(), 4 * 1292u);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(points.substr(n * 1292, 16), std::string("Demo floor plan\0", 16));
    EXPECT_EQ(points.substr(n * 1292 + 1024, 14), "Demo camera " + std::to_string(n + 1) + std::string(1, '\0'));
  }

  // What a person changed in the demo: the title, a record scheme, a device of their own.
  std::string users = defaultUsers;
  users.replace(users.find("Vemo-Demo"), 9, "My demo");
  WriteFile(Config("UserInfo.xml"), users);
  const std::string schemes = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo><Scheme /></RecInfo>\n";
  WriteFile(Config("RecInfo.xml"), schemes);
  std::string devices = ReadFile(Config("DevInfo.xml"));
  const std::string own = "<Dev><DevId>gate</DevId><PtzPort>8080</PtzPort><VideoPort>554</VideoPort></Dev>";
  devices.insert(devices.find("</DevList>"), own);
  WriteFile(Config("DevInfo.xml"), devices);
  const std::string movedPoints = points.substr(0, 2 * 1292);  // two cameras taken off the map
  WriteFile(Demo() + "/MapData/MapDevInfo.dll", movedPoints);

  const auto second = Run({});
  EXPECT_EQ(ReadFile(Demo() + "/MapData/MapDevInfo.dll"), movedPoints);
  EXPECT_EQ(ReadFile(Config("UserInfo.xml")), users);
  EXPECT_EQ(ReadFile(Config("RecInfo.xml")), schemes);
  EXPECT_EQ(ListedPorts(), second);  // the cameras of this start
  const std::string kept = ReadFile(Config("DevInfo.xml"));
  EXPECT_NE(kept.find(own), std::string::npos);
  EXPECT_EQ(WithoutPorts(kept), WithoutPorts(devices));  // nothing else changed
  EXPECT_EQ(ReadFile(Demo() + "/arguments"), "\n");

  Run({"--fresh"});
  EXPECT_EQ(ReadFile(Config("UserInfo.xml")), defaultUsers);
  EXPECT_FALSE(fs::exists(Config("RecInfo.xml")));
  EXPECT_EQ(ReadFile(Config("DevInfo.xml")).find(own), std::string::npos);
  EXPECT_EQ(ReadFile(Demo() + "/MapData/MapDevInfo.dll"), points);
  EXPECT_EQ(ReadFile(Demo() + "/arguments"), "\n");  // --fresh is the demo's, not the program's
}

// The devices are listed as the device page lists them (a camera's DevId is
// its name), beside the group a cloud login puts its devices in. A camera
// renamed on the device page and one added by the LAN search are reached at
// the next start: their peers come back on their ports, and a peer whose port
// another program took meanwhile takes the devices at that port with it.
TEST_F(DemoScriptTest, ARenamedCameraAndAFoundOneAreReachedAtTheNextStart) {
  const auto first = Run({});
  const std::string listed = ReadFile(Config("DevInfo.xml"));
  for (const char* name : {"Demo camera 1", "Demo camera 4", "Demo decoder"}) {
    EXPECT_NE(listed.find("<DevId>" + std::string(name) + "</DevId>\n\t\t\t<DevName>" + name + "</DevName>"),
              std::string::npos)
        << name << "\n"
        << listed;
  }
  EXPECT_NE(listed.find("<GroupName nType=\"0\">Default</GroupName>"), std::string::npos) << listed;
  // The found camera at 127.0.0.11: its port from the demo's own list.
  static const QRegularExpression foundLine(QStringLiteral("found-camera1 127\\.0\\.0\\.11 (\\d+)"));
  const auto found = foundLine.match(QString::fromStdString(ReadFile(Demo() + "/ports")));
  ASSERT_TRUE(found.hasMatch()) << ReadFile(Demo() + "/ports");
  const int foundPort = found.captured(1).toInt();

  // Camera 2 renamed "Porch" (as the device page writes it), the found camera
  // added; another program holds camera 2's port now.
  std::string devices = listed;
  for (const char* tag : {"DevId", "DevName"}) {
    const std::string from = "<" + std::string(tag) + ">Demo camera 2<";
    devices.replace(devices.find(from), from.size(), "<" + std::string(tag) + ">Porch<");
  }
  const std::string foundDev =
      "<Dev><DevId>127.0.0.11</DevId><DevName>127.0.0.11</DevName><IPAddr>127.0.0.11</IPAddr>"
      "<PtzPort>" +
      std::to_string(foundPort) + "</PtzPort><VideoPort>" + std::to_string(first.at(1).second) + "</VideoPort></Dev>";
  devices.insert(devices.find("</DevList>"), foundDev);
  WriteFile(Config("DevInfo.xml"), devices);
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, static_cast<quint16>(first.at(2).first)));

  const auto second = Run({});
  taken.close();
  ASSERT_NE(second.at(2).first, first.at(2).first);
  const QString kept = QString::fromStdString(ReadFile(Config("DevInfo.xml")));
  static const QRegularExpression porch(QStringLiteral("<DevId>Porch</DevId>.*?<PtzPort>(\\d+)</PtzPort>.*?"
                                                       "<VideoPort>(\\d+)</VideoPort>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  const auto m = porch.match(kept);
  ASSERT_TRUE(m.hasMatch()) << kept.toStdString();
  EXPECT_EQ(m.captured(1).toInt(), second.at(2).first);
  EXPECT_EQ(m.captured(2).toInt(), second.at(2).second);
  const auto again = foundLine.match(QString::fromStdString(ReadFile(Demo() + "/ports")));
  ASSERT_TRUE(again.hasMatch());
  EXPECT_NE(
      kept.indexOf(QString::fromStdString("<IPAddr>127.0.0.11</IPAddr><PtzPort>" + again.captured(1).toStdString() +
                                          "</PtzPort><VideoPort>" + std::to_string(second.at(1).second))),
      -1)
      << kept.toStdString();
}

// A peer's server that closed connections leaves them in TIME_WAIT on its
// port for a while after the demo ended (the cameras' HTTP servers close every
// answer's connection); its next start, soon after, still gets that port: the
// peers bind it as their servers do, sharing the address with what is only
// closing there.
TEST_F(DemoScriptTest, APeersPortWithClosedConnectionsIsItsOwnAgainAtTheNextStart) {
  const auto first = Run({});
  const int port = first.at(1).first;
  ASSERT_TRUE(LeaveClosedConnection(port));
  ASSERT_FALSE(BindsAlone(port));  // what is left there holds the port for a lone bind

  const auto second = Run({});
  EXPECT_EQ(second.at(1).first, port);
  EXPECT_EQ(ListedPorts(), second);
}

// The NVR that the LAN search finds keeps its device port from one start to
// the next, as the cameras do, so the NVR added from the search is reached
// again. A file of the ports that is damaged is rebuilt from the device list
// (the demo says so): every device, a renamed camera too, is reached where its
// peer listens at that start, also a peer that had to move.
TEST_F(DemoScriptTest, AFoundNvrKeepsItsPortAndADamagedPortsFileIsRebuilt) {
  ASSERT_TRUE(RunWithNvr({}, {kFoundNvrAddress}));
  static const QRegularExpression nvrLine(QStringLiteral("found-nvr-device 127\\.0\\.0\\.20 (\\d+)"));
  const auto foundNvr = nvrLine.match(QString::fromStdString(ReadFile(Demo() + "/ports")));
  ASSERT_TRUE(foundNvr.hasMatch()) << ReadFile(Demo() + "/ports");
  std::string devices = ReadFile(Config("DevInfo.xml"));
  // Added as the device page adds what the search found (its video port is its device port less one).
  const int port = foundNvr.captured(1).toInt();
  devices.insert(devices.find("</DevList>"),
                 "<Dev><DevType>4</DevType><DevId>127.0.0.20</DevId><DevName>127.0.0.20</DevName><IPAddr>127.0.0.20"
                 "</IPAddr><PtzPort>" +
                     std::to_string(port) + "</PtzPort><CfgPort>40001</CfgPort><VideoPort>" + std::to_string(port - 1) +
                     "</VideoPort></Dev>");
  // Camera 2 renamed on the device page.
  for (const char* tag : {"DevId", "DevName"}) {
    const std::string from = "<" + std::string(tag) + ">Demo camera 2<";
    devices.replace(devices.find(from), from.size(), "<" + std::string(tag) + ">Porch<");
  }
  WriteFile(Config("DevInfo.xml"), devices);
  ASSERT_TRUE(RunWithNvr({}, {kFoundNvrAddress}));
  const auto again = nvrLine.match(QString::fromStdString(ReadFile(Demo() + "/ports")));
  ASSERT_TRUE(again.hasMatch());
  EXPECT_EQ(again.captured(1), foundNvr.captured(1)) << "the found NVR's port is kept";
  EXPECT_EQ(output_.find("damaged"), std::string::npos) << output_;

  // The file damaged; another program holds camera 3's port meanwhile.
  const std::map<int, std::pair<int, int>> listed = ListedPorts();
  WriteFile(Demo() + "/ports",
            "camera1 127.0.0.1 not-a-port\n\x01\x02"
            "garbage\n");
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, static_cast<quint16>(listed.at(3).first)));
  const auto third = Run({});
  taken.close();
  EXPECT_NE(output_.find("was damaged: rebuilt from Config/DevInfo.xml"), std::string::npos) << output_;
  EXPECT_NE(third.at(3).first, listed.at(3).first) << "camera 3 moved";
  for (int n : {1, 3, 4}) EXPECT_EQ(ListedPorts().at(n), third.at(n)) << "camera " << n;
  // The renamed camera follows its peer too (camera 2's ports of this start).
  static const QRegularExpression porch(QStringLiteral("<DevId>Porch</DevId>.*?<PtzPort>(\\d+)</PtzPort>.*?"
                                                       "<VideoPort>(\\d+)</VideoPort>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  const auto m = porch.match(QString::fromStdString(ReadFile(Config("DevInfo.xml"))));
  ASSERT_TRUE(m.hasMatch());
  EXPECT_EQ(m.captured(1).toInt(), third.at(2).first);
  EXPECT_EQ(m.captured(2).toInt(), third.at(2).second);
  // The file is whole again.
  const std::string rebuilt = ReadFile(Demo() + "/ports");
  EXPECT_EQ(rebuilt.find("garbage"), std::string::npos) << rebuilt;
  EXPECT_NE(rebuilt.find("camera3 127.0.0.1 " + std::to_string(third.at(3).first)), std::string::npos) << rebuilt;
}

// One demo runs in a folder at a time: a second start while it runs is
// refused, says which demo runs there, and touches nothing of it (its
// configuration, its ports, its NVR); once the first one ended, the folder's
// demo starts again.
TEST_F(DemoScriptTest, ASecondStartOnAFolderWhoseDemoRunsIsRefused) {
  // A program that stays until the test lets it go.
  WriteFile(folder_.File("build/bin/vemo"),
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$VEMO_PROGRAM_DIR/arguments\"\n"
            "while [ -e \"$VEMO_PROGRAM_DIR/hold\" ]; do sleep 0.1; done\n");
  fs::create_directories(Demo());
  const std::string hold = Demo() + "/hold";
  WriteFile(hold, "");
  QProcess first;
  // Whatever happens, the first demo is let go and ends as a demo ends,
  // stopping what it started.
  struct LetGo {
    const std::string& hold;
    QProcess& demo;
    ~LetGo() {
      fs::remove(hold);
      demo.waitForFinished(180000);
    }
  } letGo{hold, first};
  StartDemo(first, {});
  ASSERT_TRUE(WaitFor([&] { return fs::exists(Demo() + "/arguments"); }, 180000)) << "the first demo runs";
  const std::string ports = ReadFile(Demo() + "/ports");
  const std::string devices = ReadFile(Config("DevInfo.xml"));
  fs::remove(Demo() + "/arguments");

  for (const QStringList& arguments : {QStringList{}, QStringList{"--fresh"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    QProcess second;
    StartDemo(second, arguments);
    if (!second.waitForFinished(60000)) {
      ADD_FAILURE() << "the second start runs a demo";
      fs::remove(hold);
      second.waitForFinished(180000);
      return;
    }
    EXPECT_NE(second.exitCode(), 0);
    const std::string said = second.readAllStandardError().toStdString();
    EXPECT_NE(said.find("A demo already runs in " + Demo() + " (scripts/demo, process " +
                        std::to_string(first.processId()) + ")"),
              std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(Demo() + "/arguments")) << "no second program";
    EXPECT_EQ(ReadFile(Demo() + "/ports"), ports);
    EXPECT_EQ(ReadFile(Config("DevInfo.xml")), devices);
  }
  EXPECT_EQ(first.state(), QProcess::Running);

  fs::remove(hold);
  ASSERT_TRUE(first.waitForFinished(60000));
  EXPECT_EQ(first.exitCode(), 0);
  Run({});
  EXPECT_TRUE(fs::exists(Demo() + "/arguments")) << "started again";
}

// The device list reaches the demo NVR at every start: after a start that
// could not run it (another program held its configuration port), also when
// its device port was taken meanwhile; with a file of the ports that an older
// demo left without it; and after a first start without it, which listed no NVR.
TEST_F(DemoScriptTest, AStartAfterOneWithoutTheNvrReachesIt) {
  ASSERT_TRUE(RunWithNvr({}, {kNvrAddress}));
  const int first = nvrPort_;
  EXPECT_EQ(ListedNvrPorts(), std::make_pair(first, first - 1));

  // A start while another program holds the configuration port: no NVR.
  const auto withoutTheNvr = [&](const QStringList& arguments) {
    ASSERT_TRUE(WaitFor([] { return Bindable(kNvrAddress, kNvrConfigPort); }, kNvrPortWaitMs))
        << "the NVR port 40001 was held by another program for " << kNvrPortWaitMs / 1000 << " s";
    QTcpServer config;
    ASSERT_TRUE(config.listen(QHostAddress::LocalHost, kNvrConfigPort));
    Run(arguments);
    EXPECT_NE(output_.find("Port 40001 is taken"), std::string::npos) << output_;
  };
  ASSERT_NO_FATAL_FAILURE(withoutTheNvr({}));
  EXPECT_EQ(ListedNvrPorts(), std::make_pair(first, first - 1)) << "the list keeps the NVR as it was";

  // The next start runs it where the list has it; another program holds
  // that port now: the NVR moves, and the list with it.
  {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, static_cast<quint16>(first)));
    ASSERT_TRUE(RunWithNvr({}, {kNvrAddress}));
  }
  ASSERT_NE(nvrPort_, first);
  EXPECT_EQ(ListedNvrPorts(), std::make_pair(nvrPort_, nvrPort_ - 1));

  // The file of the ports as an older demo left it after a start without the NVR.
  std::string ports = ReadFile(Demo() + "/ports");
  const size_t line = ports.find("nvr-device 127.0.0.1 ");
  ASSERT_NE(line, std::string::npos) << ports;
  ports.erase(line, ports.find('\n', line) + 1 - line);
  WriteFile(Demo() + "/ports", ports);
  const int listed = ListedNvrPorts().first;
  {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, static_cast<quint16>(listed)));
    ASSERT_TRUE(RunWithNvr({}, {kNvrAddress}));
  }
  EXPECT_EQ(output_.find("damaged"), std::string::npos) << output_;
  EXPECT_EQ(ListedNvrPorts(), std::make_pair(nvrPort_, nvrPort_ - 1));

  // A first start without the NVR lists none; the next start lists it.
  ASSERT_NO_FATAL_FAILURE(withoutTheNvr({"--fresh"}));
  EXPECT_EQ(ListedNvrPorts(), std::make_pair(0, 0));
  ASSERT_TRUE(RunWithNvr({}, {kNvrAddress}));
  EXPECT_EQ(ListedNvrPorts(), std::make_pair(nvrPort_, nvrPort_ - 1));
}

}  // namespace
