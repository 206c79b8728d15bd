// Device groups added, renamed and removed, without a window: each operation
// checks against the lists and describes its change, which the lists take
// only when it is made.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "core/text/fixed_text.h"
#include "settings/devices/dev_groups.h"

namespace {

// Builds a group record with its name copied into the fixed-size GroupName field; the type is 0
// unless given, and the fixture gives 1 only to "Default".
DevGroupInfo Group(const char* name, int type = 0) {
  DevGroupInfo group;
  CopyFixedText(group.GroupName, name);
  group.nType = type;
  return group;
}

// A device joins a group only by the text in its GroupName, so the tests expect
// ApplyDevGroupChange to rewrite that text when its group is renamed or removed.
DevInfo Device(const char* name, const char* group) {
  DevInfo dev;
  CopyFixedText(dev.DevName, name);
  CopyFixedText(dev.GroupName, group);
  return dev;
}

// Joins group names in list order with single blanks, e.g. "Default Yard Hall" for the fixture, so
// one comparison checks both which groups there are and their order.
std::string Names(const std::list<DevGroupInfo>& groups) {
  std::string out;
  for (const DevGroupInfo& g : groups) out += (out.empty() ? "" : " ") + FixedText(g.GroupName);
  return out;
}

// Writes each device as name@group, e.g. "Gate@Yard", so one comparison checks every device's
// group at once.
std::string GroupsOf(const std::list<DevInfo>& devices) {
  std::string out;
  for (const DevInfo& d : devices)
    out += (out.empty() ? "" : " ") + FixedText(d.DevName) + "@" + FixedText(d.GroupName);
  return out;
}

// Each test starts from fresh lists: Default first, Gate and Back in Yard, Door in Hall. A change
// to Yard therefore touches two devices and must leave Door alone.
class DevGroupsTest : public testing::Test {
 protected:
  std::list<DevGroupInfo> groups_ = {Group("Default", 1), Group("Yard"), Group("Hall")};
  std::list<DevInfo> devices_ = {Device("Gate", "Yard"), Device("Door", "Hall"), Device("Back", "Yard")};
  DevGroupChange change_;
};

}  // namespace

TEST_F(DevGroupsTest, AddRefusesWhatTheListCannotHold) {
  struct Case {
    std::string name;
    UINT message;
  } cases[] = {
      {"", kMsgGroupNameEmpty},
      {"Yard", kMsgGroupExists},
      {"Ya#rd", kMsgGroupNoHash},
      {std::string(256, 'g'), kMsgGroupNameTooLong},
      {"Ya\trd", kMsgGroupControlCharacter},
  };
  // Every case must be refused, and after the loop change_ must still hold no groups, so a refusal
  // never records a change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DevGroupResult result = AddDevGroup(groups_, c.name, &change_);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.message, c.message);
  }
  EXPECT_TRUE(change_.groups.empty());
  // A name of 255 characters is accepted where 256 were refused, which puts the length limit
  // between the two.
  const DevGroupResult added = AddDevGroup(groups_, std::string(255, 'g'), &change_);
  EXPECT_TRUE(added.done);
  EXPECT_EQ(added.message, kMsgGroupAdded);
  // A successful add only describes the change; groups_ keeps its three names until
  // ApplyDevGroupChange takes it.
  EXPECT_EQ(Names(groups_), "Default Yard Hall") << "not made yet";
  ApplyDevGroupChange(change_, groups_, devices_);
  EXPECT_EQ(groups_.size(), 4u);
  EXPECT_EQ(groups_.back().nType, 0);
  // Adding a group moves no device.
  EXPECT_EQ(GroupsOf(devices_), "Gate@Yard Door@Hall Back@Yard");
}

TEST_F(DevGroupsTest, RemovingAGroupMovesItsDevicesToTheDefaultGroup) {
  // An empty name, an unknown name and the default group are each refused, and none of them writes
  // anything into change_.
  EXPECT_EQ(RemoveDevGroup(groups_, "", &change_).message, kMsgGroupRemoveNameEmpty);
  EXPECT_EQ(RemoveDevGroup(groups_, "Garden", &change_).message, kMsgGroupRemoveMissing);
  // The default group stays: its devices would have no group to go to.
  EXPECT_EQ(RemoveDevGroup(groups_, "Default", &change_).message, kMsgGroupDefaultKept);
  EXPECT_TRUE(change_.groups.empty());

  // CheckDevGroupRemoval takes no change argument and only reports whether the removal may go
  // ahead.
  EXPECT_TRUE(CheckDevGroupRemoval(groups_, "Yard").done);
  const DevGroupResult removed = RemoveDevGroup(groups_, "Yard", &change_);
  EXPECT_TRUE(removed.done);
  EXPECT_EQ(removed.message, kMsgGroupRemoved);
  EXPECT_EQ(Names(groups_), "Default Yard Hall") << "not made yet";
  ApplyDevGroupChange(change_, groups_, devices_);
  EXPECT_EQ(Names(groups_), "Default Hall");
  // Both Yard devices now name Default, while Door, which was in Hall, keeps its group.
  EXPECT_EQ(GroupsOf(devices_), "Gate@Default Door@Hall Back@Default");
}

TEST_F(DevGroupsTest, RenamingAGroupTakesItsDevicesAlong) {
  struct Case {
    std::string shown, name;
    UINT message;
  } cases[] = {
      {"", "Garden", kMsgGroupNotShown},
      {"Default", "Garden", kMsgGroupDefaultFixed},
      {"Yard", "", kMsgGroupNewNameEmpty},
      {"Yard", "Gar#den", kMsgGroupNoHash},
      {"Yard", "Hall", kMsgGroupExists},
      {"Yard",
       "Gar\x01"
       "den",
       kMsgGroupControlCharacter},
  };
  // Each case pairs the group shown on the page with its new name; renaming the default group, or
  // renaming onto an existing name such as Hall, is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown + " -> " + c.name);
    EXPECT_EQ(ModifyDevGroup(groups_, c.shown, c.name, &change_).message, c.message);
  }
  EXPECT_TRUE(change_.groups.empty());

  const DevGroupResult renamed = ModifyDevGroup(groups_, "Yard", "Garden", &change_);
  EXPECT_TRUE(renamed.done);
  EXPECT_EQ(renamed.message, kMsgGroupModified);
  EXPECT_EQ(GroupsOf(devices_), "Gate@Yard Door@Hall Back@Yard") << "not made yet";
  ApplyDevGroupChange(change_, groups_, devices_);
  EXPECT_EQ(Names(groups_), "Default Garden Hall");
  EXPECT_EQ(GroupsOf(devices_), "Gate@Garden Door@Hall Back@Garden");
  // After another group is renamed, DefaultGroupName still answers "Default".
  EXPECT_EQ(DefaultGroupName(groups_), "Default");
}
