#include "settings/hosts/setting_long_dlg.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "core/logs/client_log.h"
#include "core/message_box/res_msg_dlg.h"
#include "core/program/startup_settings.h"
#include "core/stores/app_data.h"
#include "core/stores/dev_info_store.h"
#include "gimbro/gimbro.h"
#include "live/live_messages.h"
#include "live/streams/gimbro_events.h"
#include "platform/desktop/web_engine.h"
#include "platform/files/paths.h"
#include "platform/input_lock/gated_web_page.h"
#include "platform/language/string_table.h"
#include "platform/text/codepage.h"
#include "settings/hosts/web_config_bridge.h"
#include "settings/hosts/web_page_messages.h"

namespace {

constexpr UINT kMsgDvsFromIpcWebsite = 2222;  // "DVS device configured by the IPC website"
constexpr int kDevTypeDvs = 0;
constexpr int kEnglish = 1;
constexpr char kBridgeObject[] = "vemoHost";

QString WebFolder() { return QString::fromStdString(paths::ProgramFolder()) + QStringLiteral("Resources/web/"); }

// The browser page of the configuration pages: it stays inside the program's
// own pages (a link or a script that leads elsewhere goes nowhere, so a page
// sends nothing to the network by itself), and what the pages' scripts write
// to their console is not kept: the stream details a page is given hold a
// device's password. A script's alert waits for the unlock of a locked console.
class ConfigWebPage : public CGatedWebPage<QWebEnginePage> {
 public:
  using CGatedWebPage::CGatedWebPage;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return url.isLocalFile() && url.toLocalFile().startsWith(WebFolder());
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString&, int line,
                                const QString& source) override {
    if (level == ErrorMessageLevel) {
      WriteLog(3, "CSettingLongDlg: script error in %s, line %d.", source.toUtf8().constData(), line);
    }
  }
};

// The host's half of the bridge, put into every page before its scripts run:
// Qt's WebChannel client, then the click handlers of vemo_bridge.js.
QString HostScript() {
  QString script;
  QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (channel.open(QIODevice::ReadOnly)) script += QString::fromUtf8(channel.readAll());
  QFile bridge(WebFolder() + QStringLiteral("vemo_bridge.js"));
  if (bridge.open(QIODevice::ReadOnly)) {
    script += QLatin1Char('\n') + QString::fromUtf8(bridge.readAll());
  } else {
    WriteLog(3, "CSettingLongDlg: the page bridge script is missing.");
  }
  return script;
}

std::string Gbk(const QString& text) { return codepage::FromQString(text); }

}  // namespace

CSettingLongDlg::CSettingLongDlg(QWidget* parent) : CConfigPanel(IDD, parent) {}

CSettingLongDlg::~CSettingLongDlg() {
  // The page and its channel go before the bridge object they call.
  delete m_pView;
  m_pView = nullptr;
}

QString CSettingLongDlg::StartPage() { return WebFolder() + QStringLiteral("config.html"); }

BOOL CSettingLongDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pMsgDlg = new CResMsgDlg(this);
  m_pMsgDlg->Create(CResMsgDlg::IDD, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  return TRUE;
}

void CSettingLongDlg::showEvent(QShowEvent* event) {
  CConfigPanel::showEvent(event);
  CreateBrowser();
}

// The browser engine starts with the page's first showing: a console whose
// web configuration page is never opened never starts it (its processes and
// threads stay with the program once started).
void CSettingLongDlg::CreateBrowser() {
  if (m_pView != nullptr || layout() == nullptr) return;
  CheckWebEngineMarked();
  WriteLog(6, "CSettingLongDlg::CreateBrowser(): the web configuration pages start.");
  m_pView = new QWebEngineView(this);
  auto* page = new ConfigWebPage(m_pView);
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  page->setBackgroundColor(QColor(0xE6, 0xE5, 0xE3));
  m_pView->setPage(page);
  auto* bridge = new CWebConfigBridge(this);
  bridge->setParent(this);
  m_pChannel = new QWebChannel(m_pView);
  m_pChannel->registerObject(QString::fromLatin1(kBridgeObject), bridge);
  page->setWebChannel(m_pChannel);
  QWebEngineScript script;
  script.setName(QStringLiteral("vemo_bridge"));
  script.setSourceCode(HostScript());
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  page->scripts().insert(script);
  // A device chosen before the page was there is shown once it is.
  QObject::connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    if (ok && m_lShownGimbroId != 0) CallPageFunction("ChangeCmdObj", {QString::number(m_lShownGimbroId)});
  });

  layout()->addWidget(m_pView);
  m_pView->load(QUrl::fromLocalFile(StartPage()));
}

void CSettingLongDlg::CallPageFunction(const char* name, const QStringList& arguments) {
  if (m_pView == nullptr) return;
  // The arguments go in as JSON string literals: a text is never read as script.
  const QString args =
      QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
  m_pView->page()->runJavaScript(
      QStringLiteral("(function(f,a){if(typeof window[f]==='function')window[f].apply(window,a);})(\"%1\",%2);")
          .arg(QLatin1String(name), args));
}

void CSettingLongDlg::SetElementText(const QString& id, const QString& text) {
  if (m_pClickWrites != nullptr) {
    (*m_pClickWrites)[id] = text;
    return;
  }
  if (m_pView == nullptr) return;
  const QString args = QString::fromUtf8(QJsonDocument(QJsonArray{id, text}).toJson(QJsonDocument::Compact));
  m_pView->page()->runJavaScript(
      QStringLiteral("(function(a){var e=document.getElementById(a[0]);if(e)e.textContent=a[1];})(%1);").arg(args));
}

QVariantMap CSettingLongDlg::OnSaveButtonClick(const QString& devId, const QString& type, const QString& code,
                                               const QString& status, const QString& body) {
  QVariantMap writes;
  m_pClickWrites = &writes;
  const LONG result = SendPageMessage(devId, type, code, status, body);
  if (result != webcfg::kHostAnswered) SetElementText(QStringLiteral("__ActionResult__"), QString::number(result));
  m_pClickWrites = nullptr;
  return writes;
}

QVariantMap CSettingLongDlg::OnStartPlayClick(const QString& id, const QString& streamType, const QString& port,
                                              const QString& group) {
  QVariantMap writes;
  m_pClickWrites = &writes;
  const LONG result = InviteVideo(id, streamType, port, group);
  SetElementText(QStringLiteral("__InviteVideoResult__"), QString::number(result));
  m_pClickWrites = nullptr;
  return writes;
}

LONG CSettingLongDlg::SendPageMessage(const QString& devId, const QString& type, const QString& code,
                                      const QString& status, const QString& body) {
  const std::string id = Gbk(devId), kind = Gbk(type), command = Gbk(code), state = Gbk(status), text = Gbk(body);
  switch (webcfg::ClassifyPageMessage(id, kind, command, state, text)) {
    case webcfg::PageMessageKind::kStopStream: return StopStream(devId, code);
    case webcfg::PageMessageKind::kHostQuestion:
      SetElementText(QStringLiteral("__ActionResult__"),
                     QString::fromStdString(webcfg::AnswerHostQuestion(text, g_nLanguage == kEnglish)));
      return webcfg::kHostAnswered;
    case webcfg::PageMessageKind::kRefused:
      // Only the type and the sizes: a body may hold anything.
      WriteLog(3,
               "CSettingLongDlg::SendPageMessage: refused a page message (type %.64s, id of %zu bytes, code of %zu "
               "bytes, body of %zu bytes).",
               kind.c_str(), id.size(), command.size(), text.size());
      return webcfg::kRefused;
    case webcfg::PageMessageKind::kDevice: break;
  }
  if (m_pGimbroCtrl == nullptr) return 0;
  const LONG gimbroId = *webcfg::DecimalNumber(id);
  const LONG messageCode = *webcfg::DecimalNumber(command);
  WriteLog(6, "CSettingLongDlg::SendPageMessage: GimbroID=%ld, type=%.64s, code=%ld.", static_cast<long>(gimbroId),
           kind.c_str(), static_cast<long>(messageCode));
  // The page's status is not passed on: the device always gets 0.
  return m_pGimbroCtrl->WriteAUXStringEx(gimbroId, kind.c_str(), messageCode, 0, text.c_str());
}

LONG CSettingLongDlg::InviteVideo(const QString& id, const QString& streamType, const QString&, const QString&) {
  const std::optional<LONG> gimbroId = webcfg::DecimalNumber(Gbk(id));
  if (!gimbroId) return 0;
  std::vector<std::string> texts;
  {
    CsLock lock(&g_csAppData);
    for (const DevInfo& dev : g_lstDevInfo) {
      if (dev.GimbroId == *gimbroId) texts.push_back(webcfg::InviteText(dev, Gbk(streamType)));
    }
  }
  // The texts hold the devices' passwords: they go to the page and nowhere else.
  for (const std::string& text : texts) NotifyInviteEvent(webcfg::kInviteEventCode, text);
  return 0;
}

LONG CSettingLongDlg::StopStream(const QString&, const QString&) { return 0; }

void CSettingLongDlg::NotifyInviteEvent(LONG code, const std::string& xml) {
  CallPageFunction("OnInviteEvent", {QString::number(code), codepage::ToQString(xml)});
}

void CSettingLongDlg::NotifyAUXResponse(LONG gimbroId, LONG code, const std::string& text) {
  CallPageFunction("OnAUXResponse", {QString::number(gimbroId), QString::number(code), codepage::ToQString(text)});
}

void CSettingLongDlg::ChangeCmdObj(const DevInfo* dev) {
  if (dev == nullptr) return;
  if (dev->DevType == kDevTypeDvs) {
    if (m_pMsgDlg != nullptr) m_pMsgDlg->ShowMsg(LoadStringW(kMsgDvsFromIpcWebsite).toStdWString(), 2, 0);
    return;
  }
  m_lShownGimbroId = dev->GimbroId;
  CreateBrowser();  // its page takes the device once it has loaded
  CallPageFunction("ChangeCmdObj", {QString::number(static_cast<long>(dev->GimbroId))});
}

void CSettingLongDlg::OnReloadHTML() {
  WriteLog(6, "CSettingLongDlg::OnReloadHTML begin.");
  if (m_pView != nullptr && !m_pView->url().isEmpty()) m_pView->load(m_pView->url());
  WriteLog(6, "CSettingLongDlg::OnReloadHTML end.");
}

LRESULT CSettingLongDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_WEBCFG_AUX_RESPONSE) {
    const auto* reply = reinterpret_cast<const MaintResponse*>(lParam);
    // Only the replies of the device the page shows reach it.
    if (reply != nullptr && m_lShownGimbroId != 0 && reply->gimbroId == m_lShownGimbroId) {
      NotifyAUXResponse(reply->gimbroId, reply->response, reply->text);
    }
    return 0;
  }
  return CConfigPanel::OnMessage(msg, wParam, lParam);
}
