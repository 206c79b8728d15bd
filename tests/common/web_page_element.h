// The text of an element of the web page that a device's configuration window
// (opened by handle) shows, read through the page's own script engine.
#pragma once

#include <QLatin1String>
#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <optional>

#include "common/wait_for.h"
#include "remoteconfig/device_web_window.h"
#include "remoteconfig/remote_config.h"

// The text of the element `id`, "" while there is no window, page or element.
inline QString WebPageElementText(int handle, const char* id) {
  auto* window = dynamic_cast<remoteconfig::DeviceWebWindow*>(remoteconfig::InstanceWindow(handle));
  if (window == nullptr) return {};
  std::optional<QString> text;
  window->View()->page()->runJavaScript(
      QStringLiteral("(function(){var e=document.getElementById('%1');return e?e.textContent:'';})()")
          .arg(QLatin1String(id)),
      [&text](const QVariant& value) { text = value.toString(); });
  WaitFor([&] { return text.has_value(); }, 20000);
  return text.value_or(QString());
}
