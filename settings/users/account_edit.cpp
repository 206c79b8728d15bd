/*
 * Checks and applies additions and changes to the user, group and role lists the caller passes by
 * reference in AccountLists. Each operation runs its checks in a fixed order and returns at the
 * first one that fails, carrying the message id, before any list is touched. On success it writes
 * the list and returns a copy of the record as stored. A group or role rename is copied into every
 * user (and, for roles, every group) that named the old one. Users carry their group's role name,
 * looked up at each user add or change, and passwords are stored as their uppercase hex MD5
 * digest.
 */
#include "settings/users/account_edit.h"

#include <algorithm>

#include "core/login/login_logic.h"
#include "core/text/fixed_text.h"
#include "core/text/md5.h"

namespace {

constexpr const char* kAdminUser = "admin";
constexpr const char* kDefaultName = "default";
constexpr size_t kMaxAccountName = sizeof(UserInfo::UserName) - 1;  // 255, as the group and role names
constexpr size_t kMaxLoginName = 32;                                // what the login accepts
// An MD5 digest is 16 bytes, so its hex text is 32 characters; Digest's buffer adds one byte for
// the terminator.
constexpr size_t kDigestLength = 32;

// The page's messages, by string id.
// clang-format off
enum : UINT {
  kGroupNameEmpty = 676, kGroupRoleMissing = 677, kGroupExists = 678, kGroupAdded = 679,
  kGroupNotChosen = 684, kGroupNewNameEmpty = 685, kGroupRoleGone = 686, kGroupModified = 687,
  kGroupToModifyGone = 688, kUserNameEmpty = 689, kUserPasswordEmpty = 690, kUserGroupMissing = 691,
  kUserExists = 692, kUserAdded = 693, kUserNotChosen = 698, kUserNewNameEmpty = 699,
  kUserModPasswordEmpty = 700, kUserModGroupMissing = 701, kUserModified = 702, kUserToModifyGone = 703,
  kRoleNameEmpty = 704, kRoleExists = 705, kRoleAdded = 706, kRoleNotChosen = 711, kRoleNewNameEmpty = 712,
  kRoleModified = 713, kRoleToModifyGone = 714, kAdminNotYours = 715, kDefaultRoleFixed = 717,
  kDefaultGroupFixed = 718, kConfirmDiffers = 229,
};
// clang-format on

template <class T, size_t N>
typename std::list<T>::iterator FindNamed(std::list<T>& list, char (T::*field)[N], const std::string& name) {
  // Linear search for the first record whose fixed-size text field equals the name; the member
  // pointer and N let one template serve user, group and role names. Comparison is exact, with no
  // trimming or case folding.
  return std::find_if(list.begin(), list.end(), [&](const T& item) { return FixedTextView(item.*field) == name; });
}

template <class T, size_t N>
bool Exists(std::list<T>& list, char (T::*field)[N], const std::string& name) {
  return FindNamed(list, field, name) != list.end();
}

// Bytes are widened as unsigned, so the high bytes of GBK characters (0x80 and above) are not
// taken for control characters; only 0x00 to 0x1F and 0x7F count.
bool HasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// 0 when a (non-empty) name may be stored, else the message.
UINT NameRefusal(const std::string& name, size_t limit, UINT tooLong) {
  // Checks run in order length, then '#' or control bytes, then surrounding blanks, so a long name
  // with a '#' reports only its length. The Add functions and ModifyUser trim before calling,
  // while ModifyGroup and ModifyRole pass the name as typed, so for those two a name with leading
  // or trailing blanks reaches the blanks check and is refused rather than trimmed.
  if (name.size() > limit) return tooLong;
  if (name.find('#') != std::string::npos || HasControlCharacter(name)) return kMsgNameBadCharacter;
  if (TrimBlanks(name) != name) return kMsgNameBlanksAround;
  return 0;
}

// 0 when a typed (trimmed, non-empty) password may be stored.
UINT PasswordRefusal(const std::string& password) {
  // The limit is 31 characters: a 31-character password is accepted, a 32-character one refused,
  // since a text of digest length cannot be told apart from a stored digest.
  if (password.size() >= kDigestLength) return kMsgPasswordTooLongForLogin;
  if (HasControlCharacter(password)) return kMsgPasswordBadCharacter;
  return 0;
}

// The buffer is zero-filled first, so the 32 hex characters written into it are followed by a
// terminator at index 32 and convert to a string of exactly 32 characters.
std::string Digest(const std::string& password) {
  char digest[kDigestLength + 1] = {};
  Md5UpperHex(password.c_str(), digest);
  return digest;
}

// Copies only the six rights of the form; any other field of the role keeps its value.
void ApplyRights(RoleInfo& role, const RoleRights& rights) {
  role.SurPTZ = rights.SurPTZ;
  role.Record = rights.Record;
  role.Alarm = rights.Alarm;
  role.PTZ = rights.PTZ;
  role.UserManager = rights.UserManager;
  role.HighLeve = rights.HighLeve;
}

// A refusal carries a default-constructed record; callers read the record only when done is true.
template <class Record>
AccountResult<Record> Refused(UINT message) {
  return AccountResult<Record>{message, false, Record{}};
}

template <class Record>
AccountResult<Record> Done(UINT message, const Record& record) {
  return AccountResult<Record>{message, true, record};
}

}  // namespace

// Exact, case-sensitive match on the group name; when no group matches, the empty string is
// returned, and a user added or changed then gets an empty role name.
std::string GetGroupRoleName(const std::list<GroupInfo>& groups, const std::string& group) {
  for (const GroupInfo& g : groups) {
    if (FixedTextView(g.GroupName) == group) return FixedText(g.RoleName);
  }
  return {};
}

// Order of checks: empty name, name rules, role present, group name free. The role is not trimmed;
// it must match a role name exactly.
AccountResult<GroupInfo> AddGroup(AccountLists lists, const std::string& typedName, const std::string& role) {
  const std::string name = TrimBlanks(typedName);
  if (name.empty()) return Refused<GroupInfo>(kGroupNameEmpty);
  if (UINT refusal = NameRefusal(name, kMaxAccountName, kMsgAccountNameTooLong)) return Refused<GroupInfo>(refusal);
  if (!Exists(lists.roles, &RoleInfo::RoleName, role)) return Refused<GroupInfo>(kGroupRoleMissing);
  if (Exists(lists.groups, &GroupInfo::GroupName, name)) return Refused<GroupInfo>(kGroupExists);
  GroupInfo group;
  CopyFixedText(group.GroupName, name.c_str());
  CopyFixedText(group.RoleName, role.c_str());
  lists.groups.push_back(group);
  return Done(kGroupAdded, group);
}

// `current` is the page's copy of the group last shown; an empty name there means no group was
// chosen, so the check runs before anything about the new name.
AccountResult<GroupInfo> ModifyGroup(AccountLists lists, const GroupInfo& current, const std::string& newName,
                                     const std::string& role) {
  const std::string oldName = FixedText(current.GroupName);
  if (oldName.empty()) return Refused<GroupInfo>(kGroupNotChosen);
  if (newName.empty()) return Refused<GroupInfo>(kGroupNewNameEmpty);
  if (UINT refusal = NameRefusal(newName, kMaxAccountName, kMsgAccountNameTooLong)) {
    return Refused<GroupInfo>(refusal);
  }
  // A rename onto the same name skips the duplicate check, so changing only the role of a group
  // works.
  if (newName != oldName && Exists(lists.groups, &GroupInfo::GroupName, newName)) {
    return Refused<GroupInfo>(kGroupExists);
  }
  // The default group can neither be renamed nor have another group renamed onto its name; both
  // directions return the same message.
  if (newName == kDefaultName || oldName == kDefaultName) return Refused<GroupInfo>(kDefaultGroupFixed);
  if (!Exists(lists.roles, &RoleInfo::RoleName, role)) return Refused<GroupInfo>(kGroupRoleGone);
  // The live record is looked up again by its old name, because `current` is a copy and the group
  // may have been removed since it was shown.
  auto group = FindNamed(lists.groups, &GroupInfo::GroupName, oldName);
  if (group == lists.groups.end()) return Refused<GroupInfo>(kGroupToModifyGone);
  CopyFixedText(group->GroupName, newName.c_str());
  CopyFixedText(group->RoleName, role.c_str());
  // Users keep their group's role copied in their own record, so every user of the old group gets
  // both the new group name and the new role; for example, renaming "ops" to "night" with role R
  // moves each "ops" user to "night" with role R.
  for (UserInfo& user : lists.users) {
    if (FixedTextView(user.GroupName) != oldName) continue;
    CopyFixedText(user.GroupName, newName.c_str());
    CopyFixedText(user.RoleName, role.c_str());
  }
  return Done(kGroupModified, *group);
}

// The group name is used as selected and is not trimmed. Name rules use the 32-byte login limit,
// not the field size. Passwords are checked for presence, then group, then equality with the
// confirmation, then the password rules, and the duplicate user check runs last.
AccountResult<UserInfo> AddUser(AccountLists lists, const UserForm& form) {
  const std::string name = TrimBlanks(form.name);
  const std::string password = TrimBlanks(form.password);
  const std::string confirm = TrimBlanks(form.confirm);
  if (name.empty()) return Refused<UserInfo>(kUserNameEmpty);
  if (UINT refusal = NameRefusal(name, kMaxLoginName, kMsgAccountUserTooLong)) return Refused<UserInfo>(refusal);
  if (password.empty() || confirm.empty()) return Refused<UserInfo>(kUserPasswordEmpty);
  if (!Exists(lists.groups, &GroupInfo::GroupName, form.group)) return Refused<UserInfo>(kUserGroupMissing);
  if (password != confirm) return Refused<UserInfo>(kConfirmDiffers);
  if (UINT refusal = PasswordRefusal(password)) return Refused<UserInfo>(refusal);
  if (Exists(lists.users, &UserInfo::UserName, name)) return Refused<UserInfo>(kUserExists);
  UserInfo user;
  CopyFixedText(user.UserName, name.c_str());
  CopyFixedText(user.GroupName, form.group.c_str());
  // Only the digest is stored, never the typed text.
  CopyFixedText(user.Password, Digest(password).c_str());
  CopyFixedText(user.RoleName, GetGroupRoleName(lists.groups, form.group).c_str());
  lists.users.push_back(user);
  return Done(kUserAdded, user);
}

// `loggedIn` decides who may touch the "admin" account: only the logged-in administrator may give
// a user that name.
AccountResult<UserInfo> ModifyUser(AccountLists lists, const UserInfo& current, const UserForm& form,
                                   const std::string& loggedIn) {
  const std::string oldName = FixedText(current.UserName);
  if (oldName.empty()) return Refused<UserInfo>(kUserNotChosen);
  const std::string name = TrimBlanks(form.name);
  const std::string password = TrimBlanks(form.password);
  const std::string confirm = TrimBlanks(form.confirm);
  if (name.empty()) return Refused<UserInfo>(kUserNewNameEmpty);
  if (UINT refusal = NameRefusal(name, kMaxLoginName, kMsgAccountUserTooLong)) return Refused<UserInfo>(refusal);
  if (password.empty() || confirm.empty()) return Refused<UserInfo>(kUserModPasswordEmpty);
  if (!Exists(lists.groups, &GroupInfo::GroupName, form.group)) return Refused<UserInfo>(kUserModGroupMissing);
  if (name == kAdminUser && loggedIn != kAdminUser) return Refused<UserInfo>(kAdminNotYours);
  // The administrator keeps its name and its group (the page does not let them be edited).
  if (oldName == kAdminUser && (name != oldName || form.group != FixedTextView(current.GroupName))) {
    return Refused<UserInfo>(kAdminNotYours);
  }
  if (password != confirm) return Refused<UserInfo>(kConfirmDiffers);
  // The page fills both password boxes with the stored digest; if they still hold it, the digest
  // is kept as is and the password rules are skipped, since a 32-character digest would fail them.
  // Any other text is treated as a new password and hashed.
  const bool keepsDigest = password == FixedTextView(current.Password);
  if (!keepsDigest) {
    if (UINT refusal = PasswordRefusal(password)) return Refused<UserInfo>(refusal);
  }
  // As with groups, keeping the same name needs no duplicate check.
  if (name != oldName && Exists(lists.users, &UserInfo::UserName, name)) return Refused<UserInfo>(kUserExists);
  auto user = FindNamed(lists.users, &UserInfo::UserName, oldName);
  if (user == lists.users.end()) return Refused<UserInfo>(kUserToModifyGone);
  CopyFixedText(user->UserName, name.c_str());
  CopyFixedText(user->GroupName, form.group.c_str());
  if (!keepsDigest) CopyFixedText(user->Password, Digest(password).c_str());
  // The role is taken from the chosen group again, so moving a user to another group also moves it
  // to that group's role.
  CopyFixedText(user->RoleName, GetGroupRoleName(lists.groups, form.group).c_str());
  return Done(kUserModified, *user);
}

// Name checks use the record field size, not the login limit; the rights are the six check boxes.
AccountResult<RoleInfo> AddRole(AccountLists lists, const std::string& typedName, const RoleRights& rights) {
  const std::string name = TrimBlanks(typedName);
  if (name.empty()) return Refused<RoleInfo>(kRoleNameEmpty);
  if (UINT refusal = NameRefusal(name, kMaxAccountName, kMsgAccountNameTooLong)) return Refused<RoleInfo>(refusal);
  if (Exists(lists.roles, &RoleInfo::RoleName, name)) return Refused<RoleInfo>(kRoleExists);
  RoleInfo role;
  CopyFixedText(role.RoleName, name.c_str());
  ApplyRights(role, rights);
  lists.roles.push_back(role);
  return Done(kRoleAdded, role);
}

// Same pattern as ModifyGroup: `current` is the role last shown, the default role is fixed in both
// directions, and the live record is found again by its old name.
AccountResult<RoleInfo> ModifyRole(AccountLists lists, const RoleInfo& current, const std::string& newName,
                                   const RoleRights& rights) {
  const std::string oldName = FixedText(current.RoleName);
  if (oldName.empty()) return Refused<RoleInfo>(kRoleNotChosen);
  if (newName.empty()) return Refused<RoleInfo>(kRoleNewNameEmpty);
  if (UINT refusal = NameRefusal(newName, kMaxAccountName, kMsgAccountNameTooLong)) {
    return Refused<RoleInfo>(refusal);
  }
  if (newName != oldName && Exists(lists.roles, &RoleInfo::RoleName, newName)) {
    return Refused<RoleInfo>(kRoleExists);
  }
  if (newName == kDefaultName || oldName == kDefaultName) return Refused<RoleInfo>(kDefaultRoleFixed);
  auto role = FindNamed(lists.roles, &RoleInfo::RoleName, oldName);
  if (role == lists.roles.end()) return Refused<RoleInfo>(kRoleToModifyGone);
  CopyFixedText(role->RoleName, newName.c_str());
  ApplyRights(*role, rights);
  // Only the name is copied into users and groups; rights live on the role record alone.
  for (UserInfo& user : lists.users) {
    if (FixedTextView(user.RoleName) == oldName) CopyFixedText(user.RoleName, newName.c_str());
  }
  for (GroupInfo& group : lists.groups) {
    if (FixedTextView(group.RoleName) == oldName) CopyFixedText(group.RoleName, newName.c_str());
  }
  return Done(kRoleModified, *role);
}
