// The device page's Remove button, driven by clicks and keys: devices of each
// type with their records, the file and the trees; a decoder the TV wall
// uses; relay servers with their login and panes; cloud devices; what a
// refusal leaves.
#include <gtest/gtest.h>

#include "core/text/fixed_text.h"
#include "device_page_fixture.h"
#include "pelk/pelk.h"
#include "pelk/pelk_testing.h"

namespace {

// The page's exact texts, compared as whole strings with what Message() reads.
const std::string kRemoved = "Remove device success!";
const std::string kMissing = "The device to be removed does not exist!";

class DevicePageDeleteTest : public DevicePageTest {
 protected:
  // Hides any message still shown, so that Message() returns only what this click produced, or ""
  // when the click shows none.
  std::string Remove() {
    HideMessage();
    Click(CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
    return Message();
  }
};

}  // namespace

TEST_F(DevicePageDeleteTest, EveryTypeGoesWithItsRecordsFromTheListTheFileAndTheTrees) {
  AddDevice(CSettingDevInfoDlg::kTypeDvs, "Server", "10.0.0.6");
  AddDevice(CSettingDevInfoDlg::kTypeIpc, "Gate", "10.0.0.5");
  AddDevice(CSettingDevInfoDlg::kTypeNvr, "Yard", "10.0.0.4");
  AddDevice(CSettingDevInfoDlg::kTypeDecoder, "Door", "10.0.0.7");
  // Four adds give eight records: the video server contributes five (Server-Stream1 to
  // Server-Stream5) and each of the other three devices one.
  ASSERT_EQ(g_lstDevInfo.size(), 8u);
  // For each case: the record shown in the form, the DevNames left afterwards, the expected count
  // of device-list notices, and the channels reported to Pelk in order.
  struct Case {
    const char* shown;
    std::string left;
    int listNotices;
    std::vector<long> channelsGone;
  } cases[] = {
      {"Server-Stream1", "Gate Yard Door", 0, {1, 2, 3, 4, 5}},
      {"Yard", "Gate Door", 1, {}},
      {"Gate", "Door", 0, {static_cast<long>(Pelk_DeviceTag("Gate"))}},  // named by its tag
      {"Door", "", 0, {static_cast<long>(Pelk_DeviceTag("Door"))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Show(c.shown);
    // Saved so the test can check that each removal refreshes the trees exactly once.
    const int refreshed = host_.refreshed;
    // Counters and calls are cleared so that each case sees only what its own removal produced.
    PelkTestReset();
    host_.calls.clear();
    EXPECT_EQ(Remove(), kRemoved);
    EXPECT_EQ(Names(), c.left);
    EXPECT_EQ(host_.refreshed, refreshed + 1);
    EXPECT_EQ(PelkTestCounts().notifyUpdateDeviceList, c.listNotices);
    std::vector<long> channels;
    for (const PelkDeviceStateReport& state : PelkTestDeviceStates()) channels.push_back(state.channel);
    EXPECT_EQ(channels, c.channelsGone);
    const std::string file = ReadConfig("DevInfo.xml");
    // The shown name must be gone from the file too; the search is for the whole DevName element.
    EXPECT_EQ(file.find("<DevName>" + std::string(c.shown) + "</DevName>"), std::string::npos) << file;
    EXPECT_FALSE(host_.calls.empty());
  }
  // The same name again, or a name nothing has: nothing left to remove.
  EXPECT_EQ(Remove(), kMissing);
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Nobody");
  EXPECT_EQ(Remove(), kMissing);
}

TEST_F(DevicePageDeleteTest, AVideoServersFiveRecordsGoInOneRemove) {
  AddDevice(CSettingDevInfoDlg::kTypeDvs, "Server", "10.0.0.6");
  AddDevice(CSettingDevInfoDlg::kTypeIpc, "Gate", "10.0.0.5");
  // Showing any one stream, here the third, removes all five of the server's records.
  Show("Server-Stream3");
  host_.calls.clear();
  EXPECT_EQ(Remove(), kRemoved);
  EXPECT_EQ(Names(), "Gate");
  // Each record: the TV wall, the maintenance list and the map forget it.
  ASSERT_EQ(host_.calls.size(), 15u);
  EXPECT_EQ(host_.calls[0], "wall Server");
  EXPECT_EQ(host_.calls[4], "wall Server");
  EXPECT_EQ(host_.calls[5], "maint 10.0.0.6");
  EXPECT_EQ(host_.calls[14], "map Server-Stream5");
}

TEST_F(DevicePageDeleteTest, ADecoderTheTvWallUsesIsNeitherRemovedNorChanged) {
  AddDevice(CSettingDevInfoDlg::kTypeDecoder, "Door", "10.0.0.7");
  Show("Door");
  // UnbindDecoder returns this flag, and TRUE makes the page refuse the change.
  host_.decoderInUse = TRUE;
  host_.calls.clear();
  const std::string fileBefore = ReadConfig("DevInfo.xml");
  const std::string inUse = "The decoder is using, not allowed to modify or delete the device!";
  EXPECT_EQ(Remove(), inUse);
  Type(CSettingDevInfoDlg::IDC_PASSWORD, "pw");
  HideMessage();
  Click(CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY);
  EXPECT_EQ(Message(), inUse);
  EXPECT_EQ(Names(), "Door");
  EXPECT_EQ(ReadConfig("DevInfo.xml"), fileBefore);
  // Remove and Modify each ask the host once, without reset, and nothing else reaches the host
  // while the decoder is in use.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"in use? Door", "in use? Door"}));

  // Once the wall frees the decoder, the same Remove succeeds.
  host_.decoderInUse = FALSE;
  EXPECT_EQ(Remove(), kRemoved);
  EXPECT_EQ(Names(), "");
}

TEST_F(DevicePageDeleteTest, ARelayServerGoesWithItsLoginItsPanesAndItsLine) {
  ListTwoRelayServers();
  Vemo2Node& server = g_lstVssInfo.front();
  // Gives Vemo B one relay device, so that its removal has panes to reset.
  server.bHasDeviceList = true;
  RelayDeviceEntry entry;
  CopyFixedText(entry.IPAddr, "192.168.1.64");
  CopyFixedText(entry.MACAddr, "00-11-22-33-44-55");
  server.lstRelayDevice.emplace_back(entry);

  page_->DisplayVssInfo("Vemo B");
  PelkTestReset();
  // A form that names no server (another port): nothing happens, nothing is said.
  qobject_cast<QLineEdit*>(Item(CSettingDevInfoDlg::IDC_VIDEO_PORT))->setText("8898");
  EXPECT_EQ(Remove(), "");
  EXPECT_EQ(g_lstVssInfo.size(), 2u);
  qobject_cast<QLineEdit*>(Item(CSettingDevInfoDlg::IDC_VIDEO_PORT))->setText("8899");

  EXPECT_EQ(Remove(), kRemoved);
  // The removed server's login is ended once, and its relay device's panes are reset by IP
  // address.
  EXPECT_EQ(PelkTestCounts().loginOut, 1);
  ASSERT_EQ(g_lstVssInfo.size(), 1u);
  EXPECT_STREQ(g_lstVssInfo.front().DevName, "Vemo C");
  EXPECT_EQ(host_.calls, std::vector<std::string>{"relay panes 192.168.1.64"});
  // The host is fresh for this test, so one refresh means exactly one for this removal.
  EXPECT_EQ(host_.refreshed, 1);
  const std::string file = ReadConfig("VssInfo.xml");
  EXPECT_EQ(file.find("Vemo B"), std::string::npos) << file;
  EXPECT_NE(file.find("Vemo C"), std::string::npos) << file;
}

TEST_F(DevicePageDeleteTest, ACloudDeviceGoesByItsCloudAddress) {
  DevInfo cloud;
  CopyFixedText(cloud.DevId, "lan-1");
  CopyFixedText(cloud.DevName, "Porch");
  CopyFixedText(cloud.IPAddr, "192.168.1.64");
  CopyFixedText(cloud.DevDomainName, "lan.cloud.example");
  cloud.DevType = 1;
  cloud.nPltDev = 1;
  // All three records share the IP address and the cloud address; only the local copy has nPltDev
  // set to 0.
  DevInfo recorder = cloud;  // a second device of the same cloud address
  CopyFixedText(recorder.DevId, "lan-2");
  CopyFixedText(recorder.DevName, "lan-2");
  recorder.DevType = 4;
  DevInfo local = cloud;  // the same address typed for a local device
  CopyFixedText(local.DevName, "Local porch");
  CopyFixedText(local.DevId, "Local porch");
  local.nPltDev = 0;
  g_lstDevInfo = {local, cloud, recorder};
  page_->DisplayDevInfo(&g_lstDevInfo.back());
  ASSERT_EQ(page_->DevSource(), 0);

  // An empty address is refused as incomplete before any lookup takes place.
  Type(CSettingDevInfoDlg::IDC_ADDRESS, "");
  EXPECT_EQ(Remove(), "Incomplete device config information!");
  Type(CSettingDevInfoDlg::IDC_ADDRESS, "other.cloud.example");
  EXPECT_EQ(Remove(), kMissing);
  // The matching address removes both nPltDev 1 records and keeps the local one, even though it
  // has the same address.
  Type(CSettingDevInfoDlg::IDC_ADDRESS, "lan.cloud.example");
  EXPECT_EQ(Remove(), kRemoved);
  EXPECT_EQ(Names(), "Local porch") << "every device of the cloud address goes, the camera first";
  const std::string file = ReadConfig("DevInfo.xml");
  EXPECT_EQ(file.find("<DevName>Porch</DevName>"), std::string::npos) << file;
  EXPECT_NE(file.find("<DevName>Local porch</DevName>"), std::string::npos) << file;
}
