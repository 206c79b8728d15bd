// The main window's child windows: the table of how each is made, filled,
// placed and shown at the start (in the order of the table), the makers of the
// windows that take more than their constructor, and their destruction.
#include <QWidget>
#include <initializer_list>

#include "alarm_map_wall/alarm/alarm_list_dlg.h"
#include "alarm_map_wall/alarm/alm_act_dlg.h"
#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/tvwall/draw_tvwall_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "core/logs/client_log.h"
#include "core/logs/log_tool_dlg.h"
#include "core/message_box/res_msg_dlg.h"
#include "live/audio/broadcast_dlg.h"
#include "live/grid/video_manager_dlg.h"
#include "live/keyboard/serial_keyboard.h"
#include "live/patrol/config_patrol_dlg.h"
#include "live/patrol/grid_patrol_plans.h"
#include "live/patrol/grid_patrol_step.h"
#include "live/ptz/ptz_dlg.h"
#include "live/streams/record_write_state.h"
#include "live/toolbar/video_toolbar_buttons.h"
#include "live/toolbar/video_toolbar_dlg.h"
#include "platform/language/string_table.h"
#include "platform/windows/window_manager.h"
#include "records/search/search_rec_dlg.h"
#include "relay/servers/relay_pane_keys.h"
#include "relay/servers/relay_viewer.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "settings/local/sys_setting_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/device_tree/dev_tree_images.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/device_tree/device_list_rules.h"
#include "shell/main_window/child_windows.h"
#include "shell/main_window/vistarel_dlg.h"
#include "shell/navigation/page_dlg.h"
#include "ui/controls/image_button.h"
#include "ui/skin/skin_colors.h"

namespace {

using Shown = ChildWindow::Shown;

QRect ToQRect(const RECT& rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

// A button of the title bar, made with the main window's template: its
// picture, its tip and its place.
ChildWindow TitleButton(CImageButton* button, UINT picture, UINT tip, const RECT& place) {
  return {.make = [button] { return button; },
          .fill =
              [button, picture, tip] {
                button->SetImageResource(picture, "PNG");
                button->SetToolTipTextW(LoadStringW(tip).toStdWString());
              },
          .place = place};
}

}  // namespace

void CVistarelDlg::CreateActiveDlg() {
  WriteLog(6, "CVistarelDlg::CreateActiveDlg():Begin create active dialog...");
  // The panels and pages stand on the skin's dark pictures: their labels are
  // light. Set before they are made, for the pages that colour their own
  // controls from their labels' colour.
  skin::UseLabelsOnDark(this);
  SetBroadcastPageHost();
  MakeChildWindows(FrameWindows());
  MakeChildWindows(PageWindows());
  // Again now that the controls are made; the module windows keep the light
  // labels on an extension monitor, where they are windows of their own.
  for (QWidget* window : std::initializer_list<QWidget*>{this, m_pCfgManagerDlg, m_pSearchAlarmDlg, m_pSearchRecDlg,
                                                         m_pTVWallManager, m_pMapManagerDlg})
    skin::UseLabelsOnDark(window);
  WriteLog(6, "CVistarelDlg::CreateActiveDlg():End create active dialog...");
}

// The broadcast page (in the settings window) stops the toolbar's broadcast
// when its list is replaced, and speaks through the main window's message box.
void CVistarelDlg::SetBroadcastPageHost() {
  BroadcastPageHost broadcastHost;
  broadcastHost.broadcastRun = [this]() -> CBroadcastRun* {
    return m_pVideoToolbarDlg ? m_pVideoToolbarDlg->BroadcastRun() : nullptr;
  };
  broadcastHost.broadcastStopped = [this] {
    if (m_pVideoToolbarDlg) m_pVideoToolbarDlg->ResetBroadcast();
  };
  broadcastHost.showMessage = [this](const CStringW& text, int type) { ShowResMsg(text, type); };
  broadcastHost.treeImages = [] { return MakeDevTreeImages(); };
  CDlgBroadcast::SetHost(std::move(broadcastHost));
}

// The windows around the page: the settings and alarm windows (windows of
// their own), the title bar, the navigation bar, the toolbars and the left
// column.
std::vector<ChildWindow> CVistarelDlg::FrameWindows() {
  return {
      {.make =
           [this] {
             m_pSysSettingDlg = new CSysSettingDlg([this] { return m_pPTZKeyboardCtrl; }, this);
             m_pSysSettingDlg->SetHost(this);
             return BuiltIn(this, m_pSysSettingDlg);
           },
       .shown = Shown::kHidden},
      {.make =
           [this] {
             m_pAlmActDlg = new CAlmActDlg(nullptr);
             m_pAlmActDlg->SetHost(MakeAlarmHost());
             return BuiltIn(nullptr, m_pAlmActDlg);
           },
       .shown = Shown::kHidden,
       .then = [this] { KeepAlarmWindowOwned(); }},
      TitleButton(m_btnClose, 150, 255, m_layout.CloseButton()),
      TitleButton(m_btnMin, 152, 256, m_layout.MinimiseButton()),
      TitleButton(m_btnSetting, 151, 257, m_layout.SettingsButton()),
      {.make = [this] { return BuiltIn(this, m_pPageDlg = new CPageDlg(this, this)); },
       .place = m_layout.NavigationBar(),
       .shown = Shown::kShown},
      {.make = [this] { return BuiltIn(this, m_pVideoToolbarDlg = new CVideoToolbarDlg(this, vtb::kPageLive, this)); },
       .place = m_layout.VideoToolbar(),
       .shown = Shown::kShown},
      {.make = [this] { return BuiltIn(this, m_pLogToolDlg = new CLogToolDlg(this)); },
       .place = m_layout.LogToolPanel(),
       .shown = Shown::kHidden},
      // The left column: the device list panel, the PTZ button and panel, the
      // alarm button and list; the buttons were made with the main window.
      {.make = [this] { return BuiltIn(this, m_pDeviceListDlg = new CDeviceListDlg(this, this)); },
       .fill = [this] { m_pDeviceListDlg->SetHostCode(0); },
       .place = m_layout.DevicePanelLive(),
       .shown = Shown::kShown},
      {.make = [this] { return m_btnPtz; }, .place = MainLayout::ColumnButton(m_layout.PtzButtonTopClosed())},
      {.make = [this] { return BuiltIn(this, m_pPTZDlg = new CPTZDlg(*this, this)); },
       .place = m_layout.PtzPanel(),
       .shown = Shown::kHidden},
      {.make = [this] { return m_btnAlarmList; }, .place = MainLayout::ColumnButton(m_layout.AlarmButtonTopClosed())},
      {.make = [this] { return BuiltIn(this, MakeAlarmList()); },
       .place = m_layout.AlarmListPanel(),
       .shown = Shown::kHidden},
  };
}

// The module pages on the page rectangle (the configuration manager on its
// own, larger one), the main window's message box and the TV wall's layout
// window.
std::vector<ChildWindow> CVistarelDlg::PageWindows() {
  const RECT page = m_layout.PageRect();
  return {
      {.make = [this, page] { return BuiltIn(this, MakeMainGrid(page)); },
       .fill = [this] { AttachPatrol(m_pVideoManagerDlg); },
       .place = page,
       .shown = Shown::kHidden,
       .then = [this] { MakeExtensionGrids(); }},
      {.make = [this] { return BuiltIn(this, m_pResMsgDlg = new CResMsgDlg(this)); },
       .shown = Shown::kHidden,
       // A disk that fills while recording is said here.
       .then = [this] { recordwrite::SetWindow(GetSafeHwnd()); }},
      {.make =
           [this] {
             return BuiltIn(this, m_pCfgManagerDlg = new CCfgManagerDlg(m_layout.ConfigManager(), this, this));
           },
       .fill = [this] { m_pCfgManagerDlg->GetDevInfoDlg()->SetHost(this); },
       .place = m_layout.ConfigManager(),
       .shown = Shown::kHidden},
      // The configuration manager's own device list panel, which it places and shows.
      {.make =
           [this] { return BuiltIn(m_pCfgManagerDlg, m_pCfgDevListDlg = new CDeviceListDlg(this, m_pCfgManagerDlg)); },
       .fill = [this] { GiveCfgManagerItsPanel(); }},
      {.make =
           [this, page] {
             m_pSearchAlarmDlg = new CSearchAlarmDlg(this);
             m_pSearchAlarmDlg->SetPlaceRect(ToQRect(page));
             return BuiltIn(this, m_pSearchAlarmDlg);
           },
       .fill = [this] { GiveAlarmSearchItsPanel(); },
       .place = page,
       .shown = Shown::kHidden},
      {.make = [this] { return BuiltIn(this, MakeRecordSearch()); },
       .fill = [this] { ConnectRelayRecordPage(true); },
       .place = page,
       .shown = Shown::kHidden},
      {.make = [this, page] { return BuiltIn(this, MakeTVWallPage(page)); }, .place = page, .shown = Shown::kHidden},
      {.make = [this, page] { return BuiltIn(this, MakeMapPage(page)); }, .place = page, .shown = Shown::kHidden},
      {.make =
           [this] { return BuiltIn(this, m_pDrawTVwallDlg = new CDrawTVwallDlg(m_pTVWallManager->GetCanvas(), this)); },
       .shown = Shown::kHidden},
  };
}

// A window of its own (no widget of the main window holds it), owned by the
// main window as the window system sees it: a window manager stacks a window
// that covers its monitor above every unowned one, and the alarm window above
// its owner. The main window is no modal loop: it blocks none of them. The
// main window's own window is made anew when a page of it takes a web view
// ("Web Config"): the tie follows it.
void CVistarelDlg::KeepAlarmWindowOwned() {
  winId();  // the main window's own window, before it is first shown
  m_pAlmActDlg->winId();
  wm::KeepOwnedBy(m_pAlmActDlg, this);
}

CAlarmListDlg* CVistarelDlg::MakeAlarmList() {
  m_pAlarmListDlg = new CAlarmListDlg(this);
  if (m_env.alarmLogClock) {
    AlarmLogQueue::Options log;
    log.clock = m_env.alarmLogClock;
    m_pAlarmListDlg->SetLogOptions(log);
  }
  m_pAlarmListDlg->SetHost(MakeAlarmHost());
  m_pAlarmListDlg->SetLinkageWindow(m_pAlmActDlg);
  return m_pAlarmListDlg;
}

// The main grid covers the page rectangle of the main window; each extension
// monitor's grid is a window of its own covering its monitor.
CVideoManagerDlg* CVistarelDlg::MakeMainGrid(const RECT& page) {
  SetVideoHost(this);
  m_pVideoManagerDlg = new CVideoManagerDlg(page.left, page.top, page.right, page.bottom, this);
  return m_pVideoManagerDlg;
}

void CVistarelDlg::MakeExtensionGrids() {
  int screenNo = 1;
  for (ScreenInfo* screen : m_lstScreenInfo) {
    const RECT& monitor = screen->rcMonitor;
    auto* grid = new CVideoManagerDlg(monitor.left, monitor.top, monitor.right, monitor.bottom, nullptr);
    grid->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    grid->Create(CVideoManagerDlg::IDD, nullptr);
    grid->SetMonitorNum(screenNo++);
    AttachPatrol(grid);
    grid->setGeometry(ToQRect(monitor));
    screen->pVideoManagerDlg = grid;
    grid->setVisible(g_bMultiScreen != 0);
  }
}

// A grid's patrol takes its plans from the patrol settings page and moves on
// by the patrol step; a relay device is online by its state word.
void CVistarelDlg::AttachPatrol(CVideoManagerDlg* grid) {
  grid->SetPatrolPlanSource(m_pPatrolPlans.get());
  grid->SetPatrolTick(MakeGridPatrolTick(RelayPaneKeyState));
}

void CVistarelDlg::GiveCfgManagerItsPanel() {
  m_pCfgDevListDlg->SetHostCode(kCfgDevListHostCode);
  m_pCfgDevListDlg->ShowOriginalGroup();
  CfgDeviceListPanel panel;
  panel.widget = m_pCfgDevListDlg;
  panel.ShowOriginalGroup = [this] { m_pCfgDevListDlg->ShowOriginalGroup(); };
  panel.RefreshDevTree = [this] { m_pCfgDevListDlg->RefreshDevTree(); };
  panel.ShowRecSchemeTree = [this] { m_pCfgDevListDlg->ShowRecSchemeTree(); };
  m_pCfgManagerDlg->SetDeviceListPanel(panel);
}

void CVistarelDlg::GiveAlarmSearchItsPanel() {
  auto* panel = new CDeviceListDlg(this, m_pSearchAlarmDlg);
  panel->Create(CDeviceListDlg::IDD, m_pSearchAlarmDlg);
  panel->SetHostCode(kAlarmSearchHostCode);
  panel->ShowOriginalGroup();
  m_pSearchAlarmDlg->SetDeviceListPanel(panel, panel);
  panel->show();
}

CSearchRecDlg* CVistarelDlg::MakeRecordSearch() {
  m_pSearchRecDlg = new CSearchRecDlg(this);
  // The page's own device-list panel and playback toolbar (shown on an extension monitor).
  m_pSearchRecDlg->SetDeviceListMaker([this](QWidget* parent) -> CDialog* {
    auto* panel = new CDeviceListDlg(this, parent);
    panel->Create(CDeviceListDlg::IDD, parent);
    return panel;
  });
  m_pSearchRecDlg->SetToolbarHost(this);
  m_pSearchRecDlg->SetRelayLoginFinder(&CRelayViewer::FindLoginHandle);
  m_pSearchRecDlg->SetRelayServerNameFinder(&CRelayViewer::FindServerName);
  m_pSearchRecDlg->SetClosingCheck([this] { return IsClosing() != FALSE; });
  return m_pSearchRecDlg;
}

CTVWallManager* CVistarelDlg::MakeTVWallPage(const RECT& page) {
  m_pTVWallManager = new CTVWallManager(this);
  m_pTVWallManager->SetPlaceRect(ToQRect(page));
  // The page's own device-list panel and toolbar (shown on an extension monitor).
  m_pTVWallManager->SetDeviceListMaker([this](QWidget* parent) {
    auto* panel = new CDeviceListDlg(this, parent);
    panel->Create(CDeviceListDlg::IDD, parent);
    panel->SetHostCode(kHostTvWall);
    return TVWallDeviceListPanel{panel, [panel] { panel->ShowOriginalGroup(); }};
  });
  m_pTVWallManager->SetToolbarHost(this);
  m_pTVWallManager->SetMainToolbar(m_pVideoToolbarDlg);
  m_pTVWallManager->SetPatrolPlans([this] {
    if (m_pSysSettingDlg == nullptr || m_pSysSettingDlg->PatrolPage() == nullptr) return std::vector<PatrolPlan>{};
    return m_pSysSettingDlg->PatrolPage()->GetPlans();
  });
  return m_pTVWallManager;
}

void CVistarelDlg::DestroyActiveDlg() {
  if (m_pPageDlg == nullptr && m_pVideoManagerDlg == nullptr) return;  // destroyed already
  WriteLog(6, "CVistarelDlg::DestroyActiveDlg(): Begin destroy active dialog.");
  auto destroy = [](auto*& window) {
    delete window;
    window = nullptr;
  };
  destroy(m_pDrawTVwallDlg);
  destroy(m_pMapManagerDlg);
  destroy(m_pTVWallManager);
  ConnectRelayRecordPage(false);  // waits for a relay call into the page that runs now
  destroy(m_pSearchRecDlg);
  destroy(m_pSearchAlarmDlg);
  destroy(m_pCfgManagerDlg);  // its device list panel with it
  m_pCfgDevListDlg = nullptr;
  recordwrite::SetWindow(nullptr);
  destroy(m_pResMsgDlg);
  for (ScreenInfo* screen : m_lstScreenInfo) destroy(screen->pVideoManagerDlg);
  destroy(m_pVideoManagerDlg);
  m_pActiveVideoManager = nullptr;
  destroy(m_pAlarmListDlg);
  destroy(m_pPTZDlg);
  destroy(m_pDeviceListDlg);
  destroy(m_pLogToolDlg);
  destroy(m_pVideoToolbarDlg);
  destroy(m_pPageDlg);
  destroy(m_pAlmActDlg);
  destroy(m_pSysSettingDlg);
  if (m_pPTZKeyboardCtrl != nullptr) m_pPTZKeyboardCtrl->StopHandleKBMsg();
  destroy(m_pPTZKeyboardCtrl);
  SetVideoHost(nullptr);
  CDlgBroadcast::SetHost({});
  WriteLog(6, "CVistarelDlg::DestroyActiveDlg(): End destroy active dialog.");
}
