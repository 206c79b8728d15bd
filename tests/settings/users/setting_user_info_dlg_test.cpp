/*
 * Drives the user, group and role page through its edit boxes, combo boxes and button ids, against
 * account lists loaded from a fixture copy of "UserInfo.xml" in the temporary program folder. Each
 * test fills controls, sends OnCommand with a button id, reads the page's message with Message(),
 * then checks the global lists, the calls the fake host recorded and the file on disk. Several
 * tests clear the lists and call LoadUserInfo again, which proves a change reached the file and
 * not only memory. The confirm callback stands in for the page's question box, so a test can count
 * the questions and choose the answer. Message() has to follow each command that shows a message,
 * because it also closes that box.
 */
#include "settings/users/setting_user_info_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "common/full_disk.h"
#include "common/label_contrast.h"
#include "common/text_fit.h"
#include "core/login/login_logic.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/stores/user_info_store.h"
#include "core/text/fixed_text.h"
#include "settings/fake_config_host.h"
#include "settings/settings_test_env.h"

namespace {

class UserPageTest : public SettingsTest {
 protected:
  void SetUp() override {
    // The base SetUp has to run first: it sets the program folder and creates "Config", which
    // InstallFixture writes into and LoadUserInfo reads from.
    SettingsTest::SetUp();
    InstallFixture("user_info.xml", "UserInfo.xml");
    // A return of 0 counts as a good load; it fills the user, group and role lists the page then
    // edits, and the tests expect four users, four groups and three roles.
    ASSERT_EQ(LoadUserInfo(), 0);
    // The host is set before the page is created, so each call the page makes to it lands in
    // host_.calls, which the tests compare by name and order.
    page_.SetHost(&host_);
    // The callback records each question's text and answers with confirmAnswer_, which a test may
    // flip between two presses of the same button.
    page_.SetConfirm([this](const QString& text) {
      confirmTexts_.push_back(text.toStdString());
      return confirmAnswer_;
    });
    // ASSERT stops the test here if the page cannot be built, because the helpers below
    // dereference the result of GetDlgItem without a null check.
    ASSERT_TRUE(page_.Create(CSettingUserInfoDlg::IDD, &parent_));
  }

  // Only for edit box ids: any other control casts to null and the call crashes.
  void Type(int id, const char* text) { qobject_cast<QLineEdit*>(page_.GetDlgItem(id))->setText(text); }
  // The message the page shows, read and answered as the user does (a
  // message stands until its OK); empty when none shows.
  std::string Message() {
    // A hidden box counts as no message, so a box already closed by an earlier call is not read
    // twice.
    auto* box = page_.findChild<CResMsgDlg*>();
    if (box == nullptr || !box->isVisible()) return "";
    const std::string said = qobject_cast<QLabel*>(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))->text().toStdString();
    // Pressing OK closes the box, so the next Message() sees only a newer message.
    box->OnBnClickedOk();
    return said;
  }
  // Names joined by single spaces in list order, used for both the in-memory list and the list
  // reloaded from the file.
  std::string UserNames() const {
    std::string out;
    for (const UserInfo& user : g_lstUserInfo) out += (out.empty() ? "" : " ") + std::string(user.UserName);
    return out;
  }

  // Declared before page_, so page_ is destroyed first, while its parent widget still exists.
  QWidget parent_;
  FakeConfigHost host_;
  CSettingUserInfoDlg page_;
  std::vector<std::string> confirmTexts_;
  // Questions are answered yes unless a test sets this to false.
  bool confirmAnswer_ = true;
};

}  // namespace

TEST_F(UserPageTest, RefusesToRemoveTheAdministratorAndTheDefaultGroupAndRole) {
  const std::string fileBefore = ReadConfig("UserInfo.xml");
  const struct {
    int edit, button;
    const char* message;
  } cases[] = {
      {CSettingUserInfoDlg::IDC_USER_NAME, CSettingUserInfoDlg::IDC_BTN_DEL_USER, "Not allow to remove administrator!"},
      {CSettingUserInfoDlg::IDC_GROUP_NAME, CSettingUserInfoDlg::IDC_BTN_DEL_GROUP,
       "Not allowed to delete default group."},
      {CSettingUserInfoDlg::IDC_ROLE_NAME, CSettingUserInfoDlg::IDC_BTN_DEL_ROLE, "Not allowed to delete default role"},
  };
  for (const auto& c : cases) {
    // The user box gets "admin", the group and role boxes get "default"; each case fills one box
    // and presses the button that goes with it.
    Type(c.edit, c.edit == CSettingUserInfoDlg::IDC_USER_NAME ? "admin" : "default");
    page_.OnCommand(c.button);
    EXPECT_EQ(Message(), c.message);
  }
  EXPECT_TRUE(confirmTexts_.empty());  // refused before any question
  // The counts are still the fixture's, and the empty host call list shows no tree was refreshed.
  EXPECT_EQ(g_lstUserInfo.size(), 4u);
  EXPECT_EQ(g_lstGroupInfo.size(), 4u);
  EXPECT_EQ(g_lstRoleInfo.size(), 3u);
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_EQ(ReadConfig("UserInfo.xml"), fileBefore);
}

TEST_F(UserPageTest, RemovingAUserRefreshesTheUserTreeAndSavesTheFile) {
  Type(CSettingUserInfoDlg::IDC_USER_NAME, "op1");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_DEL_USER);
  EXPECT_EQ(Message(), "Remove user success!");
  EXPECT_EQ(UserNames(), "admin op2 guest");
  EXPECT_EQ(host_.calls, std::vector<std::string>{"RefreshUserList"});
  // After a removal the user name box is emptied.
  EXPECT_EQ(page_.GetDlgItem(CSettingUserInfoDlg::IDC_USER_NAME)->property("text").toString(), "");

  g_lstUserInfo.clear();  // the saved file holds the change
  // Reloading from the file shows the removal was saved, not only made in memory.
  ASSERT_EQ(LoadUserInfo(), 0);
  EXPECT_EQ(UserNames(), "admin op2 guest");
}

TEST_F(UserPageTest, RemovingAGroupAsksFirstAndTakesItsUsers) {
  Type(CSettingUserInfoDlg::IDC_GROUP_NAME, "duty");
  // The first press is answered no: one question is asked, and the lists and host stay untouched.
  confirmAnswer_ = false;
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_DEL_GROUP);
  EXPECT_EQ(confirmTexts_.size(), 1u);
  EXPECT_EQ(UserNames(), "admin op1 op2 guest");  // cancelled: nothing changed
  EXPECT_TRUE(host_.calls.empty());

  confirmAnswer_ = true;
  // The second press is answered yes; both users of "duty" go with the group.
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_DEL_GROUP);
  EXPECT_EQ(Message(), "Remove user group success!");
  EXPECT_EQ(UserNames(), "admin guest");
  EXPECT_EQ(host_.calls, std::vector<std::string>{"RefreshUserList"});
  // The group combo of the user form no longer offers the removed group.
  auto* groups = qobject_cast<QComboBox*>(page_.GetDlgItem(CSettingUserInfoDlg::IDC_USER_GROUP));
  EXPECT_EQ(groups->findText("duty"), -1);
  g_lstUserInfo.clear();
  g_lstGroupInfo.clear();
  ASSERT_EQ(LoadUserInfo(), 0);
  EXPECT_EQ(UserNames(), "admin guest");
  // Four groups in the fixture, less "duty", leaves three after the reload.
  EXPECT_EQ(g_lstGroupInfo.size(), 3u);
}

// Removing "viewer" also takes guest, whose group "visitors" had that role, and the host is asked
// to refresh the user tree before the role tree.
TEST_F(UserPageTest, RemovingARoleRefreshesBothTrees) {
  Type(CSettingUserInfoDlg::IDC_ROLE_NAME, "viewer");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_DEL_ROLE);
  EXPECT_EQ(Message(), "Remove role success!");
  EXPECT_EQ(UserNames(), "admin op1 op2");
  EXPECT_EQ(g_lstRoleInfo.size(), 2u);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"RefreshUserList", "RefreshRoleList"}));
}

TEST_F(UserPageTest, ShowsTheChosenUserGroupAndRole) {
  // The first user in the list is the administrator.
  const UserInfo& admin = g_lstUserInfo.front();
  page_.DisplayUserInfo(&admin);
  QWidget* name = page_.GetDlgItem(CSettingUserInfoDlg::IDC_USER_NAME);
  EXPECT_EQ(name->property("text").toString(), "admin");
  EXPECT_FALSE(name->isEnabled());  // the administrator keeps its name and group
  EXPECT_FALSE(page_.GetDlgItem(CSettingUserInfoDlg::IDC_USER_GROUP)->isEnabled());
  page_.DisplayUserInfo(&*std::next(g_lstUserInfo.begin()));
  EXPECT_EQ(name->property("text").toString(), "op1");
  EXPECT_TRUE(name->isEnabled());
  EXPECT_EQ(qobject_cast<QComboBox*>(page_.GetDlgItem(CSettingUserInfoDlg::IDC_USER_GROUP))->currentText(), "duty");

  page_.DisplayGroupInfo(&*std::next(g_lstGroupInfo.begin(), 2));  // "night", role "operator"
  EXPECT_EQ(page_.GetDlgItem(CSettingUserInfoDlg::IDC_GROUP_NAME)->property("text").toString(), "night");
  EXPECT_EQ(qobject_cast<QComboBox*>(page_.GetDlgItem(CSettingUserInfoDlg::IDC_GROUP_ROLE))->currentText(), "operator");
  // Showing a group empties the user name box.
  EXPECT_EQ(name->property("text").toString(), "");

  page_.DisplayRoleInfo(&*std::next(g_lstRoleInfo.begin()));  // "operator": play, alarm, advanced
  EXPECT_EQ(page_.GetDlgItem(CSettingUserInfoDlg::IDC_ROLE_NAME)->property("text").toString(), "operator");
  const struct {
    int id;
    bool checked;
  } rights[] = {{CSettingUserInfoDlg::IDC_RIGHT_PLAY, true},    {CSettingUserInfoDlg::IDC_RIGHT_RECORD, false},
                {CSettingUserInfoDlg::IDC_RIGHT_ALARM, true},   {CSettingUserInfoDlg::IDC_RIGHT_PTZ, false},
                {CSettingUserInfoDlg::IDC_RIGHT_CONFIG, false}, {CSettingUserInfoDlg::IDC_RIGHT_ADVANCED, true}};
  for (const auto& r : rights)
    EXPECT_EQ(qobject_cast<QCheckBox*>(page_.GetDlgItem(r.id))->isChecked(), r.checked) << r.id;
  // A null role clears the role form.
  page_.DisplayRoleInfo(nullptr);
  EXPECT_EQ(page_.GetDlgItem(CSettingUserInfoDlg::IDC_ROLE_NAME)->property("text").toString(), "");
}

namespace {

// findText gives -1 for a text not in the list, and setCurrentIndex(-1) leaves the combo with no
// selection rather than failing.
void Pick(CSettingUserInfoDlg& page, int id, const char* text) {
  auto* combo = qobject_cast<QComboBox*>(page.GetDlgItem(id));
  combo->setCurrentIndex(combo->findText(text));
}

}  // namespace

// A user added on the page logs in at once with its role's rights, before
// and after a restart: "UserInfo.xml" holds the password's digest.
TEST_F(UserPageTest, AddedUserLogsInAtOnceAndAfterARestart) {
  // The blanks around the name, and the two passwords whose blanks differ, are accepted: the page
  // trims them before comparing, as the success message and the later login with "clerk" and
  // "se#cret" show.
  Type(CSettingUserInfoDlg::IDC_USER_NAME, " clerk ");
  Pick(page_, CSettingUserInfoDlg::IDC_USER_GROUP, "visitors");
  Type(CSettingUserInfoDlg::IDC_PASSWORD, "se#cret ");
  Type(CSettingUserInfoDlg::IDC_PASSWORD2, " se#cret");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_ADD_USER);
  EXPECT_EQ(Message(), "Add user success!");
  EXPECT_EQ(host_.calls, std::vector<std::string>{"RefreshUserList"});
  // The digest of the trimmed name and password, as a login would send it.
  const std::string digest = AttemptDigest("clerk", "se#cret", false);
  // The first pass checks the lists the page changed; the second clears them and reloads from the
  // file.
  for (bool restarted : {false, true}) {
    if (restarted) {
      g_lstUserInfo.clear();
      // Roles are cleared too, so the rights come from the reloaded role records.
      g_lstRoleInfo.clear();
      ASSERT_EQ(LoadUserInfo(), 0);
    }
    // A result of 0 is an accepted login, and g_nCurRights then holds the rights read below.
    EXPECT_EQ(CheckLocalLogin("clerk", digest), 0) << restarted;
    // viewer: play only; the seventh right (TV wall and e-map) stays with "admin".
    EXPECT_EQ(std::vector<int>(std::begin(g_nCurRights), std::end(g_nCurRights)),
              (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  }
  // The file holds the digest and never the typed password.
  EXPECT_NE(ReadConfig("UserInfo.xml").find("<Password>" + digest + "</Password>"), std::string::npos);
  EXPECT_EQ(ReadConfig("UserInfo.xml").find("se#cret"), std::string::npos);
  // The administrator's digest held in the fixture; its login sets the seventh slot to 1, where
  // the viewer's was 0.
  ASSERT_EQ(CheckLocalLogin("admin", "7C1E9A04B3D25F86E0A47B19C3D8F265"), 0);
  EXPECT_EQ(g_nCurRights[6], 1);
}

// Every change is written at once and read back after a restart; the page's
// copy follows each change, so a second change of the same record works.
TEST_F(UserPageTest, ChangesAreSavedAtOnceAndASecondModifyWorks) {
  page_.DisplayGroupInfo(&*std::next(g_lstGroupInfo.begin()));  // "duty"
  Type(CSettingUserInfoDlg::IDC_GROUP_NAME, "day");
  Pick(page_, CSettingUserInfoDlg::IDC_GROUP_ROLE, "viewer");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_GROUP);
  EXPECT_EQ(Message(), "Modify user group success!");
  // No new display of the group: this second change works only because the page's copy of the
  // record now carries the name "day".
  Type(CSettingUserInfoDlg::IDC_GROUP_NAME, "dusk");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_GROUP);
  EXPECT_EQ(Message(), "Modify user group success!");

  page_.DisplayRoleInfo(&*std::next(g_lstRoleInfo.begin()));  // "operator"
  Type(CSettingUserInfoDlg::IDC_ROLE_NAME, "staff");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_ROLE);
  EXPECT_EQ(Message(), "Modify role success!");
  // Only a check box changes before the second press; the reload below shows Record as 1.
  qobject_cast<QCheckBox*>(page_.GetDlgItem(CSettingUserInfoDlg::IDC_RIGHT_RECORD))->setChecked(true);
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_ROLE);
  EXPECT_EQ(Message(), "Modify role success!");

  page_.DisplayUserInfo(&*std::next(g_lstUserInfo.begin()));  // op1, now in "dusk"
  Type(CSettingUserInfoDlg::IDC_USER_NAME, "op9");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_USER);
  EXPECT_EQ(Message(), "Modify user success!");
  // The second change of the same user, now named op9, sets a new password that the login at the
  // end accepts.
  Type(CSettingUserInfoDlg::IDC_PASSWORD, "fresh");
  Type(CSettingUserInfoDlg::IDC_PASSWORD2, "fresh");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_USER);
  EXPECT_EQ(Message(), "Modify user success!");

  g_lstUserInfo.clear();
  g_lstGroupInfo.clear();
  g_lstRoleInfo.clear();
  ASSERT_EQ(LoadUserInfo(), 0);
  // op9 keeps op1's place in the list.
  EXPECT_EQ(UserNames(), "admin op9 op2 guest");
  EXPECT_STREQ(std::next(g_lstUserInfo.begin())->GroupName, "dusk");
  // op1's group "dusk" took role "viewer" at the first group change, and its user record followed.
  EXPECT_STREQ(std::next(g_lstUserInfo.begin())->RoleName, "viewer");
  // "night" had role "operator", so the rename to "staff" reached it too.
  EXPECT_STREQ(std::next(g_lstGroupInfo.begin(), 2)->RoleName, "staff");  // "night"
  EXPECT_EQ(std::next(g_lstRoleInfo.begin())->Record, 1);
  EXPECT_EQ(CheckLocalLogin("op9", AttemptDigest("op9", "fresh", false)), 0);
}

// "Default" and "AdminRole" chosen in the trees cannot be changed or removed
// from there; "default" cannot be changed at all.
TEST_F(UserPageTest, FixedNamesDisableOrRefuseChanges) {
  // Records made only to be shown, not in the lists; "Default" differs from the fixture's
  // "default" by letter case.
  GroupInfo capital;
  CopyFixedText(capital.GroupName, "Default");
  CopyFixedText(capital.RoleName, "viewer");
  RoleInfo adminRole;
  CopyFixedText(adminRole.RoleName, "AdminRole");
  page_.DisplayGroupInfo(&capital);
  page_.DisplayRoleInfo(&adminRole);
  for (int id : {CSettingUserInfoDlg::IDC_BTN_MODIFY_GROUP, CSettingUserInfoDlg::IDC_BTN_DEL_GROUP,
                 CSettingUserInfoDlg::IDC_BTN_MODIFY_ROLE, CSettingUserInfoDlg::IDC_BTN_DEL_ROLE}) {
    EXPECT_FALSE(page_.GetDlgItem(id)->isEnabled()) << id;
  }
  // The lower-case "default" group and the first role keep their modify buttons enabled, but
  // pressing them is refused below and the file stays as it was.
  page_.DisplayGroupInfo(&g_lstGroupInfo.front());  // "default"
  page_.DisplayRoleInfo(&g_lstRoleInfo.front());
  for (int id : {CSettingUserInfoDlg::IDC_BTN_MODIFY_GROUP, CSettingUserInfoDlg::IDC_BTN_MODIFY_ROLE}) {
    EXPECT_TRUE(page_.GetDlgItem(id)->isEnabled()) << id;
  }
  const std::string before = ReadConfig("UserInfo.xml");
  Type(CSettingUserInfoDlg::IDC_GROUP_NAME, "mine");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_GROUP);
  EXPECT_EQ(Message(), "Not allowed to modify default group.");
  Type(CSettingUserInfoDlg::IDC_ROLE_NAME, "mine");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_ROLE);
  EXPECT_EQ(Message(), "Not allowed to modify default role.");
  EXPECT_EQ(ReadConfig("UserInfo.xml"), before);
}

// Text GBK cannot hold is refused before anything changes; the boxes take no
// more than the record fields hold.
TEST_F(UserPageTest, RefusesTextThatCannotBeStored) {
  const std::string before = ReadConfig("UserInfo.xml");
  const struct {
    int edit, button;
  } cases[] = {
      {CSettingUserInfoDlg::IDC_USER_NAME, CSettingUserInfoDlg::IDC_BTN_ADD_USER},
      {CSettingUserInfoDlg::IDC_PASSWORD, CSettingUserInfoDlg::IDC_BTN_ADD_USER},
      {CSettingUserInfoDlg::IDC_GROUP_NAME, CSettingUserInfoDlg::IDC_BTN_ADD_GROUP},
      {CSettingUserInfoDlg::IDC_ROLE_NAME, CSettingUserInfoDlg::IDC_BTN_ADD_ROLE},
      {CSettingUserInfoDlg::IDC_CAPTION, CSettingUserInfoDlg::IDC_BTN_SAVE_CAPTION},
  };
  for (const auto& c : cases) {
    for (int id :
         {CSettingUserInfoDlg::IDC_USER_NAME, CSettingUserInfoDlg::IDC_PASSWORD, CSettingUserInfoDlg::IDC_PASSWORD2,
          CSettingUserInfoDlg::IDC_GROUP_NAME, CSettingUserInfoDlg::IDC_ROLE_NAME}) {
      // Every box holds "ok" first, so the only text that can be refused is the one case's box;
      // otherwise an empty box could be refused by an earlier check.
      Type(id, "ok");
    }
    // Text ending in a character that GBK cannot encode.
    qobject_cast<QLineEdit*>(page_.GetDlgItem(c.edit))->setText(QString::fromUtf8("x\xF0\x9F\x98\x80"));
    page_.OnCommand(c.button);
    EXPECT_EQ(Message(),
              "The text holds characters that cannot be stored; please use Chinese or English "
              "characters only.")
        << c.edit;
  }
  // No case reached the host or the file.
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_EQ(ReadConfig("UserInfo.xml"), before);
  const struct {
    int id, limit;
  } limits[] = {{CSettingUserInfoDlg::IDC_USER_NAME, 255},
                {CSettingUserInfoDlg::IDC_GROUP_NAME, 255},
                {CSettingUserInfoDlg::IDC_ROLE_NAME, 255},
                {CSettingUserInfoDlg::IDC_PASSWORD, 99},
                {CSettingUserInfoDlg::IDC_PASSWORD2, 99}};
  // The edit boxes cap input at 255 characters for names and 99 for passwords.
  for (const auto& l : limits) {
    EXPECT_EQ(qobject_cast<QLineEdit*>(page_.GetDlgItem(l.id))->maxLength(), l.limit) << l.id;
  }
}

TEST_F(UserPageTest, SavesAnEmptyCaption) {
  Type(CSettingUserInfoDlg::IDC_CAPTION, "");
  // An empty caption is saved, not refused, and is passed to the host.
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_SAVE_CAPTION);
  EXPECT_EQ(Message(), "Save Success!");
  EXPECT_EQ(host_.calls, std::vector<std::string>{"SetDispInfo "});
}

// Every text of the page fits its control and reads against the page, in
// English and in Chinese.
TEST_F(UserPageTest, TextsFitAndReadInBothLanguages) {
  for (const char* library : {"LangEn.dll", "LangSC.dll"}) {
    ASSERT_TRUE(LoadLanguageLibrary(library));
    // The rights in two rows on a narrow page, in one on a wide page.
    for (const QSize size : {QSize(780, 640), QSize(1300, 700)}) {
      // A new page for each language and size, created after the library is loaded, so its texts
      // come from that library.
      CSettingUserInfoDlg page;
      ASSERT_TRUE(page.Create(CSettingUserInfoDlg::IDD, &parent_));
      parent_.resize(size);
      page.setGeometry(QRect(QPoint(0, 0), size));
      // Both are shown, so the layout is computed at the given size before the texts are measured.
      parent_.show();
      page.show();
      EXPECT_TRUE(TextsThatDoNotFit(&page).empty()) << library << Describe(TextsThatDoNotFit(&page));
      EXPECT_TRUE(LabelsHardToRead(&page).empty()) << library << Describe(LabelsHardToRead(&page));
    }
  }
}

// On a full disk, an added user and a saved caption are not reported as
// saved: the page says the file was not written, the old file stays whole,
// and the lists keep the added user, whom the next save writes.
TEST_F(UserPageTest, ASaveOnAFullDiskSaysSoAndTheNextSaveWritesTheChange) {
  const std::string before = ReadConfig("UserInfo.xml");
  const std::string notSaved =
      "Not saved: the file Config/UserInfo.xml cannot be written (is the disk full?). The change is kept and "
      "written with the next save.";
  {
    // Writes fail only while this object lives, which is up to the closing brace of the block.
    FullDisk full;
    Type(CSettingUserInfoDlg::IDC_USER_NAME, "clerk");
    Pick(page_, CSettingUserInfoDlg::IDC_USER_GROUP, "visitors");
    Type(CSettingUserInfoDlg::IDC_PASSWORD, "secret");
    Type(CSettingUserInfoDlg::IDC_PASSWORD2, "secret");
    page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_ADD_USER);
    EXPECT_EQ(Message(), notSaved);
    Type(CSettingUserInfoDlg::IDC_CAPTION, "Night shift");
    page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_SAVE_CAPTION);
    EXPECT_EQ(Message(), notSaved);
    // Both failed saves leave the old file byte for byte.
    EXPECT_EQ(ReadConfig("UserInfo.xml"), before);
  }
  // The added user stays in the list although the file was not written.
  EXPECT_NE(UserNames().find("clerk"), std::string::npos);
  // A caption save with nothing new writes the whole list, which now includes clerk.
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_SAVE_CAPTION);
  EXPECT_EQ(Message(), "Save Success!");
  EXPECT_NE(ReadConfig("UserInfo.xml").find("<UserName>clerk</UserName>"), std::string::npos);
}

// Logged in as "op1" (group "duty", role "operator"): the page never removes
// him, nor his group or role, and says so; a change of his group, of his
// group's role or of his role's rights gives him the new rights at once.
TEST_F(UserPageTest, TheLoggedInUserStaysAndHisRightsFollowHisAccount) {
  // op1 logs in with a digest held in the fixture; SetCurrentUser makes op1 the logged-in user
  // that the page then guards.
  ASSERT_EQ(CheckLocalLogin("op1", "0123456789ABCDEF0123456789ABCDEF"), 0);
  SetCurrentUser("op1", "0123456789ABCDEF0123456789ABCDEF", false);
  const std::string fileBefore = ReadConfig("UserInfo.xml");
  const struct {
    int edit, button;
    const char* name;
  } removals[] = {
      {CSettingUserInfoDlg::IDC_USER_NAME, CSettingUserInfoDlg::IDC_BTN_DEL_USER, "op1"},
      {CSettingUserInfoDlg::IDC_GROUP_NAME, CSettingUserInfoDlg::IDC_BTN_DEL_GROUP, "duty"},
      {CSettingUserInfoDlg::IDC_ROLE_NAME, CSettingUserInfoDlg::IDC_BTN_DEL_ROLE, "operator"},
  };
  // Each removal is refused with the same message, before any question is asked.
  for (const auto& c : removals) {
    Type(c.edit, c.name);
    page_.OnCommand(c.button);
    EXPECT_EQ(Message(), "Not allowed to remove the logged-in user!") << c.name;
  }
  EXPECT_TRUE(confirmTexts_.empty());  // refused before any question
  EXPECT_EQ(ReadConfig("UserInfo.xml"), fileBefore);
  EXPECT_EQ(UserNames(), "admin op1 op2 guest");

  const auto rights = [] { return std::vector<int>(std::begin(g_nCurRights), std::end(g_nCurRights)); };
  ASSERT_EQ(rights(), (std::vector<int>{1, 1, 0, 0, 0, 1, 0}));  // operator: play, alarm, advanced
  // His group's role becomes "viewer".
  page_.DisplayGroupInfo(&*std::next(g_lstGroupInfo.begin()));  // "duty"
  // Only the group's role changes, not its name; the logged-in user's rights follow at once.
  Pick(page_, CSettingUserInfoDlg::IDC_GROUP_ROLE, "viewer");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_GROUP);
  EXPECT_EQ(Message(), "Modify user group success!");
  EXPECT_EQ(rights(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  // The rights of "viewer" change.
  page_.DisplayRoleInfo(&g_lstRoleInfo.back());  // "viewer"
  // The record box maps to the third slot of g_nCurRights while alarm is the second: viewer goes
  // from {1,0,0,...} to {1,0,1,...}.
  qobject_cast<QCheckBox*>(page_.GetDlgItem(CSettingUserInfoDlg::IDC_RIGHT_RECORD))->setChecked(true);
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_ROLE);
  EXPECT_EQ(Message(), "Modify role success!");
  EXPECT_EQ(rights(), (std::vector<int>{1, 0, 1, 0, 0, 0, 0}));
  // He moves into the group "default", whose role gives all but the advanced right.
  page_.DisplayUserInfo(&*std::next(g_lstUserInfo.begin()));  // op1
  // Moving op1 to "default" gives him that group's role and its rights at once.
  Pick(page_, CSettingUserInfoDlg::IDC_USER_GROUP, "default");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_USER);
  EXPECT_EQ(Message(), "Modify user success!");
  EXPECT_EQ(rights(), (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
  // Another user's change leaves his rights alone.
  page_.DisplayUserInfo(&g_lstUserInfo.back());  // guest
  // Moving guest to "night" leaves op1's rights as they were.
  Pick(page_, CSettingUserInfoDlg::IDC_USER_GROUP, "night");
  page_.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_USER);
  EXPECT_EQ(Message(), "Modify user success!");
  EXPECT_EQ(rights(), (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
}
