// Section 6 (channelcfg) and section 18 (RecordDriven): loaders and builders.
//
//   channelcfg
//     displaycfg   channeldetail: id, name1enable, name1, name2enable, name2,
//                  timedisplay, brightness, contrast, saturation, chroma
//     videocfg     channeldetail: id; mainstream and auxstream with resolution,
//                  coderatetype, quality, framerate, coderatemaxtype, coderatemax
//     RecordConfig
//       RecordDriven   Channel: no, mode
//       RecordParam    row; Config: channel, enable, stream, cachseconds,
//                      lastseconds, expiredays, audioenable
//       RecordScheme   row; Config: enable, sched
//       PictureParam   row; Config: enable, stream, quality, interval
//       PictureScheme  row; Config: enable, sched
//
// Rows that carry their channel (display and video by id, RecordDriven by no,
// RecordParam by channel) are kept in the slots of their channels, whatever
// the NVR's count, gaps, order or repeats (a repeated channel: the later row),
// and written back by the order they came in (row_order.h). The other lists
// hold their rows by place, row n for channel n, sixteen at most.
#include <tinyxml.h>

#include <iterator>
#include <optional>
#include <string>

#include "harlen/link/sections/field_rules.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/sections/section_rules.h"
#include "harlen/link/xml/section_xml.h"

namespace {

// What a row switched on by the user starts from.
constexpr uint16_t kMainCoderateMax = 23;
constexpr uint16_t kAuxCoderateMax = 7;
constexpr uint8_t kDefaultCoderateType = 1;
constexpr uint8_t kDefaultQuality = 3;
constexpr uint8_t kDefaultFramerate = 25;
constexpr uint8_t kDefaultPicture = 128;

constexpr const char* kDisplayRow = "displaycfg/channeldetail";
constexpr const char* kMainStream = "videocfg/channeldetail/mainstream";
constexpr const char* kAuxStream = "videocfg/channeldetail/auxstream";
constexpr const char* kRecordParamRow = "RecordConfig/RecordParam/Config";
constexpr const char* kRecordSchemeRow = "RecordConfig/RecordScheme/Config";
constexpr const char* kPictureParamRow = "RecordConfig/PictureParam/Config";
constexpr const char* kPictureSchemeRow = "RecordConfig/PictureScheme/Config";
// A schedule's letters ('C' none, 'T' timed, 'D' motion, 'A' alarm, '2' motion and alarm, '1' motion or alarm).
constexpr const char* kSchedLetters = "CTDA21";
constexpr int64_t kHighestMode = 3;

#define HARLEN_STREAM_RULES(path)                                                                           \
  NumberRule(path, "resolution", 0, 18), FlagRule(path, "coderatetype"), NumberRule(path, "quality", 0, 5), \
      NumberRule(path, "framerate", 1, 100), FlagRule(path, "coderatemaxtype"),                             \
      WideningRule(path, "coderatemax", 1, 25, "coderatemaxtype", 16384)

// The fields of section 6, each by its rule (field_rules.h). A bit rate is
// 1 to 25 by the general list, up to 16384 self defined.
constexpr FieldRule kChannelRules[] = {
    FlagRule(kDisplayRow, "name1enable"),
    TextRule(kDisplayRow, "name1", sizeof ChannelDisplay::name1),
    FlagRule(kDisplayRow, "name2enable"),
    TextRule(kDisplayRow, "name2", sizeof ChannelDisplay::name2),
    FlagRule(kDisplayRow, "timedisplay"),
    NumberRule(kDisplayRow, "brightness", 0, 255),
    NumberRule(kDisplayRow, "contrast", 0, 255),
    NumberRule(kDisplayRow, "saturation", 0, 255),
    NumberRule(kDisplayRow, "chroma", 0, 255),
    HARLEN_STREAM_RULES(kMainStream),
    HARLEN_STREAM_RULES(kAuxStream),
    NumberRule("RecordConfig/RecordDriven/Channel", "mode", 0, kHighestMode),
    FlagRule(kRecordParamRow, "enable"),
    FlagRule(kRecordParamRow, "stream"),
    NumberRule(kRecordParamRow, "cachseconds", 0, 9),
    NumberRule(kRecordParamRow, "lastseconds", 5, 3599),
    NumberRule(kRecordParamRow, "expiredays", 0, 65535),
    FlagRule(kRecordParamRow, "audioenable"),
    FlagRule(kRecordSchemeRow, "enable"),
    FixedTextRule(kRecordSchemeRow, "sched", kSchedCells, kSchedLetters),
    FlagRule(kPictureParamRow, "enable"),
    FlagRule(kPictureParamRow, "stream"),
    NumberRule(kPictureParamRow, "quality", 0, 5),
    NumberRule(kPictureParamRow, "interval", 0, 65535),
    FlagRule(kPictureSchemeRow, "enable"),
    FixedTextRule(kPictureSchemeRow, "sched", kSchedCells, kSchedLetters),
};
#undef HARLEN_STREAM_RULES
// clang-format off
enum ChannelRule {
  kName1Enable, kName1, kName2Enable, kName2, kTimeDisplay, kBrightness, kContrast, kSaturation, kChroma,
  kMainResolution, kAuxResolution = kMainResolution + 6, kDrivenMode = kAuxResolution + 6,
  kRecordEnable, kRecordStream, kCachSeconds, kLastSeconds, kExpireDays, kAudioEnable,
  kRecordSchemeEnable, kRecordSchemeSched, kPictureEnable, kPictureStream, kPictureQuality, kPictureInterval,
  kPictureSchemeEnable, kPictureSchemeSched, kChannelRuleCount
};
// clang-format on
static_assert(kChannelRuleCount == std::size(kChannelRules));
// The offsets of a stream's rules from its first.
enum StreamRule { kResolution, kCodeRateType, kQuality, kFrameRate, kCodeRateMaxType, kCodeRateMax };

constexpr FieldRule kRecordDrivenRules[] = {NumberRule("Channel", "mode", 0, kHighestMode)};

// A stream's fields, `rules` its six rules; a stream element missing: none read.
void LoadStream(const TiXmlElement* e, const FieldRule* rules, ChannelCfg& cfg, ChannelStream& stream) {
  TakeNumber(e, rules[kResolution], cfg, stream.resolution);
  TakeNumber(e, rules[kCodeRateType], cfg, stream.coderatetype);
  TakeNumber(e, rules[kQuality], cfg, stream.quality);
  TakeNumber(e, rules[kFrameRate], cfg, stream.framerate);
  TakeNumber(e, rules[kCodeRateMaxType], cfg, stream.coderatemaxtype);
  TakeNumber(e, rules[kCodeRateMax], cfg, stream.coderatemax);
}

// A schedule row of RecordScheme or PictureScheme: `rules` its enable and sched rules.
void LoadSchedRow(const TiXmlElement* row, const FieldRule* rules, SchedList& list, SchedTable& table) {
  TakeNumber(row, rules[0], list, table.enable);
  if (const std::optional<std::string_view> sched = RuleText(row, rules[1])) {
    ReadSchedText(*sched, table.cells);
  } else {
    TraceNotTaken(row, rules[1]);
    MarkUnread(list, table.cells);
  }
}

TiXmlElement* GenStream(const char* name, const ChannelStream& stream) {
  auto* e = new TiXmlElement(name);
  e->SetAttribute("resolution", stream.resolution);
  e->SetAttribute("coderatetype", stream.coderatetype);
  e->SetAttribute("quality", stream.quality);
  e->SetAttribute("framerate", stream.framerate);
  e->SetAttribute("coderatemaxtype", stream.coderatemaxtype);
  e->SetAttribute("coderatemax", stream.coderatemax);
  return e;
}

void TraceRowCount(unsigned announced, unsigned taken) {
  if (announced != taken) HarlenTrace("configure num %u not equal to %u in fact..", announced, taken);
}

// The element that ends a RecordConfig load when it is missing.
const TiXmlElement* RequiredChild(const TiXmlElement* parent, const char* name) {
  const TiXmlElement* child = parent->FirstChildElement(name);
  if (child == nullptr) HarlenTrace("%s element not found. return.", name);
  return child;
}

}  // namespace

std::span<const FieldRule> ChannelFieldRules() { return kChannelRules; }
std::span<const FieldRule> RecordDrivenFieldRules() { return kRecordDrivenRules; }

void DefaultDisplayRow(ChannelDisplay& display, unsigned id) {
  ClearRecord(display);
  display.id = static_cast<uint8_t>(id);
  display.brightness = display.contrast = display.saturation = display.chroma = kDefaultPicture;
}

void DefaultVideoRow(ChannelVideo& video, unsigned id) {
  ClearRecord(video);
  video.id = static_cast<uint8_t>(id);
  for (ChannelStream* stream : {&video.mainstream, &video.auxstream}) {
    stream->coderatetype = kDefaultCoderateType;
    stream->quality = kDefaultQuality;
    stream->framerate = kDefaultFramerate;
  }
  video.mainstream.coderatemax = kMainCoderateMax;
  video.auxstream.coderatemax = kAuxCoderateMax;
}

int CHarlenLoader::LoadChannelCfg(const TiXmlElement* channelcfg, ChannelCfg& cfg) {
  TraceSectionBanner("CHarlenLoader::LoadChannelCfg");
  ClearRecord(cfg);
  if (channelcfg == nullptr) return -1;
  // Each part is read on its own: a field, a row or a list the NVR did not
  // send in a form it takes costs itself alone.
  if (const TiXmlElement* e = channelcfg->FirstChildElement("displaycfg");
      e != nullptr && LoadDisplayCfg(e, cfg) != 0) {
    HarlenTrace("xml load display cfg error\n");
  }
  if (const TiXmlElement* e = channelcfg->FirstChildElement("videocfg"); e != nullptr && LoadVideoCfg(e, cfg) != 0) {
    HarlenTrace("xml load video cfg error\n");
  }
  if (const TiXmlElement* e = channelcfg->FirstChildElement("RecordConfig");
      e != nullptr && LoadRecordConfig(e, cfg) != 0) {
    HarlenTrace("xml load record cfg error\n");
  }
  HarlenTrace(
      "display %u, video %u, recorddriven %u, recordparam %u, pictureparam %u, recordscheme %u, pictureschem %u",
      cfg.displayCount, cfg.videoCount, cfg.recordDriven.count, cfg.recordParam.count, cfg.pictureParam.count,
      cfg.recordScheme.count, cfg.pictureScheme.count);
  return cfg.AnyUnread() ? -1 : 0;
}

int CHarlenLoader::LoadDisplayCfg(const TiXmlElement* displaycfg, ChannelCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadDisplayCfg");
  ClearRecord(cfg.displayOrder);
  cfg.displayCount = ForEachRow(displaycfg, "channeldetail", kRowOrderCapacity, [&](const TiXmlElement* row, unsigned) {
    const int32_t id = AttrInt(row, "id");
    if (id < 1 || id > kNvrChannels) {
      HarlenTrace("id %d error.", id);
      return Row::kSkipped;
    }
    cfg.displayOrder.Note(static_cast<unsigned>(id));
    ChannelDisplay& d = cfg.display[id - 1];
    ClearRecord(d);  // a repeated channel is the later row, whole
    ForgetUnread(cfg, d);
    d.id = static_cast<uint8_t>(id);
    d.loaded = 1;
    TakeNumber(row, kChannelRules[kName1Enable], cfg, d.name1enable);
    TakeNumber(row, kChannelRules[kName2Enable], cfg, d.name2enable);
    TakeText(row, kChannelRules[kName1], cfg, d.name1);
    TakeText(row, kChannelRules[kName2], cfg, d.name2);
    TakeNumber(row, kChannelRules[kTimeDisplay], cfg, d.timedisplay);
    TakeNumber(row, kChannelRules[kBrightness], cfg, d.brightness);
    TakeNumber(row, kChannelRules[kContrast], cfg, d.contrast);
    TakeNumber(row, kChannelRules[kSaturation], cfg, d.saturation);
    TakeNumber(row, kChannelRules[kChroma], cfg, d.chroma);
    return Row::kTaken;
  });
  return HoldsUnread(cfg, cfg.display) ? -1 : 0;
}

int CHarlenLoader::LoadVideoCfg(const TiXmlElement* videocfg, ChannelCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadVideoCfg");
  ClearRecord(cfg.videoOrder);
  cfg.videoCount = ForEachRow(videocfg, "channeldetail", kRowOrderCapacity, [&](const TiXmlElement* row, unsigned) {
    const int32_t id = AttrInt(row, "id");
    if (id < 1 || id > kNvrChannels) {
      HarlenTrace("id %d error.", id);
      return Row::kSkipped;
    }
    cfg.videoOrder.Note(static_cast<unsigned>(id));
    ChannelVideo& v = cfg.video[id - 1];
    ClearRecord(v);
    ForgetUnread(cfg, v);
    v.id = static_cast<uint8_t>(id);
    v.loaded = 1;
    // A stream the row lacks is not read; the other is read all the same.
    const TiXmlElement* mainstream = row->FirstChildElement("mainstream");
    if (mainstream == nullptr) {
      HarlenTrace("main stream param element not found.");
      MarkUnread(cfg, v.mainstream);
    }
    const TiXmlElement* auxstream = row->FirstChildElement("auxstream");
    if (auxstream == nullptr) {
      HarlenTrace("load aux stream param failed.");
      MarkUnread(cfg, v.auxstream);
    }
    LoadStream(mainstream, &kChannelRules[kMainResolution], cfg, v.mainstream);
    LoadStream(auxstream, &kChannelRules[kAuxResolution], cfg, v.auxstream);
    return Row::kTaken;
  });
  return HoldsUnread(cfg, cfg.video) ? -1 : 0;
}

int CHarlenLoader::LoadRecordConfig(const TiXmlElement* recordConfig, ChannelCfg& cfg) {
  TraceElementBanner("CHarlenLoader::LoadRecordConfig");
  // All five lists are required; one that is missing is not read, and the
  // lists after it are read all the same.
  int result = 0;
  const auto list = [&](const char* name, auto& field, auto load) {
    const TiXmlElement* e = RequiredChild(recordConfig, name);
    if (e == nullptr) {
      MarkListUnread(field);
      result = -1;
      return;
    }
    if (load(e) != 0) result = -1;
  };
  list("RecordDriven", cfg.recordDriven, [&](const TiXmlElement* e) { return LoadRecordDriven(e, cfg.recordDriven); });
  list("RecordParam", cfg.recordParam, [&](const TiXmlElement* e) { return LoadRecordParam(e, cfg.recordParam); });
  list("PictureParam", cfg.pictureParam, [&](const TiXmlElement* e) { return LoadPictureParam(e, cfg.pictureParam); });
  list("RecordScheme", cfg.recordScheme, [&](const TiXmlElement* e) { return LoadSchedList(e, cfg.recordScheme); });
  list("PictureScheme", cfg.pictureScheme, [&](const TiXmlElement* e) { return LoadSchedList(e, cfg.pictureScheme); });
  return result;
}

int CHarlenLoader::LoadRecordDriven(const TiXmlElement* recordDriven, RecordDrivenList& list) {
  TraceElementBanner("CHarlenLoader::LoadRecordDriven");
  ClearRecord(list);
  if (recordDriven == nullptr) return -1;
  list.count = ForEachRow(recordDriven, "Channel", kRowOrderCapacity, [&](const TiXmlElement* row, unsigned) {
    const int32_t no = AttrInt(row, "no");
    if (no < 1 || no > kNvrChannels) {
      HarlenTrace("stream %d error.", no);
      return Row::kSkipped;
    }
    list.order.Note(static_cast<unsigned>(no));
    RecordDrivenEntry& entry = list.entries[no - 1];  // a repeated channel overwrites
    ForgetUnread(list, entry);
    entry.used = 1;
    entry.mode = 0;
    TakeNumber(row, kRecordDrivenRules[0], list, entry.mode);
    return Row::kTaken;
  });
  HarlenTrace("record driven rows %u", list.count);
  return list.unread.Any() ? -1 : 0;
}

int CHarlenLoader::LoadRecordParam(const TiXmlElement* recordParam, RecordParamList& list) {
  TraceElementBanner("CHarlenLoader::LoadRecordParam");
  ClearRecord(list);
  list.count = ForEachRow(recordParam, "Config", kRowOrderCapacity, [&](const TiXmlElement* row, unsigned) {
    const int32_t channel = AttrInt(row, "channel");
    if (channel < 1 || channel > kNvrChannels) {
      HarlenTrace("channel %d error.", channel);
      return Row::kSkipped;
    }
    // By its channel, wherever it stands: a channel the NVR left out costs
    // the channels after it nothing.
    list.order.Note(static_cast<unsigned>(channel));
    RecordParamEntry& p = list.entries[channel - 1];
    p = RecordParamEntry{};
    ForgetUnread(list, p);
    TakeNumber(row, kChannelRules[kRecordEnable], list, p.enable);
    TakeNumber(row, kChannelRules[kRecordStream], list, p.stream);
    TakeNumber(row, kChannelRules[kCachSeconds], list, p.cachseconds);
    TakeNumber(row, kChannelRules[kLastSeconds], list, p.lastseconds);
    TakeNumber(row, kChannelRules[kExpireDays], list, p.expiredays);
    TakeNumber(row, kChannelRules[kAudioEnable], list, p.audioenable);
    return Row::kTaken;
  });
  TraceRowCount(static_cast<uint32_t>(AttrInt(recordParam, "row")), list.count);
  return list.unread.Any() ? -1 : 0;
}

int CHarlenLoader::LoadPictureParam(const TiXmlElement* pictureParam, PictureParamList& list) {
  TraceElementBanner("CHarlenLoader::LoadPictureParam");
  ClearRecord(list);
  list.count = ForEachRow(pictureParam, "Config", kNvrChannels, [&](const TiXmlElement* row, unsigned taken) {
    PictureParamEntry& p = list.entries[taken];
    TakeNumber(row, kChannelRules[kPictureEnable], list, p.enable);
    TakeNumber(row, kChannelRules[kPictureStream], list, p.stream);
    TakeNumber(row, kChannelRules[kPictureQuality], list, p.quality);
    TakeNumber(row, kChannelRules[kPictureInterval], list, p.interval);
    return Row::kTaken;
  });
  TraceRowCount(static_cast<uint32_t>(AttrInt(pictureParam, "row")), list.count);
  return list.unread.Any() ? -1 : 0;
}

int CHarlenLoader::LoadSchedList(const TiXmlElement* scheme, SchedList& list) {
  TraceElementBanner("CHarlenLoader::LoadSchedList");
  ClearRecord(list);
  // Both schedule lists have the same rules; the picture schedule's are named for its own path.
  const bool picture = scheme->ValueStr() == "PictureScheme";
  const FieldRule* rules = &kChannelRules[picture ? kPictureSchemeEnable : kRecordSchemeEnable];
  list.count = ForEachRow(scheme, "Config", kNvrChannels, [&](const TiXmlElement* row, unsigned taken) {
    LoadSchedRow(row, rules, list, list.tables[taken]);
    return Row::kTaken;
  });
  TraceRowCount(static_cast<uint32_t>(AttrInt(scheme, "row")), list.count);
  return list.unread.Any() ? -1 : 0;
}

// ---- builders

TiXmlElement* CHarlenGenXMLNode::GenRecordDriven(const RecordDrivenList& list) {
  auto* root = new TiXmlElement("RecordDriven");
  // The channels the list holds, as they came: a channel the NVR did not
  // send is not written with a mode it never had.
  ForEachRowToWrite(
      list.order, kNvrChannels, [&](unsigned no) { return list.entries[no - 1].used != 0; },
      [&](unsigned no) {
        TiXmlElement* row = AddChild(root, "Channel");
        row->SetAttribute("no", static_cast<int>(no));
        SetAttrUint(row, "mode", list.entries[no - 1].mode);
      });
  return root;
}

namespace {

TiXmlElement* GenSchedList(const char* name, const SchedList& list) {
  auto* e = new TiXmlElement(name);
  SetAttrUint(e, "row", list.count);
  for (unsigned i = 0; i < Capped(list.count, kNvrChannels); ++i) SetSchedAttrs(AddChild(e, "Config"), list.tables[i]);
  return e;
}

TiXmlElement* GenRecordParam(const RecordParamList& list) {
  auto* e = new TiXmlElement("RecordParam");
  int rows = 0;
  ForEachRowToWrite(
      list.order, kNvrChannels, [&](unsigned channel) { return list.order.Holds(channel); },
      [&](unsigned channel) {
        const RecordParamEntry& p = list.entries[channel - 1];
        TiXmlElement* row = AddChild(e, "Config");
        row->SetAttribute("channel", static_cast<int>(channel));
        row->SetAttribute("enable", p.enable);
        row->SetAttribute("stream", p.stream);
        row->SetAttribute("cachseconds", p.cachseconds);
        row->SetAttribute("lastseconds", p.lastseconds);
        row->SetAttribute("expiredays", p.expiredays);
        row->SetAttribute("audioenable", p.audioenable);
        ++rows;
      });
  e->SetAttribute("row", rows);
  return e;
}

TiXmlElement* GenPictureParam(const PictureParamList& list) {
  auto* e = new TiXmlElement("PictureParam");
  SetAttrUint(e, "row", list.count);
  for (unsigned i = 0; i < Capped(list.count, kNvrChannels); ++i) {
    const PictureParamEntry& p = list.entries[i];
    TiXmlElement* row = AddChild(e, "Config");
    row->SetAttribute("enable", p.enable);
    row->SetAttribute("stream", p.stream);
    row->SetAttribute("quality", p.quality);
    row->SetAttribute("interval", p.interval);
  }
  return e;
}

TiXmlElement* GenDisplayRow(unsigned id, const ChannelDisplay& d) {
  auto* row = new TiXmlElement("channeldetail");
  row->SetAttribute("id", static_cast<int>(id));
  row->SetAttribute("name1enable", d.name1enable);
  SetAttrText(row, "name1", d.name1);
  row->SetAttribute("name2enable", d.name2enable);
  SetAttrText(row, "name2", d.name2);
  row->SetAttribute("timedisplay", d.timedisplay);
  row->SetAttribute("brightness", d.brightness);
  row->SetAttribute("contrast", d.contrast);
  row->SetAttribute("saturation", d.saturation);
  row->SetAttribute("chroma", d.chroma);
  return row;
}

TiXmlElement* GenVideoRow(unsigned id, const ChannelVideo& v) {
  auto* row = new TiXmlElement("channeldetail");
  row->SetAttribute("id", static_cast<int>(id));
  AddChild(row, GenStream("mainstream", v.mainstream));
  AddChild(row, GenStream("auxstream", v.auxstream));
  return row;
}

}  // namespace

TiXmlElement* CHarlenGenXMLNode::GenChannelCfg(const ChannelCfg& cfg) {
  auto* root = new TiXmlElement("channelcfg");
  // Display and video rows sit in the slots of their channels and are written
  // under their numbers in the order they came (a channel whose display is
  // switched off leaves a gap, not a shorter list).
  TiXmlElement* display = AddChild(root, "displaycfg");
  ForEachRowToWrite(
      cfg.displayOrder, kNvrChannels, [&](unsigned id) { return cfg.display[id - 1].loaded != 0; },
      [&](unsigned id) { AddChild(display, GenDisplayRow(id, cfg.display[id - 1])); });
  TiXmlElement* video = AddChild(root, "videocfg");
  ForEachRowToWrite(
      cfg.videoOrder, kNvrChannels, [&](unsigned id) { return cfg.video[id - 1].loaded != 0; },
      [&](unsigned id) { AddChild(video, GenVideoRow(id, cfg.video[id - 1])); });
  TiXmlElement* record = AddChild(root, "RecordConfig");
  AddChild(record, GenRecordDriven(cfg.recordDriven));
  AddChild(record, GenRecordParam(cfg.recordParam));
  AddChild(record, GenSchedList("RecordScheme", cfg.recordScheme));
  AddChild(record, GenPictureParam(cfg.pictureParam));
  AddChild(record, GenSchedList("PictureScheme", cfg.pictureScheme));
  return root;
}

int CHarlenSaveString::SaveConfChannel(const ChannelCfg& cfg, std::string& text) {
  text = PrintSectionText(GenChannelCfg(cfg));
  return 0;
}

int CHarlenSaveString::SaveConfRecordDriven(const RecordDrivenList& list, std::string& text) {
  text = PrintSectionText(GenRecordDriven(list));
  return 0;
}
