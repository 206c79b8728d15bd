// The configuration manager's record-scheme page with the main window: the
// scheme list on the left lists every scheme when the page is shown, follows
// Add, Modify and Delete, and is there again after another page was shown; a
// scheme clicked in it is shown by the page.
#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "core/stores/rec_scheme.h"
#include "core/text/fixed_text.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"
#include "settings/record/setting_record_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/main_window/vistarel_dlg.h"
#include "tests/shell/dev_records.h"
#include "tests/shell/main_window_fixture.h"

namespace {

RecSchemeInfo* AllDay(const char* name) {
  return NewScheme(name, 0, TimeOfDay::FromHms(0, 0, 0), TimeOfDay::FromHms(23, 59, 59));
}

class RecSchemeListTest : public MainWindowTest {
 protected:
  // The texts of the scheme items under the tree's root, each with its channels.
  std::vector<std::string> Listed() {
    std::vector<std::string> texts;
    QTreeWidget* tree = Panel()->GetTree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (root == nullptr || root->text(0) != "Record strategy") return {"(not the scheme list)"};
    for (int i = 0; i < root->childCount(); ++i) {
      std::string text = root->child(i)->text(0).toStdString();
      for (int k = 0; k < root->child(i)->childCount(); ++k)
        text += " " + root->child(i)->child(k)->text(0).toStdString();
      texts.push_back(text);
    }
    return texts;
  }
  CDeviceListDlg* Panel() { return dlg_->m_pCfgDevListDlg; }
  CSettingRecordDlg* Page() { return dlg_->m_pCfgManagerDlg->GetRecordDlg(); }
  void Click(const std::string& text) {
    QTreeWidget* tree = Panel()->GetTree();
    const auto found = tree->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << text;
    tree->scrollToItem(found.front());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.front()).center());
  }
  void Name(const char* name) {
    SetWindowTextW(Page()->GetDlgItem(CSettingRecordDlg::IDC_SCHEME_NAME), codepage::ToQString(name));
  }
};

TEST_F(RecSchemeListTest, TheSchemeListFollowsAddModifyDeleteAndAReturnToThePage) {
  ASSERT_TRUE(UseEnglishTexts());
  g_lstDevInfo = {Dev("C1", "Cam1", kDevTypeIpc, "", 1)};
  RecSchemeInfo* standard = AllDay("Default Strategy");
  standard->lstDev.push_back(g_lstDevInfo.front());
  g_lstRecSchemeInfo = {standard, AllDay("Night")};
  CVistarelDlg& dlg = Open();
  dlg.ShowCfgPage(2);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Default Strategy Cam1", "Night"}));

  Click("Night");
  EXPECT_EQ(Page()->ShownScheme(), g_lstRecSchemeInfo.back());
  Name("Evening");
  Page()->OnCommand(CSettingRecordDlg::IDC_BTN_ADD);
  ASSERT_EQ(g_lstRecSchemeInfo.size(), 3u);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Default Strategy Cam1", "Night", "Evening"}));

  Name("Dusk");
  Page()->OnCommand(CSettingRecordDlg::IDC_BTN_MODIFY);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Default Strategy Cam1", "Night", "Dusk"}));

  Click("Night");
  Page()->OnCommand(CSettingRecordDlg::IDC_BTN_DEL);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Default Strategy Cam1", "Dusk"}));

  // Another page, then this one again: the list is back and can be chosen from.
  dlg.ShowCfgPage(0);
  EXPECT_EQ(Listed(), std::vector<std::string>{"(not the scheme list)"});
  dlg.ShowCfgPage(2);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Default Strategy Cam1", "Dusk"}));
  Click("Dusk");
  EXPECT_EQ(FixedText(Page()->ShownScheme()->SchemeName), "Dusk");
}

}  // namespace
