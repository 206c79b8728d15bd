/*
 * The broadcast settings page. It has two checkable device trees: source devices taken from the
 * shared device list, and devices chosen for broadcast from the saved settings. Radios choose
 * encoding, channel count and sample rate. Host() holds callbacks shared by every instance, and
 * each callback is checked before it is called. A timer loads the saved settings kLoadDelayMs
 * after initialization. OK stops a running broadcast to the old list, rebuilds the list from the
 * broadcast tree, saves it and reports the outcome. Each device item carries its device in
 * kDeviceRole as three strings.
 */
#include "live/audio/broadcast_dlg.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "core/config_files/config_xml.h"
#include "core/config_files/save_failure.h"
#include "core/devices/dev_state_image.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "live/audio/broadcast_run.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "platform/windows/window_text.h"

namespace {

enum : UINT {
  IDS_ADD = 764,
  IDS_REMOVE = 765,
  IDS_DEVICE_LIST = 766,
  IDS_OK = 1065,
  IDS_AUDIO_SET = 1070,
  IDS_ENCODING_FORMAT = 1071,
  IDS_CHANNEL = 1072,
  IDS_MONO = 1073,
  IDS_STEREO = 1074,
  IDS_SAMPLING_RATE = 1075,
  IDS_BROADCAST_DEVICE = 1076,
  IDS_ORIGINAL_DEVICE = 1077,
  IDS_BROADCAST_SAVED = 1080,
};

constexpr int kDeviceRole = Qt::UserRole;  // the item's device: DevId, DevName, DevType
constexpr int kDevTypeDecoder = 2;
constexpr UINT kLoadDelayMs = 3000;

// A function-local static, so every dialog shares one host and SetHost replaces it for all of
// them.
BroadcastPageHost& Host() {
  static BroadcastPageHost host;
  return host;
}

QVariant DeviceData(const BroadcastDevice& device) {
  return QStringList{QString::fromStdString(device.devId), QString::fromStdString(device.devName),
                     QString::number(device.devType)};
}

// An item without exactly three strings, such as a tree's root, gives a default device. A type
// that is not a number reads as 0.
BroadcastDevice ItemDevice(const QTreeWidgetItem* item) {
  const QStringList fields = item->data(0, kDeviceRole).toStringList();
  if (fields.size() != 3) return {};
  return {fields[0].toStdString(), fields[1].toStdString(), fields[2].toInt()};
}

}  // namespace

void CDlgBroadcast::SetHost(BroadcastPageHost host) { Host() = std::move(host); }

CDlgBroadcast::CDlgBroadcast(QWidget* parent) : CDialog(IDD, parent) {}

// A list whose save failed is tried once more; the exit names the file when
// that fails too.
CDlgBroadcast::~CDlgBroadcast() {
  if (m_bUnsaved && ::SaveBroadcastInfo(m_settings) != 0) NoteUnsavedFile(ConfigFilePath("BroadcastInfo.xml"));
}

QTreeWidget* CDlgBroadcast::SourceTree() const { return qobject_cast<QTreeWidget*>(GetDlgItem(IDC_SOURCE_TREE)); }

QTreeWidget* CDlgBroadcast::BroadcastTree() const { return qobject_cast<QTreeWidget*>(GetDlgItem(IDC_BROADCAST_TREE)); }

BOOL CDlgBroadcast::OnInitDialog() {
  CDialog::OnInitDialog();
  // The images must be loaded before ResetTree, which gives the root the first image.
  if (Host().treeImages) m_images = Host().treeImages();
  for (QTreeWidget* tree : {BroadcastTree(), SourceTree()}) {
    if (!tree) continue;
    tree->setHeaderHidden(true);
    tree->setStyleSheet("QTreeView::item { height: 20px; }");
    QObject::connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnItemChanged(item); });
  }
  // Only the broadcast tree gets its root here; the source tree gets its root when
  // InitSourceDevTree runs.
  ResetTree(BroadcastTree(), true);

  const std::pair<int, UINT> texts[] = {
      {IDC_ADD, IDS_ADD},
      {IDC_REMOVE, IDS_REMOVE},
      {IDC_OK, IDS_OK},
      {IDC_AUDIO_GROUP, IDS_AUDIO_SET},
      {IDC_FORMAT_LABEL, IDS_ENCODING_FORMAT},
      {IDC_CHANNEL_LABEL, IDS_CHANNEL},
      {IDC_MONO, IDS_MONO},
      {IDC_STEREO, IDS_STEREO},
      {IDC_RATE_LABEL, IDS_SAMPLING_RATE},
      {IDC_BROADCAST_LABEL, IDS_BROADCAST_DEVICE},
      {IDC_SOURCE_LABEL, IDS_ORIGINAL_DEVICE},
  };
  for (const auto& [id, text] : texts) SetWindowTextW(GetDlgItem(id), LoadStringW(text));

  // Each row of radios is a choice of its own.
  for (const std::vector<int>& ids : {std::vector<int>{IDC_G711, IDC_AAC}, std::vector<int>{IDC_MONO, IDC_STEREO},
                                      std::vector<int>{IDC_RATE_8000, IDC_RATE_16000, IDC_RATE_48000}}) {
    // QButtonGroup is exclusive by default, so checking a radio unchecks only the others in its
    // row. Each group is parented to the dialog, which deletes it.
    auto* group = new QButtonGroup(this);
    for (int id : ids) {
      if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(id))) group->addButton(radio);
    }
  }
  // These are defaults until the delayed load; of the radios, only the encoding one follows the
  // loaded settings.
  Check(IDC_G711);
  Check(IDC_MONO);
  Check(IDC_RATE_8000);

  OnClicked(IDC_ADD, [this] { OnBnClickedAdd(); });
  OnClicked(IDC_REMOVE, [this] { OnBnClickedRemove(); });
  OnClicked(IDC_OK, [this] { OnBnClickedOk(); });
  m_pMsgDlg = new CResMsgDlg(this);
  SetTimer(TIMER_LOAD, kLoadDelayMs);
  return TRUE;
}

void CDlgBroadcast::OnTimer(UINT_PTR id) {
  if (id != TIMER_LOAD) return;
  // Killing the timer first makes the load happen once.
  KillTimer(TIMER_LOAD);
  LoadBroadcastInfo();
}

bool CDlgBroadcast::IsChecked(int id) const {
  auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(id));
  return radio && radio->isChecked();
}

void CDlgBroadcast::Check(int id) {
  if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(id))) radio->setChecked(true);
}

// The loaded devices stay in m_settings, where OK and later tree rebuilds use them.
void CDlgBroadcast::LoadBroadcastInfo() {
  ::LoadBroadcastInfo(m_settings);
  Check(m_settings.audio == kBroadcastG711 ? IDC_G711 : IDC_AAC);
}

bool CDlgBroadcast::SaveBroadcastInfo() {
  // A copy is saved, so m_settings keeps its encoding until OK sets it. The call returns true only
  // when the save returns 0.
  BroadcastSettings saved = m_settings;
  saved.audio = IsChecked(IDC_G711) ? kBroadcastG711 : kBroadcastAac;
  return ::SaveBroadcastInfo(saved) == 0;
}

void CDlgBroadcast::FollowKey(const DevKeyChange& change) {
  // The trees are rebuilt only when the settings reported a change, and rebuilding clears every
  // item's check.
  if (FollowKeyInBroadcastSettings(m_settings, change) == 0) return;
  InitSourceDevTree();
  InitBroadcastDevTree();
}

void CDlgBroadcast::ForgetDevice(const char* devId, const char* devName) {
  if (ForgetInBroadcastSettings(m_settings, devId, devName) == 0) return;
  InitSourceDevTree();
  InitBroadcastDevTree();
}

void CDlgBroadcast::ForgetUnlistedDevices() {
  // Those that stay are shown as the list holds them now (an NVR's channel by its label).
  ForgetUnlistedInBroadcastSettings(m_settings);
  InitSourceDevTree();
  InitBroadcastDevTree();
}

// Empties the tree (or only the items under its root) and gives back the root.
QTreeWidgetItem* CDlgBroadcast::ResetTree(QTreeWidget* tree, bool clearRoot) {
  if (!tree) return nullptr;
  const QSignalBlocker block(tree);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  // With clearRoot false, the existing root and its check state are kept and only its children are
  // deleted. A missing root is made anew in either case. Signals are blocked, so these changes do
  // not reach OnItemChanged.
  if (clearRoot || !root) {
    tree->clear();
    root = new QTreeWidgetItem(tree, QStringList(LoadStringW(IDS_DEVICE_LIST)));
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable);
    root->setCheckState(0, Qt::Unchecked);
    if (!m_images.empty()) root->setIcon(0, m_images[0]);
  } else {
    qDeleteAll(root->takeChildren());
  }
  return root;
}

QTreeWidgetItem* CDlgBroadcast::AddDeviceItem(QTreeWidgetItem* root, const BroadcastDevice& device) {
  auto* item = new QTreeWidgetItem(root, QStringList(codepage::ToQString(BroadcastLabel(device))));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(0, Qt::Unchecked);
  item->setData(0, kDeviceRole, DeviceData(device));
  // Image 2 is used when no device in the shared list has the same label. An index beyond the
  // loaded images leaves the item without an icon.
  int image = 2;
  {
    CsLock lock(&g_csAppData);
    for (const DevInfo& dev : g_lstDevInfo) {
      if (BroadcastLabel(dev) == BroadcastLabel(device)) {
        image = DevStateImage(dev);
        break;
      }
    }
  }
  if (image < static_cast<int>(m_images.size())) item->setIcon(0, m_images[image]);
  return item;
}

void CDlgBroadcast::InitSourceDevTree() {
  QTreeWidget* tree = SourceTree();
  QTreeWidgetItem* root = ResetTree(tree, true);
  if (!root) return;
  const QSignalBlocker block(tree);
  // Devices are collected under the lock and turned into items after it is released. Decoders are
  // skipped, and so are NVRs whose CurNVRChannel is below 1.
  std::vector<BroadcastDevice> devices;
  {
    CsLock lock(&g_csAppData);
    for (const DevInfo& dev : g_lstDevInfo) {
      if (dev.DevType == kDevTypeDecoder || (dev.DevType == kDevTypeNvr && dev.CurNVRChannel < 1)) continue;
      devices.push_back(ToBroadcastDevice(dev));
    }
  }
  for (const BroadcastDevice& device : devices) AddDeviceItem(root, device);
  tree->expandAll();
}

void CDlgBroadcast::InitBroadcastDevTree() {
  QTreeWidget* tree = BroadcastTree();
  // The root is kept here, so a checked root stays checked across rebuilds.
  QTreeWidgetItem* root = ResetTree(tree, false);
  if (!root) return;
  const QSignalBlocker block(tree);
  for (const BroadcastDevice& device : m_settings.devices) AddDeviceItem(root, device);
  tree->expandAll();
}

void CDlgBroadcast::OnItemChanged(QTreeWidgetItem* item) {
  // Only a parent's change is passed down; checking a child never updates its parent. Blocking
  // signals stops each child's change from calling this again.
  if (!item || item->childCount() == 0) return;
  // A parent's check goes to all of its children.
  const QSignalBlocker block(item->treeWidget());
  for (int i = 0; i < item->childCount(); ++i) item->child(i)->setCheckState(0, item->checkState(0));
  item->treeWidget()->setCurrentItem(item);
}

void CDlgBroadcast::OnBnClickedAdd() {
  QTreeWidget* source = SourceTree();
  QTreeWidget* target = BroadcastTree();
  // Checked source children are cloned into the broadcast root, unchecked, and the source's checks
  // stay as they were. A device already present with the same name and id is skipped.
  if (!source || !target || !source->topLevelItem(0)) return;
  QTreeWidgetItem* from = source->topLevelItem(0);
  QTreeWidgetItem* to = target->topLevelItem(0);
  if (!to) to = ResetTree(target, true);
  const QSignalBlocker block(target);
  for (int i = 0; i < from->childCount(); ++i) {
    QTreeWidgetItem* item = from->child(i);
    if (item->checkState(0) != Qt::Checked) continue;
    const BroadcastDevice device = ItemDevice(item);
    bool present = false;
    for (int k = 0; k < to->childCount() && !present; ++k) {
      const BroadcastDevice chosen = ItemDevice(to->child(k));
      present = chosen.devName == device.devName && chosen.devId == device.devId;
    }
    if (present) continue;
    QTreeWidgetItem* copy = item->clone();
    copy->setCheckState(0, Qt::Unchecked);
    to->addChild(copy);
  }
  target->expandAll();
}

void CDlgBroadcast::OnBnClickedRemove() {
  QTreeWidget* tree = BroadcastTree();
  if (!tree || !tree->topLevelItem(0)) return;
  QTreeWidgetItem* root = tree->topLevelItem(0);
  const QSignalBlocker block(tree);
  // Walking backwards keeps takeChild from shifting children not yet visited. Example: with
  // children 0 to 2 and the first two checked, 1 goes, then 0, leaving the former 2.
  for (int i = root->childCount() - 1; i >= 0; --i) {
    if (root->child(i)->checkState(0) == Qt::Checked) delete root->takeChild(i);
  }
}

void CDlgBroadcast::OnBnClickedOk() {
  // 1. A running broadcast to the old list is stopped first.
  CBroadcastRun* run = Host().broadcastRun ? Host().broadcastRun() : nullptr;
  // The stop is given the old settings, so it must happen before the device list is overwritten.
  // It happens only when the old list is non-empty and a broadcast is running.
  if (!m_settings.devices.empty() && run && run->IsRunning()) {
    run->Stop(m_settings);
    if (Host().broadcastStopped) Host().broadcastStopped();
  }
  // 2. The list as the tree shows it.
  m_settings.devices.clear();
  if (QTreeWidget* tree = BroadcastTree(); tree && tree->topLevelItem(0)) {
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) m_settings.devices.push_back(ItemDevice(root->child(i)));
  }
  // 3. The radios.
  m_settings.audio = IsChecked(IDC_G711) ? kBroadcastG711 : kBroadcastAac;
  m_nMono = IsChecked(IDC_MONO) ? 1 : 0;
  // Neither the 8000 nor the 16000 radio checked means 48000. Channel count and rate go into
  // members, not into m_settings.
  m_nSampleRate = IsChecked(IDC_RATE_8000) ? 8000 : IsChecked(IDC_RATE_16000) ? 16000 : 48000;
  // 4. The file, also for an empty list, then what became of it: a list that
  // was not written stays the page's, to be written with the next OK.
  m_bUnsaved = !SaveBroadcastInfo();
  // A failed save leaves m_bUnsaved set, which makes the destructor try once more.
  const CStringW text = m_bUnsaved ? SaveFailedText(ConfigFilePath("BroadcastInfo.xml"))
                                   : LoadStringW(IDS_BROADCAST_SAVED).toStdWString();
  // The host's message callback, if set, replaces the page's own message dialog.
  if (Host().showMessage) {
    Host().showMessage(text, 2);
  } else {
    m_pMsgDlg->ShowMsg(text, 2);
  }
}
