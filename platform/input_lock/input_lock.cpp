#include "platform/input_lock/input_lock.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "platform/input_lock/lock_gate.h"

namespace {

constexpr char kPassableProperty[] = "vemoInputLockPassable";

// The events by which a user works a window. Everything else (painting,
// timers, posted messages, showing and hiding, focus and hover that follow
// from what the program does) is left to pass.
bool IsUserInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture: return true;
    case QEvent::Close:
      // Closes the program makes itself pass; the frame's close button and a
      // task bar's close arrive as spontaneous ones.
      return event->spontaneous();
    default: return false;
  }
}

// The widget an event to `receiver` works: the receiver itself, or for a
// shortcut or an action the widget that holds it. Null for a window of the
// toolkit's own (QWindow), which hands the event on to its widget.
const QWidget* WorkedWidget(const QObject* receiver, const QEvent* event) {
  if (receiver->isWidgetType()) return static_cast<const QWidget*>(receiver);
  if (event->type() != QEvent::Shortcut) return nullptr;
  for (const QObject* up = receiver->parent(); up != nullptr; up = up->parent()) {
    if (up->isWidgetType()) return static_cast<const QWidget*>(up);
  }
  return nullptr;
}

}  // namespace

CInputLock::~CInputLock() { Release(); }

void CInputLock::Engage() {
  if (m_bEngaged || qApp == nullptr) return;
  m_bEngaged = true;
  qApp->installEventFilter(this);  // ahead of every filter installed before
  lockgate::Shut();                // what the program shows by itself now waits for the release
}

void CInputLock::Release() {
  if (!m_bEngaged) return;
  m_bEngaged = false;
  if (qApp != nullptr) qApp->removeEventFilter(this);
  lockgate::Open();  // last: a box kept for the release may take input at once
}

void CInputLock::SetPassable(QWidget* widget) {
  if (widget != nullptr) widget->setProperty(kPassableProperty, true);
}

bool CInputLock::IsPassable(const QWidget* widget) {
  for (; widget != nullptr; widget = widget->parentWidget()) {
    if (widget->property(kPassableProperty).toBool()) return true;
  }
  return false;
}

bool CInputLock::eventFilter(QObject* watched, QEvent* event) {
  if (!m_bEngaged || !IsUserInput(event)) return false;
  const QWidget* widget = WorkedWidget(watched, event);
  if (widget == nullptr) {
    // A shortcut with no widget to answer for it is held back; a toolkit
    // window passes the event on to its widget, which is filtered then.
    if (event->type() != QEvent::Shortcut) return false;
  } else if (IsPassable(widget)) {
    return false;
  }
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      event->accept();  // taken by the focus widget: no shortcut fires for the key
      break;
    case QEvent::Close:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      event->ignore();  // the window stays open; the drag is refused
      break;
    default:
      event->accept();  // handled: not handed on to the parents either
      break;
  }
  return true;
}
