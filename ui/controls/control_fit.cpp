/*
 * Computes widths at which a combo box shows its items whole: ComboWidthForItems for the closed
 * box and ShowItemsWhole for the list it opens. Both measure each item in the box's font and keep
 * the widest.
 */
#include "ui/controls/control_fit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace {
constexpr int kListItemMargin = 20;  // an item's frame, padding and the list's scroll bar room
}  // namespace

int ComboWidthForItems(const QComboBox* combo) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  // The chrome is what the box spends around its edit field at its present width. For example, a
  // 120 px box with a 90 px field has 30 px of chrome, so a widest item of 70 px gives 70+4+30 =
  // 104.
  const int chrome = combo->width() - field.width();
  const QFontMetrics metrics(combo->font());
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
  return widest + 4 + chrome;  // the text's own air inside the field
}

void ShowItemsWhole(QComboBox* combo) {
  const QFontMetrics metrics(combo->font());
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
  combo->view()->setMinimumWidth(widest + kListItemMargin);
}
