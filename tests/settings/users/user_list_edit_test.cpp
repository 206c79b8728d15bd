/*
 * Tests the helpers that remove a user, a user group or a role, using a fixed set of five users in
 * five groups under four roles. Users point to their group through GroupName and groups point to
 * their role through RoleName, so removing a group is expected to take its users, and removing a
 * role to take its groups and their users. Each case builds a fresh Accounts object, so no removal
 * carries over into the next case. The tests check both the returned AccountRemoval code and the
 * names left afterwards, in list order.
 */
#include "settings/users/user_list_edit.h"

#include <gtest/gtest.h>

#include "core/text/fixed_text.h"

namespace {

// Users are kept in constructor order: front() is "admin" and the second record is "op1", and
// later tests rely on this. Group "night" has no users, so its removal takes only the group. Role
// "operator" holds both "duty" and "night".
struct Accounts {
  std::list<UserInfo> users;
  std::list<GroupInfo> groups;
  std::list<RoleInfo> roles;

  Accounts() {
    User("admin", "default");
    User("op1", "duty");
    User("op2", "duty");
    User("guest", "visitors");
    User("boss", "chiefs");
    Group("default", "default");
    Group("duty", "operator");
    Group("night", "operator");
    Group("visitors", "viewer");
    Group("chiefs", "leaders");
    Role("default");
    Role("operator");
    Role("viewer");
    Role("leaders");
  }
  // Appends a blank record and fills its fixed-size name fields through CopyFixedText. A group
  // name is not checked against the groups list.
  void User(const char* name, const char* group) {
    users.emplace_back();
    CopyFixedText(users.back().UserName, name);
    CopyFixedText(users.back().GroupName, group);
  }
  void Group(const char* name, const char* role) {
    groups.emplace_back();
    CopyFixedText(groups.back().GroupName, name);
    CopyFixedText(groups.back().RoleName, role);
  }
  void Role(const char* name) {
    roles.emplace_back();
    CopyFixedText(roles.back().RoleName, name);
  }
  // Joins one char-array field of every record, with single spaces, in list order. For the
  // constructor's roles this gives "default operator viewer leaders", and an empty list gives "".
  template <class T, size_t N>
  static std::string Names(const std::list<T>& list, char (T::*field)[N]) {
    std::string out;
    // A separator goes before every name except the first, so the result has no leading or
    // trailing space.
    for (const T& item : list) out += (out.empty() ? "" : " ") + std::string(item.*field);
    return out;
  }
  std::string UserNames() const { return Names(users, &UserInfo::UserName); }
  std::string GroupNames() const { return Names(groups, &GroupInfo::GroupName); }
  std::string RoleNames() const { return Names(roles, &RoleInfo::RoleName); }
};

// These follow the constructor's order exactly, because the comparisons are plain string equality.
const std::string kAllUsers = "admin op1 op2 guest boss";
const std::string kAllGroups = "default duty night visitors chiefs";
const std::string kAllRoles = "default operator viewer leaders";

}  // namespace

// "Admin" is not found, so the name match is case-sensitive. The refused cases leave all five
// users in place.
TEST(RemoveUser, RemovesByNameButNeverTheAdministrator) {
  const struct {
    const char* name;
    AccountRemoval result;
    const char* usersAfter;
  } cases[] = {
      {"op1", AccountRemoval::kRemoved, "admin op2 guest boss"},
      {"admin", AccountRemoval::kProtected, "admin op1 op2 guest boss"},
      {"Admin", AccountRemoval::kNotFound, "admin op1 op2 guest boss"},
      {"", AccountRemoval::kEmptyName, "admin op1 op2 guest boss"},
  };
  for (const auto& c : cases) {
    Accounts accounts;
    // The third argument is the logged-in user's name; the last test passes "op1" there.
    EXPECT_EQ(RemoveUser(accounts.users, c.name, ""), c.result) << c.name;
    EXPECT_EQ(accounts.UserNames(), c.usersAfter) << c.name;
  }
}

// Removing "duty" also removes op1 and op2, who belong to it. Removing "night" removes only the
// group, because no user belongs to it.
TEST(RemoveUserGroup, RemovesTheGroupWithItsUsersButNeverDefaultOrTheAdministratorsGroup) {
  const struct {
    const char* name;
    AccountRemoval result;
    const char* usersAfter;
    const char* groupsAfter;
  } cases[] = {
      {"duty", AccountRemoval::kRemoved, "admin guest boss", "default night visitors chiefs"},
      {"night", AccountRemoval::kRemoved, kAllUsers.c_str(), "default duty visitors chiefs"},
      {"default", AccountRemoval::kProtected, kAllUsers.c_str(), kAllGroups.c_str()},
      {"nobody", AccountRemoval::kNotFound, kAllUsers.c_str(), kAllGroups.c_str()},
      {"", AccountRemoval::kEmptyName, kAllUsers.c_str(), kAllGroups.c_str()},
  };
  for (const auto& c : cases) {
    Accounts accounts;
    EXPECT_EQ(RemoveUserGroup(accounts.groups, accounts.users, c.name, ""), c.result) << c.name;
    EXPECT_EQ(accounts.UserNames(), c.usersAfter) << c.name;
    EXPECT_EQ(accounts.GroupNames(), c.groupsAfter) << c.name;
  }
  // Here the group is refused because of who is in it, not because of its name, and nothing at all
  // is removed.
  Accounts moved;  // "admin" moved into another group keeps that group
  CopyFixedText(moved.users.front().GroupName, "duty");
  EXPECT_EQ(RemoveUserGroup(moved.groups, moved.users, "duty", ""), AccountRemoval::kHoldsAdmin);
  EXPECT_EQ(moved.UserNames(), kAllUsers);
  EXPECT_EQ(moved.GroupNames(), kAllGroups);
}

// Removing "operator" takes "duty" and "night", and through "duty" also op1 and op2, leaving three
// of each list.
TEST(RemoveRole, RemovesTheRoleWithItsGroupsAndTheirUsers) {
  const struct {
    const char* name;
    AccountRemoval result;
    const char* usersAfter;
    const char* groupsAfter;
    const char* rolesAfter;
  } cases[] = {
      {"operator", AccountRemoval::kRemoved, "admin guest boss", "default visitors chiefs", "default viewer leaders"},
      {"default", AccountRemoval::kProtected, kAllUsers.c_str(), kAllGroups.c_str(), kAllRoles.c_str()},
      {"nobody", AccountRemoval::kNotFound, kAllUsers.c_str(), kAllGroups.c_str(), kAllRoles.c_str()},
  };
  for (const auto& c : cases) {
    Accounts accounts;
    EXPECT_EQ(RemoveRole(accounts.roles, accounts.groups, accounts.users, c.name, ""), c.result) << c.name;
    EXPECT_EQ(accounts.UserNames(), c.usersAfter) << c.name;
    EXPECT_EQ(accounts.GroupNames(), c.groupsAfter) << c.name;
    EXPECT_EQ(accounts.RoleNames(), c.rolesAfter) << c.name;
  }
}

TEST(RemoveRole, NeverTakesTheDefaultGroupOrTheAdministratorWithIt) {
  Accounts holdsDefault;  // the group "default" put under another role
  // Putting "default" under "viewer" means removing that role would take the protected group, so
  // the whole removal is refused and nothing changes.
  CopyFixedText(holdsDefault.groups.front().RoleName, "viewer");
  EXPECT_EQ(RemoveRole(holdsDefault.roles, holdsDefault.groups, holdsDefault.users, "viewer", ""),
            AccountRemoval::kProtected);
  EXPECT_EQ(holdsDefault.GroupNames(), kAllGroups);
  EXPECT_EQ(holdsDefault.RoleNames(), kAllRoles);

  Accounts holdsAdmin;  // "admin" moved into a group of the role
  // Moving admin into "chiefs" makes the role "leaders" hold the administrator through that group.
  // The call is refused with kHoldsAdmin, not kProtected.
  CopyFixedText(holdsAdmin.users.front().GroupName, "chiefs");
  EXPECT_EQ(RemoveRole(holdsAdmin.roles, holdsAdmin.groups, holdsAdmin.users, "leaders", ""),
            AccountRemoval::kHoldsAdmin);
  EXPECT_EQ(holdsAdmin.UserNames(), kAllUsers);
}

// The logged-in user "op1" (group "duty", role "operator", his record naming
// the role "viewer" besides): neither he nor what holds him goes; the others
// go as before.
TEST(AccountRemoval, TheLoggedInUserAndWhatHoldsHimStay) {
  // Any kind other than "user" or "group" is sent to RemoveRole. Every call names "op1" as the
  // logged-in user.
  const auto remove = [](Accounts& a, const std::string& what, const std::string& name) {
    if (what == "user") return RemoveUser(a.users, name, "op1");
    if (what == "group") return RemoveUserGroup(a.groups, a.users, name, "op1");
    return RemoveRole(a.roles, a.groups, a.users, name, "op1");
  };
  const struct {
    const char* what;
    const char* name;
    AccountRemoval result;
  } cases[] = {
      {"user", "op1", AccountRemoval::kLoggedIn},           {"user", "op2", AccountRemoval::kRemoved},
      {"group", "duty", AccountRemoval::kHoldsLoggedIn},    {"group", "night", AccountRemoval::kRemoved},
      {"role", "operator", AccountRemoval::kHoldsLoggedIn}, {"role", "viewer", AccountRemoval::kHoldsLoggedIn},
      {"role", "leaders", AccountRemoval::kRemoved},
  };
  for (const auto& c : cases) {
    Accounts accounts;
    // The admin record is given a RoleName of its own. Neither record names "leaders", so that
    // role is still removed.
    CopyFixedText(accounts.users.front().RoleName, "default");
    CopyFixedText(std::next(accounts.users.begin())->RoleName, "viewer");
    EXPECT_EQ(remove(accounts, c.what, c.name), c.result) << c.what << " " << c.name;
    // Only the refused cases are checked to change nothing. What a successful removal leaves
    // behind is covered by the tests above.
    if (c.result != AccountRemoval::kRemoved) {
      EXPECT_EQ(accounts.UserNames(), kAllUsers) << c.what << " " << c.name;
      EXPECT_EQ(accounts.GroupNames(), kAllGroups) << c.what << " " << c.name;
      EXPECT_EQ(accounts.RoleNames(), kAllRoles) << c.what << " " << c.name;
    }
  }
}
