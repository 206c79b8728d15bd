// The gate beside the input lock: what the program shows by itself while the
// console is locked waits for the unlock, so that no message can take the
// unlock away. The input lock (platform/input_lock.h) shuts the gate while it
// is engaged and opens it at the release. Every message box and modal dialog
// of the program passes through the gate before it shows:
// - a box whose caller waits for its answer (a modal dialog, a question, a
//   web page's alert) waits with its caller until the unlock, the program
//   working on meanwhile (video, replies, timers, the lock's own prompt); then
//   it shows, is answered as always, and the caller gets the answer;
// - a box that does not hold its caller up (the program's own modeless message
//   box) is kept, and shown at the unlock.
// The lock's own windows (the unlock prompt and its messages: the widgets the
// lock lets pass, and what they hold) never wait. The gate knows nothing of
// the pages or of what their boxes say. UI thread only.
#pragma once

#include <functional>

class QDialog;
class QObject;

namespace lockgate {

void Shut();
void Open();
bool IsShut();

// True when a box of `owner` (a widget, or an object that lies inside one)
// would wait if it were shown now.
bool Holds(const QObject* owner);

// Returns when a box of `owner` may show: at once while the gate is open or
// for the lock's own windows, otherwise at the unlock. False when `owner` was
// destroyed meanwhile (a null owner is never destroyed), or when the program
// is ending and the unlock will not come: the box is then not to be shown.
bool WaitForUnlock(const QObject* owner);

// Runs `dialog` modally once it may show: the result of its exec(), or `gone`
// when the dialog was destroyed while it waited or the program is ending.
int RunModal(QDialog* dialog, int gone);

// Runs `show` at once when a box of `owner` may show, else at the unlock, in
// the order of the calls; never once `owner` has been destroyed.
void ShowAfterUnlock(const QObject* owner, std::function<void()> show);

// How many boxes wait for the unlock now: callers waiting and boxes kept.
int WaitingBoxes();

// The program ends without an unlock (the system asked it to end,
// platform/end_request.h): every caller waiting for the unlock goes on
// without its box, as when the program ends, the kept boxes are dropped, and a
// box that would wait from now on is not shown.
void EndWithoutUnlock();

// Told each time a box begins to wait, with the number now waiting (for the
// program's log); an empty function tells nobody.
void SetWaitingNotice(std::function<void(int waiting)> notice);

}  // namespace lockgate
