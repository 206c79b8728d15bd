// A request from outside to end the program: SIGTERM, which the system sends
// to every program at shutdown and `kill` sends by default.
//
// Left to its default the signal ends the process where it stands: the
// recordings' files are cut without their index, the configuration and the
// screen state are not saved, the devices are not logged out. With the handler
// installed the program ends as after its own confirmed exit instead.
//
// The signal handler only writes a byte into a pipe; the UI thread reads it and
// calls the subscribers. From then on, until the process ends, the UI thread
// also closes every menu and modal window every few hundred milliseconds, as
// their Cancel would (a message, a question, the login, the exit's password,
// a file chooser): nothing the program opens may hold its end up waiting for
// a user who is not coming. A box that waits for the unlock of a locked
// console (platform/input_lock/lock_gate.h) goes on without being shown. Further
// requests change nothing.
#pragma once

#include <functional>

class QObject;

namespace endrequest {

// Installs the handler of SIGTERM; once, on the UI thread, after the
// application object exists. Uninstall() (or the application's end) gives the
// signal its default back.
void Install();
void Uninstall();

// Whether the end was asked since Install().
bool Requested();

// `onRequest` runs on the UI thread when the end is asked; when it already was,
// it runs from the event loop at once. It is dropped with `receiver`.
void Subscribe(QObject* receiver, std::function<void()> onRequest);

// Closes the open menus and modal windows, innermost first, as their Cancel
// would; the number closed. What the request does every few hundred
// milliseconds while the program ends.
int CloseModalWindows();

}  // namespace endrequest
