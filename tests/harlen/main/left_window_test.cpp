// The main configuration window hidden by its host (the host shows another
// page or device) while an answer of the NVR is awaited: the answer still
// comes, and is said over the host's window, headed by the NVR's address;
// the console's lock holds it back until the unlock; shown again for its NVR
// the window is taken back as it was; another NVR's window meanwhile keeps its
// records; a window of its own that is open when the host hides it is closed,
// and the window goes only once that window has returned.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "fake_nvr_process.h"
#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/link/harlen_api.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/link/xml/field_text.h"
#include "harlen/pages/network/dlg_net_config.h"
#include "link_fixture.h"
#include "main/embedded_window_fixture.h"
#include "platform/input_lock/lock_gate.h"
#include "records_fixture.h"

namespace {

constexpr int kShortWaitMs = 1500;

const QString kHeading = QStringLiteral("NVR 127.0.0.1 的应答：\n");
const QString kSaved = QStringLiteral("保存成功");

class LeftWindow : public EmbeddedWindowTest {
 protected:
  void SetUp() override {
    EmbeddedWindowTest::SetUp();
    ASSERT_TRUE(nvr.Ready());
    page.resize(900, 700);
  }
  void TearDown() override {
    EmbeddedWindowTest::TearDown();
    while (lockgate::IsShut()) lockgate::Open();
  }

  // Shown in the host's page as the host shows it, until the configuration is in the records.
  void ShowLoaded(const FakeNvrProcess& which) {
    g_UserCfg.count = 0;
    ASSERT_TRUE(Show(which));
    ASSERT_TRUE(WaitFor([] { return g_pDlgMain->LoadedSections().Any() && g_UserCfg.count > 0; }));
  }
  bool Show(const FakeNvrProcess& which) { return EmbeddedWindowTest::Show(which, &page); }
  void ClickSys(int id) {
    auto* button = qobject_cast<QAbstractButton*>(g_pDlgMain->SysPage().GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // The NVR's whole configuration as a file to import, with `from` replaced by `to`.
  std::string ImportFile(const std::string& from, const std::string& to) {
    std::string text = NvrWholeConfig(nvr.Port());
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    const std::string file = folder.File("import.xml");
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  // Lets the answers the NVR holds back through, until `count` went (a request
  // is logged a moment before its answer is held).
  bool Release(int count) {
    int released = 0;
    return WaitFor([&] {
      const std::string answer = nvr.Command("release");
      if (answer.rfind("OK ", 0) == 0) released += std::stoi(answer.substr(3));
      return released >= count;
    });
  }
  // Until the NVR has no connection left: the window that held it is gone.
  bool ConnectionsGone(FakeNvrProcess& which) {
    return WaitFor([&] { return which.Command("connections") == "OK 0"; });
  }

  FakeNvrProcess nvr;
  QWidget page{&host};  // the host's page Harlen is shown in
  TempFolder folder;
};

}  // namespace

// OK, an import or a restore; the host hides the window before the NVR
// answers; the answer (or the end of the wait) is said all the same, then
// the window goes with its connection.
TEST_F(LeftWindow, AnAnswerThatComesAfterTheHostHidTheWindowIsSaid) {
  const std::string imported = ImportFile("httpport=\"80\"", "httpport=\"8081\"");
  const struct {
    const char* what;
    const char* mode;  // the NVR's fault mode while the answer is on its way
    const char* sent;  // the request as the NVR logs it
    int release;       // the answers let through after the hide (none: the wait runs out)
    std::function<void()> act;
    QString said;
  } cases[] = {
      {"save taken", "hold 4382", "SET 8", 10,
       [this] {
         CopyFieldText(g_NtpCfg.server, "time.example.org");
         ClickOk();
       },
       kSaved},
      {"save unanswered", "unanswered 4382", "SET 8", 0, [this] { ClickOk(); },
       QStringLiteral("NVR没有在等待时间内应答以下配置，可能已经接受：\n") + kEverySection},
      {"import taken", "hold 4382", "SET 0", 1,
       [&] {
         answerer.AnswerFile(QString::fromStdString(imported));
         ClickSys(CDlgSysManageConfig::IDC_BTN_IMPORT);
       },
       QStringLiteral("NVR已接受导入的配置。")},
      {"restore taken", "hold 4384", "RESTORE", 1,
       [this] {
         answerer.AnswerMessage(QMessageBox::Yes);
         ClickSys(CDlgSysManageConfig::IDC_BTN_RESTORE);
       },
       QStringLiteral("NVR已恢复默认配置。")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CDlgMain::SetReplyWaits(0, c.release > 0 ? 0 : kShortWaitMs);  // shortened where the answer never comes
    ASSERT_NO_FATAL_FAILURE(ShowLoaded(nvr));
    ASSERT_EQ(nvr.Command(std::string("mode ") + c.mode), "OK");
    nvr.Command("clear");
    c.act();
    ASSERT_FALSE(nvr.Take(c.sent).empty());
    answerer.Clear();  // the restore's question
    ASSERT_TRUE(g_pDlgMain->AwaitsAnswer());
    const QPointer<CDlgMain> shown = g_pDlgMain.data();
    ASSERT_EQ(HL_HideConfigByVemo(), 1);
    EXPECT_EQ(g_pDlgMain, nullptr);
    ASSERT_NE(shown, nullptr) << "hidden, it waits for its answer";
    EXPECT_FALSE(shown->isVisible());
    if (c.release > 0) {
      EXPECT_TRUE(Release(c.release));
    }
    ASSERT_TRUE(MessagesArrived(1));
    EXPECT_EQ(answerer.Messages(), QStringList{kHeading + c.said}) << answerer.Messages().join("|").toStdString();
    EXPECT_TRUE(ConnectionsGone(nvr));
    EXPECT_TRUE(WaitFor([&] { return shown == nullptr; })) << "the window goes once it said the answer";
    ASSERT_EQ(nvr.Command("mode normal"), "OK");
  }
}

// The answer of a window the host hid comes while the console is locked:
// it waits for the unlock, and shows then.
TEST_F(LeftWindow, UnderTheLockTheAnswerWaitsForTheUnlock) {
  ASSERT_NO_FATAL_FAILURE(ShowLoaded(nvr));
  ASSERT_EQ(nvr.Command("mode hold 4382"), "OK");
  ClickOk();
  ASSERT_FALSE(nvr.Take("SET 8").empty());
  ASSERT_EQ(HL_HideConfigByVemo(), 1);
  lockgate::Shut();
  // The answer waits in an event loop of its own: the unlock comes from there.
  bool waited = false;
  bool shownLocked = false;
  QTimer unlock;
  unlock.setInterval(5);
  QObject::connect(&unlock, &QTimer::timeout, [&] {
    if (lockgate::WaitingBoxes() != 1) return;
    waited = true;
    shownLocked = !answerer.Messages().isEmpty();
    unlock.stop();
    lockgate::Open();
  });
  unlock.start();
  ASSERT_TRUE(Release(10));
  ASSERT_TRUE(MessagesArrived(1));
  EXPECT_TRUE(waited) << "the answer waited for the unlock";
  EXPECT_FALSE(shownLocked) << "nothing shows on a locked console";
  EXPECT_EQ(answerer.Messages(), QStringList{kHeading + kSaved});
}

// Another NVR shown in between, then this NVR again while its save is still
// awaited: the same window comes back, waiting as it was, and says the
// answer as any shown window does; the other NVR's window went as usual.
TEST_F(LeftWindow, ShownAgainForItsNvrTheWindowIsTakenBackAsItWas) {
  FakeNvrProcess other;
  ASSERT_TRUE(other.Ready());
  ASSERT_NO_FATAL_FAILURE(ShowLoaded(nvr));
  ASSERT_EQ(nvr.Command("mode hold 4382"), "OK");
  ClickOk();
  ASSERT_FALSE(nvr.Take("SET 8").empty());
  const QPointer<CDlgMain> waiting = g_pDlgMain.data();
  ASSERT_EQ(HL_HideConfigByVemo(), 1);

  ASSERT_NO_FATAL_FAILURE(ShowLoaded(other));
  EXPECT_NE(g_pDlgMain, waiting);
  ASSERT_EQ(HL_HideConfigByVemo(), 1);
  EXPECT_TRUE(ConnectionsGone(other)) << "a window that awaits nothing goes at the hide";

  nvr.Command("clear");
  ASSERT_TRUE(Show(nvr));
  ASSERT_EQ(g_pDlgMain, waiting);
  EXPECT_TRUE(waiting->isVisible());
  EXPECT_EQ(waiting->parentWidget(), &page);
  EXPECT_EQ(DlgItem<QLabel>(waiting, CDlgMain::IDC_STATIC_WAIT)->text(), QStringLiteral("正在等待NVR应答……"));
  EXPECT_FALSE(waiting->GetDlgItem(IDOK)->isEnabled());
  EXPECT_EQ(nvr.Count("GET"), 0) << "still waiting: nothing asked again";
  ASSERT_TRUE(Release(10));
  ASSERT_TRUE(MessagesArrived(1));
  EXPECT_EQ(answerer.Messages(), QStringList{kSaved});
  EXPECT_EQ(g_pDlgMain, waiting);
  EXPECT_TRUE(waiting->GetDlgItem(IDOK)->isEnabled());
}

// An import awaited by a window the host hid, another NVR shown meanwhile:
// the import's answer is said, and the records of the NVR shown stay its own
// (the imported configuration is never read into them).
TEST_F(LeftWindow, TheAnswerOfAHiddenWindowLeavesTheRecordsOfTheNvrShown) {
  FakeNvrProcess other;
  ASSERT_TRUE(other.Ready());
  const std::string imported = ImportFile("httpport=\"80\"", "httpport=\"8081\"");
  ASSERT_NO_FATAL_FAILURE(ShowLoaded(nvr));
  ASSERT_EQ(nvr.Command("mode hold 4382"), "OK");
  answerer.AnswerFile(QString::fromStdString(imported));
  ClickSys(CDlgSysManageConfig::IDC_BTN_IMPORT);
  ASSERT_FALSE(nvr.Take("SET 0").empty());
  ASSERT_EQ(HL_HideConfigByVemo(), 1);

  ASSERT_NO_FATAL_FAILURE(ShowLoaded(other));
  ASSERT_EQ(g_NetworkCfg.httpport, 80);
  const NetworkCfg shown = g_NetworkCfg;
  ASSERT_EQ(nvr.Command("mode normal"), "OK");
  ASSERT_TRUE(Release(1));
  ASSERT_TRUE(MessagesArrived(1));
  EXPECT_EQ(answerer.Messages(), QStringList{kHeading + QStringLiteral("NVR已接受导入的配置。")});
  EXPECT_TRUE(ConnectionsGone(nvr));
  EXPECT_EQ(std::memcmp(&shown, &g_NetworkCfg, sizeof shown), 0) << "the other NVR's records are its own";
  EXPECT_TRUE(g_pDlgMain->LoadedSections().Any());

  Records stored;
  ASSERT_TRUE(LoadWholeConfig(NvrWholeConfig(nvr.Port()), stored.Refs()));
  EXPECT_EQ(stored.network->httpport, 8081) << "the NVR took the import";
}

// A window of the main window's own (an editor) is open when the host hides
// the main window: it is closed as Cancel, and the main window goes once the
// editor has returned to its page; with a save awaited, the save's answer
// is still said.
TEST_F(LeftWindow, AWindowOfItsOwnOpenAtTheHideIsClosedFirst) {
  for (const bool saving : {false, true}) {
    SCOPED_TRACE(saving ? "a save awaited" : "nothing awaited");
    ASSERT_NO_FATAL_FAILURE(ShowLoaded(nvr));
    answerer.Clear();
    if (saving) {
      ASSERT_EQ(nvr.Command("mode hold 4382"), "OK");
      ClickOk();
      ASSERT_FALSE(nvr.Take("SET 8").empty());
    }
    const QPointer<CDlgMain> main = g_pDlgMain.data();
    bool editorOpen = false;
    // The hide comes while the network page's "Advanced" editor is open.
    QTimer::singleShot(0, [&] {
      for (const QDialog* open : main->findChildren<QDialog*>()) {
        if (open->isWindow() && open->isVisible()) editorOpen = true;
      }
      HL_HideConfigByVemo();
    });
    auto* advanced = qobject_cast<QAbstractButton*>(main->GetPage(2)->GetDlgItem(CDlgNetConfig::IDC_BTN_ADVANCED));
    ASSERT_NE(advanced, nullptr);
    advanced->click();  // returns once the editor was closed
    EXPECT_TRUE(editorOpen) << "the editor was open at the hide";
    EXPECT_EQ(g_pDlgMain, nullptr);
    if (saving) {
      EXPECT_NE(main, nullptr) << "it awaits its answer";
      ASSERT_TRUE(Release(10));
      ASSERT_TRUE(MessagesArrived(1));
      EXPECT_EQ(answerer.Messages(), QStringList{kHeading + kSaved});
      ASSERT_EQ(nvr.Command("mode normal"), "OK");
    }
    EXPECT_TRUE(WaitFor([&] { return main == nullptr; })) << "the window goes";
    EXPECT_TRUE(ConnectionsGone(nvr));
  }
}
