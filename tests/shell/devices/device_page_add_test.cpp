// Devices added on the configuration manager's device page of a running main
// window: an ONVIF camera comes online and plays without a restart and is in
// "DevInfo.xml" after the exit; a second Vemo added as a relay server is
// logged in and its camera listed under "VSS".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "common/wait_for.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/dev_info_store.h"
#include "core/text/fixed_text.h"
#include "fake_device_process.h"
#include "live/grid/video_manager_dlg.h"
#include "live/grid/video_wnd.h"
#include "live/streams/rtsp_events.h"
#include "maker/gimbro/gimbro_link.h"
#include "platform/files/file_api.h"
#include "platform/windows/window_text.h"
#include "quick_timings.h"
#include "relay/login/vss_info.h"
#include "relay/login/vss_info_file.h"
#include "relay/pair/vemo_peer.h"
#include "rtsp_test_server.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/device_tree/dev_tree.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/navigation/page_dlg.h"
#include "tessaly/tessaly_ctrl.h"
#include "tests/shell/device_page_window_fixture.h"

namespace {

using DevicePageAddTest = DevicePageWindowTest;
// The same page with a second Vemo started beside it: a road test.
using DevicePageRelayServerPairTest = DevicePageWindowTest;

}  // namespace

TEST_F(DevicePageAddTest, AnOnvifCameraAddedOnThePagePlaysWithoutARestart) {
  GimbroTimingsForNewLinks() = QuickGimbroTimings();
  RtspTestServer rtsp;
  ASSERT_TRUE(rtsp.Start(std::string(VEMO_TEST_PEERS_DIR) + "/rtsp_server.py"));
  FakeOnvifCamera camera(0, {"--password", "pw", "--rtsp-main", QString::fromStdString(rtsp.Url("/h264")), "--rtsp-sub",
                             QString::fromStdString(rtsp.Url("/mpeg4cif"))});
  ASSERT_TRUE(camera.Ready());
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));  // the device tree is up

  CSettingDevInfoDlg* page = ShowDevicePage(dlg);
  ASSERT_TRUE(page->isVisible());
  Type(page, CSettingDevInfoDlg::IDC_DEV_NAME, "Porch");
  Type(page, CSettingDevInfoDlg::IDC_ADDRESS, "127.0.0.1");
  Type(page, CSettingDevInfoDlg::IDC_VIDEO_PORT, QString::number(rtsp.Port()));
  Type(page, CSettingDevInfoDlg::IDC_PTZ_PORT, QString::number(camera.Port()));
  Type(page, CSettingDevInfoDlg::IDC_LOGIN_NAME, "admin");
  Type(page, CSettingDevInfoDlg::IDC_PASSWORD, "pw");
  QTest::mouseClick(page->GetDlgItem(CSettingDevInfoDlg::IDC_BTN_DEV_ADD), Qt::LeftButton);
  EXPECT_EQ(PageMessage(page), "Add device success!");
  ASSERT_EQ(g_lstDevInfo.size(), 1u);

  // Online through its ONVIF login, in the trees of the main window and the manager.
  ASSERT_TRUE(WaitFor([&] { return g_lstDevInfo.front().nOnline == 1; }, 30000));
  QTreeWidget* tree = dlg.m_pDeviceListDlg->GetTree();
  ASSERT_TRUE(WaitFor(
      [&] {
        QTreeWidgetItem* item = ItemNamed(tree, "Porch");
        return item != nullptr && CDevTree::ItemImage(item) == 3;
      },
      30000));
  EXPECT_NE(ItemNamed(static_cast<CDeviceListDlg*>(dlg.m_pCfgManagerDlg->DeviceListWidget())->GetTree(), "Porch"),
            nullptr);

  // Played in a pane of the live view.
  dlg.m_pPageDlg->OnBnClickedVideo();
  DevInfo& porch = g_lstDevInfo.front();
  ASSERT_EQ(dlg.m_pVideoManagerDlg->AddWatch(0, &porch, TRUE, FALSE, 0, 0, FALSE, FALSE), 0);
  CVideoWnd* pane = dlg.m_pVideoManagerDlg->Pane(0);
  EXPECT_TRUE(WaitFor(
      [&] {
        const CRtspEvents* events = pane->RenderingStream();
        return pane->IsWatching() && events != nullptr && events->Player(1) != nullptr &&
               events->Player(1)->PicturesDecoded() > 0;
      },
      30000))
      << "the new camera plays";
  dlg.m_pVideoManagerDlg->RemoveAllWatch();

  Exit();
  const std::string saved = ConfigText("DevInfo.xml");
  EXPECT_NE(saved.find("<DevName>Porch</DevName>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<PtzPort>" + std::to_string(camera.Port()) + "</PtzPort>"), std::string::npos);
}

TEST_F(DevicePageRelayServerPairTest, ASecondVemoAddedAsARelayServerListsItsCameraUnderVss) {
  auto device = std::make_unique<FakeDeviceProcess>(0, QStringList{"--user", "admin", "--password", "secret"});
  ASSERT_TRUE(device->Ready());
  VemoPeer peer;
  ASSERT_TRUE(peer.Start(device->Port())) << peer.Output();
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));

  CSettingDevInfoDlg* page = ShowDevicePage(dlg);
  auto* types = qobject_cast<QComboBox*>(page->GetDlgItem(CSettingDevInfoDlg::IDC_DEV_TYPE));
  types->setFocus();
  QTest::keyClick(types, Qt::Key_Home);
  for (int i = 0; i < CSettingDevInfoDlg::kTypeVss; ++i) QTest::keyClick(types, Qt::Key_Down);
  EXPECT_EQ(GetWindowTextW(page->GetDlgItem(CSettingDevInfoDlg::IDC_VIDEO_PORT)), "8899");
  Type(page, CSettingDevInfoDlg::IDC_DEV_NAME, "Vemo B");
  Type(page, CSettingDevInfoDlg::IDC_ADDRESS, "localhost");  // kept as typed, logged in at its address
  Type(page, CSettingDevInfoDlg::IDC_VIDEO_PORT, QString::number(peer.Port()));
  Type(page, CSettingDevInfoDlg::IDC_LOGIN_NAME, VemoPeer::kUser);
  // A wrong password: the page says so, by the server's name, and adds nothing.
  Type(page, CSettingDevInfoDlg::IDC_PASSWORD, "wrong");
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_ADD);
  ASSERT_TRUE(WaitFor([&] { return !page->IsBusy() && !PageMessage(page).empty(); }, 30000));
  EXPECT_EQ(PageMessage(page), "The relay server Vemo B refuses the user name or password.");
  EXPECT_TRUE(g_lstVssInfo.empty());
  Type(page, CSettingDevInfoDlg::IDC_PASSWORD, "relay");
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_ADD);  // its message answered, Add again

  // Logged in; the camera of B comes with B's device list, under "VSS".
  ASSERT_TRUE(WaitFor([] { return !g_lstVssInfo.empty() && g_lstVssInfo.front().bHasDeviceList; }, 60000))
      << peer.Log();
  EXPECT_STREQ(g_lstVssInfo.front().Password, VemoPeer::kDigest);
  QTreeWidget* tree = dlg.m_pDeviceListDlg->GetTree();
  ASSERT_TRUE(WaitFor(
      [&] {
        QTreeWidgetItem* gate = ItemNamed(tree, "Gate");
        return gate != nullptr && gate->parent() != nullptr && ItemNamed(tree, "VSS") != nullptr;
      },
      30000));
  // The list is confirmed on the device page, where the server was added.
  EXPECT_TRUE(WaitFor([&] {
    return dlg.m_pResMsgDlg->isVisible() && GetWindowTextW(dlg.m_pResMsgDlg->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)) ==
                                                "The list of devices to add success";
  }));
  const std::string vss = ConfigText("VssInfo.xml");
  EXPECT_NE(vss.find("<Vemo2Node DevName=\"Vemo B\" IPAddr=\"localhost\" LoginName=\"admin\" Password=\"" +
                     std::string(VemoPeer::kDigest) + "\" nPort=\"" + std::to_string(peer.Port()) + "\" />"),
            std::string::npos)
      << vss;

  // The server's item in the manager's tree shows it on the page, read-only.
  auto* cfgPanel = static_cast<CDeviceListDlg*>(dlg.m_pCfgManagerDlg->DeviceListWidget());
  QTreeWidget* cfgTree = cfgPanel->GetTree();
  QTreeWidgetItem* server = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (server = ItemNamed(cfgTree, "Vemo B")) != nullptr; }));
  cfgTree->scrollToItem(server);
  QTest::mouseClick(cfgTree->viewport(), Qt::LeftButton, Qt::NoModifier, cfgTree->visualItemRect(server).center());
  EXPECT_EQ(GetWindowTextW(page->GetDlgItem(CSettingDevInfoDlg::IDC_PASSWORD)), VemoPeer::kDigest);
  EXPECT_FALSE(page->GetDlgItem(CSettingDevInfoDlg::IDC_ADDRESS)->isEnabled());

  // The same server twice is refused.
  page->ClearDevInfo();
  types->setFocus();
  Type(page, CSettingDevInfoDlg::IDC_DEV_NAME, "Vemo B");
  Type(page, CSettingDevInfoDlg::IDC_ADDRESS, "localhost");
  Type(page, CSettingDevInfoDlg::IDC_VIDEO_PORT, QString::number(peer.Port()));
  Type(page, CSettingDevInfoDlg::IDC_LOGIN_NAME, VemoPeer::kUser);
  Type(page, CSettingDevInfoDlg::IDC_PASSWORD, "relay");
  dlg.m_pResMsgDlg->OnBnClickedOk();  // the list's confirmation read
  Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_ADD);
  EXPECT_EQ(PageMessage(page), "The device already exist!");
  EXPECT_EQ(g_lstVssInfo.size(), 1u);
}
