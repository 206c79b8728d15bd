/*
 * Builds the configuration manager: a tool bar across the top, a 220-pixel left column that holds
 * either the device list panel or the user list, and a page area to its right that shows one
 * settings page at a time. OnInitDialog creates all children; ShowPage lays them out and runs
 * again on every resize and whenever a new device list panel is set. ShowCfgPage picks what is
 * visible by page code and stores that code in g_nCfgPage. The record page adds a default-scheme
 * toggle button and a "Detail" button that shows the record page below them. Hide and show events
 * that are not spontaneous stop the device search and hide or restore the remote configuration.
 */
#include "shell/config_manager/cfg_manager_dlg.h"

#include <QHideEvent>
#include <QShowEvent>

#include "core/stores/app_data.h"
#include "core/stores/rec_scheme.h"
#include "platform/language/string_table.h"
#include "settings/config_host.h"
#include "settings/devices/setting_dev_info_dlg.h"
#include "settings/hosts/dlg_remote_config.h"
#include "settings/hosts/setting_long_dlg.h"
#include "settings/maintenance/setting_maint_dlg.h"
#include "settings/record/default_rec_scheme.h"
#include "settings/record/setting_record_dlg.h"
#include "settings/users/setting_user_info_dlg.h"
#include "shell/config_manager/config_tool_dlg.h"
#include "shell/config_manager/user_list_dlg.h"
#include "shell/main_window/view_state.h"
#include "ui/controls/image_button.h"

namespace {

constexpr int kToolHeight = 40;
constexpr int kColumnWidth = 220;
constexpr int kPageLeft = 225;
constexpr int kButtonWidth = 77;
constexpr int kButtonHeight = 28;

// The page codes ShowCfgPage accepts; any code outside 0 to 5 is ignored.
enum CfgPage { kPageDevices = 0, kPageUsers = 1, kPageRecord = 2, kPageRemote = 3, kPageMaint = 4, kPageWeb = 5 };

// Place and Show skip null, so pages not yet created and an empty device list slot pass through
// them.
void Place(QWidget* widget, const RECT& rect) {
  if (widget) widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

void Show(QWidget* widget, bool show) {
  if (widget) widget->setVisible(show);
}

// The caption drawn over the button's picture, also its window text.
void SetCaption(CImageButton* button, UINT stringId) {
  if (button == nullptr) return;
  const QString caption = LoadStringW(stringId);
  button->SetCaptionW(caption.toStdWString());
  button->setText(caption);
}

// Used for pages that take no host: the page is constructed, then created from its class's IDD.
template <class Page>
Page* CreatePage(QWidget* parent) {
  auto* page = new Page(parent);
  page->Create(Page::IDD, parent);
  return page;
}

}  // namespace

CCfgManagerDlg::CCfgManagerDlg(const RECT& rect, CConfigHost* host, QWidget* parent)
    : CConfigPanel(IDD, parent, "Images\\Pagebk.jpg"), m_rcCreate(rect), m_pHost(host) {}

CCfgManagerDlg::~CCfgManagerDlg() = default;  // the children go with the widget

CImageButton* CCfgManagerDlg::GetDefaultRecButton() const {
  return dynamic_cast<CImageButton*>(GetDlgItem(IDC_DEFAULT_REC));
}

CImageButton* CCfgManagerDlg::GetDetailButton() const { return dynamic_cast<CImageButton*>(GetDlgItem(IDC_DETAIL)); }

BOOL CCfgManagerDlg::OnInitDialog() {
  // m_bInited stays false until the end, so ShowPage and ShowCfgPage do nothing while the children
  // are still being created.
  CDialog::OnInitDialog();
  m_pToolDlg = new CConfigToolDlg(this);
  m_pToolDlg->SetHost(m_pHost);
  m_pToolDlg->Create(CConfigToolDlg::IDD, this);
  m_pToolDlg->show();
  m_pToolDlg->SelectButton(CConfigToolDlg::IDC_DEV_CONFIG);

  // Slot of the device list panel (CDeviceListDlg, template 135): a placeholder
  // until SetDeviceListPanel puts the panel here.
  m_devList.widget = new QWidget(this);
  m_devList.widget->hide();

  m_pUserListDlg = new CUserListDlg(this);
  m_pUserListDlg->SetHost(m_pHost);
  m_pUserListDlg->Create(CUserListDlg::IDD, this);
  m_pUserInfoDlg = new CSettingUserInfoDlg(this);
  m_pUserInfoDlg->SetHost(m_pHost);
  m_pUserInfoDlg->Create(CSettingUserInfoDlg::IDD, this);
  m_pDevInfoDlg = CreatePage<CSettingDevInfoDlg>(this);
  m_pRecordDlg = new CSettingRecordDlg(this);
  m_pRecordDlg->SetHost(m_pHost);
  m_pRecordDlg->Create(CSettingRecordDlg::IDD, this);
  // A device added on the device page joins the default record scheme.
  m_pDevInfoDlg->SetRecordPage(m_pRecordDlg);
  m_pLongDlg = CreatePage<CSettingLongDlg>(this);
  m_pRemoteConfigDlg = CreatePage<CDlgRemoteConfig>(this);
  m_pMaintDlg = CreatePage<CSettingMaintDlg>(this);

  // Both controls become image buttons on the same picture and stay hidden until the record page
  // is chosen.
  for (int id : {IDC_DEFAULT_REC, IDC_DETAIL}) {
    CImageButton* button = ReplaceDlgItem(id, new CImageButton());
    button->SetImageResource(190, "PNG");
    button->hide();
  }
  {
    CsLock lock(&g_csAppData);
    const RecSchemeInfo* scheme = FindRecScheme(g_lstRecSchemeInfo, DefaultSchemeName());
    // The toggle reads as on only when the default scheme exists and its OnOff is nonzero.
    SetRecordButtonCaption(scheme != nullptr && scheme->OnOff != 0);
  }
  SetCaption(GetDetailButton(), 254);
  OnClicked(IDC_DEFAULT_REC, [this] { OnBnClickedDefaultRec(); });
  OnClicked(IDC_DETAIL, [this] { OnBnClickedDetail(); });

  m_bInited = 1;
  // ShowPage is called directly after the move, so the first layout does not depend on a resize
  // event.
  MoveWindow(m_rcCreate);
  ShowPage();
  return TRUE;
}

void CCfgManagerDlg::SetDeviceListPanel(CfgDeviceListPanel panel) {
  // The new panel keeps the visibility of the widget it replaces; a panel with a null widget
  // leaves the slot empty, which Place and Show skip.
  const bool shown = m_devList.widget != nullptr && !m_devList.widget->isHidden();
  delete m_devList.widget;
  m_devList = std::move(panel);
  if (m_devList.widget != nullptr) {
    m_devList.widget->setParent(this);
    m_devList.widget->setVisible(shown);
  }
  ShowPage();
}

RECT CCfgManagerDlg::RecordPageRect() const {
  // Starts kToolHeight (40) below the page top, leaving room for the two 28-pixel buttons above
  // it.
  return RECT{m_rcPage.left, m_rcPage.top + kToolHeight, m_rcPage.right, m_rcPage.bottom};
}

void CCfgManagerDlg::ShowPage() {
  if (!m_bInited) return;
  // For example, at 1024 x 768 the tool bar is 0,0 to 1024,40, the column runs from x 0 to 220,
  // the page from 225 to 1024, the two buttons span x 225 to 302 and 302 to 379 at y 40 to 68, and
  // the record page starts at y 80.
  const LONG w = width(), h = height();
  Place(m_pToolDlg, RECT{0, 0, w, kToolHeight});
  const RECT column{0, kToolHeight, kColumnWidth, h};
  Place(m_devList.widget, column);
  Place(m_pUserListDlg, column);
  m_rcPage = RECT{kPageLeft, kToolHeight, w, h};
  Place(GetDlgItem(IDC_DEFAULT_REC),
        RECT{m_rcPage.left, m_rcPage.top, m_rcPage.left + kButtonWidth, m_rcPage.top + kButtonHeight});
  Place(GetDlgItem(IDC_DETAIL), RECT{m_rcPage.left + kButtonWidth, m_rcPage.top, m_rcPage.left + 2 * kButtonWidth,
                                     m_rcPage.top + kButtonHeight});
  Place(m_pRecordDlg, RecordPageRect());
  for (QWidget* page :
       std::initializer_list<QWidget*>{m_pDevInfoDlg, m_pUserInfoDlg, m_pLongDlg, m_pMaintDlg, m_pRemoteConfigDlg})
    Place(page, m_rcPage);
}

void CCfgManagerDlg::HideDevicePage() {
  if (m_pDevInfoDlg == nullptr) return;
  m_pDevInfoDlg->OnStopSearch();
  m_pDevInfoDlg->hide();
}

void CCfgManagerDlg::HideRemoteConfigPage() {
  if (m_pRemoteConfigDlg == nullptr) return;
  m_pRemoteConfigDlg->HideRemoteConfig(0);
  m_pRemoteConfigDlg->hide();
}

void CCfgManagerDlg::ShowCfgPage(int code) {
  // Before initialisation, or with a bad code, nothing changes, not even g_nCfgPage.
  if (!m_bInited || code < kPageDevices || code > kPageWeb) return;
  g_nCfgPage = code;
  if (code == kPageDevices) ShowPage();
  const bool record = code == kPageRecord;
  // Hide what the other pages show.
  if (code != kPageDevices) HideDevicePage();
  if (code != kPageRemote) HideRemoteConfigPage();
  Show(m_pUserListDlg, code == kPageUsers);
  Show(m_pUserInfoDlg, code == kPageUsers);
  Show(m_pMaintDlg, code == kPageMaint);
  Show(m_pLongDlg, code == kPageWeb);
  // Hidden on every switch, including a switch to the record page itself.
  Show(m_pRecordDlg, false);  // shown by "Detail"
  Show(GetDlgItem(IDC_DEFAULT_REC), record);
  Show(GetDlgItem(IDC_DETAIL), record);
  // The device list takes the column on every page but the users page, where the user list takes
  // it instead.
  Show(m_devList.widget, code != kPageUsers);

  if (m_pToolDlg != nullptr) m_pToolDlg->SelectButton(CConfigToolDlg::ButtonOfPage(code));
  switch (code) {
    case kPageDevices:
      if (m_devList.ShowOriginalGroup) m_devList.ShowOriginalGroup();
      Show(m_pDevInfoDlg, true);
      break;
    case kPageRecord:
      // The default scheme is created before the scheme tree and the device tree are shown.
      m_pRecordDlg->CreateDefaultScheme();
      if (m_devList.ShowRecSchemeTree) m_devList.ShowRecSchemeTree();
      m_pRecordDlg->InitDevTree();
      break;
    case kPageRemote:
      if (m_devList.RefreshDevTree) m_devList.RefreshDevTree();
      Show(m_pRemoteConfigDlg, true);
      break;
    case kPageMaint:
    case kPageWeb:
      if (m_devList.RefreshDevTree) m_devList.RefreshDevTree();
      break;
    default: break;
  }
}

void CCfgManagerDlg::SetRecordButtonCaption(int on) { SetCaption(GetDefaultRecButton(), on ? 253 : 252); }

// Stays 1 only if the switch result says so; the host is told after the lock is released.
void CCfgManagerDlg::OnBnClickedDefaultRec() {
  int allRecording = 1;
  {
    CsLock lock(&g_csAppData);
    const DefaultRecSwitch result = SwitchDefaultScheme(g_lstRecSchemeInfo, DefaultSchemeName());
    if (result.scheme != nullptr) {
      m_pRecordDlg->ShowSchemeInfo(result.scheme);
      SetRecordButtonCaption(result.scheme->OnOff);
    }
    allRecording = result.allRecording;
  }
  if (m_pHost) m_pHost->SetAllRecording(allRecording);
}

void CCfgManagerDlg::OnBnClickedDetail() {
  // Laid out again with the same rectangle ShowPage uses before it is shown.
  Place(m_pRecordDlg, RecordPageRect());
  m_pRecordDlg->show();
}

void CCfgManagerDlg::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  ShowPage();
}

void CCfgManagerDlg::showEvent(QShowEvent* event) {
  // A spontaneous show, such as restoring a minimised window, does not bring the remote page back;
  // only a show made by the program does.
  CDialog::showEvent(event);
  // The remote configuration page went with the manager when it was hidden.
  if (m_bInited && !event->spontaneous() && g_nCfgPage == kPageRemote) Show(m_pRemoteConfigDlg, true);
}

void CCfgManagerDlg::hideEvent(QHideEvent* event) {
  // A manager hidden by a module switch stops the LAN search of its device page
  // and lets go of the remote configuration; a minimised main window keeps them.
  if (!event->spontaneous()) {
    if (m_pDevInfoDlg != nullptr) m_pDevInfoDlg->OnStopSearch();
    HideRemoteConfigPage();
  }
  CDialog::hideEvent(event);
}
