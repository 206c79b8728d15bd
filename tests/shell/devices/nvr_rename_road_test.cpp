// The demo's NVR renamed on the device page of a running main window: its
// channel stays in the record scheme that holds it, under the NVR's new
// DevId, and the channel the NVR reports again is the record the scheme names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>

#include "common/wait_for.h"
#include "core/stores/app_data.h"
#include "core/stores/rec_scheme_store.h"
#include "tests/shell/demo_site_window_fixture.h"

namespace {

class NvrRenameRoadTest : public DemoSiteWindowTest {
 protected:
  // The site online, the NVR's channel and a camera in a scheme that records
  // nothing now; the window open.
  CVistarelDlg& OpenWithTheChannelInAScheme() {
    StartSite();
    LoadRecInfo();  // the default file
    CVistarelDlg& dlg = Open();
    EXPECT_TRUE(SiteOnline());
    {
      CsLock lock(&g_csAppData);
      KeepRecordingsOf({"Channel-1", kCamera1});
    }
    EXPECT_TRUE(SaveRecInfo());
    return dlg;
  }
  // The NVR renamed "Shop NVR" on the device page.
  void RenameTheNvr(CVistarelDlg& dlg) {
    CSettingDevInfoDlg* page = ShowDevicePage(dlg);
    page->DisplayDevInfo(Record(kNvr));
    Type(page, CSettingDevInfoDlg::IDC_DEV_NAME, "Shop NVR");
    Type(page, CSettingDevInfoDlg::IDC_PASSWORD, "pw");
    Click(page, CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY);
    ASSERT_EQ(PageMessage(page), "Modify device information success!");
  }
};

}  // namespace

TEST_F(NvrRenameRoadTest, ARenamedNvrsChannelStaysInItsScheme) {
  CVistarelDlg& dlg = OpenWithTheChannelInAScheme();
  ASSERT_FALSE(HasFailure());
  ASSERT_NO_FATAL_FAILURE(RenameTheNvr(dlg));

  // The scheme names the channel under the new DevId at once, in memory and in its file.
  const RecSchemeInfo& plan = *g_lstRecSchemeInfo.back();
  ASSERT_EQ(plan.lstDev.size(), 2u);
  EXPECT_STREQ(plan.lstDev.front().DevId, "Shop NVR");
  EXPECT_STREQ(plan.lstDev.front().DevName, "Channel-1");
  EXPECT_STREQ(plan.lstDev.back().DevId, kCamera1) << "another device's entry stays";
  EXPECT_NE(ConfigText("RecInfo.xml").find("<DevName DevId=\"Shop NVR\">Channel-1</DevName>"), std::string::npos)
      << ConfigText("RecInfo.xml");
  EXPECT_EQ(ConfigText("RecInfo.xml").find(kNvr), std::string::npos) << ConfigText("RecInfo.xml");
  // The NVR comes back online and reports its channel: the record the scheme names.
  ASSERT_TRUE(WaitFor(
      [&] {
        const DevInfo* nvr = FindDevInfo("Shop NVR", "Shop NVR");
        if (nvr != nullptr && nvr->nOnline == 1 && nvr->NVRChannels == 0) Peer(kNvr).Command("status 26 1");
        return FindDevInfo("Channel-1", "Shop NVR") != nullptr;
      },
      60000));
  EXPECT_EQ(FindDevInfo("Channel-1", kNvr), nullptr);
  Exit();
}

// Renamed, then the program ends and starts again while the NVR says nothing
// (it is off): its channel keeps its place in the scheme, in memory and in the
// files the next exit writes; the NVR record keeps its channel.
TEST_F(NvrRenameRoadTest, ARenamedNvrsChannelKeepsItsSchemeAcrossARestartWhileTheNvrIsSilent) {
  CVistarelDlg& dlg = OpenWithTheChannelInAScheme();
  ASSERT_FALSE(HasFailure());
  ASSERT_NO_FATAL_FAILURE(RenameTheNvr(dlg));
  // At once: the channel is the NVR's under its new DevId, before the NVR said anything.
  const DevInfo* channel = FindDevInfo("Channel-1", "Shop NVR");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->CurNVRChannel, 1);
  EXPECT_EQ(FindDevInfo("Shop NVR", "Shop NVR")->NVRChannels, 1);
  Exit();

  // The NVR is off; the program starts again.
  Peer(kNvr).Kill();
  FreeRecSchemeList();
  g_lstDevInfo.clear();
  ASSERT_EQ(LoadDevInfo(), 0);
  LoadRecInfo();
  ASSERT_FALSE(g_lstRecSchemeInfo.empty());
  const RecSchemeInfo& plan = *g_lstRecSchemeInfo.back();
  ASSERT_EQ(plan.lstDev.size(), 2u);
  EXPECT_STREQ(plan.lstDev.front().DevId, "Shop NVR");
  EXPECT_STREQ(plan.lstDev.front().DevName, "Channel-1");
  CVistarelDlg& again = Open();
  (void)again;
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  Exit();
  // What the program's exit writes still holds the channel.
  ASSERT_TRUE(SaveDevInfo());
  ASSERT_TRUE(SaveRecInfo());
  EXPECT_NE(ConfigText("RecInfo.xml").find("<DevName DevId=\"Shop NVR\">Channel-1</DevName>"), std::string::npos)
      << ConfigText("RecInfo.xml");
  EXPECT_NE(ConfigText("DevInfo.xml").find("<DevName>Channel-1</DevName>"), std::string::npos);
}
