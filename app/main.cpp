// vemo: the video surveillance client.
#include <QApplication>
#include <cstdlib>

#include "app/main_window_env.h"
#include "app/vemo_app.h"
#include "core/logs/crash_report.h"
#include "platform/desktop/end_request.h"
#include "platform/desktop/web_engine.h"
#include "platform/files/paths.h"
#include "shell/main_window/vistarel_dlg.h"
#include "ui/controls/draw_text.h"

int main(int argc, char** argv) {
  CExceptionReporter::Install();
  PrepareWebEngine();  // the device web pages: before the QApplication
  QApplication application(argc, argv);
  QApplication::setFont(DialogFont());  // the font the windows are laid out for
  // VEMO_PROGRAM_DIR points the program at another program folder (its
  // configuration, pictures and string tables), as the tests do.
  if (const char* folder = std::getenv(paths::kProgramFolderVariable); folder != nullptr && *folder != '\0') {
    paths::SetProgramFolder(folder);
  }
  // The system's request to end (SIGTERM) ends the program as its exit does:
  // the login is cancelled, the main window exits without the password.
  endrequest::Install();
  CVistarelApp app([] {
    CVistarelDlg mainDlg(MakeMainWindowEnv());
    mainDlg.RunMainWindow();
  });
  app.InitInstance(argc, argv);
  endrequest::Uninstall();
  return 0;
}
