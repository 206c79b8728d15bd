/*
 * Builds and lays out the e-map page. OnInitDialog creates the map window, giving it the main
 * panel's hooks before Create and the video host after. When the makers were set, it also makes
 * the page's own device list panel and toolbar. Layout places the parts: with the page's own
 * panels active, the panel sits at the left and the map at kMapLeft, both below the toolbar;
 * otherwise panel and toolbar are hidden and the map fills the page. SetActive, resizing and
 * moving all run Layout again, and Layout does nothing until OnInitDialog has finished.
 */
#include "alarm_map_wall/emap/map_manager_dlg.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>

#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "live/toolbar/video_toolbar_buttons.h"
#include "live/toolbar/video_toolbar_dlg.h"
#include "ui/pages/page_background.h"

CMapManagerDlg::CMapManagerDlg(int left, int top, int right, int bottom, QWidget* parent)
    : CDialog(IDD, parent), m_place(QRect(left, top, right - left, bottom - top)) {}

CMapManagerDlg::~CMapManagerDlg() = default;

BOOL CMapManagerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pMapDlg = new CMapDlg(this);
  m_pMapDlg->SetMainPanel(m_mainPanel);
  m_pMapDlg->Create(CMapDlg::IDD, this);
  m_pMapDlg->SetVideoHost(m_videoHost);
  m_pMapVideoDlg = m_pMapDlg->VideoDlg();
  m_pMapDlg->show();
  if (m_makePanel) {
    m_panel = m_makePanel(this);
    m_pDevListDlg = m_panel.panel;
    m_pMapDlg->SetPagePanel(m_panel.mapList);
  }
  if (m_pToolbarHost != nullptr) {
    m_pToolbar = new CVideoToolbarDlg(this, vtb::kPageMap, m_pToolbarHost);
    m_pToolbar->Create(CVideoToolbarDlg::IDD, this);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen != nullptr ? screen->geometry().width() : width();
    // The width is the primary screen's width less 18, or this page's own width when there is no
    // screen, never below 0.
    m_pToolbar->setGeometry(10, 0, std::max(0, screenWidth - 18), kToolbarHeight);
    m_pToolbar->ShowLiveButtons(0, 1);  // the mouse-mode buttons alone
  }
  m_bInit = true;
  Layout();
  return TRUE;
}

void CMapManagerDlg::SetActive(int bActive) {
  m_bOwnPanels = bActive;
  // The toolbar is marked active only for exactly 1. The map window is told it is on an extension
  // monitor for any nonzero value.
  if (m_pToolbar != nullptr) m_pToolbar->SetPageActive(bActive == 1 ? 1 : 0);
  if (m_pMapDlg != nullptr) m_pMapDlg->SetPageOnExtScreen(bActive != 0);
  Layout();
}

void CMapManagerDlg::Layout() {
  if (!m_bInit) return;
  QRect map(0, 0, width(), height());
  if (m_bOwnPanels) {
    if (m_panel.widget != nullptr) {
      // The panel fills the height below the toolbar, clamped at 0 for a page shorter than the
      // toolbar.
      m_panel.widget->setGeometry(0, kToolbarHeight, kPanelWidth, std::max(0, height() - kToolbarHeight));
      if (m_panel.ShowMapList) m_panel.ShowMapList();
      m_panel.widget->show();
    }
    if (m_pToolbar != nullptr) {
      m_pToolbar->resize(std::max(0, width() - 18), kToolbarHeight);
      m_pToolbar->show();
    }
    map.setLeft(kMapLeft);
    map.setTop(kToolbarHeight);
  } else {
    if (m_panel.widget != nullptr) m_panel.widget->hide();
    if (m_pToolbar != nullptr) m_pToolbar->hide();
  }
  m_pMapDlg->SetPlaceRect(map);
}

void CMapManagerDlg::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  Layout();
}

void CMapManagerDlg::moveEvent(QMoveEvent* event) {
  CDialog::moveEvent(event);
  // In the main window the page keeps its place; on a monitor of its own it follows the monitor.
  if (m_bInit && m_place.Keep(this)) return;
  Layout();
}

void CMapManagerDlg::paintEvent(QPaintEvent* event) { m_background.Paint(this, event); }
