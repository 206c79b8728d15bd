/*
 * Sends Qt log messages whose category is "harlen" or "vemo.pelk", or a sub-category of either,
 * into WriteLog. Every other message goes to the handler that was installed before, or is printed
 * formatted to stderr when there was none. InstallLibraryLog stores that earlier handler in
 * g_previous, which the handler reads.
 */
#include "core/logs/library_log.h"

#include <QMessageLogContext>
#include <QString>
#include <cstdio>
#include <cstring>

#include "core/logs/client_log.h"
#include "platform/text/codepage.h"

namespace {

QtMessageHandler g_previous = nullptr;

// Harlen's, and the relay library's ("vemo.pelk": its refusals, dropped peers
// and protocol faults, which a server's operator reads in its log).
bool IsLibraryCategory(const char* category) {
  if (category == nullptr) return false;
  // A prefix counts only as a whole category or a dotted parent: "harlen.net" matches, "harlenx"
  // does not.
  for (const char* library : {"harlen", "vemo.pelk"}) {
    const size_t length = std::strlen(library);
    if (std::strncmp(category, library, length) == 0 && (category[length] == '\0' || category[length] == '.')) {
      return true;
    }
  }
  return false;
}

bool g_installed = false;

}  // namespace

void InstallLibraryLog() {
  // A second install would make g_previous this very handler, and other categories would then
  // recurse without end.
  if (g_installed) return;
  g_installed = true;
  g_previous = qInstallMessageHandler(&LibraryLogHandler);
}

void LibraryLogHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (IsLibraryCategory(context.category)) {
    // Warning, critical and fatal go in at level 3; debug and info at 6.
    const bool warning = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    WriteLog(warning ? 3 : 6, "%s: %s", context.category, codepage::FromQString(message).c_str());
    return;
  }
  if (g_previous != nullptr) {
    g_previous(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}
