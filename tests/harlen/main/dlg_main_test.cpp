// The main configuration window against the fake NVR: what it reads, what
// save-all sends, the system page's import, export, restore and upgrade, and
// closing while the NVR is still answering.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "common/file_bytes.h"
#include "common/held_port.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "fake_nvr_process.h"
#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/tab_ctrl_ex.h"
#include "harlen/link/entry/harlen_module.h"
#include "harlen/link/harlen_api.h"
#include "harlen/link/protocol/nvr_link.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/link/sections/section_rules.h"
#include "harlen/link/xml/field_text.h"
#include "harlen/pages/common/page_text.h"
#include "harlen/pages/device/dlg_dev_param_config.h"
#include "link_fixture.h"
#include "records_fixture.h"
#include "support/modal_answerer.h"
#include "trace_capture.h"

namespace {

template <class Record>
bool Same(const Record& a, const Record& b) {
  return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// The records of the whole configuration equal the module's records.
bool GlobalsHold(const Records& r) {
  return Same(*r.channel, g_ChannelCfg) && Same(*r.network, g_NetworkCfg) && Same(*r.ddns, g_DdnsCfg) &&
         Same(*r.ntp, g_NtpCfg) && Same(*r.email, g_EmailCfg) && Same(*r.hosts, g_ManageHostsCfg) &&
         Same(*r.system, g_SystemParam) && Same(*r.manage, g_SystemManage) && Same(*r.users, g_UserCfg) &&
         Same(*r.common, g_CommonCfg) && Same(*r.alarm, g_AlarmLinkage);
}

const QString kSaved = QStringLiteral("保存成功");
const QString kImportTaken = QStringLiteral("NVR已接受导入的配置。");
const QString kRestoreTaken = QStringLiteral("NVR已恢复默认配置。");
const QString kReread = QStringLiteral("\n已重新读取NVR的配置，页面显示NVR现在的配置。");

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nvr->Ready());
    host.resize(900, 700);
    host.show();
    ClearRecord(g_UserCfg);
  }
  void TearDown() override {
    HL_Release();
    g_bHarlenInited = false;
  }

  bool ShowEmbedded(int port) {
    const std::string text = "127.0.0.1";
    return HL_ShowConfigByVemo(user, const_cast<char*>(text.c_str()), static_cast<unsigned short>(port), &host) == 1;
  }
  // Shown as the host shows it, and the configuration and stream rates shown.
  void ShowLoaded() {
    ASSERT_TRUE(ShowEmbedded(nvr->Port()));
    ASSERT_TRUE(WaitFor([&] { return Sys().GetRateList()->topLevelItemCount() == 16 && g_UserCfg.count > 0; }));
  }
  CDlgSysManageConfig& Sys() { return g_pDlgMain->SysPage(); }
  void Click(int id) {
    auto* button = qobject_cast<QAbstractButton*>(Sys().GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  void ClickMain(int id) {
    auto* button = qobject_cast<QAbstractButton*>(g_pDlgMain->GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // The NVR's configuration exported as the system page exports it (and
  // said): the file's path.
  std::string Exported() {
    const std::string file = folder.File("nvr.xml");
    answerer.AnswerFile(QString::fromStdString(file));
    Click(CDlgSysManageConfig::IDC_BTN_EXPORT);
    EXPECT_TRUE(WaitFor([&] { return !g_pDlgMain->IsExportPending(); }));
    EXPECT_TRUE(WaitFor([&] { return answerer.Messages() == QStringList{ExportedText(file)}; }))
        << answerer.Messages().join('|').toStdString();
    answerer.Clear();
    return file;
  }
  static QString ExportedText(const std::string& file) {
    return QStringLiteral("配置已导出到：\n") + QString::fromStdString(file);
  }
  // The system page's import of a file and restore of the defaults (its question answered Yes).
  void Import(const std::string& file) {
    answerer.AnswerFile(QString::fromStdString(file));
    Click(CDlgSysManageConfig::IDC_BTN_IMPORT);
  }
  void Restore() {
    answerer.AnswerMessage(QMessageBox::Yes);
    Click(CDlgSysManageConfig::IDC_BTN_RESTORE);
  }
  // The device page's NVR name.
  static QLineEdit* DeviceName() {
    return DlgItem<QLineEdit>(g_pDlgMain->GetPage(0), CDlgDevParamConfig::IDC_EDIT_NAME);
  }
  // Stops the NVR and waits until the window's link has lost it.
  bool Disconnect() {
    nvr->Stop();
    return WaitFor([&] { return !g_pDlgMain->GetLink()->IsConnected(); });
  }
  // The NVR back on its port; the link finds it by itself.
  bool Reconnect() {
    nvr = std::make_unique<FakeNvrProcess>(port.Port());
    // Both ends: the link connected, and the NVR serving it (a frame pushed before then reaches nobody).
    return nvr->Ready() && WaitFor([&] { return g_pDlgMain->GetLink()->IsConnected(); }) &&
           WaitFor([&] { return nvr->Command("connections") == "OK 1"; });
  }

  char user[6] = "admin";
  const HeldPort port;  // the NVR's: nobody else takes it while the NVR is stopped
  std::unique_ptr<FakeNvrProcess> nvr = std::make_unique<FakeNvrProcess>(port.Port());
  QWidget host;
  ModalAnswerer answerer;
  TempFolder folder;
};

}  // namespace

TEST_F(MainWindow, EmbeddedWindowReadsTheWholeConfigurationAndTheStatuses) {
  ShowLoaded();
  CDlgMain* dlg = g_pDlgMain;
  EXPECT_EQ(dlg->parentWidget(), &host);
  EXPECT_FALSE(dlg->isWindow()) << "a borderless child of the host's widget";
  EXPECT_EQ(dlg->pos(), QPoint(-2, -2));
  EXPECT_EQ(dlg->size(), QSize(820 + 4, 600 + 4));
  EXPECT_TRUE(dlg->GetDlgItem(IDCANCEL)->isHidden()) << "no cancel button when embedded";
  EXPECT_EQ(nvr->Take("GET"), "GET 0");
  EXPECT_EQ(nvr->Take("CTRL"), "CTRL 4097");
  EXPECT_EQ(nvr->Take("CTRL"), "CTRL 4099");
  EXPECT_EQ(nvr->Take("CTRL"), "CTRL 4098");
  EXPECT_EQ(nvr->Take("CTRL"), "CTRL 4100");

  Records expected;
  ASSERT_TRUE(LoadWholeConfig(NvrWholeConfig(nvr->Port()), expected.Refs()));
  EXPECT_TRUE(GlobalsHold(expected)) << "every record holds what the NVR sent";
  EXPECT_EQ(g_SystemManage.mode, 2u);
  EXPECT_EQ(Sys().GetMaintainCombo()->currentIndex(), 2) << "the weekly maintenance mode is selected";
  QTreeWidgetItem* row = Sys().GetRateList()->topLevelItem(15);
  EXPECT_EQ(row->text(0), QStringLiteral("16"));
  EXPECT_EQ(row->text(1), QStringLiteral("2063(kb/s)"));
  EXPECT_EQ(row->text(2), QStringLiteral("527(kb/s)"));
  EXPECT_EQ(row->text(3), QStringLiteral("915(MB/H)"));
  EXPECT_EQ(row->text(4), QStringLiteral("240(MB/H)"));
  EXPECT_TRUE(WaitFor([&] { return g_DiskStatus.count == 2; }));
}

TEST_F(MainWindow, TabsShowOnePageEachBelowTheRowOfTabs) {
  ShowLoaded();
  CTabCtrlEx* tab = g_pDlgMain->GetTab();
  ASSERT_EQ(tab->count(), 10);
  const char* labels[] = {"设备参数", "通道配置", "网络参数", "参数设置", "系统配置",
                          "硬盘管理", "报警异常", "用户信息", "录像参数", "假日配置"};
  const int templates[] = {112, 102, 103, 106, 113, 114, 115, 116, 122, 125};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(tab->tabText(i), QString::fromUtf8(labels[i]));
    EXPECT_EQ(g_pDlgMain->GetPage(i)->GetTemplateId(), static_cast<UINT>(templates[i]));
    EXPECT_EQ(g_pDlgMain->GetPage(i)->parentWidget(), tab);
  }
  for (int shown : {4, 9, 0}) {
    tab->setCurrentIndex(shown);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g_pDlgMain->GetPage(i)->isVisible(), i == shown) << shown << " " << i;
  }
  const RECT item = tab->GetItemRect(0);
  const QRect page = g_pDlgMain->GetPage(0)->geometry();
  EXPECT_EQ(page.left(), 1);
  EXPECT_EQ(page.top(), 3 + (item.bottom - item.top));
  EXPECT_LE(page.bottom(), tab->height() - 3);
}

TEST_F(MainWindow, SaveAllSendsEverySectionInOrderAndSaysSo) {
  ShowLoaded();
  nvr->Command("clear");
  ClickMain(IDOK);
  for (const char* section : {"6", "12", "13", "14", "15", "16", "2", "17", "1", "8"}) {
    const std::string set = nvr->Take("SET ");
    EXPECT_EQ(set.substr(0, set.rfind(' ')), std::string("SET ") + section);
  }
  EXPECT_EQ(nvr->Count("SET "), 0) << "systemmanage never goes out";
  ASSERT_TRUE(WaitFor([&] { return !answerer.Messages().isEmpty(); })) << "said once every section was taken";
  EXPECT_EQ(answerer.Messages(), QStringList{QStringLiteral("保存成功")});
  EXPECT_NE(g_pDlgMain->GetLink(), nullptr) << "embedded, the link stays";
  EXPECT_TRUE(g_pDlgMain->isVisible());
}

TEST_F(MainWindow, SaveAllWithoutAConnectionSaysItFailed) {
  ShowLoaded();
  ASSERT_TRUE(Disconnect());
  ClickMain(IDOK);
  EXPECT_EQ(answerer.Messages(),
            QStringList{QStringLiteral("以下配置未能保存到NVR：\n通道配置、网络参数、DDNS、NTP、邮件、管理平台、"
                                       "系统参数、用户信息、常规配置、报警联动")});
}

TEST_F(MainWindow, PopupSavesAndClosesOrStaysOpenWhenNothingWasSent) {
  const std::string address = "127.0.0.1";
  ASSERT_EQ(
      HL_Init(user, const_cast<char*>(address.c_str()), static_cast<unsigned short>(nvr->Port()), nullptr, nullptr), 1);
  ASSERT_EQ(HL_Harlen(), 1);
  ASSERT_TRUE(g_pDlgMain->isWindow());
  EXPECT_FALSE(g_pDlgMain->GetDlgItem(IDCANCEL)->isHidden());
  ASSERT_TRUE(WaitFor([&] { return g_UserCfg.count > 0; }));

  ASSERT_TRUE(Disconnect());
  ClickMain(IDOK);
  EXPECT_EQ(answerer.Messages().size(), 1);
  EXPECT_TRUE(g_pDlgMain->isVisible()) << "nothing was sent: the edits stay on screen";

  ASSERT_TRUE(Reconnect());
  ClickMain(IDOK);
  ASSERT_TRUE(WaitFor([&] { return !g_pDlgMain->isVisible(); })) << "closed once the NVR took everything";
  EXPECT_EQ(g_pDlgMain->GetLink(), nullptr) << "a popup drops its link after saving";
  EXPECT_EQ(answerer.Messages().size(), 1) << "no message on success";

  ASSERT_EQ(HL_Harlen(), 1) << "shown again: a new link";
  EXPECT_NE(g_pDlgMain->GetLink(), nullptr);
  EXPECT_TRUE(g_pDlgMain->isVisible());
}

TEST_F(MainWindow, ExportAndImportRoundTripTheWholeConfigurationByteForByte) {
  ShowLoaded();
  const std::string original = NvrWholeConfig(nvr->Port());
  const std::string first = folder.File("nvr");  // the name the user typed
  answerer.AnswerFile(QString::fromStdString(first));
  Click(CDlgSysManageConfig::IDC_BTN_EXPORT);
  ASSERT_TRUE(WaitFor([&] { return !g_pDlgMain->IsExportPending(); }));
  EXPECT_EQ(ReadFile(first + ".xml"), original);
  ASSERT_TRUE(WaitFor([&] { return answerer.Messages().size() == 1; }));
  EXPECT_EQ(answerer.Messages().back(), ExportedText(first + ".xml")) << "the file written is said";

  // An edit saved to the NVR, then the exported file imported again.
  CopyFieldText(g_UserCfg.users[0].username, "renamed");
  ClickMain(IDOK);
  ASSERT_TRUE(WaitFor([&] { return answerer.Messages().size() == 2; })) << "saved";
  ASSERT_NE(NvrWholeConfig(nvr->Port()), original);
  nvr->Command("clear");
  answerer.AnswerFile(QString::fromStdString(first + ".xml"));
  Click(CDlgSysManageConfig::IDC_BTN_IMPORT);
  EXPECT_TRUE(nvr->Take("SET 0").rfind("SET 0 ", 0) == 0);
  ASSERT_TRUE(WaitFor([&] { return answerer.Messages().size() == 3; })) << "the import's outcome said";
  EXPECT_EQ(NvrWholeConfig(nvr->Port()), original);

  const std::string second = folder.File("again.xml");
  answerer.AnswerFile(QString::fromStdString(second));
  Click(CDlgSysManageConfig::IDC_BTN_EXPORT);
  ASSERT_TRUE(WaitFor([&] { return !g_pDlgMain->IsExportPending(); }));
  EXPECT_EQ(ReadFile(second), original) << "no second .xml, and the same bytes";
  ASSERT_TRUE(WaitFor([&] { return answerer.Messages().size() == 4; }));
  EXPECT_EQ(answerer.Messages().back(), ExportedText(second));
}

TEST_F(MainWindow, AnExportWritesTheFileInsteadOfRefillingThePages) {
  ShowLoaded();
  CopyFieldText(g_UserCfg.users[0].username, "sentinel");
  answerer.AnswerFile(QString::fromStdString(folder.File("out.xml")));
  Click(CDlgSysManageConfig::IDC_BTN_EXPORT);
  ASSERT_TRUE(WaitFor([&] { return !g_pDlgMain->IsExportPending(); }));
  ASSERT_TRUE(WaitForPostedEvents()) << "what the export's answer led to was handled";
  EXPECT_EQ(FieldText(g_UserCfg.users[0].username), "sentinel");
  EXPECT_FALSE(ReadFile(folder.File("out.xml")).empty());
  nvr->Command("push config");  // the next whole configuration refills them
  EXPECT_TRUE(WaitFor([&] { return FieldText(g_UserCfg.users[0].username) != "sentinel"; }));
}

TEST_F(MainWindow, AnExportThatCouldNotBeAskedForLeavesNothingPending) {
  ShowLoaded();
  ASSERT_TRUE(Disconnect());
  answerer.AnswerFile(QString::fromStdString(folder.File("never.xml")));
  Click(CDlgSysManageConfig::IDC_BTN_EXPORT);
  EXPECT_FALSE(g_pDlgMain->IsExportPending());
  EXPECT_EQ(answerer.Messages(), QStringList{QStringLiteral("导出配置失败！")});

  // Connected again, the next whole configuration goes to the pages, not to the file.
  ASSERT_TRUE(Reconnect());
  CopyFieldText(g_UserCfg.users[0].username, "sentinel");
  nvr->Command("push config");
  EXPECT_TRUE(WaitFor([&] { return FieldText(g_UserCfg.users[0].username) != "sentinel"; }));
  EXPECT_FALSE(std::filesystem::exists(folder.File("never.xml")));
}

TEST_F(MainWindow, AnExportTheNvrRefusesSaysSoAndLeavesNothingPending) {
  ShowLoaded();
  nvr->Command("mode status 1");
  answerer.AnswerFile(QString::fromStdString(folder.File("refused.xml")));
  Click(CDlgSysManageConfig::IDC_BTN_EXPORT);
  ASSERT_TRUE(WaitFor([&] { return !g_pDlgMain->IsExportPending(); }));
  EXPECT_EQ(answerer.Messages(), QStringList{QStringLiteral("导出配置失败！")});
  EXPECT_FALSE(std::filesystem::exists(folder.File("refused.xml")));
}

TEST_F(MainWindow, ImportRefusesFilesThatAreNoConfigurationOrTooLarge) {
  ShowLoaded();
  std::ofstream(folder.File("other.xml")) << "<config />";
  std::ofstream(folder.File("big.xml")) << "<nvr><common name=\"" << std::string(1100000, 'x') << "\" /></nvr>";
  nvr->Command("clear");
  answerer.AnswerFile(QString::fromStdString(folder.File("other.xml")));
  Click(CDlgSysManageConfig::IDC_BTN_IMPORT);
  answerer.AnswerFile(QString::fromStdString(folder.File("big.xml")));
  Click(CDlgSysManageConfig::IDC_BTN_IMPORT);
  answerer.AnswerFile(QString());  // cancelled
  Click(CDlgSysManageConfig::IDC_BTN_IMPORT);
  EXPECT_EQ(answerer.Messages(),
            (QStringList{QStringLiteral("加载配置文件失败!"), QStringLiteral("配置文件过大，无法导入！")}));
  // A request sent after them over the link: what the imports sent came first.
  Click(CDlgSysManageConfig::IDC_BTN_REFRESH_RATE);
  EXPECT_EQ(nvr->Take("CTRL 4098"), "CTRL 4098");
  EXPECT_EQ(nvr->Count("SET"), 0);
  EXPECT_EQ(nvr->Count("MALFORMED"), 0);
}

// A file of an NVR with another number of channels is imported only after
// the user says so.
TEST_F(MainWindow, AnImportOfAnotherModelIsAskedFirst) {
  ShowLoaded();
  std::string eight = NvrWholeConfig(nvr->Port());
  const std::string count = "channelnum=\"16\"";
  ASSERT_NE(eight.find(count), std::string::npos);
  eight.replace(eight.find(count), count.size(), "channelnum=\"8\"");
  const std::string file = folder.File("eight.xml");
  std::ofstream(file, std::ios::binary) << eight;
  const QString asked = QStringLiteral("该配置文件来自通道数不同的NVR，仍要导入吗？");
  nvr->Command("clear");
  answerer.AnswerFile(QString::fromStdString(file));
  answerer.AnswerMessage(QMessageBox::No);
  Click(CDlgSysManageConfig::IDC_BTN_IMPORT);
  EXPECT_EQ(answerer.Messages(), QStringList{asked});

  answerer.Clear();
  answerer.AnswerFile(QString::fromStdString(file));
  answerer.AnswerMessage(QMessageBox::Yes);
  Click(CDlgSysManageConfig::IDC_BTN_IMPORT);
  EXPECT_EQ(nvr->Take("SET 0").rfind("SET 0 ", 0), 0u);
  ASSERT_TRUE(WaitFor([&] { return answerer.Messages().size() == 2; }));
  EXPECT_EQ(answerer.Messages(), (QStringList{asked, kImportTaken + kReread}));
  // The NVR took Yes's import, which came over the link after anything No
  // could have sent: the one import is Yes's, No imported nothing.
  EXPECT_EQ(nvr->Count("SET"), 0) << "No imports nothing";
}

// Embedded in the host, the window has no cancel: Escape leaves it shown, its
// link and the user's edits as they were.
TEST_F(MainWindow, EscapeLeavesTheEmbeddedWindowAlone) {
  ShowLoaded();
  CNVRMCInf* link = g_pDlgMain->GetLink();
  CopyFieldText(g_UserCfg.users[0].username, "edited");
  QWidget* focus = g_pDlgMain->GetPage(0)->GetDlgItem(CDlgDevParamConfig::IDC_EDIT_NAME);
  focus->setFocus();
  QTest::keyClick(focus, Qt::Key_Escape);
  ASSERT_TRUE(WaitForPostedEvents()) << "what the key led to was handled";
  EXPECT_TRUE(g_pDlgMain->isVisible());
  EXPECT_EQ(g_pDlgMain->GetLink(), link);
  EXPECT_EQ(FieldText(g_UserCfg.users[0].username), "edited");
  EXPECT_TRUE(answerer.Messages().isEmpty());
}

TEST_F(MainWindow, RestoreDefaultsOnlyAfterYes) {
  ShowLoaded();
  answerer.AnswerMessage(QMessageBox::No);
  Click(CDlgSysManageConfig::IDC_BTN_RESTORE);
  answerer.AnswerMessage(QMessageBox::Yes);
  Click(CDlgSysManageConfig::IDC_BTN_RESTORE);
  EXPECT_EQ(nvr->Take("RESTORE"), "RESTORE");
  ASSERT_TRUE(WaitFor([&] { return answerer.Messages().size() == 3; }));
  EXPECT_EQ(answerer.Messages(), (QStringList{QStringLiteral("确认要恢复到默认配置?"),
                                              QStringLiteral("确认要恢复到默认配置?"), kRestoreTaken + kReread}));
  // The NVR took Yes's restore, which came over the link after anything No
  // could have sent: the one restore is Yes's.
  EXPECT_EQ(nvr->Count("RESTORE"), 0) << "No sent nothing";
}

// After an import or a restore the NVR took, the pages show what the NVR now
// holds, and the OK after it sends that back: nothing of it is undone.
TEST_F(MainWindow, AnImportOrARestoreIsShownAndKeptByTheNextOk) {
  ShowLoaded();
  const std::string original = NvrWholeConfig(nvr->Port());
  Records defaults;
  ASSERT_TRUE(LoadWholeConfig(original, defaults.Refs()));
  const std::string file = Exported();
  QLineEdit* name = DeviceName();
  ASSERT_NE(name, nullptr);

  const struct {
    const char* what;
    std::function<void()> act;
    QString said;
  } cases[] = {
      {"import", [&] { Import(file); }, kImportTaken + kReread},
      {"restore", [&] { Restore(); }, kRestoreTaken + kReread},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The NVR's name changed and saved, and shown so.
    CopyFieldText(g_SystemParam.devicecfg.name, "renamed");
    answerer.Clear();
    ClickMain(IDOK);
    ASSERT_TRUE(WaitFor([&] { return answerer.Messages() == QStringList{kSaved}; }));
    c.act();
    ASSERT_TRUE(WaitFor([&] { return answerer.Messages().size() >= (c.what[0] == 'r' ? 3 : 2); }));
    EXPECT_EQ(answerer.Messages().back(), c.said);
    EXPECT_EQ(name->text(), QStringLiteral("录像机一号")) << "the pages show the NVR's configuration";
    EXPECT_TRUE(g_pDlgMain->GetDlgItem(IDOK)->isEnabled());

    // The usual OK afterwards keeps what the NVR now holds.
    answerer.Clear();
    ClickMain(IDOK);
    ASSERT_TRUE(WaitFor([&] { return answerer.Messages() == QStringList{kSaved}; }));
    Records stored;
    ASSERT_TRUE(LoadWholeConfig(NvrWholeConfig(nvr->Port()), stored.Refs()));
    EXPECT_EQ(FieldText(stored.system->devicecfg.name), FieldText(defaults.system->devicecfg.name));
    EXPECT_TRUE(Same(*stored.system, *defaults.system));
    EXPECT_TRUE(Same(*stored.users, *defaults.users));
    EXPECT_TRUE(Same(*stored.channel, *defaults.channel));
  }
}

// An import or a restore that the NVR refuses changes nothing and is said;
// one it leaves unanswered may have been done: said, and the configuration is
// read again all the same, so the next OK sends what the NVR holds.
TEST_F(MainWindow, AnImportOrARestoreRefusedOrUnansweredIsSaid) {
  ShowLoaded();
  const std::string file = Exported();
  QLineEdit* name = DeviceName();
  ASSERT_NE(name, nullptr);
  const auto import = [&] { Import(file); };
  const auto restore = [&] { Restore(); };
  const struct {
    const char* what;
    const char* mode;
    std::function<void()> act;
    QString said;
    bool changed;    // the NVR's configuration replaced
    bool reconnect;  // an acknowledgement is owed on the connection
  } cases[] = {
      {"import refused", "refuse 0", import, QStringLiteral("NVR拒绝了导入的配置，NVR的配置未改变！"), false, false},
      {"restore refused", "refuse restore", restore, QStringLiteral("NVR拒绝恢复默认配置，NVR的配置未改变！"), false,
       false},
      {"import unanswered", "unanswered 4382", import, QStringLiteral("NVR没有应答导入的配置。") + kReread, true, true},
      {"restore unanswered", "unanswered 4384", restore, QStringLiteral("NVR没有应答恢复默认配置。") + kReread, true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The NVR's name typed on the device page and saved.
    const QString renamed = QStringLiteral("renamed ") + QString::fromUtf8(c.what);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, renamed);
    answerer.Clear();
    ClickMain(IDOK);
    ASSERT_TRUE(WaitFor([&] { return answerer.Messages() == QStringList{kSaved}; }));
    answerer.Clear();
    ASSERT_EQ(nvr->Command(std::string("mode ") + c.mode), "OK");
    CDlgMain::SetReplyWaits(0, 1500);  // the wait for an answer that never comes
    c.act();
    // While the answer is awaited, a line under the pages says so.
    EXPECT_EQ(DlgItem<QLabel>(g_pDlgMain, CDlgMain::IDC_STATIC_WAIT)->text(), QStringLiteral("正在等待NVR应答……"));
    EXPECT_FALSE(g_pDlgMain->GetDlgItem(IDOK)->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !answerer.Messages().isEmpty() && answerer.Messages().back() == c.said; }))
        << answerer.Messages().join('|').toStdString();
    CDlgMain::SetReplyWaits(0, 0);
    ASSERT_EQ(nvr->Command("mode normal"), "OK");
    const QString shown = c.changed ? QStringLiteral("录像机一号") : renamed;
    EXPECT_EQ(name->text(), shown);
    EXPECT_TRUE(g_pDlgMain->GetDlgItem(IDOK)->isEnabled());
    EXPECT_EQ(DlgItem<QLabel>(g_pDlgMain, CDlgMain::IDC_STATIC_WAIT)->text(), QString());
    if (c.reconnect) {
      // The acknowledgement the import never had would be taken for the next
      // save's: an NVR that leaves a request unanswered has lost the
      // connection, and the next save goes over a new one.
      CNVRMCInf* link = g_pDlgMain->GetLink();
      const unsigned connection = link->ConnectionCount();
      ASSERT_EQ(nvr->Command("drop"), "OK 1");
      ASSERT_TRUE(WaitFor([&] { return link->ConnectionCount() > connection && link->IsConnected(); }));
    }

    answerer.Clear();
    ClickMain(IDOK);
    ASSERT_TRUE(WaitFor([&] { return answerer.Messages() == QStringList{kSaved}; }));
    Records stored;
    ASSERT_TRUE(LoadWholeConfig(NvrWholeConfig(nvr->Port()), stored.Refs()));
    EXPECT_EQ(FieldQText(stored.system->devicecfg.name), shown);
  }
}

TEST_F(MainWindow, RefreshAsksForTheStreamRatesAgain) {
  ShowLoaded();
  nvr->Command("clear");
  Sys().GetRateList()->clear();
  Click(CDlgSysManageConfig::IDC_BTN_REFRESH_RATE);
  EXPECT_EQ(nvr->Take("CTRL"), "CTRL 4098");
  EXPECT_TRUE(WaitFor([&] { return Sys().GetRateList()->topLevelItemCount() == 16; }));
}

TEST_F(MainWindow, RepliesLeftInTheQueueAtACloseAreNotHandled) {
  // Shown, then the replies arrive while the window's thread is busy elsewhere.
  ASSERT_TRUE(ShowEmbedded(nvr->Port()));
  ASSERT_EQ(nvr->Take("CTRL 4100"), "CTRL 4100");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the replies are posted, not yet handled
  CopyFieldText(g_UserCfg.users[0].username, "sentinel");
  g_pDlgMain->OnClose();
  ASSERT_TRUE(WaitForPostedEvents()) << "the replies posted before the close came to their turn";
  EXPECT_EQ(FieldText(g_UserCfg.users[0].username), "sentinel");
  EXPECT_EQ(Sys().GetRateList()->topLevelItemCount(), 0);
  EXPECT_EQ(g_pDlgMain->GetLink(), nullptr);

  // Shown again and left open: the replies of its new link are handled.
  ASSERT_TRUE(ShowEmbedded(nvr->Port()));
  EXPECT_TRUE(WaitFor([] { return FieldText(g_UserCfg.users[0].username) != "sentinel"; }));
}

TEST_F(MainWindow, ClosingWhileTheNvrIsAnsweringNeverHangsOrCrashes) {
  nvr->Command("mode split 97 2");  // every reply dribbles in over many reads
  for (int round = 0; round < 25; ++round) {
    ASSERT_TRUE(ShowEmbedded(nvr->Port()));
    QTest::qWait(round % 5);
    if (round % 3 == 0) {
      g_pDlgMain->OnClose();
      ASSERT_TRUE(ShowEmbedded(nvr->Port()));
    }
    ASSERT_EQ(HL_HideConfigByVemo(), 1);
    EXPECT_EQ(g_pDlgMain, nullptr);
  }
  nvr->Command("mode normal");
  ASSERT_TRUE(ShowEmbedded(nvr->Port()));
  EXPECT_TRUE(WaitFor([&] { return Sys().GetRateList()->topLevelItemCount() == 16; }));
}

TEST_F(MainWindow, EveryShowTakesTheAddressGivenThen) {
  FakeNvrProcess other;
  ASSERT_TRUE(other.Ready());
  ShowLoaded();
  ASSERT_TRUE(ShowEmbedded(other.Port()));
  EXPECT_EQ(other.Take("GET"), "GET 0") << "the second NVR is asked";
  EXPECT_EQ(g_pDlgMain->GetLink()->Port(), other.Port());
  EXPECT_EQ(g_pDlgMain->GetPort(), other.Port());
  EXPECT_EQ(g_nNvrPort, other.Port());
}

TEST_F(MainWindow, AHostThatDestroysItsWidgetFirstLeavesNothingBehind) {
  auto* parent = new QWidget(&host);
  const std::string address = "127.0.0.1";
  ASSERT_EQ(
      HL_ShowConfigByVemo(user, const_cast<char*>(address.c_str()), static_cast<unsigned short>(nvr->Port()), parent),
      1);
  delete parent;  // with Harlen's window in it
  EXPECT_EQ(g_pDlgMain, nullptr);
  EXPECT_EQ(HL_HideConfigByVemo(), 1);
  EXPECT_EQ(HL_Release(), 1);
}

// An NVR whose replies nest 60,000 elements deep (inside the link's frame
// limit): each text is refused before it is parsed, with a trace line, nothing
// is loaded from it, and the window reads the same NVR once it answers as it should.
TEST_F(MainWindow, RepliesNestedTooDeepAreRefusedAndTheWindowGoesOn) {
  TraceCapture trace;
  ASSERT_EQ(nvr->Command("mode nested 60000"), "OK");
  ASSERT_TRUE(ShowEmbedded(nvr->Port()));
  EXPECT_EQ(nvr->Take("GET"), "GET 0");
  ASSERT_TRUE(WaitFor([&] { return trace.Contains("XML from the NVR refused: nested deeper than"); }));
  EXPECT_EQ(g_UserCfg.count, 0u) << "nothing is loaded from a refused text";

  ASSERT_EQ(nvr->Command("mode normal"), "OK");
  ASSERT_EQ(HL_HideConfigByVemo(), 1);
  ShowLoaded();
}

// A configuration file to import nested 100,000 elements deep is refused as
// one that does not load.
TEST_F(MainWindow, ImportRefusesAFileNestedTooDeep) {
  TraceCapture trace;
  ShowLoaded();
  {
    std::ofstream out(folder.File("deep.xml"));
    out << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<nvr>";
    for (int i = 0; i < 100000; ++i) out << "<a>";
  }
  nvr->Command("clear");
  answerer.AnswerFile(QString::fromStdString(folder.File("deep.xml")));
  Click(CDlgSysManageConfig::IDC_BTN_IMPORT);
  EXPECT_EQ(answerer.Messages(), QStringList{QStringLiteral("加载配置文件失败!")});
  EXPECT_TRUE(trace.Contains("XML from a configuration file to import refused: nested deeper than"));
  EXPECT_EQ(nvr->Count("SET"), 0);
}
