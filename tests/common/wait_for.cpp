/*
 * WaitFor repeats a check of `done`, up to 20 ms of event handling and a 5 ms sleep, and gives up
 * once more than limitMs has passed; WaitForPostedEvents waits the same way for a queued marker
 * call to run.
 */
#include "common/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

bool WaitFor(const std::function<bool()>& done, int limitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

bool WaitForPostedEvents(int limitMs) {
  // A marker posted now is handled after what was posted before it.
  bool reached = false;
  QObject marker;
  QMetaObject::invokeMethod(
      &marker, [&reached] { reached = true; }, Qt::QueuedConnection);
  return WaitFor([&reached] { return reached; }, limitMs);
}
