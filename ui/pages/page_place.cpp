/*
 * Puts a child page back on its stored rectangle; windows, null pages and an unset place are left
 * alone.
 */
#include "ui/pages/page_place.h"

#include <QWidget>

bool CPagePlace::Keep(QWidget* page) const {
  if (page == nullptr || page->isWindow() || !m_place.isValid() || page->geometry() == m_place) return false;
  page->setGeometry(m_place);
  return true;
}
