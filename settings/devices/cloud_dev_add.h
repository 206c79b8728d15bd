// Adding the devices of a cloud account by their cloud address ("<device
// id>.<service host>") on the device page: the account service is asked for
// the device's registration (the device-information request, port 80) and
// each device of its answer becomes a platform device record.
//
// The answer: a root element whose children are read in document order:
// "err" (non-zero: refused), "msg", "ip" (where the service saw this client
// from) and "ls", one child per device with DevID, devsn, devname, devtype,
// devip, devwebport, devptzport, devvideoport, devloginuser, devloginpass and
// devreginfo (an XML text whose "network" element holds the device's own LAN
// ip, web, ptz, ph and video). A device whose devip is the client's address
// sits behind the same public address and is kept with its LAN address and
// ports. The record takes the login and password typed on the page (the
// password kept by the same rule as a typed device's, StoredDevicePassword)
// and the typed address as DevDomainName.
#pragma once

#include <string>
#include <vector>

#include "core/devices/dev_info.h"
#include "settings/devices/dev_add.h"

class TiXmlElement;

// More devices than one cloud address can stand for: an answer that lists
// more is refused whole, before anything is added.
constexpr int kMaxCloudDevices = 256;

enum CloudAddMessage : UINT {
  kMsgCloudAddFailed = 1444,  // "Add failed" ("添加失败")
  kMsgCloudTooMany = 47004,
  kMsgCloudPartlyAdded = 66003,  // the service refused after %d devices were added
};

// What the page's form gives the cloud add (GBK as typed).
struct CloudDevForm {
  std::string address, login, password, group;
};

// Splits the address at its first '.': false when there is none, when it is
// the first character, or when no host follows.
bool SplitCloudAddress(const std::string& address, std::string* devId, std::string* host);

// The device-information request on the calling thread: the host is looked
// up within kHostLookupMs first, then asked at CloudDevicePort(). `result` is
// the cloud client's (0 with the answer's text).
struct CloudDevInfoAnswer {
  int result = 0;
  std::string answer;
};
CloudDevInfoAnswer RequestCloudDevInfo(const std::string& host, const std::string& devId);

// The devices an answer lists.
struct CloudDevices {
  bool parsed = false;           // the answer is an XML document with a root element
  bool tooMany = false;          // it lists more than kMaxCloudDevices devices: none taken
  bool refused = false;          // an "err" that is not 0; the devices listed before it are kept
  std::vector<DevInfo> records;  // the devices with an address, in the answer's order
};

// Reads the devices of the answer into records (CloudDeviceRecord), without
// adding any; the reading stops at an "err" that is not 0.
CloudDevices ReadCloudDevices(const std::string& answer, const CloudDevForm& form);

// The devices of `records` that an add takes: those whose serial number is
// neither listed (records `going` aside, which a change takes out) nor given
// by an earlier record, in their order.
std::vector<DevInfo> CloudRecordsToAdd(const std::vector<DevInfo>& records,
                                       const std::vector<const DevInfo*>& going = {});

// Adds the records (CloudRecordsToAdd) with the common channel steps (clock
// synchronisation, default scheme). Nothing is saved here.
void AddCloudDeviceRecords(const std::vector<DevInfo>& records, const DevAddServices& services);

// What the cloud add makes of an answer, before anything is added: every
// device of the answer that has an address and whose serial number is not
// listed yet; a non-zero "err" stops the reading there, devices before it
// are taken.
struct CloudAddPlan {
  bool parsed = false;           // the answer is an XML document with a root element
  bool tooMany = false;          // it lists more than kMaxCloudDevices devices: nothing taken
  bool refused = false;          // an "err" that is not 0
  int listed = 0;                // devices of the answer whose serial number is listed already
  std::vector<DevInfo> records;  // the records to add
};
CloudAddPlan PlanCloudAdd(const std::string& answer, const CloudDevForm& form);

// The record of one device entry of the answer; `clientIp` the answer's "ip".
DevInfo CloudDeviceRecord(const TiXmlElement* entry, const std::string& clientIp, const CloudDevForm& form);
