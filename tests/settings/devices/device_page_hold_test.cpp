// The device page while the device list could not be read: a list that
// cannot be read at all is never written over, and Add says so; a damaged
// list put aside lets a change write a new one, but only once the operator
// has answered the question that says what the other stores will forget
// (Cancel changes nothing), and the files that name devices are kept aside
// byte for byte before the list is written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <type_traits>

#include "cloud_server_process.h"
#include "core/config_files/config_xml.h"
#include "core/config_files/store_problems.h"
#include "core/devices/device_store_hold.h"
#include "device_page_fixture.h"
#include "fake_device_process.h"
#include "findro_test_support.h"
#include "platform/input_lock/lock_gate.h"
#include "relay/udp/udp_login_testing.h"
#include "ui/report_list/sort_list_ctrl.h"

namespace {

namespace fs = std::filesystem;

// The texts the page shows (the interface language is English here).
const std::string kUnreadList =
    "Nothing was changed: the device list Config/DevInfo.xml could not be read when Vemo started, and it is not "
    "written over.";
const std::string kQuestionStart =
    "The device list Config/DevInfo.xml could not be read when Vemo started; the file as it was is kept as "
    "Config/DevInfo.xml.bad.";

// A record scheme file that names a camera the list does not hold, and a
// damaged device list that held it.
const std::string kHeldScheme =
    "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo>\n    <RecScheme>\n        <SchemeName>Day"
    "</SchemeName>\n        <Dev>\n            <DevName DevId=\"Yard\">Yard</DevName>\n        </Dev>\n"
    "    </RecScheme>\n</RecInfo>\n";
const std::string kDamagedList = "<DevInfo><DevList><Dev><DevName>Yard</DevNam></Dev></DevList></DevInfo>";
// What the message of the change that ended the hold says of the scheme's copy.
const std::string kCopiesSaid =
    "Before the new device list was written, each file that names devices was kept as it was:\n"
    "Config/RecInfo.xml as Config/RecInfo.xml.bad";

class DevicePageHoldTest : public DevicePageTest {
 protected:
  void SetUp() override {
    DevicePageTest::SetUp();
    // The other questions (a group's removal) are answered OK.
    page_->SetConfirm([this](const QString& text) {
      questions_.push_back(text.toStdString());
      return text.startsWith(QString::fromStdString(kQuestionStart)) ? answer_ : true;
    });
  }
  void TearDown() override {
    SetCloudDevicePortForTesting(0);
    ReleaseDeviceStores();
    ClearStoreProblems();
    DevicePageTest::TearDown();
  }
  void WriteHeldScheme() { WriteConfig("RecInfo.xml", kHeldScheme); }
  // A start on a damaged device list: it stays where it is, the lists hold
  // the default (the group "Default") and what `list` adds, the files that
  // name devices are held; the page shows a new device's form.
  void StartWithADamagedList(const std::function<void()>& list = nullptr) {
    for (DevInfo& dev : g_lstDevInfo) {
      if (dev.GimbroId > 0) gimbro_.RemoveDevice(dev.GimbroId);
    }
    ReleaseDeviceStores();
    ClearStoreProblems();
    ClearFormerNames();
    for (const char* copy : {"DevInfo.xml.bad", "DevInfo.xml.bad.2", "RecInfo.xml.bad", "RecInfo.xml.bad.2"}) {
      fs::remove(ConfigFile(copy));
    }
    WriteHeldScheme();
    WriteConfig("DevInfo.xml", kDamagedList);
    ConfigFileProblem problem;
    ASSERT_NE(LoadDevInfo(&problem), 0);
    ASSERT_TRUE(problem.leftInPlace);
    HoldDeviceStores(problem.copy);
    if (list) list();
    HideMessage();
    ClickBox(CSettingDevInfoDlg::IDC_SOURCE_LOCAL);
    page_->ClearDevInfo();
    page_->FillGroupCombo();
  }
  // A device of the list as a cloud login brings it.
  static DevInfo Listed(const char* name, const char* address) {
    DevInfo dev;
    CopyFixedText(dev.DevId, name);
    CopyFixedText(dev.DevName, name);
    CopyFixedText(dev.GroupName, "Default");
    CopyFixedText(dev.IPAddr, address);
    CopyFixedText(dev.LoginName, "admin");
    dev.DevType = 1;
    dev.VideoPort = 554;
    dev.PtzPort = 8091;
    return dev;
  }
  void FillCloud(const QString& address) {
    ClickBox(CSettingDevInfoDlg::IDC_SOURCE_P2P);
    Type(CSettingDevInfoDlg::IDC_ADDRESS, address);
    Type(CSettingDevInfoDlg::IDC_LOGIN_NAME, "viewer");
    Type(CSettingDevInfoDlg::IDC_PASSWORD, "view-pw");
  }
  // How often the question of the unread list was asked.
  int HoldQuestions() const {
    return static_cast<int>(std::count_if(questions_.begin(), questions_.end(),
                                          [](const std::string& q) { return q.rfind(kQuestionStart, 0) == 0; }));
  }
  // What the page and the files hold: the groups, the devices, the list's bytes.
  std::string State() const {
    std::string out = ComboItems(CSettingDevInfoDlg::IDC_GROUP_COMBO) + " | " + Names() + " | ";
    return out + ReadConfig("DevInfo.xml") + " | " + ReadConfig("RecInfo.xml");
  }
};

}  // namespace

TEST_F(DevicePageHoldTest, AnAddWithADeviceListThatCannotBeReadSaysWhyNothingChanged) {
  // A folder in the list's place: nothing read, no group.
  fs::remove(ConfigFile("DevInfo.xml"));
  fs::create_directory(ConfigFile("DevInfo.xml"));
  g_lstDevInfo.clear();
  g_lstDevGroupInfo.clear();
  ASSERT_NE(LoadDevInfo(), 0);
  HoldDeviceStores();
  page_->FillGroupCombo();
  FillCamera("Gate", "10.0.0.5");
  EXPECT_EQ(Add(), kUnreadList) << "not the form's complaint of an empty group";
  Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Yard");
  HideMessage();
  Click(CSettingDevInfoDlg::IDC_BTN_GROUP_ADD);
  EXPECT_EQ(Message(), kUnreadList);
  EXPECT_TRUE(questions_.empty()) << "nothing to ask: the list cannot be written anyway";
  EXPECT_TRUE(g_lstDevInfo.empty());
  EXPECT_TRUE(fs::is_directory(ConfigFile("DevInfo.xml")));
}

// Every change on the page that can write a device list while the list could
// not be read asks first, through the one place every such write passes:
// Cancel changes nothing (no file, no list, no copy), OK makes the change,
// once every file that names devices was kept aside, and says which copies
// were made. A change that wrote its list without the question, or one
// whose question was taken out, fails its row.
TEST_F(DevicePageHoldTest, EveryChangeThatWritesADeviceListAsksFirstAndCancelChangesNothing) {
  CloudServerProcess cloud("ok");
  ASSERT_GT(cloud.Port(), 0);
  SetCloudDevicePortForTesting(cloud.Port());
  LoopbackSearchSettings search;
  FakeOnvifCamera found(0, QStringList{"--host", "127.0.0.60"} + search.DiscoveryArguments());
  ASSERT_TRUE(found.Ready());
  // A device the page can change while the list is unread (one a cloud
  // login brought), the same from the cloud, and a group.
  const auto listCamera = [] { g_lstDevInfo.push_back(Listed("Porch", "10.0.0.7")); };
  const auto listCloudCamera = [] {
    DevInfo dev = Listed("lan", "192.168.5.9");
    dev.nPltDev = 1;
    CopyFixedText(dev.DevDomainName, "lan.127.0.0.1");
    g_lstDevInfo.push_back(dev);
  };
  const auto listGroup = [] { CopyFixedText(g_lstDevGroupInfo.emplace_back().GroupName, "Yard"); };
  using Test = std::remove_reference_t<decltype(*this)>;
  struct Place {
    const char* what;
    std::function<void()> list;              // what the list holds besides the default group
    std::function<std::string(Test&)> make;  // the change; the message it ends with
    std::string done;                        // the message of the change made
  } places[] = {
      {"a camera added", nullptr,
       [](Test& t) {
         t.FillCamera("Gate", "10.0.0.5");
         return t.Add();
       },
       "Add device success!"},
      {"a video server's five channels added", nullptr,
       [](Test& t) {
         t.Choose(CSettingDevInfoDlg::IDC_DEV_TYPE, CSettingDevInfoDlg::kTypeDvs);
         t.FillCamera("Lobby", "10.0.0.6");
         return t.Add();
       },
       "Add device success!"},
      {"a camera changed", listCamera,
       [](Test& t) {
         t.Show("Porch");
         t.FillCamera("Porch 2", "10.0.0.8");
         return t.ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY);
       },
       "Modify device information success!"},
      {"a camera removed", listCamera,
       [](Test& t) {
         t.Show("Porch");
         return t.ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
       },
       "Remove device success!"},
      {"a group added", nullptr,
       [](Test& t) {
         t.Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Hall");
         return t.ClickAndWait(CSettingDevInfoDlg::IDC_BTN_GROUP_ADD);
       },
       "Add device group success!"},
      {"a group renamed", listGroup,
       [](Test& t) {
         t.page_->DisplayGroupInfo(&g_lstDevGroupInfo.back());
         t.Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Hall");
         return t.ClickAndWait(CSettingDevInfoDlg::IDC_BTN_GROUP_MODIFY);
       },
       "Modify device group success!"},
      {"a group removed", listGroup,
       [](Test& t) {
         t.Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Yard");
         return t.ClickAndWait(CSettingDevInfoDlg::IDC_BTN_GROUP_DEL);
       },
       "Remove group success!"},
      {"a cloud device added", nullptr,
       [](Test& t) {
         t.FillCloud("lan.127.0.0.1");
         return t.ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_ADD);
       },
       "Add device success!"},
      {"a cloud device asked for again", listCloudCamera,
       [](Test& t) {
         t.FillCloud("lan.127.0.0.1");
         return t.ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_MODIFY);
       },
       "Add device success!"},
      {"a cloud device removed", listCloudCamera,
       [](Test& t) {
         t.FillCloud("lan.127.0.0.1");
         return t.ClickAndWait(CSettingDevInfoDlg::IDC_BTN_DEV_DEL);
       },
       "Remove device success!"},
      {"the found cameras added in a batch", nullptr,
       [](Test& t) {
         t.Click(CSettingDevInfoDlg::IDC_BTN_SEARCH);
         EXPECT_TRUE(WaitFor([&] { return t.page_->FoundList()->GetItemCount() == 1; }, 60000));
         t.page_->OnStopSearch();
         t.ClickBox(CSettingDevInfoDlg::IDC_CHECK_ALL);
         return t.ClickAndWait(CSettingDevInfoDlg::IDC_BTN_BATCH_ADD);
       },
       "Add device success!"},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    for (const bool ok : {false, true}) {
      SCOPED_TRACE(ok ? "OK" : "Cancel");
      ASSERT_NO_FATAL_FAILURE(StartWithADamagedList(place.list));
      const std::string before = State();
      answer_ = ok;
      questions_.clear();
      const std::string said = place.make(*this);
      EXPECT_EQ(HoldQuestions(), 1) << "asked once, before anything was written";
      if (!ok) {
        EXPECT_EQ(said, "") << "Cancel: nothing is said";
        EXPECT_EQ(State(), before) << "nothing changed";
        EXPECT_TRUE(DeviceStoresHeld());
        EXPECT_FALSE(fs::exists(ConfigFile("RecInfo.xml.bad"))) << "nothing kept aside";
        continue;
      }
      EXPECT_EQ(said.rfind(place.done, 0), 0u) << said;
      EXPECT_NE(said.find(kCopiesSaid), std::string::npos) << "the copies made are said:\n" << said;
      EXPECT_FALSE(DeviceStoresHeld());
      EXPECT_EQ(ReadConfig("RecInfo.xml.bad"), kHeldScheme) << "the record schemes as they were";
      EXPECT_NE(ReadConfig("DevInfo.xml"), kDamagedList) << "a list in the unread one's place";
    }
  }
}

// A store that cannot follow the list written in place of the unread one is
// said with the change's outcome, as a step of a delete that failed is.
TEST_F(DevicePageHoldTest, AStoreThatCannotFollowTheNewListIsSaid) {
  ASSERT_NO_FATAL_FAILURE(StartWithADamagedList());
  host_.unfollowed = ConfigFilePath("BroadcastInfo.xml");
  FillCamera("Gate", "10.0.0.5");
  EXPECT_EQ(Add(),
            "Add device success!\nNot saved: the file Config/BroadcastInfo.xml cannot be written (is the disk "
            "full?). The change is kept and written with the next save.\n" +
                kCopiesSaid);
  host_.unfollowed.clear();
  FillCamera("Porch", "10.0.0.6");
  EXPECT_EQ(Add(), "Add device success!") << "said once: the hold ended";
}

// The question is one the program shows by itself (an add's answer may come
// while the console is locked): under the lock it waits for the unlock, and
// is answered then; Cancel changes nothing.
TEST_F(DevicePageHoldTest, TheQuestionWaitsForTheUnlock) {
  WriteHeldScheme();
  HoldDeviceStores(ConfigFilePath("DevInfo.xml") + ".bad");
  CSettingDevInfoDlg page;  // the page's own question, not the fixture's
  ASSERT_TRUE(page.Create(CSettingDevInfoDlg::IDD, &parent_));
  page.show();
  SetWindowTextW(page.GetDlgItem(CSettingDevInfoDlg::IDC_GROUP_NAME), QStringLiteral("Yard"));
  const auto question = []() -> QMessageBox* {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
  };
  const std::string before = State();
  bool shownLocked = true;
  std::string asked;
  lockgate::Shut();
  QTimer::singleShot(500, [&] {
    shownLocked = question() != nullptr;
    lockgate::Open();
  });
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (QMessageBox* box = question()) {
      asked = box->text().toStdString();
      box->button(QMessageBox::Cancel)->click();
    }
  });
  answer.start(50);
  page.OnBnClickedBtnGroupAdd();  // returns once answered
  answer.stop();
  EXPECT_FALSE(shownLocked) << "nothing shows while the console is locked";
  EXPECT_EQ(asked.rfind(kQuestionStart, 0), 0u) << "asked after the unlock: " << asked;
  EXPECT_EQ(State(), before) << "Cancel changed nothing";
  EXPECT_TRUE(DeviceStoresHeld());
}
