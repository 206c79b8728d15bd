#include "settings/devices/dev_form.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/program/startup_settings.h"
#include "core/text/fixed_text.h"
#include "platform/files/paths.h"
#include "settings/devices/host_lookup.h"

namespace {

// The longest texts the record fields keep: their sizes less the terminating zero.
constexpr size_t kGroupRoom = sizeof(DevInfo::GroupName) - 1;
constexpr size_t kNameRoom = sizeof(DevInfo::DevId) - 1;
constexpr size_t kAddressRoom = sizeof(DevInfo::IPAddr) - 1;
constexpr size_t kSerialRoom = sizeof(DevInfo::DevSN) - 1;
constexpr size_t kLoginRoom = sizeof(DevInfo::LoginName) - 1;
constexpr size_t kPasswordRoom = sizeof(DevInfo::LoginPsw) - 1;
// A relay server keeps longer logins (Vemo2Node); its password is always a digest.
constexpr size_t kVssLoginRoom = 259;

constexpr int kMaxPort = 65535;
constexpr int kMaxPtzAddress = 255;

// The channel resolutions of a video server's five records.
constexpr const char* kDvsResolution[kDvsStreams] = {"10", "20", "30", "40", "cif"};

bool NeedsPorts(int type) { return type != kDevFormDecoder && type != kDevFormVss; }

// In NAT mode the address is the device's serial number.
bool IsSerialAddress(const DevForm& form) { return form.type != kDevFormVss && form.visitMode == kVisitNat; }

bool HasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// A decimal number from `low` to `high`, digits only.
bool IsNumberIn(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 6) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const int value = std::atoi(text.c_str());
  return value >= low && value <= high;
}

// The stream label of a video server's channel (0 .. 4).
std::string StreamLabel(const DevForm& form, int channel) {
  if (channel < static_cast<int>(form.streamLabels.size())) return form.streamLabels[channel];
  return "Stream" + std::to_string(channel + 1);
}

size_t LongestLabel(const DevForm& form) {
  size_t longest = 0;
  for (int channel = 0; channel < kDvsStreams; ++channel)
    longest = std::max(longest, StreamLabel(form, channel).size());
  return longest;
}

// The DevName of a channel record: a video server's channels carry their stream label.
std::string ChannelName(const DevForm& form, int channel) {
  return form.type == kDevFormDvs ? form.name + "-" + StreamLabel(form, channel) : form.name;
}

bool IsTooLong(const DevForm& form) {
  const bool vss = form.type == kDevFormVss;
  const size_t nameRoom = form.type == kDevFormDvs ? kNameRoom - 1 - LongestLabel(form) : kNameRoom;
  const size_t addressRoom = !vss && form.visitMode == kVisitNat ? kSerialRoom : kAddressRoom;
  // A password kept as its digest may be of any length the edit takes.
  const bool digest = vss || g_szInstallNumber[0] != '\0';
  return form.group.size() > kGroupRoom || form.name.size() > nameRoom || form.address.size() > addressRoom ||
         form.login.size() > (vss ? kVssLoginRoom : kLoginRoom) || (!digest && form.password.size() > kPasswordRoom);
}

}  // namespace

int FieldNumber(const std::string& text) { return std::atoi(text.c_str()); }

UINT CheckDevForm(const DevForm& form) {
  for (const std::string* text : {&form.group, &form.name, &form.address, &form.login, &form.password}) {
    if (text->empty()) return kMsgDevIncomplete;
  }
  if (IsTooLong(form)) return kMsgDevIncomplete;
  if (NeedsPorts(form.type) && (form.videoPort.empty() || form.ptzPort.empty())) return kMsgDevIncomplete;
  for (const std::string* text : {&form.name, &form.address, &form.login}) {
    if (text->find('#') != std::string::npos) return kMsgNoHashCharacter;
  }
  // The device's record folder is named after it (a relay server records nothing).
  if (form.type != kDevFormVss && paths::HasSeparator(form.name)) return kMsgNameSeparator;
  if (form.type != kDevFormVss && (form.name == "." || form.name == "..")) return kMsgNameDots;
  for (const std::string* text : {&form.group, &form.name, &form.address, &form.videoPort, &form.ptzPort,
                                  &form.ptzAddress, &form.login, &form.password}) {
    if (HasControlCharacter(*text)) return kMsgControlCharacter;
  }
  // A decoder's ports may stay empty; what is typed must be a port.
  const bool portsNeeded = NeedsPorts(form.type);
  if ((portsNeeded || form.type == kDevFormVss || !form.videoPort.empty()) &&
      !IsNumberIn(form.videoPort, 1, kMaxPort)) {
    return kMsgPortRange;
  }
  if (form.type != kDevFormVss && (portsNeeded || !form.ptzPort.empty()) && !IsNumberIn(form.ptzPort, 1, kMaxPort)) {
    return kMsgPortRange;
  }
  if (form.type != kDevFormVss && !form.ptzAddress.empty() && !IsNumberIn(form.ptzAddress, 0, kMaxPtzAddress)) {
    return kMsgPtzAddressRange;
  }
  // A recorder's messages go to the port after its video port.
  if (form.type == kDevFormNvr && FieldNumber(form.videoPort) >= kMaxPort) return kMsgNvrVideoPort;
  if (!IsSerialAddress(form) && !IsIpv4Text(form.address) && !IsHostNameText(form.address)) return kMsgDevAddress;
  return 0;
}

DevFormField FirstEmptyField(const DevForm& form) {
  const std::pair<DevFormField, const std::string*> texts[] = {
      {DevFormField::kGroup, &form.group},       {DevFormField::kName, &form.name},
      {DevFormField::kAddress, &form.address},   {DevFormField::kLogin, &form.login},
      {DevFormField::kPassword, &form.password},
  };
  for (const auto& [field, text] : texts) {
    if (text->empty()) return field;
  }
  if (NeedsPorts(form.type) && form.videoPort.empty()) return DevFormField::kVideoPort;
  if (NeedsPorts(form.type) && form.ptzPort.empty()) return DevFormField::kPtzPort;
  return DevFormField::kNone;
}

bool NeedsAddressLookup(const DevForm& form) { return !IsSerialAddress(form) && !IsIpv4Text(form.address); }

UINT CheckDevDuplicate(const DevForm& form, const std::list<DevInfo>& devices, const char* changedDevId, bool address) {
  std::vector<std::string> names;
  const int channels = form.type == kDevFormDvs ? kDvsStreams : 1;
  for (int channel = 0; channel < channels; ++channel) names.push_back(ChannelName(form, channel));
  const int videoPort = FieldNumber(form.videoPort);
  const int ptzPort = FieldNumber(form.ptzPort);
  for (const DevInfo& dev : devices) {
    if (changedDevId != nullptr && FixedTextView(dev.DevId) == changedDevId) continue;
    const std::string_view devName = FixedTextView(dev.DevName);
    // Delete and modify find a device's records by DevId: it names one device only.
    if (devName == form.name || FixedTextView(dev.DevId) == form.name) return kMsgDevExists;
    if (std::find(names.begin(), names.end(), devName) != names.end()) return kMsgDevExists;
    if (address && FixedTextView(dev.IPAddr) == form.address && dev.VideoPort == videoPort && dev.PtzPort == ptzPort)
      return kMsgDevExists;
  }
  return 0;
}

std::vector<DevInfo> BuildDevRecords(const DevForm& form) {
  std::vector<DevInfo> records;
  if (form.type == kDevFormVss) return records;
  DevInfo common;
  CopyFixedText(common.LoginPsw, StoredDevicePassword(form.password.c_str()).c_str());
  CopyFixedText(common.DevId, form.name.c_str());
  CopyFixedText(common.GroupName, form.group.c_str());
  CopyFixedText(common.IPAddr, form.address.c_str());
  CopyFixedText(common.LoginName, form.login.c_str());
  common.VideoPort = FieldNumber(form.videoPort);
  common.PtzPort = FieldNumber(form.ptzPort);
  common.PtzAddr = FieldNumber(form.ptzAddress);
  common.RtpOverRtsp = form.transport;
  common.VisitMod = form.visitMode;
  if (form.visitMode == kVisitNat) CopyFixedText(common.DevSN, form.address.c_str());
  common.DevType = form.type;

  if (form.type == kDevFormDvs) {
    for (int channel = 0; channel < kDvsStreams; ++channel) {
      DevInfo& record = records.emplace_back(common);
      CopyFixedText(record.DevName, ChannelName(form, channel).c_str());
      CopyFixedText(record.Resolution, kDvsResolution[channel]);
    }
    return records;
  }
  DevInfo& record = records.emplace_back(common);
  CopyFixedText(record.DevName, form.name.c_str());
  if (form.type == kDevFormDecoder) return records;
  if (form.stream == 0) {
    CopyFixedText(record.Resolution, "cif");
    CopyFixedText(record.DefRes, "cif");
  }
  if (form.type == kDevFormNvr) {
    // The recorder's messages go to the port after its video port; the typed
    // port is its configuration port.
    record.PtzPort = record.VideoPort + 1;
    record.CfgPort = FieldNumber(form.ptzPort);
  }
  return records;
}
