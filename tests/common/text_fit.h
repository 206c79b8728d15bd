// Texts that do not fit their controls: every visible label, check box, radio
// button, push button, group box, skinned button caption, combo box item, list
// column title and table cell below a window is measured in the font it is
// drawn with against the rectangle it is drawn in (less the frame and padding
// its style draws around it). A text that its control or column cuts short is
// no misfit when the control shows it whole in its tool tip (the walk rests
// the pointer on it and reads the tip). A label's text must also keep clear of
// the controls beside it and of the lines of the group boxes around it.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include "common/text_fit_measure.h"

// The controls of `root` (root included) that are visible in it and whose text
// is cut (and not whole in a tool tip), wraps out of its rectangle, runs under
// a neighbour or is crossed by a frame line.
std::vector<TextMisfit> TextsThatDoNotFit(const QWidget* root);

// Controls that lie across one another: two shown controls of one parent
// (edits, lists, buttons, labels ...; not frames and containers) whose
// rectangles share more than a sliver. A control that covers another hides
// its text and takes the clicks meant for it. `needed` and `available` give
// the width and height the two share.
std::vector<TextMisfit> ControlsThatOverlap(const QWidget* root);

// Text drawn into a picture (a bar's names and times), which no control
// measures: in each area of `picture`, the pixels of the `ink` colour must keep
// clear of the area's edges, else the text is cut there (and an area with no
// ink at all shows no text).
struct InkArea {
  std::string what;
  QRect area;
  bool hasText = true;
};
std::vector<TextMisfit> TextsCutInPicture(const QImage& picture, const std::vector<InkArea>& areas, const QColor& ink);
