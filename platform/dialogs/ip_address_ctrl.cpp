/*
 * An IP address box of four line edits of up to three digits each, separated by dot labels. Typing
 * a third digit or a period moves the focus to the next field, and a field left above 255 becomes
 * 255 once its editing finishes. GetAddress, Text and SetText convert between the fields and four
 * bytes or a dotted string, with an empty field counted as not filled.
 */
#include "platform/dialogs/ip_address_ctrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStringList>

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // One validator serves all four fields: up to three digits, empty allowed. The 0-255 range is
  // enforced only when editing finishes, not while typing.
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) row->addWidget(new QLabel(QStringLiteral("."), this));
    auto* field = new QLineEdit(this);
    field->setValidator(digits);
    field->setMaxLength(3);
    field->setAlignment(Qt::AlignCenter);
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
      // Only user edits move the focus (textEdited is not raised by setText), and never from the
      // last field.
      if (text.size() == 3 && i < 3) fields_[i + 1]->setFocus();
    });
    connect(field, &QLineEdit::editingFinished, this, [this, i] {
      // Example: "300" becomes "255" when the field loses focus or Return is pressed.
      if (FieldValue(i) > 255) fields_[i]->setText(QStringLiteral("255"));
    });
    fields_[i] = field;
    row->addWidget(field, 1);
  }
  setFocusProxy(fields_[0]);
}

// The fields outlive this part of the control: QWidget's destructor deletes
// them, and a field that had the focus then finishes its editing. Nothing of
// theirs may reach the control after this point.
CIPAddressCtrl::~CIPAddressCtrl() {
  for (QLineEdit* field : fields_) {
    field->removeEventFilter(this);
    disconnect(field, nullptr, this, nullptr);
  }
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    for (int i = 0; i < 3; ++i) {
      // The period is consumed in the first three fields; in the last one it reaches the field,
      // whose validator rejects it.
      if (watched == fields_[i] && key->key() == Qt::Key_Period) {
        fields_[i + 1]->setFocus();
        fields_[i + 1]->selectAll();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CIPAddressCtrl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The dots go grey with the fields.
  if (event->type() == QEvent::EnabledChange) {
    for (QLabel* dot : findChildren<QLabel*>()) dot->setEnabled(isEnabled());
  }
}

int CIPAddressCtrl::FieldValue(int index) const {
  const QString text = fields_[index]->text();
  // -1 marks an empty field, keeping it apart from a typed 0.
  return text.isEmpty() ? -1 : text.toInt();
}

BOOL CIPAddressCtrl::IsBlank() const {
  for (QLineEdit* field : fields_) {
    if (!field->text().isEmpty()) return FALSE;
  }
  return TRUE;
}

int CIPAddressCtrl::GetAddress(BYTE& b0, BYTE& b1, BYTE& b2, BYTE& b3) const {
  BYTE* out[4] = {&b0, &b1, &b2, &b3};
  int filled = 0;
  for (int i = 0; i < 4; ++i) {
    const int value = FieldValue(i);
    // The count of filled fields is returned. Empty fields write 0 and larger values are clamped,
    // so 999 gives 255.
    if (value >= 0) ++filled;
    *out[i] = static_cast<BYTE>(value < 0 ? 0 : (value > 255 ? 255 : value));
  }
  return filled;
}

void CIPAddressCtrl::SetAddress(BYTE b0, BYTE b1, BYTE b2, BYTE b3) {
  const BYTE values[4] = {b0, b1, b2, b3};
  for (int i = 0; i < 4; ++i) fields_[i]->setText(QString::number(values[i]));
}

void CIPAddressCtrl::ClearAddress() {
  for (QLineEdit* field : fields_) field->clear();
}

QString CIPAddressCtrl::Text() const {
  if (IsBlank()) return {};
  BYTE b[4];
  GetAddress(b[0], b[1], b[2], b[3]);
  return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

void CIPAddressCtrl::SetText(const QString& dotted) {
  const QStringList parts = dotted.trimmed().split(QLatin1Char('.'));
  int values[4];
  bool ok = parts.size() == 4;
  for (int i = 0; ok && i < 4; ++i) {
    values[i] = parts[i].toInt(&ok);
    ok = ok && parts[i].size() <= 3 && values[i] >= 0 && values[i] <= 255;
  }
  if (!ok) {
    ClearAddress();
    return;
  }
  SetAddress(static_cast<BYTE>(values[0]), static_cast<BYTE>(values[1]), static_cast<BYTE>(values[2]),
             static_cast<BYTE>(values[3]));
}
