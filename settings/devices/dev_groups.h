// The device groups of the device page: added, renamed and removed in the
// group list, their devices following a rename or moving to the default
// group (nType 1) when their group goes. Each operation checks all of its
// input first and changes nothing unless every check passed; the result is
// the message the page shows (a string id). The caller holds g_csAppData
// around a change of the lists and saves "DevInfo.xml" after a success.
//
// Names are GBK text as typed; besides the page's checks a name longer than
// the record field (255 bytes) and a name with control characters are
// refused, and the default group is never removed (its devices would have
// nowhere to go).
#pragma once

#include <list>
#include <string>

#include "core/dev_info.h"
#include "platform/win_types.h"

enum DevGroupMessage : UINT {
  kMsgGroupNameEmpty = 595,         // "Please input group name!"
  kMsgGroupExists = 596,            // "The group already exist!"
  kMsgGroupAdded = 597,             // "Add device group success!"
  kMsgGroupRemoveNameEmpty = 599,   // "Please input group name to be removed!"
  kMsgGroupRemoved = 601,           // "Remove group success!"
  kMsgGroupRemoveMissing = 602,     // "The device group to be removed does not exist!"
  kMsgGroupNotShown = 603,          // "Please select device group to be modified!"
  kMsgGroupNewNameEmpty = 604,      // "Please input device group name!"
  kMsgGroupModified = 605,          // "Modify device group success!"
  kMsgGroupNoHash = 630,            // "can not contain # character"
  kMsgGroupDefaultFixed = 1442,     // "Not allowed to modify default group."
  kMsgGroupNameTooLong = 54002,     // the users page's text for a name past 255 bytes
  kMsgGroupControlCharacter = 47001,
  kMsgGroupDefaultKept = 47007,     // the default group cannot be removed
};

struct DevGroupResult {
  UINT message = 0;
  bool done = false;
};

// Appends a group (nType 0) named `name`.
DevGroupResult AddDevGroup(std::list<DevGroupInfo>& groups, const std::string& name);

// The checks of a removal without removing anything (for a question first);
// done when the group may go.
DevGroupResult CheckDevGroupRemoval(const std::list<DevGroupInfo>& groups, const std::string& name);
// Moves the group's devices to the default group and erases the group.
DevGroupResult RemoveDevGroup(std::list<DevGroupInfo>& groups, std::list<DevInfo>& devices, const std::string& name);

// Renames the group `shown` (the group last shown on the page; empty: none)
// and its devices to `newName`.
DevGroupResult ModifyDevGroup(std::list<DevGroupInfo>& groups, std::list<DevInfo>& devices, const std::string& shown,
                              const std::string& newName);

// The default group's name ("" when there is none).
std::string DefaultGroupName(const std::list<DevGroupInfo>& groups);
