/*
 * Runs the navigation bar. It creates image buttons for every tab and separator from the shared
 * strip layout, applies that layout again whenever the chosen tab or the size changes, and turns
 * tab clicks into module switches through CPageHost. Right clicks are caught by an event filter
 * and open a three-item monitor menu whose items are filled in just before it shows. The tab it
 * opened for is kept in m_hMenuTab, so the menu and the host act on the same tab.
 */
#include "shell/navigation/page_dlg.h"

#include <QMenu>
#include <QMouseEvent>

#include "core/logs/client_log.h"
#include "core/stores/user_info.h"
#include "platform/files/paths.h"
#include "platform/language/string_table.h"
#include "shell/device_tree/device_list_dlg.h"
#include "shell/main_window/module_rights.h"
#include "shell/main_window/view_state.h"
#include "ui/controls/draw_text.h"
#include "ui/controls/image_file_button.h"
#include "ui/pictures/picture_resource.h"

namespace {

constexpr int kMapListButton = 1255;
constexpr UINT kMenuTexts[3] = {948, 949, 957};
constexpr int kFirstTab = 1;

}  // namespace

CPageDlg::CPageDlg(CPageHost* host, QWidget* parent) : CDialog(IDD, parent), m_pHost(host) {}

BOOL CPageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (size_t i = 0; i < m_strPictures.size(); ++i)
    m_strPictures[i] = paths::ProgramFolder() + "Images\\tab" + std::to_string(i + 1) + ".png";

  // The first tab's layout only supplies the ids to replace; the real chosen tab is applied
  // afterwards. A separator with opensTab passes that tab's control id to OnTabClicked, and only
  // tabs get a caption and the right-click filter.
  for (const StripPiece& piece : TabStripLayout(kFirstTab)) {
    auto* button = ReplaceDlgItem(piece.id, new CImageFileButton(this));
    m_buttons[piece.id] = button;
    if (piece.opensTab != 0) OnClicked(piece.id, [this, tab = piece.opensTab] { OnTabClicked(tab); });
    if (!piece.isTab) continue;
    const NavTab* tab = FindNavTab(piece.id);
    button->SetCaptionW(LoadStringW(tab->caption).toStdWString());
    button->installEventFilter(this);
    OnClicked(piece.id, [this, id = piece.id] { OnTabClicked(id); });
  }
  ApplyStrip(m_nChosenTab);
  FitCaptionFont();
  m_buttons[1017]->show();
  m_buttons[1286]->show();

  m_pMonitorMenu = new QMenu(this);
  for (int k = 0; k < 3; ++k) {
    QAction* action = m_pMonitorMenu->addAction(QString());
    action->setCheckable(true);
    action->setData(ID_MOVE_TO_SCREEN1 + k);
    QObject::connect(action, &QAction::triggered, this, [this, k] { m_pHost->MoveModuleToScreen(k + 1); });
  }
  QObject::connect(m_pMonitorMenu, &QMenu::aboutToShow, this, [this] { OnInitMenuPopup(); });

  m_bInited = 1;
  return TRUE;
}

void CPageDlg::ApplyStrip(int chosenTab) {
  for (const StripPiece& piece : TabStripLayout(chosenTab)) {
    auto found = m_buttons.find(piece.id);
    if (found == m_buttons.end()) continue;
    CImageFileButton* button = found->second;
    button->setGeometry(piece.x, 0, piece.width, piece.height);
    // The picture name's fourth character is its digit, so "tab7.png" selects m_strPictures[6];
    // this holds only for the single-digit names tab1 to tab9.
    const int number = piece.picture[3] - '0';  // "tabN.png"
    button->SetImageFile(m_strPictures[static_cast<size_t>(number - 1)]);
    if (piece.isTab) button->SetTextColor(piece.captionColour);
    button->SetIconFile(piece.icon.empty() ? std::string() : PictureResourcePath(piece.icon, "PNG"));
  }
}

// The tabs share one caption font: 11 points, or the largest size below it at
// which every caption keeps clear of its tab's edges (a long English caption
// would touch the next tab's icon), so that no tab reads smaller than another.
void CPageDlg::FitCaptionFont() {
  constexpr qreal kSmallestPoints = 8;
  QFont font = SongTiFont(110);
  // Shrinks in half-point steps (11, 10.5, 10 ...), setting the font on every captioned button
  // before measuring it. It stops at 8 points even if a caption still overflows.
  for (;;) {
    bool all = true;
    for (const auto& [id, button] : m_buttons) {
      if (button->GetCaptionW().empty()) continue;
      button->SetCaptionFont(font);
      all = all && button->ContentWidth() <= button->width();
    }
    if (all || font.pointSizeF() <= kSmallestPoints) return;
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
}

void CPageDlg::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  if (m_bInited) ApplyStrip(m_nChosenTab);
}

void CPageDlg::OnBnClickedVideo() { OnTabClicked(1012); }
void CPageDlg::OnBnClickedRecord() { OnTabClicked(1013); }
void CPageDlg::OnBnClickedAlarm() { OnTabClicked(1014); }
void CPageDlg::OnBnClickedConfig() { OnTabClicked(1015); }
void CPageDlg::OnBnClickedTVWall() { OnTabClicked(1016); }
void CPageDlg::OnBnClickedMap() { OnTabClicked(1017); }

void CPageDlg::SwitchModule(int module) {
  switch (module) {
    case kModuleLive: m_pHost->ShowVideoModule(); break;
    case kModuleRecord: m_pHost->ShowRecordModule(); break;
    case kModuleAlarm: m_pHost->ShowAlarmModule(); break;
    case kModuleCfg: m_pHost->ShowConfigModule(); break;
    case kModuleWall: m_pHost->ShowTVWallModule(); break;
    case kModuleMap: m_pHost->ShowMapModule(); break;
    default: break;
  }
}

void CPageDlg::OnTabClicked(int tabId) {
  const NavTab* tab = FindNavTab(tabId);
  if (tab == nullptr) return;
  if (!HasTabRight(*tab, g_nCurRights)) {
    m_pHost->ShowResMsg(LoadStringW(tab->refusal).toStdWString(), 2);
    return;
  }
  // A module moved to an extension monitor stays there: the click neither switches the module nor
  // changes the chosen tab. The live module is never looked up.
  if (tab->module != kModuleLive && m_pHost->GetModuleMonitor(tab->module) != 0) return;  // on an extension monitor
  // Before OnInitDialog finishes, the chosen number is recorded but the module is not switched.
  if (m_bInited) SwitchModule(tab->module);
  m_nChosenTab = tab->number;
  ApplyStrip(m_nChosenTab);
  if (CDeviceListDlg* panel = m_pHost->GetDeviceListDlg()) {
    // Read after the switch: the map list button is enabled only while the map is the current
    // module.
    if (QWidget* mapList = panel->GetDlgItem(kMapListButton)) mapList->setEnabled(g_nCurModule == kModuleMap);
  }
  m_pHost->RedrawCaptionBackground();
}

bool CPageDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    for (const auto& [id, button] : m_buttons) {
      if (button != watched) continue;
      OnTabRButtonDown(id, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      // The press is consumed, so the button does not also react to the right button.
      return true;
    }
  }
  return CDialog::eventFilter(watched, event);
}

void CPageDlg::OnTabRButtonDown(int tabId, QPoint globalPos) {
  // The menu needs at least one extension monitor and the multi-screen option. The current
  // module's tab and a tab without its right get no menu either.
  if (m_pHost->GetExtScreenCount() < 1 || !m_pHost->IsMultiScreen()) return;
  const NavTab* tab = FindNavTab(tabId);
  if (tab == nullptr || tab->menuLog == nullptr) return;  // the video view tab has no menu
  if (tab->module == g_nCurModule || !HasTabRight(*tab, g_nCurRights)) return;
  // Remembered so that OnInitMenuPopup and the host's MoveModuleToScreen act on this tab's module.
  m_hMenuTab = m_buttons[tabId];
  m_pMonitorMenu->popup(globalPos);
}

void CPageDlg::OnInitMenuPopup() {
  const NavTab* tab = nullptr;
  for (const auto& [id, button] : m_buttons)
    if (button == m_hMenuTab) tab = FindNavTab(id);
  if (tab == nullptr || tab->menuLog == nullptr) return;
  const int monitor = m_pHost->GetModuleMonitor(tab->module);
  const int monitors = m_pHost->GetExtScreenCount();
  const QList<QAction*> actions = m_pMonitorMenu->actions();
  // Texts are loaded each time the menu shows. With two extension monitors, items 1 and 2 are
  // visible and the one matching the module's monitor is checked; none is checked while the module
  // is in the main window (0).
  for (int k = 0; k < actions.size(); ++k) {
    actions[k]->setText(LoadStringW(kMenuTexts[k]));
    actions[k]->setChecked(monitor == k + 1);
    actions[k]->setVisible(k < monitors);  // only the extension monitors there are
  }
  WriteLog(6, tab->menuLog, monitor);
}
