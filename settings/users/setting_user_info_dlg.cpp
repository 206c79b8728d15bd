/*
 * Users page of the configuration manager: its buttons read the group, user and role fields as GBK
 * text, pass them to the account-editing and removal functions, and then refill combos, refresh
 * the host's trees and write the user file. The page keeps copies of the user, group and role last
 * shown; the Modify buttons hand these to the editors, which find the live record by the copy's
 * old name, and Conclude replaces the copy with the stored record after each success. OnInitDialog
 * must run before the layout in resizeEvent takes effect, and it creates the message dialog every
 * message goes through.
 */
#include "settings/users/setting_user_info_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

#include "core/config_files/config_xml.h"
#include "core/config_files/save_failure.h"
#include "core/login/login_logic.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/user_info_store.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "platform/dialogs/question_box.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"
#include "settings/config_host.h"
#include "settings/users/account_edit.h"
#include "settings/users/user_list_edit.h"
#include "settings/users/user_page_layout.h"

namespace {

// Messages of the removals, by outcome.
struct RemovalTexts {
  // String ids of the messages for an empty name, a protected record, a record not found and a
  // completed removal.
  UINT empty, fixed, notFound, done;
};
constexpr RemovalTexts kUserTexts{694, 695, 697, 696};
constexpr RemovalTexts kGroupTexts{680, 719, 683, 682};
constexpr RemovalTexts kRoleTexts{707, 716, 710, 709};
// The same message serves every kind of removal blocked by the administrator account.
constexpr UINT kAdminHeldText = 695;
constexpr UINT kCaptionSaved = 723;

// Maps a removal outcome to its message; being the logged-in user and holding the logged-in user
// share one message, and any value outside the switch falls back to the not-found text.
UINT RemovalText(AccountRemoval result, const RemovalTexts& texts) {
  switch (result) {
    case AccountRemoval::kRemoved: return texts.done;
    case AccountRemoval::kEmptyName: return texts.empty;
    case AccountRemoval::kProtected: return texts.fixed;
    case AccountRemoval::kHoldsAdmin: return kAdminHeldText;
    case AccountRemoval::kLoggedIn:
    case AccountRemoval::kHoldsLoggedIn: return kMsgLoggedInUserHeld;
    case AccountRemoval::kNotFound: return texts.notFound;
  }
  return texts.notFound;
}

// Control texts by string id.
constexpr std::pair<int, UINT> kTexts[] = {
    {CSettingUserInfoDlg::IDC_GROUP_FRAME, 650},      {CSettingUserInfoDlg::IDC_GROUP_NAME_LABEL, 651},
    {CSettingUserInfoDlg::IDC_GROUP_ROLE_LABEL, 652}, {CSettingUserInfoDlg::IDC_BTN_MODIFY_GROUP, 653},
    {CSettingUserInfoDlg::IDC_BTN_DEL_GROUP, 654},    {CSettingUserInfoDlg::IDC_BTN_ADD_GROUP, 655},
    {CSettingUserInfoDlg::IDC_USER_FRAME, 656},       {CSettingUserInfoDlg::IDC_USER_NAME_LABEL, 657},
    {CSettingUserInfoDlg::IDC_USER_GROUP_LABEL, 658}, {CSettingUserInfoDlg::IDC_PASSWORD_LABEL, 659},
    {CSettingUserInfoDlg::IDC_PASSWORD2_LABEL, 660},  {CSettingUserInfoDlg::IDC_BTN_MODIFY_USER, 661},
    {CSettingUserInfoDlg::IDC_BTN_DEL_USER, 662},     {CSettingUserInfoDlg::IDC_BTN_ADD_USER, 663},
    {CSettingUserInfoDlg::IDC_ROLE_FRAME, 664},       {CSettingUserInfoDlg::IDC_ROLE_NAME_LABEL, 665},
    {CSettingUserInfoDlg::IDC_RIGHTS_LABEL, 666},     {CSettingUserInfoDlg::IDC_RIGHT_PLAY, 667},
    {CSettingUserInfoDlg::IDC_RIGHT_RECORD, 668},     {CSettingUserInfoDlg::IDC_RIGHT_ALARM, 669},
    {CSettingUserInfoDlg::IDC_RIGHT_PTZ, 670},        {CSettingUserInfoDlg::IDC_RIGHT_CONFIG, 671},
    {CSettingUserInfoDlg::IDC_RIGHT_ADVANCED, 672},   {CSettingUserInfoDlg::IDC_BTN_MODIFY_ROLE, 673},
    {CSettingUserInfoDlg::IDC_BTN_DEL_ROLE, 674},     {CSettingUserInfoDlg::IDC_BTN_ADD_ROLE, 675},
    {CSettingUserInfoDlg::IDC_CAPTION_FRAME, 720},    {CSettingUserInfoDlg::IDC_CAPTION_LABEL, 721},
    {CSettingUserInfoDlg::IDC_BTN_SAVE_CAPTION, 722},
};

// What each edit takes: the record fields hold 255 bytes of a name and 99 of
// a password; a text that is longer in GBK bytes is refused when used.
constexpr std::pair<int, int> kEditLimits[] = {
    {CSettingUserInfoDlg::IDC_GROUP_NAME, 255}, {CSettingUserInfoDlg::IDC_USER_NAME, 255},
    {CSettingUserInfoDlg::IDC_PASSWORD, 99},    {CSettingUserInfoDlg::IDC_PASSWORD2, 99},
    {CSettingUserInfoDlg::IDC_ROLE_NAME, 255},
};

// A nonzero value checks the box; a missing control or one that is not a check box is left alone.
void SetCheck(QWidget* box, int value) {
  if (auto* check = qobject_cast<QCheckBox*>(box)) check->setChecked(value != 0);
}

// Returns 1 or 0, matching the int fields of RoleRights; a missing control reads as unchecked.
int IsChecked(QWidget* box) {
  auto* check = qobject_cast<QCheckBox*>(box);
  return check != nullptr && check->isChecked() ? 1 : 0;
}

// Exact, case-sensitive match on the converted text; when nothing matches, the current selection
// stays as it was.
void SelectText(QWidget* combo, const char* text) {
  if (auto* box = qobject_cast<QComboBox*>(combo)) {
    const int index = box->findText(codepage::ToQString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) box->setCurrentIndex(index);
  }
}

void SelectFirst(QWidget* combo) {
  if (auto* box = qobject_cast<QComboBox*>(combo); box && box->count() > 0) box->setCurrentIndex(0);
}

}  // namespace

// The confirmation the group and role removals ask before they act; only Ok returns true, and
// Cancel is the default button.
CSettingUserInfoDlg::CSettingUserInfoDlg(QWidget* parent) : CConfigPanel(IDD, parent) {
  m_confirm = [this](const QString& text) {
    return AskQuestion(this, QMessageBox::Warning, "Vemo", text, QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Cancel) == QMessageBox::Ok;
  };
}

BOOL CSettingUserInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Created before any handler is connected, since ShowMsg uses it without a check.
  m_pMsgDlg = new CResMsgDlg(this);
  FillRoleCombo();
  FillGroupCombo();
  SetTexts();
  // Qt counts characters here while the records count GBK bytes, so these limits only bound
  // typing.
  for (const auto& [id, limit] : kEditLimits) {
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) edit->setMaxLength(limit);
  }
  SetWindowTextW(GetDlgItem(IDC_CAPTION), codepage::ToQString(g_strDispInfo));
  const std::pair<int, void (CSettingUserInfoDlg::*)()> handlers[] = {
      {IDC_BTN_ADD_GROUP, &CSettingUserInfoDlg::OnBnClickedBtnAddGroup},
      {IDC_BTN_DEL_GROUP, &CSettingUserInfoDlg::OnBnClickedBtnDelGroup},
      {IDC_BTN_MODIFY_GROUP, &CSettingUserInfoDlg::OnBnClickedBtnModifyGroup},
      {IDC_BTN_ADD_USER, &CSettingUserInfoDlg::OnBnClickedBtnAddUser},
      {IDC_BTN_DEL_USER, &CSettingUserInfoDlg::OnBnClickedBtnDelUser},
      {IDC_BTN_MODIFY_USER, &CSettingUserInfoDlg::OnBnClickedBtnModifyUser},
      {IDC_BTN_ADD_ROLE, &CSettingUserInfoDlg::OnBnClickedBtnAddRole},
      {IDC_BTN_DEL_ROLE, &CSettingUserInfoDlg::OnBnClickedBtnDelRole},
      {IDC_BTN_MODIFY_ROLE, &CSettingUserInfoDlg::OnBnClickedBtnModifyRole},
      {IDC_BTN_SAVE_CAPTION, &CSettingUserInfoDlg::OnBnClickedBtnSaveDispInfo},
  };
  // Each lambda captures its own member-function pointer by value, so every button calls its own
  // handler.
  for (const auto& [id, handler] : handlers) OnClicked(id, [this, h = handler] { (this->*h)(); });
  // Set last, so resizes during setup skip the layout and the first resize after it places every
  // control.
  m_bInited = true;
  return TRUE;
}

void CSettingUserInfoDlg::SetTexts() {
  for (const auto& [id, text] : kTexts) SetWindowTextW(GetDlgItem(id), LoadStringW(text));
}

// UserPageLayout gives each control id its rectangle for the page's current size; ids without a
// control are skipped.
void CSettingUserInfoDlg::resizeEvent(QResizeEvent* event) {
  CConfigPanel::resizeEvent(event);
  if (!m_bInited) return;
  for (const auto& [id, rect] : UserPageLayout(rect())) {
    if (QWidget* control = GetDlgItem(id)) control->setGeometry(rect);
  }
}

// Rebuilt from the global group list, so a selection made before the refill is lost; the first
// group is selected, or none when the list is empty.
void CSettingUserInfoDlg::FillGroupCombo() {
  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_USER_GROUP))) {
    combo->clear();
    for (const GroupInfo& group : g_lstGroupInfo) combo->addItem(codepage::ToQString(group.GroupName));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
  }
}

void CSettingUserInfoDlg::FillRoleCombo() {
  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_GROUP_ROLE))) {
    combo->clear();
    for (const RoleInfo& role : g_lstRoleInfo) combo->addItem(codepage::ToQString(role.RoleName));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
  }
}

void CSettingUserInfoDlg::ShowMsg(UINT id) { m_pMsgDlg->ShowMsg(LoadStringW(id).toStdWString(), 2); }

// When the file could not be written, the save-failure text for UserInfo.xml is shown instead of
// the operation's message; the lists in memory already hold the change.
void CSettingUserInfoDlg::ShowSaved(bool saved, UINT id) {
  if (saved) return ShowMsg(id);
  m_pMsgDlg->ShowMsg(SaveFailedText(ConfigFilePath("UserInfo.xml")), 2);
}

QString CSettingUserInfoDlg::FieldText(int id) const { return GetWindowTextW(GetDlgItem(id)); }

// Conversion must be exact; text that has no GBK form is refused with one message and no operation
// runs.
bool CSettingUserInfoDlg::ReadGbk(int id, std::string& out) {
  if (codepage::FromQStringExact(FieldText(id), &out)) return true;
  ShowMsg(kMsgTextNotGbk);
  return false;
}

// Short-circuits at the first field that fails, so only one message is shown.
bool CSettingUserInfoDlg::ReadUserForm(UserForm& form) {
  return ReadGbk(IDC_USER_NAME, form.name) && ReadGbk(IDC_USER_GROUP, form.group) &&
         ReadGbk(IDC_PASSWORD, form.password) && ReadGbk(IDC_PASSWORD2, form.confirm);
}

// Check boxes map to fields by position: play to SurPTZ, config to UserManager, advanced to
// HighLeve.
RoleRights CSettingUserInfoDlg::CheckedRights() const {
  RoleRights rights;
  rights.SurPTZ = IsChecked(GetDlgItem(IDC_RIGHT_PLAY));
  rights.Record = IsChecked(GetDlgItem(IDC_RIGHT_RECORD));
  rights.Alarm = IsChecked(GetDlgItem(IDC_RIGHT_ALARM));
  rights.PTZ = IsChecked(GetDlgItem(IDC_RIGHT_PTZ));
  rights.UserManager = IsChecked(GetDlgItem(IDC_RIGHT_CONFIG));
  rights.HighLeve = IsChecked(GetDlgItem(IDC_RIGHT_ADVANCED));
  return rights;
}

// References to the global lists, so every account edit writes them directly.
AccountLists CSettingUserInfoDlg::Lists() { return {g_lstUserInfo, g_lstGroupInfo, g_lstRoleInfo}; }

void CSettingUserInfoDlg::SetEnabled(std::initializer_list<int> ids, bool enabled) {
  for (int id : ids) {
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(enabled);
  }
}

// Without a host there are no trees to refresh and nothing is done.
void CSettingUserInfoDlg::RefreshTrees(bool users, bool roles) {
  if (m_pHost == nullptr) return;
  if (users) m_pHost->RefreshUserList();
  if (roles) m_pHost->RefreshRoleList();
}

// A null user clears the fields. Both password boxes get the stored digest, which is how
// ModifyUser recognises an unchanged password. Name and group are disabled for "admin", matching
// ModifyUser's refusal to change them.
void CSettingUserInfoDlg::DisplayUserInfo(const UserInfo* user) {
  m_curUser = user != nullptr ? *user : UserInfo{};
  SetWindowTextW(GetDlgItem(IDC_USER_NAME), codepage::ToQString(m_curUser.UserName));
  SelectText(GetDlgItem(IDC_USER_GROUP), m_curUser.GroupName);
  SetWindowTextW(GetDlgItem(IDC_PASSWORD), codepage::ToQString(m_curUser.Password));
  SetWindowTextW(GetDlgItem(IDC_PASSWORD2), codepage::ToQString(m_curUser.Password));
  // The administrator keeps its name and group.
  SetEnabled({IDC_USER_NAME, IDC_USER_GROUP}, std::string_view(m_curUser.UserName) != "admin");
}

// Also selects this group in the user part and clears the user fields, so a user added next lands
// in the shown group.
void CSettingUserInfoDlg::DisplayGroupInfo(const GroupInfo* group) {
  m_curGroup = group != nullptr ? *group : GroupInfo{};
  SetWindowTextW(GetDlgItem(IDC_GROUP_NAME), codepage::ToQString(m_curGroup.GroupName));
  SelectText(GetDlgItem(IDC_GROUP_ROLE), m_curGroup.RoleName);
  SelectText(GetDlgItem(IDC_USER_GROUP), m_curGroup.GroupName);
  for (int id : {IDC_USER_NAME, IDC_PASSWORD, IDC_PASSWORD2}) SetWindowTextW(GetDlgItem(id), QString());
  SetEnabled({IDC_USER_NAME, IDC_USER_GROUP}, true);
  SetEnabled({IDC_BTN_MODIFY_GROUP, IDC_BTN_DEL_GROUP}, std::string_view(m_curGroup.GroupName) != "Default");
}

// The six check boxes show the role's rights; modify and delete are disabled for "AdminRole", and
// for a null role they are enabled again.
void CSettingUserInfoDlg::DisplayRoleInfo(const RoleInfo* role) {
  m_curRole = role != nullptr ? *role : RoleInfo{};
  SetWindowTextW(GetDlgItem(IDC_ROLE_NAME), codepage::ToQString(m_curRole.RoleName));
  SetCheck(GetDlgItem(IDC_RIGHT_PLAY), m_curRole.SurPTZ);
  SetCheck(GetDlgItem(IDC_RIGHT_RECORD), m_curRole.Record);
  SetCheck(GetDlgItem(IDC_RIGHT_ALARM), m_curRole.Alarm);
  SetCheck(GetDlgItem(IDC_RIGHT_PTZ), m_curRole.PTZ);
  SetCheck(GetDlgItem(IDC_RIGHT_CONFIG), m_curRole.UserManager);
  SetCheck(GetDlgItem(IDC_RIGHT_ADVANCED), m_curRole.HighLeve);
  SetEnabled({IDC_BTN_MODIFY_ROLE, IDC_BTN_DEL_ROLE}, std::string_view(m_curRole.RoleName) != "AdminRole");
}

// The message of an add or modify; on success the page keeps the record as it
// now stands in its list (so that a second change finds it), refills what
// the change touched and saves the file.
template <class Record>
void CSettingUserInfoDlg::Conclude(const AccountResult<Record>& result, Record& current, Refill refill) {
  // A refusal shows its message and leaves the page's copy, combos and trees as they were.
  if (!result.done) return ShowMsg(result.message);
  current = result.record;
  FollowLoggedInRights();  // the logged-in user's group, role or rights may be what changed
  if (refill.groupList) FillGroupCombo();
  if (refill.roleList) FillRoleCombo();
  RefreshTrees(refill.userTree, refill.roleTree);
  ShowSaved(SaveUserInfo(), result.message);
}

void CSettingUserInfoDlg::OnBnClickedBtnAddGroup() {
  std::string name, role;
  if (!ReadGbk(IDC_GROUP_NAME, name) || !ReadGbk(IDC_GROUP_ROLE, role)) return;
  // The role comes from the combo's current text; the group copy then becomes the new group.
  Conclude(AddGroup(Lists(), name, role), m_curGroup, {true, false, true, false});
}

void CSettingUserInfoDlg::OnBnClickedBtnModifyGroup() {
  std::string name, role;
  if (!ReadGbk(IDC_GROUP_NAME, name) || !ReadGbk(IDC_GROUP_ROLE, role)) return;
  // m_curGroup is the group last shown; if none was shown, its empty name makes ModifyGroup
  // refuse.
  Conclude(ModifyGroup(Lists(), m_curGroup, name, role), m_curGroup, {true, false, true, false});
}

void CSettingUserInfoDlg::OnBnClickedBtnAddUser() {
  UserForm form;
  if (!ReadUserForm(form)) return;
  Conclude(AddUser(Lists(), form), m_curUser, {false, false, true, false});
}

void CSettingUserInfoDlg::OnBnClickedBtnModifyUser() {
  UserForm form;
  if (!ReadUserForm(form)) return;
  // Taken before Conclude overwrites m_curUser, so the logged-in account can still be matched by
  // its former name.
  const std::string formerName = FixedText(m_curUser.UserName);
  // The logged-in name decides whether the admin account may be touched.
  const AccountResult<UserInfo> result = ModifyUser(Lists(), m_curUser, form, FixedText(g_szCurUser));
  // The logged-in user's own account: its new password is the one the
  // unlock and the exit take from now on (also when the file cannot be
  // written: the accounts in memory hold it, and are saved again at exit).
  if (result.done) FollowLoggedInAccount(formerName, result.record);
  Conclude(result, m_curUser, {false, false, true, false});
}

void CSettingUserInfoDlg::OnBnClickedBtnAddRole() {
  std::string name;
  if (!ReadGbk(IDC_ROLE_NAME, name)) return;
  Conclude(AddRole(Lists(), name, CheckedRights()), m_curRole, {false, true, false, true});
}

void CSettingUserInfoDlg::OnBnClickedBtnModifyRole() {
  std::string name;
  if (!ReadGbk(IDC_ROLE_NAME, name)) return;
  // Groups and users that named the role follow its new name.
  Conclude(ModifyRole(Lists(), m_curRole, name, CheckedRights()), m_curRole, {false, true, true, true});
}

// With a host, the caption goes through the host's SetDispInfo; without one, only the global is
// set. Either way it is written with the user file.
void CSettingUserInfoDlg::OnBnClickedBtnSaveDispInfo() {
  std::string caption;
  if (!ReadGbk(IDC_CAPTION, caption)) return;
  if (m_pHost != nullptr) {
    m_pHost->SetDispInfo(caption);
  } else {
    g_strDispInfo = caption;
  }
  ShowSaved(SaveUserInfo(), kCaptionSaved);
}

void CSettingUserInfoDlg::OnBnClickedBtnDelUser() {
  // The name comes straight from the field with the plain conversion, not through ReadGbk.
  const std::string name = codepage::FromQString(FieldText(IDC_USER_NAME));
  // The removal function decides on its own whether the user may go, by comparing with the
  // logged-in local user.
  const AccountRemoval result = RemoveUser(g_lstUserInfo, name, LoggedInLocalUser());
  if (result == AccountRemoval::kRemoved) {
    m_curUser = UserInfo{};
    RefreshTrees(true, false);
  }
  // A refused removal only shows its message; nothing is saved.
  if (result != AccountRemoval::kRemoved) return ShowMsg(RemovalText(result, kUserTexts));
  ShowSaved(SaveUserInfo(), RemovalText(result, kUserTexts));
  for (int id : {IDC_USER_NAME, IDC_PASSWORD, IDC_PASSWORD2}) SetWindowTextW(GetDlgItem(id), QString());
  // The group combo goes back to its first entry so the user part shows no stale selection.
  SelectFirst(GetDlgItem(IDC_USER_GROUP));
}

void CSettingUserInfoDlg::OnBnClickedBtnDelGroup() {
  const std::string name = codepage::FromQString(FieldText(IDC_GROUP_NAME));
  // Removal is checked first, so the confirmation is asked only when the removal would succeed.
  const AccountRemoval result = CheckUserGroupRemoval(g_lstGroupInfo, g_lstUserInfo, name, LoggedInLocalUser());
  if (result != AccountRemoval::kRemoved) {
    ShowMsg(RemovalText(result, kGroupTexts));
    return;
  }
  if (!m_confirm(LoadStringW(681))) return;
  // Its outcome is not read again; the check above already passed and the message uses that
  // result.
  RemoveUserGroup(g_lstGroupInfo, g_lstUserInfo, name, LoggedInLocalUser());
  m_curGroup = GroupInfo{};
  SetWindowTextW(GetDlgItem(IDC_GROUP_NAME), QString());
  // The group part is cleared before the combo is rebuilt without the removed group.
  SelectFirst(GetDlgItem(IDC_GROUP_ROLE));
  FillGroupCombo();
  RefreshTrees(true, false);
  ShowSaved(SaveUserInfo(), RemovalText(result, kGroupTexts));
}

void CSettingUserInfoDlg::OnBnClickedBtnDelRole() {
  const std::string name = codepage::FromQString(FieldText(IDC_ROLE_NAME));
  const AccountRemoval result =
      CheckRoleRemoval(g_lstRoleInfo, g_lstGroupInfo, g_lstUserInfo, name, LoggedInLocalUser());
  if (result != AccountRemoval::kRemoved) {
    ShowMsg(RemovalText(result, kRoleTexts));
    return;
  }
  if (!m_confirm(LoadStringW(708))) return;
  // Removing a role can change groups and users, so both combos and both trees are refilled after
  // it.
  RemoveRole(g_lstRoleInfo, g_lstGroupInfo, g_lstUserInfo, name, LoggedInLocalUser());
  m_curRole = RoleInfo{};
  FillGroupCombo();
  FillRoleCombo();
  RefreshTrees(true, true);
  ShowSaved(SaveUserInfo(), RemovalText(result, kRoleTexts));
  // Clears the role fields and check boxes, leaving no deleted role shown.
  DisplayRoleInfo(nullptr);
}
