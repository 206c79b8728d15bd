// Geometry of the program's message box: the size of its text and where the
// window, the text and the buttons go for a text of that size.
#pragma once

#include <QString>

#include "platform/win_types.h"

class QFont;
class QFontMetrics;
class QSize;

// The text's size in the font, as the box draws it: the width of its widest
// line, the last one too, and one font height per line (a final line feed
// adds no empty line). The box is as wide as its text, in either language.
SIZE MeasureMessageText(const QString& text, const QFontMetrics& metrics);

struct ResMsgLayout {
  SIZE window;  // the whole window, frame included
  RECT text;    // the text control, in client coordinates
  RECT ok;      // the OK button
  RECT cancel;  // the Cancel button; empty when hidden
  bool showCancel = false;
};

// Types 5 to 9 confirm (OK and Cancel); any other type has OK alone.
bool IsConfirmType(int type);

// The window's width that its title bar needs to show `title` whole: the
// title in the bold font title bars use, and room for the bar's icon and its
// buttons (minimise, maximise, close) and their spacing.
int ResMsgTitleWidth(const QString& title, const QFont& font);
constexpr int kTitleBarRoom = 130;

// The window is (text width + 70) x (text height + 96), frame included, and
// at least `titleWidth` wide (a short message under a long title would cut
// the title); the buttons are centred in it.
ResMsgLayout LayoutResMsg(SIZE textSize, int type, int titleWidth = 0);

// The frame a window system adds around the box's client area, as far as the
// layout counts it: a caption bar and borders at least 34 pixels high, as the
// layout's 96 pixels under the text allow for, so that a window system that
// adds less (or nothing: a bare display) leaves no empty band under the buttons.
QSize ResMsgFrame(const QSize& actual);
