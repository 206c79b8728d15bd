#include "alarm_map_wall/alarm/alarm_intake.h"

#include "alarm_map_wall/alarm/alarm_types.h"
#include "core/devices/dev_info.h"
#include "core/text/fixed_text.h"
#include "platform/language/string_table.h"
#include "relay/login/vss_info.h"

namespace {

// The offline-alarm filter drops the general table's "Device Disconneted" and
// "Device Connected" (codes 1 and 2). An NVR's codes 1 and 2 are "Disk Full"
// and "Disk Error": those are never filtered.
bool Filtered(int type, int filterAlarm) { return filterAlarm != 0 && (type == 1 || type == 2); }

AlarmIntake Dropped(const AlarmRecord& record) {
  AlarmIntake intake;
  intake.record = record;
  return intake;
}

AlarmIntake Take(const AlarmKind& kind, const AlarmRecord& record) {
  AlarmIntake intake = Dropped(record);
  if (kind.dropped) return intake;
  intake.accepted = true;
  intake.text = kind.stringId != 0 ? LoadStringA(kind.stringId) : std::string();
  intake.soundClass = kind.soundClass;
  intake.timeValue = AlarmTimeValue(record);
  intake.timeText = AlarmTimeText(record);
  return intake;
}

}  // namespace

AlarmIntake TakeLocalAlarm(int devType, AlarmRecord record, int filterAlarm) {
  if (record.year < kFirstAlarmYear) record.year = kFirstAlarmYear;
  if (devType != kDevTypeNvr && Filtered(record.type, filterAlarm)) return Dropped(record);
  return Take(AlarmKindOf(devType, record.type, record.subFlag), record);
}

AlarmIntake TakeRemoteAlarm(const AlarmRecord& record, int filterAlarm) {
  if (Filtered(record.type, filterAlarm)) return Dropped(record);
  return Take(GeneralAlarmKind(record.type, record.subFlag), record);
}

AlarmReport MakeAlarmReport(const std::string& localMac, const DevInfo& dev, const AlarmRecord& record) {
  AlarmReport report;
  char key[260] = {};
  CopyFixedText(key, FormatDeviceKey(localMac.c_str(), FixedText(dev.IPAddr).c_str()).c_str());
  report.key = key;
  // The word that names the device among those at its address: a video
  // server's channel number, a camera's tag (an NVR's alarms name the NVR).
  if (dev.DevType != kDevTypeNvr) {
    report.channel = static_cast<LONG>(Pelk_ChannelWord(dev.DevType, FixedText(dev.DevName).c_str()));
  }
  report.record = RelayRecordOf(record);
  return report;
}

std::string RelayAlarmRowName(const std::string& devName, const std::string& serverName) {
  return serverName.empty() ? devName : devName + " (" + serverName + ")";
}
