// CSettingLongDlg: the web configuration page of the configuration manager.
// It shows the program's own configuration pages of the maker's cameras
// (Resources/web, start page config.html) in an embedded browser and carries
// their messages: a page writes the hidden elements "__DevId__", "__MsgType__",
// "__MsgCode__", "__MsgStatus__", "__MsgXml__" and clicks "SaveButton"; the
// host sends the message to the device through the device-messaging control
// (or answers a question itself) and writes the result into
// "__ActionResult__". "StartPlay" with the "__Invite...__" elements asks for a
// device's stream details, answered through the page function OnInviteEvent;
// the device's replies reach the page function OnAUXResponse, and
// ChangeCmdObj points the page at another device.
//
// The bridge runs over Qt WebChannel: the host's script (Resources/web/
// vemo_bridge.js, put into every page before its own scripts) catches the two
// clicks, hands the elements' texts to the host object "vemoHost" and writes
// the host's results into the page as text before it tells the page with the
// event "hostdone" on the clicked element.
#pragma once

#include <QString>
#include <QVariantMap>
#include <string>

#include "settings/config_panel.h"

class CGimbroCtrl;
class CResMsgDlg;
class QWebChannel;
class QWebEngineView;
struct DevInfo;

class CSettingLongDlg : public CConfigPanel {
 public:
  enum { IDD = 213 };

  explicit CSettingLongDlg(QWidget* parent = nullptr);
  ~CSettingLongDlg() override;

  // Creates the message box; the browser with the bridge and the start page
  // come when the page is first shown (or given a device).
  BOOL OnInitDialog() override;

  // The application's messaging control (null: page messages for devices are
  // answered 0 and not sent).
  void SetGimbroCtrl(CGimbroCtrl* ctrl) { m_pGimbroCtrl = ctrl; }

  // Points the page at a device chosen in the device tree (null: nothing); a
  // video server gets a message instead.
  void ChangeCmdObj(const DevInfo* dev);
  // The Gimbro id of the device the page shows; 0 when none.
  LONG ShownGimbroId() const { return m_lShownGimbroId; }
  // Opens the page's current address again.
  void OnReloadHTML();

  // The two clicks, as the host's script reports them: the texts written into
  // the page's elements (element id -> text).
  QVariantMap OnSaveButtonClick(const QString& devId, const QString& type, const QString& code, const QString& status,
                                const QString& body);
  QVariantMap OnStartPlayClick(const QString& id, const QString& streamType, const QString& port, const QString& group);

  virtual void NotifyAUXResponse(LONG gimbroId, LONG code, const std::string& text);
  virtual LONG SendPageMessage(const QString& devId, const QString& type, const QString& code, const QString& status,
                               const QString& body);
  virtual void NotifyInviteEvent(LONG code, const std::string& xml);
  virtual LONG InviteVideo(const QString& id, const QString& streamType, const QString& port, const QString& group);
  virtual LONG StopStream(const QString& devId, const QString& code);

  QWebEngineView* View() const { return m_pView; }  // null before the first showing
  // The start page's address.
  static QString StartPage();

  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateBrowser();
  // Calls a function of the page's scripts with text arguments; nothing when
  // the page has no such function.
  void CallPageFunction(const char* name, const QStringList& arguments);
  // Writes a text into an element of the page: during a click, with the
  // click's results; else at once.
  void SetElementText(const QString& id, const QString& text);

  CGimbroCtrl* m_pGimbroCtrl = nullptr;
  CResMsgDlg* m_pMsgDlg = nullptr;
  QWebEngineView* m_pView = nullptr;
  QWebChannel* m_pChannel = nullptr;
  QVariantMap* m_pClickWrites = nullptr;  // the running click's writes
  LONG m_lShownGimbroId = 0;
};
