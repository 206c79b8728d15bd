#include "remoteconfig/device_web_window.h"

#include <QAuthenticator>
#include <QHostAddress>
#include <QLabel>
#include <QStackedLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "platform/desktop/web_engine.h"
#include "platform/input_lock/gated_web_page.h"
#include "remoteconfig/remote_config.h"

namespace remoteconfig {

namespace {

bool IsChinese(const QString& language) {
  return language.compare(QLatin1String("zh-cn"), Qt::CaseInsensitive) == 0 ||
         language.compare(QLatin1String("zh-tw"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QUrl WebAddress(const QString& address, int port) {
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(address);  // QUrl puts an IPv6 address in brackets itself
  url.setPort(port);
  url.setPath(QStringLiteral("/"));
  return url;
}

QString NoWebInterfaceText(const QString& language, const QString& url, const QString& reason) {
  if (IsChinese(language)) return QStringLiteral("设备没有网页配置界面：%1\n%2").arg(url, reason);
  return QStringLiteral("The device has no web interface at %1\n%2").arg(url, reason);
}

QString NoAnswerText(const QString& language, const QString& url) {
  if (IsChinese(language)) return QStringLiteral("设备的网页配置界面没有应答：%1").arg(url);
  return QStringLiteral("The device's web interface does not answer: %1").arg(url);
}

DeviceWebWindow::DeviceWebWindow(const QUrl& url, const QString& user, const QString& password, const QString& language,
                                 QWidget* parent)
    : QWidget(parent), url_(url), user_(user), password_(password), language_(language) {
  // A profile of the instance's own, kept in memory only: nothing the device
  // sets (cookies, cache) outlives the instance or reaches another device.
  CheckWebEngineMarked();
  profile_ = new QWebEngineProfile(this);
  profile_->setHttpAcceptLanguage(language);
  view_ = new QWebEngineView(this);
  view_->setPage(new CGatedWebPage<QWebEnginePage>(profile_, view_));  // its alerts wait for an unlock
  message_ = new QLabel(this);
  message_->setTextFormat(Qt::PlainText);  // addresses and reasons are shown as they are
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(view_);
  stack_->addWidget(message_);

  watchdog_.setSingleShot(true);
  watchdog_.setInterval(kAnswerSeconds * 1000);
  connect(&watchdog_, &QTimer::timeout, this, [this] { OnNoAnswer(); });
  QWebEnginePage* page = view_->page();
  connect(page, &QWebEnginePage::loadingChanged, this,
          [this](const QWebEngineLoadingInfo& info) { OnLoadingChanged(info); });
  connect(page, &QWebEnginePage::authenticationRequired, this,
          [this](const QUrl& at, QAuthenticator* authenticator) { OnAuthentication(at, authenticator); });
  watchdog_.start();
  view_->load(url_);
}

DeviceWebWindow::~DeviceWebWindow() {
  watchdog_.stop();
  // The page goes before its profile, or the engine warns of a profile
  // released while a page still uses it.
  delete view_;
  view_ = nullptr;
}

QString DeviceWebWindow::Message() const { return stack_->currentWidget() == message_ ? message_->text() : QString(); }

void DeviceWebWindow::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      credentialsGiven_ = false;
      gaveUp_ = false;
      if (!watchdog_.isActive()) watchdog_.start();
      break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      watchdog_.stop();
      stack_->setCurrentWidget(view_);
      break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
      watchdog_.stop();
      // An HTTP status is the device's own answer (a login refused, a page
      // missing): its page is shown. No connection, or an answer that is not
      // HTTP, is not a web interface. A load given up has its message.
      if (!gaveUp_ && info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        ShowMessage(NoWebInterfaceText(language_, info.url().toString(), info.errorString()));
      }
      break;
    case QWebEngineLoadingInfo::LoadStoppedStatus: break;
  }
}

void DeviceWebWindow::OnAuthentication(const QUrl&, QAuthenticator* authenticator) {
  // The device's login, once: a refused login then shows the device's own
  // refusal rather than asking again and again.
  if (credentialsGiven_) {
    *authenticator = QAuthenticator();
    return;
  }
  credentialsGiven_ = true;
  authenticator->setUser(user_);
  authenticator->setPassword(password_);
}

void DeviceWebWindow::OnNoAnswer() {
  gaveUp_ = true;
  view_->stop();
  ShowMessage(NoAnswerText(language_, url_.toString()));
}

void DeviceWebWindow::ShowMessage(const QString& text) {
  message_->setText(text);
  stack_->setCurrentWidget(message_);
}

}  // namespace remoteconfig
