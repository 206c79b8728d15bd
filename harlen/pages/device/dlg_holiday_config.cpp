/*
 * Lists the holiday periods kept in the shared g_CommonCfg record and lets the user add, edit and
 * delete them. Rows are built by HolidayRow, and dates with an unread part come out blank. Adding
 * and editing open CDlgHolidaySet on a period in g_CommonCfg itself. holiday_list.cpp supplies the
 * slot and deletion helpers. Each change refills the whole list with FillFromConfig.
 */
#include "harlen/pages/device/dlg_holiday_config.h"

#include <QTreeWidget>

#include "harlen/link/controls/dlg_items.h"
#include "harlen/link/controls/harlen_prompt.h"
#include "harlen/link/entry/harlen_resources.h"
#include "harlen/link/entry/harlen_strings.h"
#include "harlen/link/protocol/nvr_protocol.h"
#include "harlen/link/sections/nvr_config.h"
#include "harlen/pages/device/dlg_holiday_set.h"
#include "harlen/pages/device/holiday_list.h"

BOOL CDlgHolidayConfig::OnInitDialog() {
  CRgbPage::OnInitDialog();
  m_pList = DlgItem<QTreeWidget>(this, IDC_LIST);
  // Four columns, from a range of consecutive strings: number, type, start and end.
  SetUpReportList(m_pList, LoadStrings(IDS_HOLIDAY_COL_NUMBER, IDS_HOLIDAY_COL_END), {120, 140, 180, 180});
  OnClicked(IDC_BTN_ADD, [this] { OnAdd(); });
  OnClicked(IDC_BTN_EDIT, [this] { OnEdit(); });
  OnClicked(IDC_BTN_DELETE, [this] { OnDelete(); });
  // The holidays of the common section, which may come without them.
  m_notRead.BindField(NVR_SECTION_COMMON, g_CommonCfg, g_CommonCfg.holidays,
                      {IDC_LIST, IDC_BTN_ADD, IDC_BTN_EDIT, IDC_BTN_DELETE});
  return TRUE;
}

void CDlgHolidayConfig::FillFromConfig() {
  if (m_pList == nullptr) return;
  m_pList->clear();
  // The count is capped at kHolidayPeriods so a larger count from the NVR never reads past the
  // array.
  const uint32_t count = std::min<uint32_t>(g_CommonCfg.holidayCount, kHolidayPeriods);
  for (uint32_t i = 0; i < count; ++i) {
    const HolidayPeriod& period = g_CommonCfg.holidays[i];
    const HolidayRowText text = HolidayRow(period);
    auto* row = new QTreeWidgetItem(m_pList);
    // Rows are numbered from 1, so period 0 shows as 1.
    row->setText(0, QString::number(i + 1));
    row->setText(1, text.type);
    // A date with a part not read is shown as not read, never with a made-up part.
    const auto date = [&](int column, const QString& shown, bool unread) {
      row->setText(column, unread ? QString() : shown);
      if (unread) row->setToolTip(column, harlenres::LoadString(IDS_NOT_READ));
    };
    date(2, text.start, HolidayPartUnread(g_CommonCfg, period, true));
    date(3, text.end, HolidayPartUnread(g_CommonCfg, period, false));
  }
}

int CDlgHolidayConfig::SelectedRow() const {
  if (m_pList == nullptr) return -1;
  const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
  if (selected.isEmpty()) return -1;
  int first = -1;
  for (QTreeWidgetItem* item : selected) {
    const int row = m_pList->indexOfTopLevelItem(item);
    // With more than one row selected, the lowest index is the one used.
    if (first < 0 || row < first) first = row;
  }
  // A selected row past the stored count counts as no selection.
  return first < static_cast<int>(std::min<uint32_t>(g_CommonCfg.holidayCount, kHolidayPeriods)) ? first : -1;
}

void CDlgHolidayConfig::OnAdd() {
  // The new period is edited in the first free slot, so holidayCount only grows after OK; a cancel
  // leaves the list as it was.
  HolidayPeriod* slot = NewHolidaySlot(g_CommonCfg);
  if (slot == nullptr) return;  // ten periods: nothing more fits
  CDlgHolidaySet dlg(this);
  dlg.SetPeriod(slot);
  if (dlg.DoModal() != IDOK) return;
  ++g_CommonCfg.holidayCount;
  FillFromConfig();
}

void CDlgHolidayConfig::OnEdit() {
  const int row = SelectedRow();
  if (row < 0) return;
  CDlgHolidaySet dlg(this);
  dlg.SetPeriod(&g_CommonCfg.holidays[row]);
  // Given the owner, the editor knows which fields of this period were not read.
  dlg.SetOwner(g_CommonCfg);
  if (dlg.DoModal() == IDOK) FillFromConfig();
}

void CDlgHolidayConfig::OnDelete() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (!HarlenAskYesNo(this, IDS_MSG_HOLIDAY_DELETE, IDS_TAB_HOLIDAY)) return;
  // The list is refilled only when a period was really removed.
  if (DeleteHoliday(g_CommonCfg, row)) FillFromConfig();
}
