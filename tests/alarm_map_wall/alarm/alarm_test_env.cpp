/*
 * Builds and restores the surroundings each alarm test runs in. SetUp loads the English string
 * table from the real program folder, remembers that folder, then moves the program folder to a
 * temporary one and clears the device lists and alarm flags. TearDown clears them again and undoes
 * the folder and language settings. The static helpers put devices into g_lstDevInfo and relay
 * devices into g_lstVssInfo, and build alarm records and local times. LogCapture points the client
 * log at a file of its own and counts the lines that hold a text.
 */
#include "alarm_test_env.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "alarm_map_wall/alarm/alarm_record.h"
#include "common/file_bytes.h"
#include "core/devices/former_names.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "relay/login/relay_former_names.h"
#include "relay/login/vss_info.h"

void AlarmTest::SetUp() {
  programFolder_ = paths::ProgramFolder();
  dlgtemplate::SetFolder(dlgtemplate::Folder());
  stringtable::SetFolder(paths::NativePath(programFolder_ + "Lang/"));
  ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
  paths::SetProgramFolder(folder_.Path());
  g_lstDevInfo.clear();
  g_lstVssInfo.clear();
  g_bAlarmAudio = 0;
  g_bFilterAlarm = 0;
}

void AlarmTest::TearDown() {
  g_lstDevInfo.clear();
  ClearFormerNames();
  ResetRelayFormerNames();
  g_lstVssInfo.clear();
  g_bAlarmAudio = 0;
  g_bFilterAlarm = 0;
  FreeLanguageLibrary();
  stringtable::SetFolder("");
  paths::SetProgramFolder("");
  dlgtemplate::SetFolder("");
}

void AlarmTest::CopyAlarmSounds() const {
  // Copies Alarm1.wav through Alarm5.wav, overwriting any copy already there.
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "Alarm" + std::to_string(n) + ".wav";
    std::filesystem::copy_file(paths::NativePath(programFolder_ + name), folder_.File(name),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

std::string AlarmTest::ReadBytes(const std::string& nativePath) { return ReadFile(nativePath); }

void AlarmTest::WriteBytes(const std::string& nativePath, const std::string& bytes) {
  std::ofstream(nativePath, std::ios::binary) << bytes;
}

std::string AlarmTest::Gbk(const char* utf8) {
  QStringEncoder encoder("GBK");
  return QByteArray(encoder(QString::fromUtf8(utf8))).toStdString();
}

DevInfo& AlarmTest::AddDevice(const char* name, int devType, const char* ip) {
  DevInfo dev;
  CopyFixedText(dev.DevName, name);
  // The id is the name with "id-" in front, so "Gate" gets "id-Gate".
  CopyFixedText(dev.DevId, (std::string("id-") + name).c_str());
  CopyFixedText(dev.IPAddr, ip);
  dev.DevType = devType;
  g_lstDevInfo.push_back(dev);
  return g_lstDevInfo.back();
}

RelayDevice& AlarmTest::AddRelayDevice(const char* mac, const char* ip, const char* name) {
  // The first call adds one server, with login handle 7. Later calls add their devices to the last
  // server in the list.
  if (g_lstVssInfo.empty()) {
    Vemo2Node server;
    server.nLoginHandle = 7;
    CopyFixedText(server.DevName, "Relay");
    g_lstVssInfo.push_back(server);
  }
  RelayDeviceEntry entry;
  CopyFixedText(entry.MACAddr, mac);
  CopyFixedText(entry.IPAddr, ip);
  CopyFixedText(entry.DevName, name);
  entry.nType = 1;
  entry.nState = 1;
  g_lstVssInfo.back().lstRelayDevice.emplace_back(entry);
  return g_lstVssInfo.back().lstRelayDevice.back();
}

GimbroAlarmRecord AlarmTest::Alarm(int type, int year, int month, int day, int hour, int minute, int second,
                                   int subFlag) {
  GimbroAlarmRecord alarm;
  alarm.year = year;
  alarm.month = month;
  alarm.day = day;
  alarm.hour = hour;
  alarm.minute = minute;
  alarm.second = second;
  alarm.type = type;
  alarm.subFlag = subFlag;
  return alarm;
}

RelayAlarmRecord AlarmTest::RelayAlarm(int type, int year, int month, int day, int hour, int minute, int second) {
  // Builds a Gimbro record and converts it with RelayRecordOf. Its subFlag stays 0.
  return RelayRecordOf(Alarm(type, year, month, day, hour, minute, second));
}

int64_t AlarmTest::LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A value of -1 lets mktime decide on daylight time. For example, 2026-1-5 10:00 gives tm_year
  // 126 and tm_mon 0.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

LogCapture::LogCapture(const std::string& nativeFolder) : path_(nativeFolder + "clientlog.txt") {
  // Any log that is open is closed before the log reopens at path_.
  CloseLogFile();
  OpenLogFile(paths::FromNativePath(path_).c_str());
}

LogCapture::~LogCapture() { CloseLogFile(); }

int LogCapture::Count(const std::string& text) const {
  // Flushing first puts the lines written so far into the file before it is read.
  FlushLog();
  std::istringstream lines(AlarmTest::ReadBytes(path_));
  int count = 0;
  // Counts lines, not matches, so a line that holds the text twice counts once.
  for (std::string line; std::getline(lines, line);) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}
