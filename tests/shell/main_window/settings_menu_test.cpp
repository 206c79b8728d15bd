/*
 * Tests the settings menu: the tie between starting with the system and automatic login, and the
 * ticks, enabled states, about text and help file names it reports. SettingsMenuTest points the
 * program folder, the configuration home and the registry file into a temporary folder. Tests then
 * read back the menu items, the run registry value and the saved "Config/UserInfo.xml". Globals
 * set in SetUp are reset in TearDown so each test starts from one "admin" login and both flags
 * off.
 */
#include "shell/main_window/settings_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/program/startup_settings.h"
#include "core/stores/user_info.h"
#include "core/stores/user_info_store.h"
#include "core/stores/user_settings.h"
#include "platform/files/paths.h"
#include "platform/files/registry_store.h"
#include "platform/language/string_table.h"
#include "platform/windows/window_text.h"
#include "tests/shell/main_window_fixture.h"

namespace {

// A program folder with the default "UserInfo.xml", a registry file and a
// desktop autostart folder of its own.
class SettingsMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    paths::SetProgramFolder(folder_.Path());
    paths::SetConfigHome(folder_.Path() + "xdg");
    regstore::SetFilePath(folder_.File("registry.ini"));
    std::filesystem::create_directory(folder_.File("Config"));
    // A nonzero result from the first load leads to one more call; the second call's result is not
    // checked.
    if (LoadUserInfo() != 0) LoadUserInfo();
    g_bAutoRun = 0;
    g_bAutoLogin = 0;
    LoginInfo login;
    // The "%s" form copies the name and cuts it to the buffer, always ending it with a terminator.
    std::snprintf(login.UserName, sizeof login.UserName, "%s", "admin");
    // This single login is the one the boot toggle marks to keep its password; the test reads it
    // through front().
    login.LastUsingFlg = 1;
    g_lstLoginInfo.push_back(login);
  }
  // Clears every global list and flag SetUp or the tests touch, so a later test sees no login,
  // user, group or role left over.
  void TearDown() override {
    g_lstLoginInfo.clear();
    g_lstUserInfo.clear();
    g_lstGroupInfo.clear();
    g_lstRoleInfo.clear();
    g_bAutoRun = 0;
    g_bAutoLogin = 0;
    regstore::SetFilePath("");
    paths::SetConfigHome("");
    paths::SetProgramFolder("");
  }
  // True only when the value can be read and is not empty; a missing key and an empty value both
  // count as no entry.
  static bool RunEntryExists() {
    std::string value;
    return regstore::ReadString("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Vemo",
                                value) &&
           !value.empty();
  }
  std::string SavedFile() const { return ReadFile(folder_.File("Config/UserInfo.xml")); }
  // Reads the tick from Items(true); an id that matches no item reads as unticked rather than
  // failing.
  static bool Checked(UINT id) {
    for (const mainmenu::Item& item : mainmenu::Items(true)) {
      if (item.id == id) return item.checked;
    }
    return false;
  }
  TempFolder folder_;
};

TEST_F(SettingsMenuTest, BootAutomaticallyAlsoTurnsAutomaticLoginOn) {
  EXPECT_TRUE(mainmenu::ToggleBootAutomatically());
  EXPECT_TRUE(Checked(mainmenu::kBootAutomatically));
  EXPECT_TRUE(Checked(mainmenu::kAutomaticLogin));
  EXPECT_TRUE(RunEntryExists());
  EXPECT_EQ(g_lstLoginInfo.front().SaveFlg, 1);  // the last login keeps its password
  EXPECT_NE(SavedFile().find("<AutoLogin>1</AutoLogin>"), std::string::npos);

  // Toggling boot off leaves automatic login ticked: the tie only runs from boot to login when
  // turning boot on.
  mainmenu::ToggleBootAutomatically();
  EXPECT_FALSE(Checked(mainmenu::kBootAutomatically));
  EXPECT_TRUE(Checked(mainmenu::kAutomaticLogin));
  EXPECT_FALSE(RunEntryExists());
}

// Turning login off tears the boot entry down as well, but turning it back on does not restore
// boot.
TEST_F(SettingsMenuTest, AutomaticLoginOffAlsoTurnsBootAutomaticallyOff) {
  mainmenu::ToggleBootAutomatically();
  ASSERT_TRUE(RunEntryExists());
  mainmenu::ToggleAutomaticLogin();
  EXPECT_FALSE(Checked(mainmenu::kAutomaticLogin));
  EXPECT_FALSE(Checked(mainmenu::kBootAutomatically));
  EXPECT_FALSE(RunEntryExists());
  EXPECT_NE(SavedFile().find("<AutoLogin>0</AutoLogin>"), std::string::npos);

  mainmenu::ToggleAutomaticLogin();
  EXPECT_TRUE(Checked(mainmenu::kAutomaticLogin));
  EXPECT_FALSE(Checked(mainmenu::kBootAutomatically));
}

// The entry cannot be written (its folder is taken by a file, or the registry
// file lies under one): the item stays unticked, automatic login stays as it
// was, and no half of the entry is left to tick it at the next start.
TEST_F(SettingsMenuTest, BootAutomaticallyThatCannotBeWrittenStaysOff) {
  const std::string taken = folder_.File("taken");
  std::ofstream(taken) << "a file, not a folder";
  const struct {
    const char* name;
    std::string configHome, registryFile;
  } kCases[] = {
      {"autostart folder", taken, folder_.File("registry.ini")},
      {"registry file", folder_.Path() + "xdg", taken + "/registry.ini"},
  };
  // Each case puts exactly one of the two paths under a regular file, so creating that path must
  // fail.
  for (const auto& c : kCases) {
    paths::SetConfigHome(c.configHome);
    regstore::SetFilePath(c.registryFile);
    EXPECT_FALSE(mainmenu::ToggleBootAutomatically()) << c.name;
    EXPECT_FALSE(Checked(mainmenu::kBootAutomatically)) << c.name;
    EXPECT_FALSE(Checked(mainmenu::kAutomaticLogin)) << c.name;
    EXPECT_FALSE(RunEntryExists()) << c.name;
    // Neither half of the entry may survive a failure: the registry value and the desktop file are
    // both checked.
    EXPECT_FALSE(std::filesystem::exists(folder_.File("xdg/autostart/Vemo.desktop"))) << c.name;
  }
  // Written once the folder is free: ticked.
  paths::SetConfigHome(folder_.Path() + "xdg");
  // With both paths restored the same toggle succeeds, showing the failures came only from the
  // blocked paths.
  regstore::SetFilePath(folder_.File("registry.ini"));
  EXPECT_TRUE(mainmenu::ToggleBootAutomatically());
  EXPECT_TRUE(Checked(mainmenu::kBootAutomatically));
  EXPECT_TRUE(RunEntryExists());
}

// The main window's item: the entry cannot be written, the window says so
// and the item stays unticked.
using BootAutomaticallyMenuTest = MainWindowTest;

// A file named "xdg" stands where the configuration home would be, so the autostart folder cannot
// be made.
TEST_F(BootAutomaticallyMenuTest, AnEntryThatCannotBeWrittenIsSaid) {
  ASSERT_TRUE(UseEnglishTexts());
  std::ofstream(folder_.File("xdg")) << "a file where the configuration folder would be";
  CVistarelDlg& dlg = Open();
  g_bAutoRun = 0;
  dlg.OnMenuCommand(mainmenu::kBootAutomatically);
  EXPECT_TRUE(dlg.m_pResMsgDlg->isVisible());
  EXPECT_EQ(GetWindowTextW(dlg.m_pResMsgDlg->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)),
            LoadStringW(mainmenu::kAutostartNotWrittenText));
  // Guards the comparison above: an empty string would match an empty label without proving
  // anything.
  EXPECT_FALSE(LoadStringW(mainmenu::kAutostartNotWrittenText).isEmpty());
  EXPECT_EQ(g_bAutoRun, 0);
  for (const mainmenu::Item& item : mainmenu::Items(true)) {
    if (item.id == mainmenu::kBootAutomatically) {
      EXPECT_FALSE(item.checked);
    }
  }
}

// Only the system configuration item follows the right; every other item must be enabled whether
// the right is given or not.
TEST(SettingsMenu, SystemConfigurationNeedsTheUserManagerRight) {
  for (bool may : {true, false}) {
    for (const mainmenu::Item& item : mainmenu::Items(may)) {
      EXPECT_EQ(item.enabled, item.id != mainmenu::kSystemConfig || may) << item.id;
    }
  }
}

TEST(SettingsMenu, AboutAndHelpTexts) {
  g_strVersion.clear();
  // An empty version string gives the built-in version after the label and a colon; a set one
  // replaces it.
  EXPECT_EQ(mainmenu::AboutText("Version"), "Version:4.6_20130822_004");
  g_strVersion = "5.0";
  EXPECT_EQ(mainmenu::AboutText("Version"), "Version:5.0");
  g_strVersion.clear();

  const std::string folder = paths::ProgramFolder();
  const struct {
    int language;
    const char* name;
  } cases[] = {{0, "CH"}, {1, "EN"}, {2, "TC"}, {3, "RS"}, {5, "EN"}};
  for (const auto& c : cases) {
    const std::string base = folder + c.name;
    // Each list is the program folder plus the name, in the order .chm, .pdf, .doc; for language
    // 2, the first is the folder followed by "TC.chm".
    EXPECT_EQ(mainmenu::HelpFiles(c.language), (std::vector<CString>{base + ".chm", base + ".pdf", base + ".doc"}));
  }
}

}  // namespace
