/*
 * Builds the system settings window as a tab control over eight pages. MakePage makes each page
 * once as a hidden child, and the pages are added as tabs in the order of the tab enum. The host
 * pointer is copied into the four pages that take one when CreatePages runs, so SetHost has to be
 * called first. Selecting the storage or broadcast tab refreshes that page, and Escape and Enter
 * are routed so that only cancel hides the window.
 */
#include "settings/local/sys_setting_dlg.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/stores/user_settings.h"
#include "live/audio/broadcast_dlg.h"
#include "live/keyboard/kb_config_dlg.h"
#include "live/patrol/config_patrol_dlg.h"
#include "platform/language/string_table.h"
#include "relay/forward/forward_dlg.h"
#include "settings/local/set_switch_stream_dlg.h"
#include "settings/local/setting_alarm_audio.h"
#include "settings/local/setting_ptz_protocol.h"
#include "settings/local/setting_save_path.h"

namespace {

// Makes a page once, as a hidden child of the tab control.
template <class Page, class Make>
void MakePage(Page*& page, QWidget* parent, Make make) {
  // A second call leaves an existing page untouched, so CreatePages can run more than once.
  if (page != nullptr) return;
  page = make();
  page->Create(Page::IDD, parent);
  page->hide();
}

// Tab texts by index (string ids).
constexpr UINT kTabTexts[] = {1052, 1053, 1054, 1055, 1056, 294, 1069, 1059};

}  // namespace

CSysSettingDlg::CSysSettingDlg(std::function<CPTZKeyboardCtrl*()> keyboard, QWidget* parent)
    : CDialog(IDD, parent), m_keyboard(std::move(keyboard)) {}

CSysSettingDlg::~CSysSettingDlg() = default;

BOOL CSysSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pTab = new QTabWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pTab);
  CreatePages();
  // In the order kTabStorage to kTabBroadcast, so each tab index equals its enum value; the
  // forwarding tab, when added, comes last and shifts none of them.
  QWidget* const pages[] = {m_pSavePathPage,     m_pPatrolPage,     m_pPtzPage,      m_pKbPage,
                            m_pSwitchStreamPage, m_pAlarmAudioPage, m_pBroadcastPage};
  for (int i = 0; i < kTabForward; ++i) m_pTab->addTab(pages[i], LoadStringW(kTabTexts[i]));
  if (g_nLoginType == 0) m_pTab->addTab(m_pForwardPage, LoadStringW(kTabTexts[kTabForward]));
  m_pTab->setCurrentIndex(kTabStorage);
  QObject::connect(m_pTab, &QTabWidget::currentChanged, this, [this](int index) { OnTcnSelchangeTab(index); });
  setWindowTitle(LoadStringW(kCaptionText));
  // Before a page or a control of a page takes the key for itself.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // WidgetWithChildrenShortcut limits the shortcut to this window and its descendants, so Escape
  // pressed in another window is not taken.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(escape, &QShortcut::activated, this, [this] { OnCancel(); });
  return TRUE;
}

void CSysSettingDlg::CreatePages() {
  // Falls back to the window itself when called before OnInitDialog has made the tab control.
  QWidget* parent = m_pTab != nullptr ? static_cast<QWidget*>(m_pTab) : this;
  MakePage(m_pSavePathPage, parent, [&] {
    auto* page = new CSettingSavePath(parent);
    page->SetHost(m_pHost);
    return page;
  });
  MakePage(m_pPatrolPage, parent, [&] { return new CConfigPatrol(parent); });
  MakePage(m_pPtzPage, parent, [&] {
    auto* page = new CSettingPtzProtocol(parent);
    page->SetHost(m_pHost);
    return page;
  });
  // The keyboard page receives the callback itself rather than its current result.
  MakePage(m_pKbPage, parent, [&] { return new CKbConfig(m_keyboard, parent); });
  MakePage(m_pSwitchStreamPage, parent, [&] {
    auto* page = new CSetSwitchStreamDlg(parent);
    page->SetHost(m_pHost);
    return page;
  });
  MakePage(m_pForwardPage, parent, [&] { return new CForwardDlg(parent); });
  MakePage(m_pBroadcastPage, parent, [&] { return new CDlgBroadcast(parent); });
  MakePage(m_pAlarmAudioPage, parent, [&] {
    auto* page = new CSettingAlarmAudio(parent);
    page->SetHost(m_pHost);
    return page;
  });
}

void CSysSettingDlg::OnTcnSelchangeTab(int index) {
  // Redisplaying the saved path discards any unsaved text left in the storage edit.
  if (index == kTabStorage && m_pSavePathPage != nullptr) m_pSavePathPage->ShowSavedPath();
  if (index == kTabBroadcast && m_pBroadcastPage != nullptr) m_pBroadcastPage->InitBroadcastDevTree();
}

void CSysSettingDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    // Accepted and dropped here, so CDialog's own key handling never sees Enter.
    case Qt::Key_Enter: event->accept(); return;
    case Qt::Key_Escape: OnCancel(); return;
    default: CDialog::keyPressEvent(event);
  }
}

void CSysSettingDlg::RebuildBroadcastTrees() {
  if (m_pBroadcastPage == nullptr) return;
  m_pBroadcastPage->InitSourceDevTree();
  m_pBroadcastPage->InitBroadcastDevTree();
}
