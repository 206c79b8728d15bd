// The forwarding server's settings page on a live relay server: started,
// stopped and given new limits from its buttons, restored from its file after
// start-up, and screenshots of it in the system settings window.
#include "relay/forward/forward_dlg.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>

#include "common/full_disk.h"
#include "common/held_port.h"
#include "common/own_network.h"
#include "common/temp_folder.h"
#include "common/wait_for.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/user_info.h"
#include "core/stores/user_settings.h"
#include "pelk/pelk.h"
#include "pelk/pelk_client.h"
#include "pelk/pelk_engine.h"
#include "pelk/pelk_testing.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "platform/windows/window_text.h"
#include "platform/windows/wnd.h"
#include "relay/serving/relay_user_check.h"
#include "settings/local/sys_setting_dlg.h"

namespace {

constexpr char kDigest[] = "E10ADC3949BA59ABBE56E057F20F883E";  // the relay peer's default password

// The relay library's message window of this client: it answers the user
// checks of the peers that log in to the forwarding server.
class RelayWindow : public QWidget, public CWnd {
 public:
  RelayWindow() : CWnd(this) {}
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_RELAY_CHECK_USER)
      return CheckRelayUser(reinterpret_cast<const char*>(wParam),
                            reinterpret_cast<const PelkPasswordVerifier*>(lParam));
    if (msg == WM_RELAY_GET_DEVICE_LIST) Pelk_RspDeviceList(0, static_cast<DWORD>(lParam), nullptr, 0);
    return 0;
  }
};

// A relay peer (tests/peers/pelk_peer.py) that logs in and stays.
class Peer {
 public:
  explicit Peer(int port) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start("/usr/bin/python3", {VEMO_TEST_PEERS_DIR "/pelk_peer.py", QString::number(port), "login"});
    process_.waitForStarted(10000);
  }
  ~Peer() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  // The login's status line ("STATUS 0" accepted), running the event loop
  // meanwhile (it answers the user check); "" when none came.
  std::string Status() {
    std::string status;
    WaitFor([&] {
      while (process_.canReadLine()) {
        const std::string line = process_.readLine().trimmed().toStdString();
        if (line.rfind("STATUS", 0) == 0) status = line;
      }
      return !status.empty();
    });
    return status;
  }

 private:
  QProcess process_;
};

bool Listens(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

class ForwardDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programFolder_ = paths::ProgramFolder();
    templates_ = dlgtemplate::Folder();
    strings_ = stringtable::Folder();
    std::filesystem::create_directories(folder_.File("Config"));
    paths::SetProgramFolder(folder_.Path());
    dlgtemplate::SetFolder(templates_);
    stringtable::SetFolder(strings_);
    ASSERT_TRUE(LoadLanguageLibrary("LangEn.dll"));
    std::snprintf(g_szCurUser, sizeof g_szCurUser, "admin");
    std::snprintf(g_szCurPassword, sizeof g_szCurPassword, "%s", kDigest);
    g_nLoginType = 0;
    Pelk_SetMsgWnd(window_.GetSafeHwnd());
    PelkTestReset();
  }
  void TearDown() override {
    Pelk_StopTS();
    Pelk_SetMsgWnd(nullptr);
    page_.reset();
    FreeLanguageLibrary();
    paths::SetProgramFolder("");
    dlgtemplate::SetFolder("");
    stringtable::SetFolder("");
  }

  CForwardDlg& Open() {
    page_ = std::make_unique<CForwardDlg>();
    EXPECT_TRUE(page_->Create(CForwardDlg::IDD));
    page_->KillTimer(CForwardDlg::TIMER_RESTORE);  // the tests run the restore themselves
    page_->show();
    return *page_;
  }
  template <class T>
  T* Item(int id) {
    return qobject_cast<T*>(page_->GetDlgItem(id));
  }
  void Type(int id, const QString& text) {
    QLineEdit* edit = Item<QLineEdit>(id);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  std::string Message() {
    CResMsgDlg* box = page_->MessageBox();
    if (box == nullptr || !box->isVisible()) return "";
    const std::string text = GetWindowTextW(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT)).toStdString();
    box->hide();
    return text;
  }
  std::string File() {
    std::string text;
    fileapi::ReadWhole(folder_.File("Config/ForwardInfo.xml"), text);
    return text;
  }
  void WriteFile(const std::string& text) {
    fileapi::WriteWhole(folder_.File("Config/ForwardInfo.xml"), text.data(), text.size());
  }

  TempFolder folder_;
  std::string programFolder_, templates_, strings_;
  RelayWindow window_;
  std::unique_ptr<CForwardDlg> page_;
};

}  // namespace

TEST_F(ForwardDlgTest, TheFieldsStartAtTheirDefaultsAndTakeNoMoreThanTheirLength) {
  CForwardDlg& page = Open();
  EXPECT_EQ(Item<QLineEdit>(CForwardDlg::IDC_PORT)->text(), "8899");
  EXPECT_EQ(Item<QLineEdit>(CForwardDlg::IDC_USER_COUNT)->text(), "10");
  EXPECT_EQ(Item<QLineEdit>(CForwardDlg::IDC_CHANNEL_COUNT)->text(), "100");
  EXPECT_FALSE(Item<QCheckBox>(CForwardDlg::IDC_ENABLE)->isChecked());
  ASSERT_GT(Item<QComboBox>(CForwardDlg::IDC_IP)->count(), 0);
  EXPECT_EQ(Item<QComboBox>(CForwardDlg::IDC_IP)->currentIndex(), 0);
  EXPECT_EQ(page.Server().Values().m_strIPAddr, Item<QComboBox>(CForwardDlg::IDC_IP)->itemText(0).toStdString());
  EXPECT_EQ(GetWindowTextW(page.GetDlgItem(CForwardDlg::IDC_SWITCH_LABEL)), "Run The Video Switch Server");
  EXPECT_EQ(GetWindowTextW(page.GetDlgItem(CForwardDlg::IDC_MODIFY)), "Modify");
  // Six digits cannot be typed into the port, four not into the counts.
  Type(CForwardDlg::IDC_PORT, "123456");
  EXPECT_EQ(Item<QLineEdit>(CForwardDlg::IDC_PORT)->text(), "12345");
  QWidget* modify = page.GetDlgItem(CForwardDlg::IDC_MODIFY);
  EXPECT_FALSE(modify->isEnabled());
  // The same number in other digits does not enable "Modify"; another number does.
  Item<QLineEdit>(CForwardDlg::IDC_USER_COUNT)->setText("010");
  EXPECT_FALSE(modify->isEnabled());
  Item<QLineEdit>(CForwardDlg::IDC_CHANNEL_COUNT)->setText("100");
  EXPECT_FALSE(modify->isEnabled());
  Item<QLineEdit>(CForwardDlg::IDC_USER_COUNT)->setText("7");
  EXPECT_TRUE(modify->isEnabled());
  EXPECT_EQ(page.Server().Values().m_strUserCount, "7");
  // Enter and Escape leave the page as it is.
  QTest::keyClick(&page, Qt::Key_Return);
  QTest::keyClick(&page, Qt::Key_Escape);
  EXPECT_TRUE(page.isVisible());
  EXPECT_EQ(PelkTestCounts().startTS, 0);
}

TEST_F(ForwardDlgTest, TheSwitchStartsAndStopsALiveServerAndModifyChangesItsLimits) {
  WriteFile(kForwardInfoEmpty);
  CForwardDlg& page = Open();
  const HeldPort held;  // the server's: nobody else listens there
  const int port = held.Port();
  Item<QComboBox>(CForwardDlg::IDC_IP)->setCurrentText("127.0.0.1");
  Type(CForwardDlg::IDC_PORT, QString::number(port));
  Type(CForwardDlg::IDC_USER_COUNT, "4");
  Type(CForwardDlg::IDC_CHANNEL_COUNT, "16");
  QPushButton* ok = Item<QPushButton>(CForwardDlg::IDC_OK);
  QPushButton* modify = Item<QPushButton>(CForwardDlg::IDC_MODIFY);
  ok->click();  // the switch is off: nothing runs
  EXPECT_FALSE(Listens(port));
  EXPECT_EQ(Message(), "");
  Item<QCheckBox>(CForwardDlg::IDC_ENABLE)->setChecked(true);
  ok->click();
  EXPECT_EQ(page.Server().Values().m_bRunning, 1);
  EXPECT_EQ(Message(), "Forward Service Runed");
  EXPECT_TRUE(Listens(port));
  EXPECT_NE(File().find("Running=\"1\""), std::string::npos);
  EXPECT_NE(File().find("Port=\"" + std::to_string(port) + "\""), std::string::npos);
  EXPECT_NE(File().find("UserCount=\"4\""), std::string::npos);
  ok->click();  // running already: nothing changes
  EXPECT_EQ(PelkTestCounts().startTS, 1);
  EXPECT_EQ(Message(), "");

  // One user only from now on: a second peer is turned away.
  Type(CForwardDlg::IDC_USER_COUNT, "1");
  ASSERT_TRUE(modify->isEnabled());
  modify->click();
  EXPECT_EQ(Message(), "Modify Successfull");
  EXPECT_FALSE(modify->isEnabled());
  EXPECT_NE(File().find("UserCount=\"1\""), std::string::npos);
  Peer first(port);
  EXPECT_EQ(first.Status(), "STATUS 0");
  Peer second(port);
  EXPECT_EQ(second.Status(), "STATUS 2");

  Item<QCheckBox>(CForwardDlg::IDC_ENABLE)->setChecked(false);
  ok->click();
  EXPECT_EQ(Message(), "Forward Service Stoped");
  EXPECT_EQ(page.Server().Values().m_bRunning, 0);
  EXPECT_FALSE(Listens(port));
  EXPECT_NE(File().find("Running=\"0\""), std::string::npos);
  // A stopped server takes no limits.
  Type(CForwardDlg::IDC_USER_COUNT, "3");
  modify->click();
  EXPECT_EQ(Message(), "Modify Failed");
}

// On a full disk a start, a Modify and a stop are said not saved (the server
// runs, takes the limits, stops all the same) and the file stays as it was;
// the next OK or Modify with room writes what the server then does, or the
// page's end when none comes.
TEST_F(ForwardDlgTest, SavesOnAFullDiskSaySoAndTheNextOneWrites) {
  WriteFile(kForwardInfoEmpty);
  Open();
  const HeldPort held;
  Item<QComboBox>(CForwardDlg::IDC_IP)->setCurrentText("127.0.0.1");
  Type(CForwardDlg::IDC_PORT, QString::number(held.Port()));
  QPushButton* ok = Item<QPushButton>(CForwardDlg::IDC_OK);
  QPushButton* modify = Item<QPushButton>(CForwardDlg::IDC_MODIFY);
  const std::string notSaved =
      "Not saved: the file Config/ForwardInfo.xml cannot be written (is the disk full?). The change is kept and "
      "written with the next save.";
  auto start = [&] { Item<QCheckBox>(CForwardDlg::IDC_ENABLE)->setChecked(true), ok->click(); };
  auto stop = [&] { Item<QCheckBox>(CForwardDlg::IDC_ENABLE)->setChecked(false), ok->click(); };
  const struct {
    const char* step;
    bool full;
    std::function<void()> act;
    std::string message;
    std::string fileHolds;  // "" for the file as before the step
    bool modifyEnabled;
  } steps[] = {
      // The first start makes the server's identity, which a full disk would refuse.
      {"first start", false, start, "Forward Service Runed", "Running=\"1\"", false},
      {"stop", true, stop, notSaved, "", false},
      {"OK again", false, [&] { ok->click(); }, "Forward Service Stoped", "Running=\"0\"", false},
      {"start", true, start, notSaved, "", false},
      {"OK again", false, [&] { ok->click(); }, "Forward Service Runed", "Running=\"1\"", false},
      {"modify", true, [&] { Type(CForwardDlg::IDC_USER_COUNT, "2"), modify->click(); }, notSaved, "", true},
      {"modify again", false, [&] { modify->click(); }, "Modify Successfull", "UserCount=\"2\"", false},
      {"last stop", false, stop, "Forward Service Stoped", "Running=\"0\"", false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    const std::string before = File();
    {
      std::unique_ptr<FullDisk> full = s.full ? std::make_unique<FullDisk>() : nullptr;
      s.act();
      EXPECT_EQ(Message(), s.message);
      if (s.fileHolds.empty()) {
        EXPECT_EQ(File(), before);
      }
    }
    if (!s.fileHolds.empty()) {
      EXPECT_NE(File().find(s.fileHolds), std::string::npos);
    }
    EXPECT_EQ(modify->isEnabled(), s.modifyEnabled);
  }
  EXPECT_FALSE(Listens(held.Port()));
  EXPECT_EQ(PelkTestCounts().startTS, 2);

  // Settings not saved when the page goes are written then.
  {
    FullDisk full;
    start();
    EXPECT_EQ(Message(), notSaved);
  }
  EXPECT_NE(File().find("Running=\"0\""), std::string::npos);
  page_.reset();
  EXPECT_NE(File().find("Running=\"1\""), std::string::npos);
}

TEST_F(ForwardDlgTest, ARefusedStartClearsTheSwitchWithoutAMessage) {
  WriteFile(kForwardInfoEmpty);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);  // the port is taken
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  Open();
  Item<QComboBox>(CForwardDlg::IDC_IP)->setCurrentText("127.0.0.1");
  Type(CForwardDlg::IDC_PORT, QString::number(ntohs(address.sin_port)));
  Item<QCheckBox>(CForwardDlg::IDC_ENABLE)->setChecked(true);
  Item<QPushButton>(CForwardDlg::IDC_OK)->click();
  ::close(fd);
  EXPECT_FALSE(Item<QCheckBox>(CForwardDlg::IDC_ENABLE)->isChecked());
  EXPECT_EQ(page_->Server().Values().m_bRunning, 0);
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(File(), kForwardInfoEmpty);  // nothing saved
}

TEST_F(ForwardDlgTest, TheSavedServerRunsAgainAfterStartUpOnlyOnAnAddressOfThisMachine) {
  const HeldPort held;  // the server's: nobody else listens there
  const int port = held.Port();
  auto saved = [&](const char* ip, int running) {
    return std::string("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Forwarded>\n<Forward IPAddr=\"") + ip +
           "\" Port=\"" + std::to_string(port) + "\" ChannelCount=\"8\" UserCount=\"3\" Running=\"" +
           std::to_string(running) + "\" />\n</Forwarded>";
  };
  WriteFile(saved("192.0.2.99", 1));  // no address of this machine
  CForwardDlg& page = Open();
  page.OnTimer(CForwardDlg::TIMER_RESTORE);
  EXPECT_EQ(page.Server().Values().m_bRunning, 0);
  EXPECT_FALSE(Listens(port));
  // The saved limits are shown; the address stays one of this machine's.
  EXPECT_EQ(Item<QLineEdit>(CForwardDlg::IDC_PORT)->text(), QString::number(port));
  EXPECT_EQ(Item<QComboBox>(CForwardDlg::IDC_IP)->currentIndex(), 0);
  EXPECT_EQ(page.Server().Values().m_strIPAddr, Item<QComboBox>(CForwardDlg::IDC_IP)->itemText(0).toStdString());

  WriteFile(saved("127.0", 0));  // found by its beginning; it did not run
  Open().OnTimer(CForwardDlg::TIMER_RESTORE);
  EXPECT_EQ(Item<QComboBox>(CForwardDlg::IDC_IP)->currentText(), "127.0.0.1");
  EXPECT_EQ(Item<QLineEdit>(CForwardDlg::IDC_PORT)->text(), QString::number(port));
  EXPECT_EQ(Item<QLineEdit>(CForwardDlg::IDC_CHANNEL_COUNT)->text(), "8");
  EXPECT_FALSE(Listens(port));

  WriteFile(saved("127.0.0.1", 1));
  Open().OnTimer(CForwardDlg::TIMER_RESTORE);
  EXPECT_EQ(page_->Server().Values().m_bRunning, 1);
  EXPECT_TRUE(Item<QCheckBox>(CForwardDlg::IDC_ENABLE)->isChecked());
  EXPECT_TRUE(Listens(port));
  EXPECT_FALSE(Item<QPushButton>(CForwardDlg::IDC_MODIFY)->isEnabled());

  std::filesystem::remove(folder_.File("Config/ForwardInfo.xml"));  // a missing file is made empty
  Open().OnTimer(CForwardDlg::TIMER_RESTORE);
  EXPECT_EQ(File().size(), kForwardInfoBlockSize);
}

// The page lists the addresses of the machine's adapters, not only what its
// host name resolves to (here the loopback address alone): a server saved on
// an adapter's address runs there again after start-up, and a peer logs in to
// it through that address. The adapter is one of a network of the test's own.
TEST_F(ForwardDlgTest, TheServerRunsOnAnAdaptersAddressAndAPeerLogsInThroughIt) {
  if (!InOwnNetwork()) return;
  const std::string address = ownnet::kAddress;
  const std::vector<std::string> listed = LocalAddresses();
  ASSERT_NE(std::find(listed.begin(), listed.end(), address), listed.end());
  ASSERT_NE(std::find(listed.begin(), listed.end(), "127.0.0.1"), listed.end()) << "the loopback address stays";

  const HeldPort held;
  const int port = held.Port();
  WriteFile("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Forwarded>\n<Forward IPAddr=\"" + address + "\" Port=\"" +
            std::to_string(port) + "\" ChannelCount=\"8\" UserCount=\"3\" Running=\"1\" />\n</Forwarded>");
  CForwardDlg& page = Open();
  page.OnTimer(CForwardDlg::TIMER_RESTORE);
  EXPECT_EQ(Item<QComboBox>(CForwardDlg::IDC_IP)->currentText().toStdString(), address);
  ASSERT_EQ(page.Server().Values().m_bRunning, 1) << "the saved address is one of this machine's";

  // A peer of its own reaches the server at the adapter's address (the login's
  // user check is answered by this thread's event loop meanwhile).
  TempFolder peerFolder;
  pelk::EngineOptions options;
  options.configFolder = peerFolder.Path();
  pelk::Engine peer(options);
  auto login =
      std::async(std::launch::async, [&] { return peer.client().Login(address.c_str(), port, "admin", kDigest); });
  ASSERT_TRUE(WaitFor([&] { return login.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
  const LONG handle = login.get();
  EXPECT_NE(handle, 0) << "logged in through " << address;
  if (handle != 0) peer.client().LogOut(handle);
}

// The listing's rule: the host name's answers first, in their order, then the
// adapters' addresses; each once.
TEST(ForwardAddresses, TheHostNamesAnswersComeFirstThenTheAdaptersEachOnce) {
  EXPECT_EQ(MergeLocalAddresses({"127.0.0.1"}, {"127.0.0.1", "192.0.2.2", "198.18.0.1"}),
            (std::vector<std::string>{"127.0.0.1", "192.0.2.2", "198.18.0.1"}));
  EXPECT_EQ(MergeLocalAddresses({"10.0.0.5", "127.0.1.1"}, {"127.0.0.1", "10.0.0.5"}),
            (std::vector<std::string>{"10.0.0.5", "127.0.1.1", "127.0.0.1"}));
  EXPECT_EQ(MergeLocalAddresses({}, {"127.0.0.1", "", "10.1.1.1"}),
            (std::vector<std::string>{"127.0.0.1", "10.1.1.1"}));
  EXPECT_TRUE(MergeLocalAddresses({}, {}).empty());
}

// The page opens with what the file holds, before the server runs again,
// and with its defaults for what it lacks: the empty document of an earlier
// start (no settings), or a setting left out.
TEST_F(ForwardDlgTest, ThePageOpensFilledFromTheFileOrItsDefaults) {
  struct Case {
    const char* file;
    const char* port;
    const char* channels;
    const char* users;
  };
  const Case cases[] = {
      {kForwardInfoEmpty, "8899", "100", "10"},
      {"<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Forwarded>\n<Forward IPAddr=\"127.0.0.1\" Port=\"9000\" "
       "ChannelCount=\"16\" UserCount=\"4\" Running=\"0\" />\n</Forwarded>",
       "9000", "16", "4"},
      {"<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Forwarded>\n<Forward IPAddr=\"127.0.0.1\" Port=\"9001\" "
       "Running=\"1\" />\n</Forwarded>",
       "9001", "100", "10"},
  };
  for (const Case& c : cases) {
    WriteFile(c.file);
    Open();
    EXPECT_EQ(Item<QLineEdit>(CForwardDlg::IDC_PORT)->text(), c.port) << c.file;
    EXPECT_EQ(Item<QLineEdit>(CForwardDlg::IDC_CHANNEL_COUNT)->text(), c.channels) << c.file;
    EXPECT_EQ(Item<QLineEdit>(CForwardDlg::IDC_USER_COUNT)->text(), c.users) << c.file;
    EXPECT_FALSE(Item<QCheckBox>(CForwardDlg::IDC_ENABLE)->isChecked()) << c.file;  // nothing runs before the timer
  }
  EXPECT_EQ(Item<QComboBox>(CForwardDlg::IDC_IP)->currentText(), "127.0.0.1");
  EXPECT_EQ(PelkTestCounts().startTS, 0);
}

// The page as its tab of the system settings window, in Chinese and English,
// saved under the build folder's "screenshots" for a person to look at.
TEST_F(ForwardDlgTest, Screenshots) {
  const QString folder = QString::fromStdString(programFolder_) + "screenshots/";
  QDir().mkpath(folder);
  for (const char* language : {"LangSC.dll", "LangEn.dll"}) {
    ASSERT_TRUE(LoadLanguageLibrary(language));
    CSysSettingDlg settings([] { return nullptr; });
    ASSERT_TRUE(settings.Create(CSysSettingDlg::IDD));
    CForwardDlg* page = settings.ForwardPage();
    ASSERT_NE(page, nullptr);
    page->KillTimer(CForwardDlg::TIMER_RESTORE);
    auto* tabs = settings.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    const int index = tabs->indexOf(page);
    ASSERT_GE(index, 0) << "the forwarding tab follows a local login";
    tabs->setCurrentIndex(index);
    qobject_cast<QCheckBox*>(page->GetDlgItem(CForwardDlg::IDC_ENABLE))->setChecked(true);
    settings.show();
    QCoreApplication::processEvents();
    const QString name = std::strcmp(language, "LangSC.dll") == 0 ? "forward_page_sc.png" : "forward_page_en.png";
    ASSERT_TRUE(settings.grab().save(folder + name));
  }
}
