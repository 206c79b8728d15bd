/*
 * Turns the global device, group, user, role and map lists into TreeNode hierarchies that CDevTree
 * later copies into widgets. Each node carries its text, its image index and a raw pointer to the
 * list element it shows, so the lists must outlive the trees built from them. NVR and video server
 * records are merged by DevId into one device item with their channels under it, and the view
 * flags decide whether video server channels and non-camera types appear. While they append, the
 * builders keep positions as indexes, because appending to a std::vector can move its elements.
 */
#include "shell/device_tree/dev_tree_model.h"

#include <cstring>

#include "core/logs/client_log.h"
#include "shell/main_window/view_state.h"

// Any online word other than 1 counts as offline: nOnline 0 and nOnline 2 both give group 1.
int OnlineGroupOf(const DevInfo& dev) { return dev.nOnline == 1 ? 0 : 1; }

namespace {

bool IsOnline(const DevInfo& dev) { return OnlineGroupOf(dev) == 0; }

// Video server channels appear in live video, record query, alarm info and the TV wall.
bool ShowsChannels(const DevTreeView& view) { return view.showChannels || view.curModule == kModuleWall; }

// Decoders and relay server entries appear only where the caller asks for every
// type, on the configuration manager's devices and maintenance pages, and on the TV wall.
bool ShowsOtherTypes(const DevTreeView& view) {
  return view.showAllTypes || (view.curModule == kModuleCfg && (view.cfgPage == 0 || view.cfgPage == 4)) ||
         view.curModule == kModuleWall;
}

TreeNode Item(const std::string& text, int image) {
  TreeNode node;
  node.text = text;
  node.image = image;
  return node;
}

TreeNode DeviceItem(DevInfo& dev, const std::string& text, int image) {
  TreeNode node = Item(text, image);
  node.dataKind = DevTreeData::kDevice;
  node.data = &dev;
  return node;
}

// CountText("Online", 3) gives "Online(3)".
std::string CountText(const std::string& text, int count) { return text + "(" + std::to_string(count) + ")"; }

// Depth-first in pre-order with the node itself first, so among duplicate texts the earliest item
// wins; null when nothing matches.
TreeNode* FindByText(TreeNode& node, const std::string& text) {
  if (node.text == text) return &node;
  for (TreeNode& child : node.children)
    if (TreeNode* found = FindByText(child, text)) return found;
  return nullptr;
}

}  // namespace

// Reads the globals at the time of the call; a view taken once does not follow later changes of
// module or page.
DevTreeView DevTreeView::Current(bool showAllTypes) {
  DevTreeView view;
  view.showAllTypes = showAllTypes;
  view.showChannels = g_bShowChannels != 0;
  view.curModule = g_nCurModule;
  view.cfgPage = g_nCfgPage;
  return view;
}

int AlarmBlinkImage(const DevInfo& dev, bool on) { return on ? kImgAlarm : DevStateImage(dev); }

std::string DeviceKeyText(const DevInfo& dev) {
  // Only an NVR channel record (CurNVRChannel 1 or more) is prefixed by its IPAddr and a colon; an
  // NVR's own record and every other type give DevName alone.
  if (dev.DevType == kDevTypeNvr && dev.CurNVRChannel >= 1) return std::string(dev.IPAddr) + ":" + dev.DevName;
  return dev.DevName;
}

std::string RelayDeviceKeyText(const std::string& mac, const std::string& name) { return mac + ":" + name; }

std::string RelayNvrKeyText(const std::string& mac, const std::string& ip, const std::string& name) {
  return mac + ":" + ip + ":" + name;
}

std::string StreamChannelText(const char* devName) {
  // strnlen is bounded by the DevName array, so a name that fills the array without a terminator
  // is still read within it. "Camera01-Stream1" (16 characters) keeps its last 7, "Stream1";
  // "Cam1" (4) is kept whole.
  const size_t length = strnlen(devName, sizeof(DevInfo::DevName));
  return length <= 7 ? std::string(devName, length) : std::string(devName + length - 7, 7);
}

TreeNode BuildDevTree(std::list<DevInfo>& devices, std::list<DevGroupInfo>& groups, const DevTreeView& view,
                      const DevTreeTexts& texts) {
  TreeNode root = Item(texts.deviceList, kImgMultiChannel);
  // Devices without groups give no log but still an empty tree: items are only added while the
  // groups are walked, so a device whose GroupName matches no group is never shown.
  if (devices.empty() && groups.empty()) {
    WriteLog(6,
             "CDevTree::InitDevTree(): g_lstDevInfo.size() == 0 && g_lstDevGroupInfo.size() == 0, "
             "init dev tree refused.");
    return root;
  }
  // The device key lives for the whole fill: channels of a multi-channel device
  // filed in a later group still hang under the device item of the first group.
  std::string lastKey;
  // The current device item is kept by index because appending to the group or device vectors can
  // move their elements and leave a stored reference dangling.
  size_t deviceGroup = 0, deviceIndex = 0;
  bool haveDevice = false;
  // Gives the current device item once one exists, otherwise the group item itself.
  auto channelParent = [&](size_t group) -> TreeNode& {
    TreeNode& owner = root.children[haveDevice ? deviceGroup : group];
    return haveDevice ? owner.children[deviceIndex] : owner;
  };
  for (DevGroupInfo& group : groups) {
    TreeNode groupItem = Item(group.GroupName, kImgGroup);
    groupItem.dataKind = DevTreeData::kGroup;
    groupItem.data = &group;
    root.children.push_back(std::move(groupItem));
    const size_t groupIndex = root.children.size() - 1;
    for (DevInfo& dev : devices) {
      if (strcmp(dev.GroupName, group.GroupName) != 0) continue;
      TreeNode& groupNode = root.children[groupIndex];
      if (dev.DevType == kDevTypeNvr || dev.DevType == kDevTypeDvs) {
        // A new device item starts only when DevId differs from the last multi-channel record, so
        // the records of one device share an item only while they are adjacent in the list; the
        // item's data is the first record of that run.
        if (lastKey != dev.DevId) {
          lastKey = dev.DevId;
          groupNode.children.push_back(DeviceItem(dev, dev.DevId, kImgMultiChannel));
          haveDevice = true;
          deviceGroup = groupIndex;
          deviceIndex = groupNode.children.size() - 1;
        }
        // An NVR's own record (CurNVRChannel below 1) adds only the device item; video server
        // records add a channel item only while channels are shown.
        if (dev.DevType == kDevTypeNvr && dev.CurNVRChannel >= 1)
          channelParent(groupIndex).children.push_back(DeviceItem(dev, dev.DevName, DevStateImage(dev)));
        else if (dev.DevType == kDevTypeDvs && ShowsChannels(view))
          channelParent(groupIndex)
              .children.push_back(DeviceItem(dev, StreamChannelText(dev.DevName), DevStateImage(dev)));
      } else if (dev.DevType == kDevTypeIpc || ShowsOtherTypes(view)) {
        groupNode.children.push_back(DeviceItem(dev, dev.DevName, DevStateImage(dev)));
      }
    }
  }
  // Relay servers (the "VSS" branch) join this tree once the relay client keeps its list.
  return root;
}

TreeNode BuildOnlineDevTree(std::list<DevInfo>& devices, const std::list<DevGroupInfo>& groups, const DevTreeView& view,
                            const DevTreeTexts& texts) {
  TreeNode root = Item(texts.deviceList, kImgMultiChannel);
  root.children.push_back(Item(texts.online, kImgGroup));
  root.children.push_back(Item(texts.offline, kImgGroup));
  // With both lists empty the two groups keep their plain texts, without a count.
  if (devices.empty() && groups.empty()) return root;
  // Counts each NVR's own record, every video server record (a server with four channel records
  // adds 4) and every other shown device; NVR channel records are not counted.
  int counts[2] = {0, 0};  // online, offline
  std::string lastKey;
  int deviceBucket = -1;
  size_t deviceIndex = 0;
  for (DevInfo& dev : devices) {
    const int bucket = IsOnline(dev) ? 0 : 1;
    std::vector<TreeNode>& chosen = root.children[bucket].children;
    // Found again on each pass from bucket and index, since the previous push_back may have moved
    // the vector; null until the first device item exists.
    TreeNode* device = deviceBucket < 0 ? nullptr : &root.children[deviceBucket].children[deviceIndex];
    if (dev.DevType == kDevTypeNvr) {
      // An NVR record whose DevName lacks "Channel" is taken as the NVR itself; each NVR record
      // after it hangs under the latest device item, even when that item sits in the other group.
      if (strstr(dev.DevName, "Channel") == nullptr) {  // the NVR itself
        ++counts[bucket];
        chosen.push_back(DeviceItem(dev, dev.DevId, kImgMultiChannel));
        deviceBucket = bucket;
        deviceIndex = chosen.size() - 1;
      } else {  // a channel: not counted; it carries its record so the panel can open and re-image it
        TreeNode& parent = device != nullptr ? *device : root.children[bucket];
        parent.children.push_back(DeviceItem(dev, dev.DevName, IsOnline(dev) ? kImgOnline : kImgOffline));
      }
    } else if (dev.DevType == kDevTypeDvs) {
      ++counts[bucket];
      // The group of a video server's item is fixed by its first record; the later channels of the
      // same DevId follow it there whatever their own state.
      if (lastKey != dev.DevId) {
        lastKey = dev.DevId;
        chosen.push_back(DeviceItem(dev, dev.DevId, kImgMultiChannel));
        deviceBucket = bucket;
        deviceIndex = chosen.size() - 1;
        device = &chosen.back();
      }
      if (ShowsChannels(view))
        device->children.push_back(DeviceItem(dev, StreamChannelText(dev.DevName), DevStateImage(dev)));
    } else if (dev.DevType == kDevTypeIpc || ShowsOtherTypes(view)) {
      ++counts[bucket];
      chosen.push_back(DeviceItem(dev, dev.DevName, IsOnline(dev) ? DevStateImage(dev) : kImgOffline));
    }
  }
  // The counts join the texts only after the walk, e.g. "Online(5)" and "Offline(2)".
  root.children[0].text = CountText(texts.online, counts[0]);
  root.children[1].text = CountText(texts.offline, counts[1]);
  return root;
}

TreeNode BuildChannelCheckTree(std::list<DevInfo>& devices, const std::string& rootText) {
  TreeNode root = Item(rootText, kImgMultiChannel);
  for (DevInfo& dev : devices) {
    if (dev.DevType == kDevTypeDecoder) continue;
    const bool nvr = dev.DevType == kDevTypeNvr;
    // An NVR's own record is skipped, so only its channels can be checked; relay entries and the
    // other types stay.
    if (nvr && dev.CurNVRChannel < 1) continue;
    const std::string text = nvr ? std::string(dev.DevId) + "-" + dev.DevName : std::string(dev.DevName);
    root.children.push_back(DeviceItem(dev, text, DevStateImage(dev)));
  }
  return root;
}

TreeNode BuildUserTree(std::list<UserInfo>& users, std::list<GroupInfo>& groups, const std::string& rootText) {
  TreeNode root = Item(rootText, kImgMultiChannel);
  for (GroupInfo& group : groups) {
    TreeNode groupItem = Item(group.GroupName, kImgGroup);
    groupItem.dataKind = DevTreeData::kUserGroup;
    groupItem.data = &group;
    for (UserInfo& user : users) {
      // Users match groups by name: a user whose group name matches no group is left out, and a
      // group without users still gets its item.
      if (strcmp(user.GroupName, group.GroupName) != 0) continue;
      TreeNode userItem = Item(user.UserName, kImgMultiChannel);
      userItem.dataKind = DevTreeData::kUser;
      userItem.data = &user;
      groupItem.children.push_back(std::move(userItem));
    }
    root.children.push_back(std::move(groupItem));
  }
  return root;
}

TreeNode BuildRoleTree(std::list<RoleInfo>& roles, const std::string& rootText) {
  TreeNode root = Item(rootText, kImgMultiChannel);
  for (RoleInfo& role : roles) {
    TreeNode roleItem = Item(role.RoleName, kImgMultiChannel);
    roleItem.dataKind = DevTreeData::kRole;
    roleItem.data = &role;
    root.children.push_back(std::move(roleItem));
  }
  return root;
}

TreeNode BuildMapTree(const std::vector<MapEntry>& maps, const std::string& rootText) {
  TreeNode root = Item(rootText, kImgMultiChannel);
  for (const MapEntry& map : maps) {
    // Only items already added are searched, so a map listed before its parent map, or whose
    // parent name matches nothing, lands under the root; a parent named like the root text also
    // means the root.
    TreeNode* parent = FindByText(root, map.parent);
    (parent != nullptr ? parent : &root)->children.push_back(Item(map.name, kImgMultiChannel));
  }
  return root;
}
