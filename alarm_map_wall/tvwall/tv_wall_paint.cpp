/*
 * Draws the TV-wall board with any QPainter, in this order: grid lines, the red selection frame,
 * each monitor's filled box and caption, and finally the band of a monitor being drawn, so later
 * parts lie on top. Colours and caption text are picked per monitor state by the exported helpers,
 * which PaintTVWall calls for each monitor. A monitor's box is placed from its corner cells in
 * board.Cells(), not from the rectangle stored in the monitor.
 */
#include "alarm_map_wall/tvwall/tv_wall_paint.h"

#include <QPainter>
#include <QPen>

#include "core/text/fixed_text.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "ui/controls/draw_text.h"

namespace {

constexpr UINT kStrDecoder = 958;        // "Decoder:"
constexpr UINT kStrEncoder = 959;        // "Encoder:"
constexpr UINT kStrEncoderPatrol = 964;  // "Encoder:Patrol..."

// A RECT's right and bottom are exclusive, so their differences are the width and height directly.
QRect QRectOf(const RECT& rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

QRect Inset(const RECT& rect, int by) {
  return QRect(rect.left + by, rect.top + by, rect.right - rect.left - 2 * by, rect.bottom - rect.top - 2 * by);
}

QString NameOf(const DevInfo* dev) {
  return dev != nullptr ? codepage::ToQString(FixedTextView(dev->DevName)) : QString();
}

// A filled rectangle inset by one pixel with a black one-pixel outline.
void DrawMonitorBox(QPainter& painter, const RECT& rect, const QColor& fill) {
  const QRect box = Inset(rect, 1);
  // A rectangle of 2 pixels or less in either direction has nothing left after the inset and is
  // skipped.
  if (box.width() <= 0 || box.height() <= 0) return;
  painter.fillRect(box, fill);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  // A 1-pixel, non-antialiased QPainter outline spans one pixel more than the rectangle's width
  // and height. Shrinking the rectangle by one puts the outline on the filled box's last row and
  // column.
  painter.drawRect(box.adjusted(0, 0, -1, -1));
}

}  // namespace

QColor MonitorFill(int status) {
  switch (status) {
    case MONITOR_BOUND: return QColor(0, 0, 0);
    case MONITOR_PLAYING:
    case MONITOR_PATROL: return QColor(255, 255, 0);
    // MONITOR_DRAFT, MONITOR_FREE and any unknown state are filled white.
    default: return QColor(255, 255, 255);
  }
}

QColor MonitorTextColour(int status) { return status == MONITOR_BOUND ? QColor(255, 0, 0) : QColor(176, 0, 0); }

QString MonitorCaption(const CTVWallBoard& board, const MonitorInfo& monitor) {
  // Draft, free and unknown states get an empty caption, so PaintTVWall draws only their box.
  if (monitor.Status < MONITOR_BOUND || monitor.Status > MONITOR_PATROL) return QString();
  QString caption = LoadStringW(kStrDecoder) + NameOf(board.DecoderOf(monitor));
  if (monitor.Status == MONITOR_PLAYING) caption += "\n" + LoadStringW(kStrEncoder) + NameOf(board.CameraOf(monitor));
  if (monitor.Status == MONITOR_PATROL) caption += "\n" + LoadStringW(kStrEncoderPatrol);
  return caption;
}

void PaintTVWall(QPainter& painter, const CTVWallBoard& board, int width, int height) {
  const int rows = board.TVWallX();
  const int cols = board.TVWallY();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 1));
  const int rh = height / rows;
  const int cw = width / cols;
  // i runs up to rows inclusive, which draws both outer edges. When height leaves a remainder, the
  // last line sits at rows * rh, above the canvas bottom.
  for (int i = 0; i <= rows; ++i) painter.drawLine(0, i * rh, width, i * rh);
  for (int j = 0; j <= cols; ++j) painter.drawLine(j * cw, 0, j * cw, height);
  const RECT selection = board.Selection();
  if (!RectIsEmpty(selection)) {
    painter.setPen(QPen(Qt::red, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectOf(selection));
  }
  for (const MonitorInfo& monitor : board.Monitors()) {
    RECT drawn;
    if (!RectOfCells(board.Cells(), monitor.nBegin, monitor.nEnd, &drawn)) continue;
    DrawMonitorBox(painter, drawn, MonitorFill(monitor.Status));
    const QString caption = MonitorCaption(board, monitor);
    if (caption.isEmpty()) continue;
    painter.setPen(MonitorTextColour(monitor.Status));
    painter.setBackgroundMode(Qt::TransparentMode);
    // The inset of 3 covers the box's 1-pixel inset, its 1-pixel outline and 1 pixel of margin.
    DrawTextW(painter, caption, Inset(drawn, 3), DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  }
  if (board.IsDrawing()) DrawMonitorBox(painter, board.Band(), MonitorFill(MONITOR_DRAFT));
  // This restores the pen, brush, render hints and background mode set here, leaving the caller's
  // painter as it was.
  painter.restore();
}
