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
#include <filesystem>
#include <functional>

#include "core/config_xml.h"
#include "core/device_store_hold.h"
#include "core/store_problems.h"
#include "platform/lock_gate.h"
#include "device_page_fixture.h"

namespace {

namespace fs = std::filesystem;

class DevicePageHoldTest : public DevicePageTest {
 protected:
  void TearDown() override {
    ReleaseDeviceStores();
    ClearStoreProblems();
    DevicePageTest::TearDown();
  }
  // A record scheme file that names a camera the list does not hold.
  void WriteHeldScheme() {
    WriteConfig("RecInfo.xml",
                "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecInfo>\n    <RecScheme>\n        <SchemeName>Day"
                "</SchemeName>\n        <Dev>\n            <DevName DevId=\"Porch\">Porch</DevName>\n        </Dev>\n"
                "    </RecScheme>\n</RecInfo>\n");
  }
  // What the page and the files hold: the groups, the devices, the list's bytes.
  std::string State() const {
    std::string out = ComboItems(CSettingDevInfoDlg::IDC_GROUP_COMBO) + " | " + Names() + " | ";
    return out + ReadConfig("DevInfo.xml") + " | " + ReadConfig("RecInfo.xml");
  }
};

// The texts the page shows (the interface language is English here).
const std::string kUnreadList =
    "Nothing was changed: the device list Config/DevInfo.xml could not be read when Vemo started, and it is not "
    "written over.";
const std::string kQuestionStart =
    "The device list Config/DevInfo.xml could not be read when Vemo started; the file as it was is kept as "
    "Config/DevInfo.xml.bad.";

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

TEST_F(DevicePageHoldTest, TheFirstChangeOfADamagedListAsksAndCancelChangesNothing) {
  WriteHeldScheme();
  WriteConfig("DevInfo.xml.bad", "<DevInfo><DevList><Dev><DevName>Porch</DevNam></Dev></DevList></DevInfo>");
  HoldDeviceStores(ConfigFilePath("DevInfo.xml") + ".bad");
  struct Change {
    const char* what;
    std::function<std::string(DevicePageHoldTest&)> make;  // the message it ends with
    std::string done;
  } changes[] = {
      {"a group added",
       [](DevicePageHoldTest& t) {
         t.Type(CSettingDevInfoDlg::IDC_GROUP_NAME, "Yard");
         t.HideMessage();
         t.Click(CSettingDevInfoDlg::IDC_BTN_GROUP_ADD);
         return t.Message();
       },
       "Add device group success!"},
      {"a camera added",
       [](DevicePageHoldTest& t) {
         t.FillCamera("Gate", "10.0.0.5");
         return t.Add();
       },
       "Add device success!"},
  };
  const std::string before = State();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    questions_.clear();
    answer_ = false;
    EXPECT_EQ(change.make(*this), "") << "Cancel: nothing is said";
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_.front().rfind(kQuestionStart, 0), 0u) << questions_.front();
    EXPECT_NE(questions_.front().find("record schemes, the panes shown last, the patrol plans, the broadcast list, "
                                      "the TV wall and the maps will then forget those devices"),
              std::string::npos);
    EXPECT_EQ(State(), before) << "nothing changed";
    EXPECT_TRUE(DeviceStoresHeld());
    EXPECT_FALSE(fs::exists(ConfigFile("RecInfo.xml.bad"))) << "nothing kept aside";
  }
  // OK: the change is made, once the held files are kept aside.
  questions_.clear();
  answer_ = true;
  const std::string scheme = ReadConfig("RecInfo.xml");
  EXPECT_EQ(changes[1].make(*this), changes[1].done);
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_FALSE(DeviceStoresHeld());
  EXPECT_EQ(Names(), "Gate");
  EXPECT_EQ(ReadConfig("RecInfo.xml.bad"), scheme) << "the record schemes as they were";
  // The next change asks nothing.
  EXPECT_EQ(changes[0].make(*this), changes[0].done);
  EXPECT_EQ(questions_.size(), 1u);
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
