/*
 * Draws a tab button from the picture file stretched over the whole button, then the caption in
 * the caption font and text colour. The caption is centred alone, or, with an icon, placed right
 * after it so that the pair is centred together. Each setter stores its value and schedules a
 * repaint. The icon file is fetched again on every paint and every ContentWidth call; the picture
 * cache keeps its decode.
 */
#include "ui/controls/image_file_button.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/controls/draw_text.h"
#include "ui/pictures/picture_resource.h"
#include "ui/skin/sys_colors.h"

CImageFileButton::CImageFileButton(QWidget* parent) : QPushButton(parent), m_captionFont(SongTiFont(110)) {}

BOOL CImageFileButton::SetImageFile(const CString& path) {
  m_strImageFile = path;
  update();
  return TRUE;
}

void CImageFileButton::SetCaptionW(const CStringW& caption) {
  m_strCaption = caption;
  update();
}

void CImageFileButton::SetTextColor(COLORREF colour) {
  m_crText = colour;
  update();
}

void CImageFileButton::SetIconFile(const CString& path) {
  // An unchanged path returns early, so setting the same icon again causes no repaint.
  if (path == m_strIconFile) return;
  m_strIconFile = path;
  update();
}

namespace {
constexpr int kIconGap = 6;  // between the icon and the caption
}  // namespace

void CImageFileButton::SetCaptionFont(const QFont& font) {
  m_captionFont = font;
  update();
}

int CImageFileButton::ContentWidth() const {
  const int text = QFontMetrics(m_captionFont).horizontalAdvance(QString::fromStdWString(m_strCaption));
  const QImage icon = m_strIconFile.empty() ? QImage() : LoadPictureFile(m_strIconFile);
  // Example: a 60 px caption with a 16 px icon gives 2*6 + 16 + 6 + 60 = 94. Without an icon it
  // gives 12 + 60 = 72.
  return 2 * kCaptionMargin + (icon.isNull() ? text : icon.width() + kIconGap + text);
}

void CImageFileButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The background is drawn first so that the icon and caption lie over it. A missing picture
  // draws nothing here.
  m_gdi.DrawImageFile(m_strImageFile, RECT{0, 0, width(), height()}, &painter);
  painter.setFont(m_captionFont);
  painter.setPen(ToQColor(m_crText));
  const QString caption = QString::fromStdWString(m_strCaption);
  const QImage icon = m_strIconFile.empty() ? QImage() : LoadPictureFile(m_strIconFile);
  if (icon.isNull()) {
    DrawTextW(painter, caption, rect(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  const int textWidth = painter.fontMetrics().horizontalAdvance(caption);
  // Example: width 100, icon 16, text 50 gives (100 - 16 - 6 - 50) / 2 = 14, so the icon sits at x
  // 14 and the text starts at 36. Contents wider than the button make `left` negative and are
  // clipped on both sides.
  const int left = (width() - icon.width() - kIconGap - textWidth) / 2;
  painter.drawImage(QPoint(left, (height() - icon.height()) / 2), icon);
  QRect textRect(left + icon.width() + kIconGap, 0, textWidth + 1, height());
  DrawTextW(painter, caption, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}
