// The device list and "Config\\DevInfo.xml" that keeps it between runs.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "core/devices/dev_info.h"

struct ConfigFileProblem;

extern std::list<DevInfo> g_lstDevInfo;
extern std::list<DevGroupInfo> g_lstDevGroupInfo;
extern int g_bAlarmAudio;  // 0/1: alarm sounds on

// Reads "DevInfo.xml" into the lists. 0 when the file was parsed; -1 when it
// could not be loaded: a missing file has then had its default document
// written (the caller reads once more), a file that is there and could not
// be used is left where it is, its copy kept aside (`problem` says which). A
// file whose root is not "DevInfo" is of another kind and is kept aside as a
// damaged one is. With `problem`, what became of a file that was there and
// could not be used (also noted for the user: store_problems.h).
int LoadDevInfo(ConfigFileProblem* problem = nullptr);

// Rewrites the device and group parts and the alarm-sound switch of the existing
// file; without a loadable file it logs and writes nothing. NVR channel records
// beyond their NVR's channel count are left out. False when the file was not
// written (the lists keep what they hold, for the next save). A device list
// written ends the hold of the files that name devices (device_store_hold.h):
// only a change the operator agreed to saves it while they are held.
bool SaveDevInfo();

// What became of a change of the device list written first.
enum class DevListSave {
  kWritten,     // the file holds it: the change is to be made
  kNotWritten,  // the file could not be written (or could not be read, and is not written over): nothing changed
  kCancelled,   // the list was not read and the operator cancelled the question: nothing changed
};

// A change of the device groups: the group list as it will be, and the
// devices of the group `from` moving to the group `to` (none move when
// `from` is empty).
struct DevGroupChange {
  std::list<DevGroupInfo> groups;
  std::string from;
  std::string to;
};

// Makes the change in the lists given (the caller holds g_csAppData around
// the global ones).
void ApplyDevGroupChange(const DevGroupChange& change, std::list<DevGroupInfo>& groups, std::list<DevInfo>& devices);

// A change of the device list is written before it is made: "DevInfo.xml" is
// written as the list will be, with the records `going` (records of
// g_lstDevInfo) taken out and the records `coming` appended, and with the
// former keys as `noteKeys` changes them (a change of a device's key,
// former_names.h). The list itself stays as it is: it is held (g_csAppData)
// throughout, so no one sees it otherwise, and its records keep their places.
// Every change that writes a device list passes here: while the list could
// not be read, the operator is asked first (device_store_hold.h).
// kWritten when the file was written: the change may then be made, in memory
// and in the other stores (the former keys stay as noted). Otherwise nothing
// changed, the former keys are as they were, and the change is not to be
// made (its DevInfo.xml would not hold it).
// With `groups`, the file holds the groups as that change leaves them too.
DevListSave SaveDevInfoAsChanged(const std::vector<const DevInfo*>& going, const std::vector<DevInfo>& coming,
                                 const std::function<void()>& noteKeys = nullptr,
                                 const DevGroupChange* groups = nullptr);

// A change of the device groups is written first the same way (DevInfo.xml
// as the change leaves the lists), then made in the lists under g_csAppData.
// Unless kWritten, the lists are as they were.
DevListSave ChangeDevGroupsSaved(const DevGroupChange& change);

// The record of g_lstDevInfo with exactly this DevName and DevId, or null.
DevInfo* FindDevInfo(const char* devName, const char* devId);

// The first record of g_lstDevInfo with this DevName, or null.
DevInfo* FindDevInfoByName(std::string_view devName);

// True when a device of g_lstDevInfo has exactly this serial number.
bool IsDevSNExist(const char* sn);
