// Section 17 (usercfg) and the control texts.
//
//   usercfg   user (up to 32): iplimit, priority, username, password, rightbit
//   requests  disk path                          (control code 1, format)
//             settime timezone, year, month, day, hour, minute, second (code 3)
//   replies   root attributes of settime (4100) and of the format progress
//             (code 1: disk, result, value); children disk (4097), channel
//             (4098) and user (4099) of the root
#include <tinyxml.h>

#include <cstring>
#include <string>

#include "harlen/link/sections/field_rules.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/sections/nvr_ctrl_loader.h"
#include "harlen/link/sections/section_rules.h"
#include "harlen/link/xml/section_xml.h"

namespace {

// The fields of section 17, each by its rule (field_rules.h): the bound
// address as the NVR's 32-bit number, the user's type as the NVR's number (the
// page names 0 and 1), the rights as a '1' or '0' per right.
constexpr FieldRule kUserRules[] = {
    NumberRule("user", "iplimit", 0, 4294967295),
    NumberRule("user", "priority", 0, 4294967295),
    TextRule("user", "username", sizeof NvrUser::username),
    TextRule("user", "password", sizeof NvrUser::password),
    TextRule("user", "rightbit", sizeof NvrUser::rightbit, "01"),
};
// Indexes into kUserRules, so the order here must match the array: kIpLimit picks entry 0 and
// kRightBit entry 4. A rule added to one must be added to the other at the same place.
enum UserRule { kIpLimit, kPriority, kUserName, kPassword, kRightBit };

}  // namespace

std::span<const FieldRule> UserFieldRules() { return kUserRules; }

// Returns -1 for a null element, and also when cfg.unread reports anything once every row has been
// taken; otherwise 0.
int CHarlenLoader::LoadUserCfg(const TiXmlElement* usercfg, UserCfg& cfg) {
  TraceSectionBanner("CHarlenLoader::LoadUserCfg");
  // Cleared before the null check, so even the -1 for a missing element leaves a zeroed record,
  // and slots past the rows read stay zero.
  ClearRecord(cfg);
  if (usercfg == nullptr) return -1;
  // The lambda writes users[taken], so it relies on ForEachRow keeping taken below the cap
  // kNvrUsers; cfg.count is whatever ForEachRow returns.
  cfg.count = ForEachRow(usercfg, "user", kNvrUsers, [&](const TiXmlElement* row, unsigned taken) {
    NvrUser& user = cfg.users[taken];
    TakeNumber(row, kUserRules[kIpLimit], cfg, user.iplimit);
    TakeNumber(row, kUserRules[kPriority], cfg, user.priority);
    TakeText(row, kUserRules[kUserName], cfg, user.username);
    TakeText(row, kUserRules[kPassword], cfg, user.password);
    TakeText(row, kUserRules[kRightBit], cfg, user.rightbit);
    // Only the user name is traced; the password stays out of the line.
    HarlenTrace("get user %s.", user.username);
    return Row::kTaken;
  });
  return cfg.unread.Any() ? -1 : 0;
}

TiXmlElement* CHarlenGenXMLNode::GenUserCfg(const UserCfg& cfg) {
  // The new element is handed back to the caller; in this file it goes straight into
  // PrintSectionText.
  auto* root = new TiXmlElement("usercfg");
  // The count goes through Capped with kNvrUsers, the size of users, before it bounds the index.
  for (unsigned i = 0; i < Capped(cfg.count, kNvrUsers); ++i) {
    const NvrUser& user = cfg.users[i];
    TiXmlElement* row = AddChild(root, "user");
    SetAttrUint(row, "iplimit", user.iplimit);
    SetAttrUint(row, "priority", user.priority);
    SetAttrText(row, "username", user.username);
    SetAttrText(row, "password", user.password);
    SetAttrText(row, "rightbit", user.rightbit);
  }
  return root;
}

TiXmlElement* CHarlenGenXMLNode::GenCtrlFormatDisk(const char* disk) {
  auto* e = new TiXmlElement("disk");
  // A null disk is written as an empty path rather than passed on to SetAttribute.
  e->SetAttribute("path", disk != nullptr ? disk : "");
  return e;
}

TiXmlElement* CHarlenGenXMLNode::GenCtrlSetTime(const DeviceTime& time) {
  auto* e = new TiXmlElement("settime");
  // The uint16_t and uint8_t fields promote to int, so day or second is written as a number, not
  // as a character.
  e->SetAttribute("timezone", time.timezone);
  e->SetAttribute("year", time.year);
  e->SetAttribute("month", time.month);
  e->SetAttribute("day", time.day);
  e->SetAttribute("hour", time.hour);
  e->SetAttribute("minute", time.minute);
  e->SetAttribute("second", time.second);
  return e;
}

int CHarlenSaveString::SaveConfUserCfg(const UserCfg& cfg, std::string& text) {
  // Section texts go through PrintSectionText and control texts through PrintControlText; each
  // save returns 0.
  text = PrintSectionText(GenUserCfg(cfg));
  return 0;
}

int CHarlenSaveString::SaveCtrlFormatDisk(const char* disk, std::string& text) {
  text = PrintControlText(GenCtrlFormatDisk(disk));
  return 0;
}

int CHarlenSaveString::SaveCtrlSetTime(const DeviceTime& time, std::string& text) {
  text = PrintControlText(GenCtrlSetTime(time));
  return 0;
}

// ---- control replies

namespace {

// The root element of a reply text, or null (with the trace of what went wrong).
const TiXmlElement* ParseReply(std::string_view text, TiXmlDocument& doc) {
  // An empty text gives null without a trace; only a parse failure traces the parser's error. The
  // returned root belongs to doc, so it is valid only while doc lives.
  if (text.empty()) return nullptr;
  if (!ParseXmlText(text, doc)) {
    HarlenTrace("xml parse error: %s.", doc.ErrorDesc());
    return nullptr;
  }
  return doc.RootElement();
}

}  // namespace

// The text is parsed before the record is cleared, so on -1 the caller's time keeps its old
// contents.
int CNvrCtrlLoader::Load_settime(std::string_view text, DeviceTime& time) {
  TraceSectionBanner("CNvrCtrlLoader::Load_settime");
  TiXmlDocument doc;
  const TiXmlElement* root = ParseReply(text, doc);
  if (root == nullptr) return -1;
  ClearRecord(time);
  time.timezone = AttrInt(root, "timezone");
  // The casts keep the low bits: a day of 300 becomes 44 (300 - 256), and a year of 70000 becomes
  // 4464.
  time.year = static_cast<uint16_t>(AttrInt(root, "year"));
  time.month = static_cast<uint16_t>(AttrInt(root, "month"));
  time.day = static_cast<uint8_t>(AttrInt(root, "day"));
  time.hour = static_cast<uint8_t>(AttrInt(root, "hour"));
  time.minute = static_cast<uint8_t>(AttrInt(root, "minute"));
  time.second = static_cast<uint8_t>(AttrInt(root, "second"));
  HarlenTrace("time %04u-%02u-%02u %02u:%02u:%02u zone %d", time.year, time.month, time.day, time.hour, time.minute,
              time.second, time.timezone);
  return 0;
}

int CNvrCtrlLoader::Load_formatprogress(std::string_view text, FormatProgress& progress) {
  TraceSectionBanner("CNvrCtrlLoader::Load_formatprogress");
  TiXmlDocument doc;
  const TiXmlElement* root = ParseReply(text, doc);
  if (root == nullptr) return -1;
  ClearRecord(progress);
  // Reads into the fixed array progress.disk; result and value stay as the NVR's signed numbers.
  AttrText(root, "disk", progress.disk);
  progress.result = AttrInt(root, "result");
  progress.value = AttrInt(root, "value");
  HarlenTrace("disk %s result %d value %d", progress.disk, progress.result, progress.value);
  return 0;
}

int CNvrCtrlLoader::Load_status_disk(std::string_view text, DiskStatus& status) {
  TraceSectionBanner("CNvrCtrlLoader::Load_status_disk");
  TiXmlDocument doc;
  const TiXmlElement* root = ParseReply(text, doc);
  if (root == nullptr) return -1;
  // Cleared only after a reply parsed, as in the other loaders, so disks past count are zero.
  ClearRecord(status);
  status.count = ForEachRow(
      root, "disk", kNvrDisks,
      [&](const TiXmlElement* row, unsigned i) {
        DiskStatusEntry& disk = status.disks[i];
        // The comparison is case-sensitive: "Record", an unknown word or a missing mode all give
        // kDiskOther.
        const char* mode = row->Attribute("mode");  // compared exactly
        disk.mode = mode == nullptr                    ? kDiskOther
                    : std::strcmp(mode, "record") == 0 ? kDiskRecord
                    : std::strcmp(mode, "backup") == 0 ? kDiskBackup
                                                       : kDiskOther;
        // Goes through AsFlag so that inUse holds the 0 or 1 the record's field is documented to
        // hold.
        disk.inUse = AsFlag(AttrInt(row, "using"));
        AttrText(row, "disk", disk.disk);
        // A negative number wraps when cast: -1 becomes 4294967295.
        disk.formated = static_cast<uint32_t>(AttrInt(row, "formated"));
        disk.spacetotal = static_cast<uint32_t>(AttrInt(row, "spacetotal"));
        disk.spaceused = static_cast<uint32_t>(AttrInt(row, "spaceused"));
        disk.covertimes = static_cast<uint32_t>(AttrInt(row, "covertimes"));
        return Row::kTaken;
      },
      "Configured disk rows > %u, egnored.");
  HarlenTrace("disks %u", status.count);
  return 0;
}

int CNvrCtrlLoader::Load_status_coderate(std::string_view text, StreamRates& rates) {
  TraceSectionBanner("CNvrCtrlLoader::Load_status_coderate");
  TiXmlDocument doc;
  const TiXmlElement* root = ParseReply(text, doc);
  if (root == nullptr) return -1;
  ClearRecord(rates);
  // The cap of 16 matches channels[16]. The slot is the position of the channel element among its
  // siblings, so the third element fills entry 2, which is channel 3.
  rates.count = ForEachRow(
      root, "channel", 16,
      [&](const TiXmlElement* row, unsigned i) {
        rates.channels[i].kbs_main = static_cast<uint16_t>(AttrInt(row, "kbs_main"));
        rates.channels[i].kbs_aux = static_cast<uint16_t>(AttrInt(row, "kbs_aux"));
        rates.channels[i].mbh_main = static_cast<uint16_t>(AttrInt(row, "mbh_main"));
        rates.channels[i].mbh_aux = static_cast<uint16_t>(AttrInt(row, "mbh_aux"));
        return Row::kTaken;
      },
      "Configured rows > %u, egnored.");
  HarlenTrace("channels %u", rates.count);
  return 0;
}

int CNvrCtrlLoader::Load_status_onlineuser(std::string_view text, OnlineUsers& users) {
  TraceSectionBanner("CNvrCtrlLoader::Load_status_onlineuser");
  TiXmlDocument doc;
  const TiXmlElement* root = ParseReply(text, doc);
  if (root == nullptr) return -1;
  ClearRecord(users);
  users.count = ForEachRow(
      root, "user", kNvrUsers,
      [&](const TiXmlElement* row, unsigned i) {
        AttrText(row, "name", users.users[i].name);
        users.users[i].ip = static_cast<uint32_t>(AttrInt(row, "ip"));
        // time is 64-bit seconds, so it is read with AttrInt64 rather than through the 32-bit
        // AttrInt.
        users.users[i].time = AttrInt64(row, "time");
        users.users[i].mode = static_cast<uint32_t>(AttrInt(row, "mode"));
        return Row::kTaken;
      },
      "Configured rows > %u, egnored.");
  HarlenTrace("online users %u", users.count);
  return 0;
}
