// Start-up work for every device record: its two stream objects and its
// registration with the device-messaging control (one record's steps are in
// live/streams/dev_controls.h).
#pragma once

#include <list>

#include "core/devices/dev_info.h"
#include "core/stores/user_settings.h"
#include "live/streams/dev_controls.h"

// Gives every record the messaging control and its sink, and a main-stream
// and a sub-stream object on the pull control (each advised to it).
void CreateStreamObjects(std::list<DevInfo>& devices, const DevControls& controls);

// Registers every device with the messaging control in list order and stores
// the returned number in GimbroId. A video server's records share one
// registration per run of the same address and get no clock synchronisation;
// every other device gets the clock synchronisation of `sync`. The log line of
// each registration shows the password masked.
void RegisterDevices(std::list<DevInfo>& devices, CGimbroCtrl* gimbro, const SyncTimeInfo& sync);
