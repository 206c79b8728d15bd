#include "harlen/link/sections/section_lists.h"

#include "harlen/link/sections/system_cfg.h"
#include "harlen/link/xml/section_xml.h"

namespace {

bool HolidayPeriodTaken(const TiXmlElement& row) { return IsHolidayModeText(row.Attribute("mode")); }

// Rows numbered by channel are kept in the slot of their number (row_order.h);
// the others by place. A row's odd field costs that field, not the row
// (field_rules.h): only a holiday period of no known mode is not taken.
constexpr MergeListRule kRules[] = {
    {"displaycfg", "channeldetail", "id", nullptr, nullptr},
    {"videocfg", "channeldetail", "id", nullptr, nullptr},
    {"RecordDriven", "Channel", "no", nullptr, nullptr},
    {"RecordParam", "Config", "channel", "row", nullptr},
    {"RecordScheme", "Config", nullptr, "row", nullptr},
    {"PictureParam", "Config", nullptr, "row", nullptr},
    {"PictureScheme", "Config", nullptr, "row", nullptr},
    {"Holiday", "period", nullptr, "row", &HolidayPeriodTaken},
    {"IPCChannelParam", "Channel", "chanid", nullptr, nullptr},
};

}  // namespace

std::span<const MergeListRule> SectionListRules() { return kRules; }
