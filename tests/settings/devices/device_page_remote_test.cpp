// The device page's adds that wait for the network: relay servers that fail
// (no such host, no server, a server that never answers) and cloud devices
// of the fake cloud service, answers good and bad. The page stays usable
// while it waits, and what fails adds nothing.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "cloud_server_process.h"
#include "common/full_disk.h"
#include "common/held_port.h"
#include "common/wait_for.h"
#include "core/program/startup_settings.h"
#include "core/text/fixed_text.h"
#include "core/text/md5.h"
#include "device_page_fixture.h"
#include "pelk/pelk_testing.h"
#include "relay/udp/udp_login_testing.h"
#include "settings/devices/vss_add.h"

namespace {

const std::string kAdded = "Add device success!";
// A relay server that cannot be reached says so, by name.
const std::string kUnreachable = "The relay server Vemo B cannot be reached.";
const std::string kCloudFailed = "Add failed";

class DevicePageRemoteTest : public DevicePageTest {
 protected:
  void TearDown() override {
    SetCloudDevicePortForTesting(0);
    g_szInstallNumber[0] = '\0';
    DevicePageTest::TearDown();
  }
  // Clicks Add and waits until the add has its outcome.
  std::string AddAndWait() { return ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_ADD); }
  void FillRelayServer(const QString& address, int port) {
    Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, CSettingDevInfoDlg::kTypeVss);
    Type(CSettingDevInfoDlg::IDC_DEV_NAME, "Vemo B");
    Type(CSettingDevInfoDlg::IDC_ADDRESS, address);
    Type(CSettingDevInfoDlg::IDC_VIDEO_PORT, QString::number(port));
    Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, "admin");
    Type(CSettingDevInfoDlg::IDC_PASSWORD, "relay");
  }
  void FillCloud(const QString& address, const QString& login = "viewer", const QString& password = "view-pw") {
    ClickBox(CSettingDevInfoDlg::IDC_SOURCE_P2P);
    ASSERT_EQ(page_->DevSource(), 0);
    Type(CSettingDevInfoDlg::IDC_ADDRESS, address);
    Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, login);
    Type(CSettingDevInfoDlg::IDC_PASSWORD, password);
  }
  const DevInfo* Find(const char* sn) const {
    for (const DevInfo& dev : g_lstDevInfo)
      if (FixedTextView(dev.DevSN) == sn) return &dev;
    return nullptr;
  }
};

}  // namespace

TEST_F(DevicePageRemoteTest, ARelayServerThatCannotBeLoggedInToAddsNothing) {
  const std::string fileBefore = ReadConfig("VssInfo.xml");
  // A name that does not resolve: the page waits on its own thread, not frozen.
  FillRelayServer("no-such-host.invalid", 8899);
  HideMessage();
  Click(CSettingDevInfoDlg::IDC_BTN_DEV_ADD);
  EXPECT_TRUE(page_->IsBusy());
  EXPECT_FALSE(Item(CSettingDevInfoDlg::IDC_BTN_DEV_ADD)->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return !page_->IsBusy(); }, 30000));
  EXPECT_EQ(Message(), "The device address must be an IPv4 address or a host name that can be found.");
  EXPECT_TRUE(Item(CSettingDevInfoDlg::IDC_BTN_DEV_ADD)->isEnabled());

  // Nothing listens (a held port: no other program is given it meanwhile).
  const HeldPort closed;
  ASSERT_GT(closed.Port(), 0);
  const int closedPort = closed.Port();
  FillRelayServer("127.0.0.1", closedPort);
  EXPECT_EQ(AddAndWait(), kUnreachable);

  // A server that takes the connection and never answers the login.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  std::vector<QTcpSocket*> held;
  QObject::connect(&silent, &QTcpServer::newConnection, [&] { held.push_back(silent.nextPendingConnection()); });
  FillRelayServer("127.0.0.1", silent.serverPort());
  EXPECT_EQ(AddAndWait(), kUnreachable);
  EXPECT_FALSE(held.empty());

  EXPECT_TRUE(g_lstVssInfo.empty());
  EXPECT_EQ(ReadConfig("VssInfo.xml"), fileBefore);
  EXPECT_EQ(host_.refreshed, 0);
}

// One relay server under two names of its address ("127.0.0.1" listed,
// "localhost" typed) is the same server: refused before any login, nothing
// kept. Another port of that address is another server.
TEST_F(DevicePageRemoteTest, TheSameRelayServerUnderAnotherNameOfItsAddressIsRefused) {
  Vemo2Node listed;
  listed.nLoginHandle = 77;
  CopyFixedText(listed.DevName, "Vemo A");
  CopyFixedText(listed.IPAddr, "127.0.0.1");
  listed.nPort = 8899;
  g_lstVssInfo = {listed};
  ASSERT_TRUE(SaveVssInfo(g_lstVssInfo));
  const std::string fileBefore = ReadConfig("VssInfo.xml");
  QTcpServer other;  // takes the connection of the other port's login, which then fails
  ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
  FillRelayServer("localhost", 8899);
  EXPECT_EQ(AddAndWait(), "The device already exist!");
  EXPECT_EQ(g_lstVssInfo.size(), 1u);
  EXPECT_EQ(ReadConfig("VssInfo.xml"), fileBefore);
  FillRelayServer("localhost", other.serverPort());
  EXPECT_EQ(AddAndWait(), kUnreachable);  // tried: a server of its own
}

// A login whose device-list request the library refuses is ended again.
TEST_F(DevicePageRemoteTest, ALoginWithoutADeviceListIsLoggedOut) {
  VssLogin server;
  server.name = "Vemo B";
  server.address = "127.0.0.1";
  server.port = 8899;
  PelkTestReset();
  EXPECT_FALSE(KeepVssLogin(server, 987654));  // no such login: the request is refused
  EXPECT_EQ(PelkTestCounts().loginOut, 1);
  EXPECT_TRUE(g_lstVssInfo.empty());
}

TEST_F(DevicePageRemoteTest, CloudDevicesAreAddedWithTheFormsLoginAndTheirLanValues) {
  CloudServerProcess cloud("ok");
  ASSERT_GT(cloud.Port(), 0);
  SetCloudDevicePortForTesting(cloud.Port());
  CopyFixedText(g_szInstallNumber, "42");  // passwords are kept as digests, typed or from the cloud
  PelkTestReset();
  FillCloud("lan.127.0.0.1");
  EXPECT_EQ(AddAndWait(), kAdded);
  ASSERT_EQ(g_lstDevInfo.size(), 2u);
  EXPECT_NE(cloud.Requests().back().find("POST /client/getdevinfo.php"), std::string::npos);
  EXPECT_NE(cloud.Requests().back().find("devid=lan"), std::string::npos);

  // Behind this client's own public address: its LAN address and ports.
  const DevInfo* porch = Find("SN-LAN");
  ASSERT_NE(porch, nullptr);
  EXPECT_STREQ(porch->DevName, "Porch");
  EXPECT_STREQ(porch->IPAddr, "192.168.1.64");
  EXPECT_EQ(porch->PtzPort, 8080);
  EXPECT_EQ(porch->WebPort, 8081);
  EXPECT_EQ(porch->VideoPort, 8554);
  EXPECT_EQ(porch->DevType, 1);
  EXPECT_EQ(porch->RtpOverRtsp, 1);
  EXPECT_EQ(porch->nPltDev, 1);
  EXPECT_STREQ(porch->LoginName, "viewer");  // the form's, not the answer's
  char digest[33];
  Md5UpperHex("view-pw", digest);
  EXPECT_STREQ(porch->LoginPsw, digest);
  EXPECT_STREQ(porch->GroupName, "Default");
  EXPECT_STREQ(porch->DevDomainName, "lan.127.0.0.1");
  EXPECT_STREQ(porch->Resolution, "cif");
  EXPECT_GT(porch->GimbroId, 0);
  // Elsewhere: the address and ports of the answer; a recorder by vmq.
  const DevInfo* nvr = Find("SN-NVR");
  ASSERT_NE(nvr, nullptr);
  EXPECT_STREQ(nvr->DevName, "lan-2");  // no name: its id
  EXPECT_STREQ(nvr->IPAddr, "203.0.113.9");
  EXPECT_EQ(nvr->PtzPort, 6001);
  EXPECT_EQ(nvr->VideoPort, 6000);
  EXPECT_EQ(nvr->DevType, 4);
  EXPECT_EQ(nvr->VisitMod, 1);
  EXPECT_EQ(nvr->RtpOverRtsp, 2);
  EXPECT_EQ(host_.refreshed, 1);
  EXPECT_EQ(PelkTestCounts().notifyUpdateDeviceList, 0);
  EXPECT_NE(ReadConfig("DevInfo.xml").find("<DevSN>SN-LAN</DevSN>"), std::string::npos);

  // The same cloud device again: nothing added, and the page says why.
  EXPECT_EQ(AddAndWait(), "The device already exist!");
  EXPECT_EQ(g_lstDevInfo.size(), 2u);
  EXPECT_EQ(host_.refreshed, 1);
}

TEST_F(DevicePageRemoteTest, BadCloudAddressesAndAnswersAddNothing) {
  CloudServerProcess cloud("ok");
  ASSERT_GT(cloud.Port(), 0);
  SetCloudDevicePortForTesting(cloud.Port());
  const std::string fileBefore = ReadConfig("DevInfo.xml");

  // An address without a device id, host or dot only takes the focus back.
  for (const char* address : {"lan127", ".127.0.0.1", "lan."}) {
    SCOPED_TRACE(address);
    FillCloud(address);
    EXPECT_EQ(Add(), "");
    EXPECT_FALSE(page_->IsBusy());
    EXPECT_TRUE(Item(CSettingDevInfoDlg::IDC_ADDRESS)->hasFocus());
  }
  FillCloud("lan.127.0.0.1", "");
  EXPECT_EQ(Add(), "");
  EXPECT_TRUE(Item(CSettingDevInfoDlg::IDC_LOGIN_NAME)->hasFocus());
  EXPECT_TRUE(cloud.Requests().empty());

  struct Case {
    const char* address;
    std::string message;
  } cases[] = {
      {"refused.127.0.0.1", kCloudFailed},
      {"text.127.0.0.1", kCloudFailed},  // no XML document: nothing to add, and said
      {"deep.127.0.0.1", kCloudFailed},
      {"many.127.0.0.1", "The cloud service lists too many devices; none was added."},
      {"lan.no-such-host.invalid", kCloudFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    FillCloud(c.address);
    EXPECT_EQ(AddAndWait(), c.message);
    EXPECT_TRUE(g_lstDevInfo.empty());
  }
  CloudServerProcess huge("huge");  // more than the 2 MiB the answer may take
  ASSERT_GT(huge.Port(), 0);
  SetCloudDevicePortForTesting(huge.Port());
  FillCloud("lan.127.0.0.1");
  EXPECT_EQ(AddAndWait(), kCloudFailed);
  EXPECT_TRUE(g_lstDevInfo.empty());
  EXPECT_EQ(ReadConfig("DevInfo.xml"), fileBefore);
  EXPECT_EQ(host_.refreshed, 0);
}

// The cloud's devices are written to "DevInfo.xml" first: on a full disk
// none is added, registered or offered to the default scheme, and the page
// says so; once the disk has room the same add takes them.
TEST_F(DevicePageRemoteTest, ACloudAddOnAFullDiskChangesNothingAndSaysSo) {
  CloudServerProcess cloud("ok");
  ASSERT_GT(cloud.Port(), 0);
  SetCloudDevicePortForTesting(cloud.Port());
  ShowRecordPage();
  const std::string devices = ReadConfig("DevInfo.xml");
  const std::string schemes = ReadConfig("RecInfo.xml");
  FillCloud("lan.127.0.0.1");
  {
    FullDisk full;
    EXPECT_EQ(AddAndWait(), kDevicesNotChanged);
  }
  EXPECT_TRUE(g_lstDevInfo.empty());
  EXPECT_EQ(DefaultSchemeChannels(), "");
  EXPECT_EQ(ReadConfig("DevInfo.xml"), devices);
  EXPECT_EQ(ReadConfig("RecInfo.xml"), schemes);
  EXPECT_EQ(host_.refreshed, 0);

  EXPECT_EQ(AddAndWait(), kAdded);
  EXPECT_EQ(Names(), "Porch lan-2");
  EXPECT_EQ(DefaultSchemeChannels(), "Porch lan-2");
  EXPECT_NE(ReadConfig("DevInfo.xml").find("<DevSN>SN-NVR</DevSN>"), std::string::npos);
  EXPECT_EQ(host_.refreshed, 1);
}

// An error after a device: the device stays added and saved.
TEST_F(DevicePageRemoteTest, DevicesBeforeALateErrorStay) {
  CloudServerProcess cloud("ok");
  ASSERT_GT(cloud.Port(), 0);
  SetCloudDevicePortForTesting(cloud.Port());
  FillCloud("late.127.0.0.1");
  AddAndWait();
  ASSERT_EQ(g_lstDevInfo.size(), 1u);
  EXPECT_STREQ(g_lstDevInfo.front().DevSN, "SN-LATE");
  EXPECT_NE(ReadConfig("DevInfo.xml").find("<DevSN>SN-LATE</DevSN>"), std::string::npos);
  EXPECT_EQ(ReadConfig("DevInfo.xml").find("SN-AFTER"), std::string::npos);
}
