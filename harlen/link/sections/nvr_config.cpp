/*
 * Holds the NVR's configuration records as globals and moves them between the NVR's text and the
 * pages. LoadWholeConfig splits a whole configuration and runs the loader of each part present
 * into its record. When given NvrLoadedSections, it marks each section read or not, then
 * KeepNvrTexts pairs the NVR's own text of each section read with what SaveAllSections now writes
 * for it. SaveAllSections builds the save-all texts in one fixed order, NvrChannelCount derives
 * the channel count from the loaded records, and ClearNvrRecords empties every record.
 */
#include "harlen/link/sections/nvr_config.h"

#include <tinyxml.h>

#include <algorithm>

#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/sections/section_rules.h"
#include "harlen/link/xml/section_xml.h"
#include "harlen/link/xml/whole_config.h"

ChannelCfg g_ChannelCfg;
NetworkCfg g_NetworkCfg;
DdnsCfg g_DdnsCfg;
NtpCfg g_NtpCfg;
EmailCfg g_EmailCfg;
ManageHostsCfg g_ManageHostsCfg;
SystemParam g_SystemParam;
SystemManage g_SystemManage;
UserCfg g_UserCfg;
CommonCfg g_CommonCfg;
AlarmLinkage g_AlarmLinkage;
DiskStatus g_DiskStatus;
int g_nNvrChannels = 0;

// Points at the globals above except g_DiskStatus, so a whole load and save-all never touch the
// disk status.
NvrConfigRecords GlobalNvrConfig() {
  return NvrConfigRecords{&g_ChannelCfg,  &g_NetworkCfg,   &g_DdnsCfg, &g_NtpCfg,    &g_EmailCfg,    &g_ManageHostsCfg,
                          &g_SystemParam, &g_SystemManage, &g_UserCfg, &g_CommonCfg, &g_AlarmLinkage};
}

namespace {

// The element of the whole configuration that each section of save-all was
// loaded from (its loader takes the first of that name).
const TiXmlElement* SectionElement(const WholeConfigParts& parts, int section) {
  // A null-safe lookup, so a missing networkparam yields null for its five sections.
  const auto child = [](const TiXmlElement* parent, const char* name) {
    return parent != nullptr ? parent->FirstChildElement(name) : nullptr;
  };
  switch (section) {
    case NVR_SECTION_CHANNELCFG: return parts.channelcfg;
    case NVR_SECTION_NETWORK: return child(parts.networkparam, "network");
    case NVR_SECTION_DDNS: return child(parts.networkparam, "DDNS");
    case NVR_SECTION_NTP: return child(parts.networkparam, "NTP");
    case NVR_SECTION_EMAIL: return child(parts.networkparam, "email");
    case NVR_SECTION_MANAGEHOSTS: return child(parts.networkparam, "managehosts");
    case NVR_SECTION_SYSTEMPARAM: return parts.systemparam;
    case NVR_SECTION_USERCFG: return parts.usercfg;
    case NVR_SECTION_COMMON: return parts.common;
    case NVR_SECTION_ALARMLINKAGE: return parts.alarmLinkage;
    default: return nullptr;
  }
}

// Keeps the NVR's text of every section this load read and took. A section
// whose loader ran was marked, which dropped its kept text; one that holds a
// kept text still was not read this time (absent from the text) and keeps
// the text of its own load with its unchanged record.
void KeepNvrTexts(const WholeConfigParts& parts, const NvrConfigRecords& r, NvrLoadedSections& loaded) {
  // SaveAllSections gives what each section would be written as now, from the records the loaders
  // just filled. A section is skipped when the text held no element for it, when it was not marked
  // read, or when it still holds a kept text. Otherwise a copy of its element is printed, leaving
  // the document's tree as it was, and kept with the written text and whether it was read in part.
  for (auto& [section, written] : SaveAllSections(r)) {
    const TiXmlElement* element = SectionElement(parts, section);
    if (element == nullptr || !loaded.Has(section) || loaded.HasKept(section)) continue;
    loaded.Keep(section, PrintSectionText(new TiXmlElement(*element)), std::move(written),
                SectionReadInPart(r, section));
  }
}

}  // namespace

bool SectionReadInPart(const NvrConfigRecords& r, int section) {
  switch (section) {
    // The channel record answers through its own AnyUnread; every other record answers through its
    // unread set.
    case NVR_SECTION_CHANNELCFG: return r.channelCfg->AnyUnread();
    case NVR_SECTION_NETWORK: return r.network->unread.Any();
    case NVR_SECTION_DDNS: return r.ddns->unread.Any();
    case NVR_SECTION_NTP: return r.ntp->unread.Any();
    case NVR_SECTION_EMAIL: return r.email->unread.Any();
    case NVR_SECTION_MANAGEHOSTS: return r.manageHosts->unread.Any();
    case NVR_SECTION_SYSTEMPARAM: return r.systemParam->unread.Any();
    case NVR_SECTION_USERCFG: return r.userCfg->unread.Any();
    case NVR_SECTION_COMMON: return r.commonCfg->unread.Any();
    case NVR_SECTION_ALARMLINKAGE: return r.alarmLinkage->unread.Any();
    // A section outside save-all is never read in part.
    default: return false;
  }
}

// Clears all eleven records the struct points at.
void ClearNvrRecords(const NvrConfigRecords& r) {
  ClearRecord(*r.channelCfg);
  ClearRecord(*r.network);
  ClearRecord(*r.ddns);
  ClearRecord(*r.ntp);
  ClearRecord(*r.email);
  ClearRecord(*r.manageHosts);
  ClearRecord(*r.systemParam);
  ClearRecord(*r.systemManage);
  MarkUnread(*r.systemManage, r.systemManage->mode);  // never sent: its own mark says it is not known
  ClearRecord(*r.userCfg);
  ClearRecord(*r.commonCfg);
  ClearRecord(*r.alarmLinkage);
}

bool LoadWholeConfig(std::string_view text, const NvrConfigRecords& r, NvrLoadedSections* loaded) {
  TiXmlDocument doc;
  WholeConfigParts parts;
  // A text that does not split returns before any loader runs, so no record and no mark changes.
  if (!SplitWholeConfig(text, doc, parts)) return false;
  // A section is read when its loader took it whole, or in part: a loader
  // that failed on some fields said which (they go back as the NVR has them).
  auto mark = [loaded, &r](int section, int result) {
    // Example: a loader returning -1 with two fields unread still marks its section read, while -1
    // with nothing unread marks it not read.
    if (loaded != nullptr) loaded->Mark(section, result == 0 || SectionReadInPart(r, section));
  };
  CHarlenLoader loader;
  if (parts.channelcfg != nullptr) mark(NVR_SECTION_CHANNELCFG, loader.LoadChannelCfg(parts.channelcfg, *r.channelCfg));
  if (parts.networkparam != nullptr) {
    // LoadNetworkParam marks its own five sections, one per child, so its result is not passed to
    // mark.
    loader.LoadNetworkParam(parts.networkparam, *r.network, *r.ddns, *r.ntp, *r.email, *r.manageHosts, loaded);
  }
  if (parts.systemparam != nullptr) {
    mark(NVR_SECTION_SYSTEMPARAM, loader.LoadSystemParam(parts.systemparam, *r.systemParam));
  }
  if (parts.systemmanage != nullptr) {
    // systemmanage is never marked in `loaded`, since it is not a section of save-all.
    loader.LoadSystemManage(parts.systemmanage, *r.systemManage);
  } else if (!IsUnread(*r.systemManage, r.systemManage->mode)) {
    // Never sent back, so not kept from an earlier load: not read this time.
    ClearRecord(*r.systemManage);
    MarkUnread(*r.systemManage, r.systemManage->mode);
  }
  if (parts.usercfg != nullptr) mark(NVR_SECTION_USERCFG, loader.LoadUserCfg(parts.usercfg, *r.userCfg));
  if (parts.common != nullptr) mark(NVR_SECTION_COMMON, loader.LoadCommon(parts.common, *r.commonCfg));
  if (parts.alarmLinkage != nullptr) {
    mark(NVR_SECTION_ALARMLINKAGE, loader.LoadAlarmLinkage(parts.alarmLinkage, *r.alarmLinkage));
  }
  // Runs after every loader so the texts written for comparison come from the records as this load
  // left them.
  if (loaded != nullptr) KeepNvrTexts(parts, r, *loaded);
  return true;
}

// Example: a read channelnum of 32 is capped to kNvrChannels, while rows only for channels 1 to 4
// with no system part give 4. With nothing loaded the count is 0.
int NvrChannelCount(const NvrConfigRecords& r, bool systemRead) {
  int channels = 0;
  const auto reach = [&channels](uint32_t channel) {
    // Keeps the largest value seen, each first capped to kNvrChannels.
    channels = std::max(channels, static_cast<int>(std::min<uint32_t>(channel, kNvrChannels)));
  };
  if (systemRead && !IsUnread(*r.systemParam, r.systemParam->devicecfg.channelnum)) {
    reach(r.systemParam->devicecfg.channelnum);
  }
  const ChannelCfg& cfg = *r.channelCfg;
  for (int c = 1; c <= kNvrChannels; ++c) {
    const unsigned n = static_cast<unsigned>(c);
    // Channel c lives in slot c - 1 of each per-channel list. It counts when any list holds a row
    // for it or the record order noted it.
    if (cfg.display[c - 1].loaded || cfg.video[c - 1].loaded || cfg.recordDriven.entries[c - 1].used ||
        cfg.recordParam.order.Holds(n)) {
      reach(n);
    }
  }
  // A list holding this many rows reaches that many channels.
  for (const uint32_t count : {cfg.pictureParam.count, cfg.recordScheme.count, cfg.pictureScheme.count}) reach(count);
  const AlarmLinkage& alarms = *r.alarmLinkage;
  // Only the first ipcAlarmCount types are looked at, capped at kIpcAlarmTypes.
  for (unsigned t = 0; t < std::min<unsigned>(alarms.ipcAlarmCount, kIpcAlarmTypes); ++t) {
    reach(alarms.ipcAlarm[t].channelCount);
  }
  return channels;
}

std::vector<std::pair<int, std::string>> SaveAllSections(const NvrConfigRecords& r) {
  CHarlenSaveString saver;
  std::vector<std::pair<int, std::string>> texts;
  // A section whose saver writes nothing is left out, so its number is absent from the list rather
  // than sent empty.
  auto add = [&](int section, auto save) {
    std::string text;
    save(text);
    if (!text.empty()) texts.emplace_back(section, std::move(text));
  };
  add(NVR_SECTION_CHANNELCFG, [&](std::string& t) { saver.SaveConfChannel(*r.channelCfg, t); });
  add(NVR_SECTION_NETWORK, [&](std::string& t) { saver.SaveConfNetwork(*r.network, t); });
  add(NVR_SECTION_DDNS, [&](std::string& t) { saver.SaveConfDdns(*r.ddns, t); });
  add(NVR_SECTION_NTP, [&](std::string& t) { saver.SaveConfNtp(*r.ntp, t); });
  add(NVR_SECTION_EMAIL, [&](std::string& t) { saver.SaveConfEmail(*r.email, t); });
  add(NVR_SECTION_MANAGEHOSTS, [&](std::string& t) { saver.SaveConfManageHosts(*r.manageHosts, t); });
  add(NVR_SECTION_SYSTEMPARAM, [&](std::string& t) { saver.SaveConfSystemParam(*r.systemParam, t); });
  add(NVR_SECTION_USERCFG, [&](std::string& t) { saver.SaveConfUserCfg(*r.userCfg, t); });
  add(NVR_SECTION_COMMON, [&](std::string& t) { saver.SaveConfCommon(*r.commonCfg, t); });
  add(NVR_SECTION_ALARMLINKAGE, [&](std::string& t) { saver.SaveConfAlarmLinkage(*r.alarmLinkage, t); });
  return texts;
}
