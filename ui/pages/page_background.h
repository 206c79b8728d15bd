// The background picture of a module page ("Images\\Pagebk.jpg" of the
// program folder), stretched over the page and kept until the page's size
// changes; where the picture is missing, the page's plain colour.
#pragma once

#include <QColor>
#include <QImage>

#include "ui/pictures/gdi_manager.h"

class QPaintEvent;
class QWidget;

class CPageBackground {
 public:
  explicit CPageBackground(QColor plain = QColor(230, 229, 227)) : m_plain(plain) {}

  // Draws the part of `page` that `event` repaints.
  void Paint(QWidget* page, QPaintEvent* event);

 private:
  QColor m_plain;
  QImage m_image;
  CGdiManger m_gdi;
};
