// The gate beside the input lock: what the program shows by itself while the
// console is locked waits for the unlock, so that no message can take the
// unlock away. The input lock (platform/input_lock/input_lock.h) shuts the gate while it
// is engaged and opens it at the release. Every message box and modal dialog
// of the program passes through the gate before it shows:
// - a box whose caller waits for its answer (a modal dialog, a question, a
//   web page's alert) waits with its caller until the unlock, the program
//   working on meanwhile (video, replies, timers, the lock's own prompt); then
//   it shows, is answered as always, and the caller gets the answer;
// - a box that does not hold its caller up (the program's own modeless message
//   box) is kept, and shown at the unlock.
// The lock's own windows (the unlock prompt and its messages: the widgets the
// lock lets pass, and what they hold) never wait.
//
// The same gate keeps the program's messages from covering each other: a
// message box stands from the moment it shows until it is answered (or goes),
// and while one stands, every other message box but the lock's own waits for
// its turn as it waits for the unlock: a question with its caller, a box that
// does not hold its caller up kept. At each answer the next one shows, in the
// order they came; a question waiting with its caller comes after the boxes
// kept. A dialog the user opens is no message: it waits for the unlock only.
//
// The gate knows nothing of the pages or of what their boxes say. UI thread only.
#pragma once

#include <QString>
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

// True when a message box of `owner` would wait if it were shown now: the
// lock holds it, or another message stands (the lock's own never wait).
bool HoldsMessage(const QObject* owner);

// Returns when a box of `owner` may show: at once while the gate is open or
// for the lock's own windows, otherwise at the unlock. False when `owner` was
// destroyed meanwhile (a null owner is never destroyed), or when the program
// is ending and the unlock will not come: the box is then not to be shown.
bool WaitForUnlock(const QObject* owner);

// The same for a message box: it waits for the unlock and for the answer of
// every message that stands before it.
bool WaitForTurn(const QObject* owner);

// Runs the message box `dialog` modally once its turn comes, standing while it
// runs: the result of its exec(), or `gone` when the dialog was destroyed while
// it waited or the program is ending.
int RunModal(QDialog* dialog, int gone);

// Runs `show` (which shows a message box of `owner`) at once when such a box
// may show and none waits before it, else at its turn: after the unlock and
// the answer of every message before it, in the order of the calls; never
// once `owner` has been destroyed. `tag` names what it shows, for
// IsWaiting and DropWaiting.
void ShowInTurn(const QObject* owner, std::function<void()> show, const QString& tag = QString());

// Whether a show of `owner` whose tag `which` takes waits for its turn.
bool IsWaiting(const QObject* owner, const std::function<bool(const QString& tag)>& which);

// Drops the shows of `owner` that wait for their turn: those whose tag
// `which` takes, or every one without `which`. True when one was dropped.
bool DropWaiting(const QObject* owner, const std::function<bool(const QString& tag)>& which = nullptr);

// A message box shows and waits for its answer: until Answered, or until it
// is destroyed, every other message waits.
void Stand(const QObject* box);
// Its answer came (it was hidden): the next message waiting shows.
void Answered(const QObject* box);
bool Stands(const QObject* box);

// A box the toolkit runs itself (a web page's script dialog) stands while
// this lives.
class Standing {
 public:
  explicit Standing(const QObject* box) : m_box(box) { Stand(box); }
  ~Standing() { Answered(m_box); }
  Standing(const Standing&) = delete;
  Standing& operator=(const Standing&) = delete;

 private:
  const QObject* m_box;
};

// How many boxes wait now (for the unlock or their turn): callers waiting and boxes kept.
int WaitingBoxes();

// The program ends without an unlock (the system asked it to end,
// platform/desktop/end_request.h): every caller waiting for the unlock goes on
// without its box, as when the program ends, the kept boxes are dropped, and a
// box that would wait from now on is not shown.
void EndWithoutUnlock();

// Told each time a box begins to wait for the unlock, with the number now
// waiting (for the program's log); an empty function tells nobody.
void SetWaitingNotice(std::function<void(int waiting)> notice);

}  // namespace lockgate
