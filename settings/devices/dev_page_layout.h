// Where the device page puts its controls for a client rectangle: the group
// form across the top with its three buttons, the device source, the device
// form in two columns of label and field, the device buttons with the hint,
// and the found-camera list (with its two tick boxes) filling the rest.
#pragma once

#include <QRect>
#include <map>

// Control id -> its rectangle in the page (a combo box's without its list).
std::map<int, QRect> DevPageLayout(const QRect& client);

// The widths of the found-camera list's eight columns for a list this wide:
// shares of a quarter of the width, together the whole width.
void FoundListColumnWidths(int listWidth, int widths[8]);
