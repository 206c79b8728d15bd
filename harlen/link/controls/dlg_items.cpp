/*
 * Looks up a dialog's controls by id through GetDlgItem and applies Qt operations to them. Each
 * helper skips an id that has no control, or whose control is of another kind, so such an id
 * changes nothing.
 */
#include "harlen/link/controls/dlg_items.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QTreeWidget>

#include "harlen/link/entry/harlen_resources.h"

bool IsDlgButtonChecked(const CWnd* wnd, int id) {
  const auto* button = DlgItem<QAbstractButton>(wnd, id);
  // A missing control, or one that is not a button, reads as unchecked.
  return button != nullptr && button->isChecked();
}

void CheckDlgButton(const CWnd* wnd, int id, bool checked) {
  if (auto* button = DlgItem<QAbstractButton>(wnd, id)) button->setChecked(checked);
}

void EnableDlgItems(const CWnd* wnd, std::initializer_list<int> ids, bool enable) {
  for (int id : ids) {
    if (id == 0) continue;  // the id of unnamed controls: never meant
    if (QWidget* item = wnd->GetDlgItem(id)) item->setEnabled(enable);
  }
}

void SetDlgItemsReadOnly(const CWnd* wnd, std::initializer_list<int> ids) {
  for (int id : ids) {
    auto* edit = id != 0 ? DlgItem<QLineEdit>(wnd, id) : nullptr;
    if (edit == nullptr) continue;
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
  }
}

void ShowUnbound(const CWnd* wnd, std::initializer_list<int> ids) {
  for (int id : ids) {
    QWidget* item = id != 0 ? wnd->GetDlgItem(id) : nullptr;
    if (item == nullptr) continue;
    // The casts are independent checks, so each one applies to whatever kind the control is; every
    // control found is then disabled.
    if (auto* edit = qobject_cast<QLineEdit*>(item)) edit->clear();
    if (auto* list = qobject_cast<QComboBox*>(item)) list->setCurrentIndex(-1);
    if (auto* button = qobject_cast<QAbstractButton*>(item)) button->setChecked(false);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(item)) {
      spin->setSpecialValueText(QStringLiteral(" "));  // the lowest value shows as nothing
      // Setting the minimum makes the special text show, so the box looks empty.
      if (auto* number = qobject_cast<QSpinBox*>(spin)) number->setValue(number->minimum());
    }
    item->setEnabled(false);
  }
}

void ShowDlgItems(const CWnd* wnd, std::initializer_list<int> ids, bool show) {
  for (int id : ids) {
    if (id == 0) continue;
    if (QWidget* item = wnd->GetDlgItem(id)) item->setVisible(show);
  }
}

int GetCurSel(const CWnd* wnd, int id) {
  const auto* list = DlgItem<QComboBox>(wnd, id);
  return list != nullptr ? list->currentIndex() : -1;
}

void SetCurSel(const CWnd* wnd, int id, int index) {
  auto* list = DlgItem<QComboBox>(wnd, id);
  if (list == nullptr) return;
  // Example: with 3 items, an index of 3 or -2 sets -1.
  list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void FillDropList(const CWnd* wnd, int id, const QStringList& items) {
  auto* list = DlgItem<QComboBox>(wnd, id);
  if (list == nullptr) return;
  // Signals are blocked while the list is refilled, so clearing it, adding the items and selecting
  // item 0 fire no change handlers.
  const QSignalBlocker quiet(list);
  list->clear();
  list->addItems(items);
  list->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void SetUpReportList(QTreeWidget* list, const QStringList& titles, std::initializer_list<int> widths) {
  if (list == nullptr) return;
  list->setColumnCount(static_cast<int>(titles.size()));
  list->setHeaderLabels(titles);
  int column = 0;
  // Widths apply to columns 0, 1, and so on in order; fewer widths than titles leave the remaining
  // columns at their default width.
  for (int width : widths) list->setColumnWidth(column++, width);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setAllColumnsShowFocus(true);
}

QStringList LoadStrings(UINT first, UINT last) {
  QStringList items;
  // Both ends are inclusive: first 100 and last 102 load three strings, and a last below first
  // gives an empty list.
  for (UINT id = first; id <= last; ++id) items << harlenres::LoadString(id);
  return items;
}
