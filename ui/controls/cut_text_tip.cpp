/*
 * Shows the given tip at the pointer, or hides any tip when it is empty, and always reports the
 * event as handled.
 */
#include "ui/controls/cut_text_tip.h"

#include <QHelpEvent>
#include <QToolTip>

bool ShowCutTextTip(QEvent* event, const QString& tip, QWidget* over) {
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, over);
  }
  return true;
}
