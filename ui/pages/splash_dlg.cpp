/*
 * Start-up window sized to the primary screen and drawn from Splash.png stretched over it, with
 * the latest progress line on top. ShowText stores the line and repaints its rectangle at once
 * rather than queuing the repaint.
 */
#include "ui/pages/splash_dlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "core/program/module_path.h"
#include "core/stores/user_settings.h"
#include "platform/text/codepage.h"
#include "ui/controls/draw_text.h"
#include "ui/skin/sys_colors.h"

namespace {

QSize ScreenSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, 1024 x 768 is used.
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

}  // namespace

CSplashDlg::CSplashDlg(QWidget* parent) : CDialog(IDD, parent) {
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
}

BOOL CSplashDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  QSize screen = ScreenSize();
  setGeometry(0, 0, screen.width(), screen.height());
  const CString& title = g_strTitle;
  if (!title.empty()) setWindowTitle(codepage::ToQString(title));
  return TRUE;
}

// A QRect built from two corners includes both corners, hence the -1s. On a 1920-wide screen it
// spans x 5..1819 and y 10..34, that is 1815 by 25 pixels.
QRect CSplashDlg::TextRect() const { return QRect(QPoint(5, 10), QPoint(ScreenSize().width() - 100 - 1, 35 - 1)); }

void CSplashDlg::ShowText(const CStringW& text) {
  m_strText = text;
  repaint(TextRect());  // the picture under the old text is drawn again, then the new text
}

void CSplashDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  m_gdi.DrawImageFile(GetModuleDir() + "Images\\Splash.png", RECT{0, 0, width(), height()}, &painter);
  // With no text, only the picture is drawn.
  if (m_strText.empty()) return;
  painter.setFont(SongTiFont(120));
  painter.setPen(ToQColor(kTextColor));
  DrawTextW(painter, QString::fromStdWString(m_strText), TextRect(), DT_SINGLELINE);
}
