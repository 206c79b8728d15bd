// The windows a Harlen window has open: its modal editors, questions, message
// boxes and file pickers (the dialogs among its descendants that are windows
// of their own). Each runs in the frame of the handler that opened it, which
// waits in it, so the window that opened them may be deleted only once every
// one of them is gone.
#pragma once

#include <functional>

class QWidget;

// Closes every open window of `window` that shows as Cancel would (a box
// still waiting for the unlock is left to its caller).
void CancelOwnWindows(QWidget* window);

// Runs `then` once `window` has no window of its own left: at once when it
// has none, else on the event loop's turn after the destroyed signal of the
// last one (whoever waited in it has returned then), windows opened while it
// waits included. Runs it once, and never once `window` was deleted otherwise.
void WhenOwnWindowsGone(QWidget* window, std::function<void()> then);
