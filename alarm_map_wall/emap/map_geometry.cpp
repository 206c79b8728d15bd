#include "alarm_map_wall/emap/map_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace mapgeom {

namespace {

// Positions come from the record files as they are: the sums are taken wide
// and brought back into range, so no value of a file overflows.
LONG Narrow(int64_t value) {
  return static_cast<LONG>(
      std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

}  // namespace

bool Hits(POINT at, POINT p) {
  const int64_t dx = static_cast<int64_t>(p.x) - at.x;
  const int64_t dy = static_cast<int64_t>(p.y) - at.y;
  return dx > -kHitDistance && dx < kHitDistance && dy > -kHitDistance && dy < kHitDistance;
}

POINT Rescale(POINT p, SIZE from, SIZE to) {
  if (from.cx <= 0 || from.cy <= 0 || to.cx <= 0 || to.cy <= 0) return p;
  // Halves rounded away from zero; no value of a file overflows.
  const auto scale = [](LONG value, LONG num, LONG den) {
    const double scaled = std::round(static_cast<double>(value) * num / den);
    return Narrow(static_cast<int64_t>(std::clamp(scaled, -9.0e18, 9.0e18)));
  };
  return POINT{scale(p.x, to.cx, from.cx), scale(p.y, to.cy, from.cy)};
}

POINT IconCorner(POINT at) {
  return POINT{Narrow(static_cast<int64_t>(at.x) - kIconOffset), Narrow(static_cast<int64_t>(at.y) - kIconOffset)};
}

RECT NameBox(POINT at, SIZE text) {
  const POINT corner = IconCorner(at);
  const int64_t left = static_cast<int64_t>(corner.x) - text.cx / 2;
  const int64_t top = static_cast<int64_t>(corner.y) - text.cy;
  return RECT{Narrow(left), Narrow(top), Narrow(left + text.cx), corner.y};
}

namespace {

// A step of a picture smaller than the client would turn the zoom round: none.
LONG Step(LONG picture, LONG client) { return std::max<LONG>(0, (picture - client) / 10); }

}  // namespace

RECT ZoomIn(RECT r, SIZE client, SIZE picture) {
  if (r.Width() < picture.cx) {
    const LONG step = Step(picture.cx, client.cx);
    r.left -= step;
    r.right += step;
  }
  if (r.Height() < picture.cy) {
    const LONG step = Step(picture.cy, client.cy);
    r.top -= step;
    r.bottom += step;
  }
  return r;
}

RECT ZoomOut(RECT r, SIZE client, SIZE picture) {
  if (r.Width() > client.cx) {
    const LONG step = Step(picture.cx, client.cx);
    r.left += step;
    r.right -= step;
  }
  if (r.Height() > client.cy) {
    const LONG step = Step(picture.cy, client.cy);
    r.top += step;
    r.bottom -= step;
  }
  return r;
}

POINT ClampPan(POINT origin, SIZE client, SIZE size) {
  const LONG lowX = std::min<LONG>(0, client.cx - size.cx);
  const LONG lowY = std::min<LONG>(0, client.cy - size.cy);
  return POINT{std::clamp<LONG>(origin.x, lowX, 0), std::clamp<LONG>(origin.y, lowY, 0)};
}

}  // namespace mapgeom
