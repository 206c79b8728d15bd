// The batch add of cameras found on the LAN: which found cameras are left
// out, and the device records each of the others becomes (by its model: a
// video server of the product line gives five stream records, a decoder one
// record in the group "Decoder", "NVR" a recorder, a model holding "NVR-" a
// recorder of the maker with the NVR flag, anything else a camera). The
// records then go through the common add steps of the page.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "core/devices/dev_info.h"
#include "maker/findro/findro.h"

// The models of the product line that the batch add knows by name (compared
// exactly): its video server and its decoder.
constexpr char kVideoServerModel[] = "DVS";
constexpr char kDecoderModel[] = "Decoder";
// The group that decoders join.
constexpr char kDecoderGroup[] = "Decoder";

enum class BatchSkip {
  kAdd,      // added
  kKnown,    // left out: a device has a name its records would have, or its serial number
  kCounted,  // left out, but counts as done: a device is at its address
};

// Whether a found camera is added, and when not, why: what of it a device of
// the list (or of the batch before it) has, and that device's name.
struct BatchSkipReason {
  enum Why {
    kNone,          // added
    kNameTaken,     // a device has a name its records would have (its address, a video server's "<address>-StreamN")
    kSerialKnown,   // a device has its serial number
    kAddressTaken,  // a device is at its address
  };
  BatchSkip skip = BatchSkip::kAdd;
  Why why = kNone;
  std::string device;  // the DevName of the device that has it
};

// Against the device list and the records `coming` after it (the batch's
// so far): a device with a name the found camera's records would have (its
// IP address; a video server's stream names), or with its serial number (an
// empty serial number matches none), leaves it out; else the first device
// whose IPAddr (or DevName) is that address leaves it out as done.
BatchSkipReason BatchSkipOf(const FindroDeviceInfo& found, const std::list<DevInfo>& devices,
                            const std::vector<DevInfo>& coming = {});

struct BatchDevice {
  std::vector<DevInfo> records;  // one; five for a video server
  bool decoder = false;
  bool videoServer = false;
  bool recorder = false;
};

// The records of one found camera: its addresses, ports, login and serial
// number; DevId its IP address; `group` as its group; PtzAddr the number of
// devices in the list + 1, or 0 above 255; access mode 0 and RTP over RTSP,
// but for recorders. Texts are copied within their fields.
BatchDevice BatchRecords(const FindroDeviceInfo& found, const std::string& group, size_t devicesInList);

// A whole batch, planned against the device list before anything is added:
// the found cameras in order, each left out or made into records against
// the list as the cameras before it leave it (BatchSkipOf, BatchRecords).
struct BatchLeftOut {
  std::string address;  // the found camera's IP address
  BatchSkipReason reason;
};
struct BatchPlan {
  std::vector<DevInfo> records;       // every record to add, device after device
  bool done = false;                  // something is added, or counts as done
  bool decoder = false;               // a decoder is among them
  std::vector<BatchLeftOut> leftOut;  // the cameras not added, in order, with why
};
BatchPlan PlanBatchAdd(const std::vector<FindroDeviceInfo>& cameras, const std::string& group,
                       const std::list<DevInfo>& devices);

// Appends the group that decoders join unless there is one; true when it was
// appended.
bool AddDecoderGroup(std::list<DevGroupInfo>& groups);

// The group of a batch: the group last shown on the page, or else the
// default group (type 1); empty when there is neither.
std::string BatchGroup(const std::string& shownGroup, const std::list<DevGroupInfo>& groups);
