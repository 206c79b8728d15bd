/*
 * Passes the two click calls a page makes over WebChannel straight to the page host and returns
 * the host's map of element ids to texts.
 */
#include "settings/hosts/web_config_bridge.h"

#include "settings/hosts/setting_long_dlg.h"

QVariantMap CWebConfigBridge::saveButtonClick(const QString& devId, const QString& type, const QString& code,
                                              const QString& status, const QString& body) {
  // m_pHost is used without a check, so a bridge must be built with a live host.
  return m_pHost->OnSaveButtonClick(devId, type, code, status, body);
}

QVariantMap CWebConfigBridge::startPlayClick(const QString& id, const QString& streamType, const QString& port,
                                             const QString& group) {
  return m_pHost->OnStartPlayClick(id, streamType, port, group);
}
