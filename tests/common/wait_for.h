// Runs the event loop until `done` holds or the time is up.
#pragma once

#include <functional>

// True when `done` became true within `limitMs` milliseconds.
bool WaitFor(const std::function<bool()>& done, int limitMs = 15000);

// Runs the event loop until every event posted to this (the UI) thread before
// the call has been handled (a window's posted command, a queued signal, a
// deferred delete): the sign a test waits for before it checks that a step
// led to nothing. True once they have been, within `limitMs`.
bool WaitForPostedEvents(int limitMs = 15000);
