#include "remoteconfig/remote_config.h"

#include <QPointer>
#include <QWidget>
#include <map>

#include "platform/text/codepage.h"
#include "remoteconfig/device_web_window.h"

namespace {

// The live instances by handle. A window may go with its parent before the
// host ends the instance: the QPointer then reads null and the handle still
// ends cleanly.
std::map<int, QPointer<remoteconfig::DeviceWebWindow>>& Instances() {
  static std::map<int, QPointer<remoteconfig::DeviceWebWindow>> instances;
  return instances;
}

int g_nextHandle = 1;

remoteconfig::DeviceWebWindow* Find(int handle) {
  const auto it = Instances().find(handle);
  return it == Instances().end() ? nullptr : it->second.data();
}

}  // namespace

int CFG_VEMO_Init(const char* address, int port, const char* user, const char* password, const char* language,
                  QWidget* parent) {
  if (address == nullptr || *address == '\0' || user == nullptr || password == nullptr || parent == nullptr ||
      port < 1 || port > 65535) {
    return -1;
  }
  const QString tag = QString::fromUtf8(language != nullptr ? language : "en");
  auto* window =
      new remoteconfig::DeviceWebWindow(remoteconfig::WebAddress(codepage::ToQString(address), port),
                                        codepage::ToQString(user), codepage::ToQString(password), tag, parent);
  window->hide();
  const int handle = g_nextHandle++;
  if (g_nextHandle <= 0) g_nextHandle = 1;  // never -1, never reused while the program runs
  Instances()[handle] = window;
  return handle;
}

int CFG_VEMO_ShowModelessDlg(int handle, RECT rect) {
  if (Instances().count(handle) == 0) return -1;
  remoteconfig::DeviceWebWindow* window = Find(handle);
  if (window == nullptr) return 0;
  if (rect == RECT{}) {
    window->hide();
    return 0;
  }
  QWidget* parent = window->parentWidget();
  const QPoint topLeft =
      parent != nullptr ? parent->mapFromGlobal(QPoint(rect.left, rect.top)) : QPoint(rect.left, rect.top);
  window->setGeometry(topLeft.x(), topLeft.y(), rect.Width(), rect.Height());
  window->show();
  window->raise();
  return 0;
}

int CFG_VEMO_UnInit(int handle) {
  const auto it = Instances().find(handle);
  if (it == Instances().end()) return -1;
  delete it->second.data();
  Instances().erase(it);
  return 0;
}

namespace remoteconfig {

QWidget* InstanceWindow(int handle) { return Find(handle); }

int InstanceCount() { return static_cast<int>(Instances().size()); }

}  // namespace remoteconfig
