// Section 8 (AlarmLinkage): its loader, and a builder that writes the record
// back in the form the NVR sends it (names, order and encodings), so that the
// alarm and linkage edits of the pages reach the NVR.
//
//   AlarmLinkage
//     IpcAlarm    AlarmEntry AlarmType (up to 3), each with ChannelEntry Enable
//                 (up to 16): EnableTimeList enable, sched; TriggerMethod
//                 VoiceAlarm, MonitorAlarm, Email, SMS, NotifyCenter, TriggerIO;
//                 TriggerRecord ChnNum, ChnArray (MotionDetect entries only)
//     InputAlarm  PortEntry Enable (up to 4): EnableTimeList, TriggerMethod,
//                 TriggerRecord as above
//     SysAlarm    AlarmEntry (up to 6): AlarmType, VoiceAlarm, MonitorAlarm,
//                 NotifyCenter, TriggerIO
//
// The arming schedule text holds '1' for an armed hour, '0' for one not armed.
#include <tinyxml.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "harlen/link/sections/field_rules.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/sections/section_rules.h"
#include "harlen/link/xml/field_text.h"
#include "harlen/link/xml/section_xml.h"

namespace {

constexpr const char* kChannelEntry = "IpcAlarm/AlarmEntry/ChannelEntry";
constexpr const char* kPortEntry = "InputAlarm/PortEntry";

// The rules of an entry's arming, triggers and record channels, below `entry`.
#define HARLEN_LINKAGE_RULES(entry)                                                                                \
  FlagRule(entry "/EnableTimeList", "enable"), FixedTextRule(entry "/EnableTimeList", "sched", kSchedCells, "01"), \
      FlagRule(entry "/TriggerMethod", "VoiceAlarm"), FlagRule(entry "/TriggerMethod", "MonitorAlarm"),            \
      FlagRule(entry "/TriggerMethod", "Email"), FlagRule(entry "/TriggerMethod", "SMS"),                          \
      FlagRule(entry "/TriggerMethod", "NotifyCenter"), FlagRule(entry "/TriggerMethod", "TriggerIO"),             \
      NumberRule(entry "/TriggerRecord", "ChnNum", 0, 16), TextRule(entry "/TriggerRecord", "ChnArray", 17, "01")

// The fields of section 8, each by its rule (field_rules.h). A switch is 0 or
// 1; an arming schedule holds '1' (armed) or '0' per hour; the record
// channels hold '1' or '0' per channel, 1 to 16, ChnNum of them meaningful.
// Only the entries of motion detection carry their record channels: an
// entry whose type was not read may, so its channels' are not read either.
constexpr FieldRule kAlarmRules[] = {
    Deciding(TextRule("IpcAlarm/AlarmEntry", "AlarmType", sizeof IpcAlarmEntry::AlarmType),
             "IpcAlarm/AlarmEntry/ChannelEntry/TriggerRecord"),
    FlagRule(kChannelEntry, "Enable"),
    HARLEN_LINKAGE_RULES("IpcAlarm/AlarmEntry/ChannelEntry"),
    FlagRule(kPortEntry, "Enable"),
    HARLEN_LINKAGE_RULES("InputAlarm/PortEntry"),
    TextRule("SysAlarm/AlarmEntry", "AlarmType", sizeof SysAlarmEntry::AlarmType),
    FlagRule("SysAlarm/AlarmEntry", "VoiceAlarm"),
    FlagRule("SysAlarm/AlarmEntry", "MonitorAlarm"),
    FlagRule("SysAlarm/AlarmEntry", "NotifyCenter"),
    FlagRule("SysAlarm/AlarmEntry", "TriggerIO"),
};
#undef HARLEN_LINKAGE_RULES
// An entry's linkage rules, from its first: arming enable, arming schedule,
// the six triggers, ChnNum, ChnArray.
enum LinkageRule { kArmingEnable, kArmingSched, kFirstTrigger, kChnNum = kFirstTrigger + 6, kChnArray, kLinkageRules };
// clang-format off
enum AlarmRule {
  kIpcAlarmType, kChannelEnable, kChannelLinkage, kPortEnable = kChannelLinkage + kLinkageRules, kPortLinkage,
  kSysAlarmType = kPortLinkage + kLinkageRules, kSysVoice, kSysMonitor, kSysCenter, kSysTriggerIO, kAlarmRuleCount
};
// clang-format on
static_assert(kAlarmRuleCount == std::size(kAlarmRules));

uint8_t AlarmTriggers::*const kTriggerFields[6] = {&AlarmTriggers::VoiceAlarm,   &AlarmTriggers::MonitorAlarm,
                                                   &AlarmTriggers::Email,        &AlarmTriggers::SMS,
                                                   &AlarmTriggers::NotifyCenter, &AlarmTriggers::TriggerIO};

// An entry's arming, triggers and (`records`) record channels, each by its
// rule; a child element missing: its fields not read.
template <class Entry>
void LoadLinkage(const TiXmlElement* parent, const FieldRule* rules, bool records, AlarmLinkage& cfg, Entry& entry) {
  const TiXmlElement* arming = parent->FirstChildElement("EnableTimeList");
  TakeNumber(arming, rules[kArmingEnable], cfg, entry.armingEnable);
  if (const std::optional<std::string_view> sched = RuleText(arming, rules[kArmingSched])) {
    ReadArmingText(*sched, entry.arming);
  } else {
    TraceNotTaken(arming, rules[kArmingSched]);
    MarkUnread(cfg, entry.arming);
  }
  const TiXmlElement* trigger = parent->FirstChildElement("TriggerMethod");
  for (int i = 0; i < 6; ++i) TakeNumber(trigger, rules[kFirstTrigger + i], cfg, entry.trigger.*kTriggerFields[i]);
  if (!records) return;
  const TiXmlElement* record = parent->FirstChildElement("TriggerRecord");
  TakeNumber(record, rules[kChnNum], cfg, entry.ChnNum);
  TakeText(record, rules[kChnArray], cfg, entry.ChnArray);
}

void GenArming(TiXmlElement* parent, uint8_t enable, const SchedCell (&cells)[kSchedDays][kSchedHours]) {
  TiXmlElement* e = AddChild(parent, "EnableTimeList");
  e->SetAttribute("enable", enable);
  e->SetAttribute("sched", ArmingText(cells).c_str());
}

void GenTriggers(TiXmlElement* parent, const AlarmTriggers& trigger) {
  TiXmlElement* e = AddChild(parent, "TriggerMethod");
  e->SetAttribute("VoiceAlarm", trigger.VoiceAlarm);
  e->SetAttribute("MonitorAlarm", trigger.MonitorAlarm);
  e->SetAttribute("Email", trigger.Email);
  e->SetAttribute("SMS", trigger.SMS);
  e->SetAttribute("NotifyCenter", trigger.NotifyCenter);
  e->SetAttribute("TriggerIO", trigger.TriggerIO);
}

void GenRecordTrigger(TiXmlElement* parent, uint8_t chnNum, const char (&chnArray)[17]) {
  TiXmlElement* e = AddChild(parent, "TriggerRecord");
  e->SetAttribute("ChnNum", chnNum);
  SetAttrText(e, "ChnArray", chnArray);
}

bool IsMotionDetect(const char (&alarmType)[128]) { return FieldText(alarmType) == kMotionDetect; }

void LoadIpcAlarms(const TiXmlElement* ipc, AlarmLinkage& cfg) {
  cfg.ipcAlarmCount = static_cast<uint8_t>(
      ForEachRow(ipc, "AlarmEntry", kIpcAlarmTypes, [&](const TiXmlElement* entry, unsigned taken) {
        IpcAlarmEntry& alarm = cfg.ipcAlarm[taken];
        const bool typeRead = TakeText(entry, kAlarmRules[kIpcAlarmType], cfg, alarm.AlarmType);
        const bool motion = typeRead && IsMotionDetect(alarm.AlarmType);
        alarm.channelCount = static_cast<uint8_t>(
            ForEachRow(entry, "ChannelEntry", kIpcAlarmChannels, [&](const TiXmlElement* row, unsigned index) {
              AlarmChannelEntry& channel = alarm.channels[index];
              TakeNumber(row, kAlarmRules[kChannelEnable], cfg, channel.Enable);
              LoadLinkage(row, &kAlarmRules[kChannelLinkage], motion, cfg, channel);
              if (!typeRead && row->FirstChildElement("TriggerRecord") != nullptr) {
                MarkUnread(cfg, channel.ChnNum);
                MarkUnread(cfg, channel.ChnArray);
              }
              return Row::kTaken;
            }));
        HarlenTrace("alarm type %s channels %u", alarm.AlarmType, alarm.channelCount);
        return Row::kTaken;
      }));
}

void LoadInputAlarms(const TiXmlElement* input, AlarmLinkage& cfg) {
  cfg.inputCount =
      static_cast<uint8_t>(ForEachRow(input, "PortEntry", kAlarmInputs, [&](const TiXmlElement* row, unsigned taken) {
        AlarmPortEntry& port = cfg.inputAlarm[taken];
        TakeNumber(row, kAlarmRules[kPortEnable], cfg, port.Enable);
        LoadLinkage(row, &kAlarmRules[kPortLinkage], true, cfg, port);
        return Row::kTaken;
      }));
}

void LoadSysAlarms(const TiXmlElement* sys, AlarmLinkage& cfg) {
  cfg.sysAlarmCount =
      static_cast<uint8_t>(ForEachRow(sys, "AlarmEntry", kSysAlarms, [&](const TiXmlElement* entry, unsigned taken) {
        SysAlarmEntry& alarm = cfg.sysAlarm[taken];
        TakeText(entry, kAlarmRules[kSysAlarmType], cfg, alarm.AlarmType);
        TakeNumber(entry, kAlarmRules[kSysVoice], cfg, alarm.VoiceAlarm);
        TakeNumber(entry, kAlarmRules[kSysMonitor], cfg, alarm.MonitorAlarm);
        TakeNumber(entry, kAlarmRules[kSysCenter], cfg, alarm.NotifyCenter);
        TakeNumber(entry, kAlarmRules[kSysTriggerIO], cfg, alarm.TriggerIO);
        return Row::kTaken;
      }));
}

}  // namespace

std::span<const FieldRule> AlarmFieldRules() { return kAlarmRules; }

int CHarlenLoader::LoadAlarmLinkage(const TiXmlElement* alarmLinkage, AlarmLinkage& cfg) {
  TraceSectionBanner("CHarlenLoader::LoadAlarmLinkage");
  ClearRecord(cfg);
  if (alarmLinkage == nullptr) return -1;
  // The three parts are required; one that is missing fails the load and is
  // not read (its count and its entries), and the others are read all the same.
  int result = 0;
  const auto part = [&](const char* name, const auto& count, const auto& entries, auto load) {
    const TiXmlElement* e = alarmLinkage->FirstChildElement(name);
    if (e == nullptr) {
      HarlenTrace("%s element not found. return.", name);
      MarkUnread(cfg, count);
      MarkUnread(cfg, entries);
      result = -1;
      return;
    }
    load(e, cfg);
  };
  part("IpcAlarm", cfg.ipcAlarmCount, cfg.ipcAlarm, LoadIpcAlarms);
  part("InputAlarm", cfg.inputCount, cfg.inputAlarm, LoadInputAlarms);
  part("SysAlarm", cfg.sysAlarmCount, cfg.sysAlarm, LoadSysAlarms);
  HarlenTrace("ipc alarms %u inputs %u system alarms %u", cfg.ipcAlarmCount, cfg.inputCount, cfg.sysAlarmCount);
  return cfg.unread.Any() ? -1 : result;
}

TiXmlElement* CHarlenGenXMLNode::GenAlarmLinkage(const AlarmLinkage& cfg) {
  auto* root = new TiXmlElement("AlarmLinkage");
  TiXmlElement* ipc = AddChild(root, "IpcAlarm");
  for (unsigned i = 0; i < Capped(cfg.ipcAlarmCount, kIpcAlarmTypes); ++i) {
    const IpcAlarmEntry& alarm = cfg.ipcAlarm[i];
    TiXmlElement* entry = AddChild(ipc, "AlarmEntry");
    SetAttrText(entry, "AlarmType", alarm.AlarmType);
    const bool motion = IsMotionDetect(alarm.AlarmType);
    for (unsigned c = 0; c < Capped(alarm.channelCount, kIpcAlarmChannels); ++c) {
      const AlarmChannelEntry& channel = alarm.channels[c];
      TiXmlElement* row = AddChild(entry, "ChannelEntry");
      row->SetAttribute("Enable", channel.Enable);
      GenArming(row, channel.armingEnable, channel.arming);
      GenTriggers(row, channel.trigger);
      if (motion) GenRecordTrigger(row, channel.ChnNum, channel.ChnArray);
    }
  }
  TiXmlElement* input = AddChild(root, "InputAlarm");
  for (unsigned i = 0; i < Capped(cfg.inputCount, kAlarmInputs); ++i) {
    const AlarmPortEntry& port = cfg.inputAlarm[i];
    TiXmlElement* row = AddChild(input, "PortEntry");
    row->SetAttribute("Enable", port.Enable);
    GenArming(row, port.armingEnable, port.arming);
    GenTriggers(row, port.trigger);
    GenRecordTrigger(row, port.ChnNum, port.ChnArray);
  }
  TiXmlElement* sys = AddChild(root, "SysAlarm");
  for (unsigned i = 0; i < Capped(cfg.sysAlarmCount, kSysAlarms); ++i) {
    const SysAlarmEntry& alarm = cfg.sysAlarm[i];
    TiXmlElement* entry = AddChild(sys, "AlarmEntry");
    SetAttrText(entry, "AlarmType", alarm.AlarmType);
    entry->SetAttribute("VoiceAlarm", alarm.VoiceAlarm);
    entry->SetAttribute("MonitorAlarm", alarm.MonitorAlarm);
    entry->SetAttribute("NotifyCenter", alarm.NotifyCenter);
    entry->SetAttribute("TriggerIO", alarm.TriggerIO);
  }
  return root;
}

int CHarlenSaveString::SaveConfAlarmLinkage(const AlarmLinkage& cfg, std::string& text) {
  text = PrintSectionText(GenAlarmLinkage(cfg));
  return 0;
}
