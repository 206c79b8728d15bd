// The LAN search of the device page in a running main window: sixteen fake
// ONVIF cameras and a fake NVR found on the loopback are added in one batch,
// come online, keep the NVR's flag after the exit, and the search stops when
// the manager goes.
#include <gtest/gtest.h>

#include "core/text/fixed_text.h"
#include "fake_device_process.h"
#include "fake_nvr_process.h"
#include "findro_test_support.h"
#include "quick_timings.h"
#include "shell/device_tree/device_list_dlg.h"
#include "tests/shell/device_page_window_fixture.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

using DevicePageLanSearchTest = DevicePageWindowTest;

}  // namespace

TEST_F(DevicePageLanSearchTest, FoundCamerasAndAnNvrAddedInOneBatchComeOnline) {
  GimbroTimingsForNewLinks() = QuickGimbroTimings();
  LoopbackSearchSettings search;
  FakeOnvifCamera cameras(0, QStringList{"--host", "127.0.0.2", "--cameras", "16"} + search.DiscoveryArguments());
  FakeNvrProcess nvr(0, QStringList{"--address", "127.0.0.18"} + search.DiscoveryArguments());
  ASSERT_TRUE(cameras.Ready() && nvr.Ready());
  CVistarelDlg& dlg = Open();
  ASSERT_TRUE(WaitFor([&] { return dlg.m_pRecSchemeManager != nullptr; }));  // the device tree is up

  CSettingDevInfoDlg* page = ShowDevicePage(dlg);
  CSortListCtrl* found = page->FoundList();
  QTest::mouseClick(page->GetDlgItem(CSettingDevInfoDlg::IDC_BTN_SEARCH), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return found->GetItemCount() >= 17; }, 60000));
  EXPECT_EQ(found->GetItemCount(), 17);
  QWidget* all = page->GetDlgItem(CSettingDevInfoDlg::IDC_CHECK_ALL);
  QTest::mouseClick(all, Qt::LeftButton, Qt::NoModifier, QPoint(6, all->height() / 2));
  QTest::mouseClick(page->GetDlgItem(CSettingDevInfoDlg::IDC_BTN_BATCH_ADD), Qt::LeftButton);
  EXPECT_EQ(PageMessage(page), "Add device success!");
  ASSERT_EQ(g_lstDevInfo.size(), 17u);

  // All online through their ONVIF logins, the NVR at its video port + 1.
  ASSERT_TRUE(WaitFor(
      [] {
        for (const DevInfo& dev : g_lstDevInfo)
          if (dev.nOnline != 1) return false;
        return true;
      },
      60000))
      << [] {
           std::string offline;
           for (const DevInfo& dev : g_lstDevInfo)
             if (dev.nOnline != 1) offline += FixedText(dev.DevName) + " ";
           return offline;
         }();
  const DevInfo* recorder = nullptr;
  for (const DevInfo& dev : g_lstDevInfo)
    if (FixedTextView(dev.DevName) == "127.0.0.18") recorder = &dev;
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(recorder->DevType, kDevTypeNvr);
  EXPECT_EQ(recorder->bNvrFlag, 1);
  EXPECT_NE(ItemNamed(dlg.m_pDeviceListDlg->GetTree(), "127.0.0.18"), nullptr);

  // Leaving the manager stops the search.
  EXPECT_TRUE(page->IsSearching());
  dlg.m_pPageDlg->OnBnClickedVideo();
  EXPECT_FALSE(page->IsSearching());

  Exit();
  const std::string saved = ConfigText("DevInfo.xml");
  EXPECT_NE(saved.find("<DevName>127.0.0.17</DevName>"), std::string::npos);
  EXPECT_NE(saved.find("<NvrFlag>1</NvrFlag>"), std::string::npos) << saved;
}
