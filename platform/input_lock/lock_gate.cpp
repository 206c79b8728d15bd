#include "platform/input_lock/lock_gate.h"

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

#include "platform/input_lock/input_lock.h"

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
  const QObject* ownerId = nullptr;  // for DropWaiting, also once the owner went
  bool owned = false;                // a box without an owner has nothing that could go first
  std::function<void()> show;
  QString tag;
};

// A message box shown and not answered yet.
struct Stood {
  const QObject* box = nullptr;
  QMetaObject::Connection gone;  // its end counts as its answer
};

struct Gate {
  int shut = 0;         // how many engaged locks hold it shut
  bool ending = false;  // EndWithoutUnlock: no unlock comes
  std::vector<Waiter*> waiters;
  std::vector<Kept> kept;
  std::vector<Stood> standing;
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

// Told only while the console is locked: what waits for another message's
// answer waits for no unlock.
void TellWaiting() {
  const Gate& gate = TheGate();
  if (gate.notice && gate.shut > 0) gate.notice(static_cast<int>(gate.waiters.size() + gate.kept.size()));
}

const QWidget* NearestWidget(const QObject* object) {
  for (; object != nullptr; object = object->parent()) {
    if (object->isWidgetType()) return static_cast<const QWidget*>(object);
  }
  return nullptr;
}

bool IsLocksOwn(const QObject* owner) { return CInputLock::IsPassable(NearestWidget(owner)); }

// Every waiting caller looks again whether it may show (each waits on while
// what it waits for still holds).
void WakeWaiters() {
  for (Waiter* waiter : TheGate().waiters) {
    waiter->woken = true;
    waiter->loop->quit();
  }
}

// The gate opened, or a message was answered: the kept boxes show, oldest
// first, until one stands (the rest wait for its answer) or a lock shuts the
// gate again; with nothing left standing, the waiting callers go on as soon
// as the handler that let them returns.
void LetThrough() {
  Gate& gate = TheGate();
  while (gate.shut == 0 && gate.standing.empty() && !gate.kept.empty()) {
    Kept next = std::move(gate.kept.front());
    gate.kept.erase(gate.kept.begin());
    if (!next.owned || !next.owner.isNull()) next.show();
  }
  if (gate.shut == 0 && gate.standing.empty()) WakeWaiters();
}

// Takes `box` off the standing ones; false when it did not stand.
bool Forget(const QObject* box) {
  Gate& gate = TheGate();
  const auto stood =
      std::find_if(gate.standing.begin(), gate.standing.end(), [box](const Stood& s) { return s.box == box; });
  if (stood == gate.standing.end()) return false;
  QObject::disconnect(stood->gone);
  gate.standing.erase(stood);
  return true;
}

// Waits while `holds` holds for `owner`; false when the owner went or the
// program is ending meanwhile.
bool WaitWhile(const QObject* owner, bool (*holds)(const QObject*)) {
  if (!holds(owner)) return true;
  if (TheGate().ending) return false;
  const QPointer<QObject> guard(Unconst(owner));
  while (holds(owner)) {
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

}  // namespace

void Shut() { ++TheGate().shut; }

void Open() {
  Gate& gate = TheGate();
  if (gate.shut == 0 || --gate.shut > 0) return;
  WakeWaiters();  // a dialog waits for the unlock only
  LetThrough();
}

bool IsShut() { return TheGate().shut > 0; }

bool Holds(const QObject* owner) { return IsShut() && !IsLocksOwn(owner); }

bool HoldsMessage(const QObject* owner) { return (IsShut() || !TheGate().standing.empty()) && !IsLocksOwn(owner); }

bool WaitForUnlock(const QObject* owner) { return WaitWhile(owner, &Holds); }

bool WaitForTurn(const QObject* owner) { return WaitWhile(owner, &HoldsMessage); }

int RunModal(QDialog* dialog, int gone) {
  const QPointer<QDialog> guard(dialog);
  if (dialog == nullptr || !WaitForTurn(dialog) || guard.isNull()) return gone;
  const Standing standing(dialog);
  return dialog->exec();
}

void ShowInTurn(const QObject* owner, std::function<void()> show, const QString& tag) {
  Gate& gate = TheGate();
  if (!HoldsMessage(owner) && (gate.kept.empty() || IsLocksOwn(owner))) {
    show();
    return;
  }
  if (gate.ending) return;
  gate.kept.push_back({QPointer<QObject>(Unconst(owner)), owner, owner != nullptr, std::move(show), tag});
  TellWaiting();
}

bool IsWaiting(const QObject* owner, const std::function<bool(const QString& tag)>& which) {
  const Gate& gate = TheGate();
  return std::any_of(gate.kept.begin(), gate.kept.end(),
                     [&](const Kept& kept) { return kept.ownerId == owner && which(kept.tag); });
}

bool DropWaiting(const QObject* owner, const std::function<bool(const QString& tag)>& which) {
  Gate& gate = TheGate();
  const auto dropped = std::remove_if(gate.kept.begin(), gate.kept.end(), [&](const Kept& kept) {
    return kept.ownerId == owner && (!which || which(kept.tag));
  });
  const bool any = dropped != gate.kept.end();
  gate.kept.erase(dropped, gate.kept.end());
  return any;
}

void Stand(const QObject* box) {
  if (box == nullptr || Stands(box)) return;
  Gate& gate = TheGate();
  // A box destroyed unanswered: the next message shows once the destruction
  // is over (a window destroying its children would show one of them).
  const QMetaObject::Connection gone = QObject::connect(box, &QObject::destroyed, [box] {
    if (!Forget(box)) return;
    if (qApp != nullptr)
      QMetaObject::invokeMethod(
          qApp, [] { LetThrough(); }, Qt::QueuedConnection);
  });
  gate.standing.push_back({box, gone});
}

void Answered(const QObject* box) {
  if (Forget(box)) LetThrough();
}

bool Stands(const QObject* box) {
  const Gate& gate = TheGate();
  return std::any_of(gate.standing.begin(), gate.standing.end(), [box](const Stood& s) { return s.box == box; });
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
