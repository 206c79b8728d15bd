/*
 * Gives each test a program folder of its own: SetUp links the built program's Lang, Resources and
 * Images folders into it, points the program folder, drive root, config home and registry file
 * there, records English and loads its string library; TearDown closes the log and clears those
 * paths. PrepareAccounts stores the user list with an MD5-hashed password and, if asked, an
 * automatic login. Log reads the client log from the D drive under the drive root.
 */
#include "app_test_env.h"

#include <QCoreApplication>
#include <filesystem>

#include "common/file_bytes.h"
#include "core/logs/client_log.h"
#include "core/stores/user_info.h"
#include "core/stores/user_info_store.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "core/text/md5.h"
#include "platform/files/paths.h"
#include "platform/files/registry_store.h"
#include "platform/language/string_table.h"

void AppTest::SetUp() {
  const std::string bin = QCoreApplication::applicationDirPath().toStdString();
  for (const char* folder : {"Lang", "Resources", "Images"}) {
    // Links rather than copies, so the test folder sees the build's own resources.
    std::filesystem::create_directory_symlink(bin + "/" + folder, folder_.File(folder));
  }
  paths::SetProgramFolder(folder_.Path());
  paths::SetDriveRoot(folder_.File("drives"));
  paths::SetConfigHome(folder_.File("xdg"));
  regstore::SetFilePath(folder_.File("registry.ini"));
  regstore::WriteString("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vemo", "Language",
                        "English");
  LoadLanguageLibrary("LangEn.dll");
}

// Clears the paths in the reverse order SetUp set them.
void AppTest::TearDown() {
  CloseLogFile();
  regstore::SetFilePath("");
  paths::SetConfigHome("");
  paths::SetDriveRoot("");
  paths::SetProgramFolder("");
}

std::string AppTest::Md5(const char* text) {
  // 32 hex digits of the 16-byte digest plus the terminating NUL.
  char out[33];
  Md5UpperHex(text, out);
  return out;
}

void AppTest::PrepareAccounts(const char* password, bool autoLogin) {
  std::filesystem::create_directories(folder_.File("Config"));
  LoadUserInfo();
  ASSERT_EQ(LoadUserInfo(), 0);
  // Relies on the load leaving at least one user in g_lstUserInfo.
  CopyFixedText(g_lstUserInfo.front().Password, Md5(password).c_str());
  if (autoLogin) {
    LoginInfo login;
    CopyFixedText(login.UserName, "admin");
    CopyFixedText(login.Password, Md5(password).c_str());
    login.SaveFlg = 1;
    login.LastUsingFlg = 1;
    g_lstLoginInfo.push_back(login);
    g_bAutoLogin = 1;
  }
  SaveUserInfo();
  CloseLogFile();
}

std::string AppTest::Log() const { return ReadFile(folder_.File("drives/D/Vemo-Log/clientlog.txt")); }
