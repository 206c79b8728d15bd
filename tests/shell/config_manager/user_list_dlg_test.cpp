/*
 * Tests the user list panel of the configuration manager. The fixture installs a user-info fixture
 * file, loads it, and creates the dialog under a 300x600 parent, with a fake host that records
 * what the panel hands on. The tests check four things: the texts of the user and role trees, item
 * data pointing into g_lstUserInfo and g_lstRoleInfo, the calls a click passes to the host, and
 * refilling after the lists shrink. The last test checks the trees' geometry and that Enter and
 * Escape leave the panel open. Events go straight to widgets through QApplication::sendEvent,
 * which delivers them synchronously.
 */
#include "shell/config_manager/user_list_dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "core/stores/user_info_store.h"
#include "settings/fake_config_host.h"
#include "settings/settings_test_env.h"
#include "shell/device_tree/dev_tree.h"
#include "tests/shell/tree_texts.h"

namespace {

// Matches exact text at any depth and returns the first hit, or null, so the tests depend on each
// item text being unique in its tree.
QTreeWidgetItem* Find(QTreeWidget* tree, const char* text) {
  const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return items.isEmpty() ? nullptr : items.front();
}

// Sends a press and then a release at the same point in the widget's coordinates. The release
// reports no buttons held, as Qt expects once the left button is up.
void Click(QWidget* widget, QPoint pos) {
  const QPointF global = widget->mapToGlobal(QPointF(pos));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// Only a key press is sent, with no matching release.
void PressKey(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

class UserListTest : public SettingsTest {
 protected:
  // Sizes are chosen for the last test: a 220-wide dialog gives trees 218 wide, one pixel in from
  // each side.
  void SetUp() override {
    SettingsTest::SetUp();
    InstallFixture("user_info.xml", "UserInfo.xml");
    ASSERT_EQ(LoadUserInfo(), 0);
    parent_.resize(300, 600);
    dlg_.SetHost(&host_);
    ASSERT_TRUE(dlg_.Create(CUserListDlg::IDD, &parent_));
    dlg_.resize(220, 601);
    dlg_.show();
    parent_.show();
  }

  // Members are destroyed in reverse order, so dlg_ goes before host_ and parent_, and neither is
  // gone while the dialog still refers to it.
  QWidget parent_;
  FakeConfigHost host_;
  CUserListDlg dlg_;
};

}  // namespace

TEST_F(UserListTest, ShowsGroupsWithTheirUsersAndTheRoles) {
  ASSERT_EQ(dlg_.UserTree()->topLevelItemCount(), 1);
  EXPECT_EQ(TreeTexts(dlg_.UserTree()->topLevelItem(0), false),
            "User List[default[admin] duty[op1 op2] night visitors[guest]]");
  EXPECT_EQ(TreeTexts(dlg_.RoleTree()->topLevelItem(0), false), "Role List[default operator viewer]");
  // std::next(begin, 2) is the third user in list order (admin, op1, op2), matching the tree
  // order.
  EXPECT_EQ(CDevTree::ItemData(Find(dlg_.UserTree(), "op2")), &*std::next(g_lstUserInfo.begin(), 2));
  EXPECT_EQ(CDevTree::ItemData(Find(dlg_.RoleTree(), "viewer")), &g_lstRoleInfo.back());
}

TEST_F(UserListTest, ClicksHandTheUserGroupOrRoleToTheMainWindow) {
  // Clicking a root hands "none" to the host; the user root resets both the user and the group.
  const struct {
    bool roleTree;
    const char* item;
    std::vector<std::string> calls;
  } cases[] = {
      {false, "User List", {"ShowUserInfo none", "ShowGroupInfo none"}},
      {false, "duty", {"ShowGroupInfo"}},
      {false, "night", {"ShowGroupInfo"}},  // a group without users is a leaf, still a group
      {false, "op1", {"ShowUserInfo"}},
      {true, "Role List", {"ShowRoleInfo none"}},
      {true, "operator", {"ShowRoleInfo"}},
  };
  for (const auto& c : cases) {
    host_.calls.clear();
    QTreeWidget* tree = c.roleTree ? dlg_.RoleTree() : dlg_.UserTree();
    QTreeWidgetItem* item = Find(tree, c.item);
    ASSERT_NE(item, nullptr) << c.item;
    const QRect rect = tree->visualItemRect(item);
    // An invalid rect means the item is not laid out, so the click would miss it.
    ASSERT_TRUE(rect.isValid()) << c.item;
    Click(tree->viewport(), rect.center());
    EXPECT_EQ(host_.calls, c.calls) << c.item;
  }
  // The host keeps the last object handed to it: night was clicked after duty, op1 was the only
  // user, and operator the only role.
  EXPECT_STREQ(host_.group->GroupName, "night");
  EXPECT_STREQ(host_.user->UserName, "op1");
  EXPECT_STREQ(host_.role->RoleName, "operator");
}

TEST_F(UserListTest, RefillsATreeWhenAsked) {
  // guest is the last user loaded, so pop_back empties visitors, which then shows without
  // brackets.
  g_lstUserInfo.pop_back();  // "guest" removed by the user page
  dlg_.RefreshUserList();
  EXPECT_EQ(TreeTexts(dlg_.UserTree()->topLevelItem(0), false),
            "User List[default[admin] duty[op1 op2] night visitors]");
  g_lstRoleInfo.pop_back();
  dlg_.RefreshRoleList();
  EXPECT_EQ(TreeTexts(dlg_.RoleTree()->topLevelItem(0), false), "Role List[default operator]");
}

TEST_F(UserListTest, TreesShareTheHeightAndEnterOrEscapeDoNotCloseThePanel) {
  // Both trees get the same 288-pixel height, the user tree at the top and the role tree below it
  // at y 310.
  EXPECT_EQ(dlg_.UserTree()->geometry(), QRect(1, 1, 218, 300 - 12));
  EXPECT_EQ(dlg_.RoleTree()->geometry(), QRect(1, 310, 218, 300 - 12));
  // Return and Escape would close an ordinary dialog, so visibility is checked after each.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    PressKey(dlg_.UserTree(), key);
    EXPECT_TRUE(dlg_.isVisible());
  }
}
