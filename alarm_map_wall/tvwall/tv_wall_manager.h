// CTVWallManager: the TV-wall module of the main window. It holds the wall's
// canvas (tv_wall_dlg.h) and, while it is shown on an extension monitor, its
// own device list panel (host code 4, under the toolbar at the left) and its
// own video toolbar with the TV-wall buttons; in the main window the canvas
// covers the page and the main window's panel and toolbar serve it. The main
// window, the device page and the relay service reach the canvas through its
// forwarders only.
#pragma once

#include <functional>

#include "alarm_map_wall/tvwall/tv_wall_dlg.h"
#include "platform/dialogs/dialog.h"
#include "ui/pages/page_background.h"
#include "ui/pages/page_place.h"

struct DevInfo;
class CVideoToolbarDlg;
class CVideoToolbarHost;

// The page's device list panel, made by the main window: the panel, and its
// return to the first grouping mode of the device tree.
struct TVWallDeviceListPanel {
  QWidget* widget = nullptr;
  std::function<void()> ShowOriginalGroup;
};

class CTVWallManager : public CDialog {
 public:
  enum { IDD = 322 };
  static constexpr int kToolbarHeight = 40;
  static constexpr int kPanelWidth = 220;
  static constexpr int kCanvasLeft = 225;

  explicit CTVWallManager(QWidget* parent = nullptr);
  ~CTVWallManager() override;

  // Given before Create: the maker of the page's device list panel, the host of
  // its toolbar, the main window's toolbar and the patrol plans.
  void SetDeviceListMaker(std::function<TVWallDeviceListPanel(QWidget* parent)> maker) {
    m_makeDeviceList = std::move(maker);
  }
  void SetToolbarHost(CVideoToolbarHost* host) { m_pToolbarHost = host; }
  void SetMainToolbar(CVideoToolbarDlg* toolbar) { m_pMainToolbar = toolbar; }
  void SetPatrolPlans(CTVWallBoard::PlanSource plans) { m_plans = std::move(plans); }

  BOOL OnInitDialog() override;
  // Neither key closes the page.
  void OnOK() override {}
  void OnCancel() override {}

  // The page rectangle of the main window, where the page stays while it is
  // in the main window (also after it came back from an extension monitor).
  void SetPlaceRect(const QRect& place) { m_place.Set(place); }

  // 1 on an extension monitor (own device list and toolbar), 0 in the main window.
  void SetActive(BOOL on);
  BOOL IsActive() const { return m_bOwnPanels; }

  // Forwarders to the canvas.
  BOOL UnbindDecoder(DevInfo* decoder, BOOL reset);
  // A removed camera leaves the wall; the decoders that showed it, and whether they were told.
  std::vector<CTVWallBoard::DecoderStop> UnbindDevice(const char* devId);
  void FollowChangedDevice(const std::string& oldName, DevInfo* changed);
  void BindDecoder(int x, int y, DevInfo* decoder);
  void DecodeStreaming(int x, int y, DevInfo* camera);
  int Patrol();
  void EndDrawMonitor();
  void SetCanvasRect(int left, int top, int right, int bottom);

  CTVWallDlg* GetCanvas() const { return m_pCanvas; }
  CVideoToolbarDlg* GetToolbar() const { return m_pToolbar; }
  QWidget* GetDeviceList() const { return m_panel.widget; }

  int m_nScreenNo = 0;  // the extension monitor that shows the page; 0 in the main window

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Layout();
  void SetPatrolPicture(CVideoToolbarDlg* toolbar, UINT picture);

  std::function<TVWallDeviceListPanel(QWidget*)> m_makeDeviceList;
  CVideoToolbarHost* m_pToolbarHost = nullptr;
  CVideoToolbarDlg* m_pMainToolbar = nullptr;
  CTVWallBoard::PlanSource m_plans;
  CTVWallDlg* m_pCanvas = nullptr;
  CVideoToolbarDlg* m_pToolbar = nullptr;
  TVWallDeviceListPanel m_panel;
  BOOL m_bOwnPanels = FALSE;
  BOOL m_bInit = FALSE;
  CPageBackground m_background;
  CPagePlace m_place;
};
