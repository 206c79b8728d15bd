// The web configuration page in the embedded browser: the bridge's rules in a
// test page that keeps to it, and the program's own configuration page
// against the fake device (its version asked and shown, its clock set and its
// restart sent, its replies reaching the page), with bad page messages and
// device texts that hold markup.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "common/file_bytes.h"
#include "common/wait_for.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/text/fixed_text.h"
#include "fake_device_process.h"
#include "gimbro/gimbro.h"
#include "live/streams/gimbro_events.h"
#include "settings/hosts/setting_long_dlg.h"
#include "settings/settings_test_env.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPageMs = 60000;

class WebConfigPageTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The program's pages, and the test page beside them.
    const fs::path web = fs::path(folder_.Path()) / "Resources" / "web";
    fs::create_directories(web);
    for (const auto& entry : fs::directory_iterator(VEMO_TEST_SOURCE_DIR "/../resources/web"))
      fs::create_symlink(entry.path(), web / entry.path().filename());
    fs::create_symlink(VEMO_TEST_SOURCE_DIR "/settings/hosts/pages/bridge_page.html", web / "bridge_page.html");
    ctrl_ = std::make_unique<CGimbroCtrl>();
    ctrl_->Advise(&events_);
  }
  void TearDown() override {
    delete page_;
    ctrl_->Unadvise(&events_);
    ctrl_->Release();
    device_.reset();
    SettingsTest::TearDown();
  }

  void CreatePage() {
    parent_.resize(900, 700);
    page_ = new CSettingLongDlg(&parent_);
    ASSERT_TRUE(page_->Create(CSettingLongDlg::IDD, &parent_));
    page_->setGeometry(0, 0, 900, 700);
    parent_.show();
    page_->show();
    page_->SetGimbroCtrl(ctrl_.get());
    events_.SetWebConfigPage(page_->GetSafeHwnd());
  }
  // Opens a page of Resources/web and waits until its bridge answers.
  void Open(const char* name) {
    bool loaded = false;
    auto connection = QObject::connect(page_->View(), &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    page_->View()->load(QUrl::fromLocalFile(QString::fromStdString(folder_.Path()) + "Resources/web/" + name));
    ASSERT_TRUE(WaitFor([&] { return loaded; }, kPageMs));
    QObject::disconnect(connection);
  }
  // Runs a script in the page and returns its value.
  QVariant Eval(const QString& script) {
    std::optional<QVariant> value;
    page_->View()->page()->runJavaScript(script, [&](const QVariant& v) { value = v; });
    WaitFor([&] { return value.has_value(); }, kPageMs);
    return value.value_or(QVariant());
  }
  // A JavaScript string literal of a text.
  static QString Js(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
  }
  // Sends a page message from the test page and returns what the page read.
  QString Send(const QString& devId, const QString& type, const QString& code, const QString& status,
               const QString& body) {
    Eval(QStringLiteral("send(%1,%2,%3,%4,%5)").arg(Js(devId), Js(type), Js(code), Js(status), Js(body)));
    QString result;
    WaitFor(
        [&] {
          const QVariant v = Eval("result");
          return !v.isNull() && (result = v.toString(), true);
        },
        kPageMs);
    return result;
  }
  // Starts the fake device and registers it as a logged-in record.
  DevInfo& AddDevice(const char* name, const char* password = "secret") {
    device_ = std::make_unique<FakeDeviceProcess>(0, QStringList{"--password", password});
    EXPECT_TRUE(device_->Ready());
    DevInfo& dev = g_lstDevInfo.emplace_back();
    CopyFixedText(dev.DevId, name);
    CopyFixedText(dev.DevName, name);
    CopyFixedText(dev.IPAddr, "127.0.0.1");
    CopyFixedText(dev.LoginName, "admin");
    CopyFixedText(dev.LoginPsw, password);
    dev.DevType = 1;
    dev.VideoPort = 8554;
    dev.nOnline = 1;
    dev.pGimbroCtrl = ctrl_.get();
    dev.pGimbroEvents = &events_;
    dev.GimbroId = ctrl_->AddDevice("127.0.0.1", device_->Port(), "admin", password);
    EXPECT_TRUE(WaitFor([&] { return device_->Command("count LOGIN admin ok") == "OK 1"; }, kPageMs));
    return dev;
  }
  // The next AUX record of `code` the device received ("" when none came);
  // the page's events go on meanwhile.
  std::string Received(const std::string& prefix, int limitMs = 20000) {
    std::string record;
    WaitFor([&] { return !(record = device_->Take(prefix, 0.02)).empty(); }, limitMs);
    return record;
  }
  static std::string BodyOf(const std::string& record) {
    return QByteArray::fromHex(QByteArray::fromStdString(record.substr(record.rfind(' ') + 1))).toStdString();
  }

  std::unique_ptr<CGimbroCtrl> ctrl_;
  CGimbroEvents events_;
  std::unique_ptr<FakeDeviceProcess> device_;
  QWidget parent_;
  CSettingLongDlg* page_ = nullptr;
};

TEST_F(WebConfigPageTest, TheHostAnswersItsQuestionAndStopStreamItselfAndInvitesEveryRecordOfAnId) {
  g_nLanguage = 1;  // English
  const DevInfo& dev = AddDevice("gate");
  DevInfo twin = dev;  // a second record of the same device (another stream)
  CopyFixedText(twin.DevName, "gate-2");
  g_lstDevInfo.push_back(twin);
  CreatePage();
  Open("bridge_page.html");
  const QString id = QString::number(dev.GimbroId);

  EXPECT_EQ(Send("0", "GET_CONFIG", "0", "0", "LanguageIsEnglish"), "1");
  g_nLanguage = 0;
  EXPECT_EQ(Send("0", "GET_CONFIG", "0", "0", "LanguageIsEnglish"), "0");
  EXPECT_EQ(Send("0", "GET_CONFIG", "0", "0", "SomethingElse"), "");
  EXPECT_EQ(Send(id, "STOP_STREAM", "5", "0", ""), "0");
  EXPECT_EQ(device_->Command("count AUX"), "OK 0");  // nothing went to the device

  Eval(QStringLiteral("invite(%1, 'sub')").arg(Js(id)));
  ASSERT_TRUE(WaitFor([&] { return Eval("result").toString() == "0" && Eval("invites.length").toInt() == 2; }));
  const QString expected = QStringLiteral("127.0.0.1\r\n8554\r\nadmin\r\nsecret\r\nsub");
  EXPECT_EQ(Eval("invites[0][0]").toString(), "81");
  EXPECT_EQ(Eval("invites[0][1]").toString(), expected);
  EXPECT_EQ(Eval("invites[1][1]").toString(), expected);
  Eval("invite('4711', 'main')");  // no such device: no event, still "0"
  EXPECT_TRUE(WaitFor([&] { return Eval("result").toString() == "0"; }));
  EXPECT_EQ(Eval("invites.length").toInt(), 2);
}

TEST_F(WebConfigPageTest, BadPageMessagesAreRefusedAndAnUnknownDeviceGetsTheControlsFailure) {
  const DevInfo& dev = AddDevice("gate");
  CreatePage();
  Open("bridge_page.html");
  const QString id = QString::number(dev.GimbroId);
  EXPECT_EQ(Send("abc", "SYSTEM_CONTROL_MESSAGE", "1012", "0", ""), "-1");
  EXPECT_EQ(Send(id, "SYSTEM_CONTROL_MESSAGE", "10x", "0", ""), "-1");
  EXPECT_EQ(Send(id, "SYSTEM_CONTROL_MESSAGE", "99999999999", "0", ""), "-1");
  EXPECT_EQ(Send(id, "SYSTEM_CONTROL_MESSAGE", "1012", "0", QString(70000, 'x')), "-1");
  EXPECT_EQ(device_->Command("count AUX"), "OK 0");
  // A device id that names no logged-in device still goes to the control,
  // whose failure the page reads.
  const QString unknown = Send("4711", "SYSTEM_CONTROL_MESSAGE", "1012", "0", "");
  EXPECT_NE(unknown, "0");
  EXPECT_NE(unknown, "untouched");
  EXPECT_EQ(unknown.toInt(), ctrl_->WriteAUXStringEx(4711, "SYSTEM_CONTROL_MESSAGE", 1012, 0, ""));
  // A good one goes, with status 0 whatever the page's status says.
  EXPECT_EQ(Send(id, "SYSTEM_CONTROL_MESSAGE", "1012", "7", ""), "0");
  EXPECT_NE(Received("AUX 1012 0 "), "");
}

TEST_F(WebConfigPageTest, TheConfigurationPageShowsTheDeviceAndSendsItsClockAndRestart) {
  g_nLanguage = 1;
  std::string logPath = folder_.File("clientlog.txt");
  std::replace(logPath.begin(), logPath.end(), '/', '\\');
  ASSERT_EQ(OpenLogFile(logPath.c_str()), 0);
  // A name and a version with markup are shown as the texts they are.
  DevInfo& dev = AddDevice("<img src=x onerror=alert(1)>", "s3cret-pw");
  device_->Command("auxtext 1012 <RESPONSE_PARAM FileSystemVersion=\"&lt;b&gt;FS-9&lt;/b&gt;\" />");
  CreatePage();
  ASSERT_TRUE(WaitFor([&] { return Eval("document.title").toString() == "Device web configuration"; }, kPageMs));
  page_->ChangeCmdObj(&dev);
  EXPECT_EQ(page_->ShownGimbroId(), dev.GimbroId);

  // The version question reaches the device and its reply the page.
  EXPECT_NE(Received("AUX 1012 0 "), "");
  EXPECT_TRUE(WaitFor(
      [&] { return Eval("document.getElementById('version').textContent").toString() == "<b>FS-9</b>"; }, kPageMs));
  EXPECT_EQ(Eval("document.querySelectorAll('#version b, img').length").toInt(), 0);
  EXPECT_TRUE(
      WaitFor([&] { return Eval("document.getElementById('address').textContent").toString() == "127.0.0.1"; }));
  EXPECT_EQ(Eval("document.getElementById('loginName').textContent").toString(), "admin");
  EXPECT_FALSE(Eval("document.body.textContent").toString().contains("s3cret-pw"));  // never shown

  Eval("document.getElementById('setClock').click()");
  const std::string clock = BodyOf(Received("AUX 1005 0 "));
  EXPECT_TRUE(clock.starts_with("<REQUEST_PARAM  Time=\"")) << clock;
  EXPECT_NE(clock.find("\"  TimeZone=\""), std::string::npos) << clock;
  Eval("document.getElementById('restart').click(); document.getElementById('confirmRestart').click();");
  EXPECT_NE(Received("AUX 1007 0 "), "");

  // Another device's reply does not reach the page; a reply of this one does.
  events_.AUXResponse(dev.GimbroId + 1000, 1012, "<RESPONSE_PARAM FileSystemVersion=\"other\" />");
  events_.AUXResponse(dev.GimbroId, (1 << 24) | 1005, "<x>late</x>");
  EXPECT_TRUE(WaitFor([&] {
    return Eval(
               "Array.from(document.querySelectorAll('#replies li')).some(function (li) {"
               " return li.textContent === '1005 / 1: <x>late</x>'; })")
        .toBool();
  }));
  EXPECT_FALSE(Eval("document.getElementById('replies').textContent").toString().contains("other"));

  // The password the page was given is nowhere in the client log.
  CloseLogFile();
  const std::string logged = ReadFile(folder_.File("clientlog.txt"));
  EXPECT_NE(logged.find("CSettingLongDlg::SendPageMessage"), std::string::npos);  // the log was written
  EXPECT_EQ(logged.find("s3cret-pw"), std::string::npos);
}

TEST_F(WebConfigPageTest, AVideoServerGetsAMessageAndLeavesThePageAsItWas) {
  parent_.resize(900, 700);
  page_ = new CSettingLongDlg(&parent_);
  ASSERT_TRUE(page_->Create(CSettingLongDlg::IDD, &parent_));  // never shown: no browser
  EXPECT_EQ(page_->View(), nullptr);
  DevInfo dvs;
  dvs.DevType = 0;
  dvs.GimbroId = 5;
  page_->ChangeCmdObj(&dvs);
  page_->ChangeCmdObj(nullptr);
  EXPECT_EQ(page_->ShownGimbroId(), 0);
  auto* box = page_->findChild<CResMsgDlg*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)->property("text").toString(),
            "DVS device configured by the IPC website");
}

}  // namespace
