#include "settings/hosts/dlg_remote_config.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <string>

#include "core/message_box/res_msg_dlg.h"
#include "core/program/startup_settings.h"
#include "core/text/fixed_text.h"
#include "harlen/link/harlen_api.h"
#include "platform/language/string_table.h"
#include "remoteconfig/remote_config.h"

namespace {

constexpr UINT kMsgOffline = 821;            // "The device offline,can't do the operation!"
constexpr UINT kMsgConfigFromWeb = 2220;     // "DVS device settings from the Web"
constexpr UINT kCaptionChooseDevice = 2221;  // "Please connect the device you want to configure"
constexpr int kDevTypeDvs = 0;
constexpr int kCaptionTop = 20;

QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

CDlgRemoteConfig::CDlgRemoteConfig(QWidget* parent) : CConfigPanel(IDD, parent) {}

CDlgRemoteConfig::~CDlgRemoteConfig() {
  // Harlen's window and the instance are children of this page: they are
  // closed through their owners before the widget takes its children along.
  HideRemoteConfig(TRUE);
}

BOOL CDlgRemoteConfig::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pMsgDlg = new CResMsgDlg(this);
  m_pMsgDlg->Create(CResMsgDlg::IDD, this);
  // The windows embedded here are drawn for a light background: they take
  // the plain palette, not the console's dark one with its light texts.
  QPalette palette = QApplication::style()->standardPalette();
  palette.setColor(QPalette::Window, ColorOf(kBackground));
  setPalette(palette);
  if (g_nLanguage != 0) HL_LoadLanguage(HL_LANGUAGE_ENGLISH);
  return TRUE;
}

const char* CDlgRemoteConfig::LanguageTag(int language) {
  switch (language) {
    case 0: return "zh-cn";
    case 1: return "en";
    case 2: return "zh-tw";
    case 3: return "rs";
    case 5: return "tr-TR";
    default: return "en";
  }
}

void CDlgRemoteConfig::ShowMsg(UINT stringId) {
  if (m_pMsgDlg != nullptr) m_pMsgDlg->ShowMsg(LoadStringW(stringId).toStdWString(), 2, 0);
}

RECT CDlgRemoteConfig::ScreenRect() const {
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  return RECT{origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
}

void CDlgRemoteConfig::CloseEmbedded() {
  if (m_hRemoteConfig != -1) {
    CFG_VEMO_ShowModelessDlg(m_hRemoteConfig, RECT{});
    CFG_VEMO_UnInit(m_hRemoteConfig);
    m_hRemoteConfig = -1;
    m_bInstanceShown = false;
  }
  if (m_bNvrShown) {
    HL_HideConfigByVemo();
    m_bNvrShown = 0;
  }
  update();
}

void CDlgRemoteConfig::ShowRemoteConfig(const DevInfo* dev) {
  if (dev == nullptr) return;
  if (dev->nOnline == 0) {
    ShowMsg(kMsgOffline);
    CloseEmbedded();
    return;
  }
  CloseEmbedded();
  if (dev->DevType == kDevTypeDvs || (dev->DevType == kDevTypeNvr && dev->bNvrFlag == 0)) {
    ShowMsg(kMsgConfigFromWeb);
    return;
  }
  // The library copies the texts; copies here keep the record untouched.
  std::string user = FixedText(dev->LoginName);
  std::string host = FixedText(dev->IPAddr);
  if (dev->DevType == kDevTypeNvr) {
    HL_ShowConfigByVemo(user.data(), host.data(), kNvrConfigPort, this);
    m_bNvrShown = 1;  // whatever it returned: a hide is harmless without a window
    update();
    return;
  }
  const std::string password = FixedText(dev->LoginPsw);
  m_hRemoteConfig =
      CFG_VEMO_Init(host.c_str(), dev->PtzPort, user.c_str(), password.c_str(), LanguageTag(g_nLanguage), this);
  if (m_hRemoteConfig == -1) return;
  CFG_VEMO_ShowModelessDlg(m_hRemoteConfig, ScreenRect());
  m_bInstanceShown = true;
  update();
}

void CDlgRemoteConfig::HideRemoteConfig(BOOL bRelease) {
  if (m_hRemoteConfig == -1 && !m_bNvrShown) return;
  if (m_bNvrShown) {
    HL_HideConfigByVemo();
    m_bNvrShown = 0;
  }
  if (m_hRemoteConfig != -1) {
    if (bRelease) {
      CFG_VEMO_UnInit(m_hRemoteConfig);
      m_hRemoteConfig = -1;
    } else {
      CFG_VEMO_ShowModelessDlg(m_hRemoteConfig, RECT{});
    }
    m_bInstanceShown = false;
  }
  update();
}

void CDlgRemoteConfig::paintEvent(QPaintEvent* event) {
  CConfigPanel::paintEvent(event);
  QPainter painter(this);
  painter.fillRect(rect(), ColorOf(kBackground));
  // An embedded window stands for the caption (Harlen's is smaller than the page).
  if (m_bNvrShown || m_bInstanceShown) return;
  const QString caption = LoadStringW(kCaptionChooseDevice);
  const QRect line(0, kCaptionTop, width(), fontMetrics().height());
  painter.setPen(Qt::black);
  painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, caption);
}

void CDlgRemoteConfig::resizeEvent(QResizeEvent* event) {
  CConfigPanel::resizeEvent(event);
  // A shown instance keeps covering the page.
  if (m_hRemoteConfig != -1 && m_bInstanceShown) CFG_VEMO_ShowModelessDlg(m_hRemoteConfig, ScreenRect());
}
