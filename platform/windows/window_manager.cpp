#include "platform/windows/window_manager.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The window named by a window's property of that type, or XCB_WINDOW_NONE.
xcb_window_t WindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
  xcb_window_t value = XCB_WINDOW_NONE;
  if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
      xcb_get_property_value_length(reply) >= 4) {
    std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
  }
  std::free(reply);
  return value;
}

xcb_connection_t* X11Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

// The native window of a created window; 0 for none (yet).
xcb_window_t NativeOf(const QWindow* window) {
  return window != nullptr && window->handle() != nullptr ? static_cast<xcb_window_t>(window->winId()) : 0;
}

// The window system's owner of `window`: the toolkit writes it only when it
// shows a window of a dialog's kind, and then from the owner it knows then;
// written here it holds for any kind of window, shown or not.
void WriteTransientFor(const QWindow* window, const QWindow* owner) {
  xcb_connection_t* connection = X11Connection();
  const xcb_window_t native = NativeOf(window);
  if (connection == nullptr || native == 0) return;
  const xcb_window_t ownerNative = NativeOf(owner);
  if (ownerNative != 0) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &ownerNative);
  } else {
    xcb_delete_property(connection, native, XCB_ATOM_WM_TRANSIENT_FOR);
  }
  xcb_flush(connection);
}

// The tie of one window to its owner: a child of the window, which watches
// both for their native windows made anew.
class OwnerTie : public QObject {
 public:
  OwnerTie(QWidget* window, QWidget* owner) : QObject(window), window_(window), owner_(owner) {
    setObjectName(QStringLiteral("wm_owner_tie"));
    window->installEventFilter(this);
    owner->installEventFilter(this);
    Apply();
  }
  ~OwnerTie() override {
    if (owner_) owner_->removeEventFilter(this);
  }
  QWidget* Owner() const { return owner_; }

  void Apply() {
    if (!window_ || !owner_) return;
    QWindow* own = window_->windowHandle();
    QWindow* ownerWindow = owner_->window()->windowHandle();
    if (own == nullptr || ownerWindow == nullptr) return;
    if (own->transientParent() != ownerWindow) own->setTransientParent(ownerWindow);
    WriteTransientFor(own, ownerWindow);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::WinIdChange:
      case QEvent::Show:
      case QEvent::PlatformSurface: Apply(); break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> owner_;
};

OwnerTie* TieOf(const QWidget* window) {
  if (window == nullptr) return nullptr;
  return dynamic_cast<OwnerTie*>(
      window->findChild<QObject*>(QStringLiteral("wm_owner_tie"), Qt::FindDirectChildrenOnly));
}

}  // namespace

namespace wm {

void KeepOwnedBy(QWidget* window, QWidget* owner) {
  if (window == nullptr) return;
  OwnerTie* tie = TieOf(window);
  if (tie != nullptr && tie->Owner() == owner) {
    tie->Apply();
    return;
  }
  delete tie;
  if (owner == nullptr) {
    if (window->windowHandle() != nullptr) {
      window->windowHandle()->setTransientParent(nullptr);
      WriteTransientFor(window->windowHandle(), nullptr);
    }
    return;
  }
  new OwnerTie(window, owner);
}

QWidget* KeptOwner(const QWidget* window) {
  const OwnerTie* tie = TieOf(window);
  return tie != nullptr ? tie->Owner() : nullptr;
}

bool CanMinimizeWindows() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return false;
  // The window manager names a window of its own on the root window, and that
  // window names itself: a name left behind by a manager that ended does not count.
  const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  if (check == XCB_ATOM_NONE) return false;
  const xcb_window_t manager = WindowProperty(connection, screen->root, check);
  return manager != XCB_WINDOW_NONE && WindowProperty(connection, manager, check) == manager;
}

}  // namespace wm
