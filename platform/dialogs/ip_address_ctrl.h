// CIPAddressCtrl: the IPv4 address control of a dialog (template class
// "IPAddress"): four fields of 0 to 255 with dots between them. Typing a dot,
// or a third digit, moves on to the next field; a field above 255 is taken as
// 255, as the control of the platform does. Its window text is the dotted
// address (platform/windows/window_text.h).
#pragma once

#include <QString>
#include <QWidget>

#include "platform/win_types.h"

class QLineEdit;

class CIPAddressCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CIPAddressCtrl(QWidget* parent = nullptr);
  ~CIPAddressCtrl() override;

  // True when all four fields are empty.
  BOOL IsBlank() const;
  // The four fields (an empty one reads 0); the number of fields that are not empty.
  int GetAddress(BYTE& b0, BYTE& b1, BYTE& b2, BYTE& b3) const;
  void SetAddress(BYTE b0, BYTE b1, BYTE b2, BYTE b3);
  void ClearAddress();
  // "a.b.c.d", or "" when blank; SetText takes a dotted address and clears the
  // control for anything else.
  QString Text() const;
  void SetText(const QString& dotted);

  QLineEdit* Field(int index) const { return fields_[index]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int FieldValue(int index) const;

  QLineEdit* fields_[4];
};
