#include "harlen/link/controls/own_windows.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <utility>

namespace {

// How often a window that waits for its own windows looks again.
constexpr int kLookMs = 50;

bool HasOwnWindow(const QWidget* window) {
  for (const QDialog* dialog : window->findChildren<QDialog*>()) {
    if (dialog->isWindow()) return true;
  }
  return false;
}

void LookAgain(const QPointer<QWidget>& window, const std::shared_ptr<std::function<void()>>& then) {
  // The timer goes with the window: nothing runs for a window deleted meanwhile.
  QTimer::singleShot(kLookMs, window.data(), [window, then] {
    if (window == nullptr) return;
    if (HasOwnWindow(window)) {
      LookAgain(window, then);
    } else {
      (*then)();
    }
  });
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
  if (!HasOwnWindow(window)) {
    then();
    return;
  }
  LookAgain(QPointer<QWidget>(window), std::make_shared<std::function<void()>>(std::move(then)));
}
