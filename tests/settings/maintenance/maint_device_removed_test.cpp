// A device removed while the maintenance page downloads its configuration
// file: its row goes, the download ends with nothing left in the save folder,
// and the page goes on working.
#include <gtest/gtest.h>

#include <QDir>

#include "common/wait_for.h"
#include "core/text/fixed_text.h"
#include "maint_page_fixture.h"
#include "settings/devices/dev_delete.h"

TEST_F(MaintPageTest, ADeviceRemovedDuringADownloadLeavesNoRowAndNoFile) {
  const std::string kIp = "10.1.0.7";
  FakeDeviceProcess* device = AddDevice("gate", kIp);
  ASSERT_NE(device, nullptr);
  // Half of the file, then the device says nothing more.
  ASSERT_EQ(device->Command("download 3000000 stall"), "OK");
  TempFolder saveFolder;
  Tick(kIp);
  SetText(CSettingMaintDlg::IDC_SAVE_PATH, saveFolder.Path());
  Click(CSettingMaintDlg::IDC_CONFIG_DOWNLOAD);
  ASSERT_FALSE(Received(*device, "DOWNLOAD /mnt/nand/config.xml").empty());
  ASSERT_TRUE(WaitFor([&] { return !QDir(QString::fromStdString(saveFolder.Path())).isEmpty(); }, 20000))
      << "the download writes its part";
  EXPECT_EQ(page_->Busy().download, 1);

  DevRemovalHost host;
  host.removeFromMaintenance = [this](const DevInfo& dev) { page_->RemoveDevice(dev); };
  EXPECT_EQ(RemoveDeviceRecords([&](const DevInfo& dev) { return FixedTextView(dev.IPAddr) == kIp; },
                                DevRemoval::kDelete, host),
            1);
  EXPECT_EQ(ListRow(kIp), -1);
  EXPECT_EQ(page_->Busy().download, 0) << "no row downloads any more";
  EXPECT_TRUE(WaitFor([&] { return QDir(QString::fromStdString(saveFolder.Path())).isEmpty(); }, 20000))
      << "the part of the download is gone";
  // The progress timer goes on without the row; the page takes the next command.
  WaitFor([] { return false; }, 2500);
  EXPECT_TRUE(QDir(QString::fromStdString(saveFolder.Path())).isEmpty());
  // The page said why the row went, and that stands until it is read.
  EXPECT_EQ(Message(), "The file transfer of gate was stopped: the device went offline or was removed.");
  Click(CSettingMaintDlg::IDC_CONFIG_DOWNLOAD);
  EXPECT_EQ(Message(), "Please select the device for this operation!");
}
