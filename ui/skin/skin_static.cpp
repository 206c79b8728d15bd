/*
 * Paints the label itself: a fill in kFillColor, then the text in the widget's font and the
 * window-text colour.
 */
#include "ui/skin/skin_static.h"

#include <QPainter>

#include "ui/controls/draw_text.h"
#include "ui/skin/sys_colors.h"

CSkinStatic::CSkinStatic(QWidget* parent) : QLabel(parent) {}

void CSkinStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(kFillColor));
  painter.setFont(font());
  painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
  // Left-aligned, with words wrapped inside the client rectangle.
  DrawTextW(painter, text(), rect(), DT_LEFT | DT_WORDBREAK);
}
