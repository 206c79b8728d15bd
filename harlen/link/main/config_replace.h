// ConfigReplace: an import (a whole configuration sent) or a restore of the
// NVR's defaults, from the system page, step by step, without the window.
//
// Either changes what the NVR holds under the main window's records. Its
// answer is awaited (the window times the wait); a refusal is said and
// changes nothing. Taken, or not answered (it may have been taken), the
// records no longer hold what the NVR holds: they count as unread and the
// whole configuration is asked for again; once that was read, or could not
// be, the outcome is said, with whether the pages show the NVR's
// configuration now. While it is under way, OK and the system page's import
// and restore do nothing, so that no save undoes it.
//
// Each step returns what the window is to do next.
#pragma once

#include "harlen/link/main/nvr_answer.h"
#include "platform/win_types.h"

class ConfigReplace {
 public:
  enum class Kind { kImport, kRestore };

  struct Next {
    bool reread = false;  // mark every section unread and ask for the whole configuration
    bool ended = false;   // over: the wait's timer stopped, OK, import and restore enabled again
    UINT text = 0;        // say this (0: nothing) ...
    UINT line = 0;        // ... with this line under it (0: none)
  };

  bool Busy() const { return state_ != State::kIdle; }
  // Sent, and its answer still awaited.
  bool Awaiting(Kind kind) const { return state_ == State::kAwaiting && kind_ == kind; }
  // Answered (or not in time): the whole configuration is being read again.
  bool Rereading() const { return state_ == State::kRereading; }

  // The request went out (`sent`) or could not be sent.
  Next Begin(Kind kind, bool sent);
  // The NVR's answer to the request awaited (kUnanswered when the wait ran out).
  Next Answered(NvrAnswer answer);
  // The whole configuration, asked for again, was read (`read`) or not.
  Next Reread(bool read);
  // The NVR answered (or the wait ran out) while the pages are not shown: over,
  // the outcome said without reading the configuration again (a reading
  // already asked for is not waited for).
  Next EndWithoutRereading() { return End(); }
  // The link was dropped: nothing is awaited any more.
  void Reset() { state_ = State::kIdle; }

 private:
  enum class State { kIdle, kAwaiting, kRereading };

  // Over once the answer came (while reading again): the outcome to say.
  Next End();

  State state_ = State::kIdle;
  Kind kind_ = Kind::kImport;
  NvrAnswer answer_ = NvrAnswer::kTaken;
};
