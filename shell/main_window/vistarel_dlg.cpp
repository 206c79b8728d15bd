// The main window: construction, start-up, the module switches, the left
// column and painting. Its child windows are made and destroyed in
// vistarel_dlg_child_windows.cpp, timers and messages are in
// vistarel_dlg_timers.cpp, the menu and the exit in vistarel_dlg_exit.cpp, the
// services to other windows in vistarel_dlg_services.cpp.
#include "shell/main_window/vistarel_dlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QNetworkInterface>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <cstring>

#include "alarm_map_wall/alarm/alarm_list_dlg.h"
#include "alarm_map_wall/alarm/search/search_alarm_dlg.h"
#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "alarm_map_wall/tvwall/tv_wall_manager.h"
#include "core/config_files/config_file_notice.h"
#include "core/config_files/store_problems.h"
#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/program/start_thread.h"
#include "core/stores/sur_status_store.h"
#include "core/stores/user_info.h"
#include "core/stores/user_settings.h"
#include "live/audio/audio_codec.h"
#include "live/grid/video_manager_dlg.h"
#include "live/keyboard/keyboard_params.h"
#include "live/keyboard/serial_keyboard.h"
#include "live/patrol/config_patrol_dlg.h"
#include "live/patrol/grid_patrol_plans.h"
#include "live/ptz/ptz_dlg.h"
#include "live/ptz/ptz_plugin.h"
#include "live/toolbar/video_toolbar_dlg.h"
#include "maker/pelk/pelk.h"
#include "platform/desktop/end_request.h"
#include "platform/files/paths.h"
#include "platform/input_lock/input_lock.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "records/recording/rec_file_manager.h"
#include "records/recording/rec_scheme_manager.h"
#include "records/search/search_rec_dlg.h"
#include "relay/login/relay_former_names.h"
#include "relay/login/vemo2_login.h"
#include "relay/relay_callbacks.h"
#include "relay/relay_message_handler.h"
#include "relay/remote_dev_info.h"
#include "relay/servers/relay_viewer.h"
#include "relay/sessions/remote_session_registry.h"
#include "settings/devices/dev_references.h"
#include "settings/local/sys_setting_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/config_manager/cfg_module_page.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/devices/former_names_trim.h"
#include "shell/main_window/module_rights.h"
#include "shell/main_window/relay_record_page_adapter.h"
#include "shell/main_window/view_state.h"
#include "shell/navigation/page_dlg.h"
#include "ui/controls/image_button.h"
#include "ui/pictures/gdi_manager.h"

// OnInitDialog sets this to the window. The destructor clears it only while it still points at
// that same window, so an older window's end cannot unset a newer one.
CVistarelDlg* g_pMainDlg = nullptr;

namespace {

// Converts a RECT with exclusive right and bottom edges to Qt's x, y, width and height. For
// example, {10, 20, 110, 70} becomes 100 by 50 at (10, 20). A null widget is skipped, so callers
// need not check.
void Place(QWidget* widget, const RECT& rect) {
  if (widget != nullptr) widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Skips a null widget in the same way as Place.
void Show(QWidget* widget, bool show) {
  if (widget != nullptr) widget->setVisible(show);
}

}  // namespace

// m_layout is computed from the screen size inside m_env after m_env has been moved in, so m_env
// must be declared before m_layout for this initialiser order to hold.
CVistarelDlg::CVistarelDlg(MainWindowEnv env, QWidget* parent)
    : CDialog(IDD, parent),
      m_env(std::move(env)),
      m_layout(MainLayout::ForScreen(m_env.screenWidth, m_env.screenHeight)),
      m_pGdiManager(std::make_unique<CGdiManger>()),
      m_pSessionRegistry(std::make_unique<CRemoteSessionRegistry>()) {
  m_pPtzPlugin = std::make_unique<CPtzProtocolPlugin>();
  // The plans are read only when asked for, through the system settings dialog. The result is an
  // empty list while that dialog or its patrol page does not exist.
  m_pPatrolPlans = std::make_unique<CPatrolPlanSource>([this] {
    if (m_pSysSettingDlg == nullptr || m_pSysSettingDlg->PatrolPage() == nullptr) return std::vector<PatrolPlan>{};
    return m_pSysSettingDlg->PatrolPage()->GetPlans();
  });
  // The host is a set of callbacks into this window, and every lambda captures this. The relay
  // handler must therefore not call them once the window is gone.
  RelayHost relayHost;
  relayHost.UpdateDevItem = [this](const char* devName) { UpdateDevItem(devName); };
  // The member is set to null after deletion, so a second call deletes nothing.
  relayHost.StopStartThread = [this] {
    delete m_pStartThread;  // stops and waits for its thread
    m_pStartThread = nullptr;
  };
  // Stop runs before delete. A null login returns at once, so repeated calls are harmless.
  relayHost.StopVemo2Login = [this] {
    if (m_pVemo2Login == nullptr) return;
    m_pVemo2Login->Stop();
    delete m_pVemo2Login;
    m_pVemo2Login = nullptr;
  };
  // Returns the buffer that ReadAdapterAddress fills in OnInitDialog.
  relayHost.LocalMac = [this] { return std::string(m_szAdapterAddr); };
  relayHost.IsClosing = [this] { return m_bClosing != FALSE; };
  relayHost.RefreshDevList = [this] { RefreshDevList(); };
  relayHost.PlaceRelayVideo = [this](const std::string& paneKey, const RelayDevice& device, DWORD mainId, DWORD subId,
                                     const BYTE* video, const BYTE* audio) {
    PlaceRelayVideo(paneKey, device, mainId, subId, video, audio);
  };
  // Closing, resetting and stopping a watch all go through ClosePanesShowing. They differ only in
  // its three flags and the optional reason, and only the reset hands a result back to the relay.
  relayHost.CloseRelayPane = [this](const RelayDevice& device) { ClosePanesShowing(device, false, false, true); };
  // The panes of every grid that showed the device of a server gone are shown again when it is back.
  relayHost.ResetRelayPanes = [this](const RelayDevice& device) {
    return ClosePanesShowing(device, false, true, false);
  };
  relayHost.PlaceRelayVideoInPane = [this](const RelayPaneWish& wish, const RelayDevice& device, DWORD mainId,
                                           DWORD subId, const BYTE* video, const BYTE* audio) {
    return PlaceRelayVideoInPane(wish, device, mainId, subId, video, audio);
  };
  relayHost.RelayVideoShown = [this](const std::string& key, DWORD mainId, DWORD subId) {
    return m_pRelayViewer != nullptr &&
           m_pRelayViewer->IsRegistered(key, static_cast<long>(mainId), static_cast<long>(subId));
  };
  relayHost.StopVemo2Watch = [this](const RelayDevice& device, const std::string& why) {
    WriteLog(6, "CVistarelDlg::StopVemo2Watch(): Begin...");
    ClosePanesShowing(device, true, true, true, why);
    WriteLog(6, "CVistarelDlg::StopVemo2Watch(): End.");
  };
  relayHost.SayWhyNotShown = [this](const RelayPaneSlot& slot, const std::string& why) { SayWhyNotShown(slot, why); };
  relayHost.SayInPane = [this](const RelayPaneSlot& slot, const std::string& text) { SayInPane(slot, text); };
  relayHost.MainWindow = [this] { return GetSafeHwnd(); };
  relayHost.pSessions = m_pSessionRegistry.get();
  relayHost.pRecordPage = &m_relayPageGate;
  relayHost.ptzPlugin = RelayPtzPluginOf();
  FillDeviceStateHost(relayHost.devices);
  FillRelayHost(relayHost);
  // The handler is built from the host only after the fields above and the two Fill calls have
  // completed it.
  m_pRelayHandler = std::make_unique<CRelayMessageHandler>(relayHost);
  m_pRelayViewer = std::make_unique<CRelayViewer>();
  m_pCascade = std::make_unique<CCascadeInvites>();
  // A device shown at the last exit comes back in the pane that showed it.
  m_pCascade->SetOnAsked([this](const RemoteDevEntry& entry, const RemoteDevInvite& asked) {
    // Entries with a negative pane are skipped, as are invites without a device and calls made
    // before the handler exists. The restored slot combines the saved pane and monitor with the
    // invite's stream and channel.
    if (entry.place.pane < 0 || asked.device == nullptr || !m_pRelayHandler) return;
    m_pRelayHandler->RestoreAsked(
        *asked.device, RelayPaneSlot{entry.place.pane, asked.stream, asked.channel, false, entry.place.monitor});
  });
  // The window is a frameless top-level window, so closing and minimising go through the buttons
  // wired in OnInitDialog.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowIcon(QIcon(codepage::ToQString(paths::ProgramFolder() + "Images/Vemo.png")));
}

// Clean-up runs in this order: the event filter and the problem listener first, then the record
// managers, worker threads and sessions, and finally the child windows and the screen list.
CVistarelDlg::~CVistarelDlg() {
  // Removes the application-wide filter that OnInitDialog installed, before any member it might
  // reach is destroyed.
  qApp->removeEventFilter(this);
  // The listener's lambda captures this, so it is cleared before the window's parts go.
  SetStoreProblemListener(nullptr);
  // The record threads walk the global lists: without the exit sequence they
  // end with the window at the latest, never during the program's own end.
  delete m_pRecSchemeManager;
  m_pRecSchemeManager = nullptr;
  delete m_pRecFileManager;
  m_pRecFileManager = nullptr;
  StopWorkerThreads();              // a window destroyed without its close path still ends its threads
  m_pSessionRegistry->RemoveAll();  // the served sessions send through the relay handler
  DestroyActiveDlg();
  // The list owns the ScreenInfo objects that EnumerateMonitors made with new.
  for (ScreenInfo* screen : m_lstScreenInfo) delete screen;
  m_lstScreenInfo.clear();
  if (g_pMainDlg == this) g_pMainDlg = nullptr;
}

// The start-up order matters. Monitors and stored data come before the child windows, and module
// selection and relay registration come after them. The login, cascade and start-thread timers
// come last, and queued work runs only once the event loop turns.
BOOL CVistarelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Set first, so the global already points at this window while the child windows below are made.
  g_pMainDlg = this;
  setGeometry(0, 0, m_layout.W, m_layout.H);

  // Read early, because the relay host's LocalMac callback returns this buffer.
  ReadAdapterAddress();

  // Each placeholder control becomes an image button. The pointers kept here are what Place and
  // Show later move, show and hide.
  m_btnClose = ReplaceDlgItem(IDC_BTN_CLOSE, new CImageButton(this));
  m_btnMin = ReplaceDlgItem(IDC_BTN_MIN, new CImageButton(this));
  m_btnSetting = ReplaceDlgItem(IDC_BTN_SETTING, new CImageButton(this));
  m_btnPtz = ReplaceDlgItem(IDC_BTN_PTZ, new CImageButton(this));
  m_btnAlarmList = ReplaceDlgItem(IDC_BTN_ALARMLIST, new CImageButton(this));
  m_btnPtz->SetImageResource(161, "PNG");
  m_btnPtz->SetCaptionW(LoadStringW(250).toStdWString());
  m_btnAlarmList->SetImageResource(162, "PNG");
  m_btnAlarmList->SetCaptionW(LoadStringW(251).toStdWString());
  OnClicked(IDC_BTN_CLOSE, [this] { OnBnClickedBtnClose(); });
  OnClicked(IDC_BTN_MIN, [this] { Minimize(); });
  OnClicked(IDC_BTN_SETTING, [this] { OnBnClickedBtnSetting(); });
  OnClicked(IDC_BTN_PTZ, [this] { OnBnClickedPtz(); });
  OnClicked(IDC_BTN_ALARMLIST, [this] { OnBnClickedAlarmList(); });

  EnumerateMonitors();
  // The files that cannot be used are told as soon as the window shows: those
  // read at the start, and any a page reads later.
  SetStoreProblemListener([this] {
    // A queued call runs later, through this window's event loop. The listener can therefore fire
    // at any moment without a dialog opening in the middle of another operation.
    QMetaObject::invokeMethod(
        this, [this] { ShowStoreProblems(); }, Qt::QueuedConnection);
  });
  LoadRecoverInfo();
  LoadRelayFormerNames();  // its trouble is told with the others'
  CreateActiveDlg();
  InitKeyboard();
  // The live grid shows at once, and OpenFirstModule below may then switch to another module.
  Show(m_pVideoManagerDlg, true);

  setWindowTitle(codepage::ToQString(g_strTitle));
  StartTimer(TIMER_DEVTREE, 500);
  // The caption timer runs only when there is display text to paint.
  if (!g_strDispInfo.empty()) StartTimer(TIMER_CAPTION, 200);
  // An empty callback is skipped. The splash goes only after the title and the first timers are
  // set.
  if (m_env.hideSplash) m_env.hideSplash();

  g_nCfgPage = -1;  // the configuration module opens on its first page
  OpenFirstModule();
  RegisterWithRelay();
  // Both login helpers are set to null before their timers can first fire, 3 and 5 seconds from
  // now.
  m_pVemo2Login = nullptr;
  m_pUdpLogin = nullptr;
  // The start is staggered: VSS login after 3 s, cascade and UDP login after 5 s, the start thread
  // after 10 s and ARP after 60 s.
  StartTimer(TIMER_VSS_LOGIN, 3000);
  StartTimer(TIMER_CASCADE, 5000);
  // UDP login starts only for a non-zero login type.
  if (g_nLoginType != 0) StartTimer(TIMER_UDP_LOGIN, 5000);
  StartTimer(TIMER_START_THREAD, 10000);
  StartTimer(TIMER_ARP, 60000);
  setProperty(m_env.appProperty, true);
  qApp->installEventFilter(this);
  endrequest::Subscribe(this, [this] { EndOnRequest(); });
  // Problems found while files were read before this point are shown once the event loop runs,
  // with the window already up.
  QMetaObject::invokeMethod(
      this, [this] { ShowStoreProblems(); }, Qt::QueuedConnection);
  return TRUE;
}

void CVistarelDlg::ShowStoreProblems() {
  const std::vector<ConfigFileProblem> problems = TakeStoreProblems();
  // Without a message dialog, nothing is shown or logged.
  if (problems.empty() || m_pResMsgDlg == nullptr) return;
  // One notice covers all the problems taken, and each file is also logged on its own.
  const QString text = QString::fromStdWString(StoreFilesNotice(problems));
  for (const ConfigFileProblem& problem : problems) {
    WriteLog(6, "CVistarelDlg: told the user of %s, which could not be used", problem.path.c_str());
  }
  // A notice stands until it is answered: one told later waits for it.
  m_pResMsgDlg->ShowMsg(text.toStdWString(), 2);
}

// This client's own network adapter address: the hardware address of the
// first adapter that has one (the loopback has none).
void CVistarelDlg::ReadAdapterAddress() {
  // Cleared first, so the buffer stays empty when neither the variable nor any adapter gives an
  // address.
  m_szAdapterAddr[0] = '\0';
  // Two clients on one machine share its adapter: each may be given an
  // address of its own (its relay identity) in VEMO_LOCAL_MAC.
  if (const char* given = std::getenv("VEMO_LOCAL_MAC"); given != nullptr && *given && !std::strchr(given, ':')) {
    // Only a non-empty value without a colon is used, and snprintf cuts it to the buffer size. A
    // colon-separated value is ignored and the adapters are read instead.
    snprintf(m_szAdapterAddr, sizeof m_szAdapterAddr, "%s", given);
    return;
  }
  for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
    if (adapter.flags() & QNetworkInterface::IsLoopBack) continue;
    // Only addresses with six colon-separated parts count, which skips interfaces without a
    // hardware address.
    const QStringList bytes = adapter.hardwareAddress().split(':');
    if (bytes.size() != 6) continue;
    // For example, 00:1a:2b:3c:4d:5e becomes 00-1A-2B-3C-4D-5E, the same dashed form a
    // VEMO_LOCAL_MAC value has to use.
    const QString text = bytes.join('-').toUpper();
    snprintf(m_szAdapterAddr, sizeof m_szAdapterAddr, "%s", text.toLatin1().constData());
    return;
  }
}

// Every monitor other than the primary one becomes an extension monitor.
void CVistarelDlg::EnumerateMonitors() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect monitor = screen->geometry();
    const QRect work = screen->availableGeometry();
    // Only the primary screen gets 1, and it is skipped below, so every stored entry has dwFlags
    // 0.
    const DWORD flags = screen == primary ? 1 : 0;
    WriteLog(6, "DirectXEnumCallback: %s, %s", screen->name().toUtf8().constData(),
             screen->model().toUtf8().constData());
    // Qt's right and bottom edges are inclusive, so 1 is added to log and store exclusive edges.
    // For example, a screen 1920 wide at x 0 has right() 1919 and is stored with right 1920.
    WriteLog(6,
             "DirectXEnumCallback: work.left=%d, work.top=%d,work.right=%d, work.bottom=%d;  "
             "monitor.left=%d,monitor.top=%d, monitor.right=%d, monitor.bottom=%d, dwFlags=%d",
             work.left(), work.top(), work.right() + 1, work.bottom() + 1, monitor.left(), monitor.top(),
             monitor.right() + 1, monitor.bottom() + 1, static_cast<int>(flags));
    if (flags != 0) continue;
    auto* info = new ScreenInfo;
    info->dwFlags = flags;
    info->rcMonitor = RECT{monitor.left(), monitor.top(), monitor.right() + 1, monitor.bottom() + 1};
    info->rcWork = RECT{work.left(), work.top(), work.right() + 1, work.bottom() + 1};
    m_lstScreenInfo.push_back(info);
  }
}

void CVistarelDlg::InitKeyboard() {
  CString line;
  KeyboardParams params;
  // The keyboard controller is made only when the settings line is read, its parse returns 7 and
  // its Switch is non-zero. Otherwise m_pPTZKeyboardCtrl is left as it was.
  if (!ReadKeyboardParamsLine(line) || ParseKeyboardParams(line, params) != 7 || params.Switch == 0) return;
  m_pPTZKeyboardCtrl = new CPTZKeyboardCtrl(this);
  WriteLog(6, "CVistarelDlg::OnInitDialog(): Begin init PTZ keyboard");
  m_pPTZKeyboardCtrl->StartHandleKCMsg();
  CString current;
  // The current parameters are read back and written again unchanged.
  m_pPTZKeyboardCtrl->GetKeyboardControlParams(current);
  m_pPTZKeyboardCtrl->SetKeyboardControlParams(current);
  WriteLog(6, "CVistarelDlg::OnInitDialog(): End init PTZ keyboard");
}

void CVistarelDlg::OpenFirstModule() {
  // With none of the four rights, no page button is clicked and the window stays as it was
  // created.
  switch (FirstModuleForRights(g_nCurRights)) {
    case kModuleLive: m_pPageDlg->OnBnClickedVideo(); break;
    case kModuleRecord: m_pPageDlg->OnBnClickedRecord(); break;
    case kModuleAlarm: m_pPageDlg->OnBnClickedAlarm(); break;
    case kModuleCfg: m_pPageDlg->OnBnClickedConfig(); break;
    default: break;
  }
}

void CVistarelDlg::RegisterWithRelay() {
  // Hands the relay the window handle and this window as its callback host.
  RegisterRelayCallbacks(GetSafeHwnd(), static_cast<IRelayCallbackHost*>(this));
}

// ---- module switches ------------------------------------------------------

bool CVistarelDlg::BeginModuleSwitch(int module) {
  // Switching to the module already shown does nothing and returns false, and each Show*Module
  // caller then returns without showing anything.
  if (g_nCurModule == module) return false;
  // Only the tab underline strip is scheduled for repaint, not the whole window.
  const RECT strip = m_layout.TabUnderline();
  update(strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top);
  // g_nCurModule changes here, before the caller shows the new module's windows.
  g_nCurModule = module;
  HideModulesExcept(module);
  return true;
}

void CVistarelDlg::HideModulesExcept(int module) {
  // The live grid is always hidden outside live view. The other modules' windows stay up while
  // IsOnExtScreen reports them on an extension monitor.
  if (module != kModuleLive) Show(m_pVideoManagerDlg, false);
  if (module != kModuleRecord && !IsOnExtScreen(kModuleRecord)) Show(m_pSearchRecDlg, false);
  if (module != kModuleAlarm && !IsOnExtScreen(kModuleAlarm)) Show(m_pSearchAlarmDlg, false);
  // The configuration and map windows are hidden only while they are visible, so their hiding work
  // does not run for a window already hidden.
  if (module != kModuleCfg && !IsOnExtScreen(kModuleCfg) && m_pCfgManagerDlg != nullptr &&
      m_pCfgManagerDlg->isVisible()) {
    m_pCfgManagerDlg->hide();  // stops the device search and releases the remote configuration
  }
  if (module != kModuleWall && !IsOnExtScreen(kModuleWall)) Show(m_pTVWallManager, false);
  if (module != kModuleMap && !IsOnExtScreen(kModuleMap) && m_pMapManagerDlg != nullptr &&
      m_pMapManagerDlg->isVisible()) {
    // The map's video dialog is closed before its manager hides.
    if (m_pMapManagerDlg->m_pMapVideoDlg != nullptr) m_pMapManagerDlg->m_pMapVideoDlg->OnClose();
    m_pMapManagerDlg->hide();
  }
}

// Live view: the panel with both buttons below it.
void CVistarelDlg::PlaceLiveColumn() {
  Place(m_pDeviceListDlg, m_layout.DevicePanelLive());
  Place(m_btnPtz, MainLayout::ColumnButton(m_layout.PtzButtonTopClosed()));
  Place(m_btnAlarmList, MainLayout::ColumnButton(m_layout.AlarmButtonTopClosed()));
  Show(m_btnPtz, true);
  Show(m_btnAlarmList, true);
}

// Other modules: the panel fills the column; no buttons, PTZ panel or alarm list.
void CVistarelDlg::PlaceFullColumn() {
  Place(m_pDeviceListDlg, m_layout.DevicePanelFull());
  Show(m_btnPtz, false);
  Show(m_btnAlarmList, false);
  Show(m_pPTZDlg, false);
  Show(m_pAlarmListDlg, false);
  // The flags follow the hidden panels, so the next live view starts with both panels closed.
  m_bPtzShown = 0;
  m_bAlarmListShown = 0;
}

void CVistarelDlg::ShowVideoModule() {
  if (!BeginModuleSwitch(kModuleLive)) return;
  WriteLog(6, "CVistarelDlg: video manager dialog recover video windows.");
  Show(m_pVideoManagerDlg, true);
  m_pVideoToolbarDlg->ShowPlaybackButtons(0);
  m_pVideoToolbarDlg->ShowLiveButtons(0, 0);
  m_pVideoToolbarDlg->show();
  PlaceLiveColumn();
  Show(m_pAlarmListDlg, false);
  m_bAlarmListShown = 0;
  m_pDeviceListDlg->ShowOriginalGroup();
  m_pDeviceListDlg->show();
}

void CVistarelDlg::ShowRecordModule() {
  if (!BeginModuleSwitch(kModuleRecord)) return;
  Show(m_pSearchRecDlg, true);
  m_pVideoToolbarDlg->ShowLiveButtons(0, 0);
  m_pVideoToolbarDlg->ShowPlaybackButtons(1);
  m_pVideoToolbarDlg->show();
  PlaceFullColumn();
  m_pDeviceListDlg->ShowOriginalGroup();
  m_pDeviceListDlg->show();
}

void CVistarelDlg::ShowAlarmModule() {
  if (!BeginModuleSwitch(kModuleAlarm)) return;
  Show(m_pSearchAlarmDlg, true);
  m_pVideoToolbarDlg->hide();
  PlaceFullColumn();
  m_pDeviceListDlg->ShowOriginalGroup();
  m_pDeviceListDlg->show();
}

void CVistarelDlg::ShowConfigModule() {
  if (!BeginModuleSwitch(kModuleCfg)) return;
  m_pVideoToolbarDlg->hide();
  PlaceFullColumn();
  m_pDeviceListDlg->hide();
  m_pDeviceListDlg->RefreshDevTree();
  // A page index of zero or more opens that page directly. A negative index shows the manager on
  // the page it already has.
  const int page = CfgModulePageToOpen(g_nCfgPage, g_nLoginType);
  if (page >= 0) {
    ShowCfgPage(page);
  } else {
    m_pCfgManagerDlg->show();
    m_pCfgManagerDlg->ShowPage();
  }
}

void CVistarelDlg::ShowTVWallModule() {
  if (!BeginModuleSwitch(kModuleWall)) return;
  // The wall manager is placed on the page area every time the module opens.
  Place(m_pTVWallManager, m_layout.PageRect());
  Show(m_pTVWallManager, true);
  m_pVideoToolbarDlg->ShowLiveButtons(1, 0);
  m_pVideoToolbarDlg->ShowPlaybackButtons(0);
  m_pVideoToolbarDlg->show();
  PlaceFullColumn();
  // The decoders and cameras to drag onto the wall, also when the map list was
  // shown last.
  m_pDeviceListDlg->ShowDeviceTree();
  m_pDeviceListDlg->show();
}

void CVistarelDlg::ShowMapModule() {
  if (!BeginModuleSwitch(kModuleMap)) return;
  // Unlike the other modules, this one calls neither ShowOriginalGroup nor ShowDeviceTree, so the
  // device panel keeps whichever list it showed last.
  Show(m_pMapManagerDlg, true);
  m_pVideoToolbarDlg->ShowLiveButtons(0, 0);
  m_pVideoToolbarDlg->ShowPlaybackButtons(0);
  m_pVideoToolbarDlg->show();
  PlaceFullColumn();
  m_pDeviceListDlg->show();
}

// ---- left column ------------------------------------------------------------

void CVistarelDlg::OnBnClickedPtz() {
  // Without the PTZ right, a message is shown and nothing in the column moves.
  if (!g_nCurRights[kRightPTZ]) {
    ShowResMsg(LoadStringW(284).toStdWString(), 2);
    return;
  }
  // Opening and closing toggle on m_bPtzShown. Closing puts both buttons and the device panel back
  // in their live-view positions.
  if (m_bPtzShown) {
    Show(m_pPTZDlg, false);
    Place(m_btnPtz, MainLayout::ColumnButton(m_layout.PtzButtonTopClosed()));
    Place(m_btnAlarmList, MainLayout::ColumnButton(m_layout.AlarmButtonTopClosed()));
    Place(m_pDeviceListDlg, m_layout.DevicePanelLive());
    m_bPtzShown = 0;
    return;
  }
  // Opening shortens the device panel and closes the alarm list, so only one of the two panels is
  // ever open.
  Place(m_pDeviceListDlg, m_layout.DevicePanelShort());
  Show(m_pAlarmListDlg, false);
  m_bAlarmListShown = 0;
  Place(m_btnAlarmList, MainLayout::ColumnButton(m_layout.AlarmButtonTopClosed()));
  Show(m_pPTZDlg, true);
  Place(m_btnPtz, MainLayout::ColumnButton(m_layout.PtzButtonTopOpen()));
  m_bPtzShown = 1;
}

void CVistarelDlg::OnBnClickedAlarmList() {
  // Unlike the PTZ button, this one has no rights check.
  if (m_bAlarmListShown) {
    Show(m_pAlarmListDlg, false);
    Place(m_btnAlarmList, MainLayout::ColumnButton(m_layout.AlarmButtonTopClosed()));
    Place(m_btnPtz, MainLayout::ColumnButton(m_layout.PtzButtonTopClosed()));
    Place(m_pDeviceListDlg, m_layout.DevicePanelLive());
    m_bAlarmListShown = 0;
    return;
  }
  Place(m_pDeviceListDlg, m_layout.DevicePanelShort());
  Show(m_pPTZDlg, false);
  m_bPtzShown = 0;
  Place(m_btnPtz, MainLayout::ColumnButton(m_layout.PtzButtonTopOpen()));
  Show(m_pAlarmListDlg, true);
  Place(m_btnAlarmList, MainLayout::ColumnButton(m_layout.AlarmButtonTopOpen()));
  m_bAlarmListShown = 1;
}

// ---- painting -----------------------------------------------------------------

void CVistarelDlg::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // While minimised, only the window icon is drawn, 32 by 32 and centred. For example, in a 100 by
  // 60 window it goes at (34, 14).
  if (m_bMinimized) {
    const QIcon icon = windowIcon();
    const QSize size(32, 32);
    painter.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, icon.pixmap(size));
    return;
  }
  // The background image is drawn over the whole client area.
  m_pGdiManager->DrawImageFile(paths::ProgramFolder() + "Images\\Maindlgbk.png", RECT{0, 0, width(), height()},
                               &painter);
  // The display text is drawn right-aligned, ending at m_nCaptionRight and 10 pixels from the top.
  // It is drawn only while that edge is positive and there is text.
  if (m_nCaptionRight > 0 && !g_strDispInfo.empty()) {
    painter.setPen(QColor(0x00, 0x40, 0x80));  // COLORREF 0x804000
    const QRect caption(0, 10, m_nCaptionRight, fontMetrics().height());
    painter.drawText(caption, Qt::AlignRight | Qt::AlignVCenter, codepage::ToQString(g_strDispInfo));
  }
  // The base class paints last, over the background and the caption.
  CDialog::paintEvent(event);
}

void CVistarelDlg::changeEvent(QEvent* event) {
  // m_bMinimized follows every window state change, so paintEvent knows whether to draw only the
  // icon.
  if (event->type() == QEvent::WindowStateChange) m_bMinimized = isMinimized() ? 1 : 0;
  CDialog::changeEvent(event);
}
