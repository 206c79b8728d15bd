/*
 * Keeps one image of the page's size, filled grey and then covered by Pagebk.jpg stretched over
 * it. The image is rebuilt only when the size changes; each paint copies just `area` from it.
 */
#include "ui/page_background.h"

#include <QPainter>

#include "core/module_path.h"

void CPageBackground::Paint(QPainter& painter, QSize size, const QRect& area) {
  if (m_image.size() != size) {
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(QColor(230, 229, 227));
    QPainter into(&m_image);
    m_gdi.DrawImageFile(GetModuleDir() + "Images\\Pagebk.jpg", RECT{0, 0, size.width(), size.height()}, &into);
  }
  painter.drawImage(area, m_image, area);
}
