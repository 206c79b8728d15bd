#include "harlen/link/controls/own_windows.h"

#include <QDialog>
#include <QMetaObject>
#include <QWidget>
#include <memory>
#include <utility>

namespace {

// One window of `window`'s own (its first), or null when it has none.
QDialog* AnOwnWindow(const QWidget* window) {
  for (QDialog* dialog : window->findChildren<QDialog*>()) {
    if (dialog->isWindow()) return dialog;
  }
  return nullptr;
}

void LookAgain(QWidget* window, const std::shared_ptr<std::function<void()>>& then);

// Looks again once `own` went, on the event loop's next turn: whoever waited
// in it has returned then, and a window opened meanwhile counts. One own
// window is watched at a time, so that one look at most is under way and
// `then` runs once. Everything goes with `window`: nothing runs for a window
// deleted meanwhile.
void LookAgainWhenGone(QDialog* own, QWidget* window, const std::shared_ptr<std::function<void()>>& then) {
  QObject::connect(own, &QObject::destroyed, window, [window, then] {
    QMetaObject::invokeMethod(
        window, [window, then] { LookAgain(window, then); }, Qt::QueuedConnection);
  });
}

// Runs `then` when `window` has no window of its own left, else looks again
// once the one found went.
void LookAgain(QWidget* window, const std::shared_ptr<std::function<void()>>& then) {
  if (QDialog* own = AnOwnWindow(window)) {
    LookAgainWhenGone(own, window, then);
  } else {
    (*then)();
  }
}

}  // namespace

void CancelOwnWindows(QWidget* window) {
  if (window == nullptr) return;
  for (QDialog* dialog : window->findChildren<QDialog*>()) {
    if (dialog->isWindow() && dialog->isVisible()) dialog->reject();
  }
}

void WhenOwnWindowsGone(QWidget* window, std::function<void()> then) {
  if (window == nullptr) return;
  LookAgain(window, std::make_shared<std::function<void()>>(std::move(then)));
}
