// The input lock: while engaged, no window takes the user's input but the
// passable widgets and what they hold; released, everything takes it again.
#include "platform/input_lock/input_lock.h"

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <functional>

namespace {

// A widget that counts the context menus, wheel turns, drops and closes it gets.
class Target : public QWidget {
 public:
  explicit Target(QWidget* parent = nullptr) : QWidget(parent) { setAcceptDrops(true); }
  int menus = 0, wheels = 0, drops = 0, closes = 0;

 protected:
  void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
  void wheelEvent(QWheelEvent*) override { ++wheels; }
  void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override {
    ++drops;
    event->acceptProposedAction();
  }
  void closeEvent(QCloseEvent* event) override {
    ++closes;
    event->accept();
  }
};

// A console of two windows (the main one and one on another monitor, owned
// by it), a lock button, and an unlock prompt with its own message box.
class InputLockTest : public testing::Test {
 protected:
  void SetUp() override {
    main_.resize(400, 300);
    edit_ = new QLineEdit(&main_);
    button_ = new QPushButton("Go", &main_);
    button_->move(0, 40);
    QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
    tree_ = new QTreeWidget(&main_);
    tree_->setGeometry(0, 80, 200, 100);
    item_ = new QTreeWidgetItem(tree_, QStringList("Gate"));
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, [this] { ++doubleClicks_; });
    target_ = new Target(&main_);
    target_->setGeometry(200, 80, 100, 100);
    lockButton_ = new QPushButton("Lock", &main_);
    lockButton_->move(0, 200);
    QObject::connect(lockButton_, &QPushButton::clicked, [this] { ++lockClicks_; });
    CInputLock::SetPassable(lockButton_);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), &main_);
    QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts_; });

    other_ = new Target(&main_);
    other_->setWindowFlags(Qt::Window);
    other_->setGeometry(500, 0, 300, 200);
    otherEdit_ = new QLineEdit(other_);

    prompt_ = new QWidget(&main_, Qt::Dialog);
    prompt_->setGeometry(100, 100, 200, 100);
    promptEdit_ = new QLineEdit(prompt_);
    CInputLock::SetPassable(prompt_);
    message_ = new QWidget(prompt_, Qt::Dialog);
    messageOk_ = new QPushButton("OK", message_);
    QObject::connect(messageOk_, &QPushButton::clicked, [this] { ++messageOks_; });

    for (QWidget* window : {&main_, static_cast<QWidget*>(other_), prompt_, message_}) window->show();
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
  }

  // A close the window's frame (or a task bar) asks for: true when the window took it.
  static bool FrameClose(QWidget* window) {
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(window, &close);  // as the toolkit hands it on (sendEvent would make it the program's own)
    return close.isAccepted();
  }
  static void Drop(QWidget* target) {
    QMimeData data;
    data.setText("Gate");
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }
  static void Wheel(QWidget* target) {
    QWheelEvent wheel(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  }

  QWidget main_;
  QLineEdit* edit_ = nullptr;
  QPushButton* button_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QTreeWidgetItem* item_ = nullptr;
  Target* target_ = nullptr;
  QPushButton* lockButton_ = nullptr;
  Target* other_ = nullptr;
  QLineEdit* otherEdit_ = nullptr;
  QWidget* prompt_ = nullptr;
  QLineEdit* promptEdit_ = nullptr;
  QWidget* message_ = nullptr;
  QPushButton* messageOk_ = nullptr;
  int clicks_ = 0, doubleClicks_ = 0, shortcuts_ = 0, lockClicks_ = 0, messageOks_ = 0;
};

}  // namespace

// Each way in, tried locked (nothing happens) and then released (it works):
// the lock holds back input, it does not break what takes it.
TEST_F(InputLockTest, NothingButThePassableWidgetsTakesInputWhileEngaged) {
  const struct {
    const char* way;
    std::function<void()> act;
    std::function<int()> effect;  // grows by what the way does
  } ways[] = {
      {"a click on a button", [&] { QTest::mouseClick(button_, Qt::LeftButton); }, [&] { return clicks_; }},
      {"keys typed into a box", [&] { QTest::keyClicks(edit_, "ab"); },
       [&] { return static_cast<int>(edit_->text().size()); }},
      {"a shortcut of the window",
       [&] {
         edit_->setFocus();
         QTest::keyClick(edit_, Qt::Key_L, Qt::ControlModifier);
       },
       [&] { return shortcuts_; }},
      {"a double click on a tree's item",
       [&] {
         const QPoint at = tree_->visualItemRect(item_).center();
         QTest::mouseClick(tree_->viewport(), Qt::LeftButton, Qt::NoModifier, at);
         QTest::mouseDClick(tree_->viewport(), Qt::LeftButton, Qt::NoModifier, at);
       },
       [&] { return doubleClicks_; }},
      {"a context menu",
       [&] {
         QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), target_->mapToGlobal(QPoint(10, 10)));
         QApplication::sendEvent(target_, &menu);
       },
       [&] { return target_->menus; }},
      {"the wheel", [&] { Wheel(target_); }, [&] { return target_->wheels; }},
      {"a drop", [&] { Drop(target_); }, [&] { return target_->drops; }},
      {"keys typed on the other monitor's window", [&] { QTest::keyClicks(otherEdit_, "cd"); },
       [&] { return static_cast<int>(otherEdit_->text().size()); }},
      {"the frame's close of the other monitor's window", [&] { FrameClose(other_); }, [&] { return other_->closes; }},
  };
  CInputLock lock;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    const int before = way.effect();
    lock.Engage();
    way.act();
    EXPECT_EQ(way.effect(), before) << "taken while locked";
    lock.Release();
    way.act();
    EXPECT_GT(way.effect(), before) << "not taken once released";
  }
  EXPECT_EQ(lockClicks_, 0);
  EXPECT_EQ(messageOks_, 0);
}

// The lock button, the unlock prompt and the prompt's own message box take
// their input while everything else is locked; the program's own close of a
// window goes on.
TEST_F(InputLockTest, ThePassableWidgetsAndWhatTheyHoldTakeTheirInput) {
  CInputLock lock;
  lock.Engage();
  EXPECT_TRUE(lock.IsEngaged());
  QTest::mouseClick(lockButton_, Qt::LeftButton);
  EXPECT_EQ(lockClicks_, 1);
  QTest::keyClicks(promptEdit_, "road");
  EXPECT_EQ(promptEdit_->text(), "road");
  QTest::mouseClick(messageOk_, Qt::LeftButton);
  EXPECT_EQ(messageOks_, 1);
  EXPECT_TRUE(FrameClose(prompt_)) << "the prompt's own close button is its to answer";

  EXPECT_FALSE(FrameClose(other_));
  EXPECT_TRUE(other_->isVisible());
  other_->close();  // the program closes a window of its own
  EXPECT_FALSE(other_->isVisible());
  EXPECT_EQ(other_->closes, 1);

  lock.Release();
  EXPECT_FALSE(lock.IsEngaged());
  QTest::mouseClick(button_, Qt::LeftButton);
  EXPECT_EQ(clicks_, 1);
}

// A lock that goes away (its owner ends while locked) gives the input back.
TEST_F(InputLockTest, ALockDestroyedWhileEngagedLeavesNothingLocked) {
  {
    CInputLock lock;
    lock.Engage();
    lock.Engage();  // once is enough
  }
  QTest::mouseClick(button_, Qt::LeftButton);
  EXPECT_EQ(clicks_, 1);
}
