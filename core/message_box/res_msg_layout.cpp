/*
 * Computes the message box's geometry from its text alone: MeasureMessageText gives the text size,
 * and LayoutResMsg turns that size and the title width into window, text and button rectangles.
 * ResMsgFrame bounds the frame that the layout assumes.
 */
#include "core/message_box/res_msg_layout.h"

#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QStringList>
#include <algorithm>

SIZE MeasureMessageText(const QString& text, const QFontMetrics& metrics) {
  QStringList lines = text.split(QLatin1Char('\n'));
  // "A\nB\n" splits into three parts, and dropping the empty last one leaves two lines; a lone
  // "\n" leaves one empty line of full height.
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
  SIZE size;
  for (const QString& line : lines) {
    size.cx = std::max<LONG>(size.cx, metrics.horizontalAdvance(line));
    size.cy += metrics.height();
  }
  return size;
}

bool IsConfirmType(int type) { return type >= 5 && type <= 9; }

int ResMsgTitleWidth(const QString& title, const QFont& font) {
  QFont bold = font;
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarRoom;
}

QSize ResMsgFrame(const QSize& actual) { return actual.expandedTo(QSize(0, 34)); }

ResMsgLayout LayoutResMsg(SIZE textSize, int type, int titleWidth) {
  ResMsgLayout layout;
  LONG w = std::max<LONG>(textSize.cx + 70, titleWidth);
  layout.window = SIZE{w, textSize.cy + 96};
  layout.text = RECT{10, 10, 10 + textSize.cx + 50, 10 + textSize.cy + 10};
  LONG y = textSize.cy + 25;
  // For a 200x32 text under a narrow title, w is 270, the window is 270x128 and y is 57; OK spans
  // 80 to 130 and Cancel 140 to 190, a 10-pixel gap centred on 135.
  if (IsConfirmType(type)) {
    layout.showCancel = true;
    layout.ok = RECT{w / 2 - 55, y, w / 2 - 55 + 50, y + 23};
    layout.cancel = RECT{w / 2 + 5, y, w / 2 + 5 + 50, y + 23};
  } else {
    layout.ok = RECT{w / 2 - 30, y, w / 2 - 30 + 60, y + 23};
  }
  return layout;
}
