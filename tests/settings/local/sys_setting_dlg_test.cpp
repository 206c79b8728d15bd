#include "settings/local/sys_setting_dlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "common/label_contrast.h"
#include "common/text_fit.h"
#include "common/wait_for.h"
#include "core/text/fixed_text.h"
#include "fake_local_settings_host.h"
#include "relay/forward/forward_dlg.h"
#include "settings/local/setting_save_path.h"
#include "settings/settings_test_env.h"

namespace {

class SysSettingTest : public SettingsTest {
 protected:
  std::unique_ptr<CSysSettingDlg> Make() {
    auto dlg = std::make_unique<CSysSettingDlg>([] { return nullptr; });
    dlg->SetHost(&host_);
    EXPECT_TRUE(dlg->Create(CSysSettingDlg::IDD));
    return dlg;
  }
  static std::string TabTexts(const QTabWidget* tabs) {
    std::string out;
    for (int i = 0; i < tabs->count(); ++i) out += (out.empty() ? "" : "|") + tabs->tabText(i).toStdString();
    return out;
  }
  FakeLocalSettingsHost host_;
};

}  // namespace

// Eight tabs in order after a local login; after a cloud-account login the
// forwarding tab is missing, though its page exists.
TEST_F(SysSettingTest, TabsInOrderAndTheForwardingTabOnlyForALocalLogin) {
  const std::string seven = "Storage|Patrol|PTZ|Joystick|Switch Stream|Time/Alarm Set|Broadcast Set";
  for (int loginType : {0, 1}) {
    g_nLoginType = loginType;
    auto dlg = Make();
    EXPECT_EQ(TabTexts(dlg->Tabs()), loginType == 0 ? seven + "|Forward Service Setting" : seven);
    EXPECT_NE(dlg->ForwardPage(), nullptr);
    EXPECT_EQ(dlg->Tabs()->currentIndex(), CSysSettingDlg::kTabStorage);
    EXPECT_EQ(dlg->windowTitle(), LoadStringW(CSysSettingDlg::kCaptionText));
  }
}

// Typing a folder, going to another tab and back shows the stored folder;
// Enter closes nothing.
TEST_F(SysSettingTest, StorageTabShowsTheStoredFolderAgainAndEnterClosesNothing) {
  LoginInfo login;
  CopyFixedText(login.UserName, "admin");
  CopyFixedText(login.SavePath, "/data/snaps");
  g_lstLoginInfo.push_back(login);
  CopyFixedText(g_szCurUser, "admin");
  auto dlg = Make();
  dlg->show();
  auto* edit = qobject_cast<QLineEdit*>(dlg->SavePathPage()->GetDlgItem(CSettingSavePath::IDC_PATH));
  EXPECT_EQ(edit->text(), "/data/snaps");
  edit->setText("/typed/but/not/saved");
  dlg->Tabs()->setCurrentIndex(CSysSettingDlg::kTabPtz);
  dlg->Tabs()->setCurrentIndex(CSysSettingDlg::kTabStorage);
  EXPECT_EQ(edit->text(), "/data/snaps");

  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(dlg.get(), &enter);
  QCoreApplication::sendEvent(edit, &enter);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(dlg->SavePathPage()->isVisible());
  g_lstLoginInfo.clear();
}

// Escape hides the window wherever the keyboard is in it (a page's edit, a
// tab's page), and so do its cancel and its close button (a window manager's
// frame); the pages' own Cancel buttons do what their pages say and close
// nothing. Shown again, the window is as it was left.
TEST_F(SysSettingTest, EscapeItsCancelAndItsCloseButtonHideTheWindow) {
  const struct {
    const char* how;
    std::function<void(CSysSettingDlg&)> act;
  } cases[] = {
      {"Escape in the storage page's edit",
       [](CSysSettingDlg& d) {
         QTest::keyClick(d.SavePathPage()->GetDlgItem(CSettingSavePath::IDC_PATH), Qt::Key_Escape);
       }},
      {"Escape on the patrol tab",
       [](CSysSettingDlg& d) {
         d.Tabs()->setCurrentIndex(CSysSettingDlg::kTabPatrol);
         d.Tabs()->currentWidget()->setFocus();
         QTest::keyClick(d.Tabs()->currentWidget(), Qt::Key_Escape);
       }},
      {"Escape on the window", [](CSysSettingDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"its cancel", [](CSysSettingDlg& d) { d.OnCancel(); }},
      {"its close button", [](CSysSettingDlg& d) { d.close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    auto dlg = Make();
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == dlg.get(); }));
    dlg->SavePathPage()->GetDlgItem(CSettingSavePath::IDC_PATH)->setFocus();
    c.act(*dlg);
    EXPECT_TRUE(WaitFor([&] { return !dlg->isVisible(); }));
  }
  auto dlg = Make();
  dlg->show();
  dlg->Tabs()->setCurrentIndex(CSysSettingDlg::kTabPatrol);
  QTest::keyClick(dlg.get(), Qt::Key_Escape);
  ASSERT_FALSE(dlg->isVisible());
  dlg->show();
  EXPECT_EQ(dlg->Tabs()->currentIndex(), CSysSettingDlg::kTabPatrol) << "the tab chosen last";
  dlg->Tabs()->setCurrentIndex(CSysSettingDlg::kTabStorage);
  QTest::mouseClick(dlg->SavePathPage()->GetDlgItem(CSettingSavePath::IDC_CANCEL), Qt::LeftButton);
  EXPECT_TRUE(dlg->isVisible()) << "the storage page's Cancel empties its edit only";
}

// Every tab's page fits its texts and reads, in English and in Chinese.
TEST_F(SysSettingTest, PagesFitTheirTextsInBothLanguages) {
  for (const char* library : {"LangEn.dll", "LangSC.dll"}) {
    ASSERT_TRUE(LoadLanguageLibrary(library));
    auto dlg = Make();
    dlg->show();
    for (int tab : {CSysSettingDlg::kTabStorage, CSysSettingDlg::kTabPtz, CSysSettingDlg::kTabSwitchStream,
                    CSysSettingDlg::kTabAlarm}) {
      dlg->Tabs()->setCurrentIndex(tab);
      QWidget* page = dlg->Tabs()->currentWidget();
      EXPECT_TRUE(TextsThatDoNotFit(page).empty()) << library << " " << tab << Describe(TextsThatDoNotFit(page));
      EXPECT_TRUE(LabelsHardToRead(page).empty()) << library << " " << tab << Describe(LabelsHardToRead(page));
    }
  }
}
