// While the device list ("DevInfo.xml") could not be read, the program runs
// without devices. An unread list is not an empty one: the files that name
// devices (the record schemes, the panes shown last, the patrol plans, the
// broadcast list, the TV wall, the maps) are held, kept on disk as they were,
// so that nothing derived from the empty list is written over them, neither
// at a save nor at the exit. What still names a device in them is not
// forgotten when they are read either.
//
// The hold ends when the operator saves a device list himself (a device
// added, changed or removed, a group changed on the device page): from then
// on the device list is his, and the files follow it.
#pragma once

#include <string>

void HoldDeviceStores();
void ReleaseDeviceStores();
bool DeviceStoresHeld();

// Whether `path` is one of the files that name devices and they are held now.
bool IsHeldDeviceStore(const std::string& path);
