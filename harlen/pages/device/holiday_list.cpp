/*
 * Builds and edits the rows of the common record's holiday list. HolidayRow turns a period into
 * the type, start and end texts. HolidayPartUnread tells whether part of a period was not read.
 * NewHolidaySlot and DeleteHoliday handle holidayCount and the array, and DeleteHoliday also moves
 * each period's not-read marks along with it.
 */
#include "harlen/pages/device/holiday_list.h"

#include <algorithm>

#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"

HolidayRowText HolidayRow(const HolidayPeriod& period) {
  switch (period.mode) {
    case kHolidayByDate: {
      const auto& d = period.bydate;
      return {harlenres::LoadString(IDS_HOLIDAY_BY_DATE),
              harlenres::FormatString(IDS_HOLIDAY_DATE, {d.fromyear, d.frommonth, d.fromday}),
              harlenres::FormatString(IDS_HOLIDAY_DATE, {d.toyear, d.tomonth, d.today})};
    }
    case kHolidayByWeek: {
      const auto& w = period.byweek;
      // By week uses the string after by date, the same consecutive strings the kind selector is
      // filled from.
      return {harlenres::LoadString(IDS_HOLIDAY_BY_DATE + 1),
              harlenres::FormatString(IDS_HOLIDAY_WEEK_DAY, {w.frommonth, w.fromweek, w.fromweekday}),
              harlenres::FormatString(IDS_HOLIDAY_WEEK_DAY, {w.tomonth, w.toweek, w.toweekday})};
    }
    // Any mode other than by date and by week is shown as by month.
    default: {
      const auto& m = period.bymonth;
      return {harlenres::LoadString(IDS_HOLIDAY_BY_MONTH),
              harlenres::FormatString(IDS_HOLIDAY_MONTH_DAY, {m.frommonth, m.fromday}),
              harlenres::FormatString(IDS_HOLIDAY_MONTH_DAY, {m.tomonth, m.today})};
    }
  }
}

bool HolidayPartUnread(const CommonCfg& common, const HolidayPeriod& p, bool start) {
  // True if one or more of the fields passed was not read; for example, a start by date whose day
  // alone was not read counts as not read.
  const auto any = [&common](auto&... fields) { return (IsUnread(common, fields) || ...); };
  switch (p.mode) {
    case kHolidayByDate:
      return start ? any(p.bydate.fromyear, p.bydate.frommonth, p.bydate.fromday)
                   : any(p.bydate.toyear, p.bydate.tomonth, p.bydate.today);
    case kHolidayByWeek:
      return start ? any(p.byweek.frommonth, p.byweek.fromweek, p.byweek.fromweekday)
                   : any(p.byweek.tomonth, p.byweek.toweek, p.byweek.toweekday);
    default: return start ? any(p.bymonth.frommonth, p.bymonth.fromday) : any(p.bymonth.tomonth, p.bymonth.today);
  }
}

HolidayPeriod* NewHolidaySlot(CommonCfg& common) {
  if (common.holidayCount >= kHolidayPeriods) return nullptr;
  // The slot at holidayCount is the first unused one; holidayCount itself is left for the caller
  // to raise.
  HolidayPeriod* slot = &common.holidays[common.holidayCount];
  *slot = HolidayPeriod{};
  return slot;
}

bool DeleteHoliday(CommonCfg& common, int index) {
  const int count = static_cast<int>(std::min<uint32_t>(common.holidayCount, kHolidayPeriods));
  if (index < 0 || index >= count) return false;
  // The not-read marks are shifted first, while the rows are still where those marks point.
  RemoveUnreadRow(common, common.holidays, count, index);
  // With four periods, deleting index 1 moves periods 2 and 3 to 1 and 2, clears slot 3 and leaves
  // a count of 3.
  std::copy(common.holidays + index + 1, common.holidays + count, common.holidays + index);
  common.holidays[count - 1] = HolidayPeriod{};
  common.holidayCount = static_cast<uint32_t>(count - 1);
  return true;
}
