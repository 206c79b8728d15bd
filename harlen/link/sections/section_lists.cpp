#include "harlen/link/sections/section_lists.h"

#include "harlen/link/sections/system_cfg.h"
#include "harlen/link/xml/section_xml.h"

namespace {

// Rows with a stream other than 0 or 1 are skipped (RecordParam, PictureParam).
bool StreamTaken(const TiXmlElement& row) {
  const int32_t stream = AttrInt(&row, "stream");
  return stream == 0 || stream == 1;
}

// A video row needs both its streams.
bool VideoRowTaken(const TiXmlElement& row) {
  return row.FirstChildElement("mainstream") != nullptr && row.FirstChildElement("auxstream") != nullptr;
}

bool HolidayPeriodTaken(const TiXmlElement& row) { return IsHolidayModeText(row.Attribute("mode")); }

// Rows numbered by channel are kept in the slot of their number (row_order.h);
// the others by place.
constexpr MergeListRule kRules[] = {
    {"displaycfg", "channeldetail", "id", nullptr, nullptr},
    {"videocfg", "channeldetail", "id", nullptr, &VideoRowTaken},
    {"RecordDriven", "Channel", "no", nullptr, nullptr},
    {"RecordParam", "Config", "channel", "row", &StreamTaken},
    {"RecordScheme", "Config", nullptr, "row", nullptr},
    {"PictureParam", "Config", nullptr, "row", &StreamTaken},
    {"PictureScheme", "Config", nullptr, "row", nullptr},
    {"Holiday", "period", nullptr, "row", &HolidayPeriodTaken},
    {"IPCChannelParam", "Channel", "chanid", nullptr, nullptr},
};

}  // namespace

std::span<const MergeListRule> SectionListRules() { return kRules; }
