// The e-map page of the main window: made once with the page rectangle (the
// table of the main window's child windows builds, places and hides it). Its
// map window reaches the map-list trees of the main window's device list
// panel and of the page's own panel (made here, host code 5), and asks the
// main window's talk and sound states for its video pop-up.
#include "alarm_map_wall/emap/map_dlg.h"
#include "alarm_map_wall/emap/map_manager_dlg.h"
#include "alarm_map_wall/emap/map_video_dlg.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/device_tree/device_list_rules.h"
#include "shell/main_window/vistarel_dlg.h"

namespace {

// The hooks of a panel's map-list tree; a panel that shows its devices keeps them.
MapListPanel MapListOf(std::function<CDeviceListDlg*()> panelOf) {
  auto inMapList = [panelOf] {
    CDeviceListDlg* panel = panelOf();
    return panel != nullptr && panel->GetGroupMode() == CDeviceListDlg::kModeMapList ? panel : nullptr;
  };
  MapListPanel hooks;
  hooks.RefreshMapList = [inMapList] {
    if (CDeviceListDlg* panel = inMapList()) panel->RefreshMapList();
  };
  hooks.AddMapItem = [inMapList](const std::string& map, const std::string& parent) {
    if (CDeviceListDlg* panel = inMapList()) panel->AddMapItem(map, parent);
  };
  hooks.SelectMapItem = [inMapList](const std::string& map) {
    if (CDeviceListDlg* panel = inMapList()) panel->SelectMapItem(map);
  };
  return hooks;
}

}  // namespace

CMapManagerDlg* CVistarelDlg::MakeMapPage(const RECT& page) {
  m_pMapManagerDlg = new CMapManagerDlg(page.left, page.top, page.right, page.bottom, this);
  m_pMapManagerDlg->SetToolbarHost(this);
  m_pMapManagerDlg->SetMainPanel(MapListOf([this] { return m_pDeviceListDlg; }));
  m_pMapManagerDlg->SetVideoHost(MakeAlarmHost());
  m_pMapManagerDlg->SetDeviceListMaker([this](QWidget* parent) {
    auto* panel = new CDeviceListDlg(this, parent);
    panel->Create(CDeviceListDlg::IDD, parent);
    panel->SetHostCode(kHostMap);
    MapPagePanel made;
    made.panel = panel;
    made.widget = panel;
    made.ShowMapList = [panel] { panel->ShowMapList(); };
    made.mapList = MapListOf([panel] { return panel; });
    return made;
  });
  return m_pMapManagerDlg;
}

CVideoWnd* CVistarelDlg::MapVideoPane() const {
  if (m_pMapManagerDlg == nullptr || m_pMapManagerDlg->m_pMapVideoDlg == nullptr) return nullptr;
  return m_pMapManagerDlg->m_pMapVideoDlg->Pane();
}

void CVistarelDlg::CloseMapVideo() {
  if (m_pMapManagerDlg != nullptr && m_pMapManagerDlg->m_pMapVideoDlg != nullptr)
    m_pMapManagerDlg->m_pMapVideoDlg->OnClose();
}
