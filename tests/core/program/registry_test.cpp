/*
 * Tests the registry wrapper and the startup settings read through it, against the file-backed
 * registry that ConfigTest prepares. SetUp resets the language, install number and autostart
 * globals after the base setup, so each case starts from known values. Put writes one string value
 * under HKEY_LOCAL_MACHINE through a fresh CRegistry. The cases cover CRegistry's last error, type
 * and size fields, the exact mapping of language texts, the upper-casing of the install number,
 * and the autostart entry: its Run value, a desktop autostart file, and the env command that
 * carries folders differing from the defaults.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/program/module_path.h"
#include "core/program/registry.h"
#include "core/program/startup_settings.h"
#include "core/stores/user_settings.h"
#include "platform/files/paths.h"
#include "platform/files/registry_store.h"
#include "tests/core/config_test_env.h"

namespace {

// CheckAutoRun decides autostart from the value under this key.
const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vemo";
const char* kInstaller = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorand\\Windows";

class RegistryTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    g_nLanguage = 0;
    g_szInstallNumber[0] = '\0';
    g_bAutoRun = 0;
  }
  // An ASSERT failing inside this void helper returns from the helper only; the calling test
  // carries on.
  static void Put(const char* key, const char* name, const std::string& value) {
    CRegistry reg;
    ASSERT_TRUE(reg.Create(HKEY_LOCAL_MACHINE, key));
    ASSERT_TRUE(reg.WriteString(name, value.c_str()));
  }
};

}  // namespace

TEST_F(RegistryTest, KeysAndValuesBehaveAsTheRegistryDoes) {
  CRegistry reg;
  // A fresh CRegistry starts on HKEY_LOCAL_MACHINE before anything is opened.
  EXPECT_EQ(reg.m_hKey, HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.Open(HKEY_LOCAL_MACHINE, "Software\\Missing"));
  EXPECT_EQ(reg.m_nLastError, ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(reg.Create(HKEY_LOCAL_MACHINE, "Software\\Test"));
  EXPECT_TRUE(reg.WriteDword("Count", 0xFFFFFFFFu));
  EXPECT_EQ(reg.m_dwLastType, REG_DWORD);
  EXPECT_EQ(reg.m_dwLastSize, 4u);
  EXPECT_TRUE(reg.WriteString("Name", "abc"));
  EXPECT_EQ(reg.m_dwLastType, REG_SZ);
  EXPECT_EQ(reg.m_dwLastSize, 4u);       // with the terminating zero
  EXPECT_TRUE(reg.ValueExists("name"));  // names compare without case
  EXPECT_FALSE(reg.ValueExists("Other"));

  DWORD value = 7;
  // A read of the wrong type fails and leaves the output as it was, so value stays 7.
  EXPECT_FALSE(reg.ReadDword("Name", value));  // a string is not a DWORD
  EXPECT_EQ(value, 7u);
  EXPECT_TRUE(reg.ReadDword("Count", value));
  EXPECT_EQ(value, 0xFFFFFFFFu);
  CString text = "kept";
  EXPECT_FALSE(reg.ReadString("Count", text));
  EXPECT_FALSE(reg.ReadString("Missing", text));
  EXPECT_EQ(text, "kept");

  // At most 200 bytes with the zero: 199 characters read, 200 do not.
  EXPECT_TRUE(reg.WriteString("Long", std::string(199, 'x').c_str()));
  EXPECT_TRUE(reg.ReadString("Long", text));
  EXPECT_EQ(text.size(), 199u);
  EXPECT_TRUE(reg.WriteString("Long", std::string(200, 'y').c_str()));
  // 200 characters plus the zero need 201 bytes, one over the limit, so the read fails with
  // ERROR_MORE_DATA and text keeps its earlier 199 characters.
  EXPECT_FALSE(reg.ReadString("Long", text));
  EXPECT_EQ(reg.m_nLastError, ERROR_MORE_DATA);
  EXPECT_EQ(text.size(), 199u);

  EXPECT_TRUE(reg.DeleteValue("Name"));
  EXPECT_FALSE(reg.DeleteValue("Name"));
  EXPECT_TRUE(reg.Create(HKEY_LOCAL_MACHINE, "Software\\Test\\Sub"));
  // OpenSubKey goes on from the key now open, so Software then Test reaches the key holding Count.
  EXPECT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, "Software"));
  EXPECT_TRUE(reg.OpenSubKey("Test"));
  EXPECT_TRUE(reg.ReadDword("Count", value));
  EXPECT_FALSE(reg.OpenSubKey("Nothing"));
  EXPECT_TRUE(reg.OpenRead(HKEY_LOCAL_MACHINE, "Software\\Test\\Sub"));
  EXPECT_EQ(reg.m_strKeyPath, "Software\\Test\\Sub");
  // Once closed the handle is null, so any later read fails with ERROR_INVALID_HANDLE.
  EXPECT_TRUE(reg.Close());
  EXPECT_EQ(reg.m_hKey, nullptr);
  EXPECT_FALSE(reg.ReadDword("Count", value));
  EXPECT_EQ(reg.m_nLastError, ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, LanguageTextsMapExactly) {
  // Only exact texts map: lower-case "english", "Simplified Chinese" and an unlisted language all
  // give 0 like the empty text; setting 9 before each read shows that 0 is written, not kept.
  const std::pair<const char*, int> cases[] = {
      {"", 0},        {"English", 1}, {"english", 0}, {"Simplified Chinese", 0}, {"Traditional Chinese", 2},
      {"Russian", 3}, {"Turkish", 5}, {"Hebrew", 0}};
  for (const auto& [text, expected] : cases) {
    Put(kUninstall, "Language", text);
    g_nLanguage = 9;
    ReadLanguage();
    EXPECT_EQ(g_nLanguage, expected) << text;
  }
  // With no key at all the language is still reset to 0.
  regstore::SetFilePath(folder_.File("empty.ini"));  // no key at all
  g_nLanguage = 9;
  ReadLanguage();
  EXPECT_EQ(g_nLanguage, 0);
}

TEST_F(RegistryTest, InstallNumberIsUpperCasedAndOnlyASuccessfulReadCounts) {
  ReadInstallNumber(g_szInstallNumber);
  EXPECT_STREQ(g_szInstallNumber, "");  // missing key
  // The ASCII letters come back upper-cased while the Gbk bytes in the middle come back unchanged.
  Put(kInstaller, "Number", "ab12" + Gbk("号") + "z");
  ReadInstallNumber(g_szInstallNumber);
  EXPECT_EQ(std::string(g_szInstallNumber), "AB12" + Gbk("号") + "Z");
  Put(kInstaller, "Number", "");
  ReadInstallNumber(g_szInstallNumber);
  EXPECT_STREQ(g_szInstallNumber, "");  // an empty value leaves passwords as typed
}

TEST_F(RegistryTest, AutostartEntrySwitchesAutomaticLoginOn) {
  CheckAutoRun();  // no Run key: nothing changes
  EXPECT_EQ(g_bAutoRun, 0);
  g_bAutoLogin = 0;
  // SetAutoRun writes both the Run value, holding the running program's path, and a desktop
  // autostart file below the test's xdg folder.
  ASSERT_TRUE(SetAutoRun());
  CString command;
  ASSERT_TRUE(regstore::ReadString(std::string("HKEY_LOCAL_MACHINE\\") + kRunKey, "Vemo", command));
  EXPECT_EQ(command, paths::ProgramFile()) << "the program running now";
  const std::string desktop = folder_.File("xdg/autostart/Vemo.desktop");
  const std::string entry = ReadBytes(desktop);
  // It starts the same program, pointed at this program folder, registry and drives.
  EXPECT_NE(entry.find("Exec=\"env\" \"VEMO_PROGRAM_DIR=" + folder_.Path() +
                       "\" \"VEMO_REGISTRY_FILE=" + folder_.File("registry.ini") +
                       "\" \"VEMO_DRIVE_ROOT=" + folder_.Path() + "drives\" \"" + paths::ProgramFile() + "\"\n"),
            std::string::npos)
      << entry;
  EXPECT_NE(entry.find("Type=Application\n"), std::string::npos);

  // Finding the Run value sets both g_bAutoRun and g_bAutoLogin to 1.
  CheckAutoRun();
  EXPECT_EQ(g_bAutoRun, 1);
  EXPECT_EQ(g_bAutoLogin, 1);

  // Once the entry is deleted its desktop file is gone and CheckAutoRun reports 0, leaving
  // g_bAutoLogin at 0.
  DeleteAutoRun();
  EXPECT_FALSE(std::filesystem::exists(desktop));
  g_bAutoLogin = 0;
  CheckAutoRun();
  EXPECT_EQ(g_bAutoRun, 0);
  EXPECT_EQ(g_bAutoLogin, 0);
  // An empty Run value counts as no autostart: the 1 set beforehand is reset to 0.
  Put(kRunKey, "Vemo", "");
  g_bAutoRun = 1;
  CheckAutoRun();
  EXPECT_EQ(g_bAutoRun, 0);
}

// The autostart command names only the folders a start from the desktop would
// not find by itself: those that differ from the defaults of this environment.
TEST_F(RegistryTest, AutostartCommandCarriesTheFoldersThatAreNotTheDefaults) {
  const std::string program = paths::ProgramFile();
  // The running program's folder with its trailing slash, which is the default program folder;
  // setting it explicitly adds no env variable.
  const std::string exeFolder = program.substr(0, program.find_last_of('/') + 1);
  const std::string registry = folder_.File("registry.ini");
  const std::string drives = folder_.Path() + "drives";
  const struct {
    const char* name;
    std::string programFolder, registryFile, driveRoot;
    std::vector<std::string> command;
  } kCases[] = {
      {"defaults", exeFolder, "", "", {program}},
      {"program folder", folder_.Path(), "", "", {"env", "VEMO_PROGRAM_DIR=" + folder_.Path(), program}},
      {"registry", exeFolder, registry, "", {"env", "VEMO_REGISTRY_FILE=" + registry, program}},
      {"drives", exeFolder, "", drives, {"env", "VEMO_DRIVE_ROOT=" + drives, program}},
      {"all three",
       folder_.Path(),
       registry,
       drives,
       {"env", "VEMO_PROGRAM_DIR=" + folder_.Path(), "VEMO_REGISTRY_FILE=" + registry, "VEMO_DRIVE_ROOT=" + drives,
        program}},
  };
  for (const auto& c : kCases) {
    paths::SetProgramFolder(c.programFolder);
    regstore::SetFilePath(c.registryFile);
    paths::SetDriveRoot(c.driveRoot);
    // Where the environment of this test names its own registry or drives,
    // those are not the defaults either, and are carried too.
    if (c.registryFile.empty() && regstore::FilePath() != regstore::DefaultPath(nullptr, paths::ConfigHome())) {
      continue;
    }
    // A drive root named by the environment variable is not the default either, so this case
    // cannot expect a command without it.
    if (c.driveRoot.empty() && std::getenv(paths::kDriveRootVariable) != nullptr) continue;
    EXPECT_EQ(AutostartCommand(), c.command) << c.name;
  }
  // Puts back the folders ConfigTest chose, the same ones the desktop file of the previous case
  // carried, so the fixture ends as it began.
  regstore::SetFilePath(registry);
  paths::SetDriveRoot(drives);
  paths::SetProgramFolder(folder_.Path());
}
