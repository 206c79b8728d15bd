/*
 * Edits a single HolidayPeriod through the modal holiday window. A period can be kept by date, by
 * week or by month. The kind selector's index is the period's mode, and LayOut gives the two pairs
 * of lists and the two number fields their meaning for that kind. OnInitDialog shows the stored
 * values; a field reported as not read shows blank for as long as the selected kind matches the
 * stored one. OnOK writes the period back in place. A field that was not read keeps the NVR's
 * value unless the kind was changed, and then the whole period is written.
 */
#include "harlen/pages/device/dlg_holiday_set.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/pages/common/page_text.h"

namespace {

// String `format` ("%d月" ...) of 1 to `last`.
QStringList Numbered(UINT format, int last) {
  QStringList items;
  // The stored value i is item i - 1, so the number shown and the value stored always agree.
  for (int i = 1; i <= last; ++i) items << harlenres::FormatString(format, {i});
  return items;
}

int EditNumber(const CWnd* wnd, int id) {
  const auto* edit = DlgItem<QLineEdit>(wnd, id);
  // Text that is not a number reads as 0, as does a missing control.
  return edit != nullptr ? std::atoi(QTextAnsi(edit->text()).c_str()) : 0;
}

void SetNumber(const CWnd* wnd, int id, int value) {
  if (auto* edit = DlgItem<QLineEdit>(wnd, id)) edit->setText(QString::number(value));
}

// A stored value v is shown as item v - 1; each list stores its selection + 1.
void ShowValue(const CWnd* wnd, int id, int value) { SetCurSel(wnd, id, value - 1); }
uint8_t ListValue(const CWnd* wnd, int id) { return static_cast<uint8_t>(GetCurSel(wnd, id) + 1); }

}  // namespace

BOOL CDlgHolidaySet::OnInitDialog() {
  CRgbDialog::OnInitDialog();
  FillDropList(this, IDC_COMBO_KIND, LoadStrings(IDS_HOLIDAY_BY_DATE, IDS_HOLIDAY_BY_MONTH));
  for (int id : {IDC_EDIT_FROM, IDC_EDIT_TO}) {
    // The year or month fields take 0 to 65535.
    if (auto* edit = DlgItem<QLineEdit>(this, id)) edit->setValidator(new QIntValidator(0, 65535, edit));
  }
  if (auto* kind = DlgItem<QComboBox>(this, IDC_COMBO_KIND)) {
    QObject::connect(kind, &QComboBox::currentIndexChanged, this, [this](int index) {
      // On a change of kind the lists are rebuilt for it, and blanking is checked again, since
      // ShowsUnread depends on the selected kind.
      LayOut(index);
      m_notRead.BlankUnreadAgain(this);
    });
  }
  if (m_pPeriod == nullptr) return TRUE;
  for (int id : {IDC_EDIT_FROM, IDC_EDIT_TO, IDC_COMBO_FROM_A, IDC_COMBO_TO_A, IDC_COMBO_FROM_B, IDC_COMBO_TO_B}) {
    // Each field is checked again on its own; the check looks at the current kind and at what the
    // period's own field holds.
    m_notRead.BindWhen(-1, {id}, [this, id] { return ShowsUnread(id); });
  }
  const HolidayPeriod& p = *m_pPeriod;
  {
    auto* kind = DlgItem<QComboBox>(this, IDC_COMBO_KIND);
    // Signals are blocked here so that the kind-change handler does not run before the values are
    // shown; LayOut is called by hand just below.
    const QSignalBlocker quiet(kind);
    SetCurSel(this, IDC_COMBO_KIND, static_cast<int>(p.mode));
  }
  // The kind values run by date, by week, by month, matching the selector's item order.
  if (p.mode > kHolidayByMonth) return TRUE;  // an unknown kind: the lists stay empty
  LayOut(static_cast<int>(p.mode));
  switch (p.mode) {
    case kHolidayByDate:
      SetNumber(this, IDC_EDIT_FROM, p.bydate.fromyear);
      SetNumber(this, IDC_EDIT_TO, p.bydate.toyear);
      ShowValue(this, IDC_COMBO_FROM_A, p.bydate.frommonth);
      ShowValue(this, IDC_COMBO_TO_A, p.bydate.tomonth);
      ShowValue(this, IDC_COMBO_FROM_B, p.bydate.fromday);
      ShowValue(this, IDC_COMBO_TO_B, p.bydate.today);
      break;
    case kHolidayByWeek:
      SetNumber(this, IDC_EDIT_FROM, p.byweek.frommonth);
      SetNumber(this, IDC_EDIT_TO, p.byweek.tomonth);
      ShowValue(this, IDC_COMBO_FROM_A, p.byweek.fromweek);
      ShowValue(this, IDC_COMBO_TO_A, p.byweek.toweek);
      ShowValue(this, IDC_COMBO_FROM_B, p.byweek.fromweekday);
      ShowValue(this, IDC_COMBO_TO_B, p.byweek.toweekday);
      break;
    default:
      ShowValue(this, IDC_COMBO_FROM_A, p.bymonth.frommonth);
      ShowValue(this, IDC_COMBO_FROM_B, p.bymonth.fromday);
      ShowValue(this, IDC_COMBO_TO_A, p.bymonth.tomonth);
      ShowValue(this, IDC_COMBO_TO_B, p.bymonth.today);
      break;
  }
  // Runs after the values are in place, so fields not read come out blank rather than showing a
  // stored value.
  m_notRead.BlankUnread(this, nullptr);
  return TRUE;
}

bool CDlgHolidaySet::ShowsUnread(int id) const {
  const HolidayPeriod& p = *m_pPeriod;
  // The edit fields under the by-month kind fall through to false, because that kind has no year
  // or month number.
  if (GetCurSel(this, IDC_COMBO_KIND) != static_cast<int>(p.mode)) return false;  // another kind: all of it new
  const bool from = id == IDC_EDIT_FROM || id == IDC_COMBO_FROM_A || id == IDC_COMBO_FROM_B;
  switch (p.mode) {
    case kHolidayByDate: {
      const auto& d = p.bydate;
      if (id == IDC_EDIT_FROM || id == IDC_EDIT_TO) return m_unread(from ? d.fromyear : d.toyear);
      if (id == IDC_COMBO_FROM_A || id == IDC_COMBO_TO_A) return m_unread(from ? d.frommonth : d.tomonth);
      return m_unread(from ? d.fromday : d.today);
    }
    case kHolidayByWeek: {
      const auto& w = p.byweek;
      if (id == IDC_EDIT_FROM || id == IDC_EDIT_TO) return m_unread(from ? w.frommonth : w.tomonth);
      if (id == IDC_COMBO_FROM_A || id == IDC_COMBO_TO_A) return m_unread(from ? w.fromweek : w.toweek);
      return m_unread(from ? w.fromweekday : w.toweekday);
    }
    case kHolidayByMonth: {
      const auto& m = p.bymonth;
      if (id == IDC_COMBO_FROM_A || id == IDC_COMBO_TO_A) return m_unread(from ? m.frommonth : m.tomonth);
      if (id == IDC_COMBO_FROM_B || id == IDC_COMBO_TO_B) return m_unread(from ? m.fromday : m.today);
      return false;
    }
    default: return false;
  }
}

void CDlgHolidaySet::LayOut(int kind) {
  const bool byWeek = kind == kHolidayByWeek;
  EnableDlgItems(this, {IDC_EDIT_FROM, IDC_EDIT_TO}, kind != kHolidayByMonth);
  // By week, list A holds weeks 1 to 5 and list B weekdays 1 to 7; the other kinds use months 1 to
  // 12 and days 1 to 31.
  const QStringList a = byWeek ? Numbered(IDS_HOLIDAY_WEEK_N, 5) : Numbered(IDS_HOLIDAY_MONTH_N, 12);
  const QStringList b = byWeek ? Numbered(IDS_HOLIDAY_WEEKDAY_N, 7) : Numbered(IDS_HOLIDAY_DAY_N, 31);
  for (int id : {IDC_COMBO_FROM_A, IDC_COMBO_TO_A}) FillDropList(this, id, a);
  for (int id : {IDC_COMBO_FROM_B, IDC_COMBO_TO_B}) FillDropList(this, id, b);
  for (int id : {IDC_STATIC_FROM, IDC_STATIC_TO}) {
    if (auto* label = DlgItem<QLabel>(this, id))
      label->setText(harlenres::LoadString(byWeek ? IDS_HOLIDAY_MONTH : IDS_HOLIDAY_YEAR));
  }
}

// A field not read is kept as the NVR has it while the period keeps its
// kind; a period given another kind is written whole.
void CDlgHolidaySet::OnOK() {
  if (m_pPeriod != nullptr) {
    HolidayPeriod& p = *m_pPeriod;
    // With no kind selected, the period is saved as by date (kind 0).
    const int kind = std::max(GetCurSel(this, IDC_COMBO_KIND), 0);
    // Worked out before p.mode is overwritten; after that line every period would seem to keep its
    // kind.
    const bool sameKind = static_cast<uint32_t>(kind) == p.mode;
    const auto put = [&](auto& field, int value) {
      // With the kind unchanged, a field not read is left alone. A new kind writes every field,
      // since the old ones belong to a different layout.
      if (!sameKind || !m_unread(field)) field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    };
    p.mode = static_cast<uint32_t>(kind);
    switch (p.mode) {
      case kHolidayByDate:
        put(p.bydate.fromyear, EditNumber(this, IDC_EDIT_FROM));
        put(p.bydate.toyear, EditNumber(this, IDC_EDIT_TO));
        put(p.bydate.frommonth, ListValue(this, IDC_COMBO_FROM_A));
        put(p.bydate.tomonth, ListValue(this, IDC_COMBO_TO_A));
        put(p.bydate.fromday, ListValue(this, IDC_COMBO_FROM_B));
        put(p.bydate.today, ListValue(this, IDC_COMBO_TO_B));
        break;
      case kHolidayByWeek:
        put(p.byweek.frommonth, EditNumber(this, IDC_EDIT_FROM));
        put(p.byweek.tomonth, EditNumber(this, IDC_EDIT_TO));
        put(p.byweek.fromweek, ListValue(this, IDC_COMBO_FROM_A));
        put(p.byweek.toweek, ListValue(this, IDC_COMBO_TO_A));
        put(p.byweek.fromweekday, ListValue(this, IDC_COMBO_FROM_B));
        put(p.byweek.toweekday, ListValue(this, IDC_COMBO_TO_B));
        break;
      // Covers by month, and also any selector index past it.
      default:
        put(p.bymonth.frommonth, ListValue(this, IDC_COMBO_FROM_A));
        put(p.bymonth.tomonth, ListValue(this, IDC_COMBO_TO_A));
        put(p.bymonth.fromday, ListValue(this, IDC_COMBO_FROM_B));
        put(p.bymonth.today, ListValue(this, IDC_COMBO_TO_B));
        break;
    }
  }
  CRgbDialog::OnOK();
}
