// A table of the child windows a window makes at its start, and the loop that
// runs it. Each entry says how its window is made, what it is given once
// built, where it is placed, whether it is shown, and what follows it before
// the next window is made; the windows are made in the table's order.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/win_types.h"

class QWidget;

struct ChildWindow {
  enum class Shown { kAsMade, kShown, kHidden };

  // Makes the window with the hosts it reads while it is built, and builds it
  // (BuiltIn below); or gives one made already (a control of the window's own
  // template). Keeps it where the rest of the window finds it.
  std::function<QWidget*()> make{};
  std::function<void()> fill{};  // what it is given once built; may be empty
  std::optional<RECT> place{};   // in its parent; none: it keeps the place it took
  Shown shown = Shown::kAsMade;
  std::function<void()> then{};  // what follows it; may be empty
};

// Makes, fills, places and shows or hides each window in turn.
void MakeChildWindows(const std::vector<ChildWindow>& windows);

// Builds `dialog` from its own template: a child of `parent`, or a window of
// its own (owned by `parent` when there is one) as its template says; null
// `parent`: a window of its own. Returns `dialog`.
template <class Dialog>
Dialog* BuiltIn(QWidget* parent, Dialog* dialog) {
  dialog->Create(Dialog::IDD, parent);
  return dialog;
}
