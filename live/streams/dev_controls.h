// What every device record gets of the application's shared controls: the
// device-messaging control with its event sink, a main-stream and a
// sub-stream object on the pull control, and its registration with the
// messaging control. The device tree gives them to the records of the list at
// start-up; the device page and the cloud notices to the records they add.
#pragma once

#include "core/devices/dev_info.h"
#include "platform/win_types.h"

class CStrevaCtrl;

// The application's single controls (null before the device tree made them).
struct DevControls {
  CGimbroCtrl* gimbro = nullptr;
  CGimbroEvents* sink = nullptr;
  CStrevaCtrl* streva = nullptr;
};

// Gives the record the messaging control and its sink, and a main-stream and
// a sub-stream object on the pull control (each advised to it), owned by the
// record and its copies (live/streams/stream_objects.h).
void CreateStreamObjects(DevInfo& dev, const DevControls& controls);

// Registers one device with the messaging control by its address, or by host
// and port in visit mode 2; the control's number for it (its GimbroId).
LONG RegisterWithGimbro(CGimbroCtrl& gimbro, const DevInfo& dev);
