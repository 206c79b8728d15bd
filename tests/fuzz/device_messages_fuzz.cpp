// Feeds arbitrary bytes to what the program makes of a device's messages once
// the messaging control has cut them out of the connection: the first byte
// picks the message, the rest is its body. Alarm records (168 bytes, cut or
// padded) are taken as the alarm panel takes a local device's alarm of every
// device type and as it takes a relay peer's, with their time texts; the
// maintenance answers (file-system version, storage devices with the panels
// they fill) and an NVR's replay media (parameter text, media packets) are
// read as their pages read them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "alarm_map_wall/alarm/alarm_intake.h"
#include "alarm_map_wall/alarm/alarm_record.h"
#include "records/playback/replay_media.h"
#include "settings/maintenance/maint_messages.h"

namespace {

void TakeAlarm(const uint8_t* data, size_t size) {
  AlarmRecord record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(&record, data, std::min(size, sizeof record));  // the words arrive little-endian
  for (int devType = 0; devType <= 4; ++devType) {
    for (int filter = 0; filter <= 1; ++filter) {
      const AlarmIntake intake = TakeLocalAlarm(devType, record, filter);
      if (intake.accepted && intake.record.year < kFirstAlarmYear) __builtin_trap();
      if (intake.accepted && intake.timeText.size() > 64) __builtin_trap();
    }
  }
  const AlarmIntake remote = TakeRemoteAlarm(record, 0);
  const int64_t value = AlarmTimeValue(record);
  FormatAlarmDateTime(value);
  AlarmDayText(value);
  AlarmTimeText(remote.record);
  RelayRecordOf(record);
}

void ReadStorage(const std::string& text) {
  const maint::PanelCaptions captions{"Total space", "Used space", "Free space", "Percent", "(Unmount)"};
  maint::EmptyPanel(captions);
  if (const auto disks = maint::ParseStorage(text)) {
    for (const maint::Disk& disk : *disks) maint::ViewOfDisk(disk, captions);
  }
}

void ReadReplay(const std::string& text) {
  replaymedia::NvrMediaParam param;
  if (replaymedia::ParseNvrMediaParam(text, &param)) {
    if (!param.hasVideo && !param.video.empty()) __builtin_trap();
    replaymedia::TextBlockSize(param.video);
    replaymedia::TextBlockSize(param.audio);
  }
}

void ReadPacket(const uint8_t* data, size_t size) {
  replaymedia::NvrPacket packet;
  if (!replaymedia::ParseNvrPacket(data, static_cast<long>(size), &packet)) return;
  if (packet.payload < data || packet.length < 0 || packet.payload + packet.length > data + size) __builtin_trap();
  if (packet.length >= 16) replaymedia::HeaderTimeMs(packet.payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  // Texts end at their first zero byte, as the control hands them on.
  const std::string text(reinterpret_cast<const char*>(body), strnlen(reinterpret_cast<const char*>(body), length));
  switch (data[0] % 5) {
    case 0: TakeAlarm(body, length); break;
    case 1: maint::ParseVersion(text); break;
    case 2: ReadStorage(text); break;
    case 3: ReadReplay(text); break;
    default: ReadPacket(body, length); break;
  }
  return 0;
}
