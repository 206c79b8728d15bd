// A device whose answers nest far deeper than any answer does (the
// file-system version the page asks of every device, the storage devices):
// they are refused before they are parsed, with a line in the log, and the
// page goes on with what it showed.
#include <gtest/gtest.h>

#include <string>

#include "common/file_bytes.h"
#include "common/wait_for.h"
#include "core/logs/client_log.h"
#include "maint_page_fixture.h"

namespace {

constexpr char kIp[] = "10.0.0.62";

TEST_F(MaintPageTest, AnswersNestedTooDeepAreRefusedAndThePageGoesOn) {
  ASSERT_EQ(OpenLogFile(folder_.File("hostile.log").c_str()), 0);
  FakeDeviceProcess* device = AddDevice("gate", kIp);
  ASSERT_NE(device, nullptr);
  page_->DisplayDevInfo(Record(kIp));
  const int total = CSettingMaintDlg::IDC_PANEL_BASE + CSettingMaintDlg::kPanelLabel;
  ASSERT_TRUE(WaitFor([&] { return Text(total) == "Total space : 1024(MB)"; }));
  // A version answer that is refused is asked again a few times, as one that is no XML.
  ASSERT_EQ(device->Command("auxtext 1012 <RESPONSE_PARAM>{nest 60000}"), "OK");
  while (!device->Take("AUX 1012", 0.01).empty()) {
  }
  ASSERT_EQ(device->Command("auxpush 1012 0 <RESPONSE_PARAM>{nest 60000}"), "OK 1");
  for (int ask = 0; ask < 3; ++ask) EXPECT_FALSE(Received(*device, "AUX 1012").empty()) << ask;
  EXPECT_TRUE(Received(*device, "AUX 1012", 1500).empty()) << "asked without end";
  EXPECT_EQ(Cell(kIp, 3), "FS-2.4.1");  // the version shown stays
  ASSERT_EQ(device->Command("auxtext 1012 -"), "OK");

  ASSERT_EQ(device->Command("auxpush 1014 0 <RESPONSE_PARAM>{nest 60000}"), "OK 1");
  // A version answer afterwards shows that the push has been taken.
  ASSERT_EQ(device->Command("auxpush 1012 0 <RESPONSE_PARAM FileSystemVersion=\"FS-9\" />"), "OK 1");
  ASSERT_TRUE(WaitFor([&] { return Cell(kIp, 3) == "FS-9"; }));
  EXPECT_EQ(Text(total), "Total space : 1024(MB)");
  EXPECT_EQ(Message(), "");
  CloseLogFile();
  const std::string log = ReadFile(folder_.File("hostile.log"));
  EXPECT_NE(log.find("XML from a device's file-system version answer refused: nested deeper than"), std::string::npos);
  EXPECT_NE(log.find("XML from a device's storage answer refused: nested deeper than"), std::string::npos);
}

}  // namespace
