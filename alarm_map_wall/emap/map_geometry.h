// Where things lie on the map window, in its client coordinates: the icons of
// camera points and sub-map links, their hit areas and name boxes, and the
// rectangle the picture is drawn in as it is zoomed and moved.
//
// An icon stored at (x, y) is drawn with its top-left at (x - 14, y - 14),
// whatever the zoom and move of the picture; the pointer hits it strictly
// within 10 pixels on both axes.
#pragma once

#include "platform/win_types.h"

namespace mapgeom {

constexpr int kIconOffset = 14;
constexpr int kHitDistance = 10;

// The pointer `p` on the icon stored at `at`.
bool Hits(POINT at, POINT p);

// A place measured in a window of size `from`, in a window of size `to` over
// which the picture is stretched the same way: each axis scaled by to / from,
// rounded to the nearest pixel. A size not above zero on either side (a place
// measured in no known size) leaves the place as it is.
POINT Rescale(POINT p, SIZE from, SIZE to);

// The top-left corner of the icon stored at `at`.
POINT IconCorner(POINT at);

// The box of a point's name, `text` wide and high: its bottom edge on the
// icon's top edge, its horizontal centre on the icon's left edge.
RECT NameBox(POINT at, SIZE text);

// One zoom step of the picture rectangle `r` in a client area `client` for a
// picture of natural size `picture`. Zoom in grows each direction in which
// `r` is smaller than the picture by (picture - client) / 10 on each side;
// zoom out shrinks each direction in which `r` is larger than the client by
// the same amount.
RECT ZoomIn(RECT r, SIZE client, SIZE picture);
RECT ZoomOut(RECT r, SIZE client, SIZE picture);

// The picture's origin while moving: `origin` kept, in each axis, between
// (client - size) and 0 (at 0 when the picture is smaller than the client).
POINT ClampPan(POINT origin, SIZE client, SIZE size);

}  // namespace mapgeom
