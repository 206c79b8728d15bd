// Cursors of the skin from cursor files (".cur"): the picture and its hot spot.
#pragma once

#include <QCursor>
#include <string>

// The cursor of the file (ANSI path in the program's form); `fallback` when
// the file is missing or no cursor file. The cursor is the program's own: it
// is set on a widget, never as the system's.
QCursor LoadCursorFile(const std::string& path, Qt::CursorShape fallback = Qt::ArrowCursor);
