// The library's entry points: what they accept and refuse, the singletons,
// the English library, and the firmware upgrade that the host carries out.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>
#include <string>
#include <thread>

#include "common/held_port.h"
#include "common/wait_for.h"
#include "fake_nvr_process.h"
#include "harlen/link/controls/tab_ctrl_ex.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/harlen_api.h"
#include "harlen/link/main/upgrade_session.h"
#include "harlen/link/xml/field_text.h"
#include "support/modal_answerer.h"

namespace {

// Builds a string of `length` copies of one letter, so the tests can aim at the length limits of
// the library's text fields; 259 characters are accepted and 260 refused.
std::string Text(size_t length) { return std::string(length, 'h'); }

class Exports : public ::testing::Test {
 protected:
  // Clears the initialised flag so each test starts as if HL_Init had never run; the host widget
  // is sized but not shown.
  void SetUp() override {
    g_bHarlenInited = false;
    host.resize(900, 700);
  }
  // Undoes every piece of global state a test can leave behind: the windows and flag, the host's
  // upgrade callback (so a later test runs with none) and any language library loaded by
  // HL_LoadLanguage.
  void TearDown() override {
    HL_Release();
    g_bHarlenInited = false;
    TheUpgradeSession().SetCallback(nullptr, nullptr);
    harlenres::FreeLanguageLibrary();
  }
  // The strings are taken by value so `.data()` can give the non-const `char*` the C entry points
  // take; the callback is passed as a plain `void*`.
  int Init(std::string user, std::string address, int port, UpgradeCallback callback = nullptr, void* data = nullptr) {
    return HL_Init(user.data(), address.data(), static_cast<unsigned short>(port), reinterpret_cast<void*>(callback),
                   data);
  }
  int Show(std::string user, std::string address, int port, QWidget* parent) {
    return HL_ShowConfigByVemo(user.data(), address.data(), static_cast<unsigned short>(port), parent);
  }

  QWidget host;
  ModalAnswerer answerer;
};

}  // namespace

// Before any initialisation, the window entry points and the upgrade event refuse with 0, while
// hide and release still answer 1 and no main window is made.
TEST_F(Exports, BeforeInitOnlyHideAndReleaseAnswer) {
  EXPECT_EQ(HL_Harlen(), 0);
  EXPECT_EQ(HL_IpChannelConfig(), 0);
  EXPECT_EQ(HL_ManualRecConfig(), 0);
  EXPECT_EQ(HL_OnUpgradeEvent(14, 0, nullptr, nullptr), 0);
  EXPECT_EQ(HL_HideConfigByVemo(), 1);
  EXPECT_EQ(HL_Release(), 1);
  EXPECT_EQ(g_pDlgMain, nullptr);
}

TEST_F(Exports, TextsMustFitTheirFields) {
  // Each case gives the lengths of the user name and the NVR host and the result HL_Init must
  // return for them.
  struct Case {
    size_t user, host;
    int result;
  } cases[] = {
      {5, 259, 1}, {5, 260, 0}, {259, 9, 1}, {260, 9, 0},  // a user name that would not fit is refused, not cut
      {0, 9, 1},
  };
  for (const Case& c : cases) {
    // Seeding the host field before each call lets a refused call show that it stored nothing, not
    // even a cut-down copy.
    std::strcpy(g_szNvrHost, "kept");
    g_bHarlenInited = false;
    EXPECT_EQ(Init(Text(c.user), Text(c.host), 40001), c.result) << c.user << " " << c.host;
    if (c.result == 1) {
      EXPECT_EQ(FieldText(g_szNvrHost), Text(c.host));
      EXPECT_EQ(FieldText(g_szLoginUser), Text(c.user));
      EXPECT_TRUE(g_bHarlenInited);
    } else {
      EXPECT_EQ(FieldText(g_szNvrHost), "kept") << "nothing stored";
      EXPECT_FALSE(g_bHarlenInited);
    }
  }
  // A null user or null address is refused like a text that is too long.
  EXPECT_EQ(HL_Init(nullptr, Text(5).data(), 1, nullptr, nullptr), 0);
  EXPECT_EQ(HL_Init(Text(5).data(), nullptr, 1, nullptr, nullptr), 0);
  // The embedded show checks the same, and needs a parent.
  EXPECT_EQ(Show(Text(260), "127.0.0.1", 1, &host), 0);
  EXPECT_EQ(Show("admin", Text(260), 1, &host), 0);
  EXPECT_EQ(Show("admin", "127.0.0.1", 1, nullptr), 0);
  EXPECT_EQ(HL_ShowConfigByVemo(nullptr, Text(9).data(), 1, &host), 0);
  EXPECT_EQ(g_pDlgMain, nullptr);
}

TEST_F(Exports, WindowsAreMadeOnceAndReusedInTheirFirstForm) {
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  ASSERT_EQ(Show("admin", "127.0.0.1", nvr.Port(), &host), 1);
  CDlgMain* first = g_pDlgMain;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsEmbedded());
  EXPECT_EQ(HL_Harlen(), 1) << "after the embedded show, Harlen is initialised";
  EXPECT_EQ(g_pDlgMain, first) << "the same window, still embedded";
  EXPECT_FALSE(first->isWindow());
  // Two GETs are logged, one for the embedded show and one for HL_Harlen's reuse of the same
  // window.
  EXPECT_EQ(nvr.Take("GET"), "GET 0");
  EXPECT_EQ(nvr.Take("GET"), "GET 0") << "each show asks for the whole configuration again";

  EXPECT_EQ(HL_IpChannelConfig(), 1);
  EXPECT_EQ(HL_ManualRecConfig(), 1);
  CDlgIpChannelConfig* ip = g_pDlgIpChannel;
  EXPECT_EQ(HL_IpChannelConfig(), 1);
  EXPECT_EQ(g_pDlgIpChannel, ip);
  EXPECT_TRUE(ip->isWindow());
  EXPECT_EQ(ip->windowTitle(), QStringLiteral("IP通道配置"));
  EXPECT_EQ(g_pDlgManualRecord->windowTitle(), QStringLiteral("手动录像"));

  // Release must destroy every singleton and reset its pointer, and must leave nothing parented
  // under the host widget.
  EXPECT_EQ(HL_Release(), 1);
  EXPECT_EQ(g_pDlgMain, nullptr);
  EXPECT_EQ(g_pDlgIpChannel, nullptr);
  EXPECT_EQ(g_pDlgManualRecord, nullptr);
  EXPECT_TRUE(host.findChildren<CDlgMain*>().isEmpty()) << "the host's widget keeps nothing of Harlen";
}

TEST_F(Exports, AFailedConnectionIsReportedByTheWindow) {
  // HeldPort keeps a port that has no listener, so the connection is certain to fail.
  const HeldPort port;  // nobody listens there
  EXPECT_EQ(Show("admin", "127.0.0.1", port.Port(), &host), 1) << "the result does not report it";
  EXPECT_EQ(answerer.Messages(), QStringList{QStringLiteral("连接NVR失败")});
  EXPECT_EQ(HL_HideConfigByVemo(), 1);
  // After the hide, event 14 is answered with 1 again, as it is when no upload is running.
  EXPECT_EQ(HL_OnUpgradeEvent(14, 0, nullptr, nullptr), 1) << "no main window any more";
}

TEST_F(Exports, EnglishIsLoadedOnceAndNamesTheTabs) {
  // Only HL_LANGUAGE_ENGLISH is accepted; the codes 0 and 2 are refused, and a second English load
  // returns 0.
  EXPECT_EQ(HL_LoadLanguage(static_cast<Language_Code>(0)), 0);
  EXPECT_EQ(HL_LoadLanguage(static_cast<Language_Code>(2)), 0);
  ASSERT_EQ(HL_LoadLanguage(HL_LANGUAGE_ENGLISH), 1);
  EXPECT_EQ(HL_LoadLanguage(HL_LANGUAGE_ENGLISH), 0) << "once per process";
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  ASSERT_EQ(Show("admin", "127.0.0.1", nvr.Port(), &host), 1);
  EXPECT_EQ(g_pDlgMain->GetTab()->tabText(0), QStringLiteral("Device"));
  EXPECT_EQ(g_pDlgMain->GetTab()->tabText(9), QStringLiteral("Holidays"));
  EXPECT_EQ(g_pDlgMain->SysPage().GetRateList()->headerItem()->text(1), QStringLiteral("Main Stream"));
  EXPECT_EQ(qobject_cast<QAbstractButton*>(g_pDlgMain->GetDlgItem(IDOK))->text(), QStringLiteral("OK"));
  EXPECT_EQ(qobject_cast<QAbstractButton*>(g_pDlgMain->SysPage().GetDlgItem(1083))->text(), QStringLiteral("Import"));
}

namespace {

// Records each call the library makes to the host's upgrade callback, as a pair of path and
// operation, and always answers 0.
struct UploadLog {
  std::vector<std::pair<std::string, int>> calls;
  static int Callback(const char* path, int op, void* user) {
    static_cast<UploadLog*>(user)->calls.push_back({path, op});
    return 0;
  }
};

}  // namespace

TEST_F(Exports, TheHostsUploadShowsItsProgressOnTheSystemPage) {
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  UploadLog upload;
  ASSERT_EQ(Init("admin", "127.0.0.1", nvr.Port(), &UploadLog::Callback, &upload), 1);
  ASSERT_EQ(HL_Harlen(), 1);
  CDlgSysManageConfig& page = g_pDlgMain->SysPage();
  QProgressBar* bar = page.GetProgress();
  // Progress is refused until an upload has been started from the system page.
  EXPECT_EQ(HL_OnUpgradeEvent(54, 0, "<upgrade start=\"50\" filesize=\"200\" />", nullptr), 0) << "no upload yet";

  // With an empty firmware field the click does not reach the host callback.
  page.OnBnClickedUpgrade();
  EXPECT_TRUE(upload.calls.empty()) << "no firmware file chosen";
  page.GetFirmwareEdit()->setText(QStringLiteral("/tmp/固件.bin"));
  page.OnBnClickedUpgrade();
  ASSERT_EQ(upload.calls.size(), 1u);
  // Starting an upload calls the host with the chosen path and operation 1.
  EXPECT_EQ(upload.calls[0], std::make_pair(std::string("/tmp/固件.bin"), 1));

  // Progress is start over file size as a percentage: 50 of 200 gives 25. The bar is set
  // asynchronously, hence WaitFor.
  EXPECT_EQ(HL_OnUpgradeEvent(54, 0, "<upgrade start=\"50\" filesize=\"200\" />", nullptr), 1);
  EXPECT_TRUE(WaitFor([&] { return bar->value() == 25; }));
  int result = 0;
  // The event comes from another thread, as the host's own upload would send it. 27000000 × 100 is
  // 2700000000, above the 32-bit limit of 2147483647, so the bar can reach 90 only if the product
  // is kept in a wider type.
  std::thread host([&] {  // the host's upload thread, a file of 30 MB
    result = HL_OnUpgradeEvent(54, 0, "<upgrade start=\"27000000\" filesize=\"30000000\" />", nullptr);
  });
  host.join();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(WaitFor([&] { return bar->value() == 90; })) << "no 32-bit overflow";
  // Event 14 ends the upload with the bar at 100. A second 14, or progress after it, is refused
  // and leaves the bar unchanged.
  EXPECT_EQ(HL_OnUpgradeEvent(14, 0, nullptr, nullptr), 1);
  EXPECT_TRUE(WaitFor([&] { return bar->value() == 100; }));
  EXPECT_EQ(HL_OnUpgradeEvent(14, 0, nullptr, nullptr), 0) << "finished twice";
  EXPECT_EQ(HL_OnUpgradeEvent(54, 0, "<upgrade start=\"10\" filesize=\"200\" />", nullptr), 0);
  QTest::qWait(50);
  EXPECT_EQ(bar->value(), 100) << "progress without an upload leaves the bar";

  // Cancelling a running upload resets the bar and calls the host with operation -101. A second
  // cancel makes no call, so the log holds two starts and one cancel.
  page.OnBnClickedUpgrade();
  page.OnBnClickedUpgradeCancel();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(upload.calls.back(), std::make_pair(std::string("/tmp/固件.bin"), -101));
  page.OnBnClickedUpgradeCancel();
  EXPECT_EQ(upload.calls.size(), 3u) << "nothing to cancel";

  page.OnBnClickedUpgrade();
  // Event 15 during an upload is answered with 1 and shows the upload-failed message.
  EXPECT_EQ(HL_OnUpgradeEvent(15, 0, nullptr, nullptr), 1);
  EXPECT_TRUE(WaitFor([&] { return answerer.Messages().size() == 1; }));
  EXPECT_EQ(answerer.Messages().front(), QStringLiteral("上传失败!"));
  EXPECT_EQ(HL_OnUpgradeEvent(77, 0, nullptr, nullptr), 1) << "other events";
}

// The embedded show never registers an upgrade callback, so the upgrade click starts no session
// and progress events are still refused.
TEST_F(Exports, WithoutAHostCallbackTheUpgradeButtonsDoNothing) {
  FakeNvrProcess nvr;
  ASSERT_TRUE(nvr.Ready());
  ASSERT_EQ(Show("admin", "127.0.0.1", nvr.Port(), &host), 1);
  CDlgSysManageConfig& page = g_pDlgMain->SysPage();
  page.GetFirmwareEdit()->setText(QStringLiteral("/tmp/fw.bin"));
  page.OnBnClickedUpgrade();
  EXPECT_FALSE(TheUpgradeSession().Uploading());
  EXPECT_EQ(HL_OnUpgradeEvent(54, 0, "<upgrade start=\"50\" filesize=\"200\" />", nullptr), 0);
}
