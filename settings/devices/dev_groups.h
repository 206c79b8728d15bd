// The device groups of the device page: added, renamed and removed in the
// group list, their devices following a rename or moving to the default
// group (nType 1) when their group goes. Each operation checks all of its
// input against the group list and changes nothing: when every check passed
// it describes the change (DevGroupChange, dev_info_store.h), which the page
// writes to "DevInfo.xml" first and makes in the lists only once it was
// written (ChangeDevGroupsSaved). The result is the message the page shows
// (a string id).
//
// Names are GBK text as typed; besides the page's checks a name longer than
// the record field (255 bytes) and a name with control characters are
// refused, and the default group is never removed (its devices would have
// nowhere to go).
#pragma once

#include <list>
#include <string>

#include "core/devices/dev_info.h"
#include "core/stores/dev_info_store.h"
#include "platform/win_types.h"

enum DevGroupMessage : UINT {
  kMsgGroupNameEmpty = 595,        // "Please input group name!"
  kMsgGroupExists = 596,           // "The group already exist!"
  kMsgGroupAdded = 597,            // "Add device group success!"
  kMsgGroupRemoveNameEmpty = 599,  // "Please input group name to be removed!"
  kMsgGroupRemoved = 601,          // "Remove group success!"
  kMsgGroupRemoveMissing = 602,    // "The device group to be removed does not exist!"
  kMsgGroupNotShown = 603,         // "Please select device group to be modified!"
  kMsgGroupNewNameEmpty = 604,     // "Please input device group name!"
  kMsgGroupModified = 605,         // "Modify device group success!"
  kMsgGroupNoHash = 630,           // "can not contain # character"
  kMsgGroupDefaultFixed = 1442,    // "Not allowed to modify default group."
  kMsgGroupNameTooLong = 54002,    // the users page's text for a name past 255 bytes
  kMsgGroupControlCharacter = 47001,
  kMsgGroupDefaultKept = 47007,  // the default group cannot be removed
};

struct DevGroupResult {
  UINT message = 0;
  bool done = false;
};

// A group (nType 0) named `name` appended.
DevGroupResult AddDevGroup(const std::list<DevGroupInfo>& groups, const std::string& name, DevGroupChange* change);

// The checks of a removal (for a question first); done when the group may go.
DevGroupResult CheckDevGroupRemoval(const std::list<DevGroupInfo>& groups, const std::string& name);
// The group's devices moved to the default group, and the group erased.
DevGroupResult RemoveDevGroup(const std::list<DevGroupInfo>& groups, const std::string& name, DevGroupChange* change);

// The group `shown` (the group last shown on the page; empty: none) and its
// devices renamed to `newName`.
DevGroupResult ModifyDevGroup(const std::list<DevGroupInfo>& groups, const std::string& shown,
                              const std::string& newName, DevGroupChange* change);

// The default group's name ("" when there is none).
std::string DefaultGroupName(const std::list<DevGroupInfo>& groups);
