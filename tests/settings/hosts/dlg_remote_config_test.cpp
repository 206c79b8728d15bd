// The remote configuration page: Harlen's main configuration window embedded
// for a flagged NVR (against the fake NVR at the fixed port 40001, on a
// loopback address of the test's own), the fake camera's web interface for a
// camera, the messages for an offline device, a video server and an NVR
// without the flag, and the page destroyed while Harlen's window is in it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTabBar>
#include <QTreeWidget>
#include <fstream>

#include "common/file_bytes.h"
#include "common/label_contrast.h"
#include "common/own_loopback.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "common/web_page_element.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/text/fixed_text.h"
#include "fake_device_process.h"
#include "fake_nvr_process.h"
#include "harlen/link/harlen_api.h"
#include "nvr_config_diff.h"
#include "platform/windows/control_id.h"
#include "remoteconfig/device_web_window.h"
#include "remoteconfig/remote_config.h"
#include "settings/hosts/dlg_remote_config.h"
#include "settings/settings_test_env.h"
#include "support/modal_answerer.h"

namespace {

DevInfo Device(int type, const std::string& address, int port) {
  DevInfo dev;
  CopyFixedText(dev.DevId, "dev");
  CopyFixedText(dev.DevName, "dev");
  CopyFixedText(dev.IPAddr, address.c_str());
  CopyFixedText(dev.LoginName, "admin");
  CopyFixedText(dev.LoginPsw, "pw");
  dev.DevType = type;
  dev.PtzPort = port;
  dev.nOnline = 1;
  return dev;
}

class RemoteConfigPageTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    parent_.resize(900, 700);
    parent_.show();
  }
  void TearDown() override {
    delete page_;
    EXPECT_EQ(remoteconfig::InstanceCount(), 0);
    SettingsTest::TearDown();
  }
  void CreatePage() {
    page_ = new CDlgRemoteConfig(&parent_);
    ASSERT_TRUE(page_->Create(CDlgRemoteConfig::IDD, &parent_));
    page_->setGeometry(0, 0, 900, 700);
    page_->show();
  }
  // The message the page shows, read and answered (a message stands until its OK).
  QString Message() const {
    auto* box = page_->findChild<CResMsgDlg*>();
    if (box == nullptr || !box->isVisible()) return {};
    const QString said = box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)->property("text").toString();
    box->OnBnClickedOk();
    return said;
  }
  QTabBar* HarlenTabs() const { return page_->findChild<QTabBar*>(); }
  // Harlen's control of this id on screen (its pages share ids: the shown page's).
  template <class Control>
  Control* Shown(int id) const {
    for (Control* control : page_->findChildren<Control*>()) {
      if (ctrlid::Of(control) == id && control->isVisible()) return control;
    }
    return nullptr;
  }
  // Harlen's tab `tab` chosen; the page's tree (channel 1001), once filled.
  QTreeWidget* FilledTree(int tab) {
    if (!WaitFor([&] { return HarlenTabs() != nullptr; })) return nullptr;
    HarlenTabs()->setCurrentIndex(tab);
    QTreeWidget* tree = nullptr;
    WaitFor([&] { return (tree = Shown<QTreeWidget>(1001)) != nullptr && tree->topLevelItemCount() > 0; });
    Settle();  // the fill's posted clicks
    return tree;
  }
  // Lets posted clicks run.
  static void Settle() {
    WaitFor([] { return false; }, 50);
  }
  // The edit's text replaced as typed.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
  }
  void ClickShown(int id) {
    auto* button = Shown<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // Harlen's OK, until it said that the NVR took everything.
  void SaveAll(ModalAnswerer& answerer) {
    answerer.Clear();
    ClickShown(IDOK);
    EXPECT_TRUE(WaitFor([&] { return answerer.Messages() == QStringList{QStringLiteral("保存成功")}; }))
        << answerer.Messages().join('|').toStdString();
  }
  QString PageElement(const char* id) const { return WebPageElementText(page_->RemoteConfigHandle(), id); }

  QWidget parent_;
  CDlgRemoteConfig* page_ = nullptr;
};

TEST_F(RemoteConfigPageTest, AFlaggedNvrEmbedsHarlenAndAnotherDeviceReplacesIt) {
  const std::string address = OwnLoopbackAddress(53);
  FakeNvrProcess nvr(CDlgRemoteConfig::kNvrConfigPort, {"--address", QString::fromStdString(address)});
  ASSERT_TRUE(nvr.Ready());
  FakeOnvifCamera camera(0, {"--password", "pw", "--name", "Yard"});
  ASSERT_TRUE(camera.Ready());
  CreatePage();

  DevInfo recorder = Device(kDevTypeNvr, address, 7000);
  recorder.bNvrFlag = 1;
  page_->ShowRemoteConfig(&recorder);
  EXPECT_EQ(page_->IsNvrConfigShown(), 1);
  EXPECT_EQ(page_->RemoteConfigHandle(), -1);
  // Harlen's main window sits in the page and reads the NVR's configuration.
  EXPECT_NE(nvr.Take("GET 0", 30), "");
  ASSERT_TRUE(WaitFor([&] { return HarlenTabs() != nullptr && HarlenTabs()->isVisible(); }));
  EXPECT_EQ(HarlenTabs()->count(), 10);
  // Its labels keep their own dark text on the page, under the console's light-on-dark palette.
  QPalette console = parent_.palette();
  console.setColor(QPalette::WindowText, Qt::white);
  console.setColor(QPalette::ButtonText, Qt::white);
  parent_.setPalette(console);
  QCoreApplication::processEvents();
  EXPECT_TRUE(LabelsHardToRead(page_).empty()) << Describe(LabelsHardToRead(page_));

  const DevInfo cam = Device(1, "127.0.0.1", camera.Port());
  page_->ShowRemoteConfig(&cam);
  EXPECT_EQ(page_->IsNvrConfigShown(), 0);
  EXPECT_EQ(HarlenTabs(), nullptr);  // no window left behind
  EXPECT_NE(nvr.Take("CLOSED", 30), "");
  ASSERT_NE(page_->RemoteConfigHandle(), -1);
  QWidget* web = remoteconfig::InstanceWindow(page_->RemoteConfigHandle());
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->parentWidget(), page_);
  EXPECT_EQ(web->geometry(), page_->rect());
  EXPECT_TRUE(WaitFor([&] { return PageElement("name") == "Yard"; }, 60000));

  // Back to the NVR: the instance ends, Harlen comes back.
  page_->ShowRemoteConfig(&recorder);
  EXPECT_EQ(page_->RemoteConfigHandle(), -1);
  EXPECT_EQ(remoteconfig::InstanceCount(), 0);
  ASSERT_TRUE(WaitFor([&] { return HarlenTabs() != nullptr; }));
  // The page goes first, with Harlen's window in it: nothing is left and
  // Harlen's own release afterwards finds nothing to do.
  delete page_;
  page_ = nullptr;
  EXPECT_TRUE(parent_.findChildren<QTabBar*>().isEmpty());
  EXPECT_NE(nvr.Take("CLOSED", 30), "");
  EXPECT_EQ(HL_HideConfigByVemo(), 1);
  EXPECT_EQ(HL_Release(), 1);
}

// Inside the program, as the user found it: a channel's display
// switched off on Harlen's channel page and saved, then the NVR shown again
// and saved with no edit, twice. The NVR holds what it held less that row.
TEST_F(RemoteConfigPageTest, AChannelDisplaySwitchedOffIsTheOnlyChangeOfThreeSaves) {
  const std::string address = OwnLoopbackAddress(53);
  FakeNvrProcess nvr(CDlgRemoteConfig::kNvrConfigPort, {"--address", QString::fromStdString(address)});
  ASSERT_TRUE(nvr.Ready());
  ModalAnswerer answerer;
  CreatePage();
  DevInfo recorder = Device(kDevTypeNvr, address, 7000);
  recorder.bNvrFlag = 1;
  const std::string start = nvr.Section(0);
  for (int save = 1; save <= 3; ++save) {
    SCOPED_TRACE(save);
    page_->ShowRemoteConfig(&recorder);  // shown anew: read anew
    QTreeWidget* tree = FilledTree(1);
    ASSERT_NE(tree, nullptr);
    if (save == 1) {
      ASSERT_EQ(tree->topLevelItemCount(), 16);
      tree->setCurrentItem(tree->topLevelItem(1));  // CAM2
      Settle();
      ClickShown(1041);  // its display "启用" off
    } else {
      // Still listed, its display shown off, so that it can be switched on again.
      ASSERT_EQ(tree->topLevelItemCount(), 16);
      EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("CAM2       "));
      EXPECT_EQ(tree->topLevelItem(15)->text(0), QStringLiteral("CAM16       "));
    }
    SaveAll(answerer);
  }
  EXPECT_EQ(SectionsThatDiffer(WithoutDisplayRow(start, 2), nvr.Section(0)), "");
  page_->HideRemoteConfig(TRUE);
}

// Inside the program: an import, and a restore of the defaults, each after a
// saved change of the NVR's name. The pages show the NVR's configuration
// afterwards, and the OK that follows keeps it.
TEST_F(RemoteConfigPageTest, AnImportAndARestoreAreKeptByTheNextSave) {
  const std::string address = OwnLoopbackAddress(53);
  FakeNvrProcess nvr(CDlgRemoteConfig::kNvrConfigPort, {"--address", QString::fromStdString(address)});
  ASSERT_TRUE(nvr.Ready());
  TempFolder folder;
  const std::string original = nvr.Section(0);  // the fixture: the NVR's defaults as well
  const std::string file = folder.File("nvr.xml");
  std::ofstream(file, std::ios::binary) << original;  // as an export writes it
  ModalAnswerer answerer;
  CreatePage();
  DevInfo recorder = Device(kDevTypeNvr, address, 7000);
  recorder.bNvrFlag = 1;
  page_->ShowRemoteConfig(&recorder);
  ASSERT_NE(FilledTree(1), nullptr);

  const struct {
    const char* what;
    int button;
    const char* said;
  } cases[] = {
      {"import", 1083, "NVR已接受导入的配置。"},
      {"restore", 1082, "NVR已恢复默认配置。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HarlenTabs()->setCurrentIndex(0);
    auto* name = Shown<QLineEdit>(1095);
    ASSERT_NE(name, nullptr);
    Type(name, QStringLiteral("renamed"));
    SaveAll(answerer);
    ASSERT_NE(SectionsThatDiffer(original, nvr.Section(0)), "");

    HarlenTabs()->setCurrentIndex(4);
    answerer.Clear();
    if (c.button == 1083) {
      answerer.AnswerFile(QString::fromStdString(file));
    } else {
      answerer.AnswerMessage(QMessageBox::Yes);  // "确认要恢复到默认配置?"
    }
    ClickShown(c.button);
    ASSERT_TRUE(WaitFor([&] {
      return !answerer.Messages().isEmpty() && answerer.Messages().back().startsWith(QString::fromUtf8(c.said));
    })) << answerer.Messages().join('|').toStdString();
    HarlenTabs()->setCurrentIndex(0);
    EXPECT_EQ(Shown<QLineEdit>(1095)->text(), QStringLiteral("录像机一号")) << "the NVR's configuration shown";

    SaveAll(answerer);
    EXPECT_EQ(SectionsThatDiffer(original, nvr.Section(0)), "");
  }
  page_->HideRemoteConfig(TRUE);
}

TEST_F(RemoteConfigPageTest, OfflineDevicesVideoServersAndFlaglessNvrsGetTheirMessagesAndEmbedNothing) {
  CreatePage();
  const DevInfo camera = Device(1, "127.0.0.1", 9);
  struct Case {
    const char* what;
    DevInfo dev;
    const char* message;
  } cases[] = {
      {"offline camera", Device(1, "127.0.0.1", 9), "The device offline,can't do the operation!"},
      {"video server", Device(0, "127.0.0.1", 9), "DVS device settings from the Web"},
      {"NVR without the flag", Device(kDevTypeNvr, "127.0.0.1", 9), "DVS device settings from the Web"},
  };
  cases[0].dev.nOnline = 0;
  for (const Case& c : cases) {
    page_->ShowRemoteConfig(&camera);  // something open before
    ASSERT_NE(page_->RemoteConfigHandle(), -1) << c.what;
    page_->ShowRemoteConfig(&c.dev);
    EXPECT_EQ(Message(), QString::fromUtf8(c.message)) << c.what;
    EXPECT_EQ(page_->RemoteConfigHandle(), -1) << c.what;  // what was open is closed
    EXPECT_EQ(remoteconfig::InstanceCount(), 0) << c.what;
    EXPECT_EQ(page_->IsNvrConfigShown(), 0) << c.what;
    EXPECT_EQ(HarlenTabs(), nullptr) << c.what;
  }
  page_->ShowRemoteConfig(nullptr);  // nothing
}

// Harlen inside the program: an NVR whose configuration texts nest deeper
// than any reader goes is refused by Harlen, and the refusal is in the
// client log (not only in Harlen's own trace).
TEST_F(RemoteConfigPageTest, HarlensRefusalOfAnNvrsTextReachesTheClientLog) {
  TempFolder logFolder;
  ASSERT_EQ(OpenLogFile((logFolder.Path() + "clientlog.txt").c_str()), 0);
  const auto logText = [&] {
    FlushLog();
    return ReadFile(logFolder.Path() + "clientlog.txt");
  };
  const std::string address = OwnLoopbackAddress(53);
  FakeNvrProcess nvr(CDlgRemoteConfig::kNvrConfigPort,
                     {"--address", QString::fromStdString(address), "--mode", "nested", "60000"});
  ASSERT_TRUE(nvr.Ready());
  ModalAnswerer answerer;  // Harlen says that it could not read the configuration
  CreatePage();
  DevInfo recorder = Device(kDevTypeNvr, address, 7000);
  recorder.bNvrFlag = 1;
  page_->ShowRemoteConfig(&recorder);
  EXPECT_NE(nvr.Take("GET 0", 30), "");
  EXPECT_TRUE(WaitFor([&] {
    return logText().find("harlen: XML from the NVR refused: nested deeper than") != std::string::npos;
  })) << logText();
  EXPECT_TRUE(WaitFor([&] { return answerer.Messages().contains(QString::fromUtf8("未能从NVR读取配置！")); }))
      << answerer.Messages().join('|').toStdString();
  page_->HideRemoteConfig(TRUE);
  EXPECT_EQ(CloseLogFile(), 0);
}

TEST_F(RemoteConfigPageTest, LanguageFourHandsEnglishToBothLibraries) {
  const std::pair<int, const char*> tags[] = {{0, "zh-cn"}, {1, "en"},    {2, "zh-tw"}, {3, "rs"},
                                              {4, "en"},    {5, "tr-TR"}, {6, "en"},    {-1, "en"}};
  for (const auto& [language, tag] : tags) EXPECT_STREQ(CDlgRemoteConfig::LanguageTag(language), tag) << language;

  g_nLanguage = 4;
  FakeOnvifCamera camera(0, {"--password", "pw"});
  ASSERT_TRUE(camera.Ready());
  const std::string address = OwnLoopbackAddress(53);
  FakeNvrProcess nvr(CDlgRemoteConfig::kNvrConfigPort, {"--address", QString::fromStdString(address)});
  ASSERT_TRUE(nvr.Ready());
  CreatePage();
  // The page asked Harlen for its English texts: a second ask is refused.
  EXPECT_EQ(HL_LoadLanguage(HL_LANGUAGE_ENGLISH), 0);
  DevInfo recorder = Device(kDevTypeNvr, address, 7000);
  recorder.bNvrFlag = 1;
  page_->ShowRemoteConfig(&recorder);
  ASSERT_TRUE(WaitFor([&] { return HarlenTabs() != nullptr; }));
  QStringList tabs;
  for (int i = 0; i < HarlenTabs()->count(); ++i) tabs << HarlenTabs()->tabText(i);
  EXPECT_TRUE(tabs.contains(QStringLiteral("System"))) << tabs.join(',').toStdString();

  const DevInfo cam = Device(1, "127.0.0.1", camera.Port());
  page_->ShowRemoteConfig(&cam);
  EXPECT_TRUE(WaitFor([&] { return camera.Command("count WEB / lang=en") != "OK 0"; }, 60000));
}

}  // namespace
