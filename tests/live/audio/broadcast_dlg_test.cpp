// The audio broadcast page: choosing devices, OK with and without a running
// broadcast, and the file it keeps.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTreeWidget>

#include "common/full_disk.h"
#include "core/devices/dev_key_change.h"
#include "core/text/fixed_text.h"
#include "gimbro/gimbro.h"
#include "live/audio/broadcast_dlg.h"
#include "live/audio/broadcast_run.h"
#include "tests/live/live_config_env.h"

namespace {

// Every broadcast call is stubbed to succeed. releaseDevice records the name of each device
// released, and the host gives the page this fixture's run and counts the stop notices.
class BroadcastDlgTest : public LiveDialogTest {
 protected:
  void SetUp() override {
    LiveDialogTest::SetUp();
    BroadcastCalls calls;
    calls.startBroadcast = [](long, long, long, long) { return 0L; };
    calls.addDevice = [](DevInfo&) { return 0L; };
    calls.releaseDevice = [this](DevInfo& dev) { released.push_back(dev.DevName); };
    calls.stopBroadcast = [] { return 0L; };
    run = std::make_unique<CBroadcastRun>(calls);
    BroadcastPageHost host;
    host.broadcastRun = [this] { return run.get(); };
    host.broadcastStopped = [this] { ++stoppedCalls; };
    // The host is static and its lambdas capture this, so TearDown resets it to an empty host
    // before the fixture goes away.
    CDlgBroadcast::SetHost(host);
  }
  void TearDown() override {
    CDlgBroadcast::SetHost({});
    LiveDialogTest::TearDown();
  }

  static QTreeWidgetItem* Root(QTreeWidget* tree) { return tree->topLevelItem(0); }
  static QStringList Labels(QTreeWidget* tree) {
    QStringList labels;
    // Only the root's direct children are listed.
    for (int i = 0; i < Root(tree)->childCount(); ++i) labels << Root(tree)->child(i)->text(0);
    return labels;
  }
  void AddWired(const char* devId, const char* name, int devType, int channel = 0) {
    // Each wired device gets the fixture's control; in the source tree only these are offered, not
    // the decoder or the recorder's own entry.
    AddDevice(devId, name, devType, 1, "", channel).pGimbroCtrl = &control;
  }

  CGimbroCtrl control;
  std::unique_ptr<CBroadcastRun> run;
  std::vector<std::string> released;
  int stoppedCalls = 0;
};

}  // namespace

TEST_F(BroadcastDlgTest, ChosenDevicesAreKeptOnceAndSaved) {
  AddWired("IPC1", "Gate", 1);
  AddDevice("DEC1", "Decoder", 2, 1);
  AddDevice("NVR1", "NVR", kDevTypeNvr, 1, "", 0);
  AddWired("NVR1", "Cam1", kDevTypeNvr, 1);
  AddWired("NVR1", "Cam2", kDevTypeNvr, 2);
  CDlgBroadcast page;
  ASSERT_TRUE(page.Create(CDlgBroadcast::IDD, nullptr));
  // The first load also selects the default AAC and mono buttons.
  page.OnTimer(CDlgBroadcast::TIMER_LOAD);  // the first load writes the default file
  EXPECT_TRUE(qobject_cast<QRadioButton*>(page.GetDlgItem(CDlgBroadcast::IDC_AAC))->isChecked());
  EXPECT_TRUE(qobject_cast<QRadioButton*>(page.GetDlgItem(CDlgBroadcast::IDC_MONO))->isChecked());

  page.InitSourceDevTree();
  QTreeWidget* source = page.SourceTree();
  QTreeWidget* chosen = page.BroadcastTree();
  EXPECT_EQ(Root(source)->text(0), "Device List");
  // A recorder's channels are labelled "DevId-name", so both cameras show under the NVR1 prefix.
  EXPECT_EQ(Labels(source), (QStringList{"Gate", "NVR1-Cam1", "NVR1-Cam2"}));

  // Checking the root checks every device under it.
  Root(source)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(Root(source)->child(2)->checkState(0), Qt::Checked);
  Root(source)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(Root(source)->child(0)->checkState(0), Qt::Unchecked);

  Root(source)->child(2)->setCheckState(0, Qt::Checked);
  page.OnBnClickedAdd();
  // Adding the same device twice keeps one entry, and the chosen list keeps the order of adding
  // rather than the source tree's order.
  page.OnBnClickedAdd();  // once only
  Root(source)->child(0)->setCheckState(0, Qt::Checked);
  page.OnBnClickedAdd();
  EXPECT_EQ(Labels(chosen), (QStringList{"NVR1-Cam2", "Gate"}));
  EXPECT_EQ(Labels(source).size(), 3);  // the offer stays

  // Remove drops only the checked entries of the chosen list.
  Root(chosen)->child(1)->setCheckState(0, Qt::Checked);
  page.OnBnClickedRemove();
  EXPECT_EQ(Labels(chosen), (QStringList{"NVR1-Cam2"}));

  // G711 gives audio kBroadcastG711 and a sample rate of 8000. The saved file writes it as
  // audio="1" and indents each entry with four spaces.
  qobject_cast<QRadioButton*>(page.GetDlgItem(CDlgBroadcast::IDC_G711))->setChecked(true);
  page.OnBnClickedOk();
  EXPECT_EQ(ShownMessage(&page), "Add a successful broadcast equipment");
  EXPECT_EQ(page.GetBroadcastSettings().audio, kBroadcastG711);
  EXPECT_EQ(page.GetSampleRate(), 8000);
  EXPECT_EQ(ReadBytes(ConfigFile("BroadcastInfo.xml")),
            "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<BroadcastList audio=\"1\">\n"
            "    <DevInfo DevId=\"NVR1\" DevName=\"Cam2\" />\n</BroadcastList>\n");

  // A second page reads it back.
  CDlgBroadcast again;
  ASSERT_TRUE(again.Create(CDlgBroadcast::IDD, nullptr));
  again.LoadBroadcastInfo();
  again.InitBroadcastDevTree();
  EXPECT_EQ(Labels(again.BroadcastTree()), (QStringList{"NVR1-Cam2"}));
  EXPECT_TRUE(qobject_cast<QRadioButton*>(again.GetDlgItem(CDlgBroadcast::IDC_G711))->isChecked());
}

TEST_F(BroadcastDlgTest, OkStopsARunningBroadcastToTheOldChannels) {
  AddWired("NVR1", "Cam1", kDevTypeNvr, 1);
  AddWired("NVR1", "Cam2", kDevTypeNvr, 2);
  WriteBytes(ConfigFile("BroadcastInfo.xml"),
             "<BroadcastList audio=\"1\"><DevInfo DevId=\"NVR1\" DevName=\"Cam2\" /></BroadcastList>");
  CDlgBroadcast page;
  ASSERT_TRUE(page.Create(CDlgBroadcast::IDD, nullptr));
  page.LoadBroadcastInfo();
  page.InitBroadcastDevTree();
  // Toggle starts a broadcast with the page's loaded list, here Cam2 only.
  ASSERT_TRUE(run->Toggle(page.GetBroadcastSettings()));

  // OK stops the running broadcast and releases only the old list's channels, then notifies the
  // host once.
  page.OnBnClickedOk();
  EXPECT_FALSE(run->IsRunning());
  EXPECT_EQ(released, (std::vector<std::string>{"Cam2"}));  // not Cam1, which shares the DevId
  EXPECT_EQ(stoppedCalls, 1);

  EXPECT_EQ(ShownMessage(&page), "Add a successful broadcast equipment");

  // An empty list never stops anything, and still saves.
  run->Toggle(page.GetBroadcastSettings());
  CDlgBroadcast empty;
  ASSERT_TRUE(empty.Create(CDlgBroadcast::IDD, nullptr));
  empty.OnBnClickedOk();
  EXPECT_TRUE(run->IsRunning());
  EXPECT_EQ(ShownMessage(&empty), "Add a successful broadcast equipment");
  EXPECT_EQ(ReadBytes(ConfigFile("BroadcastInfo.xml")).find("<DevInfo"), std::string::npos);
}

// On a full disk OK says the list was not saved, never that it was, and the
// file stays as it was; the page keeps the list, which the next OK writes, or
// the page's end when no OK comes.
TEST_F(BroadcastDlgTest, AnOkOnAFullDiskSaysSoAndTheNextOkWritesTheList) {
  AddWired("IPC1", "Gate", 1);
  auto page = std::make_unique<CDlgBroadcast>();
  ASSERT_TRUE(page->Create(CDlgBroadcast::IDD, nullptr));
  page->OnTimer(CDlgBroadcast::TIMER_LOAD);
  const std::string before = ReadBytes(ConfigFile("BroadcastInfo.xml"));
  const QString notSaved =
      "Not saved: the file Config/BroadcastInfo.xml cannot be written (is the disk full?). The change is kept and "
      "written with the next save.";
  page->InitSourceDevTree();
  Root(page->SourceTree())->child(0)->setCheckState(0, Qt::Checked);
  page->OnBnClickedAdd();
  {
    // While the FullDisk scope is open, writing the file fails.
    FullDisk full;
    page->OnBnClickedOk();
    EXPECT_EQ(ShownMessage(page.get()), notSaved);
    EXPECT_EQ(ReadBytes(ConfigFile("BroadcastInfo.xml")), before);
  }
  EXPECT_EQ(Labels(page->BroadcastTree()), (QStringList{"Gate"}));
  // Once the disk has room, the list kept from the failed OK is written.
  page->OnBnClickedOk();
  EXPECT_EQ(ShownMessage(page.get()), "Add a successful broadcast equipment");
  const std::string gate = "<DevInfo DevId=\"IPC1\" DevName=\"Gate\" />";
  EXPECT_NE(ReadBytes(ConfigFile("BroadcastInfo.xml")).find(gate), std::string::npos);

  Root(page->BroadcastTree())->child(0)->setCheckState(0, Qt::Checked);
  page->OnBnClickedRemove();
  {
    FullDisk full;
    page->OnBnClickedOk();
    EXPECT_EQ(ShownMessage(page.get()), notSaved);
  }
  EXPECT_NE(ReadBytes(ConfigFile("BroadcastInfo.xml")).find(gate), std::string::npos);
  // Destroying the page writes the list left after the removal that failed to save under the full
  // disk, so the Gate entry leaves the file.
  page.reset();
  EXPECT_EQ(ReadBytes(ConfigFile("BroadcastInfo.xml")).find("<DevInfo"), std::string::npos);
}

// A recorder renamed on the device page: its chosen channel keeps its place
// in the page's list and in the file under the new DevId; the other device's
// entry stays; a deleted device leaves the file. Without a file there is
// nothing to follow.
TEST_F(BroadcastDlgTest, ARenamedRecordersChannelStaysChosenAndADeletedDeviceLeaves) {
  AddWired("IPC1", "Gate", 1);
  AddWired("NVR1", "Cam2", kDevTypeNvr, 2);
  DevInfo recorder;
  CopyFixedText(recorder.DevId, "NVR1");
  CopyFixedText(recorder.DevName, "NVR1");
  DevInfo renamed = recorder;
  CopyFixedText(renamed.DevId, "Shop");
  CopyFixedText(renamed.DevName, "Shop");
  // The change maps the recorder's old DevId NVR1 to Shop.
  const DevKeyChange change = MakeDevKeyChange({recorder}, {renamed});
  EXPECT_EQ(FollowKeyInBroadcastInfo(change), 0);

  CDlgBroadcast page;
  ASSERT_TRUE(page.Create(CDlgBroadcast::IDD, nullptr));
  page.OnTimer(CDlgBroadcast::TIMER_LOAD);
  page.InitSourceDevTree();
  // Both source devices are checked and added, and OK writes them in that order.
  for (int i = 0; i < 2; ++i) Root(page.SourceTree())->child(i)->setCheckState(0, Qt::Checked);
  page.OnBnClickedAdd();
  page.OnBnClickedOk();
  ASSERT_EQ(Labels(page.BroadcastTree()), (QStringList{"Gate", "NVR1-Cam2"}));

  // The device list as the change leaves it: the channel reported again under the new DevId.
  CopyFixedText(g_lstDevInfo.back().DevId, "Shop");
  // The page relabels the chosen entry in place, and the file entry is rewritten under Shop in the
  // same position, with the Gate entry unchanged.
  page.FollowKey(change);
  EXPECT_EQ(FollowKeyInBroadcastInfo(change), 1);
  EXPECT_EQ(Labels(page.BroadcastTree()), (QStringList{"Gate", "Shop-Cam2"}));
  EXPECT_EQ(ReadBytes(ConfigFile("BroadcastInfo.xml")),
            "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<BroadcastList audio=\"0\">\n"
            "    <DevInfo DevId=\"IPC1\" DevName=\"Gate\" />\n"
            "    <DevInfo DevId=\"Shop\" DevName=\"Cam2\" />\n</BroadcastList>\n");

  // The entry matching both DevId and name is removed; the remaining entry keeps its place.
  EXPECT_EQ(ForgetInBroadcastInfo("IPC1", "Gate"), 1);
  EXPECT_EQ(ReadBytes(ConfigFile("BroadcastInfo.xml")),
            "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<BroadcastList audio=\"0\">\n"
            "    <DevInfo DevId=\"Shop\" DevName=\"Cam2\" />\n</BroadcastList>\n");
}
