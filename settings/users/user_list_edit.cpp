/*
 * Removes users, user groups and roles from linked lists of fixed-text records, comparing names
 * through FixedTextView. Every removal runs its check first: Check turns away an empty name, the
 * fixed name ("admin" for users, "default" for groups and roles) and a name not in the list, and
 * the group and role checks then look for "admin" or the logged-in user among the users the
 * removal would take. The Check functions change nothing, so a caller can ask for confirmation and
 * then call the Remove function, which runs the same check again before it erases anything.
 */
#include "settings/users/user_list_edit.h"

#include <algorithm>

#include "core/text/fixed_text.h"

namespace {

// Besides being a user that cannot be removed, this name blocks the removal of any group that
// holds it, and of any role that has such a group.
constexpr const char* kAdminUser = "admin";
constexpr const char* kDefaultName = "default";

// `field` is a pointer to the name member; the result is the first match, or end() when there is
// none.
template <class T, class Name>
typename std::list<T>::iterator FindNamed(std::list<T>& list, const std::string& name, Name field) {
  return std::find_if(list.begin(), list.end(), [&](const T& item) { return FixedTextView(item.*field) == name; });
}

// The order decides the result: an empty name comes first, then the fixed name, so "default" gives
// kProtected without a scan, even when no such record exists. kRemoved here only means the name
// was found and may go.
template <class T, class Name>
AccountRemoval Check(const std::list<T>& list, const std::string& name, Name field, const char* fixedName) {
  if (name.empty()) return AccountRemoval::kEmptyName;
  if (name == fixedName) return AccountRemoval::kProtected;
  const bool found =
      std::any_of(list.begin(), list.end(), [&](const T& item) { return FixedTextView(item.*field) == name; });
  return found ? AccountRemoval::kRemoved : AccountRemoval::kNotFound;
}

// Takes every user of the group, not only the first.
void RemoveUsersOfGroup(std::list<UserInfo>& users, const std::string& group) {
  users.remove_if([&](const UserInfo& user) { return FixedTextView(user.GroupName) == group; });
}

// An empty user name never matches, so an empty `loggedIn` (a login that was not local) blocks
// nothing.
bool GroupHolds(const std::list<UserInfo>& users, std::string_view group, std::string_view userName) {
  return !userName.empty() && std::any_of(users.begin(), users.end(), [&](const UserInfo& user) {
    return FixedTextView(user.UserName) == userName && FixedTextView(user.GroupName) == group;
  });
}

// Whether the role is the one the logged-in user's record names.
bool RoleOfUser(const std::list<UserInfo>& users, std::string_view role, std::string_view userName) {
  return !userName.empty() && std::any_of(users.begin(), users.end(), [&](const UserInfo& user) {
    return FixedTextView(user.UserName) == userName && FixedTextView(user.RoleName) == role;
  });
}

}  // namespace

// A name that is not listed gives kNotFound even when it equals `loggedIn`, and "admin" gives
// kProtected before the logged-in test is reached.
AccountRemoval RemoveUser(std::list<UserInfo>& users, const std::string& name, const std::string& loggedIn) {
  const AccountRemoval check = Check(users, name, &UserInfo::UserName, kAdminUser);
  if (check != AccountRemoval::kRemoved) return check;
  if (name == loggedIn) return AccountRemoval::kLoggedIn;
  // Check found the name, so FindNamed does not return end() here.
  users.erase(FindNamed(users, name, &UserInfo::UserName));
  return AccountRemoval::kRemoved;
}

AccountRemoval CheckUserGroupRemoval(const std::list<GroupInfo>& groups, const std::list<UserInfo>& users,
                                     const std::string& name, const std::string& loggedIn) {
  const AccountRemoval check = Check(groups, name, &GroupInfo::GroupName, kDefaultName);
  if (check != AccountRemoval::kRemoved) return check;
  // "admin" is tested before the logged-in user, so a group holding both reports kHoldsAdmin.
  if (GroupHolds(users, name, kAdminUser)) return AccountRemoval::kHoldsAdmin;
  if (GroupHolds(users, name, loggedIn)) return AccountRemoval::kHoldsLoggedIn;
  return check;
}

AccountRemoval CheckRoleRemoval(const std::list<RoleInfo>& roles, const std::list<GroupInfo>& groups,
                                const std::list<UserInfo>& users, const std::string& name,
                                const std::string& loggedIn) {
  const AccountRemoval check = Check(roles, name, &RoleInfo::RoleName, kDefaultName);
  if (check != AccountRemoval::kRemoved) return check;
  // Each group of the role is tested in list order and the first one that blocks gives the result;
  // for example, a role whose first group holds "admin" returns kHoldsAdmin.
  for (const GroupInfo& group : groups) {
    if (FixedTextView(group.RoleName) != name) continue;
    if (FixedTextView(group.GroupName) == kDefaultName) return AccountRemoval::kProtected;
    if (GroupHolds(users, FixedTextView(group.GroupName), kAdminUser)) return AccountRemoval::kHoldsAdmin;
    if (GroupHolds(users, FixedTextView(group.GroupName), loggedIn)) return AccountRemoval::kHoldsLoggedIn;
  }
  // Also blocks when the logged-in user's own record names the role while his group has another
  // role.
  if (RoleOfUser(users, name, loggedIn)) return AccountRemoval::kHoldsLoggedIn;
  return check;
}

AccountRemoval RemoveUserGroup(std::list<GroupInfo>& groups, std::list<UserInfo>& users, const std::string& name,
                               const std::string& loggedIn) {
  const AccountRemoval check = CheckUserGroupRemoval(groups, users, name, loggedIn);
  if (check != AccountRemoval::kRemoved) return check;
  RemoveUsersOfGroup(users, name);
  groups.erase(FindNamed(groups, name, &GroupInfo::GroupName));
  return AccountRemoval::kRemoved;
}

AccountRemoval RemoveRole(std::list<RoleInfo>& roles, std::list<GroupInfo>& groups, std::list<UserInfo>& users,
                          const std::string& name, const std::string& loggedIn) {
  const AccountRemoval check = CheckRoleRemoval(roles, groups, users, name, loggedIn);
  if (check != AccountRemoval::kRemoved) return check;
  // erase returns the next group, so every group of the role is taken, with all of its users, and
  // not only the first.
  for (auto group = groups.begin(); group != groups.end();) {
    if (FixedTextView(group->RoleName) != name) {
      ++group;
      continue;
    }
    RemoveUsersOfGroup(users, FixedText(group->GroupName));
    group = groups.erase(group);
  }
  // Only the first role of that name goes; a later duplicate stays.
  roles.erase(FindNamed(roles, name, &RoleInfo::RoleName));
  return AccountRemoval::kRemoved;
}
