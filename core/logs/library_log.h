// The log lines of the libraries that run inside the program and log through
// Qt's categories: Harlen (category "harlen", e.g. its refusal of an NVR's
// configuration text) and the relay library (category "vemo.pelk", e.g. a
// live video it refuses over the forwarding server's limit) go into the
// client log, warnings at level 3, other messages at 6. Every other category
// keeps the handler it had. The client log installs it as it is loaded.
#pragma once

#include <QtGlobal>

class QMessageLogContext;
class QString;

// Installs the handler (once; later calls do nothing).
void InstallLibraryLog();

// The handler: the library categories into WriteLog, the rest to the handler
// that was installed before it.
void LibraryLogHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
