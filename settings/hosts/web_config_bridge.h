// The object the web configuration pages reach over Qt WebChannel as
// "vemoHost": the two clicks of the bridge, passed on to the page host.
#pragma once

#include <QObject>
#include <QVariantMap>

class CSettingLongDlg;

class CWebConfigBridge : public QObject {
  Q_OBJECT

 public:
  explicit CWebConfigBridge(CSettingLongDlg* host) : QObject(nullptr), m_pHost(host) {}

  // "SaveButton": the five elements' texts; the texts the host writes back.
  Q_INVOKABLE QVariantMap saveButtonClick(const QString& devId, const QString& type, const QString& code,
                                          const QString& status, const QString& body);
  // "StartPlay": the four invitation elements' texts; the texts written back.
  Q_INVOKABLE QVariantMap startPlayClick(const QString& id, const QString& streamType, const QString& port,
                                         const QString& group);

 private:
  CSettingLongDlg* m_pHost;
};
