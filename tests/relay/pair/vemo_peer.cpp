/*
 * Runs a second Vemo program as a child process for tests, each in its own folder. WriteConfig
 * writes the XML files for users, devices, the record scheme and the forwarding port. StartOn then
 * links shared resource folders and points the program's environment at the folder. It launches
 * the program and polls its client logs until the relay port reports running and accepts
 * connections. Start stores the options and time zone; Restart reuses the port from the last
 * successful StartOn. m_running marks a process that was started and not yet asked to end, so Stop
 * can report an unexpected exit.
 */
#include "relay/pair/vemo_peer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QTcpSocket>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/file_bytes.h"
#include "common/peer_lifetime.h"
#include "common/program_end.h"
#include "common/test_kind.h"

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders and replaces the file's contents. The stream is a temporary,
// so the file is flushed and closed when the statement ends.
void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// True only if a TCP connection to the local port completes within 300 ms. abort drops the
// connection at once instead of closing it gracefully.
bool Accepts(int port) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
  const bool up = socket.waitForConnected(300);
  socket.abort();
  return up;
}

// The cameras after the first one: "Yard" when it has a port, then the list.
std::vector<VemoPeerCamera> MoreCameras(const VemoPeerOptions& options) {
  std::vector<VemoPeerCamera> cameras;
  // A Yard PTZ port of 0 means there is no Yard camera.
  if (options.yardPtzPort != 0) cameras.push_back({"Yard", options.yardPtzPort, options.yardRtspPort});
  cameras.insert(cameras.end(), options.cameras.begin(), options.cameras.end());
  return cameras;
}

// The records of the cameras after the first one.
std::string MoreDevs(const VemoPeerOptions& options) {
  std::string devs;
  // Serials start at 2 because the first camera in DevInfo.xml takes SN-B-1; with Yard and one
  // listed camera, they get SN-B-2 and SN-B-3.
  int serial = 2;
  for (const VemoPeerCamera& camera : MoreCameras(options)) {
    devs += "<Dev><DevType>1</DevType><DevSN>SN-B-" + std::to_string(serial++) + "</DevSN><DevId>" + camera.name +
            "</DevId><DevName>" + camera.name +
            "</DevName>"
            "<GroupName>Default</GroupName><LoginName>admin</LoginName><LoginPsw>secret</LoginPsw>"
            "<IPAddr>127.0.0.1</IPAddr><ProtocolType>RTSP</ProtocolType><DefRes>D1</DefRes><VisitMod>0</VisitMod>"
            "<PtzPort>" +
            std::to_string(camera.ptzPort) + "</PtzPort><VideoPort>" + std::to_string(camera.rtspPort) +
            "</VideoPort><RtpOverRtsp>1</RtpOverRtsp></Dev>";
  }
  return devs;
}

// The record scheme's entries of the cameras of the list.
std::string MoreSchemeDevs(const VemoPeerOptions& options) {
  std::string devs;
  // Only the listed cameras enter the scheme; Yard, when present, is in DevInfo.xml but not in
  // RecInfo.xml.
  for (const VemoPeerCamera& camera : options.cameras) {
    devs += "<Dev><DevName>" + camera.name + "</DevName><DevId>" + camera.name + "</DevId></Dev>";
  }
  return devs;
}

// A POSIX time zone whose clock shows `secondOfDay` now: its offset from UTC is
// the difference, within half a day either way, to the second.
std::string TimeZoneShowing(int secondOfDay) {
  constexpr int kDay = 24 * 3600;
  const int utc = static_cast<int>(QDateTime::currentSecsSinceEpoch() % kDay);
  // The double modulo keeps the result in 0..86399 even when the difference is negative. For a
  // target of 3600 (01:00) at 82800 UTC (23:00): (3600-82800)%86400 = -79200, +86400 = 7200, so
  // ahead = 7200 and the zone is "VMT-02:00:00".
  int ahead = ((secondOfDay - utc) % kDay + kDay) % kDay;  // local = UTC + ahead
  // Choosing the nearer direction keeps the offset within ±12 h. With the target 82800 at 3600
  // UTC, ahead is 79200, which becomes -7200 and gives "VMT+02:00:00".
  if (ahead > kDay / 2) ahead -= kDay;
  // POSIX writes the offset the other way: the time to add to local time for UTC.
  const int west = -ahead;
  const int magnitude = west < 0 ? -west : west;
  char text[32];
  std::snprintf(text, sizeof text, "VMT%c%02d:%02d:%02d", west < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60,
                magnitude % 60);
  return text;
}

// The list of the names the camera had, as a rename leaves it in "DevInfo.xml".
std::string FormerNames(const std::string& name, const VemoPeerOptions& options) {
  // An empty former name adds no list, so DevInfo.xml shows no rename.
  if (options.formerName.empty()) return "";
  return "\t<FormerNameList><FormerName><DevId>" + name + "</DevId><DevName>" + name + "</DevName><FormerDevId>" +
         options.formerName + "</FormerDevId><FormerDevName>" + options.formerName + "</FormerDevName><Until>" +
         std::to_string(options.renamedAt) + "</Until></FormerName></FormerNameList>\n";
}

}  // namespace

void VemoPeer::WriteConfig(int relayPort, int ptzPort) const {
  const std::string config = m_folder.File("Config/");
  const std::string digest = kDigest;
  Write(config + "UserInfo.xml",
        "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<UserInfo>\n\t<mlog>1</mlog>\n"
        "\t<LoginSetting><AutoLogin>0</AutoLogin></LoginSetting>\n"
        "\t<LoginList><Login><UserName>admin</UserName><Password>" +
            digest +
            "</Password><SaveFlg>1</SaveFlg><LastUsingFlg>1</LastUsingFlg></Login></LoginList>\n"
            "\t<UserList><User><UserName>admin</UserName><Password>" +
            digest +
            "</Password><GroupName>default</GroupName><RoleName>default</RoleName></User></UserList>\n"
            "\t<GroupList><Group><GroupName>default</GroupName><RoleName>default</RoleName></Group></GroupList>\n"
            "\t<RoleList><Role><RoleName>default</RoleName><SurPTZ>1</SurPTZ><Record>1</Record><Alarm>1</Alarm>"
            "<PTZ>1</PTZ><UserManager>1</UserManager><HighLeve>1</HighLeve></Role></RoleList>\n</UserInfo>\n");
  // An explicit name wins; otherwise the first device is "Nvr" in NVR mode and "Gate" when it is
  // not.
  const std::string name = !m_options.name.empty() ? m_options.name : m_options.nvr ? "Nvr" : "Gate";
  Write(config + "DevInfo.xml",
        "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<DevInfo>\n\t<DevList><Dev><DevType>" +
            std::string(m_options.nvr ? "4" : "1") + "</DevType><DevSN>SN-B-1</DevSN><DevId>" + name +
            "</DevId><DevName>" + name +
            "</DevName><GroupName>Default</GroupName>"
            "<LoginName>admin</LoginName><LoginPsw>secret</LoginPsw><IPAddr>127.0.0.1</IPAddr>"
            "<ProtocolType>RTSP</ProtocolType><DefRes>D1</DefRes><VisitMod>0</VisitMod><PtzPort>" +
            std::to_string(ptzPort) + "</PtzPort><VideoPort>" + std::to_string(m_options.rtspPort) +
            "</VideoPort><RtpOverRtsp>1</RtpOverRtsp></Dev>" + MoreDevs(m_options) +
            "</DevList>\n"
            "\t<GroupList><Group><GroupName nType=\"1\">Default</GroupName></Group></GroupList>\n" +
            FormerNames(name, m_options) + "</DevInfo>\n");
  // The scheme records only while it has a span: from recordFrom, every day.
  const bool records = m_options.recordFrom >= 0;
  // Formats a second of the day as HH:MM:SS without wrapping at midnight: 82800 + 7200 gives
  // "25:00:00".
  auto clock = [](int second) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    return std::string(text);
  };
  // The drive folder is created only when the scheme records.
  if (records) fs::create_directories(m_folder.File("drives/D"));
  const std::string spans = records ? "<RecTime><TimeDuration>1</TimeDuration><DayOfWeek>8</DayOfWeek><StartTime>" +
                                          clock(m_options.recordFrom) + "</StartTime><EndTime>" +
                                          clock(m_options.recordFrom + m_options.recordSeconds) + "</EndTime></RecTime>"
                                    : "";
  Write(config + "RecInfo.xml",
        "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo>\n<RecScheme><SchemeName>Plan</SchemeName>"
        "<StoragePath1>D:\\</StoragePath1><StoragePath2></StoragePath2><StoragePath3></StoragePath3>"
        "<SaveDate>0</SaveDate><StorageScheme>0</StorageScheme><StartType>0</StartType><OnOff>" +
            std::string(records ? "1" : "0") +
            "</OnOff><PreRecTime>0</PreRecTime><RecFileTime>600</RecFileTime><DetRecTime>0</DetRecTime>"
            "<RecAudio>1</RecAudio><RecStreamType>1</RecStreamType><Dev><DevName>" +
            name + "</DevName><DevId>" + name + "</DevId></Dev>" + MoreSchemeDevs(m_options) + "<RecTimeList>" + spans +
            "</RecTimeList></RecScheme>\n</RecInfo>\n");
  // Tells the program which relay port to serve and how many video channels it forwards.
  Write(config + "ForwardInfo.xml",
        "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Forwarded><Forward IPAddr=\"127.0.0.1\" Port=\"" +
            std::to_string(relayPort) + "\" ChannelCount=\"" + std::to_string(m_options.forwardedVideos) +
            "\" UserCount=\"4\" Running=\"1\" /></Forwarded>\n");
}

bool VemoPeer::Restart() {
  // Stop comes first so the old process is gone before the config is rewritten and the port is
  // reused.
  Stop();
  m_output.clear();
  // m_port is set only by a successful StartOn, so Restart fails without starting anything if no
  // start has succeeded yet.
  return m_port != 0 && StartOn(m_port, m_ptzPort);
}

bool VemoPeer::Start(int ptzPort, const VemoPeerOptions& options) {
  m_options = options;
  m_ptzPort = ptzPort;
  // A negative clockAt leaves TZ untouched, and the program uses the machine's zone.
  m_timeZone = options.clockAt >= 0 ? TimeZoneShowing(options.clockAt) : std::string();
  // A relay port of 0 or less means no port is available. On failure, Stop ends any half-started
  // process; if that process already exited on its own, Stop records a test failure with its
  // output.
  if (m_relayPort.Port() > 0 && StartOn(m_relayPort.Port(), ptzPort)) return true;
  Stop();
  return false;
}

bool VemoPeer::StartOn(int relayPort, int ptzPort) {
  ExpectRoadTest("starts a second Vemo");
  WriteConfig(relayPort, ptzPort);
  const std::string bin = QCoreApplication::applicationDirPath().toStdString();
  for (const char* shared : {"Images", "Lang", "Resources"}) {
    std::error_code ignored;
    // Errors are ignored so that links left by an earlier start do not block a restart.
    fs::create_directory_symlink(bin + "/" + shared, m_folder.File(shared), ignored);
  }
  fs::create_directories(m_folder.File("run"));
  // This sets exactly owner-only (0700) permissions, which Qt expects of XDG_RUNTIME_DIR.
  fs::permissions(m_folder.File("run"), fs::perms::owner_all);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Every path the program would use (program folder, drives, registry file, runtime and config
  // folders) points inside this peer's folder, so it does not share files with another instance.
  env.insert("VEMO_PROGRAM_DIR", QString::fromStdString(m_folder.Path()));
  env.insert("VEMO_DRIVE_ROOT", QString::fromStdString(m_folder.File("drives")));
  env.insert("VEMO_REGISTRY_FILE", QString::fromStdString(m_folder.File("registry.ini")));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder.File("run")));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(m_folder.File("config")));
  env.insert("VEMO_LOCAL_MAC", kMac);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  if (!m_timeZone.empty()) env.insert("TZ", QString::fromStdString(m_timeZone));
  m_process.setProcessEnvironment(env);
  // Merging the channels lets Output collect stdout and stderr together.
  m_process.setProcessChannelMode(QProcess::MergedChannels);
  DieWithParent(m_process);
  m_process.start(QString::fromStdString(bin + "/vemo"), {QStringLiteral("autologin")});
  if (!m_process.waitForStarted(10000)) return false;
  // m_running is set only once the process has started, so a process that fails to launch never
  // counts as an unexpected exit.
  m_running = true;
  // The forwarding server starts 10 s after the main window; a busy machine
  // takes longer. Only B's own word tells that B (not another program) listens.
  const std::string runs = "port " + std::to_string(relayPort) + " runs";
  const std::string failed = "port " + std::to_string(relayPort) + " did not start";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerStartMs);
  while (std::chrono::steady_clock::now() < deadline) {
    // Stops waiting as soon as the process has ended.
    if (m_process.state() != QProcess::Running) return false;
    const std::string log = Log();
    if (log.find(failed) != std::string::npos) return false;
    // The log line alone is not enough; the port must also accept a connection before the start
    // counts.
    if (log.find(runs) != std::string::npos && Accepts(relayPort)) {
      m_port = relayPort;
      return true;
    }
    // Handles pending Qt events for up to 50 ms between polls, then waits another 200 ms.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

void VemoPeer::Stop() {
  // A process that is not running with m_running still set ended by itself, since Kill clears the
  // flag first.
  if (m_process.state() == QProcess::NotRunning) {
    // Nothing but Kill ends it before its Stop.
    if (m_running) {
      ADD_FAILURE() << "the second Vemo ended before it was asked to"
                    << (m_process.exitStatus() == QProcess::CrashExit
                            ? std::string(", by a signal")
                            : ", with exit code " + std::to_string(m_process.exitCode()))
                    << "; its output:\n"
                    << Output();
    }
  } else {
    EndProgram(m_process);
  }
  // Cleared in both branches so a second Stop reports nothing.
  m_running = false;
}

void VemoPeer::Kill() {
  // Clearing the flag before killing keeps a later Stop from reporting this deliberate end as a
  // failure.
  m_running = false;
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.kill();
  m_process.waitForFinished(10000);
}

void VemoPeer::Pause() {
  // SIGSTOP freezes the process without ending it; Resume's SIGCONT lets it continue.
  if (m_process.state() == QProcess::Running) ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
}

void VemoPeer::Resume() {
  if (m_process.state() == QProcess::Running) ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
}

std::string VemoPeer::Output() {
  // readAll drains the process buffer, so earlier output is kept in m_output until Restart clears
  // it.
  m_output += m_process.readAll().toStdString();
  return m_output;
}

std::string VemoPeer::Log() const {
  std::string text;
  std::error_code ignored;
  // Rereads every clientlog.txt under the drive folder on each call. A missing folder or an
  // iteration error yields empty or partial text instead of throwing.
  for (const auto& entry : fs::recursive_directory_iterator(m_folder.File("drives"), ignored)) {
    if (entry.path().filename() != "clientlog.txt") continue;
    text += ReadFile(entry.path());
  }
  return text;
}
