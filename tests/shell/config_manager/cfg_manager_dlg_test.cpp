/*
 * Drives the configuration manager dialog through its tool-panel buttons and public methods. It
 * checks which pages and columns show, what the manager asks of the main window (recorded by
 * FakeConfigHost), how it lays out its parts and how it handles record schemes. SetUp logs in
 * "admin" with every right, loads the user fixture, writes an empty RecInfo.xml and wires the
 * host's page request back into ShowCfgPage, so a click goes out to the host and back in to switch
 * the page. Tests change globals such as user, rights, login type, language or schemes before
 * calling CreateManager, which builds the dialog from them.
 */
#include "shell/config_manager/cfg_manager_dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>

#include "common/text_fit.h"
#include "core/stores/rec_scheme_store.h"
#include "core/stores/user_info_store.h"
#include "core/text/fixed_text.h"
#include "remoteconfig/remote_config.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "settings/fake_config_host.h"
#include "settings/hosts/dlg_remote_config.h"
#include "settings/hosts/setting_long_dlg.h"
#include "settings/maintenance/setting_maint_dlg.h"
#include "settings/record/setting_record_dlg.h"
#include "settings/settings_test_env.h"
#include "settings/users/setting_user_info_dlg.h"
#include "shell/config_manager/cfg_module_page.h"
#include "shell/config_manager/config_tool_dlg.h"
#include "shell/config_manager/user_list_dlg.h"
#include "shell/main_window/view_state.h"
#include "ui/controls/image_button.h"

namespace {

// This is a RECT with left, top, right and bottom. The manager's geometry is expected to be 1016 -
// 10 = 1006 wide and 758 - 51 = 707 high, starting at (10, 51).
constexpr RECT kRect{10, 51, 1016, 758};

class CfgManagerTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    InstallFixture("user_info.xml", "UserInfo.xml");
    ASSERT_EQ(LoadUserInfo(), 0);
    WriteConfig("RecInfo.xml", "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo />");
    CopyFixedText(g_szCurUser, "admin");
    std::fill(std::begin(g_nCurRights), std::end(g_nCurRights), 1);
    g_nCfgPage = 0;
    g_nCurModule = kModuleCfg;
    // The page request goes through the host, which is how the tests see a "ShowCfgPage n" call
    // before the switch.
    host_.onShowCfgPage = [this](int code) { mgr_->ShowCfgPage(code); };
    parent_.resize(1024, 768);
  }
  void TearDown() override {
    // The manager is destroyed before the globals it reads are reset and before the base fixture
    // tears down.
    mgr_.reset();
    g_nCurModule = 0;
    g_nCfgPage = 0;
    SettingsTest::TearDown();
  }

  // Creates the manager with a stand-in device list panel that records its operations.
  void CreateManager() {
    mgr_ = std::make_unique<CCfgManagerDlg>(kRect, &host_, &parent_);
    ASSERT_TRUE(mgr_->Create(CCfgManagerDlg::IDD, &parent_));
    devList_ = new QWidget();
    CfgDeviceListPanel panel;
    panel.widget = devList_;
    // Each panel operation only appends its name, so a test can check which panel operation a page
    // switch asked for.
    panel.ShowOriginalGroup = [this] { panelCalls_.push_back("ShowOriginalGroup"); };
    panel.RefreshDevTree = [this] { panelCalls_.push_back("RefreshDevTree"); };
    panel.ShowRecSchemeTree = [this] { panelCalls_.push_back("ShowRecSchemeTree"); };
    mgr_->SetDeviceListPanel(panel);
    mgr_->show();
    parent_.show();
  }
  CImageButton* ToolButton(int id) const { return mgr_->GetToolDlg()->Button(id); }
  // This is visibility relative to the manager, so it does not depend on whether the top-level
  // window is shown on screen.
  bool Shown(const QWidget* widget) const { return widget->isVisibleTo(mgr_.get()); }
  // Which of the left column, the pages and the two record buttons are shown.
  std::string ShownParts() const {
    const std::pair<const char*, const QWidget*> parts[] = {
        {"devlist", devList_},
        {"userlist", mgr_->GetUserListDlg()},
        {"devpage", mgr_->GetDevInfoDlg()},
        {"userpage", mgr_->GetUserInfoDlg()},
        {"recpage", mgr_->GetRecordDlg()},
        {"remote", mgr_->GetRemoteConfigDlg()},
        {"maint", mgr_->GetMaintDlg()},
        {"web", mgr_->GetLongDlg()},
        {"1297", mgr_->GetDefaultRecButton()},
        {"1298", mgr_->GetDetailButton()},
    };
    std::string out;
    for (const auto& [name, widget] : parts)
      if (Shown(widget)) out += (out.empty() ? "" : " ") + std::string(name);
    return out;
  }
  // Each scheme is allocated on the heap and appended to the global scheme list.
  static RecSchemeInfo* AddScheme(const char* name, int onOff) {
    auto* scheme = new RecSchemeInfo();
    CopyFixedText(scheme->SchemeName, name);
    scheme->OnOff = onOff;
    g_lstRecSchemeInfo.push_back(scheme);
    return scheme;
  }

  QWidget parent_;
  FakeConfigHost host_;
  std::unique_ptr<CCfgManagerDlg> mgr_;
  QWidget* devList_ = nullptr;
  std::vector<std::string> panelCalls_;
};

}  // namespace

// Each case clicks one button and expects exactly one host call, the new g_nCfgPage, the matching
// set of shown parts and at most one panel operation. The user page replaces the device column
// with the user list and asks the panel for nothing.
TEST_F(CfgManagerTest, ToolPanelButtonsOpenTheirPagesThroughTheMainWindow) {
  CreateManager();
  // The size comes from kRect: 1016 - 10 by 758 - 51.
  EXPECT_EQ(QRect(mgr_->geometry()), QRect(10, 51, 1006, 707));
  const struct {
    int button;
    int page;
    const char* shown;
    const char* panelCall;
  } cases[] = {
      {CConfigToolDlg::IDC_USER_CONFIG, 1, "userlist userpage", ""},
      {CConfigToolDlg::IDC_RECORD_CONFIG, 2, "devlist 1297 1298", "ShowRecSchemeTree"},
      {CConfigToolDlg::IDC_REMOTE_CONFIG, 3, "devlist remote", "RefreshDevTree"},
      {CConfigToolDlg::IDC_MAINTENANCE, 4, "devlist maint", "RefreshDevTree"},
      {CConfigToolDlg::IDC_WEB_CONFIG, 5, "devlist web", "RefreshDevTree"},
      {CConfigToolDlg::IDC_DEV_CONFIG, 0, "devlist devpage", "ShowOriginalGroup"},
  };
  for (const auto& c : cases) {
    host_.calls.clear();
    panelCalls_.clear();
    ToolButton(c.button)->click();
    EXPECT_EQ(host_.calls, std::vector<std::string>{"ShowCfgPage " + std::to_string(c.page)}) << c.button;
    EXPECT_EQ(g_nCfgPage, c.page);
    EXPECT_EQ(ShownParts(), c.shown) << c.button;
    EXPECT_EQ(panelCalls_, c.panelCall[0] ? std::vector<std::string>{c.panelCall} : std::vector<std::string>{})
        << c.button;
    // Only the clicked button carries kChosenColor, and every other button's text colour is 0.
    for (int id : {CConfigToolDlg::IDC_DEV_CONFIG, CConfigToolDlg::IDC_USER_CONFIG, CConfigToolDlg::IDC_RECORD_CONFIG,
                   CConfigToolDlg::IDC_REMOTE_CONFIG, CConfigToolDlg::IDC_MAINTENANCE, CConfigToolDlg::IDC_WEB_CONFIG,
                   CConfigToolDlg::IDC_ALARM_LINKAGE})
      EXPECT_EQ(ToolButton(id)->GetTextColor(), id == c.button ? CConfigToolDlg::kChosenColor : 0u) << id;
  }
  host_.calls.clear();
  // The case list ends on the device page, so after this click that page and its chosen button
  // must still be in place.
  ToolButton(CConfigToolDlg::IDC_ALARM_LINKAGE)->click();  // does nothing
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_EQ(ShownParts(), "devlist devpage");
  EXPECT_EQ(ToolButton(CConfigToolDlg::IDC_DEV_CONFIG)->GetTextColor(), CConfigToolDlg::kChosenColor);
}

// A refused click produces one "ShowResMsg 2" call carrying the message. The page stays at 0 and
// the device button stays chosen.
TEST_F(CfgManagerTest, RefusalsAppearInTheMainWindowsMessageBox) {
  const struct {
    const char* user;
    int withoutRight;  // index in g_nCurRights, -1: none
    int button;
    const char* message;
  } cases[] = {
      // Only "admin" manages users, whatever the rights of another user.
      {"op1", -1, CConfigToolDlg::IDC_USER_CONFIG, "Without user management permission,please contact administrator!"},
      {"admin", 2, CConfigToolDlg::IDC_RECORD_CONFIG,
       "Without record management permission,please contact administrator!"},
  };
  for (const auto& c : cases) {
    CopyFixedText(g_szCurUser, c.user);
    std::fill(std::begin(g_nCurRights), std::end(g_nCurRights), 1);
    // Index 2 of g_nCurRights is the one whose absence refuses the record page for "admin".
    if (c.withoutRight >= 0) g_nCurRights[c.withoutRight] = 0;
    CreateManager();
    // The test starts on page 0 so it can check that the refusal leaves the page unchanged.
    mgr_->ShowCfgPage(0);
    host_.calls.clear();
    host_.messages.clear();
    ToolButton(c.button)->click();
    EXPECT_EQ(host_.calls, std::vector<std::string>{"ShowResMsg 2"}) << c.button;
    EXPECT_EQ(host_.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(g_nCfgPage, 0);
    EXPECT_EQ(ToolButton(CConfigToolDlg::IDC_DEV_CONFIG)->GetTextColor(), CConfigToolDlg::kChosenColor);
  }
}

TEST_F(CfgManagerTest, CloudLoginLeavesOnlyRecordConfigAndAlarmLinkageAndOpensOnTheRecordPage) {
  // The login type is set before CreateManager, because the enabled state of the buttons is
  // checked right after creation.
  g_nLoginType = 1;
  CreateManager();
  const struct {
    int button;
    bool enabled;
  } buttons[] = {{CConfigToolDlg::IDC_DEV_CONFIG, false},   {CConfigToolDlg::IDC_USER_CONFIG, false},
                 {CConfigToolDlg::IDC_RECORD_CONFIG, true}, {CConfigToolDlg::IDC_REMOTE_CONFIG, false},
                 {CConfigToolDlg::IDC_MAINTENANCE, false},  {CConfigToolDlg::IDC_WEB_CONFIG, false},
                 {CConfigToolDlg::IDC_ALARM_LINKAGE, true}};
  for (const auto& b : buttons) EXPECT_EQ(ToolButton(b.button)->isEnabled(), b.enabled) << b.button;

  const struct {
    int page, loginType, open;
  } choices[] = {{-1, 1, 2}, {-1, 0, 0}, {7, 0, 0},  {6, 1, 2},  {2, 0, 2},
                 {0, 1, -1}, {1, 0, -1}, {3, 0, -1}, {4, 1, -1}, {5, 0, -1}};
  for (const auto& c : choices) EXPECT_EQ(CfgModulePageToOpen(c.page, c.loginType), c.open) << c.page;
}

// Side by side and of one width: 160 for the Russian interface and 80
// otherwise, or as wide as the widest caption needs, so that every caption fits.
TEST_F(CfgManagerTest, ToolButtonsAreWiderForTheRussianInterfaceAndForLongCaptions) {
  for (int language : {0, 3}) {
    g_nLanguage = language;
    CreateManager();
    const int width = ToolButton(CConfigToolDlg::IDC_DEV_CONFIG)->width();
    EXPECT_GE(width, language == 3 ? 160 : 80);
    // The buttons are placed left to right with no gap, each at y 5 and 28 high. With a width of
    // 80, for example, they start at x 0, 80, 160 and so on.
    int x = 0;
    for (int id : {CConfigToolDlg::IDC_DEV_CONFIG, CConfigToolDlg::IDC_USER_CONFIG, CConfigToolDlg::IDC_RECORD_CONFIG,
                   CConfigToolDlg::IDC_REMOTE_CONFIG, CConfigToolDlg::IDC_MAINTENANCE, CConfigToolDlg::IDC_WEB_CONFIG,
                   CConfigToolDlg::IDC_ALARM_LINKAGE}) {
      EXPECT_EQ(ToolButton(id)->geometry(), QRect(x, 5, width, 28)) << language << " " << id;
      x += width;
    }
    // On failure, Describe prints which captions do not fit in their widgets.
    EXPECT_TRUE(TextsThatDoNotFit(mgr_->GetToolDlg()).empty()) << Describe(TextsThatDoNotFit(mgr_->GetToolDlg()));
  }
  // The language is reset so that later tests start with language 0.
  g_nLanguage = 0;
}

TEST_F(CfgManagerTest, LaysOutTheColumnThePageAreaAndTheRecordButtons) {
  CreateManager();
  mgr_->ShowCfgPage(2);
  const int w = mgr_->width(), h = mgr_->height();
  EXPECT_EQ(mgr_->GetToolDlg()->geometry(), QRect(0, 0, w, 40));
  // The tool panel is 40 high. Under it, the left column is 220 wide, and the page area starts at
  // x 225, leaving a 5-pixel gap.
  EXPECT_EQ(devList_->geometry(), QRect(0, 40, 220, h - 40));
  EXPECT_EQ(mgr_->GetUserListDlg()->geometry(), QRect(0, 40, 220, h - 40));
  EXPECT_EQ(mgr_->GetDevInfoDlg()->geometry(), QRect(225, 40, w - 225, h - 40));
  EXPECT_EQ(mgr_->GetDefaultRecButton()->geometry(), QRect(225, 40, 77, 28));
  // The second record button starts at 225 + 77 = 302, right after the first.
  EXPECT_EQ(mgr_->GetDetailButton()->geometry(), QRect(302, 40, 77, 28));
  EXPECT_EQ(mgr_->GetDetailButton()->text(), "Detail");

  EXPECT_FALSE(Shown(mgr_->GetRecordDlg()));  // until "Detail"
  mgr_->GetDetailButton()->click();
  EXPECT_TRUE(Shown(mgr_->GetRecordDlg()));
  // The record page sits under the two 28-high buttons, starting at y 80 rather than 40.
  EXPECT_EQ(mgr_->GetRecordDlg()->geometry(), QRect(225, 80, w - 225, h - 80));

  mgr_->resize(800, 600);  // a new size is laid out again
  // The maintenance page is hidden at this point, but the resize still sets its geometry.
  EXPECT_EQ(mgr_->GetMaintDlg()->geometry(), QRect(225, 40, 800 - 225, 600 - 40));
}

// With one device listed, opening the record page is expected to create the single "Default
// Strategy" scheme and show it.
TEST_F(CfgManagerTest, RecordPageCreatesTheDefaultSchemeWhenDevicesExist) {
  g_lstDevInfo.emplace_back();
  CopyFixedText(g_lstDevInfo.back().DevName, "cam1");
  g_lstDevInfo.back().DevType = 1;
  CreateManager();
  EXPECT_EQ(mgr_->GetDefaultRecButton()->text(), "Start Record");
  ToolButton(CConfigToolDlg::IDC_RECORD_CONFIG)->click();
  ASSERT_EQ(g_lstRecSchemeInfo.size(), 1u);
  EXPECT_STREQ(g_lstRecSchemeInfo.front()->SchemeName, "Default Strategy");
  EXPECT_EQ(mgr_->GetRecordDlg()->ShownScheme(), g_lstRecSchemeInfo.front());
  // The page made the scheme when it was created and had the main window put it in the panel's tree;
  // showing the page then showed that tree again.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"ShowRecSchemeTree", "ShowCfgPage 2"}));
  EXPECT_EQ(panelCalls_, std::vector<std::string>{"ShowRecSchemeTree"});
}

TEST_F(CfgManagerTest, DefaultRecordButtonSwitchesTheDefaultSchemeAndRecomputesTheAllRecordingFlag) {
  const struct {
    int otherOn;
    int flagWhenOn;
  } cases[] = {{1, 1}, {0, 0}};  // a second scheme switched off keeps "Start All Record"
  for (const auto& c : cases) {
    // This empties the scheme list left by the previous case, so each case starts with exactly two
    // schemes.
    FreeRecSchemeList();
    AddScheme("Night", c.otherOn);
    RecSchemeInfo* def = AddScheme("Default Strategy", 0);
    CreateManager();
    mgr_->ShowCfgPage(2);
    host_.calls.clear();

    mgr_->GetDefaultRecButton()->click();
    EXPECT_EQ(def->OnOff, 1);
    EXPECT_EQ(mgr_->GetDefaultRecButton()->text(), "Stop Record");
    EXPECT_EQ(host_.allRecording, c.flagWhenOn);
    EXPECT_EQ(mgr_->GetRecordDlg()->ShownScheme(), def);

    // Each click sends exactly one "SetAllRecording" call, so two clicks give the two calls
    // checked below.
    mgr_->GetDefaultRecButton()->click();  // twice: back to the first state
    EXPECT_EQ(def->OnOff, 0);
    EXPECT_EQ(mgr_->GetDefaultRecButton()->text(), "Start Record");
    EXPECT_EQ(host_.allRecording, 0);
    EXPECT_EQ(host_.calls,
              (std::vector<std::string>{"SetAllRecording " + std::to_string(c.flagWhenOn), "SetAllRecording 0"}));
  }
}

TEST_F(CfgManagerTest, TheRecordButtonStartsWithTheDefaultSchemesState) {
  AddScheme("Default Strategy", 1);
  CreateManager();
  // The caption reflects the default scheme's OnOff value at the moment of creation.
  EXPECT_EQ(mgr_->GetDefaultRecButton()->text(), "Stop Record");
  mgr_->SetRecordButtonCaption(0);  // the main window's record-all switch
  // Only the caption is checked here; the scheme itself is not.
  EXPECT_EQ(mgr_->GetDefaultRecButton()->text(), "Start Record");
}

TEST_F(CfgManagerTest, LeavingOrHidingThePagesStopsTheSearchAndHidesTheRemoteConfiguration) {
  CreateManager();
  DevInfo dev;  // a camera: its own web interface opens in the page
  CopyFixedText(dev.DevName, "gate");
  CopyFixedText(dev.IPAddr, "127.0.0.1");
  dev.DevType = 1;
  dev.PtzPort = 9;
  dev.nOnline = 1;
  CDlgRemoteConfig* page = mgr_->GetRemoteConfigDlg();
  mgr_->ShowCfgPage(3);
  page->ShowRemoteConfig(&dev);
  const int handle = page->RemoteConfigHandle();
  // A handle of -1 means no remote configuration instance was opened.
  ASSERT_NE(handle, -1);
  ASSERT_TRUE(remoteconfig::InstanceWindow(handle)->isVisible());
  mgr_->ShowCfgPage(4);
  // Switching to page 4 hides the instance's window but keeps the instance, since its window can
  // still be looked up.
  EXPECT_FALSE(remoteconfig::InstanceWindow(handle)->isVisible());

  mgr_->ShowCfgPage(3);
  page->ShowRemoteConfig(&dev);
  const int second = page->RemoteConfigHandle();
  // Opening the configuration of another device ends the previous instance, so its window can no
  // longer be found.
  EXPECT_EQ(remoteconfig::InstanceWindow(handle), nullptr);  // the next device ends the kept one
  mgr_->hide();                                              // a module switch
  EXPECT_FALSE(remoteconfig::InstanceWindow(second)->isVisible());
  EXPECT_TRUE(page->isHidden());
  // Showing the manager again brings back the remote configuration page, and g_nCfgPage keeps its
  // value of 3.
  mgr_->show();  // back on the remote configuration page
  EXPECT_TRUE(Shown(page));
  EXPECT_EQ(g_nCfgPage, 3);
}

TEST_F(CfgManagerTest, EnterAndEscapeDoNotCloseTheManager) {
  CreateManager();
  mgr_->ShowCfgPage(1);
  // The targets are the manager, its tool panel, the user tree and the user-name field, so both
  // keys are tried at every level.
  QWidget* targets[] = {mgr_.get(), mgr_->GetToolDlg(), mgr_->GetUserListDlg()->UserTree(),
                        mgr_->GetUserInfoDlg()->GetDlgItem(CSettingUserInfoDlg::IDC_USER_NAME)};
  for (QWidget* target : targets) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      // sendEvent delivers the key press before returning, so visibility can be checked right
      // away.
      QApplication::sendEvent(target, &press);
      EXPECT_TRUE(mgr_->isVisible());
      EXPECT_TRUE(target->isVisible());
    }
  }
}
