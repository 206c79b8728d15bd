/*
 * Carries window-text calls over to the Qt widget kinds that hold text, picking the first cast
 * that succeeds; top-level windows and widgets of no listed kind use the window title.
 */
#include "platform/windows/window_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/dialogs/ip_address_ctrl.h"

BOOL SetWindowTextW(QWidget* widget, const QString& text) {
  if (!widget) return FALSE;
  // The top-level check comes first, so a label or button shown as a window of its own gets its
  // title set, not its text.
  if (widget->isWindow()) {
    widget->setWindowTitle(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->setText(text);
  } else if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
    // setPlainText replaces any rich content with the text taken as plain text; GetWindowTextW
    // reads it back with toPlainText.
    edit->setPlainText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    plain->setPlainText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  } else if (auto* address = qobject_cast<CIPAddressCtrl*>(widget)) {
    address->SetText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // An editable combo takes any text into its edit field; a fixed list only selects an item with
    // exactly that text, as "B" in items A, B selects index 1, and a missing item gives FALSE with
    // the selection unchanged.
    if (combo->isEditable()) {
      combo->setEditText(text);
    } else {
      int index = combo->findText(text);
      if (index < 0) return FALSE;
      combo->setCurrentIndex(index);
    }
  } else {
    // The text is kept as the window title, which the last fallback of GetWindowTextW reads back.
    widget->setWindowTitle(text);
  }
  return TRUE;
}

QString GetWindowTextW(const QWidget* widget) {
  if (!widget) return QString();
  if (widget->isWindow()) return widget->windowTitle();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* line = qobject_cast<const QLineEdit*>(widget)) return line->text();
  if (auto* edit = qobject_cast<const QTextEdit*>(widget)) return edit->toPlainText();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return plain->toPlainText();
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  // currentText covers both kinds of combo: the edit text when editable, else the selected item's
  // text, empty when nothing is selected.
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  if (auto* address = qobject_cast<const CIPAddressCtrl*>(widget)) return address->Text();
  return widget->windowTitle();
}
