// CMapManagerDlg: the e-map page of the main window. It holds the map window
// and, when moved to an extension monitor, its own device list panel (showing
// the map list) and video toolbar (the mouse-mode buttons) beside it; in the
// main window the main window's panel and toolbar serve it.
#pragma once

#include <QRect>
#include <functional>

#include "alarm_map_wall/alarm/alarm_host.h"
#include "alarm_map_wall/emap/map_host.h"
#include "platform/dialogs/dialog.h"
#include "ui/pages/page_background.h"
#include "ui/pages/page_place.h"

class CDeviceListDlg;
class CMapDlg;
class CMapVideodlg;
class CVideoToolbarDlg;
class CVideoToolbarHost;

class CMapManagerDlg : public CDialog {
 public:
  enum { IDD = 323 };
  static constexpr int kToolbarHeight = 40;
  static constexpr int kPanelWidth = 220;
  static constexpr int kMapLeft = 225;

  // The page's place in the main window.
  CMapManagerDlg(int left, int top, int right, int bottom, QWidget* parent = nullptr);
  ~CMapManagerDlg() override;

  // Set before Create: the host of the page's toolbar, the maker of its device
  // list panel, and the main window's hooks for the map window.
  void SetToolbarHost(CVideoToolbarHost* host) { m_pToolbarHost = host; }
  void SetDeviceListMaker(std::function<MapPagePanel(QWidget* parent)> make) { m_makePanel = std::move(make); }
  void SetMainPanel(MapListPanel panel) { m_mainPanel = std::move(panel); }
  void SetVideoHost(AlarmHost host) { m_videoHost = std::move(host); }

  BOOL OnInitDialog() override;
  void OnOK() override {}  // Enter and Escape are swallowed
  void OnCancel() override {}

  // 1 on an extension monitor (the page shows its own panel and toolbar), 0 back in the main window.
  void SetActive(int bActive);
  int IsActive() const { return m_bOwnPanels; }
  CVideoToolbarDlg* Toolbar() const { return m_pToolbar; }
  QWidget* PanelWidget() const { return m_panel.widget; }

  int m_nScreenNo = 0;                      // monitor the page is on; 0 in the main window
  CDeviceListDlg* m_pDevListDlg = nullptr;  // its device list panel
  CMapDlg* m_pMapDlg = nullptr;             // the map window (a child widget)
  CMapVideodlg* m_pMapVideoDlg = nullptr;   // the map window's video pop-up

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void Layout();

  CPagePlace m_place;
  int m_bOwnPanels = 0;
  bool m_bInit = false;
  CVideoToolbarHost* m_pToolbarHost = nullptr;
  std::function<MapPagePanel(QWidget*)> m_makePanel;
  MapListPanel m_mainPanel;
  AlarmHost m_videoHost;
  MapPagePanel m_panel;
  CVideoToolbarDlg* m_pToolbar = nullptr;
  CPageBackground m_background;
};
