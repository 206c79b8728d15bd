// Whether the recordings can write to their disk, as the recorders' events
// tell (CCliptaEvents). One condition for the whole program, which changes
// once per change: the first failure of a run of them (a full disk, a disk
// taken away) is logged and posted to the window given here; the failures
// that follow (each recording tries a new file every 10 s) are quiet until a
// recording writes again, which is logged and posted once too. The recorders
// go on by themselves when the disk has room again.
#pragma once

#include "platform/win_types.h"

namespace recordwrite {

// The window told of each change with WM_RECORD_WRITE_STATE (live_messages.h):
// wParam 1 and the error number when the recordings cannot write, 0 when they
// write again. Null: nobody is told.
void SetWindow(HWND window);

// Events of the recorders, from any thread. `error` is the system's error number.
void Failed(int error);
void Resumed();

bool Failing();

}  // namespace recordwrite
