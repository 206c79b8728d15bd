// The demo (scripts/demo) with its real peers, in front of a stand-in for the
// program that only notes how it was started: the demo's configuration is
// written on its first start and kept at the next, where only the demo
// cameras' ports follow the cameras of that start; --fresh starts afresh.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "common/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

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

  // Runs the demo to its end; the camera ports it announced, by camera number.
  std::map<int, std::pair<int, int>> Run(const QStringList& arguments) {
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEMO_BUILD_DIR", QString::fromStdString(folder_.File("build")));
    env.insert("VEMO_DEMO_DIR", QString::fromStdString(Demo()));
    demo.setProcessEnvironment(env);
    demo.start("bash", QStringList{VEMO_TEST_SOURCE_DIR "/../scripts/demo"} + arguments);
    EXPECT_TRUE(demo.waitForFinished(180000));
    const QString out = QString::fromUtf8(demo.readAllStandardOutput());
    output_ = out.toStdString();
    EXPECT_EQ(demo.exitCode(), 0) << out.toStdString() << demo.readAllStandardError().toStdString();
    std::map<int, std::pair<int, int>> ports;
    static const QRegularExpression line(
        QStringLiteral("Demo camera (\\d): ONVIF on 127\\.0\\.0\\.1:(\\d+)[^,\\n]*, video rtsp://127\\.0\\.0\\.1:(\\d+)/"));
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

  std::string Demo() const { return folder_.File("demo"); }
  std::string Config(const char* name) const { return Demo() + "/Config/" + name; }

  // The ports DevInfo.xml gives each demo camera.
  std::map<int, std::pair<int, int>> ListedPorts() const {
    std::map<int, std::pair<int, int>> ports;
    const QString xml = QString::fromStdString(ReadFile(Config("DevInfo.xml")));
    static const QRegularExpression dev(QStringLiteral(
        "<DevId>Demo camera (\\d)</DevId>.*?<PtzPort>(\\d+)</PtzPort>.*?<VideoPort>(\\d+)</VideoPort>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = dev.globalMatch(xml); it.hasNext();) {
      const auto m = it.next();
      ports[m.captured(1).toInt()] = {m.captured(2).toInt(), m.captured(3).toInt()};
    }
    return ports;
  }

  TempFolder folder_;
  int nvrPort_ = 0;  // the demo NVR's device-message port of the last start, 0 without it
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
  const auto first = Run({"autologin"});
  EXPECT_EQ(ListedPorts(), first);
  // The NVR, with its flag, on its device-message port of this start (unless
  // another program holds the configuration port 40001).
  if (nvrPort_ > 0) {
    static const QRegularExpression nvr(QStringLiteral(
        "<DevType>4</DevType>\\s*<DevId>Demo NVR</DevId>.*?<PtzPort>(\\d+)</PtzPort>.*?<NvrFlag>1</NvrFlag>"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = nvr.match(QString::fromStdString(ReadFile(Config("DevInfo.xml"))));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1).toInt(), nvrPort_);
  }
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
        << name << "\n" << listed;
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
  const std::string foundDev = "<Dev><DevId>127.0.0.11</DevId><DevName>127.0.0.11</DevName><IPAddr>127.0.0.11</IPAddr>"
                               "<PtzPort>" + std::to_string(foundPort) + "</PtzPort><VideoPort>" +
                               std::to_string(first.at(1).second) + "</VideoPort></Dev>";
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
  EXPECT_NE(kept.indexOf(QString::fromStdString("<IPAddr>127.0.0.11</IPAddr><PtzPort>" + again.captured(1).toStdString() +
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
  const auto first = Run({});
  static const QRegularExpression nvrLine(QStringLiteral("found-nvr-device 127\\.0\\.0\\.20 (\\d+)"));
  const auto foundNvr = nvrLine.match(QString::fromStdString(ReadFile(Demo() + "/ports")));
  std::string devices = ReadFile(Config("DevInfo.xml"));
  if (foundNvr.hasMatch()) {
    // Added as the device page adds what the search found (its video port is its device port less one).
    const int port = foundNvr.captured(1).toInt();
    devices.insert(devices.find("</DevList>"),
                   "<Dev><DevType>4</DevType><DevId>127.0.0.20</DevId><DevName>127.0.0.20</DevName><IPAddr>127.0.0.20"
                   "</IPAddr><PtzPort>" + std::to_string(port) + "</PtzPort><CfgPort>40001</CfgPort><VideoPort>" +
                   std::to_string(port - 1) + "</VideoPort></Dev>");
  }
  // Camera 2 renamed on the device page.
  for (const char* tag : {"DevId", "DevName"}) {
    const std::string from = "<" + std::string(tag) + ">Demo camera 2<";
    devices.replace(devices.find(from), from.size(), "<" + std::string(tag) + ">Porch<");
  }
  WriteFile(Config("DevInfo.xml"), devices);
  Run({});
  if (foundNvr.hasMatch()) {
    // A demo run beside this one (another test) may hold the found NVR's
    // configuration port for a while: the NVR is then not started, and the
    // demo says so. Its port is looked at once it runs again.
    for (int tries = 0; tries < 30 && output_.find("no NVR to find") != std::string::npos; ++tries) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      Run({});
    }
    const auto again = nvrLine.match(QString::fromStdString(ReadFile(Demo() + "/ports")));
    ASSERT_TRUE(again.hasMatch());
    EXPECT_EQ(again.captured(1), foundNvr.captured(1)) << "the found NVR's port is kept";
  }
  EXPECT_EQ(output_.find("damaged"), std::string::npos) << output_;

  // The file damaged; another program holds camera 3's port meanwhile.
  const std::map<int, std::pair<int, int>> listed = ListedPorts();
  WriteFile(Demo() + "/ports", "camera1 127.0.0.1 not-a-port\n\x01\x02" "garbage\n");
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

}  // namespace
