#include "platform/dialogs/question_box.h"

#include <QPointer>

#include "platform/input_lock/lock_gate.h"

QMessageBox::StandardButton AskQuestion(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton gone) {
  // On the heap: destroyed with its parent while it waits or is asked.
  const QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, parent);
  const int answer = lockgate::RunModal(box, gone);
  delete box.data();
  return static_cast<QMessageBox::StandardButton>(answer);
}
