// The window of one VemoRemoteConfig instance: the device's web interface in
// an embedded browser, or a message when there is none to show.
#pragma once

#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class QAuthenticator;
class QLabel;
class QStackedLayout;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

namespace remoteconfig {

// The address of a device's web interface: http://<address>:<port>/ (an IPv6
// address in brackets).
QUrl WebAddress(const QString& address, int port);

// The window's messages, in Chinese for the tags "zh-cn" and "zh-tw", else in
// English; `url` is the web address.
QString NoWebInterfaceText(const QString& language, const QString& url, const QString& reason);
QString NoAnswerText(const QString& language, const QString& url);

class DeviceWebWindow : public QWidget {
 public:
  DeviceWebWindow(const QUrl& url, const QString& user, const QString& password, const QString& language,
                  QWidget* parent);
  ~DeviceWebWindow() override;

  // The message shown in place of the page; empty while the page is shown.
  QString Message() const;
  QWebEngineView* View() const { return view_; }

 private:
  void OnLoadingChanged(const QWebEngineLoadingInfo& info);
  void OnAuthentication(const QUrl& url, QAuthenticator* authenticator);
  void OnNoAnswer();
  void ShowMessage(const QString& text);

  QUrl url_;
  QString user_;
  QString password_;
  QString language_;
  bool credentialsGiven_ = false;  // the login is offered once per page load
  bool gaveUp_ = false;            // the load was stopped for want of an answer
  QWebEngineProfile* profile_ = nullptr;
  QWebEngineView* view_ = nullptr;
  QLabel* message_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  QTimer watchdog_;
};

}  // namespace remoteconfig
