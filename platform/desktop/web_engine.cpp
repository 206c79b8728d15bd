#include "platform/desktop/web_engine.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(VEMO_SANITIZER) && !defined(VEMO_TSAN)
// Defined in the marked programs only (platform/sanitizer/web_engine_marked.cpp).
extern "C" const char vemo_web_engine_marked __attribute__((weak));
#endif

// What was learnt about the browser engine (Qt WebEngine, a Chromium) here:
//
// - Run as root, Chromium refuses to start its sandboxed helper processes
//   ("Running as root without --no-sandbox is not supported") and the page
//   stays blank. Root gets QTWEBENGINE_DISABLE_SANDBOX=1 (the same as
//   --no-sandbox); other users keep the sandbox.
// - Without a GPU (Xvfb, the "offscreen" platform of the tests, remote
//   desktops) the engine's GPU process only fails and retries
//   ("Failed to send GpuControl.CreateCommandBuffer"); with --disable-gpu the
//   pages are drawn in software, which works under Xvfb (Mesa) and under
//   "offscreen" (no OpenGL at all: the engine logs "No suitable graphics
//   backend found" and still loads, runs script and paints the view, which a
//   grab() shows). A desktop with a GPU is not slowed by it for these pages.
// - The engine shares OpenGL contexts with the widgets: the attribute must be
//   set before the QApplication exists, or the engine warns and may draw
//   nothing where a real OpenGL is present.
// - A user's own QTWEBENGINE_CHROMIUM_FLAGS are kept; --disable-gpu is only
//   added when the user has not named GPU flags of their own.
void PrepareWebEngine() {
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  std::string flags = current != nullptr ? current : "";
  if (flags.find("gpu") == std::string::npos) {
    if (!flags.empty()) flags += ' ';
    flags += "--disable-gpu";
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void CheckWebEngineMarked() {
#if defined(VEMO_SANITIZER) && !defined(VEMO_TSAN)
  if (&vemo_web_engine_marked == nullptr) {
    std::fprintf(stderr,
                 "This program makes a web page but is not marked for the web engine: mark it in its CMakeLists "
                 "(vemo_web_engine_program, or WEB_ENGINE of vemo_test_binary).\n");
    std::abort();
  }
#endif
}
