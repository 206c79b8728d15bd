/*
 * Plans a batch add of cameras found by the LAN search: each camera is checked against the device
 * list and the records planned so far, so a camera later in the batch is checked against earlier
 * ones too, and a camera that may be added has its records built and appended. The plan's records,
 * left-out cameras and flags go back to the page, which applies them.
 */
#include "settings/devices/lan_batch_add.h"

#include <algorithm>
#include <cstdio>

#include "core/text/fixed_text.h"

namespace {

// The five streams of a video server, paired index by index with the resolution text each stream
// record gets.
constexpr const char* kStreamNames[5] = {"Stream1", "Stream2", "Stream3", "Stream4", "Stream5"};
constexpr const char* kStreamResolutions[5] = {"10", "20", "30", "40", "cif"};

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  CopyFixedText(field, text.c_str());
}

}  // namespace

namespace {

// The first device of the list, then of the batch, that `has` something; null when none.
template <class Has>
const DevInfo* FirstThat(const std::list<DevInfo>& devices, const std::vector<DevInfo>& coming, Has has) {
  // The device list is searched before the batch, so a clash with an existing device is the one
  // reported.
  const auto listed = std::find_if(devices.begin(), devices.end(), has);
  if (listed != devices.end()) return &*listed;
  const auto batched = std::find_if(coming.begin(), coming.end(), has);
  return batched != coming.end() ? &*batched : nullptr;
}

// The names the found camera's records would have.
std::vector<std::string> RecordNames(const FindroDeviceInfo& found) {
  const std::string address = FindroText(found.IPAddr);
  if (FindroText(found.Model) != kVideoServerModel) return {address};
  std::vector<std::string> names{address};
  for (const char* stream : kStreamNames) names.push_back(address + "-" + stream);
  return names;
}

}  // namespace

BatchSkipReason BatchSkipOf(const FindroDeviceInfo& found, const std::list<DevInfo>& devices,
                            const std::vector<DevInfo>& coming) {
  const std::string address = FindroText(found.IPAddr);
  const std::string serial = FindroText(found.SerialNo);
  const std::vector<std::string> names = RecordNames(found);
  const auto reason = [](BatchSkip skip, BatchSkipReason::Why why, const DevInfo* device) {
    return BatchSkipReason{skip, why, FixedText(device->DevName)};
  };
  // The first match decides: a taken record name, then a known serial, both skipping the camera as
  // known; an address used as another device's IP or name is only counted.
  if (const DevInfo* named = FirstThat(devices, coming, [&](const DevInfo& device) {
        return std::find(names.begin(), names.end(), FixedTextView(device.DevName)) != names.end();
      })) {
    return reason(BatchSkip::kKnown, BatchSkipReason::kNameTaken, named);
  }
  if (const DevInfo* same = FirstThat(devices, coming, [&](const DevInfo& device) {
        // An empty serial never matches, so cameras without one are told apart by name and address
        // alone.
        return !serial.empty() && FixedTextView(device.DevSN) == serial;
      })) {
    return reason(BatchSkip::kKnown, BatchSkipReason::kSerialKnown, same);
  }
  if (const DevInfo* there = FirstThat(devices, coming, [&](const DevInfo& device) {
        return FixedTextView(device.IPAddr) == address || FixedTextView(device.DevName) == address;
      })) {
    return reason(BatchSkip::kCounted, BatchSkipReason::kAddressTaken, there);
  }
  return {};
}

BatchDevice BatchRecords(const FindroDeviceInfo& found, const std::string& group, size_t devicesInList) {
  const std::string address = FindroText(found.IPAddr);
  const std::string model = FindroText(found.Model);
  DevInfo record;
  Put(record.DevSN, FindroText(found.SerialNo));
  Put(record.DevId, address);
  Put(record.GroupName, group);
  Put(record.LoginName, FindroText(found.LoginName));
  Put(record.LoginPsw, FindroText(found.LoginPsw));
  Put(record.IPAddr, address);
  Put(record.MACAddr, FindroText(found.MACAddr));
  Put(record.NetMask, FindroText(found.NetMask));
  Put(record.GateWay, FindroText(found.GateWay));
  Put(record.DNS1, FindroText(found.DNS1));
  Put(record.DNS2, FindroText(found.DNS2));
  record.EnableDHCP = found.EnableDHCP;
  record.VideoPort = found.VideoPort;
  record.Auth = found.Auth;
  record.PtzPort = found.Port;
  record.WebPort = found.WebPort;
  record.VisitMod = 0;
  record.RtpOverRtsp = 1;
  // PtzAddr is the record's position after the list and the batch so far, counted from 1, and 0
  // from 256 on; e.g. 3 devices listed and 2 records planned give 6.
  const size_t ptzAddr = devicesInList + 1;
  record.PtzAddr = ptzAddr > 255 ? 0 : static_cast<int>(ptzAddr);

  BatchDevice device;
  if (model == kVideoServerModel) {
    device.videoServer = true;
    record.DevType = 0;
    // The five stream records share every field but name and resolution; the one record is changed
    // and copied on each pass.
    for (int i = 0; i < 5; ++i) {
      char name[sizeof(record.DevName)];
      std::snprintf(name, sizeof name, "%s-%s", address.c_str(), kStreamNames[i]);
      Put(record.DevName, name);
      Put(record.Resolution, kStreamResolutions[i]);
      device.records.push_back(record);
    }
    return device;
  }
  Put(record.DevName, address);
  if (model == kDecoderModel) {
    device.decoder = true;
    record.DevType = 2;
    Put(record.GroupName, kDecoderGroup);
  } else if (model == "NVR" || model.find("NVR-") != std::string::npos) {
    device.recorder = true;
    record.DevType = kDevTypeNvr;
    record.bNvrFlag = model == "NVR" ? 0 : 1;
    record.VisitMod = 1;
    record.RtpOverRtsp = 2;
    // An NVR's PTZ port is its video port plus one, and the found port becomes its configuration
    // port.
    record.PtzPort = record.VideoPort + 1;
    record.CfgPort = found.Port;
  } else {
    record.DevType = 1;
  }
  if (!device.decoder) {
    Put(record.Resolution, "cif");
    Put(record.DefRes, "cif");
  }
  device.records.push_back(record);
  return device;
}

BatchPlan PlanBatchAdd(const std::vector<FindroDeviceInfo>& cameras, const std::string& group,
                       const std::list<DevInfo>& devices) {
  BatchPlan plan;
  for (const FindroDeviceInfo& camera : cameras) {
    const BatchSkipReason reason = BatchSkipOf(camera, devices, plan.records);
    // A taken address still marks the plan done, though the camera is listed as left out.
    if (reason.skip == BatchSkip::kCounted) plan.done = true;
    if (reason.skip != BatchSkip::kAdd) {
      plan.leftOut.push_back(BatchLeftOut{FindroText(camera.IPAddr), reason});
      continue;
    }
    // A video server advances the count by five, so later PtzAddr values rise by as much.
    const BatchDevice device = BatchRecords(camera, group, devices.size() + plan.records.size());
    plan.records.insert(plan.records.end(), device.records.begin(), device.records.end());
    plan.decoder = plan.decoder || device.decoder;
    plan.done = true;
  }
  return plan;
}

bool AddDecoderGroup(std::list<DevGroupInfo>& groups) {
  for (const DevGroupInfo& group : groups) {
    if (FixedTextView(group.GroupName) == kDecoderGroup) return false;
  }
  DevGroupInfo& group = groups.emplace_back();
  CopyFixedText(group.GroupName, kDecoderGroup);
  return true;
}

std::string BatchGroup(const std::string& shownGroup, const std::list<DevGroupInfo>& groups) {
  if (!shownGroup.empty()) return shownGroup;
  for (const DevGroupInfo& group : groups) {
    // With no group shown, the first group of nType 1 is used; empty when the list has none.
    if (group.nType == 1) return FixedText(group.GroupName);
  }
  return {};
}
