// The gate beside the input lock: a box the program opens by itself while the
// console is locked waits for the unlock (its caller with it, the program
// working on), the lock's own prompt never waits, and the answer reaches the
// caller after the unlock.
#include "platform/input_lock/lock_gate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/input_lock/input_lock.h"

namespace {

// Runs `step` on every turn of whatever event loop runs (the waiting caller's
// own among them) until it returns true.
class EachTurn {
 public:
  explicit EachTurn(std::function<bool()> step) : step_(std::move(step)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (step_()) timer_.stop();
    });
    timer_.start(5);
  }

 private:
  std::function<bool()> step_;
  QTimer timer_;
};

}  // namespace

// A question the program asks by itself under the lock: its caller waits;
// meanwhile the program goes on and the unlock prompt runs at once; the
// question shows after the unlock and its answer reaches the caller.
TEST(LockGate, AQuestionUnderTheLockIsAskedAfterTheUnlockAndAnswersItsCaller) {
  QWidget owner;
  CInputLock lock;
  lock.Engage();
  auto* question = new QDialog(&owner);
  bool shownWhileLocked = false;
  int promptResult = -1;
  int turnsMeanwhile = 0;
  bool unlocking = false;
  EachTurn program([&] {
    if (question->isVisible()) {
      shownWhileLocked = shownWhileLocked || lock.IsEngaged();
      question->done(7);  // the user's answer
      return true;
    }
    if (!unlocking && lock.IsEngaged() && lockgate::WaitingBoxes() == 1 && ++turnsMeanwhile == 3) {
      // The user opens the unlock: its prompt runs, and its OK unlocks.
      unlocking = true;
      QDialog prompt(&owner);
      CInputLock::SetPassable(&prompt);
      QTimer::singleShot(0, &prompt, [&] { prompt.accept(); });
      promptResult = lockgate::RunModal(&prompt, -1);
      lock.Release();
    }
    return false;
  });
  const int answer = lockgate::RunModal(question, -1);
  EXPECT_EQ(promptResult, QDialog::Accepted) << "the unlock's prompt did not wait";
  EXPECT_EQ(turnsMeanwhile, 3) << "the program went on while the question waited";
  EXPECT_FALSE(shownWhileLocked);
  EXPECT_EQ(answer, 7) << "the answer reaches the caller";
  EXPECT_EQ(lockgate::WaitingBoxes(), 0);
  delete question;
}

// The owner of a waiting question goes (its window was closed): the caller
// gets the answer of a box that went, at once, and nothing shows.
TEST(LockGate, AQuestionWhoseOwnerGoesEndsWithoutShowing) {
  CInputLock lock;
  lock.Engage();
  auto* owner = new QWidget;
  QPointer<QDialog> question = new QDialog(owner);
  EachTurn program([&] {
    if (lockgate::WaitingBoxes() == 0) return false;
    delete owner;
    return true;
  });
  EXPECT_EQ(lockgate::RunModal(question, -1), -1);
  EXPECT_TRUE(question.isNull());
  EXPECT_TRUE(lock.IsEngaged()) << "ended before the unlock";
  EXPECT_EQ(lockgate::WaitingBoxes(), 0);
}

// Boxes that do not hold their callers up are kept and shown at the unlock,
// in order, unless their owner went; with the gate open, or for the lock's
// own windows, they show at once. Two locks engaged: the gate opens with the last.
TEST(LockGate, KeptBoxesShowInOrderAtTheLastUnlock) {
  std::vector<std::string> shown;
  QWidget page, prompt;
  CInputLock::SetPassable(&prompt);
  auto* gone = new QWidget;
  lockgate::ShowInTurn(&page, [&] { shown.push_back("open"); });
  CInputLock main, extension;
  main.Engage();
  extension.Engage();
  lockgate::ShowInTurn(&page, [&] { shown.push_back("first"); });
  lockgate::ShowInTurn(gone, [&] { shown.push_back("gone"); });
  lockgate::ShowInTurn(nullptr, [&] { shown.push_back("second"); });
  lockgate::ShowInTurn(&prompt, [&] { shown.push_back("prompt"); });
  delete gone;
  EXPECT_EQ(shown, (std::vector<std::string>{"open", "prompt"}));
  EXPECT_TRUE(lockgate::Holds(&page));
  EXPECT_FALSE(lockgate::Holds(&prompt));
  extension.Release();
  EXPECT_EQ(shown.size(), 2u) << "another lock still holds the console";
  main.Release();
  EXPECT_EQ(shown, (std::vector<std::string>{"open", "prompt", "first", "second"}));
  EXPECT_FALSE(lockgate::IsShut());
  EXPECT_EQ(lockgate::WaitingBoxes(), 0);
}
