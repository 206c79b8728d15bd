// Long notices in lines, as a reader of either language expects them: the
// program's message box is as wide as the longest line of its text, so a
// notice of several sentences is broken into lines of a readable length.
#pragma once

#include <QString>

// `paragraph` in lines of at most `columns` columns (a wide character, as a
// Chinese one, takes two; a word or a path longer than a line stands on a line
// of its own). A line breaks at a blank, or between two characters of which
// one is wide; never inside a word, a number or a path ("Config/DevInfo.xml"),
// never before closing punctuation ("，" "。" ")" ...) and never after opening
// punctuation ("（" "(" ...). No line begins or ends with a blank.
QString WrapNoticeParagraph(const QString& paragraph, int columns);

// The columns the program's notices are wrapped at.
constexpr int kNoticeColumns = 96;
