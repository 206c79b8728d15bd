// The elements of a "Dev" element of "DevInfo.xml": the stored fields of a
// device record in the order the writer emits them, then "AlarmLink0" to
// "AlarmLink8" with the fields of an alarm-linkage entry.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/config_files/xml_fields.h"
#include "core/devices/dev_info.h"

#define DEV_TEXT(f) VEMO_XML_TEXT(DevInfo, f)
#define DEV_INT(f) VEMO_XML_INT(DevInfo, f)

// The stored fields in the order the writer emits them (the alarm links follow).
inline constexpr XmlField kDevFields[] = {
    DEV_INT(DevType),
    DEV_TEXT(DevSN),
    DEV_TEXT(DevId),
    DEV_TEXT(DevName),
    DEV_TEXT(GroupName),
    DEV_TEXT(LoginName),
    DEV_TEXT(LoginPsw),
    DEV_TEXT(MACAddr),
    DEV_TEXT(IPAddr),
    DEV_TEXT(NetMask),
    DEV_TEXT(GateWay),
    DEV_TEXT(DNS1),
    DEV_TEXT(DNS2),
    DEV_TEXT(ProtocolType),
    DEV_TEXT(Resolution),
    DEV_TEXT(DefRes),
    DEV_TEXT(Status),
    DEV_INT(VisitMod),
    DEV_INT(Auth),
    DEV_INT(EnableDHCP),
    DEV_INT(PtzPort),
    DEV_INT(CfgPort),
    DEV_INT(NVRChannels),
    DEV_INT(CurNVRChannel),
    DEV_INT(PtzAddr),
    DEV_INT(RtpOverRtsp),
    DEV_INT(nPltDev),
    DEV_TEXT(DevDomainName),
    DEV_INT(VideoPort),
    DEV_INT(WebPort),
    DEV_INT(CurStoragePath),
    // Set by the LAN search's batch add for the maker's NVRs (their own
    // configuration pages then open); kept so that it outlives a restart.
    // Readers that do not know the element pass it over.
    XmlField{"NvrFlag", offsetof(DevInfo, bNvrFlag), 0},
};

inline constexpr XmlField kAlarmLinkFields[] = {
    VEMO_XML_INT(AlarmLinkInfo, AlarmType),      VEMO_XML_INT(AlarmLinkInfo, OnOff),
    VEMO_XML_INT(AlarmLinkInfo, CauseType),      VEMO_XML_INT(AlarmLinkInfo, AlarmTime),
    VEMO_XML_TEXT(AlarmLinkInfo, VoiceFilePath),
};

#undef DEV_TEXT
#undef DEV_INT

// "AlarmLink0" .. "AlarmLink8": the entry index, or -1 for any other name.
inline int AlarmLinkIndex(std::string_view name) {
  constexpr size_t kPrefix = sizeof "AlarmLink" - 1;
  static_assert(kAlarmLinkCount <= 10, "one digit");
  if (name.size() != kPrefix + 1 || name.compare(0, kPrefix, "AlarmLink") != 0) return -1;
  const char digit = name[kPrefix];
  return digit >= '0' && digit < '0' + kAlarmLinkCount ? digit - '0' : -1;
}
