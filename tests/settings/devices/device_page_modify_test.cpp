// The device page's Modify button, driven by clicks and keys: a device's
// records replaced by the form's, its refusals, a change of type that asks
// first, relay servers renamed into "VssInfo.xml", and cloud devices asked
// for again, whose old records stay when the cloud service fails.
#include <gtest/gtest.h>

#include "cloud_server_process.h"
#include "common/full_disk.h"
#include "common/wait_for.h"
#include "core/devices/former_names.h"
#include "core/login/login_logic.h"
#include "core/text/fixed_text.h"
#include "device_page_fixture.h"
#include "pelk/pelk_testing.h"
#include "relay/udp/udp_login_testing.h"

namespace {

const std::string kModified = "Modify device information success!";
const std::string kExists = "The device already exist!";
const std::string kIncomplete = "Incomplete device config information!";

class DevicePageModifyTest : public DevicePageTest {
 protected:
  void TearDown() override {
    SetCloudDevicePortForTesting(0);
    DevicePageTest::TearDown();
  }
  std::string Modify() {
    HideMessage();
    Click(CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY);
    return Message();
  }
  // Chooses the device in the tree and types its password again.
  void ShowToChange(const char* devName) {
    Show(devName);
    Type(CSettingDevInfoDlg::IDC_PASSWORD, "pw");
  }
};

}  // namespace

TEST_F(DevicePageModifyTest, ACameraTakesTheFormsValuesWithNewRecordsAndRegistration) {
  AddDevice(CSettingDevInfoDlg::kTypeIpc, "Gate", "10.0.0.5");
  AddDevice(CSettingDevInfoDlg::kTypeIpc, "Dock", "10.0.0.8");
  // Set elsewhere than on the form: an alarm linkage entry, what the LAN search found.
  Named("Gate")->AlarmLink[2].OnOff = 1;
  CopyFixedText(Named("Gate")->AlarmLink[2].VoiceFilePath, "/sounds/gate.wav");
  CopyFixedText(Named("Gate")->MACAddr, "00-1A-2B-3C-4D-60");
  Named("Gate")->WebPort = 8080;
  const DevInfo before = *Named("Gate");
  ShowToChange("Gate");
  PelkTestReset();
  host_.calls.clear();
  const int refreshed = host_.refreshed;

  // Only the name: address and ports stay, a new registration.
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Front gate");
  EXPECT_EQ(Modify(), kModified);
  EXPECT_EQ(Names(), "Dock Front gate");
  const DevInfo* gate = Named("Front gate");
  ASSERT_NE(gate, nullptr);
  EXPECT_STREQ(gate->DevId, "Front gate");
  EXPECT_STREQ(gate->IPAddr, "10.0.0.5");
  EXPECT_EQ(gate->VideoPort, 554);
  EXPECT_EQ(gate->PtzPort, 8091);
  EXPECT_GT(gate->GimbroId, 0);
  EXPECT_NE(gate->GimbroId, before.GimbroId);
  EXPECT_NE(gate->pRtspEvent1, nullptr);
  EXPECT_NE(gate->pRtspEvent1, before.pRtspEvent1);
  EXPECT_EQ(gate->AlarmLink[2].OnOff, 1);
  EXPECT_STREQ(gate->AlarmLink[2].VoiceFilePath, "/sounds/gate.wav");
  EXPECT_STREQ(gate->MACAddr, "00-1A-2B-3C-4D-60");
  EXPECT_EQ(gate->WebPort, 8080);
  // Its map point and TV-wall monitors follow it rather than losing it.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"maint 10.0.0.5", "follow Gate > Front gate"}));
  EXPECT_TRUE(PelkTestDeviceStates().empty()) << "a change is no removal to the relay peers";
  EXPECT_EQ(PelkTestCounts().notifyUpdateDeviceList, 1);
  EXPECT_EQ(host_.refreshed, refreshed + 1);
  const std::string file = ReadConfig("DevInfo.xml");
  EXPECT_NE(file.find("<DevName>Front gate</DevName>"), std::string::npos);
  EXPECT_EQ(file.find("<DevName>Gate</DevName>"), std::string::npos);

  // The device shown is the changed one: a new address and password.
  Type(CSettingDevInfoDlg::IDC_ADDRESS, "10.0.0.15");
  Type(CSettingDevInfoDlg::IDC_PASSWORD, "new-pw");
  EXPECT_EQ(Modify(), kModified);
  gate = Named("Front gate");
  ASSERT_NE(gate, nullptr);
  EXPECT_STREQ(gate->IPAddr, "10.0.0.15");
  EXPECT_STREQ(gate->LoginPsw, "new-pw");
  EXPECT_EQ(g_lstDevInfo.size(), 2u);
}

// What the form did not change stays: the stored stream (shown as it is
// stored, not as the form's default), and a device reached by its serial
// number through the login server also in a session without that server.
TEST_F(DevicePageModifyTest, AChangeKeepsTheStoredStreamAndTheAccessMode) {
  FillCamera("Gate", "10.0.0.5");
  Choose(CSettingDevInfoDlg::IDC_STREAM, 1);  // the main stream
  ASSERT_EQ(Add(), "Add device success!");
  FillCamera("Dock", "10.0.0.8");
  Choose(CSettingDevInfoDlg::IDC_STREAM, 0);  // the sub-stream
  ASSERT_EQ(Add(), "Add device success!");
  for (const char* name : {"Gate", "Dock"}) {
    SCOPED_TRACE(name);
    const std::string defRes = Named(name)->DefRes;
    ShowToChange(name);
    EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_STREAM)->currentIndex(), defRes == "cif" ? 0 : 1);
    Type(CSettingDevInfoDlg::IDC_DEV_NAME, QString(name) + " 2");
    EXPECT_EQ(Modify(), kModified);
    const DevInfo* changed = Named((std::string(name) + " 2").c_str());
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(FixedText(changed->DefRes), defRes);
  }

  DevInfo nat;
  CopyFixedText(nat.DevId, "Far");
  CopyFixedText(nat.DevName, "Far");
  CopyFixedText(nat.GroupName, "Default");
  CopyFixedText(nat.IPAddr, "SN-0042");
  CopyFixedText(nat.DevSN, "SN-0042");
  CopyFixedText(nat.LoginName, "admin");
  nat.DevType = 1;
  nat.VisitMod = 2;
  nat.VideoPort = 554;
  nat.PtzPort = 8091;
  g_lstDevInfo.push_back(nat);
  ASSERT_EQ(g_bUseLoginSvr, 0);
  ShowToChange("Far");
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_VISIT_MOD)->currentText(), "NAT");
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Far away");
  EXPECT_EQ(Modify(), kModified);
  const DevInfo* far = Named("Far away");
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->VisitMod, 2);
  EXPECT_STREQ(far->DevSN, "SN-0042");
  // Another device shown afterwards is not offered the server's access mode.
  ShowToChange("Gate 2");
  EXPECT_EQ(ComboOf(CSettingDevInfoDlg::IDC_VISIT_MOD)->count(), 2);
}

TEST_F(DevicePageModifyTest, AVideoServerKeepsItsAddressAndADecoderComesBackAsACamera) {
  AddDevice(CSettingDevInfoDlg::kTypeDvs, "Server", "10.0.0.6");
  AddDevice(CSettingDevInfoDlg::kTypeDecoder, "Door", "10.0.0.7");
  // Its own five records share its address: they are no other device.
  ShowToChange("Server-Stream2");
  Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, "operator");
  EXPECT_EQ(Modify(), kModified);
  EXPECT_EQ(Names(), "Door Server-Stream1 Server-Stream2 Server-Stream3 Server-Stream4 Server-Stream5");
  for (const DevInfo& dev : g_lstDevInfo) {
    if (dev.DevType == 0) {
      EXPECT_STREQ(dev.LoginName, "operator");
    }
  }

  // A decoder is made again as a camera is: with its stream objects.
  ShowToChange("Door");
  EXPECT_EQ(Modify(), kModified);
  const DevInfo* door = Named("Door");
  ASSERT_NE(door, nullptr);
  EXPECT_NE(door->pRtspEvent1, nullptr);
  EXPECT_NE(door->pRtspEvent2, nullptr);
}

TEST_F(DevicePageModifyTest, EveryRefusalLeavesTheDeviceAsItWas) {
  AddDevice(CSettingDevInfoDlg::kTypeIpc, "Gate", "10.0.0.5");
  AddDevice(CSettingDevInfoDlg::kTypeIpc, "Dock", "10.0.0.8");
  const std::string fileBefore = ReadConfig("DevInfo.xml");
  struct Case {
    const char* what;
    std::function<void(DevicePageModifyTest&)> fill;
    std::string message;
  } cases[] = {
      {"no password typed", [](DevicePageModifyTest& t) { t.Type(CSettingDevInfoDlg::IDC_PASSWORD, ""); }, kIncomplete},
      {"no video port", [](DevicePageModifyTest& t) { t.Type(CSettingDevInfoDlg::IDC_VIDEO_PORT, ""); }, kIncomplete},
      {"'#' in the address", [](DevicePageModifyTest& t) { t.Type(CSettingDevInfoDlg::IDC_ADDRESS, "10.0.0.#"); },
       "can not contain # character"},
      {"port 70000", [](DevicePageModifyTest& t) { t.Type(CSettingDevInfoDlg::IDC_PTZ_PORT, "70000"); },
       "The port must be a number from 1 to 65535."},
      {"the other camera's name", [](DevicePageModifyTest& t) { t.Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Dock"); },
       kExists},
      // The name names the camera's record folder.
      {"a '/' in the name", [](DevicePageModifyTest& t) { t.Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Gate/5"); },
       "The device name may not contain \"/\" or \"\\\": its recordings are kept in a folder of its name."},
      {"a '\\' in the name", [](DevicePageModifyTest& t) { t.Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Gate\\5"); },
       "The device name may not contain \"/\" or \"\\\": its recordings are kept in a folder of its name."},
      {"the name \"..\"", [](DevicePageModifyTest& t) { t.Type(CSettingDevInfoDlg::IDC_DEV_NAME, ".."); },
       "The device name may not be \".\" or \"..\": its recordings are kept in a folder of its name."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowToChange("Gate");
    c.fill(*this);
    EXPECT_EQ(Modify(), c.message);
    EXPECT_EQ(Names(), "Gate Dock");
    EXPECT_TRUE(ReadConfig("DevInfo.xml") == fileBefore);
  }

  // A device removed meanwhile: nothing to change.
  ShowToChange("Gate");
  g_lstDevInfo.pop_front();
  EXPECT_EQ(Modify(), "The device to be modified is not exist!");
  EXPECT_EQ(Names(), "Dock");

  // Nothing shown yet.
  auto fresh = std::make_unique<CSettingDevInfoDlg>();
  fresh->SetHost(&host_);
  ASSERT_TRUE(fresh->Create(CSettingDevInfoDlg::IDD, &parent_));
  fresh->OnBnClickedBtnDevModify();
  ASSERT_TRUE(fresh->GetMsgDlg()->isVisible());
  EXPECT_EQ(GetWindowTextW(fresh->GetMsgDlg()->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)).toStdString(),
            "Please select device to be modified!");
}

// A field the change or the add needs and the form leaves empty gets the
// cursor with the form's message: the password after a device was shown (the
// form never shows it), then the name, a port; on Add the login.
TEST_F(DevicePageModifyTest, AnEmptyFieldNeededGetsTheCursorWithTheMessage) {
  AddDevice(CSettingDevInfoDlg::kTypeIpc, "Gate", "10.0.0.5");
  auto focused = [this] { return page_->focusWidget(); };
  Show("Gate");
  EXPECT_EQ(Modify(), kIncomplete);
  EXPECT_EQ(focused(), page_->GetDlgItem(CSettingDevInfoDlg::IDC_PASSWORD));
  Type(CSettingDevInfoDlg::IDC_PASSWORD, "pw");
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "");
  EXPECT_EQ(Modify(), kIncomplete);
  EXPECT_EQ(focused(), page_->GetDlgItem(CSettingDevInfoDlg::IDC_DEV_NAME));
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Gate");
  Type(CSettingDevInfoDlg::IDC_PTZ_PORT, "");
  EXPECT_EQ(Modify(), kIncomplete);
  EXPECT_EQ(focused(), page_->GetDlgItem(CSettingDevInfoDlg::IDC_PTZ_PORT));
  EXPECT_EQ(Names(), "Gate");

  FillCamera("Dock", "10.0.0.8");
  Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, "");
  EXPECT_EQ(Add(), "Incomplete device information!");
  EXPECT_EQ(focused(), page_->GetDlgItem(CSettingDevInfoDlg::IDC_LOGIN_NAME));
  EXPECT_EQ(Names(), "Gate");
}

// A change of type asks first, and says which of the device's ports the new
// type's defaults replace: Cancel, and they may be typed again, and are kept.
TEST_F(DevicePageModifyTest, AChangeOfTypeAsksFirstAndSaysWhichPortsItsDefaultsReplace) {
  page_->ClearDevInfo();
  FillCamera("Gate", "10.0.0.5", "8554", "9000");
  ASSERT_EQ(Add(), "Add device success!");
  ShowToChange("Gate");
  Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, CSettingDevInfoDlg::kTypeNvr);
  Type(CSettingDevInfoDlg::IDC_PASSWORD, "pw");
  answer_ = false;
  EXPECT_EQ(Modify(), "");
  EXPECT_EQ(questions_, std::vector<std::string>{
                            "Ensure to modify device type?\nIts ports become the defaults of the new type: video port "
                            "554 (it was 8554), configuration port 555 (it was 9000). To keep its own, choose Cancel "
                            "and type them again."});
  ASSERT_NE(Named("Gate"), nullptr);
  EXPECT_EQ(Named("Gate")->DevType, 1);
  EXPECT_EQ(Named("Gate")->VideoPort, 8554);

  // Typed again: the question is the type's alone, and the ports are kept.
  Type(CSettingDevInfoDlg::IDC_VIDEO_PORT, "8554");
  Type(CSettingDevInfoDlg::IDC_PTZ_PORT, "9000");
  questions_.clear();
  answer_ = true;
  EXPECT_EQ(Modify(), kModified);
  EXPECT_EQ(questions_, std::vector<std::string>{"Ensure to modify device type?"});
  ASSERT_NE(Named("Gate"), nullptr);
  EXPECT_EQ(Named("Gate")->DevType, 4);
  EXPECT_EQ(Named("Gate")->VideoPort, 8554);
  EXPECT_EQ(Named("Gate")->CfgPort, 9000);

  // A device whose ports are the defaults: nothing to say of them.
  AddDevice(CSettingDevInfoDlg::kTypeIpc, "Dock", "10.0.0.8");
  ShowToChange("Dock");
  Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, CSettingDevInfoDlg::kTypeDvs);
  Type(CSettingDevInfoDlg::IDC_PASSWORD, "pw");
  questions_.clear();
  EXPECT_EQ(Modify(), kModified);
  EXPECT_EQ(questions_, std::vector<std::string>{"Ensure to modify device type?"});
}

// A change whose "DevInfo.xml" cannot be written (a full disk) changes
// nothing: not the list, not the device's registration or panes, not the
// stores that name it, nor the names it had; and says so.
TEST_F(DevicePageModifyTest, AChangeWhoseDeviceListCannotBeWrittenChangesNothing) {
  AddDevice(CSettingDevInfoDlg::kTypeIpc, "Gate", "10.0.0.5");
  const DevInfo before = *Named("Gate");
  const std::string file = ReadConfig("DevInfo.xml");
  ShowToChange("Gate");
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Back gate");
  host_.calls.clear();
  {
    FullDisk full;
    EXPECT_EQ(Modify(), kDevicesNotChanged);
  }
  EXPECT_EQ(Names(), "Gate");
  EXPECT_EQ(Named("Gate")->GimbroId, before.GimbroId) << "still registered as it was";
  EXPECT_TRUE(host_.calls.empty()) << "no pane stopped, no store followed";
  EXPECT_EQ(ReadConfig("DevInfo.xml"), file);
  EXPECT_TRUE(FormerKeysOf("Back gate", "Back gate").empty());
  EXPECT_FALSE(CurrentKeyOf("Gate", "Gate").has_value());
  // Once the disk has room, the same Modify is made whole.
  EXPECT_EQ(Modify(), kModified);
  EXPECT_EQ(Names(), "Back gate");
  EXPECT_EQ(FormerKeysOf("Back gate", "Back gate").size(), 1u);
}

// Devices are told apart by their records: a camera that shares its address
// and both ports with another one (two cameras behind one router's port) is
// renamed to a free name; another device's name is still refused.
TEST_F(DevicePageModifyTest, ACameraThatSharesItsAddressAndPortsIsRenamed) {
  AddDevice(CSettingDevInfoDlg::kTypeIpc, "Gate", "10.0.0.5");
  AddDevice(CSettingDevInfoDlg::kTypeIpc, "Dock", "10.0.0.8");
  CopyFixedText(Named("Dock")->IPAddr, "10.0.0.5");  // as the LAN search or a file may list them
  ShowToChange("Gate");
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Front gate");
  EXPECT_EQ(Modify(), kModified);
  EXPECT_EQ(Names(), "Dock Front gate");
  ShowToChange("Front gate");
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Dock");
  EXPECT_EQ(Modify(), kExists);
  // A new device at that address and those ports is still one too many.
  FillCamera("Yard", "10.0.0.5");
  EXPECT_EQ(Add(), kExists);
}

// An NVR renamed keeps its channels: their records follow at once under the
// new DevId, with their names, numbers and the count, before the NVR tells
// them again; what names them follows them.
TEST_F(DevicePageModifyTest, ARenamedNvrKeepsItsChannelsAtOnce) {
  AddDevice(CSettingDevInfoDlg::kTypeNvr, "Store", "10.0.0.9");
  DevInfo channel = *Named("Store");
  channel.CurNVRChannel = 1;
  CopyFixedText(channel.DevName, "Channel-1");
  channel.AlarmLink[1].OnOff = 1;  // set elsewhere than on the form
  channel.pRtspEvent1 = nullptr;
  channel.pRtspEvent2 = nullptr;
  channel.GimbroId = 0;
  Named("Store")->NVRChannels = 2;
  channel.NVRChannels = 2;
  g_lstDevInfo.push_back(channel);
  CopyFixedText(channel.DevName, "Channel-2");
  channel.CurNVRChannel = 2;
  channel.AlarmLink[1].OnOff = 0;
  g_lstDevInfo.push_back(channel);
  ShowToChange("Store");
  host_.calls.clear();
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Shop");
  EXPECT_EQ(Modify(), kModified);
  std::vector<std::string> records;
  for (const DevInfo& dev : g_lstDevInfo) {
    records.push_back(FixedText(dev.DevId) + "/" + FixedText(dev.DevName) + "/" + std::to_string(dev.CurNVRChannel) +
                      "/" + std::to_string(dev.NVRChannels));
  }
  EXPECT_EQ(records, (std::vector<std::string>{"Shop/Shop/0/2", "Shop/Channel-1/1/2", "Shop/Channel-2/2/2"}));
  EXPECT_EQ(FindDevInfo("Channel-1", "Shop")->AlarmLink[1].OnOff, 1) << "each channel keeps its own settings";
  EXPECT_GT(FindDevInfo("Channel-1", "Shop")->GimbroId, 0) << "registered as the NVR reports it";
  EXPECT_EQ(host_.calls,
            (std::vector<std::string>{"maint 10.0.0.9", "maint 10.0.0.9", "maint 10.0.0.9", "follow Store > Shop",
                                      "follow Channel-1 > Channel-1", "follow Channel-2 > Channel-2"}));
  const std::string file = ReadConfig("DevInfo.xml");
  EXPECT_NE(file.find("<DevName>Channel-2</DevName>"), std::string::npos) << file;
  EXPECT_EQ(file.find("<DevId>Store</DevId>"), std::string::npos) << file;
}

TEST_F(DevicePageModifyTest, ARenamedRelayServerIsKeptInItsFileAtOnce) {
  ListTwoRelayServers();
  const std::string fileBefore = ReadConfig("VssInfo.xml");

  page_->DisplayVssInfo("Vemo B");
  // The name of the other server: refused; the server's own name: nothing to do.
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Vemo C");
  EXPECT_EQ(Modify(), kExists);
  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Vemo B");
  EXPECT_EQ(Modify(), "");
  EXPECT_EQ(ReadConfig("VssInfo.xml"), fileBefore);
  EXPECT_EQ(host_.refreshed, 0);

  Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Vemo North");
  EXPECT_EQ(Modify(), kModified);
  EXPECT_STREQ(g_lstVssInfo.front().DevName, "Vemo North");
  EXPECT_EQ(host_.refreshed, 1);
  const std::string file = ReadConfig("VssInfo.xml");
  EXPECT_NE(file.find("DevName=\"Vemo North\" IPAddr=\"10.0.0.20\""), std::string::npos) << file;
  EXPECT_EQ(file.find("Vemo B"), std::string::npos) << file;
}

TEST_F(DevicePageModifyTest, ACloudDeviceIsReplacedOnlyOnceTheServiceGaveItAgain) {
  CloudServerProcess cloud("ok");
  ASSERT_GT(cloud.Port(), 0);
  SetCloudDevicePortForTesting(cloud.Port());
  ClickBox(CSettingDevInfoDlg::IDC_SOURCE_P2P);
  Type(CSettingDevInfoDlg::IDC_ADDRESS, "lan.127.0.0.1");
  Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, "viewer");
  Type(CSettingDevInfoDlg::IDC_PASSWORD, "view-pw");
  HideMessage();
  Click(CSettingDevInfoDlg::IDC_BTN_DEV_ADD);
  ASSERT_TRUE(WaitFor([&] { return !page_->IsBusy(); }, 90000));
  ASSERT_EQ(Names(), "Porch lan-2");
  const std::string fileBefore = ReadConfig("DevInfo.xml");
  const LONG porchId = Named("Porch")->GimbroId;

  // The service cannot be reached: the device stays as it was.
  page_->DisplayDevInfo(Named("Porch"));
  Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, "operator");
  Type(CSettingDevInfoDlg::IDC_PASSWORD, "op-pw");
  SetCloudDevicePortForTesting(ClosedPort());
  EXPECT_EQ(ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY), "Add failed");
  EXPECT_EQ(Names(), "Porch lan-2");
  EXPECT_STREQ(Named("Porch")->LoginName, "viewer");
  EXPECT_EQ(Named("Porch")->GimbroId, porchId);
  EXPECT_TRUE(ReadConfig("DevInfo.xml") == fileBefore);

  // The service refuses the device: the same.
  DevInfo refused = *Named("Porch");
  CopyFixedText(refused.DevDomainName, "refused.127.0.0.1");
  CopyFixedText(refused.DevSN, "SN-R");
  CopyFixedText(refused.DevName, "Refused");
  refused.pRtspEvent1 = nullptr;
  refused.pRtspEvent2 = nullptr;
  g_lstDevInfo.push_back(refused);
  SetCloudDevicePortForTesting(cloud.Port());
  Type(CSettingDevInfoDlg::IDC_ADDRESS, "refused.127.0.0.1");
  EXPECT_EQ(ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY), "Add failed");
  EXPECT_NE(Named("Refused"), nullptr);
  g_lstDevInfo.pop_back();

  // The answer comes: the old records go, the answer's come with the new login.
  Type(CSettingDevInfoDlg::IDC_ADDRESS, "lan.127.0.0.1");
  PelkTestReset();
  EXPECT_EQ(ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY), "Add device success!");
  EXPECT_EQ(Names(), "Porch lan-2");
  EXPECT_STREQ(Named("Porch")->LoginName, "operator");
  EXPECT_NE(Named("Porch")->GimbroId, porchId);
  EXPECT_EQ(PelkTestDeviceStates().size(), 1u) << "the camera's channel reported gone";
  EXPECT_NE(ReadConfig("DevInfo.xml").find("<LoginName>operator</LoginName>"), std::string::npos);

  // An empty field only takes the focus.
  Type(CSettingDevInfoDlg::IDC_PASSWORD, "");
  EXPECT_EQ(Modify(), "");
  EXPECT_FALSE(page_->IsBusy());
  EXPECT_EQ(page_->focusWidget(), Item(CSettingDevInfoDlg::IDC_PASSWORD));
}

// The cloud device's new records are written to "DevInfo.xml" first, in
// place of the old ones: on a full disk the old records stay, registered,
// shown and in the default scheme as they were, and the page says so; once
// the disk has room the same Modify replaces them.
TEST_F(DevicePageModifyTest, ACloudDeviceChangeOnAFullDiskChangesNothing) {
  CloudServerProcess cloud("ok");
  ASSERT_GT(cloud.Port(), 0);
  SetCloudDevicePortForTesting(cloud.Port());
  ShowRecordPage();
  ClickBox(CSettingDevInfoDlg::IDC_SOURCE_P2P);
  Type(CSettingDevInfoDlg::IDC_ADDRESS, "lan.127.0.0.1");
  Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, "viewer");
  Type(CSettingDevInfoDlg::IDC_PASSWORD, "view-pw");
  ASSERT_EQ(ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_ADD), "Add device success!");
  const std::string devices = ReadConfig("DevInfo.xml");
  const std::string schemes = ReadConfig("RecInfo.xml");
  const LONG porchId = Named("Porch")->GimbroId;
  const int refreshed = host_.refreshed;
  ASSERT_EQ(DefaultSchemeChannels(), "Porch lan-2");

  page_->DisplayDevInfo(Named("Porch"));
  Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, "operator");
  Type(CSettingDevInfoDlg::IDC_PASSWORD, "op-pw");
  PelkTestReset();
  host_.calls.clear();
  {
    FullDisk full;
    EXPECT_EQ(ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY), kDevicesNotChanged);
  }
  EXPECT_EQ(Names(), "Porch lan-2");
  EXPECT_STREQ(Named("Porch")->LoginName, "viewer");
  EXPECT_EQ(Named("Porch")->GimbroId, porchId) << "still registered as it was";
  EXPECT_TRUE(host_.calls.empty()) << "no pane stopped, nothing forgotten";
  EXPECT_TRUE(PelkTestDeviceStates().empty()) << "the relay peers heard of no change";
  EXPECT_EQ(host_.refreshed, refreshed);
  EXPECT_EQ(DefaultSchemeChannels(), "Porch lan-2");
  EXPECT_EQ(ReadConfig("DevInfo.xml"), devices);
  EXPECT_EQ(ReadConfig("RecInfo.xml"), schemes);

  EXPECT_EQ(ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY), "Add device success!");
  EXPECT_EQ(Names(), "Porch lan-2");
  EXPECT_STREQ(Named("Porch")->LoginName, "operator");
  EXPECT_NE(Named("Porch")->GimbroId, porchId);
  EXPECT_NE(ReadConfig("DevInfo.xml").find("<LoginName>operator</LoginName>"), std::string::npos);
}
