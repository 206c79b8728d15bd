/*
 * Drives the device settings page and the maintenance page through their dialog items, without
 * user input, and reads back what each page shows. The device page is filled from one fixed camera
 * record, then from a relay-server entry, then cleared, then given a group. Each step is checked
 * through a control's text, its enabled state or a combo's selection. Camera() supplies the
 * record, and Text() reads any control's "text" property, so line edits and labels are read the
 * same way. Each test creates its page on a parent widget before the first Display call.
 */
#include <QComboBox>

#include "core/message_box/res_msg_dlg.h"
#include "core/text/fixed_text.h"
#include "relay/login/vss_info.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "settings/maintenance/setting_maint_dlg.h"
#include "settings/settings_test_env.h"

namespace {

// The camera record has every text field set and DevType 1. PtzPort and VisitMod keep DevInfo's
// defaults, so the page's fallback PTZ port shows and the address field first shows IPAddr.
DevInfo Camera() {
  DevInfo dev;
  CopyFixedText(dev.DevId, "gate");
  CopyFixedText(dev.DevName, "gate");
  CopyFixedText(dev.GroupName, "yard");
  CopyFixedText(dev.IPAddr, "10.0.0.7");
  CopyFixedText(dev.DevSN, "SN-77");
  CopyFixedText(dev.LoginName, "viewer");
  CopyFixedText(dev.LoginPsw, "secret");
  dev.DevType = 1;
  dev.VideoPort = 554;
  return dev;
}

// Precondition: id must name a control on the page, because GetDlgItem's result is used without a
// check.
QString Text(const CDialog& page, int id) { return page.GetDlgItem(id)->property("text").toString(); }

}  // namespace

using ConfigPagesTest = SettingsTest;

TEST_F(ConfigPagesTest, DevicePageShowsADeviceAGroupARelayServerAndAnEmptyForm) {
  // The global group list holds "default" and then "yard" before Create. The combo later shows the
  // record's "yard", and DisplayGroupInfo is given the list's last entry.
  g_lstDevGroupInfo.emplace_back();
  CopyFixedText(g_lstDevGroupInfo.back().GroupName, "default");
  g_lstDevGroupInfo.emplace_back();
  CopyFixedText(g_lstDevGroupInfo.back().GroupName, "yard");
  QWidget parent;
  CSettingDevInfoDlg page;
  ASSERT_TRUE(page.Create(CSettingDevInfoDlg::IDD, &parent));

  DevInfo dev = Camera();
  page.DisplayDevInfo(&dev);
  EXPECT_EQ(Text(page, CSettingDevInfoDlg::IDC_DEV_NAME), "gate");
  EXPECT_EQ(Text(page, CSettingDevInfoDlg::IDC_ADDRESS), "10.0.0.7");
  EXPECT_EQ(Text(page, CSettingDevInfoDlg::IDC_VIDEO_PORT), "554");
  EXPECT_EQ(Text(page, CSettingDevInfoDlg::IDC_PTZ_PORT), "8091");  // no PTZ port: the usual one
  EXPECT_EQ(Text(page, CSettingDevInfoDlg::IDC_LOGIN_NAME), "viewer");
  EXPECT_EQ(qobject_cast<QComboBox*>(page.GetDlgItem(CSettingDevInfoDlg::IDC_GROUP_COMBO))->currentText(), "yard");
  // For this record, DevType 1 lands on combo index 1.
  EXPECT_EQ(qobject_cast<QComboBox*>(page.GetDlgItem(CSettingDevInfoDlg::IDC_DEV_TYPE))->currentIndex(), 1);
  dev.VisitMod = 2;  // reached by host name: the serial number is shown
  page.DisplayDevInfo(&dev);
  // With VisitMod 2, the same address field shows DevSN ("SN-77") instead of IPAddr.
  EXPECT_EQ(Text(page, CSettingDevInfoDlg::IDC_ADDRESS), "SN-77");

  // The relay server is looked up by DevName in g_lstVssInfo. The entry is removed right after
  // DisplayVssInfo, so the checks that follow show only what the page kept, and later tests see an
  // empty list.
  Vemo2Node& server = g_lstVssInfo.emplace_back();
  CopyFixedText(server.DevName, "relay-1");
  page.DisplayVssInfo("relay-1");
  g_lstVssInfo.clear();
  EXPECT_EQ(qobject_cast<QComboBox*>(page.GetDlgItem(CSettingDevInfoDlg::IDC_DEV_TYPE))->currentIndex(),
            CSettingDevInfoDlg::kTypeVss);
  EXPECT_EQ(Text(page, CSettingDevInfoDlg::IDC_DEV_NAME), "relay-1");
  EXPECT_FALSE(page.GetDlgItem(CSettingDevInfoDlg::IDC_ADDRESS)->isEnabled());  // read-only

  // ClearDevInfo empties the text fields, enables the address field again after the relay view
  // disabled it, and disables the group combo.
  page.ClearDevInfo();
  for (int id : {CSettingDevInfoDlg::IDC_DEV_NAME, CSettingDevInfoDlg::IDC_ADDRESS, CSettingDevInfoDlg::IDC_LOGIN_NAME,
                 CSettingDevInfoDlg::IDC_PASSWORD})
    EXPECT_EQ(Text(page, id), "") << id;
  EXPECT_TRUE(page.GetDlgItem(CSettingDevInfoDlg::IDC_ADDRESS)->isEnabled());
  EXPECT_FALSE(page.GetDlgItem(CSettingDevInfoDlg::IDC_GROUP_COMBO)->isEnabled());

  // DisplayGroupInfo fills the name field and makes the group readable through CurGroupInfo. A
  // null group empties the name field.
  page.DisplayGroupInfo(&g_lstDevGroupInfo.back());
  EXPECT_EQ(Text(page, CSettingDevInfoDlg::IDC_GROUP_NAME), "yard");
  EXPECT_STREQ(page.CurGroupInfo().GroupName, "yard");
  page.DisplayGroupInfo(nullptr);
  EXPECT_EQ(Text(page, CSettingDevInfoDlg::IDC_GROUP_NAME), "");
}

// A device the page has no control to ask through (the device tree has not
// registered it yet) is said to be offline, as one whose link is down, and
// is not taken; a choice of nothing changes nothing.
TEST_F(ConfigPagesTest, MaintenancePageSaysAClickedDeviceWithoutAControlIsOffline) {
  QWidget parent;
  CSettingMaintDlg page;
  ASSERT_TRUE(page.Create(CSettingMaintDlg::IDD, &parent));
  DevInfo dev = Camera();
  // nOnline is 1, yet with no control registered the device is still reported offline and
  // CurDevInfo stays empty.
  dev.nOnline = 1;
  page.DisplayDevInfo(&dev);
  EXPECT_STREQ(page.CurDevInfo().DevName, "");
  EXPECT_TRUE(page.GetMsgDlg()->isVisible()) << "said offline";
  // The message box is hidden here so that the check after the null call tests that call alone.
  page.GetMsgDlg()->hide();
  page.DisplayDevInfo(nullptr);
  EXPECT_STREQ(page.CurDevInfo().DevName, "");
  EXPECT_FALSE(page.GetMsgDlg()->isVisible());
}
