/*
 * Tests a Windows-style dialog layer built on Qt widgets, driven by templates in a fixture folder.
 * The fixture points the template lookup at that folder before each test. ProbeDialog records what
 * reaches it and can end itself in four ways: in OnInitDialog, from a posted WM_TEST_END, from a
 * timer, or through the base OK/Cancel handling. The tests cover template parsing and control
 * building, and replacing a template control. They also cover how DoModal ends, how it waits
 * behind the input lock, and how child and popup templates place the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/input_lock/input_lock.h"
#include "platform/input_lock/lock_gate.h"
#include "platform/windows/post_message.h"
#include "platform/windows/window_text.h"
#include "tests/platform/event_wait.h"

namespace {

// Template ids looked up in the fixture folder; an id with no template there, such as 4711 below,
// gives an empty dialog.
constexpr UINT kControls = 900;
constexpr UINT kChild = 901;
// A private message number that ProbeDialog turns into EndDialog(wParam), kept clear of the range
// below WM_USER.
constexpr UINT WM_TEST_END = WM_USER + 100;

class DialogTest : public ::testing::Test {
 protected:
  // Set before each test so Create and DoModal find the fixture templates; TearDown empties it
  // again so no later test finds them.
  void SetUp() override { dlgtemplate::SetFolder(VEMO_TEST_SOURCE_DIR "/platform/fixtures/dialogs"); }
  void TearDown() override { dlgtemplate::SetFolder(""); }
};

// A dialog that records what reaches it and can end itself from a message or timer.
class ProbeDialog : public CDialog {
 public:
  explicit ProbeDialog(UINT id = kControls, QWidget* parent = nullptr) : CDialog(id, parent) {}
  // Counts each call; with endInInit set it ends with 77 before the modal loop starts, so DoModal
  // returns without showing the dialog.
  BOOL OnInitDialog() override {
    ++initCount;
    if (endInInit) EndDialog(77);
    return TRUE;
  }
  // WM_TEST_END still falls through to the base handler after ending. WM_CLOSE is counted before
  // ignoreClose is checked, and returning 0 without the base keeps the dialog open.
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TEST_END) EndDialog(static_cast<int>(wParam));
    if (msg == WM_CLOSE) {
      ++closeCount;
      if (ignoreClose) return 0;
    }
    return CDialog::OnMessage(msg, wParam, lParam);
  }
  // The timer is killed first so it cannot fire again; the timer id becomes the result, so
  // SetTimer(31, 5) makes DoModal return 31.
  void OnTimer(UINT_PTR id) override {
    KillTimer(id);
    EndDialog(static_cast<int>(id));
  }
  // Records the id, then keeps the base handling so button commands behave as they would without
  // the probe.
  BOOL OnCommand(int id) override {
    lastCommand = id;
    return CDialog::OnCommand(id);
  }
  int initCount = 0;
  int closeCount = 0;
  int lastCommand = 0;
  bool endInInit = false;
  bool ignoreClose = false;
};

// Gives an empty rectangle for a missing widget so the comparison fails instead of dereferencing
// null.
QRect Geometry(QWidget* w) { return w ? w->geometry() : QRect(); }

}  // namespace

// A failed parse leaves t untouched (id stays 5); only a complete Dialog element with an id is
// taken. A control without an id gets 0.
TEST_F(DialogTest, ParseRejectsWhatIsNotATemplate) {
  DialogTemplate t;
  t.id = 5;
  EXPECT_FALSE(dlgtemplate::Parse("", t));
  EXPECT_FALSE(dlgtemplate::Parse("<Dialog width=\"1\"/>", t));
  EXPECT_FALSE(dlgtemplate::Parse("<Other id=\"3\"/>", t));
  EXPECT_FALSE(dlgtemplate::Parse("<Dialog id=\"3\"><Control", t));
  EXPECT_EQ(t.id, 5u);
  ASSERT_TRUE(dlgtemplate::Parse("<Dialog id=\"3\"><Control class=\"Static\"/></Dialog>", t));
  EXPECT_EQ(t.id, 3u);
  ASSERT_EQ(t.controls.size(), 1u);
  EXPECT_EQ(t.controls[0].id, 0);
}

TEST_F(DialogTest, BuildsControlsWithClassGeometryTextAndState) {
  ProbeDialog dlg;
  ASSERT_TRUE(dlg.Create(kControls));
  EXPECT_TRUE(dlg.HasTemplate());
  EXPECT_EQ(dlg.initCount, 1);
  EXPECT_EQ(dlg.size(), QSize(320, 200));
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("测试 dialog"));
  EXPECT_FALSE(dlg.isVisible());  // no "visible" style

  // GetDlgItem returns a plain QWidget; qobject_cast proves which class the template's control
  // class was built as.
  auto* ok = qobject_cast<QPushButton*>(dlg.GetDlgItem(IDOK));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), QString::fromUtf8("确定"));
  EXPECT_EQ(ok->geometry(), QRect(10, 160, 60, 24));

  auto* label = qobject_cast<QLabel*>(dlg.GetDlgItem(1000));
  ASSERT_NE(label, nullptr);
  // The template's text keeps its double blank and its line break as they are.
  EXPECT_EQ(label->text(), "two  blanks\nline");
  auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(1001));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QString::fromUtf8("用户"));
  auto* password = qobject_cast<QLineEdit*>(dlg.GetDlgItem(1002));
  ASSERT_NE(password, nullptr);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  auto* check = qobject_cast<QCheckBox*>(dlg.GetDlgItem(1003));
  ASSERT_NE(check, nullptr);
  EXPECT_FALSE(check->isEnabled());
  EXPECT_NE(qobject_cast<QComboBox*>(dlg.GetDlgItem(1004)), nullptr);
  auto* tree = qobject_cast<QTreeWidget*>(dlg.GetDlgItem(1005));
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->isHidden());
  // A control class with no widget of its own comes out as a bare QWidget holding the template
  // geometry; an id with no control gives nullptr.
  QWidget* placeholder = dlg.GetDlgItem(1006);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_STREQ(placeholder->metaObject()->className(), "QWidget");
  EXPECT_EQ(Geometry(placeholder), QRect(260, 10, 50, 50));
  EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
}

// ReplaceDlgItem deletes the template widget (the guard goes null) and gives the new widget its
// parent, geometry, text and id, so its click reaches OnCommand as 1007. An id with no template
// control is simply registered.
TEST_F(DialogTest, ReplaceDlgItemTakesOverTheTemplateControl) {
  class MyButton : public QPushButton {};
  ProbeDialog dlg;
  dlg.Create(kControls);
  QWidget* old = dlg.GetDlgItem(1007);
  ASSERT_NE(old, nullptr);
  QPointer<QWidget> oldGuard(old);
  MyButton* mine = dlg.ReplaceDlgItem(1007, new MyButton);
  EXPECT_TRUE(oldGuard.isNull());
  EXPECT_EQ(dlg.GetDlgItem(1007), mine);
  EXPECT_EQ(mine->parentWidget(), &dlg);
  EXPECT_EQ(mine->geometry(), QRect(260, 160, 50, 24));
  EXPECT_EQ(mine->text(), "Run");
  mine->click();
  EXPECT_EQ(dlg.lastCommand, 1007);

  auto* fresh = dlg.ReplaceDlgItem(5555, new QLabel("x"));
  EXPECT_EQ(dlg.GetDlgItem(5555), fresh);
}

// One click runs both the handler given to OnClicked and OnCommand.
TEST_F(DialogTest, ButtonClicksReachOnCommandAndOnClicked) {
  ProbeDialog dlg;
  dlg.Create(kControls);
  int runs = 0;
  dlg.OnClicked(1007, [&] { ++runs; });
  qobject_cast<QPushButton*>(dlg.GetDlgItem(1007))->click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(dlg.lastCommand, 1007);
}

// Posted before DoModal, the message waits in the queue until the modal loop runs, after
// OnInitDialog has run exactly once.
TEST_F(DialogTest, DoModalEndsWithTheCodeOfEndDialogFromAPostedMessage) {
  ProbeDialog dlg;
  PostMessage(dlg.GetSafeHwnd(), WM_TEST_END, 42);
  EXPECT_EQ(dlg.DoModal(), 42);
  EXPECT_EQ(dlg.initCount, 1);
}

TEST_F(DialogTest, DoModalEndsFromATimer) {
  ProbeDialog dlg;
  dlg.SetTimer(31, 5);
  EXPECT_EQ(dlg.DoModal(), 31);
}

TEST_F(DialogTest, DoModalEndedInOnInitDialogReturnsWithoutRunning) {
  ProbeDialog dlg;
  dlg.endInInit = true;
  EXPECT_EQ(dlg.DoModal(), 77);
  EXPECT_FALSE(dlg.isVisible());
}

// Opened while the console is locked, a modal dialog waits with its caller
// for the unlock, then runs and answers it; the lock's own prompt runs at once.
TEST_F(DialogTest, DoModalUnderTheLockRunsAfterTheUnlock) {
  // With the lock engaged, a dialog marked passable runs its modal loop at once instead of waiting
  // for the unlock.
  CInputLock lock;
  lock.Engage();
  ProbeDialog prompt;
  CInputLock::SetPassable(&prompt);
  PostMessage(prompt.GetSafeHwnd(), WM_TEST_END, 5);
  EXPECT_EQ(prompt.DoModal(), 5) << "the lock's own prompt waits";

  ProbeDialog dlg;
  bool shownLocked = false;
  // Stands in for the rest of the program. While dlg waits unshown (one waiting box), it releases
  // the lock; once dlg is visible, it records whether the lock was still on and ends with 42.
  // shownLocked staying false proves the dialog appeared only after the unlock.
  QTimer program;
  QObject::connect(&program, &QTimer::timeout, [&] {
    if (dlg.isVisible()) {
      shownLocked = lock.IsEngaged();
      dlg.EndDialog(42);
    } else if (lock.IsEngaged() && lockgate::WaitingBoxes() == 1) {
      lock.Release();  // the unlock
    }
  });
  program.start(5);
  EXPECT_EQ(dlg.DoModal(), 42);
  EXPECT_FALSE(shownLocked);
  EXPECT_FALSE(lock.IsEngaged());
}

// Escape and a posted WM_CLOSE end with IDCANCEL, Enter with IDOK, like the buttons themselves.
TEST_F(DialogTest, OkCancelButtonsAndKeysEndTheDialog) {
  struct Case {
    const char* how;
    std::function<void(ProbeDialog&)> act;
    INT_PTR expected;
  };
  const Case cases[] = {
      {"OK button", [](ProbeDialog& d) { qobject_cast<QPushButton*>(d.GetDlgItem(IDOK))->click(); }, IDOK},
      {"Cancel button", [](ProbeDialog& d) { qobject_cast<QPushButton*>(d.GetDlgItem(IDCANCEL))->click(); }, IDCANCEL},
      {"Escape",
       [](ProbeDialog& d) {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&d, &key);
       },
       IDCANCEL},
      {"Enter",
       [](ProbeDialog& d) {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
         QApplication::sendEvent(&d, &key);
       },
       IDOK},
      {"posted WM_CLOSE", [](ProbeDialog& d) { PostMessage(d.GetSafeHwnd(), WM_CLOSE); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    ProbeDialog dlg;
    auto act = c.act;
    // The timer has dlg as its context and dlg outlives DoModal, so the lambda's reference to dlg
    // stays valid whenever it runs.
    QTimer::singleShot(0, &dlg, [&dlg, act] { act(dlg); });  // once the modal loop runs
    EXPECT_EQ(dlg.DoModal(), c.expected) << c.how;
  }
}

// The ignored WM_CLOSE is counted once and the dialog stays open; only the 30 ms timer ends it, so
// the result is 9, not IDCANCEL.
TEST_F(DialogTest, ADialogMayIgnoreWmClose) {
  ProbeDialog dlg;
  dlg.ignoreClose = true;
  PostMessage(dlg.GetSafeHwnd(), WM_CLOSE);
  dlg.SetTimer(9, 30);
  EXPECT_EQ(dlg.DoModal(), 9);
  EXPECT_EQ(dlg.closeCount, 1);
}

TEST_F(DialogTest, ModelessChildDialogIsABorderlessChildOfItsParent) {
  QWidget host;
  host.resize(400, 300);
  host.show();
  ProbeDialog child(kChild);
  ASSERT_TRUE(child.Create(kChild, &host));
  EXPECT_EQ(child.parentWidget(), &host);
  EXPECT_FALSE(child.isWindow());
  EXPECT_TRUE(child.isVisible());  // "visible" style
  // RECT is left, top, right, bottom: {10, 20, 210, 60} gives a 200 by 40 widget at (10, 20), and
  // the client rectangle starts at 0, 0.
  child.MoveWindow(RECT{10, 20, 210, 60});
  EXPECT_EQ(child.geometry(), QRect(10, 20, 200, 40));
  EXPECT_EQ(child.GetClientRect(), (RECT{0, 0, 200, 40}));
  child.ShowWindow(false);
  EXPECT_FALSE(child.isVisible());
  EXPECT_EQ(GetWindowTextW(child.GetDlgItem(1071)), QString::fromUtf8("一"));

  // A popup template with a parent stays a window of its own.
  ProbeDialog popup;
  // Giving a parent does not make a popup template a child; only the child template's style does.
  ASSERT_TRUE(popup.Create(kControls, &host));
  EXPECT_TRUE(popup.isWindow());
}

// DoModal returns -1, Create returns false, and the dialog has no controls.
TEST_F(DialogTest, MissingTemplateGivesAnEmptyDialogAndAClearResult) {
  ProbeDialog dlg(4711);
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_FALSE(dlg.HasTemplate());
  EXPECT_FALSE(dlg.Create(4711));
  EXPECT_EQ(dlg.GetDlgItem(1), nullptr);
  DialogTemplate t;
  EXPECT_FALSE(dlgtemplate::Find(4711, t));
}
