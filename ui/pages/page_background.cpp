/*
 * Rebuilds the cached image only when the page's size changes. It is filled with the plain colour
 * before the picture is drawn on it, and each paint copies only the event's rectangle.
 */
#include "ui/pages/page_background.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "core/program/module_path.h"

void CPageBackground::Paint(QWidget* page, QPaintEvent* event) {
  if (m_image.size() != page->size()) {
    m_image = QImage(page->size(), QImage::Format_RGB32);
    m_image.fill(m_plain);
    QPainter into(&m_image);
    m_gdi.DrawImageFile(GetModuleDir() + "Images\\Pagebk.jpg", RECT{0, 0, page->width(), page->height()}, &into);
  }
  QPainter painter(page);
  painter.drawImage(event->rect(), m_image, event->rect());
}
