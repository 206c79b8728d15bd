// The device sections: systemparam (section 2), systemmanage (read only) and
// common (section 1).
//
//   systemparam   monitorcfg: resolution, brightness, contrast, saturation,
//                   chroma, transparency, language, windowsmode, autologoutmin,
//                   patrolenable, patrolinterval
//                 systeminfo: compiletime, timezone, mainver, guiver, hwver
//                 SummerTime: enable, offset; start and end with month, week,
//                   weekday, hour
//                 devicecfg: name, id, serial, channelnum, hdnum, alarmin,
//                   alarmout, supportchl, RSystem, mode
//   systemmanage  autoreboot: mode and the fields of that mode
//   common        Holiday (period per period, then row), loglevel, setipctime
#include <tinyxml.h>

#include <cstring>
#include <iterator>
#include <string>

#include "harlen/link/sections/field_rules.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/sections/section_rules.h"
#include "harlen/link/xml/section_xml.h"

// clang-format off
const char* const kLogFlagNames[kLogFlags] = {
    "GUI",  "MC",  "TCP", "USR",  "AUD",   "PTZ",      "ALMACT", "EVTLOG", "VR",     "HEAD",
    "CLI",  "PLAT", "PB", "FILE", "MDS",   "PATH",     "CFG",    "EMAIL",  "SMS",    "PROTO",
    "SYSPARAM", "KEY", "VIDEOD", "AUDIOP", "AUDIOS", "FATR", "FATP", "FSM", "IPVS",
};
// clang-format on

namespace {

// Attribute names of the autoreboot weekday flags. The index of each name is its bit in
// SystemManage::weekdays, so "sunday" is bit 0 and "saturday" is bit 6, as LoadSystemManage reads
// them.
const char* const kWeekdays[7] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
// Indexed by HolidayMode (by date 0, by week 1, by month 2). The loader, the builder and
// IsHolidayModeText all match and write these exact words, so renaming one changes all three.
const char* const kHolidayModes[3] = {"bydate", "byweek", "bymonth"};
// devicecfg's video system and mode, by their values (the mode 0 is written "no").
constexpr const char* kVideoSystems[] = {"PAL", "NTSC"};
// Indexed by DeviceMode. GenSystemParam writes kModes[0] ("no") for any mode past the end of this
// table.
constexpr const char* kModes[] = {"no", "720P", "960P", "1080P"};
// The words of autoreboot's mode, in AutoRebootMode order. LoadSystemManage compares the stored
// mode against kRebootEveryDay, kRebootEveryWeek and kRebootSingleTime, so the order must follow
// that enum.
constexpr const char* kRebootModes[] = {"disable", "everyday", "everyweek", "singletime"};

// Paths of the four children of systemparam that the rules below name.
constexpr const char* kMonitor = "monitorcfg";
constexpr const char* kInfo = "systeminfo";
constexpr const char* kSummer = "SummerTime";
constexpr const char* kDevice = "devicecfg";
// The largest uint32_t value (2^32 - 1), used as the top of the 32-bit unsigned fields' ranges.
constexpr int64_t kHighest32 = 4294967295;

// The four rules of one daylight-saving change, in the order month, week, weekday, hour.
// LoadSummerTimePoint reads rules[0] to rules[3] in exactly this order.
#define HARLEN_SUMMER_POINT_RULES(path)                                                                \
  NumberRule(path, "month", 1, 12), NumberRule(path, "week", 1, 5), NumberRule(path, "weekday", 0, 6), \
      NumberRule(path, "hour", 0, 23)

// The fields of section 2, each by its rule (field_rules.h). The monitor's
// values are the NVR's own codes: any value their fields hold. A
// daylight-saving change counts months and weeks from 1 (week 5 the last of
// the month), weekdays from 0 (Sunday); its offset is the place of 30, 60,
// 90 or 120 minutes. The device ID as the page's edit holds it (nine digits).
constexpr FieldRule kSystemRules[] = {
    NumberRule(kMonitor, "resolution", 0, 255),
    NumberRule(kMonitor, "brightness", 0, 255),
    NumberRule(kMonitor, "contrast", 0, 255),
    NumberRule(kMonitor, "saturation", 0, 255),
    NumberRule(kMonitor, "chroma", 0, 255),
    NumberRule(kMonitor, "transparency", 0, 255),
    NumberRule(kMonitor, "language", 0, 255),
    NumberRule(kMonitor, "windowsmode", 0, 255),
    NumberRule(kMonitor, "autologoutmin", 0, 65535),
    NumberRule(kMonitor, "patrolenable", 0, 255),
    NumberRule(kMonitor, "patrolinterval", 0, kHighest32),
    NumberRule(kInfo, "compiletime", 0, kHighest32),
    NumberRule(kInfo, "timezone", -12, 12),
    TextRule(kInfo, "mainver", sizeof SystemInfo::mainver),
    TextRule(kInfo, "guiver", sizeof SystemInfo::guiver),
    TextRule(kInfo, "hwver", sizeof SystemInfo::hwver),
    FlagRule(kSummer, "enable"),
    NumberRule(kSummer, "offset", 0, 3),
    HARLEN_SUMMER_POINT_RULES("SummerTime/start"),
    HARLEN_SUMMER_POINT_RULES("SummerTime/end"),
    TextRule(kDevice, "name", sizeof DeviceCfg::name),
    NumberRule(kDevice, "id", 0, 999999999),
    TextRule(kDevice, "serial", sizeof DeviceCfg::serial),
    NumberRule(kDevice, "channelnum", 0, 255),
    NumberRule(kDevice, "hdnum", 0, 255),
    NumberRule(kDevice, "alarmin", 0, 255),
    NumberRule(kDevice, "alarmout", 0, 255),
    NumberRule(kDevice, "supportchl", 0, 4),
    WordRule(kDevice, "RSystem", kVideoSystems),
    WordRule(kDevice, "mode", kModes),
};
#undef HARLEN_SUMMER_POINT_RULES
// clang-format off
enum SystemRule {
  // Each enumerator is the place of its rule in kSystemRules. kEndMonth is kStartMonth + 4 and
  // kName is kEndMonth + 4, which skips the four rules of each daylight-saving point: start at 18,
  // end at 22, name at 26, 36 in all. The static_assert catches a wrong count but not a
  // reordering, so add rules and enumerators together.
  kResolution, kMonitorBrightness, kMonitorContrast, kMonitorSaturation, kMonitorChroma, kTransparency, kLanguage,
  kWindowsMode, kAutoLogout, kPatrolEnable, kPatrolInterval, kCompileTime, kTimezone, kMainVer, kGuiVer, kHwVer,
  kSummerEnable, kSummerOffset, kStartMonth, kEndMonth = kStartMonth + 4, kName = kEndMonth + 4, kId, kSerial,
  kChannelNum, kHdNum, kAlarmIn, kAlarmOut, kSupportChl, kRSystem, kMode, kSystemRuleCount
};
// clang-format on
static_assert(kSystemRuleCount == std::size(kSystemRules));

// Only the mode has a rule. The reboot times are read raw with AttrInt, and no builder writes
// systemmanage.
constexpr FieldRule kSystemManageRules[] = {WordRule("autoreboot", "mode", kRebootModes)};

// Path of a holiday period. The three words below are the values of its mode attribute that gate
// each When rule, and they must equal kHolidayModes.
constexpr const char* kPeriod = "Holiday/period";
constexpr const char* kByDate = "bydate";
constexpr const char* kByWeek = "byweek";
constexpr const char* kByMonth = "bymonth";

// One log flag, any 32-bit unsigned level. The flags below must follow kLogFlagNames, because
// LoadCommon reads the rule at kLogFirst + i for flag i and GenCommon writes kLogFlagNames[i].
#define HARLEN_LOG_FLAG_RULE(name) NumberRule("loglevel", name, 0, kHighest32)

// The fields of section 1, each by its rule (field_rules.h): a holiday
// period's by its mode (months, days, weeks and weekdays count from 1), the
// log flags (the NVR's own levels) and the camera time switch.
constexpr FieldRule kCommonRules[] = {
    When(NumberRule(kPeriod, "fromyear", 0, 65535), "mode", kByDate),
    When(NumberRule(kPeriod, "frommonth", 1, 12), "mode", kByDate),
    When(NumberRule(kPeriod, "fromday", 1, 31), "mode", kByDate),
    When(NumberRule(kPeriod, "toyear", 0, 65535), "mode", kByDate),
    When(NumberRule(kPeriod, "tomonth", 1, 12), "mode", kByDate),
    When(NumberRule(kPeriod, "today", 1, 31), "mode", kByDate),
    When(NumberRule(kPeriod, "frommonth", 1, 12), "mode", kByWeek),
    When(NumberRule(kPeriod, "fromweek", 1, 5), "mode", kByWeek),
    When(NumberRule(kPeriod, "fromweekday", 1, 7), "mode", kByWeek),
    When(NumberRule(kPeriod, "tomonth", 1, 12), "mode", kByWeek),
    When(NumberRule(kPeriod, "toweek", 1, 5), "mode", kByWeek),
    When(NumberRule(kPeriod, "toweekday", 1, 7), "mode", kByWeek),
    When(NumberRule(kPeriod, "frommonth", 1, 12), "mode", kByMonth),
    When(NumberRule(kPeriod, "fromday", 1, 31), "mode", kByMonth),
    When(NumberRule(kPeriod, "tomonth", 1, 12), "mode", kByMonth),
    When(NumberRule(kPeriod, "today", 1, 31), "mode", kByMonth),
    HARLEN_LOG_FLAG_RULE("GUI"),
    HARLEN_LOG_FLAG_RULE("MC"),
    HARLEN_LOG_FLAG_RULE("TCP"),
    HARLEN_LOG_FLAG_RULE("USR"),
    HARLEN_LOG_FLAG_RULE("AUD"),
    HARLEN_LOG_FLAG_RULE("PTZ"),
    HARLEN_LOG_FLAG_RULE("ALMACT"),
    HARLEN_LOG_FLAG_RULE("EVTLOG"),
    HARLEN_LOG_FLAG_RULE("VR"),
    HARLEN_LOG_FLAG_RULE("HEAD"),
    HARLEN_LOG_FLAG_RULE("CLI"),
    HARLEN_LOG_FLAG_RULE("PLAT"),
    HARLEN_LOG_FLAG_RULE("PB"),
    HARLEN_LOG_FLAG_RULE("FILE"),
    HARLEN_LOG_FLAG_RULE("MDS"),
    HARLEN_LOG_FLAG_RULE("PATH"),
    HARLEN_LOG_FLAG_RULE("CFG"),
    HARLEN_LOG_FLAG_RULE("EMAIL"),
    HARLEN_LOG_FLAG_RULE("SMS"),
    HARLEN_LOG_FLAG_RULE("PROTO"),
    HARLEN_LOG_FLAG_RULE("SYSPARAM"),
    HARLEN_LOG_FLAG_RULE("KEY"),
    HARLEN_LOG_FLAG_RULE("VIDEOD"),
    HARLEN_LOG_FLAG_RULE("AUDIOP"),
    HARLEN_LOG_FLAG_RULE("AUDIOS"),
    HARLEN_LOG_FLAG_RULE("FATR"),
    HARLEN_LOG_FLAG_RULE("FATP"),
    HARLEN_LOG_FLAG_RULE("FSM"),
    HARLEN_LOG_FLAG_RULE("IPVS"),
    FlagRule("setipctime", "enable"),
};
#undef HARLEN_LOG_FLAG_RULE
// clang-format off
enum CommonRule { kByDateFirst = 0, kByWeekFirst = 6, kByMonthFirst = 12, kLogFirst = 16,
                  // By date takes 6 rules from 0, by week 6 from 6, by month 4 from 12, then 29
                  // log flags from 16. That puts kSetIpcTime at 45 and the count at 46.
                  // LoadHolidayPeriod takes r[0] onward from each block start.
                  kSetIpcTime = kLogFirst + kLogFlags, kCommonRuleCount };
// clang-format on
static_assert(kCommonRuleCount == std::size(kCommonRules));

// A daylight-saving change; its element missing: none of it read.
void LoadSummerTimePoint(const TiXmlElement* e, const FieldRule* rules, SystemParam& cfg, SummerTimePoint& point) {
  // `rules` points at four consecutive rules of kSystemRules, and `e` may be null. The caller has
  // already marked the whole point, so any range these takes mark inside it adds nothing to the
  // set.
  TakeNumber(e, rules[0], cfg, point.month);
  TakeNumber(e, rules[1], cfg, point.week);
  TakeNumber(e, rules[2], cfg, point.weekday);
  TakeNumber(e, rules[3], cfg, point.hour);
}

// Returns a new element for the caller to attach. Each byte field is written as an int attribute.
TiXmlElement* GenSummerTimePoint(const char* name, const SummerTimePoint& point) {
  auto* e = new TiXmlElement(name);
  e->SetAttribute("month", point.month);
  e->SetAttribute("week", point.week);
  e->SetAttribute("weekday", point.weekday);
  e->SetAttribute("hour", point.hour);
  return e;
}

// Also runs with a null `e` when systeminfo is missing, since LoadPart calls the loader either
// way. The trace then shows the cleared values.
void LoadSystemInfo(const TiXmlElement* e, SystemParam& cfg) {
  SystemInfo& info = cfg.systeminfo;
  TakeNumber(e, kSystemRules[kCompileTime], cfg, info.compiletime);
  TakeNumber(e, kSystemRules[kTimezone], cfg, info.timezone);
  TakeText(e, kSystemRules[kMainVer], cfg, info.mainver);
  TakeText(e, kSystemRules[kGuiVer], cfg, info.guiver);
  TakeText(e, kSystemRules[kHwVer], cfg, info.hwver);
  // The compile time is traced as text from TraceTimeText; the other fields are traced as they are
  // stored.
  HarlenTrace("compiletime %s timezone %d mainver %s guiver %s hwver %s", TraceTimeText(info.compiletime).c_str(),
              info.timezone, info.mainver, info.guiver, info.hwver);
}

// Same null `e` case as LoadSystemInfo. Each take is independent, so an odd value costs only its
// own field.
void LoadDeviceCfg(const TiXmlElement* e, SystemParam& cfg) {
  DeviceCfg& device = cfg.devicecfg;
  TakeText(e, kSystemRules[kName], cfg, device.name);
  TakeText(e, kSystemRules[kSerial], cfg, device.serial);
  TakeNumber(e, kSystemRules[kId], cfg, device.id);
  TakeNumber(e, kSystemRules[kChannelNum], cfg, device.channelnum);
  TakeNumber(e, kSystemRules[kHdNum], cfg, device.hdnum);
  TakeNumber(e, kSystemRules[kAlarmIn], cfg, device.alarmin);
  TakeNumber(e, kSystemRules[kAlarmOut], cfg, device.alarmout);
  // RSystem goes through a word rule over kVideoSystems ("PAL" at 0, "NTSC" at 1), matching the 0
  // PAL and 1 NTSC meaning of videoSystem.
  TakeNumber(e, kSystemRules[kRSystem], cfg, device.videoSystem);
  TakeNumber(e, kSystemRules[kSupportChl], cfg, device.supportchl);
  TakeNumber(e, kSystemRules[kMode], cfg, device.mode);
  HarlenTrace("name %s id %u serial %s channelnum %u hdnum %u alarmin %u alarmout %u RSystem %u supportchl %u mode %u",
              device.name, device.id, device.serial, device.channelnum, device.hdnum, device.alarmin, device.alarmout,
              device.videoSystem, device.supportchl, device.mode);
}

// Monitor values are the NVR's own codes. Every byte field accepts 0 to 255, and autologoutmin
// accepts 0 to 65535.
void LoadMonitorCfg(const TiXmlElement* e, SystemParam& cfg) {
  MonitorCfg& monitor = cfg.monitorcfg;
  TakeNumber(e, kSystemRules[kResolution], cfg, monitor.resolution);
  TakeNumber(e, kSystemRules[kMonitorBrightness], cfg, monitor.brightness);
  TakeNumber(e, kSystemRules[kMonitorContrast], cfg, monitor.contrast);
  TakeNumber(e, kSystemRules[kMonitorSaturation], cfg, monitor.saturation);
  TakeNumber(e, kSystemRules[kMonitorChroma], cfg, monitor.chroma);
  TakeNumber(e, kSystemRules[kTransparency], cfg, monitor.transparency);
  TakeNumber(e, kSystemRules[kLanguage], cfg, monitor.language);
  TakeNumber(e, kSystemRules[kWindowsMode], cfg, monitor.windowsmode);
  TakeNumber(e, kSystemRules[kAutoLogout], cfg, monitor.autologoutmin);
  TakeNumber(e, kSystemRules[kPatrolEnable], cfg, monitor.patrolenable);
  TakeNumber(e, kSystemRules[kPatrolInterval], cfg, monitor.patrolinterval);
}

// `e` is null when SummerTime is missing. The enable and offset takes still run, and both points
// are then treated as missing.
void LoadSummerTime(const TiXmlElement* e, SystemParam& cfg) {
  SummerTime& summer = cfg.summerTime;
  TakeNumber(e, kSystemRules[kSummerEnable], cfg, summer.enable);
  TakeNumber(e, kSystemRules[kSummerOffset], cfg, summer.offset);
  // Both points share one body, and comparing the pointer against &summer.start picks both the
  // element name and the rule block.
  for (SummerTimePoint* point : {&summer.start, &summer.end}) {
    const char* name = point == &summer.start ? "start" : "end";
    // Guarded so that a missing SummerTime does not dereference null.
    const TiXmlElement* child = e != nullptr ? e->FirstChildElement(name) : nullptr;
    if (child == nullptr) {
      // Traced only when SummerTime exists. When it is missing, LoadPart has already traced and
      // marked the whole summerTime, so this Mark returns early because Covers finds the range.
      if (e != nullptr) HarlenTrace("%s element not found. return.", name);
      MarkUnread(cfg, *point);
    }
    // Called even with a null child, so the rule pointer always gets its four-field block. The
    // start point uses rules 18 to 21 and the end point rules 22 to 25.
    LoadSummerTimePoint(child, &kSystemRules[point == &summer.start ? kStartMonth : kEndMonth], cfg, *point);
  }
}

// A child of systemparam: one that is missing is not read (`part` of the
// record, every field of it); false then.
template <class Part, class Load>
bool LoadPart(const TiXmlElement* parent, const char* name, SystemParam& cfg, const Part& part, Load load) {
  // `parent` must not be null, which LoadSystemParam checks before any call.
  const TiXmlElement* e = parent->FirstChildElement(name);
  if (e == nullptr) {
    HarlenTrace("%s element not found. return.", name);
    // The whole part is marked before `load` runs. Any ranges that `load` marks inside it are then
    // already covered and add nothing, which keeps the set small.
    MarkUnread(cfg, part);
  }
  load(e);
  // The error trace is only for an element that exists but holds some field not read. A missing
  // element already traced above.
  if (e != nullptr && HoldsUnread(cfg, part)) HarlenTrace("xml load %s cfg error\n", name);
  // Callers in LoadSystemParam ignore this result and rely on cfg.unread instead.
  return e != nullptr;
}

// One holiday period; false for a mode that is none of the three words.
bool LoadHolidayPeriod(const TiXmlElement* e, CommonCfg& cfg, HolidayPeriod& period) {
  // Null when the attribute is absent. Each branch below checks for null before strcmp.
  const char* mode = e->Attribute("mode");
  const FieldRule* r = nullptr;
  // Each branch sets period.mode, takes the rule block for that mode and reads into the matching
  // union member. Fields of the other modes are left as they are.
  if (mode != nullptr && std::strcmp(mode, kHolidayModes[kHolidayByDate]) == 0) {
    period.mode = kHolidayByDate;
    r = &kCommonRules[kByDateFirst];
    auto& d = period.bydate;
    TakeNumber(e, r[0], cfg, d.fromyear);
    TakeNumber(e, r[1], cfg, d.frommonth);
    TakeNumber(e, r[2], cfg, d.fromday);
    TakeNumber(e, r[3], cfg, d.toyear);
    TakeNumber(e, r[4], cfg, d.tomonth);
    TakeNumber(e, r[5], cfg, d.today);
  } else if (mode != nullptr && std::strcmp(mode, kHolidayModes[kHolidayByWeek]) == 0) {
    period.mode = kHolidayByWeek;
    r = &kCommonRules[kByWeekFirst];
    auto& w = period.byweek;
    TakeNumber(e, r[0], cfg, w.frommonth);
    TakeNumber(e, r[1], cfg, w.fromweek);
    TakeNumber(e, r[2], cfg, w.fromweekday);
    TakeNumber(e, r[3], cfg, w.tomonth);
    TakeNumber(e, r[4], cfg, w.toweek);
    TakeNumber(e, r[5], cfg, w.toweekday);
  } else if (mode != nullptr && std::strcmp(mode, kHolidayModes[kHolidayByMonth]) == 0) {
    period.mode = kHolidayByMonth;
    r = &kCommonRules[kByMonthFirst];
    auto& m = period.bymonth;
    TakeNumber(e, r[0], cfg, m.frommonth);
    TakeNumber(e, r[1], cfg, m.fromday);
    TakeNumber(e, r[2], cfg, m.tomonth);
    TakeNumber(e, r[3], cfg, m.today);
  } else {
    // A missing or unknown mode leaves the period untouched. LoadCommon turns false into
    // Row::kSkipped, so the slot is reused by the next period.
    HarlenTrace("holiday mode %s error. egnored.", mode != nullptr ? mode : "");
    return false;
  }
  return true;
}

// Builds one period for the caller to attach, writing only the fields of its mode.
TiXmlElement* GenHolidayPeriod(const HolidayPeriod& period) {
  auto* e = new TiXmlElement("period");
  switch (period.mode) {
    case kHolidayByDate:
      e->SetAttribute("mode", kHolidayModes[kHolidayByDate]);
      e->SetAttribute("fromyear", period.bydate.fromyear);
      e->SetAttribute("frommonth", period.bydate.frommonth);
      e->SetAttribute("fromday", period.bydate.fromday);
      e->SetAttribute("toyear", period.bydate.toyear);
      e->SetAttribute("tomonth", period.bydate.tomonth);
      e->SetAttribute("today", period.bydate.today);
      break;
    case kHolidayByWeek:
      e->SetAttribute("mode", kHolidayModes[kHolidayByWeek]);
      e->SetAttribute("frommonth", period.byweek.frommonth);
      e->SetAttribute("fromweek", period.byweek.fromweek);
      e->SetAttribute("fromweekday", period.byweek.fromweekday);
      e->SetAttribute("tomonth", period.byweek.tomonth);
      e->SetAttribute("toweek", period.byweek.toweek);
      e->SetAttribute("toweekday", period.byweek.toweekday);
      break;
    // Any mode other than by date or by week, including out-of-range values, is written as bymonth
    // from the bymonth fields.
    default:  // by month
      e->SetAttribute("mode", kHolidayModes[kHolidayByMonth]);
      e->SetAttribute("frommonth", period.bymonth.frommonth);
      e->SetAttribute("fromday", period.bymonth.fromday);
      e->SetAttribute("tomonth", period.bymonth.tomonth);
      e->SetAttribute("today", period.bymonth.today);
      break;
  }
  return e;
}

}  // namespace

// A null or case-differing word is false. section_lists.cpp uses this same test to decide which
// holiday rows are taken, so the merge and the loader agree.
bool IsHolidayModeText(const char* mode) {
  if (mode == nullptr) return false;
  for (const char* word : kHolidayModes) {
    if (std::strcmp(mode, word) == 0) return true;
  }
  return false;
}

// Views of the static rule tables, valid for the program's lifetime.
std::span<const FieldRule> SystemParamFieldRules() { return kSystemRules; }
std::span<const FieldRule> SystemManageFieldRules() { return kSystemManageRules; }
std::span<const FieldRule> CommonFieldRules() { return kCommonRules; }

// Returns 0 only when every field of the record was read, otherwise -1. The fields that were read
// are kept either way.
int CHarlenLoader::LoadSystemParam(const TiXmlElement* systemparam, SystemParam& cfg) {
  TraceSectionBanner("CHarlenLoader::LoadSystemParam");
  // Cleared first so that every return leaves a record with no stale values. A null systemparam
  // returns -1 before anything is marked.
  ClearRecord(cfg);
  if (systemparam == nullptr) return -1;
  // Each field by its rule; a part that is missing costs itself alone.
  LoadPart(systemparam, "systeminfo", cfg, cfg.systeminfo, [&](const TiXmlElement* e) { LoadSystemInfo(e, cfg); });
  LoadPart(systemparam, "devicecfg", cfg, cfg.devicecfg, [&](const TiXmlElement* e) { LoadDeviceCfg(e, cfg); });
  LoadPart(systemparam, "monitorcfg", cfg, cfg.monitorcfg, [&](const TiXmlElement* e) { LoadMonitorCfg(e, cfg); });
  LoadPart(systemparam, "SummerTime", cfg, cfg.summerTime, [&](const TiXmlElement* e) { LoadSummerTime(e, cfg); });
  // Any range left in the set means some field, in any part, was not read.
  return cfg.unread.Any() ? -1 : 0;
}

// Reads the autoreboot element. The result depends only on whether the mode was read.
int CHarlenLoader::LoadSystemManage(const TiXmlElement* systemmanage, SystemManage& cfg) {
  TraceSectionBanner("CHarlenLoader::LoadSystemManage");
  ClearRecord(cfg);
  // A null systemmanage is handled the same as a missing autoreboot.
  const TiXmlElement* reboot = systemmanage != nullptr ? systemmanage->FirstChildElement("autoreboot") : nullptr;
  if (reboot == nullptr) {
    HarlenTrace("autoreboot element not found. return.");
    // Only the mode is marked. The time fields stay cleared and are not marked.
    MarkUnread(cfg, cfg.mode);
    return -1;
  }
  // A mode that is none of the four words is not read (the maintenance
  // page shows no mode then). The times are kept as the NVR gives them,
  // since nothing shows or sends them: those of the mode, or every one it
  // sent when its mode was not read.
  const bool modeRead = TakeNumber(reboot, kSystemManageRules[0], cfg, cfg.mode);
  // Every day and every week both use hour, min and nexttime. The weekday flags are read only for
  // every week, or when the mode is unknown.
  if (!modeRead || cfg.mode == kRebootEveryDay || cfg.mode == kRebootEveryWeek) {
    cfg.hour = static_cast<uint16_t>(AttrInt(reboot, "hour"));
    cfg.min = static_cast<uint16_t>(AttrInt(reboot, "min"));
    cfg.nexttime = static_cast<uint32_t>(AttrInt(reboot, "nexttime"));
    if (!modeRead || cfg.mode == kRebootEveryWeek) {
      for (int day = 0; day < 7; ++day) {
        // Any nonzero attribute sets its bit. For example, sunday="1" and wednesday="1" give bits
        // 0 and 3, so weekdays is 0x09.
        if (AttrInt(reboot, kWeekdays[day]) != 0) cfg.weekdays |= static_cast<uint8_t>(1u << day);
      }
    }
  } else if (cfg.mode == kRebootSingleTime) {
    // One 32-bit value split across two fields. For example, 0x00020001 gives hour 1 and min 2,
    // and SingleTime() rebuilds it.
    cfg.SetSingleTime(static_cast<uint32_t>(AttrInt(reboot, "time")));
    cfg.nexttime = static_cast<uint32_t>(AttrInt(reboot, "nexttime"));
  } else {
    // A disabled reboot keeps only its mode, with the times as cleared.
    HarlenTrace("disabled.");
  }
  HarlenTrace("mode %u hour %u min %u weekdays 0x%02X nexttime %s", cfg.mode, cfg.hour, cfg.min, cfg.weekdays,
              TraceTimeText(cfg.nexttime).c_str());
  // Times are never marked, so only the mode decides the result.
  return modeRead ? 0 : -1;
}

// Reads holidays, log flags and the camera time switch. Each missing child costs only its own
// fields.
int CHarlenLoader::LoadCommon(const TiXmlElement* common, CommonCfg& cfg) {
  TraceSectionBanner("CHarlenLoader::LoadCommon");
  ClearRecord(cfg);
  // Cleared, so a null common returns -1 with nothing marked.
  if (common == nullptr) return -1;
  if (const TiXmlElement* holiday = common->FirstChildElement("Holiday"); holiday != nullptr) {
    // The announced row count is only compared with the count taken, never used as a bound.
    const uint32_t announced = static_cast<uint32_t>(AttrInt(holiday, "row"));
    // `taken` is the next free slot, so skipped periods leave no gaps. kHolidayPeriods is passed
    // as the cap, and cfg.holidayCount is set from the result.
    cfg.holidayCount = ForEachRow(holiday, "period", kHolidayPeriods, [&](const TiXmlElement* row, unsigned taken) {
      return LoadHolidayPeriod(row, cfg, cfg.holidays[taken]) ? Row::kTaken : Row::kSkipped;
    });
    // For example, row="3" with one period of unknown mode takes 2 and only traces the mismatch.
    // The result stays 0 if nothing else is unread.
    if (announced != cfg.holidayCount) {
      HarlenTrace("holiday configure num %u not equal to %u in fact..", announced, cfg.holidayCount);
    }
  } else {
    HarlenTrace("holiday element not found. return.");
    // Both the count and the whole list are marked, so the pages keep the NVR's own text of the
    // holidays.
    MarkUnread(cfg, cfg.holidayCount);
    MarkUnread(cfg, cfg.holidays);
  }
  // Each log flag by its rule; without the element, none of them is read.
  const TiXmlElement* loglevel = common->FirstChildElement("loglevel");
  if (loglevel == nullptr) HarlenTrace("log level element not found. return.");
  // A null loglevel passes null to every take, so all 29 flags are treated as missing.
  for (int i = 0; i < kLogFlags; ++i) TakeNumber(loglevel, kCommonRules[kLogFirst + i], cfg, cfg.loglevel[i]);
  const TiXmlElement* setipctime = common->FirstChildElement("setipctime");
  if (setipctime == nullptr) HarlenTrace("log set ipc time not found. return.");
  // Same rule for the camera time switch: a missing element gives the take a null element.
  TakeNumber(setipctime, kCommonRules[kSetIpcTime], cfg, cfg.setipctime);
  HarlenTrace("holidays %u setipctime %u", cfg.holidayCount, cfg.setipctime);
  // -1 when any part, even a single odd log flag, was not read.
  return cfg.unread.Any() ? -1 : 0;
}

// ---- builders

TiXmlElement* CHarlenGenXMLNode::GenSystemParam(const SystemParam& cfg) {
  // Returns a new tree for the caller. Children are appended in the order monitorcfg, systeminfo,
  // SummerTime, devicecfg.
  auto* root = new TiXmlElement("systemparam");
  const MonitorCfg& m = cfg.monitorcfg;
  TiXmlElement* monitor = AddChild(root, "monitorcfg");
  monitor->SetAttribute("resolution", m.resolution);
  monitor->SetAttribute("brightness", m.brightness);
  monitor->SetAttribute("contrast", m.contrast);
  monitor->SetAttribute("saturation", m.saturation);
  monitor->SetAttribute("chroma", m.chroma);
  monitor->SetAttribute("transparency", m.transparency);
  monitor->SetAttribute("language", m.language);
  monitor->SetAttribute("windowsmode", m.windowsmode);
  monitor->SetAttribute("autologoutmin", m.autologoutmin);
  monitor->SetAttribute("patrolenable", m.patrolenable);
  // SetAttrUint is used for 32-bit unsigned fields. TinyXML's SetAttribute takes an int, which the
  // narrower fields fit.
  SetAttrUint(monitor, "patrolinterval", m.patrolinterval);

  const SystemInfo& s = cfg.systeminfo;
  TiXmlElement* info = AddChild(root, "systeminfo");
  SetAttrUint(info, "compiletime", s.compiletime);
  info->SetAttribute("timezone", s.timezone);
  SetAttrText(info, "mainver", s.mainver);
  SetAttrText(info, "guiver", s.guiver);
  SetAttrText(info, "hwver", s.hwver);

  TiXmlElement* summer = AddChild(root, "SummerTime");
  summer->SetAttribute("enable", cfg.summerTime.enable);
  summer->SetAttribute("offset", cfg.summerTime.offset);
  AddChild(summer, GenSummerTimePoint("start", cfg.summerTime.start));
  AddChild(summer, GenSummerTimePoint("end", cfg.summerTime.end));

  const DeviceCfg& d = cfg.devicecfg;
  TiXmlElement* device = AddChild(root, "devicecfg");
  SetAttrText(device, "name", d.name);
  SetAttrUint(device, "id", d.id);
  SetAttrText(device, "serial", d.serial);
  device->SetAttribute("channelnum", d.channelnum);
  device->SetAttribute("hdnum", d.hdnum);
  device->SetAttribute("alarmin", d.alarmin);
  device->SetAttribute("alarmout", d.alarmout);
  SetAttrUint(device, "supportchl", d.supportchl);
  // Any videoSystem other than 1 is written as "PAL".
  device->SetAttribute("RSystem", kVideoSystems[d.videoSystem == 1 ? 1 : 0]);
  // A mode past kModes is written as "no", the word of mode 0.
  device->SetAttribute("mode", d.mode < std::size(kModes) ? kModes[d.mode] : kModes[0]);
  return root;
}

// Builds the common section for the caller: holidays, log flags, then the camera time switch.
TiXmlElement* CHarlenGenXMLNode::GenCommon(const CommonCfg& cfg) {
  auto* root = new TiXmlElement("common");
  TiXmlElement* holiday = AddChild(root, "Holiday");
  // At most kHolidayPeriods periods are written, so a count past the array's room never reads past
  // it.
  const unsigned periods = Capped(cfg.holidayCount, kHolidayPeriods);
  for (unsigned i = 0; i < periods; ++i) AddChild(holiday, GenHolidayPeriod(cfg.holidays[i]));
  // The row attribute is the number of periods actually written, not the stored count, so the two
  // agree on output.
  holiday->SetAttribute("row", static_cast<int>(periods));
  TiXmlElement* loglevel = AddChild(root, "loglevel");
  // Flag i is written under kLogFlagNames[i], the same order the loader reads.
  for (int i = 0; i < kLogFlags; ++i) SetAttrUint(loglevel, kLogFlagNames[i], cfg.loglevel[i]);
  SetAttrUint(AddChild(root, "setipctime"), "enable", cfg.setipctime);
  return root;
}

// Always returns 0, and `text` is replaced, not appended to.
int CHarlenSaveString::SaveConfSystemParam(const SystemParam& cfg, std::string& text) {
  text = PrintSectionText(GenSystemParam(cfg));
  return 0;
}

// Same as SaveConfSystemParam, for the common section.
int CHarlenSaveString::SaveConfCommon(const CommonCfg& cfg, std::string& text) {
  text = PrintSectionText(GenCommon(cfg));
  return 0;
}
