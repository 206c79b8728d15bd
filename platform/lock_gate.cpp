#include "platform/lock_gate.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/input_lock.h"

namespace lockgate {

namespace {

// A caller waiting in its own event loop; `woken` tells the unlock from the
// end of the program (which tells every event loop to end).
struct Waiter {
  QEventLoop* loop = nullptr;
  bool woken = false;
};

struct Kept {
  QPointer<QObject> owner;
  bool owned = false;  // a box without an owner has nothing that could go first
  std::function<void()> show;
};

struct Gate {
  int shut = 0;  // how many engaged locks hold it shut
  bool ending = false;  // EndWithoutUnlock: no unlock comes
  std::vector<Waiter*> waiters;
  std::vector<Kept> kept;
  std::function<void(int)> notice;
};

// One gate for the whole process. A shared library that links the platform
// layer (libharlen.so) holds a copy of this code of its own, with statics of
// its own: the gate is therefore kept on the application object, where every
// copy finds the same one (all copies are this source, built alike). Made by
// the first copy that needs it, and kept to the end of the process.
constexpr char kGateProperty[] = "vemoLockGate";

Gate& TheGate() {
  if (qApp == nullptr) {
    static Gate beforeTheApplication;
    return beforeTheApplication;
  }
  const QVariant kept = qApp->property(kGateProperty);
  if (kept.isValid()) return *reinterpret_cast<Gate*>(kept.value<quintptr>());
  static Gate* made = nullptr;  // keeps the gate this copy made within reach to the end
  made = new Gate;
  qApp->setProperty(kGateProperty, QVariant::fromValue(reinterpret_cast<quintptr>(made)));
  return *made;
}

QObject* Unconst(const QObject* object) { return const_cast<QObject*>(object); }

void TellWaiting() {
  const Gate& gate = TheGate();
  if (gate.notice) gate.notice(static_cast<int>(gate.waiters.size() + gate.kept.size()));
}

const QWidget* NearestWidget(const QObject* object) {
  for (; object != nullptr; object = object->parent()) {
    if (object->isWidgetType()) return static_cast<const QWidget*>(object);
  }
  return nullptr;
}

}  // namespace

void Shut() { ++TheGate().shut; }

void Open() {
  Gate& gate = TheGate();
  if (gate.shut == 0 || --gate.shut > 0) return;
  // The waiting callers go on as soon as the unlock's own handler returns;
  // the kept boxes show now, oldest first.
  for (Waiter* waiter : gate.waiters) {
    waiter->woken = true;
    waiter->loop->quit();
  }
  std::vector<Kept> kept = std::move(gate.kept);
  gate.kept.clear();
  for (size_t i = 0; i < kept.size(); ++i) {
    if (gate.shut > 0) {  // locked again by a box's show: the rest wait for the next unlock
      gate.kept.insert(gate.kept.begin(), std::make_move_iterator(kept.begin() + static_cast<std::ptrdiff_t>(i)),
                       std::make_move_iterator(kept.end()));
      return;
    }
    if (!kept[i].owned || !kept[i].owner.isNull()) kept[i].show();
  }
}

bool IsShut() { return TheGate().shut > 0; }

bool Holds(const QObject* owner) { return IsShut() && !CInputLock::IsPassable(NearestWidget(owner)); }

bool WaitForUnlock(const QObject* owner) {
  if (!Holds(owner)) return true;
  if (TheGate().ending) return false;
  const QPointer<QObject> guard(Unconst(owner));
  while (Holds(owner)) {
    QEventLoop loop;
    Waiter waiter{&loop, false};
    if (owner != nullptr) QObject::connect(Unconst(owner), &QObject::destroyed, &loop, &QEventLoop::quit);
    Gate& gate = TheGate();
    gate.waiters.push_back(&waiter);
    TellWaiting();
    loop.exec();
    gate.waiters.erase(std::find(gate.waiters.begin(), gate.waiters.end(), &waiter));
    if (owner != nullptr && guard.isNull()) return false;
    if (!waiter.woken) return false;  // the program is ending: its event loops were told to end
  }
  return true;
}

int RunModal(QDialog* dialog, int gone) {
  const QPointer<QDialog> guard(dialog);
  if (dialog == nullptr || !WaitForUnlock(dialog) || guard.isNull()) return gone;
  return dialog->exec();
}

void ShowAfterUnlock(const QObject* owner, std::function<void()> show) {
  if (!Holds(owner)) {
    show();
    return;
  }
  if (TheGate().ending) return;
  TheGate().kept.push_back({QPointer<QObject>(Unconst(owner)), owner != nullptr, std::move(show)});
  TellWaiting();
}

void SetWaitingNotice(std::function<void(int waiting)> notice) { TheGate().notice = std::move(notice); }

int WaitingBoxes() {
  const Gate& gate = TheGate();
  return static_cast<int>(gate.waiters.size() + gate.kept.size());
}

void EndWithoutUnlock() {
  Gate& gate = TheGate();
  gate.ending = true;
  gate.kept.clear();
  for (Waiter* waiter : gate.waiters) waiter->loop->quit();  // not woken: the program is ending
}

}  // namespace lockgate
