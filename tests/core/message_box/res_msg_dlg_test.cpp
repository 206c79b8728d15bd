// The program's message box: sizing to its text (every line measured), its
// button layouts by type, the main window's actions behind OK, and messages
// that never cover each other: given while another stands, or while the
// console is locked, they wait for their turn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/message_box/res_msg_dlg.h"
#include "core/message_box/res_msg_layout.h"
#include "core/stores/user_settings.h"
#include "platform/input_lock/input_lock.h"
#include "platform/input_lock/lock_gate.h"

namespace {

class ResMsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CResMsgDlg::SetExitProgramAction([this] { ++exits; });
    CResMsgDlg::SetStopAllVideoAction([this] { ++stops; });
    box.Create(CResMsgDlg::IDD, nullptr);
  }
  void TearDown() override {
    CResMsgDlg::SetExitProgramAction(nullptr);
    CResMsgDlg::SetStopAllVideoAction(nullptr);
  }
  QWidget* Item(int id) { return box.GetDlgItem(id); }
  void Press(int id) { static_cast<QPushButton*>(Item(id))->click(); }

  int exits = 0;
  int stops = 0;
  CResMsgDlg box;
};

}  // namespace

TEST(ResMsgLayout, MeasuresEveryLineIncludingTheLast) {
  QFont font;
  QFontMetrics metrics(font);
  SIZE one = MeasureMessageText("Device offline", metrics);
  EXPECT_EQ(one.cx, metrics.horizontalAdvance("Device offline"));
  EXPECT_EQ(one.cy, metrics.height());

  // The longest line is the last one: it must still fit.
  QString text = "Save path:\nD:\\Vemo\\Video\\Camera 01\\2024-03-05";
  SIZE two = MeasureMessageText(text, metrics);
  EXPECT_GE(two.cx, metrics.horizontalAdvance("D:\\Vemo\\Video\\Camera 01\\2024-03-05"));
  EXPECT_EQ(two.cy, 2 * metrics.height());
  SIZE trailing = MeasureMessageText("First line\n", metrics);  // a final line feed adds no line
  EXPECT_EQ(trailing.cy, metrics.height());
  // Wide characters are never cut to the average character width.
  SIZE cjk = MeasureMessageText("a\n请确认设备已停止对讲", metrics);
  EXPECT_GE(cjk.cx, metrics.horizontalAdvance("请确认设备已停止对讲"));
}

TEST(ResMsgLayout, ButtonsByType) {
  ResMsgLayout single = LayoutResMsg(SIZE{200, 16}, 2);
  EXPECT_EQ(single.window.cx, 270);
  EXPECT_EQ(single.window.cy, 112);
  EXPECT_EQ(single.text, (RECT{10, 10, 260, 36}));
  EXPECT_FALSE(single.showCancel);
  EXPECT_EQ(single.ok, (RECT{105, 41, 165, 64}));  // 60 wide, centred
  for (int type = 5; type <= 9; ++type) {
    ResMsgLayout confirm = LayoutResMsg(SIZE{200, 16}, type);
    EXPECT_TRUE(confirm.showCancel);
    EXPECT_EQ(confirm.ok, (RECT{80, 41, 130, 64}));
    EXPECT_EQ(confirm.cancel, (RECT{140, 41, 190, 64}));
  }
  EXPECT_FALSE(LayoutResMsg(SIZE{10, 10}, 4).showCancel);
  EXPECT_FALSE(LayoutResMsg(SIZE{10, 10}, 10).showCancel);
}

// A short message under a long title: the box is as wide as its title bar
// needs, the buttons centred in it; the frame counted is at least a caption bar.
TEST(ResMsgLayout, TheBoxIsWideEnoughForItsTitle) {
  const QFont font = QApplication::font();
  const int title = ResMsgTitleWidth(QStringLiteral("System Configuration"), font);
  QFont bold = font;
  bold.setBold(true);
  EXPECT_GE(title, QFontMetrics(bold).horizontalAdvance(QStringLiteral("System Configuration")) + 100);
  const ResMsgLayout single = LayoutResMsg(SIZE{40, 16}, 2, title);
  EXPECT_EQ(single.window.cx, title);
  EXPECT_EQ(single.ok.left + 30, title / 2);
  const ResMsgLayout confirm = LayoutResMsg(SIZE{40, 16}, 8, title);
  EXPECT_EQ(confirm.ok.right + 5, title / 2);
  EXPECT_EQ(confirm.cancel.left - 5, title / 2);
  EXPECT_EQ(LayoutResMsg(SIZE{400, 16}, 2, title).window.cx, 470);  // a long text is wider than the title
  EXPECT_EQ(ResMsgFrame(QSize(0, 0)), QSize(0, 34));
  EXPECT_EQ(ResMsgFrame(QSize(2, 26)), QSize(2, 34));
  EXPECT_EQ(ResMsgFrame(QSize(8, 40)), QSize(8, 40));
}

TEST_F(ResMsgTest, OneLineMessageSizesTheWindowAndReturnsAtOnce) {
  ASSERT_TRUE(box.HasTemplate());
  box.setWindowTitle(QStringLiteral("V"));  // a title shorter than the text
  box.ShowMsg(L"Capture failure! The picture could not be written", 2);
  EXPECT_TRUE(box.isVisible());  // shown, no answer awaited
  QFontMetrics metrics(box.font());
  int w = metrics.horizontalAdvance("Capture failure! The picture could not be written"), h = metrics.height();
  ASSERT_GT(w + 70, ResMsgTitleWidth(QStringLiteral("V"), box.font()));
  EXPECT_EQ(box.frameGeometry().width(), w + 70);
  // With a frame lower than a caption bar (offscreen, or a bare display) the
  // client area is the 96 pixels less the 34 of a caption bar.
  ASSERT_LT(box.frameGeometry().height() - box.height(), 34);
  EXPECT_EQ(box.height(), h + 96 - 34);
  EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(static_cast<QLabel*>(Item(CResMsgDlg::IDC_MSG_TEXT))->text(),
            "Capture failure! The picture could not be written");
  EXPECT_EQ(Item(CResMsgDlg::IDC_MSG_TEXT)->geometry(), QRect(10, 10, w + 50, h + 10));
  EXPECT_TRUE(Item(CResMsgDlg::IDC_MSG_CANCEL)->isHidden());
  EXPECT_EQ(Item(CResMsgDlg::IDC_MSG_OK)->geometry(), QRect((w + 70) / 2 - 30, h + 25, 60, 23));
  Press(CResMsgDlg::IDC_MSG_OK);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(exits + stops, 0);
}

TEST_F(ResMsgTest, TypeEightExitsOnOkOnlyAndCancelKeepsTheProgramRunning) {
  box.ShowMsg(L"Exit the program?", 8);
  EXPECT_EQ(box.GetTypeFlag(8), 1);
  EXPECT_FALSE(Item(CResMsgDlg::IDC_MSG_CANCEL)->isHidden());
  EXPECT_EQ(Item(CResMsgDlg::IDC_MSG_OK)->width(), 50);
  EXPECT_EQ(Item(CResMsgDlg::IDC_MSG_CANCEL)->width(), 50);
  Press(CResMsgDlg::IDC_MSG_CANCEL);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(exits, 0);

  box.ShowMsg(L"Exit the program?", 8);
  Press(CResMsgDlg::IDC_MSG_OK);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(stops, 0);
}

// A question stands until it is answered: a message given meanwhile waits,
// and takes its own flags when it shows.
TEST_F(ResMsgTest, TypeNineStopsVideoAndAMessageAfterItWaitsWithItsOwnFlags) {
  box.ShowMsg(L"Stop all video?", 9);
  box.ShowMsg(L"Saved.", 2);  // waits for the question's answer
  EXPECT_EQ(box.GetTypeFlag(9), 1);
  EXPECT_TRUE(box.Shows("Stop all video?"));
  EXPECT_TRUE(box.Waits("Saved."));
  Press(CResMsgDlg::IDC_MSG_OK);
  EXPECT_EQ(stops, 1) << "the question was answered OK";
  ASSERT_TRUE(box.Shows("Saved."));
  EXPECT_EQ(box.GetTypeFlag(9), 0);
  EXPECT_TRUE(Item(CResMsgDlg::IDC_MSG_CANCEL)->isHidden());
  Press(CResMsgDlg::IDC_MSG_OK);
  EXPECT_EQ(stops, 1);

  box.ShowMsgA("Stop all video?", 9);
  Press(CResMsgDlg::IDC_MSG_CANCEL);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(exits, 0);

  // Without a main window (no action installed) OK only hides.
  CResMsgDlg::SetStopAllVideoAction(nullptr);
  box.ShowMsg(L"Stop all video?", 9);
  Press(CResMsgDlg::IDC_MSG_OK);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(stops, 1);

  box.ShowMsg(L"Exit?", 8);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&box, &escape);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(exits, 0);
}

// Under the lock a message waits for the unlock, and for the message shown
// before the lock, which stays; then each shows in turn and is answered as
// always (an exit asked meanwhile exits on its OK). One withdrawn, or whose
// owner went out of view, meanwhile never shows. The unlock prompt's own
// messages show at once.
TEST_F(ResMsgTest, AMessageGivenUnderTheLockShowsAtTheUnlockInItsTurn) {
  QWidget owner;
  owner.show();
  CResMsgDlg pageBox(&owner);
  QDialog prompt;
  CInputLock::SetPassable(&prompt);
  CResMsgDlg promptBox(&prompt);
  CInputLock lock;

  box.ShowMsg(L"Shown before the lock", 2);
  lock.Engage();
  box.ShowMsg(L"Stop all video?", 9);
  box.ShowMsg(L"Exit the program?", 8);
  EXPECT_TRUE(box.Shows("Shown before the lock")) << "stays, the unlock prompt above it";
  pageBox.ShowMsgA("The device is offline", 2);
  EXPECT_TRUE(pageBox.Withdraw("The device is offline")) << "withdrawn while it waits";
  promptBox.ShowMsg(L"Wrong password!", 2);
  EXPECT_TRUE(promptBox.isVisible()) << "the unlock's own message";
  EXPECT_FALSE(pageBox.isVisible());

  promptBox.OnBnClickedOk();
  lock.Release();
  EXPECT_TRUE(box.Shows("Shown before the lock"));
  Press(CResMsgDlg::IDC_MSG_OK);
  ASSERT_TRUE(box.Shows("Stop all video?")) << "the kept messages show in turn";
  EXPECT_FALSE(Item(CResMsgDlg::IDC_MSG_CANCEL)->isHidden());
  Press(CResMsgDlg::IDC_MSG_CANCEL);
  ASSERT_TRUE(box.Shows("Exit the program?"));
  EXPECT_FALSE(pageBox.isVisible()) << "a withdrawn message never shows";
  Press(CResMsgDlg::IDC_MSG_OK);
  EXPECT_EQ(exits, 1) << "its answer reaches the main window";
  EXPECT_EQ(stops, 0);

  lock.Engage();
  pageBox.ShowMsgA("Relay refused", 2);
  owner.hide();  // its page gave way to another
  lock.Release();
  EXPECT_FALSE(pageBox.isVisible()) << "a message goes with its owner";
  EXPECT_EQ(lockgate::WaitingBoxes(), 0);
}

namespace {

// The windows whose messages a case gives, and what a user sees of them.
struct MessageWindows {
  QWidget main;
  QWidget page;
  QDialog prompt;  // the unlock's
  CResMsgDlg* mainBox;
  CResMsgDlg* pageBox;
  CResMsgDlg* promptBox;
  CInputLock lock;
  std::vector<std::unique_ptr<QMessageBox>> questions;
  std::vector<int> questionAnswers;

  MessageWindows() {
    main.show();
    page.show();
    CInputLock::SetPassable(&prompt);
    mainBox = new CResMsgDlg(&main);
    pageBox = new CResMsgDlg(&page);
    promptBox = new CResMsgDlg(&prompt);
  }
  std::vector<QWidget*> Boxes() const {
    std::vector<QWidget*> boxes = {mainBox, pageBox};
    for (const auto& question : questions) boxes.push_back(question.get());
    return boxes;
  }
  // The messages on the screen but the unlock's own.
  std::vector<QWidget*> Shown() const {
    std::vector<QWidget*> shown;
    for (QWidget* box : Boxes()) {
      if (box->isVisible()) shown.push_back(box);
    }
    return shown;
  }
  static QString TextOf(QWidget* box) {
    if (auto* question = qobject_cast<QMessageBox*>(box)) return question->text();
    return static_cast<QLabel*>(static_cast<CResMsgDlg*>(box)->GetDlgItem(CResMsgDlg::IDC_MSG_TEXT))->text();
  }
};

enum class Step { kMain, kPage, kPrompt, kAnswerPrompt, kQuestion, kLock, kUnlock, kWithdrawPage, kHidePage, kAnswer };

}  // namespace

// Messages the program opens by itself never cover each other, in any order
// of their callers: at every moment at most one message is on the screen
// besides the unlock prompt's own, it stays until it is answered, and every
// message given comes in its turn (one the same as one standing or waiting
// once); none is lost but one withdrawn or gone with its window.
TEST(ResMsgTurns, NoMessageCoversAnotherInAnyOrder) {
  using S = Step;
  const struct {
    const char* what;
    std::vector<std::pair<Step, const char*>> steps;
    std::vector<std::string> seen;  // in the order the user answers them
  } cases[] = {
      {"a notice, then a relay message in the same box",
       {{S::kMain, "notice"}, {S::kMain, "relay"}, {S::kAnswer, ""}, {S::kAnswer, ""}},
       {"notice", "relay"}},
      {"two notices",
       {{S::kMain, "first"}, {S::kMain, "second"}, {S::kAnswer, ""}, {S::kAnswer, ""}},
       {"first", "second"}},
      {"the same message twice", {{S::kMain, "notice"}, {S::kMain, "notice"}, {S::kAnswer, ""}}, {"notice"}},
      {"a message of another window while a notice stands",
       {{S::kMain, "notice"}, {S::kPage, "page"}, {S::kAnswer, ""}, {S::kAnswer, ""}},
       {"notice", "page"}},
      {"messages under the lock while a notice stands",
       {{S::kMain, "notice"},
        {S::kLock, ""},
        {S::kPage, "page"},
        {S::kMain, "main"},
        {S::kPrompt, "wrong password"},
        {S::kAnswerPrompt, ""},
        {S::kUnlock, ""},
        {S::kAnswer, ""},
        {S::kAnswer, ""},
        {S::kAnswer, ""}},
       {"notice", "page", "main"}},
      {"messages given under the lock show one at a time",
       {{S::kLock, ""}, {S::kMain, "main"}, {S::kPage, "page"}, {S::kUnlock, ""}, {S::kAnswer, ""}, {S::kAnswer, ""}},
       {"main", "page"}},
      {"a message while a question is up",
       {{S::kQuestion, "question"}, {S::kMain, "notice"}, {S::kAnswer, ""}, {S::kAnswer, ""}},
       {"question", "notice"}},
      {"a question while a notice stands: its caller waits",
       {{S::kMain, "notice"},
        {S::kQuestion, "question"},
        {S::kPage, "page"},
        {S::kAnswer, ""},
        {S::kAnswer, ""},
        {S::kAnswer, ""}},
       {"notice", "page", "question"}},
      {"a message withdrawn while it waits",
       {{S::kMain, "notice"}, {S::kPage, "page"}, {S::kWithdrawPage, "page"}, {S::kAnswer, ""}},
       {"notice"}},
      {"a message gone with its window while it waits",
       {{S::kMain, "notice"},
        {S::kPage, "page"},
        {S::kMain, "later"},
        {S::kHidePage, ""},
        {S::kAnswer, ""},
        {S::kAnswer, ""}},
       {"notice", "later"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageWindows windows;
    std::vector<std::string> seen;
    size_t next = 0;
    bool covered = false;
    QEventLoop done;
    // Each step runs on a turn of whatever event loop runs (a question's
    // caller waits in its own), an answer once a message shows.
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
      const std::vector<QWidget*> shown = windows.Shown();
      covered = covered || shown.size() > 1;
      if (next == c.steps.size()) {
        done.quit();
        return;
      }
      const auto& [step, text] = c.steps[next];
      switch (step) {
        case S::kMain: windows.mainBox->ShowMsgA(text, 2); break;
        case S::kPage: windows.pageBox->ShowMsgA(text, 2); break;
        case S::kPrompt:
          windows.promptBox->ShowMsgA(text, 2);
          EXPECT_TRUE(windows.promptBox->isVisible()) << "the unlock's own message shows at once";
          break;
        case S::kAnswerPrompt: windows.promptBox->OnBnClickedOk(); break;
        case S::kQuestion: {
          auto& question = windows.questions.emplace_back(
              std::make_unique<QMessageBox>(QMessageBox::Question, "Vemo", text, QMessageBox::Ok, &windows.main));
          QMessageBox* asked = question.get();
          QTimer::singleShot(0, asked,
                             [&windows, asked] { windows.questionAnswers.push_back(lockgate::RunModal(asked, -1)); });
          break;
        }
        case S::kLock: windows.lock.Engage(); break;
        case S::kUnlock: windows.lock.Release(); break;
        case S::kWithdrawPage: EXPECT_TRUE(windows.pageBox->Withdraw(text)); break;
        case S::kHidePage: windows.page.hide(); break;
        case S::kAnswer:
          if (shown.empty()) return;  // not yet: a question's caller goes on at its own turn
          seen.push_back(MessageWindows::TextOf(shown.front()).toStdString());
          if (auto* question = qobject_cast<QMessageBox*>(shown.front())) {
            question->done(QMessageBox::Ok);
          } else {
            static_cast<CResMsgDlg*>(shown.front())->OnBnClickedOk();
          }
          break;
      }
      ++next;
    });
    turns.start(2);
    QTimer::singleShot(5000, &done, &QEventLoop::quit);
    done.exec();
    turns.stop();
    EXPECT_EQ(next, c.steps.size()) << "a message never came to be answered";
    EXPECT_EQ(seen, c.seen);
    EXPECT_FALSE(covered) << "two messages were on the screen at once";
    QCoreApplication::processEvents();
    EXPECT_TRUE(windows.Shown().empty());
    EXPECT_EQ(lockgate::WaitingBoxes(), 0);
    for (int answer : windows.questionAnswers) EXPECT_EQ(answer, QMessageBox::Ok) << "the caller has the answer";
    EXPECT_EQ(windows.questionAnswers.size(), windows.questions.size());
  }
}

TEST_F(ResMsgTest, MultiLineMessageFitsItsLastLineAndTakesTheTitle) {
  const CString savedTitle = g_strTitle;
  g_strTitle = "Vemo Console";
  CResMsgDlg titled;
  titled.ShowMsg(L"Save path:\nD:\\Vemo\\Video\\Camera 01\\2024-03-05", 2);
  QFontMetrics metrics(titled.font());
  QLabel* label = static_cast<QLabel*>(titled.GetDlgItem(CResMsgDlg::IDC_MSG_TEXT));
  EXPECT_GE(label->width(), metrics.horizontalAdvance("D:\\Vemo\\Video\\Camera 01\\2024-03-05"));
  EXPECT_GE(label->height(), 2 * metrics.height());
  EXPECT_EQ(titled.windowTitle(), "Vemo Console");
  g_strTitle = savedTitle;
  titled.hide();
}
