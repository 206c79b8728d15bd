// A program that ends while its messaging control still works: it registers a
// device, starts a download whose data keep coming, and returns from main
// without releasing the control, as a program does that ends on a failed
// check. The control's network thread goes on taking the device's data while
// the process's statics are destroyed; the process must still end cleanly.
//   gimbro_exit_child <device port> <local file>
// Exit code 0 once the download ran when main returned; 2 on a bad command
// line, 3 when the download did not get going.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>

#include "maker/gimbro/gimbro.h"

// Held to the end, as a program holds its control, and never released: the
// process ends with it running. The application object is held to the end
// too: destroyed when main returns, it would end the control's network
// thread's work before the statics go, and the exit would then not be the one
// with the data still coming in.
CGimbroCtrl* g_ctrl = nullptr;
QCoreApplication* g_app = nullptr;
int g_argc = 0;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  g_argc = argc;
  g_app = new QCoreApplication(g_argc, argv);
  CGimbroCtrl* ctrl = g_ctrl = new CGimbroCtrl;
  const LONG id = ctrl->AddDevice("127.0.0.1", std::atoi(argv[1]), "admin", "secret");
  QElapsedTimer timer;
  timer.start();
  bool started = false;
  while (timer.elapsed() < 30000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!started) {
      started = ctrl->DownloadFile(id, 0, "/mnt/sd1/rec/big.avi", argv[2]) == GIMBRO_OK;
    } else if (ctrl->GetDownloadProgress(id) >= 1) {
      return 0;
    }
  }
  return 3;
}
