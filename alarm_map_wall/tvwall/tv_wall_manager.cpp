/*
 * Builds and lays out the TV-wall page: always the canvas, and, when their makers were given
 * before Create, its own toolbar and device list panel, shown only while the page is active on an
 * extension monitor. SetActive switches between the two layouts, and Layout either puts the panel
 * at the left under the toolbar with the canvas to its right, or lets the canvas cover the whole
 * page. Before OnInitDialog the forwarders do nothing or return FALSE, -1 or an empty list.
 */
#include "alarm_map_wall/tvwall/tv_wall_manager.h"

#include <QPaintEvent>
#include <algorithm>

#include "live/toolbar/video_toolbar_dlg.h"

CTVWallManager::CTVWallManager(QWidget* parent) : CDialog(IDD, parent) {}

CTVWallManager::~CTVWallManager() {
  // The canvas, the toolbar, then the device list panel.
  delete m_pCanvas;
  m_pCanvas = nullptr;
  delete m_pToolbar;
  m_pToolbar = nullptr;
  // The page deletes the panel widget the maker returned; resetting m_panel also drops
  // ShowOriginalGroup.
  delete m_panel.widget;
  m_panel = TVWallDeviceListPanel{};
}

BOOL CTVWallManager::OnInitDialog() {
  CDialog::OnInitDialog();
  // The canvas gets a copy of the plan source set before OnInitDialog; a later SetPatrolPlans does
  // not reach it.
  m_pCanvas = new CTVWallDlg(this, m_plans);
  m_pCanvas->Create(CTVWallDlg::IDD, this);
  m_pCanvas->SetPatrolPictureSetters(
      [this](UINT picture) {
        // m_bOwnPanels is read at each call, so the picture follows later SetActive calls: the own
        // toolbar while active and present, else the main window's.
        SetPatrolPicture(m_bOwnPanels && m_pToolbar != nullptr ? m_pToolbar : m_pMainToolbar, picture);
      },
      [this](UINT picture) { SetPatrolPicture(m_pMainToolbar, picture); });
  m_pCanvas->show();
  // Without a toolbar host there is no own toolbar, and the selection's picture always goes to the
  // main toolbar.
  if (m_pToolbarHost != nullptr) {
    m_pToolbar = new CVideoToolbarDlg(this, vtb::kPageTVWall, m_pToolbarHost);
    m_pToolbar->Create(CVideoToolbarDlg::IDD, this);
    m_pToolbar->ShowLiveButtons(1, 0);
    m_pToolbar->hide();
  }
  if (m_makeDeviceList) {
    m_panel = m_makeDeviceList(this);
    if (m_panel.widget != nullptr) m_panel.widget->hide();
  }
  m_bInit = TRUE;
  Layout();
  return TRUE;
}

void CTVWallManager::SetPatrolPicture(CVideoToolbarDlg* toolbar, UINT picture) {
  // Only vtb::kPicPatrolOn turns the button on; any other picture turns it off.
  if (toolbar != nullptr) toolbar->SetPatrolButton(picture == vtb::kPicPatrolOn);
}

void CTVWallManager::SetActive(BOOL on) {
  m_bOwnPanels = on ? TRUE : FALSE;
  if (m_pToolbar != nullptr) m_pToolbar->SetPageActive(on == 1 ? 1 : 0);
  // Each activation takes the panel's device tree back to its first grouping mode.
  if (m_bOwnPanels && m_panel.ShowOriginalGroup) m_panel.ShowOriginalGroup();
  Layout();
}

void CTVWallManager::Layout() {
  // Before OnInitDialog there are no widgets to place; OnInitDialog calls Layout itself.
  if (!m_bInit) return;
  RECT rect{0, 0, width(), height()};
  const bool own = m_bOwnPanels != FALSE;
  if (m_panel.widget != nullptr) {
    // Sizes are held at 0 or more for a page smaller than the toolbar. Example: a 1280 x 800 page
    // puts the panel at (0, 40) at 220 x 760, the toolbar at (10, 0) at 1262 x 40, and the canvas
    // at (225, 40) at 1055 x 760.
    if (own) m_panel.widget->setGeometry(0, kToolbarHeight, kPanelWidth, std::max(0, height() - kToolbarHeight));
    m_panel.widget->setVisible(own);
  }
  if (m_pToolbar != nullptr) {
    if (own) m_pToolbar->setGeometry(10, 0, std::max(0, width() - 18), kToolbarHeight);
    m_pToolbar->setVisible(own);
  }
  if (own) {
    rect.left = kCanvasLeft;
    rect.top = kToolbarHeight;
  }
  if (m_pCanvas != nullptr) {
    // The rectangle is stored before setGeometry because the canvas's moveEvent moves it back to
    // the stored rectangle; in the other order, the new place would be undone.
    m_pCanvas->SetCanvasRect(rect.left, rect.top, rect.right, rect.bottom);
    m_pCanvas->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
  }
}

void CTVWallManager::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  if (m_bInit && m_place.Keep(this)) return;  // laid out by the move back
  Layout();
}

void CTVWallManager::moveEvent(QMoveEvent* event) {
  CDialog::moveEvent(event);
  if (m_bInit && m_place.Keep(this)) return;
  // While active, a move also takes the device tree back to its first grouping mode.
  if (m_bInit && m_bOwnPanels && m_panel.ShowOriginalGroup) m_panel.ShowOriginalGroup();
  Layout();
}

void CTVWallManager::paintEvent(QPaintEvent* event) { m_background.Paint(this, event); }

BOOL CTVWallManager::UnbindDecoder(DevInfo* decoder, BOOL reset) {
  return m_pCanvas != nullptr ? m_pCanvas->UnbindDecoder(decoder, reset) : FALSE;
}

std::vector<CTVWallBoard::DecoderStop> CTVWallManager::UnbindDevice(const char* devId) {
  return m_pCanvas != nullptr ? m_pCanvas->UnbindDevice(devId) : std::vector<CTVWallBoard::DecoderStop>();
}

void CTVWallManager::FollowChangedDevice(const std::string& oldName, DevInfo* changed) {
  if (m_pCanvas != nullptr) m_pCanvas->FollowChangedDevice(oldName, changed);
}

void CTVWallManager::BindDecoder(int x, int y, DevInfo* decoder) {
  if (m_pCanvas != nullptr) m_pCanvas->BindDecoder(x, y, decoder);
}

void CTVWallManager::DecodeStreaming(int x, int y, DevInfo* camera) {
  if (m_pCanvas != nullptr) m_pCanvas->OnDecodeStreaming(x, y, camera);
}

// -1 without a canvas, as OnPatrol returns when no message was sent.
int CTVWallManager::Patrol() { return m_pCanvas != nullptr ? m_pCanvas->OnPatrol() : -1; }

void CTVWallManager::EndDrawMonitor() {
  if (m_pCanvas != nullptr) m_pCanvas->EndDrawMonitor();
}

void CTVWallManager::SetCanvasRect(int left, int top, int right, int bottom) {
  if (m_pCanvas != nullptr) m_pCanvas->SetCanvasRect(left, top, right, bottom);
}
