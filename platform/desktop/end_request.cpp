#include "platform/desktop/end_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>
#include <vector>

#include "platform/input_lock/lock_gate.h"

namespace endrequest {
namespace {

// How often the modal windows are closed while the program ends.
constexpr int kCloseEveryMs = 250;

struct Subscriber {
  QPointer<QObject> receiver;
  std::function<void()> onRequest;
};

// The pipe's write end is the only thing the signal handler touches.
int g_pipe[2] = {-1, -1};
QSocketNotifier* g_notifier = nullptr;
QTimer* g_closer = nullptr;
bool g_requested = false;
std::vector<Subscriber> g_subscribers;

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  const ssize_t ignored = write(g_pipe[1], &byte, 1);  // a full pipe already holds a request
  (void)ignored;
  errno = saved;
}

void OnReadable() {
  char bytes[64];
  while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
  }
  if (g_requested) return;
  g_requested = true;
  // What waits for an unlock that will not come goes on without its box.
  lockgate::EndWithoutUnlock();
  g_closer = new QTimer;
  QObject::connect(g_closer, &QTimer::timeout, [] { CloseModalWindows(); });
  g_closer->start(kCloseEveryMs);
  CloseModalWindows();
  // A subscriber may subscribe others: they are called from the event loop.
  const std::vector<Subscriber> subscribers = std::exchange(g_subscribers, {});
  for (const Subscriber& subscriber : subscribers) {
    if (subscriber.receiver != nullptr) subscriber.onRequest();
  }
}

}  // namespace

void Install() {
  if (g_notifier != nullptr || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(g_notifier, &QSocketNotifier::activated, [] { OnReadable(); });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
}

void Uninstall() {
  if (g_notifier == nullptr) return;
  std::signal(SIGTERM, SIG_DFL);
  delete g_notifier;
  g_notifier = nullptr;
  delete g_closer;
  g_closer = nullptr;
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
  g_requested = false;
  g_subscribers.clear();
}

bool Requested() { return g_requested; }

void Subscribe(QObject* receiver, std::function<void()> onRequest) {
  if (g_requested) {
    QTimer::singleShot(0, receiver, std::move(onRequest));
    return;
  }
  g_subscribers.erase(std::remove_if(g_subscribers.begin(), g_subscribers.end(),
                                     [](const Subscriber& s) { return s.receiver == nullptr; }),
                      g_subscribers.end());
  g_subscribers.push_back({QPointer<QObject>(receiver), std::move(onRequest)});
}

int CloseModalWindows() {
  int closed = 0;
  std::vector<QWidget*> tried;
  for (;;) {
    QWidget* window = QApplication::activePopupWidget();
    if (window == nullptr) window = QApplication::activeModalWidget();
    // A window that stayed open when it was closed is not tried again.
    if (window == nullptr || std::find(tried.begin(), tried.end(), window) != tried.end()) break;
    tried.push_back(window);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
      dialog->reject();
      // A dialog whose Cancel does nothing (a page that swallows Escape) ends all the same.
      if (dialog->isVisible()) dialog->done(QDialog::Rejected);
    } else {
      window->hide();  // a menu: its loop ends with it
    }
    ++closed;
  }
  return closed;
}

}  // namespace endrequest
