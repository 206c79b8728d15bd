// While the device list ("DevInfo.xml") could not be read, the program runs
// without devices. An unread list is not an empty one: the files that name
// devices (the record schemes, the panes shown last, the patrol plans, the
// broadcast list, the TV wall, the maps) are held, kept on disk as they were,
// so that nothing derived from the empty list is written over them, neither
// at a save nor at the exit. What still names a device in them is not
// forgotten when they are read either: the stores keep it in memory as the
// file holds it.
//
// The hold ends when the operator saves a device list himself (a device
// added, changed or removed, a group changed on the device page; the page
// asks first): from then on the device list is his, and the files follow it.
// Before that list is written, each held file is kept aside byte for byte
// ("<file>.bad", or ".bad.2" ... when that name is taken, as every copy of a
// file that could not be used), so that the damaged list's copy and these
// copies put back give everything back as it was. Once the list is written,
// the stores forget the devices it lacks, as their reads do, and are written
// (the hold's end listener, set by the main window).
#pragma once

#include <functional>
#include <string>
#include <vector>

// Holds the files; `deviceListCopy` is where the device list that could not
// be read was kept aside ("" when it was left as it is).
void HoldDeviceStores(const std::string& deviceListCopy = std::string());
void ReleaseDeviceStores();
bool DeviceStoresHeld();

// Whether `path` is one of the files that name devices and they are held now.
bool IsHeldDeviceStore(const std::string& path);

// The copy of the device list that could not be read, as HoldDeviceStores
// was told ("" when none was kept, or nothing is held).
std::string HeldDeviceListCopy();

// The first device list saved while held (SaveDevInfo): each held file that
// is there is first copied beside itself byte for byte; the copies' paths.
// False when a file could not be read or copied: the copies made are removed
// again and the list is not to be written (the hold goes on).
bool SetHeldStoresAside(std::vector<std::string>* copies);
// The list could not be written after all: the copies go again.
void RemoveHeldStoreCopies(const std::vector<std::string>& copies);
// The list was written: the hold ends, the copies are logged and kept for
// HeldStoreCopies, and the listener is told (under the device list's lock:
// it only schedules the stores' work).
void EndDeviceStoreHold(const std::vector<std::string>& copies);

// The copies made when the hold last ended.
std::vector<std::string> HeldStoreCopies();

// Told when the hold ends with a device list saved; null: nobody.
void SetDeviceStoreHoldEndListener(std::function<void()> listener);
