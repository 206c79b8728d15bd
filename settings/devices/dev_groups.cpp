#include "settings/devices/dev_groups.h"

#include <algorithm>

#include "core/fixed_text.h"

namespace {

constexpr size_t kNameRoom = sizeof(DevGroupInfo::GroupName) - 1;

std::list<DevGroupInfo>::iterator FindGroup(std::list<DevGroupInfo>& groups, const std::string& name) {
  return std::find_if(groups.begin(), groups.end(),
                      [&](const DevGroupInfo& g) { return FixedTextView(g.GroupName) == name; });
}

bool HasGroup(const std::list<DevGroupInfo>& groups, const std::string& name) {
  return std::any_of(groups.begin(), groups.end(),
                     [&](const DevGroupInfo& g) { return FixedTextView(g.GroupName) == name; });
}

// The checks a new name passes after its own emptiness check: '#', its
// length, control characters, and a group of that name.
UINT CheckNewName(const std::list<DevGroupInfo>& groups, const std::string& name, bool hashFirst) {
  const bool hash = name.find('#') != std::string::npos;
  // Adding asks for an existing group before the '#'; renaming after it.
  if (!hashFirst && HasGroup(groups, name)) return kMsgGroupExists;
  if (hash) return kMsgGroupNoHash;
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

void RenameDevices(std::list<DevInfo>& devices, const std::string& from, const std::string& to) {
  for (DevInfo& dev : devices) {
    if (FixedTextView(dev.GroupName) == from) CopyFixedText(dev.GroupName, to.c_str());
  }
}

}  // namespace

std::string DefaultGroupName(const std::list<DevGroupInfo>& groups) {
  for (const DevGroupInfo& group : groups) {
    if (group.nType == 1) return FixedText(group.GroupName);
  }
  return {};
}

DevGroupResult AddDevGroup(std::list<DevGroupInfo>& groups, const std::string& name) {
  if (name.empty()) return {kMsgGroupNameEmpty};
  if (const UINT refused = CheckNewName(groups, name, false)) return {refused};
  DevGroupInfo& group = groups.emplace_back();
  CopyFixedText(group.GroupName, name.c_str());
  group.nType = 0;
  return {kMsgGroupAdded, true};
}

DevGroupResult CheckDevGroupRemoval(const std::list<DevGroupInfo>& groups, const std::string& name) {
  if (name.empty()) return {kMsgGroupRemoveNameEmpty};
  const auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const DevGroupInfo& g) { return FixedTextView(g.GroupName) == name; });
  if (found == groups.end()) return {kMsgGroupRemoveMissing};
  if (found->nType == 1) return {kMsgGroupDefaultKept};
  return {kMsgGroupRemoved, true};
}

DevGroupResult RemoveDevGroup(std::list<DevGroupInfo>& groups, std::list<DevInfo>& devices, const std::string& name) {
  const DevGroupResult check = CheckDevGroupRemoval(groups, name);
  if (!check.done) return check;
  RenameDevices(devices, name, DefaultGroupName(groups));
  groups.erase(FindGroup(groups, name));
  return check;
}

DevGroupResult ModifyDevGroup(std::list<DevGroupInfo>& groups, std::list<DevInfo>& devices, const std::string& shown,
                              const std::string& newName) {
  const auto group = shown.empty() ? groups.end() : FindGroup(groups, shown);
  if (group == groups.end()) return {kMsgGroupNotShown};
  if (group->nType == 1) return {kMsgGroupDefaultFixed};
  if (newName.empty()) return {kMsgGroupNewNameEmpty};
  if (const UINT refused = CheckNewName(groups, newName, true)) return {refused};
  RenameDevices(devices, shown, newName);
  CopyFixedText(group->GroupName, newName.c_str());
  return {kMsgGroupModified, true};
}
