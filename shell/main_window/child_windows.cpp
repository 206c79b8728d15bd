#include "shell/main_window/child_windows.h"

#include <QWidget>

// Runs the table in order: make, fill, place, set visibility, then; each entry finishes before the
// next is made.
void MakeChildWindows(const std::vector<ChildWindow>& windows) {
  for (const ChildWindow& child : windows) {
    QWidget* window = child.make();
    if (child.fill) child.fill();
    if (child.place) {
      const RECT& rect = *child.place;
      // RECT holds edges; setGeometry wants width and height.
      window->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
    if (child.shown != ChildWindow::Shown::kAsMade) window->setVisible(child.shown == ChildWindow::Shown::kShown);
    if (child.then) child.then();
  }
}
