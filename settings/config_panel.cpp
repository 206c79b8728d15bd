/*
 * Paints the dialog as usual, then, if a background was given, has the skin manager draw that
 * picture from the program folder over the client area.
 */
#include "settings/config_panel.h"

#include <QPainter>

#include "core/program/module_path.h"

CConfigPanel::CConfigPanel(UINT nIDTemplate, QWidget* parent, const char* background)
    : CDialog(nIDTemplate, parent), m_pszBackground(background) {}

void CConfigPanel::paintEvent(QPaintEvent* event) {
  CDialog::paintEvent(event);
  if (m_pszBackground == nullptr) return;
  QPainter painter(this);
  m_skin.DrawImageFile(GetModuleDir() + m_pszBackground, GetClientRect(), &painter);
}
