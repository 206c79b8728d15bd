// Removing users, user groups and roles from the account lists, with the
// rules the rest of the program relies on: the user "admin", the logged-in
// user and the group and role "default" are never removed, and no user is
// left in a removed group. `loggedIn` names the logged-in local account
// (empty when the login was not a local one): the account whose password the
// unlock and the exit ask, and whose role gives the rights in use.
#pragma once

#include <list>
#include <string>

#include "core/stores/user_info.h"

enum class AccountRemoval {
  kRemoved,
  kEmptyName,
  kProtected,      // "admin" or "default", or a role that holds the group "default"
  kHoldsAdmin,     // the group (or a group of the role) holds the user "admin"
  kLoggedIn,       // the logged-in user
  kHoldsLoggedIn,  // the group (or the role) holds the logged-in user
  kNotFound,
};

// Removes the first user of that name.
AccountRemoval RemoveUser(std::list<UserInfo>& users, const std::string& name, const std::string& loggedIn);

// Removes the first group of that name and every user of that group; a group
// that holds "admin" or the logged-in user stays.
AccountRemoval RemoveUserGroup(std::list<GroupInfo>& groups, std::list<UserInfo>& users, const std::string& name,
                               const std::string& loggedIn);

// Removes the first role of that name, every group of that role and their
// users. Users of other groups keep their copy of the role's name. A role that
// holds the group "default" or the group of "admin" stays, and so does the
// role of the logged-in user (his group's, or the one his record names).
AccountRemoval RemoveRole(std::list<RoleInfo>& roles, std::list<GroupInfo>& groups, std::list<UserInfo>& users,
                          const std::string& name, const std::string& loggedIn);

// The checks of a removal without removing anything (for a confirmation first).
AccountRemoval CheckUserGroupRemoval(const std::list<GroupInfo>& groups, const std::list<UserInfo>& users,
                                     const std::string& name, const std::string& loggedIn);
AccountRemoval CheckRoleRemoval(const std::list<RoleInfo>& roles, const std::list<GroupInfo>& groups,
                                const std::list<UserInfo>& users, const std::string& name, const std::string& loggedIn);
