// CInputLock: while engaged, the user's input reaches no window of the program
// but the widgets marked passable and what lies inside them (their own
// windows included, such as a message box of a passable dialog). Held back:
// the mouse (buttons, moves, wheel), the keys and the shortcuts they would
// trigger, context menus, drags and drops, touch and pen, and the close of a
// window from its frame or a task bar.
//
// It changes no window: what paints, plays video, records, receives alarms or
// shows itself goes on as before, and on release every window is as it stood,
// with the same page, selection and focus. One lock filters the whole
// program, every top-level window alike (main window, windows of their own on
// other monitors, pop-ups), so no handler needs to know about it.
//
// While engaged it also shuts the gate beside it (platform/input_lock/lock_gate.h):
// a message or dialog the program opens by itself meanwhile waits for the
// release, so that none can stand between the user and the unlock.
#pragma once

#include <QObject>

class QWidget;

class CInputLock : public QObject {
 public:
  CInputLock() = default;
  ~CInputLock() override;
  CInputLock(const CInputLock&) = delete;
  CInputLock& operator=(const CInputLock&) = delete;

  void Engage();
  void Release();
  bool IsEngaged() const { return m_bEngaged; }

  // A passable widget takes input while the lock is engaged, and so does
  // every widget whose chain of parents reaches it.
  static void SetPassable(QWidget* widget);
  static bool IsPassable(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool m_bEngaged = false;
};
