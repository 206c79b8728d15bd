// Answers the maintenance page cannot use: each is reported where it belongs
// and the page stays usable.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <fstream>

#include "common/wait_for.h"
#include "core/message_box/res_msg_dlg.h"
#include "maint_page_fixture.h"

namespace {

constexpr char kIp[] = "10.0.0.61";

int TotalLabel(int panel) {
  return CSettingMaintDlg::IDC_PANEL_BASE + panel * CSettingMaintDlg::kPanelStep + CSettingMaintDlg::kPanelLabel;
}

TEST_F(MaintPageTest, AnswersThatSayNothingLeaveThePageAsItWas) {
  FakeDeviceProcess* device = AddDevice("gate", kIp);
  ASSERT_NE(device, nullptr);
  page_->DisplayDevInfo(Record(kIp));
  ASSERT_TRUE(WaitFor([&] { return Text(TotalLabel(0)) == "Total space : 1024(MB)"; }));
  struct Case {
    const char* name;
    const char* push;  // "auxpush CODE FLAG TEXT"
  } cases[] = {
      {"unknown code", "auxpush 4242 0 <RESPONSE_PARAM FileSystemVersion=\"evil\" />"},
      {"storage not XML", "auxpush 1014 0 <<<not xml"},
      {"storage without children", "auxpush 1014 0 <RESPONSE_PARAM />"},
      {"storage of another root", "auxpush 1014 0 <OTHER><DEV DevName=\"sd1\" Total=\"1\" /></OTHER>"},
      {"storage cut short", "auxpush 1014 0 <RESPONSE_PARAM><DEV DevName=\"sd1\" Total=\"9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(device->Command(c.push), "OK 1");
    // A version question afterwards shows that the push has been taken.
    ASSERT_EQ(device->Command("auxpush 1012 0 <RESPONSE_PARAM FileSystemVersion=\"FS-9\" />"), "OK 1");
    ASSERT_TRUE(WaitFor([&] { return Cell(kIp, 3) == "FS-9"; }));
    EXPECT_EQ(Text(TotalLabel(0)), "Total space : 1024(MB)");
    EXPECT_EQ(Message(), "");
    ASSERT_EQ(device->Command("auxpush 1012 0 <RESPONSE_PARAM FileSystemVersion=\"FS-2.4.1\" />"), "OK 1");
    ASSERT_TRUE(WaitFor([&] { return Cell(kIp, 3) == "FS-2.4.1"; }));
  }
}

TEST_F(MaintPageTest, AResultWithTheTopBitSetIsAFailure) {
  FakeDeviceProcess* device = AddDevice("gate", kIp);
  ASSERT_NE(device, nullptr);
  page_->DisplayDevInfo(Record(kIp));
  ASSERT_EQ(device->Command("aux 1017 128"), "OK");  // result byte 0x80: -128
  page_->OnBnClickedFormat(0);
  ASSERT_TRUE(WaitFor([&] { return page_->GetMsgDlg()->isVisible(); }));
  EXPECT_EQ(Message(), "Format failed.");
  ASSERT_EQ(device->Command("aux 1018 255"), "OK");
  page_->OnBnClickedUnmount(0);
  ASSERT_TRUE(WaitFor([&] { return page_->GetMsgDlg()->isVisible(); }));
  EXPECT_EQ(Message(), "Unmount failed.");
  // An answer nobody asked for (another device's, or a late one) ends nothing.
  ASSERT_EQ(device->Command("auxpush 1017 0"), "OK 1");
  EXPECT_FALSE(WaitFor([&] { return page_->GetMsgDlg()->isVisible(); }, 1500));
}

TEST_F(MaintPageTest, AVersionAnswerThatIsNotXmlIsAskedAgainAFewTimes) {
  FakeDeviceProcess* device = AddDevice("gate", kIp);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->Command("auxtext 1012 this is no answer"), "OK");
  while (!device->Take("AUX 1012", 0.01).empty()) {
  }
  ASSERT_EQ(device->Command("auxpush 1012 0 <RESPONSE_PARAM />"), "OK 1");  // no version in it
  for (int ask = 0; ask < 3; ++ask) EXPECT_FALSE(Received(*device, "AUX 1012").empty()) << ask;
  EXPECT_TRUE(Received(*device, "AUX 1012", 1500).empty()) << "asked without end";
  EXPECT_EQ(Cell(kIp, 3), "FS-2.4.1");  // the version shown stays
  // A good answer starts the count again.
  ASSERT_EQ(device->Command("auxtext 1012 -"), "OK");
  page_->DisplayDevInfo(Record(kIp));
  EXPECT_FALSE(Received(*device, "AUX 1012").empty());
}

TEST_F(MaintPageTest, ADeviceLostMidUploadFailsItsRow) {
  removeOffline_ = false;  // the row stays to be looked at
  FakeDeviceProcess* device = AddDevice("gate", kIp);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->Command("upload hold"), "OK");
  const std::string image = folder_.File("image.bin");
  std::ofstream(image, std::ios::binary) << std::string(300 * 1024, 'y');
  SetText(CSettingMaintDlg::IDC_FIRMWARE_PATH, image);
  Tick(kIp);
  Click(CSettingMaintDlg::IDC_UPGRADE);
  ASSERT_TRUE(WaitFor([&] { return Status(kIp).rfind("Firmware Uploading(", 0) == 0; })) << Status(kIp);
  while (!device->Take("AUX 1012", 0.01).empty()) {
  }
  ASSERT_EQ(device->Command("drop"), "OK");
  ASSERT_TRUE(WaitStatus(kIp, "Upload failed!")) << Status(kIp);
  EXPECT_TRUE(WaitFor([&] { return page_->Busy().upgrade == 0; }));
  // The page goes on: the device back, a reboot is sent. The device is back
  // for the program once it took the new login, which it answers with a
  // version question; the record's online state alone may still be the one
  // from before the drop.
  ASSERT_FALSE(Received(*device, "AUX 1012", 30000).empty()) << "the program took the device's return";
  ASSERT_EQ(Record(kIp)->nOnline, 1);
  EXPECT_EQ(ctrl_->GetUploadProgress(Record(kIp)->GimbroId), -1);
  Click(CSettingMaintDlg::IDC_REBOOT);
  EXPECT_EQ(Message(), "");
  EXPECT_FALSE(Received(*device, "AUX 1007").empty());
  EXPECT_NE(Status(kIp), "Offline");
}

// Restarts, resets and clock settings sent at the moment of a reconnection,
// before the program heard of the drop (the device's record still says
// online): each reaches the device, or its row says it did not. Once the
// program took the device's return, they reach it.
TEST_F(MaintPageTest, AMessageSentWhileTheDeviceReconnectsReachesItOrFailsItsRow) {
  removeOffline_ = false;  // the row stays to be looked at
  FakeDeviceProcess* device = AddDevice("gate", kIp);
  ASSERT_NE(device, nullptr);
  Tick(kIp);
  ASSERT_EQ(device->Command("reboot never"), "OK");  // a restart said yes to stays up
  struct Case {
    const char* name;
    int button;
    const char* record;  // what the device receives
  } cases[] = {
      {"reboot", CSettingMaintDlg::IDC_REBOOT, "AUX 1007"},
      {"factory reset", CSettingMaintDlg::IDC_DEFAULT_CONFIG, "AUX 1002"},
      {"clock", CSettingMaintDlg::IDC_SYNC_TIME, "AUX 1005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (!device->Take("CONNECT", 0.01).empty() || !device->Take("AUX 1012", 0.01).empty()) {
    }
    // The device accepts the new connection late; the events of the drop are
    // not taken meanwhile (no event loop runs until the click).
    ASSERT_EQ(device->Command("greet 0.5"), "OK");
    ASSERT_EQ(device->Command("drop"), "OK");
    ASSERT_FALSE(device->Take("CONNECT", 10.0).empty()) << "the control reconnects";
    ASSERT_EQ(Record(kIp)->nOnline, 1) << "the program has not heard of the drop yet";
    Click(c.button);
    if (Status(kIp) == "Offline") {
      EXPECT_EQ(Message(), "The device offline,can't do the operation!");
      ASSERT_EQ(device->Command("greet 0"), "OK");
      EXPECT_TRUE(Received(*device, c.record, 3000).empty()) << "a message said unsent was sent";
    } else {
      EXPECT_FALSE(Received(*device, c.record).empty())
          << "neither sent nor said unsent; the row reads " << Status(kIp);
    }
    ASSERT_EQ(device->Command("greet 0"), "OK");
    // The device back for the program: the message reaches it.
    ASSERT_FALSE(Received(*device, "AUX 1012", 30000).empty()) << "the program took the device's return";
    Click(c.button);
    EXPECT_EQ(Message(), "");
    EXPECT_FALSE(Received(*device, c.record).empty());
    EXPECT_NE(Status(kIp), "Offline");
  }
  // A format asked for at such a moment is sent, or said offline and not
  // waited for.
  page_->DisplayDevInfo(Record(kIp));
  while (!device->Take("CONNECT", 0.01).empty()) {
  }
  ASSERT_EQ(device->Command("greet 0.5"), "OK");
  ASSERT_EQ(device->Command("drop"), "OK");
  ASSERT_FALSE(device->Take("CONNECT", 10.0).empty()) << "the control reconnects";
  page_->OnBnClickedFormat(0);
  if (page_->Busy().format == 0) {
    EXPECT_EQ(Message(), "The device offline,can't do the operation!");
  } else {
    EXPECT_FALSE(Received(*device, "AUX 1017").empty()) << "neither sent nor said unsent";
  }
  ASSERT_EQ(device->Command("greet 0"), "OK");
}

}  // namespace
