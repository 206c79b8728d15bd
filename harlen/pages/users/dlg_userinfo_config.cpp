/*
 * Shows the users held in g_UserCfg in one list and the NVR's online users in another, and lets
 * the operator change the record through buttons. Rights, delete and modify work on the selected
 * row, found by SelectedRow. Each of them first asks MayActOn, with the selected name and the
 * logged-in user's name. Add and modify both open the add dialog, and delete asks for confirmation
 * first. FillFromConfig rebuilds the users list from the record after each change. OnInitDialog
 * must run first, because it finds both lists and wires the buttons; every later method returns
 * early when a list was not found.
 */
#include "harlen/pages/users/dlg_userinfo_config.h"

#include <QTreeWidget>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/harlen_prompt.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/main/dlg_main.h"
#include "harlen/link/protocol/nvr_link.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/link/xml/field_text.h"
#include "harlen/link/xml/text_codec.h"
#include "harlen/pages/common/page_text.h"
#include "harlen/pages/users/dlg_user_add.h"
#include "harlen/pages/users/dlg_user_right.h"
#include "harlen/pages/users/user_rules.h"

namespace {

QString Dotted(uint32_t address) { return QString::fromStdString(IpToString(address)); }

// Types 0 and 1 take the string at IDS_USER_ADMIN and the id after it. Any other type shows as its
// number, so type 5 shows "5".
QString UserType(uint32_t type) {
  return type <= 1 ? harlenres::LoadString(IDS_USER_ADMIN + type) : QString::number(type);
}

}  // namespace

BOOL CDlgUserinfoConfig::OnInitDialog() {
  CRgbPage::OnInitDialog();
  // The users list takes the first three titles. The online list reuses the first (name) and takes
  // the rest from the fourth title on.
  const QStringList titles = LoadStrings(IDS_USER_COL_NAME, IDS_USER_COL_IP);
  m_pUsers = DlgItem<QTreeWidget>(this, IDC_LIST_USERS);
  if (m_pUsers != nullptr) SetUpReportList(m_pUsers, titles.mid(0, 3), {120, 110, 130});
  m_pOnline = DlgItem<QTreeWidget>(this, IDC_LIST_ONLINE);
  if (m_pOnline != nullptr)
    SetUpReportList(m_pOnline, QStringList{titles.value(0)} + titles.mid(3), {120, 100, 160, 130});
  OnClicked(IDC_BTN_RIGHTS, [this] { OnRights(); });
  OnClicked(IDC_BTN_DELETE, [this] { OnDelete(); });
  OnClicked(IDC_BTN_ADD, [this] { OnAdd(); });
  OnClicked(IDC_BTN_MODIFY, [this] { OnModify(); });
  // Refresh needs no selection and only sends the status query; the online list is not touched
  // here.
  OnClicked(IDC_BTN_REFRESH, [] {
    if (g_pDlgMain != nullptr && g_pDlgMain->GetLink() != nullptr)
      g_pDlgMain->GetLink()->QueryStatus(NVRMC_STATUS_ONLINEUSER);
  });
  // The users of the NVR (the online users are a status of their own).
  m_notRead.BindSection(NVR_SECTION_USERCFG,
                        {IDC_LIST_USERS, IDC_BTN_RIGHTS, IDC_BTN_DELETE, IDC_BTN_ADD, IDC_BTN_MODIFY});
  return TRUE;
}

void CDlgUserinfoConfig::FillFromConfig() {
  if (m_pUsers == nullptr) return;
  m_pUsers->clear();
  // The count is clamped so that a count larger than the array never indexes past users.
  const uint32_t count = std::min<uint32_t>(g_UserCfg.count, kNvrUsers);
  for (uint32_t i = 0; i < count; ++i) {
    const NvrUser& user = g_UserCfg.users[i];
    // The row is parented to the list, which owns it; the clear() above deleted the previous rows.
    auto* row = new QTreeWidgetItem(m_pUsers);
    // A field not read is an empty cell that says so.
    const auto cell = [row](int column, const QString& text, bool unread) {
      row->setText(column, unread ? QString() : text);
      if (unread) row->setToolTip(column, harlenres::LoadString(IDS_NOT_READ));
    };
    cell(0, FieldQText(user.username), IsUnread(g_UserCfg, user.username));
    cell(1, UserType(user.priority), IsUnread(g_UserCfg, user.priority));
    cell(2, Dotted(user.iplimit), IsUnread(g_UserCfg, user.iplimit));
  }
}

void CDlgUserinfoConfig::FillOnlineUsers(const OnlineUsers& users) {
  if (m_pOnline == nullptr) return;
  m_pOnline->clear();
  const uint32_t count = std::min<uint32_t>(users.count, kNvrUsers);
  for (uint32_t i = 0; i < count; ++i) {
    const OnlineUser& user = users.users[i];
    auto* row = new QTreeWidgetItem(m_pOnline);
    row->setText(0, FieldQText(user.name));
    // Mode 0 shows as local; every other value shows as remote.
    row->setText(1, harlenres::LoadString(user.mode == 0 ? IDS_LOCAL : IDS_REMOTE));
    row->setText(2, LoginTimeText(user.time));
    row->setText(3, Dotted(user.ip));
  }
}

// Returns the selected row, or -1. A current item that is not selected counts as no selection. A
// row at or past the clamped count is refused, so callers may index g_UserCfg.users with the
// result directly.
int CDlgUserinfoConfig::SelectedRow() const {
  if (m_pUsers == nullptr) return -1;
  QTreeWidgetItem* item = m_pUsers->currentItem();
  if (item == nullptr || !item->isSelected()) return -1;
  const int row = m_pUsers->indexOfTopLevelItem(item);
  return row < static_cast<int>(std::min<uint32_t>(g_UserCfg.count, kNvrUsers)) ? row : -1;
}

void CDlgUserinfoConfig::OnRights() {
  const int row = SelectedRow();
  // Acting on one's own account is refused without a message.
  if (row < 0 || !MayActOn(UserAction::kRights, FieldText(g_UserCfg.users[row].username), FieldText(g_szLoginUser))) {
    return;
  }
  CDlgUserRight dlg(this);
  // The rights dialog edits the entry in place and gets the record so it can tell unread rights.
  // No refill follows, since the list shows no rights.
  dlg.SetUser(&g_UserCfg.users[row], &g_UserCfg);
  dlg.DoModal();
}

void CDlgUserinfoConfig::OnDelete() {
  const int row = SelectedRow();
  if (row < 0 || !MayActOn(UserAction::kDelete, FieldText(g_UserCfg.users[row].username), FieldText(g_szLoginUser))) {
    return;
  }
  if (!HarlenAskYesNo(this, IDS_MSG_USER_DELETE, IDS_CAPTION_CONFIG)) return;
  // The list is refilled only when DeleteUser actually removed the row.
  if (DeleteUser(g_UserCfg, row)) FillFromConfig();
}

void CDlgUserinfoConfig::OnAdd() {
  CDlgUserAdd dlg(this);
  dlg.SetUsers(&g_UserCfg);
  // The add dialog gets the whole record to append to; the list is refilled only on OK.
  if (dlg.DoModal() == IDOK) FillFromConfig();
}

void CDlgUserinfoConfig::OnModify() {
  const int row = SelectedRow();
  if (row < 0 || !MayActOn(UserAction::kModify, FieldText(g_UserCfg.users[row].username), FieldText(g_szLoginUser))) {
    return;
  }
  CDlgUserAdd dlg(this);
  // This is the same dialog as for adding, here also given the selected row.
  dlg.SetUsers(&g_UserCfg, row);
  if (dlg.DoModal() == IDOK) FillFromConfig();
}
