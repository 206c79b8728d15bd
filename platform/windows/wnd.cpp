/*
 * CWnd gives a QWidget a window handle, posted messages and numbered timers. The constructor
 * registers the widget with the window registry for its handle and puts a WndPort on it. The
 * WndPort is a child object that filters the widget's events. Each MessageEvent aimed at the
 * widget goes to the virtual OnMessage, and its result goes back through Answer. Caller timer ids
 * are mapped to Qt timer ids, and each firing is passed to OnTimer. SetTimer and KillTimer go
 * through a QPointer, so they do nothing once the widget's children, the port among them, are
 * gone.
 */
#include "platform/windows/wnd.h"

#include <QTimerEvent>
#include <QWidget>
#include <algorithm>
#include <map>

#include "platform/windows/control_id.h"
#include "platform/windows/message_event.h"
#include "platform/windows/window_registry.h"

// The message port: a hidden child object that filters the widget's events for
// posted messages and owns the window's Qt timers.
class WndPort : public QObject {
 public:
  // Parented to the widget, the port dies with the widget's children, and as its event filter it
  // sees each event before the widget's own handler does.
  WndPort(QWidget* widget, CWnd* owner) : QObject(widget), owner_(owner) { widget->installEventFilter(this); }

  UINT_PTR Start(UINT_PTR id, UINT ms) {
    // Restarting a running id kills its old Qt timer first, so one caller id never maps to two Qt
    // timers.
    Stop(id);
    // startTimer takes int milliseconds, so larger values are clamped: 0xFFFFFFFF becomes
    // 0x7FFFFFFF. A returned 0 means Qt started no timer, and nothing is recorded.
    int qtId = startTimer(static_cast<int>(std::min<UINT>(ms, 0x7FFFFFFF)));
    if (qtId == 0) return 0;
    timers_[id] = qtId;
    return id;
  }

  bool Stop(UINT_PTR id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    killTimer(it->second);
    timers_.erase(it);
    return true;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // (A message posted by another thread was taken over before any filter
    // saw it: see post_message.cpp.)
    if (event->type() != MessageEvent::EventType() || watched != parent()) return false;
    auto* message = static_cast<MessageEvent*>(event);
    message->Answer(owner_->OnMessage(message->Msg(), message->WParam(), message->LParam()));
    // Consuming the event keeps the widget from handling the message event again.
    return true;
  }

  void timerEvent(QTimerEvent* event) override {
    // The map is keyed by the caller's id, so the firing Qt id is found by a linear search;
    // returning right after OnTimer avoids touching an iterator the call may have invalidated.
    for (const auto& [id, qtId] : timers_) {
      if (qtId == event->timerId()) {
        UINT_PTR fired = id;  // OnTimer may change the map
        owner_->OnTimer(fired);
        return;
      }
    }
  }

 private:
  CWnd* owner_;
  std::map<UINT_PTR, int> timers_;
};

CWnd::CWnd(QWidget* widget) : m_pWidget(widget), m_pPort(new WndPort(widget, this)) {
  m_hWnd = winreg::Register(widget);
}

CWnd::~CWnd() {
  winreg::Unregister(m_hWnd);
  m_hWnd = nullptr;
  delete m_pPort;  // stops the timers and the message filter
}

// Yields null when the registry's object for the handle is not a CWnd.
CWnd* CWnd::FromHandle(HWND hwnd) { return dynamic_cast<CWnd*>(winreg::Widget(hwnd)); }

LRESULT CWnd::OnMessage(UINT, WPARAM, LPARAM) { return 0; }

void CWnd::OnTimer(UINT_PTR) {}

// Id 0 is refused because Start reports failure as 0, so a returned 0 must mean nothing started.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT ms) { return id == 0 || !m_pPort ? 0 : m_pPort->Start(id, ms); }

BOOL CWnd::KillTimer(UINT_PTR id) { return m_pPort && m_pPort->Stop(id) ? TRUE : FALSE; }

QWidget* CWnd::GetDlgItem(int id) const { return ctrlid::Find(m_pWidget, id); }

void CWnd::ShowWindow(bool show) { m_pWidget->setVisible(show); }

void CWnd::MoveWindow(const RECT& rect) { m_pWidget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height()); }

RECT CWnd::GetWindowRect() const {
  // A top-level widget reports its frame in screen coordinates; a child maps its own origin to the
  // screen and adds its size, which has no frame.
  QRect frame = m_pWidget->isWindow() ? m_pWidget->frameGeometry()
                                      : QRect(m_pWidget->mapToGlobal(QPoint(0, 0)), m_pWidget->size());
  // Right and bottom are one past the last pixel: a widget at x 10 that is 100 wide gives left 10,
  // right 110.
  return RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

RECT CWnd::GetClientRect() const { return RECT{0, 0, m_pWidget->width(), m_pWidget->height()}; }
