// The pages' background: the skin's "Images\Pagebk.jpg" stretched over a page
// (a light grey where the picture is missing), drawn once for the page's size
// and kept until the size changes.
#pragma once

#include <QImage>
#include <QSize>

#include "ui/gdi_manager.h"

class QPainter;
class QRect;

class CPageBackground {
 public:
  // Paints the part `area` of the background of a page of `size`.
  void Paint(QPainter& painter, QSize size, const QRect& area);

 private:
  CGdiManger m_gdi;
  QImage m_image;
};
