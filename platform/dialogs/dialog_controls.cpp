/*
 * Makes the widget for a template control by looking its class name up in a table of factories,
 * then gives it the template's id, geometry, text and enabled and hidden states. It also tells
 * boxes the user types into apart from other widgets. The table is built once, on first use, and
 * only read after that.
 */
#include "platform/dialogs/dialog_controls.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <string>

#include "platform/dialogs/ip_address_ctrl.h"
#include "platform/windows/control_id.h"
#include "platform/windows/window_text.h"

namespace {

using Maker = std::function<QWidget*(QWidget*)>;

// A function-local static is built on the first call, safely even across threads in C++11, so
// static initialisation order does not matter. Keys are the template's class names, matched
// exactly and case-sensitively.
const std::map<std::string, Maker>& Makers() {
  static const std::map<std::string, Maker> makers = {
      {"Button", [](QWidget* p) -> QWidget* { return new QPushButton(p); }},
      {"CheckBox", [](QWidget* p) -> QWidget* { return new QCheckBox(p); }},
      {"Radio", [](QWidget* p) -> QWidget* { return new QRadioButton(p); }},
      {"Static", [](QWidget* p) -> QWidget* { return new QLabel(p); }},
      {"Picture", [](QWidget* p) -> QWidget* { return new QLabel(p); }},
      {"Edit", [](QWidget* p) -> QWidget* { return new QLineEdit(p); }},
      {"Password",
       [](QWidget* p) -> QWidget* {
         auto* edit = new QLineEdit(p);
         edit->setEchoMode(QLineEdit::Password);
         return edit;
       }},
      {"MultiEdit", [](QWidget* p) -> QWidget* { return new QPlainTextEdit(p); }},
      {"ComboBox", [](QWidget* p) -> QWidget* { return new QComboBox(p); }},
      {"ListBox", [](QWidget* p) -> QWidget* { return new QListWidget(p); }},
      {"List",
       [](QWidget* p) -> QWidget* {
         // A "List" is a flat multi-column list: a tree widget without the expand decoration of
         // its top rows.
         auto* list = new QTreeWidget(p);
         list->setRootIsDecorated(false);
         return list;
       }},
      {"Tree", [](QWidget* p) -> QWidget* { return new QTreeWidget(p); }},
      {"Tab", [](QWidget* p) -> QWidget* { return new QTabBar(p); }},
      {"Slider", [](QWidget* p) -> QWidget* { return new QSlider(Qt::Horizontal, p); }},
      {"Progress", [](QWidget* p) -> QWidget* { return new QProgressBar(p); }},
      {"GroupBox", [](QWidget* p) -> QWidget* { return new QGroupBox(p); }},
      {"DateTime", [](QWidget* p) -> QWidget* { return new QDateTimeEdit(p); }},
      {"IPAddress", [](QWidget* p) -> QWidget* { return new CIPAddressCtrl(p); }},
  };
  return makers;
}

}  // namespace

QWidget* CreateTemplateControl(const ControlTemplate& control, QWidget* parent) {
  auto it = Makers().find(control.className);
  // An unknown or empty class name gets an empty QWidget placeholder, so the control still takes
  // its id and its place.
  QWidget* widget = it != Makers().end() ? it->second(parent) : new QWidget(parent);
  ctrlid::Set(widget, control.id);
  widget->setGeometry(control.x, control.y, control.width, control.height);
  // Empty text is skipped, so the widget keeps its own default text.
  if (!control.text.empty()) SetWindowTextW(widget, QString::fromStdString(control.text));
  widget->setEnabled(!control.disabled);
  // On a parent not yet shown, setVisible(true) only marks the child to appear along with the
  // parent.
  widget->setVisible(!control.hidden);
  return widget;
}

bool IsTextBox(const QWidget* widget) {
  if (widget == nullptr) return false;
  // QAbstractSpinBox also covers QDateTimeEdit, and the password edit is a QLineEdit too.
  if (qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
      qobject_cast<const QTextEdit*>(widget) != nullptr || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr)
    return true;
  // A combo box counts only when it is editable; a fixed-list combo box is not a text box.
  const auto* combo = qobject_cast<const QComboBox*>(widget);
  return combo != nullptr && combo->isEditable();
}
