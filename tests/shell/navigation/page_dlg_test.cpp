/*
 * Tests the navigation tab strip of CPageDlg against a FakePageHost that writes each call it gets
 * as a string into `calls`. The rights in g_nCurRights and the current module in g_nCurModule are
 * globals shared with the dialog, so the fixture sets them before each test and resets them
 * afterwards. Clicks are checked against every mask of rights. Right-clicks are checked to see
 * when the extension-monitor menu opens and what it offers. The tab captions' font is checked in
 * English and Chinese.
 */
#include "shell/navigation/page_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <memory>

#include "core/stores/user_info.h"
#include "platform/language/string_table.h"
#include "shell/device_tree/device_list_dlg.h"
#include "tests/shell/fake_hosts.h"
#include "ui/controls/image_file_button.h"

namespace {

using Calls = std::vector<std::string>;

// One tab's button id, the host call it should make, the right it needs and the refusal text shown
// without that right.
struct TabCase {
  int id;
  const char* module;  // the switch it calls
  int right;           // index in g_nCurRights
  const char* refusal;
};
// Tabs 1016 and 1017 both need right 6, so clearing that one right refuses both.
const TabCase kTabs[] = {
    {1012, "ShowVideoModule", 0, "Without monitor permission,please contact administrator!"},
    {1013, "ShowRecordModule", 2, "Without record management permission,please contact administrator!"},
    {1014, "ShowAlarmModule", 1, "Without alarm management permission,please contact administrator!"},
    {1015, "ShowConfigModule", 4, "Without config management permission,please contact administrator!"},
    {1016, "ShowTVWallModule", 6, "Without TV Wall management permission,please contact administrator!"},
    {1017, "ShowMapModule", 6, "Without Map management permission,please contact administrator!"},
};

class PageDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadLanguageLibrary("LangEn.dll");
    g_nCurModule = 0;
    SetRights(0x7F);
    // The page is built with English texts already loaded, because the refusal and menu texts
    // compared below are English.
    page = std::make_unique<CPageDlg>(&host);
    ASSERT_TRUE(page->Create(CPageDlg::IDD, nullptr));
    page->setGeometry(0, 0, 1040, 34);
    page->show();
  }
  void TearDown() override {
    page.reset();
    SetRights(0);
    g_nCurModule = 0;
    FreeLanguageLibrary();
  }
  static void SetRights(int mask) {
    // Bit r of the mask becomes right r. For example, 0x5 grants rights 0 and 2 and clears the
    // rest, and 0x3F clears only right 6.
    for (int r = 0; r < kRightCount; ++r) g_nCurRights[r] = (mask >> r) & 1;
  }
  // The id is taken to be a button; it is cast without a check.
  QAbstractButton* Tab(int id) { return static_cast<QAbstractButton*>(page->GetDlgItem(id)); }
  // Presses at (10, 10), which lies inside the tab.
  void RightClick(int id) { QTest::mousePress(Tab(id), Qt::RightButton, {}, QPoint(10, 10)); }

  FakePageHost host;
  std::unique_ptr<CPageDlg> page;
};

TEST_F(PageDlgTest, TabsAgainstEveryCombinationOfRights) {
  // Tries all 2^kRightCount masks, so each tab is clicked once with its right held and once
  // without it, together with every state of the other rights.
  for (int mask = 0; mask < (1 << kRightCount); ++mask) {
    SetRights(mask);
    for (const TabCase& tab : kTabs) {
      g_nCurModule = -1;  // no module is current: every allowed switch is called
      host.calls.clear();
      Tab(tab.id)->click();
      // Bit `tab.right` decides the outcome. With it set, the module switch is followed by a
      // caption redraw. Without it, the refusal is shown with 2 as its second argument.
      const Calls expected = (mask >> tab.right) & 1 ? Calls{tab.module, "RedrawCaptionBackground"}
                                                     : Calls{std::string("ShowResMsg(") + tab.refusal + ",2)"};
      ASSERT_EQ(host.calls, expected) << "tab " << tab.id << " rights " << mask;
    }
  }
}

TEST_F(PageDlgTest, ClickedTabBecomesTheChosenOneWithItsLooks) {
  // Tab 1 (id 1012, the video view) is chosen at the start.
  EXPECT_EQ(page->GetChosenTab(), 1);
  EXPECT_EQ(Tab(1012)->height(), 34);
  EXPECT_TRUE(Tab(1017)->isVisible());
  EXPECT_TRUE(page->GetDlgItem(1286)->isVisible());
  Tab(1014)->click();
  // Clicking 1014 calls ShowAlarmModule, which makes module 2 current and tab 3 the chosen one.
  EXPECT_EQ(g_nCurModule, 2);
  EXPECT_EQ(page->GetChosenTab(), 3);
  EXPECT_EQ(Tab(1014)->height(), 34);
  // The separator right of the chosen tab grows to 34 with it, and the tab left of it drops to 31.
  EXPECT_EQ(page->GetDlgItem(1283)->height(), 34);
  EXPECT_EQ(Tab(1012)->height(), 31);
  EXPECT_EQ(Tab(1014)->geometry().x(), 374);
}

TEST_F(PageDlgTest, RefusedTabKeepsTheChosenTab) {
  SetRights(0x3F);  // without the seventh right
  Tab(1017)->click();
  EXPECT_EQ(page->GetChosenTab(), 1);
  EXPECT_EQ(g_nCurModule, 0);
}

TEST_F(PageDlgTest, ModuleOnAnExtensionMonitorIsLeftAlone) {
  // Index 1 is the record module. Because it is on another monitor, the click makes no host call
  // and leaves the chosen tab and module as they were.
  host.moduleMonitor[1] = 2;  // record query on monitor 2
  Tab(1013)->click();
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(page->GetChosenTab(), 1);
  EXPECT_EQ(g_nCurModule, 0);
}

TEST_F(PageDlgTest, MapListButtonOfTheMainPanelOnlyInTheMapModule) {
  FakeDeviceListHost panelHost;
  CDeviceListDlg panel(&panelHost);
  ASSERT_TRUE(panel.Create(CDeviceListDlg::IDD, nullptr));
  // The panel lives on the stack and the fixture's host outlives it, so the pointer is cleared
  // before the test returns.
  host.panel = &panel;
  Tab(1017)->click();
  EXPECT_TRUE(panel.GetDlgItem(CDeviceListDlg::IDC_BTN_MAPLIST)->isEnabled());
  Tab(1016)->click();
  EXPECT_FALSE(panel.GetDlgItem(CDeviceListDlg::IDC_BTN_MAPLIST)->isEnabled());
  host.panel = nullptr;
}

TEST_F(PageDlgTest, MonitorMenuMovesTheTabsModule) {
  host.extScreens = 2;
  host.multiScreen = true;
  host.moduleMonitor[5] = 2;  // the e-map is on monitor 2
  RightClick(1017);
  QMenu* menu = page->GetMonitorMenu();
  ASSERT_TRUE(menu->isVisible());
  EXPECT_EQ(page->GetMenuTab(), Tab(1017));
  const QList<QAction*> items = menu->actions();
  // Three items exist although there are two extension monitors. Item 1 is checked because the
  // module is on monitor 2, and monitors are counted from 1.
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), "Move to expansion screen 1");
  EXPECT_EQ(items[2]->text(), "Move to expansion screen 3");
  EXPECT_FALSE(items[0]->isChecked());
  EXPECT_TRUE(items[1]->isChecked());
  EXPECT_EQ(items[2]->data().toInt(), CPageDlg::ID_MOVE_TO_SCREEN3);
  // Triggering the first item asks the host to move the module to monitor 1.
  items[0]->trigger();
  menu->hide();
  EXPECT_EQ(host.calls, Calls{"MoveModuleToScreen(1)"});
}

// The menu offers the extension monitors there are and no other: with one,
// "Move to expansion screen 2" would do nothing and say nothing.
TEST_F(PageDlgTest, MonitorMenuOffersOnlyTheExtensionMonitorsThereAre) {
  const QStringList all = {"Move to expansion screen 1", "Move to expansion screen 2", "Move to expansion screen 3"};
  host.multiScreen = true;
  // Ends on 1 after 3, so items shown for a larger count must be hidden again.
  for (int screens : {1, 2, 3, 1}) {
    host.extScreens = screens;
    RightClick(1015);
    QMenu* menu = page->GetMonitorMenu();
    ASSERT_TRUE(menu->isVisible()) << screens;
    QStringList offered;
    for (const QAction* item : menu->actions()) {
      if (item->isVisible()) offered << item->text();
    }
    EXPECT_EQ(offered, all.mid(0, screens)) << screens << " extension monitors";
    menu->hide();
  }
}

TEST_F(PageDlgTest, MonitorMenuOnlyWithMonitorsTheOptionTheRightAndAnotherModule) {
  struct Case {
    int extScreens;
    bool multiScreen;
    int tab;
    int rights;
    int curModule;
    bool opens;
  };
  // Only the first and last cases open the menu, and each of the other cases breaks a single one
  // of the conditions.
  const Case cases[] = {
      {1, true, 1013, 0x7F, 0, true},   {0, true, 1013, 0x7F, 0, false},  // no extension monitor
      {2, false, 1013, 0x7F, 0, false},                                   // multi-screen option off
      {2, true, 1012, 0x7F, 1, false},                                    // the video view tab has no menu
      {2, true, 1013, 0x7F, 1, false},                                    // its module is current
      {2, true, 1016, 0x3F, 0, false},                                    // without its right
      {2, true, 1015, 0x7F, 0, true},
  };
  for (const Case& c : cases) {
    host.extScreens = c.extScreens;
    host.multiScreen = c.multiScreen;
    SetRights(c.rights);
    g_nCurModule = c.curModule;
    RightClick(c.tab);
    EXPECT_EQ(page->GetMonitorMenu()->isVisible(), c.opens) << c.tab << " screens " << c.extScreens;
    // Hidden in every case so that the next case's isVisible reflects only its own right-click.
    page->GetMonitorMenu()->hide();
  }
  EXPECT_TRUE(host.calls.empty());  // a right click switches nothing
}

// In English "Config Management" is too long for 11 points between its
// tab's edges: every tab takes one smaller font, in which each caption keeps
// clear of its edges (and of the next tab's icon); the Chinese captions keep
// 11 points.
TEST_F(PageDlgTest, TheTabsShareOneCaptionFontThatKeepsClearOfTheirEdges) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Chinese");
    if (!english) {
      // The page is destroyed before the language is swapped and then built again, so it is
      // created with the Chinese texts.
      page.reset();
      FreeLanguageLibrary();
      ASSERT_TRUE(LoadLanguageLibrary("LangSC.dll"));
      page = std::make_unique<CPageDlg>(&host);
      ASSERT_TRUE(page->Create(CPageDlg::IDD, nullptr));
      page->setGeometry(0, 0, 1040, 34);
      page->show();
    }
    const auto* first = dynamic_cast<CImageFileButton*>(page->GetDlgItem(1012));
    ASSERT_NE(first, nullptr);
    for (const TabCase& tab : kTabs) {
      const auto* button = dynamic_cast<CImageFileButton*>(page->GetDlgItem(tab.id));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->CaptionFont(), first->CaptionFont()) << tab.id;
      EXPECT_LE(button->ContentWidth(), button->width()) << tab.id;  // the margins included
    }
    if (english) EXPECT_LT(first->CaptionFont().pointSizeF(), 11);
    else EXPECT_EQ(first->CaptionFont().pointSizeF(), 11);
  }
}

// Neither key closes the page or reaches the host.
TEST_F(PageDlgTest, EnterAndEscapeAreSwallowed) {
  QTest::keyClick(page.get(), Qt::Key_Escape);
  QTest::keyClick(page.get(), Qt::Key_Return);
  EXPECT_TRUE(page->isVisible());
  EXPECT_TRUE(host.calls.empty());
}

}  // namespace
