/*
 * Points each test's program folder, drive root, config home and registry file into its own
 * temporary folder, creates the "Config" folder there and puts every store's globals back to their
 * starting values; TearDown closes the log, resets the globals again and empties those paths. The
 * rest are helpers that read and write files byte for byte and copy fixtures from the source tree
 * into the Config folder.
 */
#include "tests/core/config_test_env.h"

#include <filesystem>
#include <fstream>

#include "common/file_bytes.h"
#include "core/devices/former_names.h"
#include "core/logs/client_log.h"
#include "core/program/module_path.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme_store.h"
#include "core/stores/sur_status_store.h"
#include "core/stores/user_info.h"
#include "core/stores/user_settings.h"
#include "platform/files/paths.h"
#include "platform/files/registry_store.h"
#include "platform/text/codepage.h"

// Run from both SetUp and TearDown, so a test never sees the globals an earlier test left. The
// recording schemes are held as raw pointers, so each one is deleted before the list is cleared.
void ConfigTest::ResetGlobals() {
  g_lstDevInfo.clear();
  ClearFormerNames();
  g_lstDevGroupInfo.clear();
  g_bAlarmAudio = 0;
  for (RecSchemeInfo* scheme : g_lstRecSchemeInfo) delete scheme;
  g_lstRecSchemeInfo.clear();
  g_lstSurStatus.clear();
  g_mapDispMode.clear();
  g_lstLoginInfo.clear();
  g_lstUserInfo.clear();
  g_lstGroupInfo.clear();
  g_lstRoleInfo.clear();
  g_szCurUser[0] = '\0';
  g_strDispInfo.clear();
  g_strTitle.clear();
  g_strVersion.clear();
  g_bAutoSwitchStream = 1;
  g_bShowLastFrame = 0;
  g_nCapturePicFmt = 1;
  g_nDefDisplayMode = 9;
  g_nKbConfigMode = 0;
  g_nMonitorMode = 1;
  g_nFullDisp = 0;
  g_bFilterAlarm = 0;
  g_nLoginType = 0;
  g_SyncTime = {0, 60, 10};
  g_nBufferCount = 50;
  g_nBufferTick = 300;
  g_bAutoLogin = 0;
}

void ConfigTest::SetUp() {
  paths::SetProgramFolder(folder_.Path());
  paths::SetDriveRoot(folder_.Path() + "drives");
  paths::SetConfigHome(folder_.Path() + "xdg");
  regstore::SetFilePath(folder_.File("registry.ini"));
  std::filesystem::create_directory(folder_.File("Config"));
  ResetGlobals();
}

void ConfigTest::TearDown() {
  CloseLogFile();
  ResetGlobals();
  regstore::SetFilePath("");
  paths::SetDriveRoot("");
  paths::SetConfigHome("");
  paths::SetProgramFolder("");
}

// Builds the path as the program itself spells it: the module folder, then "Config\\" and the
// name, with backslashes rather than the native separator.
std::string ConfigTest::ProgramPath(const std::string& name) { return GetModuleDir() + "Config\\" + name; }

void ConfigTest::InstallFixture(const std::string& fixture, const std::string& name) const {
  WriteBytes(ConfigFile(name), ReadBytes(std::string(VEMO_TEST_SOURCE_DIR) + "/core/fixtures/" + fixture));
}

std::string ConfigTest::ReadBytes(const std::string& nativePath) { return ReadFile(nativePath); }

// Binary and truncating, so the file holds exactly these bytes, with no line-end translation and
// nothing of what was there before. If the folder does not exist the open fails and nothing is
// reported.
void ConfigTest::WriteBytes(const std::string& nativePath, const std::string& bytes) {
  std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ConfigTest::Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }
