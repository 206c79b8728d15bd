/*
 * Converts between the record-scheme page's form values and a RecSchemeInfo. The combo helpers map
 * stored seconds to item indexes, and LeadingNumber parses the text boxes. ReadSpanRows and
 * SpanRowsOf translate the seven span rows in both directions, using TimeDuration as the row
 * number. BuildSchemeFromForm assembles a whole scheme and fails on the first bad span row, and
 * CheckTimeConflict tests two schemes' spans for overlap.
 */
#include "settings/record/rec_scheme_form.h"

#include <climits>

#include "core/text/fixed_text.h"

namespace {

// Item i of the pre-recording combo box stands for these seconds.
constexpr int kPreRecSeconds[] = {3, 5, 8, 10};
constexpr int kDefaultPreRecItem = 1;
constexpr int kFileTimeItems = 6;  // 10 .. 60 minutes

}  // namespace

int PreRecItem(int seconds) {
  for (int i = 0; i < static_cast<int>(std::size(kPreRecSeconds)); ++i)
    if (kPreRecSeconds[i] == seconds) return i;
  // An unlisted value, such as 4 s, selects item 1, which is 5 s.
  return kDefaultPreRecItem;
}

int FileTimeItem(int seconds, int current) {
  // Items are whole multiples of 600 s: 1800 s gives item 2, while 900 s and 4200 s keep current.
  if (seconds % 600 != 0) return current;
  const int item = seconds / 600 - 1;
  return item >= 0 && item < kFileTimeItems ? item : current;
}

int LeadingNumber(std::string_view text) {
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Saturates at INT_MAX instead of overflowing; checking after each digit keeps the value well
    // inside long long.
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

SpanReadResult ReadSpanRows(const std::array<RecSpanRow, kSpanRowCount>& rows, std::list<RecTime>& spans) {
  spans.clear();
  for (int k = 1; k <= kSpanRowCount; ++k) {
    const RecSpanRow& row = rows[static_cast<size_t>(k - 1)];
    if (!row.checked) continue;
    // A start equal to the end is accepted. The first reversed row ends reading with 783 and its
    // row number and leaves spans empty.
    if (row.start > row.end) {
      spans.clear();
      return SpanReadResult{783, k};
    }
    RecTime span;
    span.TimeDuration = k;
    // Combo index 0 is stored as DayOfWeek 1.
    span.DayOfWeek = row.dayIndex + 1;
    span.StartTime = row.start;
    span.EndTime = row.end;
    spans.push_back(span);
  }
  // A form with no checked row is refused with 795.
  if (spans.empty()) return SpanReadResult{795, 0};
  return SpanReadResult{};
}

std::array<RecSpanRow, kSpanRowCount> SpanRowsOf(const std::list<RecTime>& spans) {
  std::array<RecSpanRow, kSpanRowCount> rows{};
  for (const RecTime& span : spans) {
    // Row numbers outside 1..7 are skipped, and when two spans share a number the later one fills
    // the row.
    if (span.TimeDuration < 1 || span.TimeDuration > kSpanRowCount) continue;
    RecSpanRow& row = rows[static_cast<size_t>(span.TimeDuration - 1)];
    row.checked = true;
    // A stored weekday outside the combo's items shows as the first item.
    row.dayIndex = span.DayOfWeek >= 1 && span.DayOfWeek <= kDayEveryday ? span.DayOfWeek - 1 : 0;
    row.start = span.StartTime;
    row.end = span.EndTime;
  }
  return rows;
}

std::unique_ptr<RecSchemeInfo> BuildSchemeFromForm(const RecSchemeForm& form, SpanReadResult* refusal) {
  auto scheme = std::make_unique<RecSchemeInfo>();
  CopyFixedText(scheme->SchemeName, form.name.c_str());
  CopyFixedText(scheme->StoragePath1, form.paths[0].c_str());
  CopyFixedText(scheme->StoragePath2, form.paths[1].c_str());
  CopyFixedText(scheme->StoragePath3, form.paths[2].c_str());
  scheme->SaveDate = 0;  // the page offers no days field
  const int fileMinutes = LeadingNumber(form.fileTimeText);
  // Minutes become seconds, capped at INT_MAX: "30" gives 1800.
  scheme->RecFileTime = fileMinutes <= INT_MAX / 60 ? fileMinutes * 60 : INT_MAX;
  scheme->DetRecTime = LeadingNumber(form.detRecText);
  scheme->OnOff = form.onOff;
  scheme->StorageScheme = form.storageScheme;
  scheme->StartType = form.startType;
  scheme->RecAudio = form.recAudio;
  scheme->RecStreamType = form.recStreamType;
  scheme->PreRecTime = LeadingNumber(form.preRecText);
  const SpanReadResult spans = ReadSpanRows(form.spans, scheme->lstRecTime);
  if (spans.textId != 0) {
    if (refusal) *refusal = spans;
    return nullptr;
  }
  return scheme;
}

int CheckTimeConflict(const RecSchemeInfo& a, const RecSchemeInfo& b) {
  for (const RecTime& s : a.lstRecTime) {
    for (const RecTime& t : b.lstRecTime) {
      // Spans on different days are compared only when one of them is every day.
      if (s.DayOfWeek != t.DayOfWeek && s.DayOfWeek != kDayEveryday && t.DayOfWeek != kDayEveryday) continue;
      const bool startInside = s.StartTime <= t.StartTime && t.StartTime <= s.EndTime;
      const bool endInside = s.StartTime <= t.EndTime && t.EndTime <= s.EndTime;
      const bool covers = t.StartTime <= s.StartTime && t.EndTime >= s.EndTime;
      // covers catches t enclosing s, and touching ends count: 08:00-12:00 and 12:00-14:00
      // conflict because t's start equals s's end.
      if (startInside || endInside || covers) return -1;
    }
  }
  return 0;
}
