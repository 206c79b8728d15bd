// The tool tip of a text that its control cuts short: a control shows the
// whole text when the pointer rests on it, and nothing where its text is whole.
#pragma once

#include <QString>

class QEvent;
class QWidget;

// Answers a tool-tip event (QEvent::ToolTip, a QHelpEvent) with `tip` shown
// at the pointer over `over`, or, when `tip` is empty, with no tool tip (one
// shown is hidden). True: the event is handled.
bool ShowCutTextTip(QEvent* event, const QString& tip, QWidget* over);
