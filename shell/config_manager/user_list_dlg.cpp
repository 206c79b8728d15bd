/*
 * Builds the user page's side panel: a user tree above a role tree, both filled through the shared
 * CDevTree. OnInitDialog sets the item height, hides the headers, connects item clicks to
 * OnClickUserTree and OnClickRoleTree, and fills both trees. Only after that does m_bReady let
 * Layout split the panel. A click is sorted by the item's depth and handed to the host together
 * with the record stored in the item.
 */
#include "shell/config_manager/user_list_dlg.h"

#include <QTreeWidget>

#include "core/stores/user_info.h"
#include "settings/config_host.h"
#include "shell/device_tree/dev_tree.h"

namespace {

constexpr int kItemHeight = 20;

void SetItemHeight(QTreeWidget* tree, int height) {
  // Setting the item height through a style sheet replaces any style sheet the tree had before.
  tree->setStyleSheet(QString("QTreeView::item { height: %1px; }").arg(height));
}

bool IsRoot(const QTreeWidgetItem* item) { return item->parent() == nullptr; }
// True for the second level: a group under the user root, or a role under the role root.
bool ParentIsRoot(const QTreeWidgetItem* item) { return item->parent() != nullptr && IsRoot(item->parent()); }

}  // namespace

CUserListDlg::CUserListDlg(QWidget* parent) : CConfigPanel(IDD, parent, "Images\\DevlistBk.png") {}

QTreeWidget* CUserListDlg::UserTree() const { return qobject_cast<QTreeWidget*>(GetDlgItem(IDC_USER_TREE)); }

QTreeWidget* CUserListDlg::RoleTree() const { return qobject_cast<QTreeWidget*>(GetDlgItem(IDC_ROLE_TREE)); }

BOOL CUserListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (QTreeWidget* tree : {UserTree(), RoleTree()}) {
    if (tree == nullptr) continue;
    SetItemHeight(tree, kItemHeight);
    tree->setHeaderHidden(true);
  }
  if (QTreeWidget* tree = UserTree())
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnClickUserTree(item); });
  if (QTreeWidget* tree = RoleTree())
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnClickRoleTree(item); });
  CDevTree::GetInstance()->InitUserTree(UserTree());
  CDevTree::GetInstance()->InitRoleTree(RoleTree());
  // Layout returns early until this is set, so the trees are only placed once they exist and are
  // filled.
  m_bReady = 1;
  Layout();
  return TRUE;
}

void CUserListDlg::RefreshUserList() { CDevTree::GetInstance()->InitUserTree(UserTree()); }

void CUserListDlg::RefreshRoleList() { CDevTree::GetInstance()->InitRoleTree(RoleTree()); }

// Depth decides the meaning. The root clears both the user view and the group view; the second
// level is a group; a deeper leaf is a user. A deeper item with children, a null item, or a
// missing host does nothing.
void CUserListDlg::OnClickUserTree(QTreeWidgetItem* hit) {
  if (hit == nullptr || m_pHost == nullptr) return;
  if (IsRoot(hit)) {
    m_pHost->ShowUserInfo(nullptr);
    m_pHost->ShowGroupInfo(nullptr);
  } else if (ParentIsRoot(hit)) {  // a group, also one without users
    m_pHost->ShowGroupInfo(static_cast<GroupInfo*>(CDevTree::ItemData(hit)));
  } else if (hit->childCount() == 0) {  // a user
    m_pHost->ShowUserInfo(static_cast<UserInfo*>(CDevTree::ItemData(hit)));
  }
}

void CUserListDlg::OnClickRoleTree(QTreeWidgetItem* hit) {
  if (hit == nullptr || m_pHost == nullptr) return;
  // Only the root and the second level react; a deeper role item is ignored.
  if (IsRoot(hit)) m_pHost->ShowRoleInfo(nullptr);
  else if (ParentIsRoot(hit)) m_pHost->ShowRoleInfo(static_cast<RoleInfo*>(CDevTree::ItemData(hit)));
}

void CUserListDlg::Layout() {
  if (!m_bReady) return;
  const int w = width(), h = height();
  // Example: with h = 400, the user tree sits at y 1 with height 188, and the role tree at y 210
  // with height 188, leaving a 21 pixel gap between them.
  if (QTreeWidget* tree = UserTree()) tree->setGeometry(1, 1, w - 2, h / 2 - 12);
  if (QTreeWidget* tree = RoleTree()) tree->setGeometry(1, h / 2 + 10, w - 2, h / 2 - 12);
}

void CUserListDlg::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  Layout();
}
