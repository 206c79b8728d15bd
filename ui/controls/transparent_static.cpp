/*
 * Draws a static text over whatever the parent painted. The SS_* style bits are turned into DT_*
 * format bits, and the label's text is drawn with them in the label's font and palette colour.
 * When a one-line or ellipsis text is wider than the label, the whole text is offered as the tool
 * tip.
 */
#include "ui/controls/transparent_static.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "platform/text/codepage.h"
#include "ui/controls/cut_text_tip.h"
#include "ui/controls/draw_text.h"

UINT StaticTextFormat(DWORD style) {
  UINT format = 0;
  if (style & SS_RIGHT) format |= DT_RIGHT;
  if (style & SS_CENTER) format |= DT_CENTER;
  if (style & SS_CENTERIMAGE) format |= DT_VCENTER | DT_SINGLELINE;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (style & 0xC000) format |= DT_WORD_ELLIPSIS;
  if (style & 0x4000) format |= DT_END_ELLIPSIS;
  if (style & 0x8000) format |= DT_PATH_ELLIPSIS;
  // Text wraps at words only when no bit of 0xC20C is set, which covers the three ellipsis styles
  // and SS_CENTERIMAGE. Example: SS_CENTER (0x1) wraps, while SS_CENTER | SS_CENTERIMAGE (0x201)
  // stays on one line.
  if (!(style & 0xC20C)) format |= DT_WORDBREAK;
  return format;
}

CTransparentStatic::CTransparentStatic(QWidget* parent, DWORD style) : QLabel(parent), m_dwStyle(style) {
  // No auto-fill, so the parent's picture shows through around the text.
  setAutoFillBackground(false);
}

void CTransparentStatic::SetStyle(DWORD style) {
  m_dwStyle = style;
  update();
}

void CTransparentStatic::SetText(const CString& text) { setText(codepage::ToQString(text)); }

void CTransparentStatic::SetTextW(const CStringW& text) { setText(QString::fromStdWString(text)); }

void CTransparentStatic::PaintText() { repaint(); }

void CTransparentStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  // A disabled static takes the palette's disabled text colour.
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  DrawTextW(painter, text(), rect(), StaticTextFormat(m_dwStyle));
}

QString CTransparentStatic::CutTextTip() const {
  // Wrapping text without an ellipsis style is never cut short on one line, so it gets no tip.
  if (!(StaticTextFormat(m_dwStyle) & DT_SINGLELINE) && !(m_dwStyle & 0xC000)) return QString();
  QString shown = text();
  // Without SS_NOPREFIX the ampersands are prefix marks that are not drawn, so they are left out
  // of the measured width. The tip still shows the text as set.
  if (!(m_dwStyle & SS_NOPREFIX)) shown.remove(QLatin1Char('&'));
  return QFontMetrics(font()).horizontalAdvance(shown) > width() ? text() : QString();
}

bool CTransparentStatic::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) return ShowCutTextTip(event, CutTextTip(), this);
  return QLabel::event(event);
}
