// The channel records that a changed NVR keeps: each one is the changed NVR's
// own record with the channel's name and number, every other field included
// (the run-time words above all, which no form shows and no file stores).
#include "settings/devices/dev_modify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/fixed_text.h"

namespace {

constexpr int kChannels = 16;

// Every field of a record but its name and channel number, as text, so that
// a difference names the field.
std::vector<std::string> FieldsBesidesNameAndChannel(const DevInfo& dev) {
  std::vector<std::string> fields;
  auto add = [&fields](const char* name, const std::string& value) {
    fields.push_back(std::string(name) + "=" + value);
  };
  auto number = [&add](const char* name, long long value) { add(name, std::to_string(value)); };
#define VEMO_NUMBER(field) number(#field, static_cast<long long>(dev.field))
#define VEMO_TEXT(field) add(#field, FixedText(dev.field))
  number("bRecording", dev.bRecording);
  number("bWatched", dev.bWatched);
  number("LiveStreamKind", dev.LiveStreamKind);
  number("RecStreamKind", dev.RecStreamKind);
  number("MainStreamId", dev.MainStreamId);
  number("SubStreamId", dev.SubStreamId);
  number("nMotionAlarm", dev.nMotionAlarm);
  number("nIOAlarm", dev.nIOAlarm);
  VEMO_NUMBER(bAlarmFlag);
  VEMO_NUMBER(nAlarmBlinkCount);
  VEMO_NUMBER(bAlarmBlink);
  VEMO_NUMBER(nOnline);
  VEMO_NUMBER(bNvrFlag);
  VEMO_NUMBER(GimbroId);
  VEMO_NUMBER(AlarmRecStart);
  VEMO_NUMBER(AlarmRecStartStatus);
  VEMO_NUMBER(RecAudioOn);
  VEMO_NUMBER(RecSpanId);
  VEMO_TEXT(RecSchemeName);
  VEMO_NUMBER(bNoAutoSwitch);
  VEMO_TEXT(RecFolder);
  VEMO_TEXT(RecFileName);
  VEMO_TEXT(RelayStreamSuffix);
  add("pRtspEvent1", std::to_string(reinterpret_cast<uintptr_t>(dev.pRtspEvent1.get())));
  add("pRtspEvent2", std::to_string(reinterpret_cast<uintptr_t>(dev.pRtspEvent2.get())));
  add("pGimbroCtrl", std::to_string(reinterpret_cast<uintptr_t>(dev.pGimbroCtrl)));
  add("pGimbroEvents", std::to_string(reinterpret_cast<uintptr_t>(dev.pGimbroEvents)));
  VEMO_TEXT(DevSN);
  VEMO_TEXT(DevId);
  VEMO_TEXT(GroupName);
  VEMO_TEXT(MACAddr);
  VEMO_TEXT(IPAddr);
  VEMO_TEXT(NetMask);
  VEMO_TEXT(GateWay);
  VEMO_TEXT(DNS1);
  VEMO_TEXT(DNS2);
  add("Resolution", std::string(dev.Resolution, sizeof dev.Resolution));
  VEMO_TEXT(DefRes);
  VEMO_TEXT(ProtocolType);
  VEMO_TEXT(LoginName);
  VEMO_TEXT(LoginPsw);
  VEMO_TEXT(Status);
  VEMO_TEXT(DevDomainName);
  VEMO_NUMBER(VisitMod);
  VEMO_NUMBER(DevType);
  VEMO_NUMBER(EnableDHCP);
  VEMO_NUMBER(VideoPort);
  VEMO_NUMBER(Auth);
  VEMO_NUMBER(RtpOverRtsp);
  VEMO_NUMBER(PtzPort);
  VEMO_NUMBER(CfgPort);
  VEMO_NUMBER(PtzAddr);
  VEMO_NUMBER(WebPort);
  VEMO_NUMBER(CurStoragePath);
  VEMO_NUMBER(NVRChannels);
  VEMO_NUMBER(nPltDev);
  for (const AlarmLinkInfo& link : dev.AlarmLink) {
    add("AlarmLink", std::to_string(link.AlarmType) + "/" + std::to_string(link.OnOff) + "/" +
                         std::to_string(link.CauseType) + "/" + std::to_string(link.AlarmTime) + "/" +
                         FixedText(link.VoiceFilePath));
  }
#undef VEMO_NUMBER
#undef VEMO_TEXT
  return fields;
}

DevInfo NvrRecord(const char* id, int channel) {
  DevInfo dev;
  CopyFixedText(dev.DevId, id);
  CopyFixedText(dev.DevName, channel == 0 ? id : ("Channel-" + std::to_string(channel)).c_str());
  CopyFixedText(dev.IPAddr, "10.0.0.9");
  CopyFixedText(dev.LoginName, "admin");
  dev.DevType = kDevTypeNvr;
  dev.NVRChannels = kChannels;
  dev.CurNVRChannel = channel;
  dev.VideoPort = 554;
  dev.PtzPort = 8091;
  return dev;
}

}  // namespace

// The rename of a 16-channel NVR: the form gave the NVR's one record under its
// new name, with run-time words of its own; each of the 16 channel records
// that follow is that record, field for field, but for its name and number.
TEST(KeepNvrChannelsTest, EveryChannelRecordIsTheChangedNvrsRecordButForItsNameAndNumber) {
  std::vector<DevInfo> before{NvrRecord("Store", 0)};
  for (int channel = 1; channel <= kChannels; ++channel) before.push_back(NvrRecord("Store", channel));

  DevInfo changed = NvrRecord("Shop", 0);
  changed.NVRChannels = 0;  // the form does not give the count: the NVR's record does
  changed.bRecording = 7;
  changed.bWatched = 3;
  changed.LiveStreamKind = 1;
  changed.RecStreamKind = 1;
  changed.nMotionAlarm = 14;
  CopyFixedText(changed.Status, "on");
  changed.AlarmLink[4].OnOff = 1;
  std::vector<DevInfo> records{changed};

  KeepNvrChannels(before, records);

  ASSERT_EQ(records.size(), static_cast<size_t>(kChannels + 1));
  EXPECT_EQ(records.front().NVRChannels, kChannels);
  const std::vector<std::string> nvrFields = FieldsBesidesNameAndChannel(records.front());
  for (int channel = 1; channel <= kChannels; ++channel) {
    const DevInfo& record = records[static_cast<size_t>(channel)];
    EXPECT_EQ(FixedText(record.DevName), "Channel-" + std::to_string(channel));
    EXPECT_EQ(record.CurNVRChannel, channel);
    EXPECT_EQ(FieldsBesidesNameAndChannel(record), nvrFields) << "channel " << channel;
  }
}
