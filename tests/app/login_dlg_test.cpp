// The login window: local login, automatic login, the exit password and the
// messages it shows for wrong input.
#include "app/login_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/message_placement.h"
#include "app_test_env.h"
#include "common/label_contrast.h"
#include "common/text_fit.h"
#include "common/wait_for.h"
#include "core/login/login_logic.h"
#include "core/program/process_query.h"
#include "core/program/start_thread.h"
#include "core/program/startup_settings.h"
#include "core/stores/user_info.h"
#include "core/stores/user_info_store.h"
#include "core/stores/user_settings.h"
#include "core/text/fixed_text.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "settings/users/setting_user_info_dlg.h"
#include "ui/controls/draw_text.h"
#include "ui/controls/image_button.h"

namespace {

// The dialog as its openers build it, for a test to look into before it runs.
class TestLoginDlg : public CLoginDlg {
 public:
  using CLoginDlg::Purpose;
  explicit TestLoginDlg(Purpose purpose = Purpose::kLogin) : CLoginDlg(nullptr, purpose) {}
};

class LoginDlgTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    PrepareAccounts("letmein", false);
    ASSERT_EQ(LoadUserInfo(), 0);
  }
  static void Fill(CLoginDlg& dlg, const char* name, const char* password) {
    qobject_cast<QComboBox*>(dlg.GetDlgItem(CLoginDlg::IDC_USER))->setEditText(name);
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(CLoginDlg::IDC_PASSWORD))->setText(password);
  }
  static QString Shown(CLoginDlg& dlg) {
    if (!dlg.MsgDlg()->isVisible()) return {};
    return qobject_cast<QLabel*>(dlg.MsgDlg()->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))->text();
  }
  // What the message box says, read and answered as the user does: a message
  // stands until its OK.
  static QString Answer(CLoginDlg& dlg) {
    const QString said = Shown(dlg);
    if (dlg.MsgDlg()->isVisible()) dlg.MsgDlg()->OnBnClickedOk();
    return said;
  }
};

TEST_F(LoginDlgTest, LocalLoginWrongThenRight) {
  TestLoginDlg dlg;
  ASSERT_TRUE(dlg.Create(CLoginDlg::IDD, nullptr));
  Fill(dlg, "admin", "nope");
  dlg.OnBnClickedLogin();
  EXPECT_EQ(Answer(dlg), "Wrong password!");
  Fill(dlg, "ghost", "nope");
  dlg.OnBnClickedLogin();
  EXPECT_EQ(Answer(dlg), "The username not exist!");
  Fill(dlg, "", "x");
  dlg.OnBnClickedLogin();
  EXPECT_EQ(Answer(dlg), "Please input user name first then login!");
  EXPECT_STREQ(g_szCurUser, "");

  Fill(dlg, "  admin ", " letmein ");  // blanks at both ends do not count
  dlg.OnBnClickedLogin();
  EXPECT_STREQ(g_szCurUser, "admin");
  EXPECT_EQ(std::string(g_szCurPassword), Md5("letmein"));
  for (int right : g_nCurRights) EXPECT_EQ(right, 1);  // admin: all seven
  ASSERT_EQ(g_lstLoginInfo.size(), 1u);
  EXPECT_STREQ(g_lstLoginInfo.front().UserName, "admin");
}

TEST_F(LoginDlgTest, EmptyServerFieldsNameTheMissingOne) {
  TestLoginDlg dlg;
  ASSERT_TRUE(dlg.Create(CLoginDlg::IDD, nullptr));
  qobject_cast<QCheckBox*>(dlg.GetDlgItem(CLoginDlg::IDC_SELECT_SERVER))->setChecked(true);
  dlg.OnBnClickedSelectServer();
  EXPECT_TRUE(dlg.GetDlgItem(CLoginDlg::IDC_SVR_ADDR)->isVisibleTo(&dlg));
  Fill(dlg, "admin", "letmein");
  dlg.OnBnClickedLogin();
  EXPECT_EQ(Answer(dlg), "Please input the server address first then login!");
  qobject_cast<QLineEdit*>(dlg.GetDlgItem(CLoginDlg::IDC_SVR_ADDR))->setText("127.0.0.1");
  dlg.OnBnClickedLogin();
  EXPECT_EQ(Answer(dlg), "Please input the server port first then login!");
  EXPECT_STREQ(g_szCurUser, "");
}

TEST_F(LoginDlgTest, AutomaticLoginWithTheSavedDigest) {
  PrepareAccounts("letmein", true);
  ASSERT_EQ(LoadUserInfo(), 0);
  TestLoginDlg dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);  // logged in during its initialisation, never shown
  EXPECT_STREQ(g_szCurUser, "admin");
  EXPECT_EQ(std::string(g_szCurPassword), Md5("letmein"));
}

TEST_F(LoginDlgTest, ExitPasswordIsAskedAgain) {
  SetCurrentUser("admin", Md5("letmein"), true);
  TestLoginDlg dlg(TestLoginDlg::Purpose::kExit);
  QTimer::singleShot(0, &dlg, [&] {
    Fill(dlg, "admin", "wrong");
    dlg.OnBnClickedLogin();
    EXPECT_EQ(Shown(dlg), "Wrong password!");
    EXPECT_FALSE(dlg.GetDlgItem(CLoginDlg::IDC_USER)->isEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(CLoginDlg::IDC_CLOUD)->isVisible());
    EXPECT_FALSE(dlg.GetDlgItem(CLoginDlg::IDC_SELECT_SERVER)->isVisible());
    Fill(dlg, "admin", "letmein");
    dlg.OnBnClickedLogin();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

// Runs `open` (one of the dialog's openers) and hands the dialog it shows to
// `work` once it runs its loop; the number of times a dialog was shown.
int WithShownDialog(const std::function<void()>& open, const std::function<void(CLoginDlg*)>& work) {
  int shown = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dlg = dynamic_cast<CLoginDlg*>(QApplication::activeModalWidget());
    if (dlg == nullptr || dlg->property("seen").toBool()) return;
    dlg->setProperty("seen", true);
    ++shown;
    work(dlg);
  });
  poll.start(10);
  open();
  return shown;
}

// The unlock asks the logged-in user's own password: automatic login and the
// saved password never apply, the user cannot be changed, another account's
// password does not open it, and a wrong one leaves it asking.
TEST_F(LoginDlgTest, UnlockTakesOnlyTheLoggedInUsersPassword) {
  PrepareAccounts("letmein", true);  // the saved login with its digest, automatic login on
  ASSERT_EQ(LoadUserInfo(), 0);
  UserInfo guard;
  CopyFixedText(guard.UserName, "guard");
  CopyFixedText(guard.Password, Md5("guardpw").c_str());
  CopyFixedText(guard.RoleName, "default");
  g_lstUserInfo.push_back(guard);
  g_bCmdAutoLogin = 1;
  SetCurrentUser("admin", Md5("letmein"), false);
  const std::string savedDigest = Md5("letmein");

  const struct {
    const char* user;
    const char* password;
    const char* message;
  } attempts[] = {
      {"admin", "", "Wrong password!"},
      {"admin", savedDigest.c_str(), "Wrong password!"},  // the saved digest is no password here
      {"admin", "LETMEIN", "Wrong password!"},
      {"guard", "guardpw", "The username not exist!"},  // another account does not unlock
      {"admin", "letmein", ""},
  };
  bool unlocked = false;
  const int shown = WithShownDialog(
      [&] { unlocked = CLoginDlg::AskUnlockPassword(nullptr); },
      [&](CLoginDlg* dlg) {
        auto* user = qobject_cast<QComboBox*>(dlg->GetDlgItem(CLoginDlg::IDC_USER));
        EXPECT_EQ(user->currentText(), "admin");
        EXPECT_FALSE(user->isEnabled());
        EXPECT_EQ(qobject_cast<QLineEdit*>(dlg->GetDlgItem(CLoginDlg::IDC_PASSWORD))->text(), "");
        EXPECT_EQ(
            QString::fromStdWString(static_cast<CImageButton*>(dlg->GetDlgItem(CLoginDlg::IDC_LOGIN))->GetCaptionW()),
            "UnLock");
        for (int hidden : {CLoginDlg::IDC_AUTO_LOGIN, CLoginDlg::IDC_SAVE_PASSWORD, CLoginDlg::IDC_CLOUD,
                           CLoginDlg::IDC_CLOUD_ADDR, CLoginDlg::IDC_SELECT_SERVER}) {
          EXPECT_FALSE(dlg->GetDlgItem(hidden)->isVisible()) << hidden;
        }
        for (const auto& attempt : attempts) {
          SCOPED_TRACE(std::string(attempt.user) + "/" + attempt.password);
          ASSERT_TRUE(dlg->isVisible()) << "closed before the right password";
          Fill(*dlg, attempt.user, attempt.password);
          dlg->OnBnClickedLogin();
          if (*attempt.message != '\0') {
            EXPECT_EQ(Shown(*dlg), attempt.message);
          }
        }
      });
  EXPECT_EQ(shown, 1) << "the unlock was not asked";
  EXPECT_TRUE(unlocked);
  EXPECT_STREQ(g_szCurUser, "admin") << "the logged-in user stays";
  g_bCmdAutoLogin = 0;
}

// Cancel of a password prompt answers "no" and leaves the program as it was,
// its watchdog running; Cancel of the start-up login ends the watchdog too.
TEST_F(LoginDlgTest, CancelOfAPromptKeepsTheWatchdog) {
  const std::string watch = folder_.File(kWatchProgramName);
  std::filesystem::copy_file("/bin/sleep", watch);
  pid_t pid = 0;
  char* const argv[] = {const_cast<char*>(watch.c_str()), const_cast<char*>("60"), nullptr};
  ASSERT_EQ(posix_spawn(&pid, watch.c_str(), nullptr, nullptr, argv, environ), 0);
  ASSERT_TRUE(WaitFor([&] { return IsProcessRunning(WatchProgramPath().c_str()) != FALSE; }));
  SetCurrentUser("admin", Md5("letmein"), false);
  const auto cancel = [](CLoginDlg* dlg) { QTimer::singleShot(0, dlg, [dlg] { dlg->OnBnClickedCancel(); }); };

  bool answer = true;
  EXPECT_EQ(WithShownDialog([&] { answer = CLoginDlg::AskUnlockPassword(nullptr); }, cancel), 1);
  EXPECT_FALSE(answer);
  answer = true;
  EXPECT_EQ(WithShownDialog([&] { answer = CLoginDlg::AskExitPassword(nullptr); }, cancel), 1);
  EXPECT_FALSE(answer);
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the watchdog was ended";

  INT_PTR result = IDOK;
  EXPECT_EQ(WithShownDialog([&] { result = CLoginDlg::Login(); }, cancel), 1);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(::waitpid(pid, nullptr, 0), pid) << "the start-up's Cancel ends the watchdog";
}

// Escape and the window's close button answer a password prompt as its
// Cancel does: the prompt closes and the answer is no. The start-up login
// keeps both from closing it.
TEST_F(LoginDlgTest, EscapeAndTheCloseButtonCancelAPasswordPrompt) {
  SetCurrentUser("admin", Md5("letmein"), false);
  const auto escape = [](CLoginDlg* dlg) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);  // typed in the password box
    QApplication::sendEvent(dlg->GetDlgItem(CLoginDlg::IDC_PASSWORD), &key);
  };
  const auto closeButton = [](CLoginDlg* dlg) { dlg->close(); };
  const struct {
    const char* way;
    std::function<void(CLoginDlg*)> act;
  } ways[] = {{"Escape", escape}, {"the close button", closeButton}};
  const struct {
    const char* prompt;
    std::function<bool()> open;
  } prompts[] = {{"unlock", [] { return CLoginDlg::AskUnlockPassword(nullptr); }},
                 {"exit", [] { return CLoginDlg::AskExitPassword(nullptr); }}};
  for (const auto& prompt : prompts) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(prompt.prompt) + ", " + way.way);
      bool answer = true;
      EXPECT_EQ(WithShownDialog([&] { answer = prompt.open(); },
                                [&](CLoginDlg* dlg) { QTimer::singleShot(0, dlg, [dlg, &way] { way.act(dlg); }); }),
                1);
      EXPECT_FALSE(answer);
    }
  }

  TestLoginDlg login;
  ASSERT_TRUE(login.Create(CLoginDlg::IDD, nullptr));
  login.show();
  for (const auto& way : ways) {
    way.act(&login);
    EXPECT_TRUE(login.isVisible()) << way.way << " closed the start-up login";
  }
}

// The logged-in user's password changed on the users page is the password of
// the unlock and of the exit at once: the new one opens them and the old one
// is refused; the file holds it for the next start. A change of another
// account leaves the logged-in user's password as it was.
TEST_F(LoginDlgTest, AChangedPasswordIsTheOneTheUnlockAndTheExitTakeAtOnce) {
  const struct {
    const char* change;
    const char* loggedIn;  // with the password "letmein" (admin) or "op1pw" (op1)
    const char* modified;  // the account chosen on the users page
    const char* newName;   // typed into its name box
    const char* password;  // typed into both password boxes; null: left showing the stored digest
    const char* user;      // the user the prompts name afterwards
    const char* opens;
    const char* refused;
  } rows[] = {
      {"the administrator's own", "admin", "admin", "admin", "fresh", "admin", "fresh", "letmein"},
      {"another user's own", "op1", "op1", "op1", "fresh", "op1", "fresh", "op1pw"},
      {"another account than the logged-in one", "admin", "op1", "op1", "fresh", "admin", "letmein", "fresh"},
      {"the boxes left as shown", "admin", "admin", "admin", nullptr, "admin", "letmein", "fresh"},
      {"a new name and password", "op1", "op1", "op9", "fresh", "op9", "fresh", "op1pw"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.change);
    std::filesystem::remove(folder_.File("Config/UserInfo.xml"));  // the default accounts again
    PrepareAccounts("letmein", false);
    ASSERT_EQ(LoadUserInfo(), 0);
    UserInfo op1;
    CopyFixedText(op1.UserName, "op1");
    CopyFixedText(op1.Password, Md5("op1pw").c_str());
    CopyFixedText(op1.GroupName, "default");
    CopyFixedText(op1.RoleName, "default");
    g_lstUserInfo.push_back(op1);
    ASSERT_TRUE(SaveUserInfo());
    SetCurrentUser(row.loggedIn, Md5(std::string(row.loggedIn) == "admin" ? "letmein" : "op1pw"), false);

    {
      QWidget parent;
      CSettingUserInfoDlg page(&parent);
      ASSERT_TRUE(page.Create(CSettingUserInfoDlg::IDD, &parent));
      const auto account = std::find_if(g_lstUserInfo.begin(), g_lstUserInfo.end(),
                                        [&](const UserInfo& u) { return std::string(u.UserName) == row.modified; });
      ASSERT_NE(account, g_lstUserInfo.end());
      page.DisplayUserInfo(&*account);
      qobject_cast<QLineEdit*>(page.GetDlgItem(CSettingUserInfoDlg::IDC_USER_NAME))->setText(row.newName);
      if (row.password != nullptr) {
        for (int box : {CSettingUserInfoDlg::IDC_PASSWORD, CSettingUserInfoDlg::IDC_PASSWORD2}) {
          qobject_cast<QLineEdit*>(page.GetDlgItem(box))->setText(row.password);
        }
      }
      page.OnCommand(CSettingUserInfoDlg::IDC_BTN_MODIFY_USER);
      auto* box = page.findChild<CResMsgDlg*>();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(qobject_cast<QLabel*>(box->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))->text(), "Modify user success!");
    }

    for (const bool unlock : {true, false}) {
      SCOPED_TRACE(unlock ? "unlock" : "exit");
      bool answer = false;
      const int shown = WithShownDialog(
          [&] { answer = unlock ? CLoginDlg::AskUnlockPassword(nullptr) : CLoginDlg::AskExitPassword(nullptr); },
          [&](CLoginDlg* dlg) {
            EXPECT_EQ(qobject_cast<QComboBox*>(dlg->GetDlgItem(CLoginDlg::IDC_USER))->currentText(), row.user);
            Fill(*dlg, row.user, row.refused);
            dlg->OnBnClickedLogin();
            EXPECT_EQ(Shown(*dlg), "Wrong password!");
            ASSERT_TRUE(dlg->isVisible()) << "the old password opened it";
            Fill(*dlg, row.user, row.opens);
            dlg->OnBnClickedLogin();
            if (dlg->isVisible()) dlg->OnBnClickedCancel();  // still asking: the answer is no
          });
      EXPECT_EQ(shown, 1);
      EXPECT_TRUE(answer) << "the password of now does not open it";
    }

    g_lstUserInfo.clear();  // the next start reads the file
    ASSERT_EQ(LoadUserInfo(), 0);
    EXPECT_EQ(CheckLocalLogin(row.user, Md5(row.opens)), kMsgLoginOk);
    EXPECT_EQ(CheckLocalLogin(row.user, Md5(row.refused)), kMsgWrongPassword);
  }
}

// The administrator's password changed since his login was remembered (with
// automatic login): the start-up login says that the remembered password no
// longer holds, forgets it (in the file too) and asks for the password; a
// wrong password typed by hand is only refused.
TEST_F(LoginDlgTest, ARememberedPasswordThatNoLongerMatchesIsForgottenAndAskedFor) {
  PrepareAccounts("letmein", true);
  ASSERT_EQ(LoadUserInfo(), 0);
  CopyFixedText(g_lstUserInfo.front().Password, Md5("fresh").c_str());  // as the users page changes it
  ASSERT_TRUE(SaveUserInfo());
  const auto passwordBox = [](CLoginDlg& dlg) {
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(CLoginDlg::IDC_PASSWORD));
  };
  const auto checked = [](CLoginDlg& dlg, int id) { return qobject_cast<QCheckBox*>(dlg.GetDlgItem(id))->isChecked(); };

  TestLoginDlg dlg;
  ASSERT_TRUE(dlg.Create(CLoginDlg::IDD, nullptr));  // the automatic login runs at once
  EXPECT_EQ(Answer(dlg),
            "The saved password of this user is no longer valid and has been forgotten: please enter the password.");
  EXPECT_EQ(passwordBox(dlg)->text(), "");
  EXPECT_FALSE(checked(dlg, CLoginDlg::IDC_SAVE_PASSWORD));
  EXPECT_FALSE(checked(dlg, CLoginDlg::IDC_AUTO_LOGIN));
  EXPECT_STREQ(g_szCurUser, "");
  g_lstLoginInfo.clear();  // the next start reads the file: the login is there, its password is not
  ASSERT_EQ(LoadUserInfo(), 0);
  ASSERT_EQ(g_lstLoginInfo.size(), 1u);
  EXPECT_STREQ(g_lstLoginInfo.front().UserName, "admin");
  EXPECT_STREQ(g_lstLoginInfo.front().Password, "");
  EXPECT_EQ(g_lstLoginInfo.front().SaveFlg, 0);

  Fill(dlg, "admin", "letmein");  // typed: only refused
  dlg.OnBnClickedLogin();
  EXPECT_EQ(Answer(dlg), "Wrong password!");
  Fill(dlg, "admin", "fresh");
  dlg.OnBnClickedLogin();
  EXPECT_STREQ(g_szCurUser, "admin");
}

TEST_F(LoginDlgTest, CancelEndsWithCancel) {
  TestLoginDlg dlg;
  QTimer::singleShot(0, &dlg, [&] { dlg.OnBnClickedCancel(); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A message opens beside the dialog, never over its fields.
TEST_F(LoginDlgTest, MessagesLeaveTheFieldsInView) {
  TestLoginDlg dlg;
  ASSERT_TRUE(dlg.Create(CLoginDlg::IDD, nullptr));
  dlg.show();
  Fill(dlg, "admin", "nope");
  dlg.OnBnClickedLogin();
  ASSERT_EQ(Shown(dlg), "Wrong password!");
  EXPECT_FALSE(dlg.MsgDlg()->frameGeometry().intersects(dlg.frameGeometry()))
      << "box " << dlg.MsgDlg()->frameGeometry().y() << ", dialog " << dlg.frameGeometry().y();
  EXPECT_TRUE(dlg.screen()->availableGeometry().contains(dlg.MsgDlg()->frameGeometry()));
}

TEST(MessagePlacement, BesideTheWindowOnTheScreen) {
  const QRect screen(0, 0, 1000, 800);
  const QSize box(300, 100);
  const struct {
    QRect window;
    QPoint corner;
  } cases[] = {
      {QRect(300, 250, 400, 300), QPoint(350, 558)},  // below, centred
      {QRect(300, 600, 400, 150), QPoint(350, 492)},  // no room below: above
      {QRect(0, 100, 500, 650), QPoint(508, 375)},    // tall window: right of it
      {QRect(500, 100, 500, 650), QPoint(192, 375)},  // at the right edge: left of it
      {QRect(-100, 600, 300, 150), QPoint(0, 492)},   // centred above, kept on the screen
      {QRect(0, 0, 950, 780), QPoint(700, 700)},      // fills the screen: the far corner
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceBesideWindow(box, c.window, screen), c.corner) << c.window.x() << "," << c.window.y();
  }
}

// The login window in each language: its own background picture, every text
// inside its control and readable on what it stands on, and screenshots (login and lock mode) for a person to
// look at under the build folder's "screenshots".
TEST_F(LoginDlgTest, EachLanguageHasItsBackgroundAndItsTextsFit) {
  const struct {
    const char* library;
    int code;
    const char* suffix;
  } languages[] = {{"LangSC.dll", 0, "sc"}, {"LangEn.dll", 1, "en"}};
  const QString folder = QCoreApplication::applicationDirPath() + "/screenshots/";  // the build's program folder
  QDir().mkpath(folder);
  const QFont font = QApplication::font();
  QApplication::setFont(DialogFont());  // as the program sets it
  for (const auto& language : languages) {
    SCOPED_TRACE(language.suffix);
    ASSERT_TRUE(LoadLanguageLibrary(language.library));
    g_nLanguage = language.code;
    for (auto purpose : {TestLoginDlg::Purpose::kLogin, TestLoginDlg::Purpose::kExit, TestLoginDlg::Purpose::kUnlock}) {
      const bool lock = purpose != TestLoginDlg::Purpose::kLogin;
      const char* shotName = purpose == TestLoginDlg::Purpose::kExit     ? "login_lock_"
                             : purpose == TestLoginDlg::Purpose::kUnlock ? "login_unlock_"
                                                                         : "login_";
      TestLoginDlg dlg(purpose);
      ASSERT_TRUE(dlg.Create(CLoginDlg::IDD, nullptr));
      dlg.show();
      EXPECT_EQ(Describe(TextsThatDoNotFit(&dlg)), "");
      EXPECT_EQ(Describe(LabelsHardToRead(&dlg)), "");
      const QImage shot = dlg.grab().toImage();
      EXPECT_LT(shot.pixelColor(dlg.width() - 20, 10).lightness(), 100) << "the dark band of the background";
      ASSERT_TRUE(shot.save(folder + shotName + language.suffix + ".png"));
      if (lock) continue;
      Fill(dlg, "admin", "nope");
      dlg.OnBnClickedLogin();
      // The dialog and its message box where they stand on the screen.
      const QRect frame = dlg.frameGeometry(), box = dlg.MsgDlg()->frameGeometry();
      const QRect all = frame.united(box);
      QImage both(all.size(), QImage::Format_RGB32);
      both.fill(Qt::darkGray);
      QPainter painter(&both);
      painter.drawImage(frame.topLeft() - all.topLeft(), shot);
      painter.drawImage(box.topLeft() - all.topLeft(), dlg.MsgDlg()->grab().toImage());
      painter.end();
      ASSERT_TRUE(both.save(folder + "login_message_" + language.suffix + ".png"));
    }
  }
  g_nLanguage = 0;
  QApplication::setFont(font);
}

}  // namespace
