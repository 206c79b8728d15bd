// The device page's form as the user filled it in, the checks an added device
// must pass, and the device records made from it, without windows.
//
// Texts are the program's GBK text as typed. A text longer than the record
// field that keeps it is refused (never cut), with the form's message for
// incomplete information; so are '#' in the name, address and login (which
// the device files and relay keys cannot carry) and control characters in any
// text; ports are numbers from 1 to 65535 and the PTZ address one from 0 to 255.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "core/devices/dev_info.h"
#include "platform/win_types.h"

// The device types in the order of the page's type combo (the DevType values).
enum DevFormType { kDevFormDvs = 0, kDevFormIpc = 1, kDevFormDecoder = 2, kDevFormVss = 3, kDevFormNvr = 4 };
// The access modes ("Visit Mod", VisitMod).
enum DevVisitMode { kVisitRtsp = 0, kVisitVmq = 1, kVisitNat = 2 };
// The number of channel records of a video server: one per stream.
constexpr int kDvsStreams = 5;

// Messages of the device checks (string ids).
enum DevFormMessage : UINT {
  kMsgDevIncomplete = 607,    // "Incomplete device information!"
  kMsgDevExists = 608,        // "The device already exist!"
  kMsgDevAdded = 609,         // "Add device success!"
  kMsgNoHashCharacter = 630,  // "can not contain # character"
  kMsgDevAddFailed = 1066,    // "Add Failed"
  kMsgControlCharacter = 47001,
  kMsgPortRange = 47002,
  kMsgPtzAddressRange = 47003,
  kMsgDevAddress = 66004,     // neither an IPv4 address nor a host name that resolves
  kMsgNvrVideoPort = 66005,   // an NVR's video port leaves no port for its messages
  kMsgNameSeparator = 66013,  // a name with '/' or a backslash names no record folder
  kMsgNameDots = 66014,       // nor does "." or ".."
};

struct DevForm {
  std::string group, name, address, videoPort, ptzPort, ptzAddress, login, password;
  int type = kDevFormIpc;
  int visitMode = kVisitRtsp;
  int transport = 1;  // RtpOverRtsp: the transport combo's index
  int stream = 0;     // 0 sub-stream, 1 main stream
  // The stream labels of a video server's five channels, "Stream1" ..
  // "Stream5" in the interface language: the channels' names end in them.
  std::vector<std::string> streamLabels;
};

// The first refusal of the form, before any list is looked at: 607 for an
// empty or too long field (group, name, address, login or password; the
// video and PTZ ports of every type but decoders and relay servers), 630 for
// a '#', 47001 for a control character, 47002 for a port that is no number
// from 1 to 65535 (a relay server's port is the video port), 47003 for a PTZ
// address that is no number from 0 to 255, 66005 for an NVR whose video
// port + 1 (its message port) is no port, 66004 for an address that is
// neither a dotted IPv4 address nor a host name (a NAT device's address is
// its serial number), 66013 or 66014 for a name that cannot name the device's
// record folder (a separator in it; "." or ".."): a device that records keeps
// its files in a folder of its name. 0 when the form may be added.
UINT CheckDevForm(const DevForm& form);

// The form's fields that an add or a change needs.
enum class DevFormField { kNone, kGroup, kName, kAddress, kLogin, kPassword, kVideoPort, kPtzPort };
// The first of them that is empty, in the order the checks read them: group,
// name, address, login, password, then the video and PTZ ports of the types
// that need them (all but decoders and relay servers). kNone when none is.
DevFormField FirstEmptyField(const DevForm& form);

// Whether the form's address is a host name that must resolve (within
// kHostLookupMs) before the device is added or changed.
bool NeedsAddressLookup(const DevForm& form);

// The duplicate test against the device list: 608 when a record has the
// typed name as its DevName or DevId, or the name of one of the new records
// as its DevName, or (for a device added, `address`) the typed address with
// both typed ports; else 0. The records whose DevId is `changedDevId` (a
// device being changed) are left out: a device is one by its records, and a
// changed device may share its address and ports with another one (several
// devices behind one router).
UINT CheckDevDuplicate(const DevForm& form, const std::list<DevInfo>& devices, const char* changedDevId = nullptr,
                       bool address = true);

// The records of the device, in list order (a video server: its five
// channels, "<name>-Stream1" .. "<name>-Stream5"); only the stored fields are
// set, the run-time words and controls stay empty. For a relay server: none.
std::vector<DevInfo> BuildDevRecords(const DevForm& form);

// atoi of a decimal field, as the records take it ("" and text give 0).
int FieldNumber(const std::string& text);
