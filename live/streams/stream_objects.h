// The stream objects of the device records (CRtspEvents), owned by the
// records that point to them: the device list's record and every copy of it
// (a pane's, a record scheme's, a page's) share each object, and the last of
// them to go frees it (core/devices/shared_ref.h).
//
// The freeing is handed to the UI thread, whichever thread dropped the last
// reference: the object's players are widgets, and its pump thread is joined
// while it is destroyed, which must never happen under a lock such as
// g_csAppData (the thread dropping the reference may hold it). There the
// object leaves its pull control's sinks (when the control is still there)
// and is deleted.
#pragma once

#include "core/devices/shared_ref.h"

class CRtspEvents;
class CStrevaCtrl;

// A new stream object on the pull control (none: no control), advised to it,
// with its first reference.
SharedRef<CRtspEvents> MakeStreamObject(CStrevaCtrl* streva);

// Frees at once the objects whose last reference went (UI thread, no lock
// held): the exit frees them before the pull control and the windows go.
void FreeReleasedStreamObjects();

// Stream objects made and not freed yet.
long LiveStreamObjects();
