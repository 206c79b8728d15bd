/*
 * Checks and prepares edits to the device group list without changing the list passed in. Each
 * change function validates the name, then fills DevGroupChange with a full copy of the groups
 * with the edit made. The change also holds the old name and a third name: the default group's for
 * a removal, the new one for a rename. Results carry a message id, and done is set only on
 * success. A group whose nType is 1 is the default group, and it can be neither removed nor
 * renamed.
 */
#include "settings/devices/dev_groups.h"

#include <algorithm>

#include "core/text/fixed_text.h"

namespace {

// The longest name that fits the fixed field together with its terminating zero.
constexpr size_t kNameRoom = sizeof(DevGroupInfo::GroupName) - 1;

// It is a template so that the same search gives a const iterator into the caller's list and a
// mutable one into the change's copy.
template <typename Groups>
auto FindGroup(Groups& groups, const std::string& name) {
  return std::find_if(groups.begin(), groups.end(),
                      [&](const DevGroupInfo& g) { return FixedTextView(g.GroupName) == name; });
}

bool HasGroup(const std::list<DevGroupInfo>& groups, const std::string& name) {
  return FindGroup(groups, name) != groups.end();
}

// The checks a new name passes after its own emptiness check: '#', its
// length, control characters, and a group of that name.
UINT CheckNewName(const std::list<DevGroupInfo>& groups, const std::string& name, bool hashFirst) {
  // The '#' test is done once at the start; hashFirst only decides whether the existing-group
  // refusal comes before it or after the other checks.
  const bool hash = name.find('#') != std::string::npos;
  // Adding asks for an existing group before the '#'; renaming after it.
  if (!hashFirst && HasGroup(groups, name)) return kMsgGroupExists;
  if (hash) return kMsgGroupNoHash;
  // A name that is too long is refused, never cut.
  if (name.size() > kNameRoom) return kMsgGroupNameTooLong;
  if (std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
      })) {
    return kMsgGroupControlCharacter;
  }
  if (hashFirst && HasGroup(groups, name)) return kMsgGroupExists;
  return 0;
}

}  // namespace

std::string DefaultGroupName(const std::list<DevGroupInfo>& groups) {
  for (const DevGroupInfo& group : groups) {
    if (group.nType == 1) return FixedText(group.GroupName);
  }
  // Empty when no group has nType 1.
  return {};
}

DevGroupResult AddDevGroup(const std::list<DevGroupInfo>& groups, const std::string& name, DevGroupChange* change) {
  if (name.empty()) return {kMsgGroupNameEmpty};
  if (const UINT refused = CheckNewName(groups, name, false)) return {refused};
  *change = DevGroupChange{groups, {}, {}};
  DevGroupInfo& group = change->groups.emplace_back();
  CopyFixedText(group.GroupName, name.c_str());
  group.nType = 0;
  return {kMsgGroupAdded, true};
}

DevGroupResult CheckDevGroupRemoval(const std::list<DevGroupInfo>& groups, const std::string& name) {
  if (name.empty()) return {kMsgGroupRemoveNameEmpty};
  const auto found = FindGroup(groups, name);
  if (found == groups.end()) return {kMsgGroupRemoveMissing};
  if (found->nType == 1) return {kMsgGroupDefaultKept};
  return {kMsgGroupRemoved, true};
}

DevGroupResult RemoveDevGroup(const std::list<DevGroupInfo>& groups, const std::string& name, DevGroupChange* change) {
  const DevGroupResult check = CheckDevGroupRemoval(groups, name);
  if (!check.done) return check;
  *change = DevGroupChange{groups, name, DefaultGroupName(groups)};
  // The check has already found the name in the list, so it is in the copy too and the position is
  // valid for erase.
  change->groups.erase(FindGroup(change->groups, name));
  return check;
}

DevGroupResult ModifyDevGroup(const std::list<DevGroupInfo>& groups, const std::string& shown,
                              const std::string& newName, DevGroupChange* change) {
  // An empty shown name is treated as no group shown.
  const auto group = shown.empty() ? groups.end() : FindGroup(groups, shown);
  if (group == groups.end()) return {kMsgGroupNotShown};
  if (group->nType == 1) return {kMsgGroupDefaultFixed};
  if (newName.empty()) return {kMsgGroupNewNameEmpty};
  // Renaming to the same name is refused as existing, because HasGroup finds the shown group
  // itself.
  if (const UINT refused = CheckNewName(groups, newName, true)) return {refused};
  *change = DevGroupChange{groups, shown, newName};
  CopyFixedText(FindGroup(change->groups, shown)->GroupName, newName.c_str());
  return {kMsgGroupModified, true};
}
