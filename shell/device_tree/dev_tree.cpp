/*
 * Builds and refreshes the Qt trees of devices, relay servers, record schemes, users, roles,
 * channels and maps from the global stores, through one shared CDevTree. Builders produce a
 * TreeNode hierarchy, and Fill turns it into items. Each item keeps its record pointer, its kind
 * and its image index in three user data roles, which ItemData, ItemKind and ItemImage read back.
 * The update methods walk the existing items and change only their icons, or replace one device
 * item in place. Init creates any missing device controls, then creates stream objects and
 * registers the devices under the app-data lock.
 */
#include "shell/device_tree/dev_tree.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/logs/client_log.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme.h"
#include "core/stores/user_info.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "live/streams/gimbro_events.h"
#include "maker/gimbro/gimbro.h"
#include "maker/streva/streva_ctrl.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "relay/login/vss_info.h"
#include "shell/device_tree/dev_tree_images.h"
#include "shell/device_tree/device_list_rules.h"
#include "shell/device_tree/relay_tree_model.h"
#include "shell/devices/dev_registration.h"
#include "shell/devices/live_controls.h"
#include "shell/main_window/view_state.h"

namespace {

// Each item stores three values in column 0: the record pointer, its DevTreeData kind and its
// image index.
constexpr int kDataRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;

// A string of the table, or the given text when the table lacks it.
std::string Text(UINT id, const char* fallback) {
  const CString text = LoadStringA(id);
  // An empty table entry falls back to the given English text.
  return text.empty() ? fallback : text;
}

DevTreeTexts Texts() {
  DevTreeTexts texts;
  texts.deviceList = Text(324, "Device List");
  texts.online = Text(325, "Online");
  texts.offline = Text(326, "Offline");
  return texts;
}

DevInfo* ItemDevice(const QTreeWidgetItem* item) {
  // Only items stored with the device kind are read as DevInfo, so group, scheme or relay pointers
  // are never cast to it here.
  if (item->data(0, kKindRole).toInt() != static_cast<int>(DevTreeData::kDevice)) return nullptr;
  return static_cast<DevInfo*>(CDevTree::ItemData(item));
}

// Every item below (and with) `item`, depth first.
void ForEachItem(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& visit) {
  // A parent is visited before its children, which lets a callback test childCount to pick out
  // leaves.
  visit(item);
  for (int i = 0; i < item->childCount(); ++i) ForEachItem(item->child(i), visit);
}

void ForEachItem(QTreeWidget* tree, const std::function<void(QTreeWidgetItem*)>& visit) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i) ForEachItem(tree->topLevelItem(i), visit);
}

// The relay servers (logged in, or kept offline) and their devices as the trees see them.
std::vector<RelayTreeServer> RelayServers() {
  std::vector<RelayTreeServer> servers;
  for (Vemo2Node& node : g_lstVssInfo) {
    RelayTreeServer server;
    server.name = node.DevName;
    server.online = node.IsOnline();
    for (RelayDevice& dev : node.lstRelayDevice) {
      // Each entry keeps a pointer into its node's lstRelayDevice; the relay items store that
      // pointer as their data.
      server.devices.push_back({dev.nType, dev.IPAddr, dev.DevName, dev.nParentId, dev.nId, dev.nState, &dev});
    }
    servers.push_back(std::move(server));
  }
  return servers;
}

RelayDevice* ItemRelayDevice(const QTreeWidgetItem* item) {
  if (CDevTree::ItemKind(item) != DevTreeData::kRelayDevice) return nullptr;
  return static_cast<RelayDevice*>(CDevTree::ItemData(item));
}

// The "VSS" item among the root's children, or null.
QTreeWidgetItem* VssItem(QTreeWidget* tree) {
  // Only the direct children of the first top-level item are searched, by exact text.
  if (tree == nullptr || tree->topLevelItemCount() == 0) return nullptr;
  QTreeWidgetItem* root = tree->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) {
    if (root->child(i)->text(0) == QStringLiteral("VSS")) return root->child(i);
  }
  return nullptr;
}

}  // namespace

CDevTree* CDevTree::GetInstance() {
  // Created on the first call and never deleted.
  static CDevTree* instance = new CDevTree();  // kept for the whole run
  return instance;
}

CDevTree::CDevTree() : m_images(MakeDevTreeImages()) {}

void CDevTree::CreateControls() {
  // Only missing controls are made. The events object is advised to the gimbro control only when
  // it is created here.
  if (g_pGimbroCtrl == nullptr) g_pGimbroCtrl = new CGimbroCtrl();
  if (g_pGimbroEvents == nullptr) {
    g_pGimbroEvents = new CGimbroEvents();
    g_pGimbroCtrl->Advise(g_pGimbroEvents);
  }
  if (g_pStrevaCtrl == nullptr) g_pStrevaCtrl = new CStrevaCtrl();
}

long CDevTree::Init() {
  WriteLog(6, "CDevTree::Init(): Begin initialize... ... ");
  CreateControls();
  // The lock covers both stream creation and registration over g_lstDevInfo; the result is always
  // 0.
  CsLock lock(&g_csAppData);
  CreateStreamObjects(g_lstDevInfo, DevControls{g_pGimbroCtrl, g_pGimbroEvents, g_pStrevaCtrl});
  RegisterDevices(g_lstDevInfo, g_pGimbroCtrl, g_SyncTime);
  return 0;
}

void* CDevTree::ItemData(const QTreeWidgetItem* item) {
  // A null item gives null data, and ItemKind below reads a null item as kNone.
  return item == nullptr ? nullptr : item->data(0, kDataRole).value<void*>();
}

DevTreeData CDevTree::ItemKind(const QTreeWidgetItem* item) {
  return item == nullptr ? DevTreeData::kNone : static_cast<DevTreeData>(item->data(0, kKindRole).toInt());
}

int CDevTree::ItemImage(const QTreeWidgetItem* item) { return item->data(0, kImageRole).toInt(); }

void CDevTree::SetImage(QTreeWidgetItem* item, int image) {
  // The index is stored beside the icon so that ItemImage can tell which image an item shows.
  item->setData(0, kImageRole, image);
  item->setIcon(0, Image(image));
}

QTreeWidgetItem* CDevTree::AddItem(QTreeWidgetItem* parent, const TreeNode& node) {
  // With a null parent the item is left free, for Fill or insertChild to place. Children are added
  // depth first, in the node's order.
  auto* item = new QTreeWidgetItem(parent);
  item->setText(0, codepage::ToQString(node.text));
  item->setData(0, kDataRole, QVariant::fromValue(node.data));
  item->setData(0, kKindRole, static_cast<int>(node.dataKind));
  SetImage(item, node.image);
  for (const TreeNode& child : node.children) AddItem(item, child);
  return item;
}

void CDevTree::Fill(QTreeWidget* tree, const TreeNode& root) {
  // clear deletes the old items, so any item pointers held from before become invalid. The new
  // tree is then fully expanded and scrolled to its root.
  tree->clear();
  auto* rootItem = AddItem(nullptr, root);
  tree->addTopLevelItem(rootItem);
  tree->expandAll();
  tree->scrollToItem(rootItem, QAbstractItemView::PositionAtTop);
}

void CDevTree::InitDevTree(QTreeWidget* tree, BOOL showAllTypes) {
  if (tree == nullptr) return;
  const DevTreeView view = DevTreeView::Current(showAllTypes != 0);
  TreeNode root = BuildDevTree(g_lstDevInfo, g_lstDevGroupInfo, view, Texts());
  TreeNode vss;
  // The relay branch is appended last, and only when its builder returns true.
  if (BuildVssBranch(RelayServers(), view, vss)) root.children.push_back(std::move(vss));
  Fill(tree, root);
}

void CDevTree::InitOnlineDevTree(QTreeWidget* tree, BOOL showAllTypes) {
  if (tree == nullptr) return;
  const DevTreeView view = DevTreeView::Current(showAllTypes != 0);
  const DevTreeTexts texts = Texts();
  TreeNode root = BuildOnlineDevTree(g_lstDevInfo, g_lstDevGroupInfo, view, texts);
  TreeNode vss;
  if (BuildVssOnlineBranch(RelayServers(), view, texts, vss)) root.children.push_back(std::move(vss));
  Fill(tree, root);
}

void CDevTree::UpdateVssIcons(QTreeWidget* tree) {
  QTreeWidgetItem* vss = VssItem(tree);
  if (vss == nullptr) return;
  ForEachItem(vss, [&](QTreeWidgetItem* item) {
    const RelayDevice* dev = ItemRelayDevice(item);
    // Only relay device leaves are re-imaged; a negative state image leaves the icon as it was.
    if (item->childCount() != 0 || dev == nullptr) return;
    const int image = RelayStateImage(dev->nState);
    if (image >= 0) SetImage(item, image);
  });
}

void CDevTree::SetVssAlarmImage(QTreeWidget* tree, const CString& devName, const CString& mac, BOOL on) {
  QTreeWidgetItem* vss = VssItem(tree);
  if (vss == nullptr) return;
  bool done = false;
  ForEachItem(vss, [&](QTreeWidgetItem* item) {
    const RelayDevice* dev = ItemRelayDevice(item);
    // Once one leaf has matched both name and MAC, done keeps the rest of the walk from changing
    // anything. Turning the alarm off goes back to the leaf's state image.
    if (done || item->childCount() != 0 || dev == nullptr) return;
    if (devName != dev->DevName || mac != dev->MACAddr) return;
    const int image = on ? static_cast<int>(kImgAlarm) : RelayStateImage(dev->nState);
    if (image >= 0) SetImage(item, image);
    done = true;
  });
}

void CDevTree::UpdateDevIcons(QTreeWidget* tree) {
  if (tree == nullptr) return;
  // In the configuration module (but for the record scheme page) video server records are not re-imaged.
  const bool skipDvs = g_nCurModule == kModuleCfg && g_nCfgPage != 2;
  ForEachItem(tree, [&](QTreeWidgetItem* item) {
    const DevInfo* shown = ItemDevice(item);
    if (item->childCount() != 0 || shown == nullptr) return;
    for (const DevInfo& dev : g_lstDevInfo) {
      // A record is matched by both name and id. A skipped video server record lets the search go
      // on to later records; any other match ends it with break.
      if (strcmp(dev.DevName, shown->DevName) != 0 || strcmp(dev.DevId, shown->DevId) != 0) continue;
      if (skipDvs && dev.DevType == kDevTypeDvs) continue;
      const int image = DevStateImage(dev);
      // The NVR's own record (channel 0) shows the multi-channel image, unless its state image is
      // the watched-recording one.
      const bool nvrItself = dev.DevType == kDevTypeNvr && dev.CurNVRChannel == 0;
      SetImage(item, nvrItself && image != kImgOnlineWatchedRecording ? kImgMultiChannel : image);
      break;
    }
  });
}

// Returns true for a null or empty tree. Devices under group 0 must have OnlineGroupOf 0, and
// devices under group 1 must have 1; deeper items are not checked. False means some device sits
// under the wrong group.
bool CDevTree::OnlineTreeInStep(QTreeWidget* tree) const {
  if (tree == nullptr || tree->topLevelItemCount() == 0) return true;
  const QTreeWidgetItem* root = tree->topLevelItem(0);
  // "Online" and "Offline", then perhaps the relay branch: devices stand right below the first two.
  for (int group = 0; group < 2 && group < root->childCount(); ++group) {
    const QTreeWidgetItem* groupItem = root->child(group);
    for (int i = 0; i < groupItem->childCount(); ++i) {
      const DevInfo* dev = ItemDevice(groupItem->child(i));
      if (dev != nullptr && OnlineGroupOf(*dev) != group) return false;
    }
  }
  return true;
}

int CDevTree::UpdateDevItem(QTreeWidget* tree, const CString& devId) {
  if (tree == nullptr || tree->topLevelItemCount() == 0) return 0;
  QTreeWidgetItem* root = tree->topLevelItem(0);
  root->setExpanded(true);
  QTreeWidgetItem* found = nullptr;
  // Only the items right below the root's groups are searched, and the first item with the id
  // wins. Every path of the method returns 0.
  for (int g = 0; g < root->childCount() && found == nullptr; ++g) {
    QTreeWidgetItem* group = root->child(g);
    for (int d = 0; d < group->childCount() && found == nullptr; ++d) {
      const DevInfo* dev = ItemDevice(group->child(d));
      if (dev != nullptr && devId == dev->DevId) found = group->child(d);
    }
  }
  // An id that is not in the tree, or that has no records left, leaves the tree unchanged, because
  // these returns come before the delete.
  if (found == nullptr) return 0;
  const std::string ownName = ItemDevice(found)->DevName;
  QTreeWidgetItem* group = found->parent();
  const int index = group->indexOfChild(found);
  std::vector<DevInfo*> records;
  DevInfo* own = nullptr;
  // Example: the item is named A with id X, and the records are (X,ch1), (X,A), (X,ch2). Own is
  // (X,A), and the channels are ch1 and ch2 in list order. Only the first record with the item's
  // name becomes own; any later one becomes a channel.
  for (DevInfo& dev : g_lstDevInfo) {
    if (devId != dev.DevId) continue;
    if (own == nullptr && ownName == dev.DevName) own = &dev;
    else records.push_back(&dev);
  }
  if (own == nullptr) {  // the device's own record is gone: the first record stands for it
    if (records.empty()) return 0;
    own = records.front();
    records.erase(records.begin());
  }
  // The new device item takes the old one's place before the channels join it,
  // whatever the order of the records in the list.
  delete found;
  TreeNode deviceNode;
  // The rebuilt item shows the id rather than the name and takes the multi-channel image. Its
  // channels only get the online or offline image.
  deviceNode.text = own->DevId;
  deviceNode.image = kImgMultiChannel;
  deviceNode.dataKind = DevTreeData::kDevice;
  deviceNode.data = own;
  for (DevInfo* dev : records) {
    TreeNode channel;
    channel.text = dev->DevName;
    channel.image = dev->nOnline == 1 ? kImgOnline : kImgOffline;
    channel.dataKind = DevTreeData::kDevice;
    channel.data = dev;
    deviceNode.children.push_back(std::move(channel));
  }
  QTreeWidgetItem* item = AddItem(nullptr, deviceNode);
  // Inserting at the old index keeps the device's position within its group.
  group->insertChild(index, item);
  item->setExpanded(true);
  return 0;
}

void CDevTree::SetAlarmImage(QTreeWidget* tree, const CString& devName, BOOL on) {
  if (tree == nullptr) return;
  ForEachItem(tree, [&](QTreeWidgetItem* item) {
    const DevInfo* dev = ItemDevice(item);
    if (item->childCount() != 0 || dev == nullptr || devName != dev->DevName) return;
    // Only leaves with the matching device name change. A device that is not an IPC blinks only
    // while channels are shown.
    if (dev->DevType == kDevTypeIpc || g_bShowChannels) SetImage(item, AlarmBlinkImage(*dev, on != 0));
  });
}

void CDevTree::InitRecSchemeTree(QTreeWidget* tree) {
  if (tree == nullptr) return;
  TreeNode root;
  root.text = Text(327, "Record strategy");
  root.image = kImgMultiChannel;
  {
    CsLock lock(&g_csAppData);  // the recording thread walks the schemes under this lock
    for (RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
      if (scheme == nullptr) continue;
      TreeNode schemeItem;
      schemeItem.text = FixedText(scheme->SchemeName);
      schemeItem.image = kImgGroup;
      schemeItem.data = scheme;
      for (DevInfo& dev : g_lstDevInfo) {
        const bool nvr = dev.DevType == kDevTypeNvr;
        // An NVR's own record (channel below 1) is left out, so only its channels can appear under
        // a scheme.
        if (nvr && dev.CurNVRChannel < 1) continue;
        // Membership compares name and id against the scheme's copies, but the item's data points
        // at the g_lstDevInfo record.
        const bool inScheme = std::any_of(scheme->lstDev.begin(), scheme->lstDev.end(), [&](const DevInfo& copy) {
          return strcmp(copy.DevName, dev.DevName) == 0 && strcmp(copy.DevId, dev.DevId) == 0;
        });
        if (!inScheme) continue;
        TreeNode channel;
        channel.text = nvr ? FixedText(dev.DevId) + "-" + FixedText(dev.DevName) : FixedText(dev.DevName);
        channel.image = DevStateImage(dev);
        channel.dataKind = DevTreeData::kDevice;
        channel.data = &dev;
        schemeItem.children.push_back(std::move(channel));
      }
      root.children.push_back(std::move(schemeItem));
    }
  }
  // Fill runs after the lock is released; the items keep pointers into both the scheme list and
  // the device list.
  Fill(tree, root);
}

void CDevTree::InitUserTree(QTreeWidget* tree) {
  if (tree == nullptr) return;
  Fill(tree, BuildUserTree(g_lstUserInfo, g_lstGroupInfo, Text(322, "User List")));
}

void CDevTree::InitRoleTree(QTreeWidget* tree) {
  if (tree == nullptr) return;
  Fill(tree, BuildRoleTree(g_lstRoleInfo, Text(323, "Role List")));
}

void CDevTree::InitChannelCheckTree(QTreeWidget* tree) {
  if (tree == nullptr) return;
  Fill(tree, BuildChannelCheckTree(g_lstDevInfo, Texts().deviceList));
  ForEachItem(tree->topLevelItem(0), [](QTreeWidgetItem* item) {
    // Every item except the root gets a check box, starting unchecked.
    if (item->parent() != nullptr) item->setCheckState(0, Qt::Unchecked);
  });
}

// Returns 0 when an item matches, and 1 when none does or there is no tree. The search starts
// after the current item in depth-first order and does not wrap round. Example: with the order
// root, a, b, c and b current, only c is tested.
int CDevTree::FindItem(QTreeWidget* tree, const CString& text) {
  if (tree == nullptr) return 1;
  // Expanding first lets a match deep in the tree be scrolled into view.
  tree->expandAll();
  std::vector<QTreeWidgetItem*> items;
  ForEachItem(tree, [&](QTreeWidgetItem* item) { items.push_back(item); });
  size_t start = 0;
  if (QTreeWidgetItem* selected = tree->currentItem()) {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == selected) start = i + 1;
  }
  for (size_t i = start; i < items.size(); ++i) {
    if (!SearchBoxMatch(codepage::FromQString(items[i]->text(0)), text)) continue;
    tree->setCurrentItem(items[i]);
    tree->scrollToItem(items[i]);
    return 0;
  }
  return 1;
}

void CDevTree::InitMapTree(QTreeWidget* tree, const std::vector<MapEntry>& maps) {
  if (tree == nullptr) return;
  Fill(tree, BuildMapTree(maps, Text(329, "Map List")));
}

QTreeWidgetItem* CDevTree::FindMapItem(QTreeWidget* tree, const CString& mapName) {
  if (tree == nullptr || tree->topLevelItemCount() == 0) return nullptr;
  const QString name = codepage::ToQString(mapName);
  QTreeWidgetItem* found = nullptr;
  ForEachItem(tree, [&](QTreeWidgetItem* item) {
    if (found == nullptr && item->text(0) == name) found = item;
  });
  // The first match in depth-first order wins, the root included. An unknown name falls back to
  // the root, so null is returned only for a missing or empty tree.
  return found != nullptr ? found : tree->topLevelItem(0);
}

void CDevTree::SetMapAlarmImage(QTreeWidget* tree, const std::vector<CString>& mapNames, BOOL on) {
  if (tree == nullptr || tree->topLevelItemCount() == 0) return;
  for (const CString& name : mapNames) {
    QTreeWidgetItem* item = FindMapItem(tree, name);
    // A name that is not found resolves to the root, which is skipped, so the root's image never
    // changes here.
    if (item != tree->topLevelItem(0)) SetImage(item, on ? kImgAlarm : kImgMultiChannel);
  }
}

void CDevTree::AddMapItem(QTreeWidget* tree, const CString& mapName, const CString& parentName) {
  // An unknown parent name puts the new map under the root.
  QTreeWidgetItem* parent = FindMapItem(tree, parentName);
  if (parent == nullptr) return;  // no tree, or a tree without its root
  TreeNode node;
  node.text = mapName;
  node.image = kImgMultiChannel;
  QTreeWidgetItem* item = AddItem(parent, node);
  tree->expandAll();
  tree->scrollToItem(item);
  // The new item is brought into view and made the current item.
  tree->setCurrentItem(item);
}
