/*
 * Builds device, map and check trees through the CDevTree singleton and checks them against the
 * global device and group lists. Each test fills g_lstDevInfo and g_lstDevGroupInfo, builds a
 * QTreeWidget, and compares a flattened text/image rendering of its items. The fixture resets
 * these globals before every test. After every test it clears the records and then releases and
 * deletes the messaging and stream controls that Init creates. The last test runs Init against a
 * fake device process and checks the registrations, the status events and the masked log lines.
 */
#include "shell/device_tree/dev_tree.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "fake_device_process.h"
#include "live/streams/gimbro_events.h"
#include "live/streams/rtsp_events.h"
#include "maker/gimbro/gimbro.h"
#include "maker/streva/streva_ctrl.h"
#include "platform/files/paths.h"
#include "shell/devices/live_controls.h"
#include "shell/main_window/view_state.h"
#include "tests/shell/dev_records.h"

namespace {

// Flattens an item and its subtree into "text/image[child child]" so a whole tree is compared as
// one string. A leaf gets no brackets and children are joined by single spaces, so a root with one
// leaf Gate at image 3 renders as "Device List/0[Gate/3]".
QString Texts(const QTreeWidgetItem* item) {
  QString out = item->text(0) + "/" + QString::number(CDevTree::ItemImage(item));
  if (item->childCount() == 0) return out;
  out += "[";
  for (int i = 0; i < item->childCount(); ++i) out += (i ? " " : "") + Texts(item->child(i));
  return out + "]";
}

// Records the status events of the messaging control.
class StatusSink : public CGimbroEventSink {
 public:
  std::vector<std::pair<LONG, LONG>> statuses;  // GimbroId, code
  // Keeps every (id, code) pair in arrival order, duplicates included, and returns 0; the other
  // callbacks ignore their arguments.
  LONG DevStatusResponse(LONG id, LONG code, const char*) override {
    statuses.emplace_back(id, code);
    return 0;
  }
  LONG PTZResponse(LONG, LONG, const char*) override { return 0; }
  LONG AUXResponse(LONG, LONG, const char*) override { return 0; }
  LONG AlarmRecv(LONG, const GimbroAlarmRecord*) override { return 0; }
  LONG MediaDataRecv(LONG, const BYTE*, LONG, const BYTE*, LONG) override { return 0; }
  LONG MediaParamRecv(LONG, const char*, LONG) override { return 0; }
  LONG ReplayStatus(LONG, LONG, LONG) override { return 0; }
  // Linear scan that is true as soon as one recorded status matches both the id and the code.
  bool Has(LONG id, LONG code) const {
    for (const auto& s : statuses)
      if (s.first == id && s.second == code) return true;
    return false;
  }
};

// Every test starts from empty device and group lists, module and page 0, and channels shown, so
// NVR channels appear as child items.
class DevTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lstDevInfo.clear();
    g_lstDevGroupInfo.clear();
    g_nCurModule = 0;
    g_nCfgPage = 0;
    g_bShowChannels = 1;
  }
  void TearDown() override {
    // What the main window's close sequence does with the start-up objects:
    // the records' stream objects go with the records.
    g_lstDevInfo.clear();
    // The records are cleared first, so their stream objects are gone before the controls they
    // refer to are deleted; pending Qt events then run while those controls still exist.
    QCoreApplication::processEvents();
    // Only the Init test creates a control, so Release is guarded; deleting a null pointer does
    // nothing.
    if (g_pGimbroCtrl != nullptr) g_pGimbroCtrl->Release();
    delete g_pGimbroEvents;
    delete g_pGimbroCtrl;
    delete g_pStrevaCtrl;
    // Resetting to null keeps the guard above and the next test's checks meaningful.
    g_pGimbroEvents = nullptr;
    g_pGimbroCtrl = nullptr;
    g_pStrevaCtrl = nullptr;
    g_lstDevInfo.clear();
    g_lstDevGroupInfo.clear();
  }
};

}  // namespace

// In the expected string, groups and devices follow list order, and the empty group "Empty" is
// still shown as a childless item with image 1.
TEST_F(DevTreeTest, GroupTreeShowsGroupsNvrChannelsAndStateImages) {
  g_lstDevGroupInfo = {Group("Hall"), Group("Empty")};
  g_lstDevInfo = {Dev("C1", "Gate", 1, "Hall", 1), Dev("N1", "N1", 4, "Hall", 1, 0),
                  Dev("N1", "Channel1", 4, "Hall", 1, 1), Dev("N1", "Channel2", 4, "Hall", 0, 2)};
  QTreeWidget tree;
  CDevTree* devTree = CDevTree::GetInstance();
  // Repeated calls return the same object.
  EXPECT_EQ(devTree, CDevTree::GetInstance());
  devTree->InitDevTree(&tree, FALSE);
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree.topLevelItem(0);
  // Images here: root 0, groups 1, Gate 3, the NVR's own item 0, Channel1 3 and Channel2 2; Hall
  // is expanded and Empty is childless.
  EXPECT_EQ(Texts(root), "Device List/0[Hall/1[Gate/3 N1/0[Channel1/3 Channel2/2]] Empty/1]");
  EXPECT_TRUE(root->child(0)->isExpanded());
  // Item data points to the list elements; an empty group is not taken for a device.
  QTreeWidgetItem* gate = root->child(0)->child(0);
  QTreeWidgetItem* channel1 = root->child(0)->child(1)->child(0);
  // Item data is the address of the std::list element, which stays valid while other elements are
  // added or removed.
  EXPECT_EQ(CDevTree::ItemData(gate), &g_lstDevInfo.front());
  EXPECT_EQ(CDevTree::ItemData(root->child(1)), &g_lstDevGroupInfo.back());
  EXPECT_EQ(CDevTree::ItemData(root), nullptr);
  EXPECT_FALSE(gate->icon(0).isNull());

  // The state changes: re-imaging follows the records, the NVR's own item stays a box.
  DevInfo& gateDev = g_lstDevInfo.front();
  // With Gate both watched and recording its image becomes 10; Channel1 (the third element)
  // recording gives 6, and the group keeps 1.
  gateDev.bWatched = 1;
  gateDev.bRecording = 1;
  std::next(g_lstDevInfo.begin(), 2)->bRecording = 1;
  devTree->UpdateDevIcons(&tree);
  EXPECT_EQ(CDevTree::ItemImage(gate), 10);
  EXPECT_EQ(CDevTree::ItemImage(channel1), 6);
  EXPECT_EQ(CDevTree::ItemImage(root->child(1)), 1);

  // The alarm image 11 goes only to the named channel; turning it off returns the image to the one
  // its record state gives, 6, not to a stored value.
  devTree->SetAlarmImage(&tree, "Channel1", TRUE);
  EXPECT_EQ(CDevTree::ItemImage(channel1), 11);
  EXPECT_EQ(CDevTree::ItemImage(gate), 10);
  devTree->SetAlarmImage(&tree, "Channel1", FALSE);
  EXPECT_EQ(CDevTree::ItemImage(channel1), 6);

  // Online(2) counts Gate and N1 as top-level devices; the offline Channel2 stays under its NVR
  // and is not counted under Offline(0).
  devTree->InitOnlineDevTree(&tree, FALSE);
  EXPECT_EQ(Texts(tree.topLevelItem(0)),
            "Device List/0[Online(2)/1[Gate/10 N1/0[Channel1/3 Channel2/2]] Offline(0)/1]");
  devTree->InitDevTree(nullptr, FALSE);  // a null tree does nothing
}

TEST_F(DevTreeTest, UpdateDevItemRebuildsOneDeviceInPlace) {
  g_lstDevGroupInfo = {Group("Hall")};
  g_lstDevInfo = {Dev("N1", "N1", 4, "Hall", 1, 0), Dev("N1", "Channel1", 4, "Hall", 1, 1),
                  Dev("C1", "Gate", 1, "Hall", 1)};
  QTreeWidget tree;
  CDevTree* devTree = CDevTree::GetInstance();
  devTree->InitDevTree(&tree, FALSE);
  // The editor adds a channel ahead of the NVR's own record and one behind it.
  g_lstDevInfo.push_front(Dev("N1", "Channel0", 4, "Hall", 0, 3));
  g_lstDevInfo.push_back(Dev("N1", "Channel2", 4, "Hall", 0, 2));
  // Only N1's subtree is rebuilt; Gate keeps its place after it and the call returns 0.
  EXPECT_EQ(devTree->UpdateDevItem(&tree, "N1"), 0);
  QTreeWidgetItem* root = tree.topLevelItem(0);
  EXPECT_EQ(Texts(root), "Device List/0[Hall/1[N1/0[Channel0/2 Channel1/3 Channel2/2] Gate/3]]");
  // N1's item now points at the second element, the NVR's own record, since Channel0 was pushed in
  // front of it.
  EXPECT_EQ(CDevTree::ItemData(root->child(0)->child(0)), &*std::next(g_lstDevInfo.begin()));
  // An unknown device still returns 0 and leaves the tree untouched.
  EXPECT_EQ(devTree->UpdateDevItem(&tree, "Unknown"), 0);
  EXPECT_EQ(Texts(root), "Device List/0[Hall/1[N1/0[Channel0/2 Channel1/3 Channel2/2] Gate/3]]");
}

TEST_F(DevTreeTest, MapTreeFindsMapsByName) {
  QTreeWidget tree;
  CDevTree* devTree = CDevTree::GetInstance();
  // Each map is a (name, parent) pair; an empty parent puts the map under the root.
  devTree->InitMapTree(&tree, {{"City", ""}, {"Floor1", "City"}});
  EXPECT_EQ(Texts(tree.topLevelItem(0)), "Map List/0[City/0[Floor1/0]]");
  EXPECT_EQ(devTree->FindMapItem(&tree, "Floor1")->text(0), "Floor1");
  // A name that is not found yields the root item, not null.
  EXPECT_EQ(devTree->FindMapItem(&tree, "Nowhere"), tree.topLevelItem(0));
}

TEST_F(DevTreeTest, FindItemWalksOnFromTheSelection) {
  g_lstDevGroupInfo = {Group("Hall")};
  g_lstDevInfo = {Dev("C1", "Gate East", 1, "Hall"), Dev("C2", "Yard", 1, "Hall"), Dev("C3", "Gate West", 1, "Hall")};
  QTreeWidget tree;
  CDevTree* devTree = CDevTree::GetInstance();
  devTree->InitDevTree(&tree, FALSE);
  // The search is a substring match that starts after the current item, skips "Yard", returns 0
  // and makes the match current.
  ASSERT_EQ(devTree->FindItem(&tree, "Gate"), 0);
  EXPECT_EQ(tree.currentItem()->text(0), "Gate East");
  ASSERT_EQ(devTree->FindItem(&tree, "Gate"), 0);
  EXPECT_EQ(tree.currentItem()->text(0), "Gate West");
  // It does not wrap around to "Gate East"; a miss returns non-zero.
  EXPECT_NE(devTree->FindItem(&tree, "Gate"), 0);  // no more after the last one
  EXPECT_NE(devTree->FindItem(&tree, "Lobby"), 0);

  // The check tree lists the cameras flat under the root, each with image 2 and unchecked.
  devTree->InitChannelCheckTree(&tree);
  EXPECT_EQ(Texts(tree.topLevelItem(0)), "Device List/0[Gate East/2 Yard/2 Gate West/2]");
  EXPECT_EQ(tree.topLevelItem(0)->child(1)->checkState(0), Qt::Unchecked);
}

TEST_F(DevTreeTest, InitRegistersDevicesAndMasksPasswordsInTheLog) {
  TempFolder folder;
  // The drive root redirects drive paths, so "D:\\Vemo-Log\\clientlog.txt" lands in
  // folder/drives/D/Vemo-Log.
  paths::SetDriveRoot(folder.Path() + "drives");
  std::filesystem::create_directories(folder.File("drives/D/Vemo-Log"));
  ASSERT_EQ(OpenLogFile("D:\\Vemo-Log\\clientlog.txt"), 0);

  FakeDeviceProcess device(0, {"--password", "Hidden-pw9"});
  ASSERT_TRUE(device.Ready());
  DevInfo camera = Dev("C1", "Gate", 1, "Hall");
  CopyFixedText(camera.IPAddr, "127.0.0.1");
  // The camera's control port is the one the fake device listens on, so its login reaches that
  // process.
  camera.PtzPort = device.Port();
  CopyFixedText(camera.LoginName, "admin");
  CopyFixedText(camera.LoginPsw, "Hidden-pw9");
  // Two records of one video server (same address): one registration.
  DevInfo stream1 = Dev("D1", "Server Stream1", 0, "Hall");
  CopyFixedText(stream1.IPAddr, "127.0.0.1");
  stream1.PtzPort = 1;  // nothing listens there
  CopyFixedText(stream1.LoginPsw, "Other-pw7");
  // The copy keeps IPAddr and port, so only the name tells the two records apart.
  DevInfo stream2 = stream1;
  CopyFixedText(stream2.DevName, "Server Stream2");
  g_lstDevInfo = {camera, stream1, stream2};
  g_SyncTime = {1, 60, 10};

  StatusSink sink;
  // The control is created and advised before Init, so the sink receives the login status that
  // Init's registration produces.
  g_pGimbroCtrl = new CGimbroCtrl();
  g_pGimbroCtrl->Advise(&sink);
  EXPECT_EQ(CDevTree::GetInstance()->Init(), 0);

  const DevInfo& cam = g_lstDevInfo.front();
  EXPECT_GT(cam.GimbroId, 0);
  EXPECT_GT(std::next(g_lstDevInfo.begin())->GimbroId, 0);
  EXPECT_EQ(g_lstDevInfo.back().GimbroId, 0);  // left as loaded
  // Every record, the unregistered duplicate included, gets two distinct RTSP event objects and
  // the shared control and event pointers.
  for (const DevInfo& dev : g_lstDevInfo) {
    EXPECT_NE(dev.pRtspEvent1, nullptr);
    EXPECT_NE(dev.pRtspEvent2, nullptr);
    EXPECT_NE(dev.pRtspEvent1, dev.pRtspEvent2);
    EXPECT_EQ(dev.pGimbroCtrl, g_pGimbroCtrl);
    EXPECT_EQ(dev.pGimbroEvents, g_pGimbroEvents);
  }
  EXPECT_NE(g_pGimbroEvents, nullptr);
  EXPECT_NE(g_pStrevaCtrl, nullptr);

  // The fake device reports the login it received, carrying the login name from the record.
  EXPECT_EQ(device.Take("LOGIN", 10.0), "LOGIN admin ok");
  // The status arrives later than Init returns, so the check polls.
  EXPECT_TRUE(WaitFor([&] { return sink.Has(cam.GimbroId, GIMBRO_STATUS_LOGIN_OK); }));
  // Unadvised here because the sink is destroyed at the end of the test, while the control is only
  // released in TearDown.
  g_pGimbroCtrl->Unadvise(&sink);

  // The log is closed before the file is read.
  CloseLogFile();
  const std::string log = ReadFile(folder.File("drives/D/Vemo-Log/clientlog.txt"));
  // Restored so later tests use the real drive paths.
  paths::SetDriveRoot("");
  EXPECT_NE(log.find("CDevTree::Init(): Begin initialize... ... "), std::string::npos);
  // The password is written as six asterisks whatever its length; "Hidden-pw9" has ten characters.
  EXPECT_NE(log.find("Add a device channel, DevName=Gate, GimbroId=" + std::to_string(cam.GimbroId) +
                     ", ip=127.0.0.1, port=" + std::to_string(device.Port()) + ", name=admin, psw=******"),
            std::string::npos);
  EXPECT_NE(log.find("DevName=Server Stream1"), std::string::npos);
  // The second record of the same address gets no registration line.
  EXPECT_EQ(log.find("DevName=Server Stream2"), std::string::npos);
  EXPECT_EQ(log.find("Hidden-pw9"), std::string::npos);
  EXPECT_EQ(log.find("Other-pw7"), std::string::npos);
}
