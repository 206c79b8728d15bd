// Where things are on the map window: the hit test, icon corners and name
// boxes, the zoom steps and their limits, the move's clamps.
#include <gtest/gtest.h>

#include <climits>

#include "alarm_map_wall/emap/map_geometry.h"

namespace {

using namespace mapgeom;

TEST(MapGeometry, APointerHitsAnIconStrictlyWithinTenPixelsOnBothAxes) {
  const POINT at{100, 200};
  const struct {
    int dx, dy;
    bool hits;
  } cases[] = {
      {0, 0, true},   {9, 9, true},    {-9, -9, true}, {9, -9, true},   {10, 0, false},  {-10, 0, false},
      {0, 10, false}, {0, -10, false}, {9, 10, false}, {10, 10, false}, {-11, 3, false}, {3, 11, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    EXPECT_EQ(Hits(at, POINT{at.x + c.dx, at.y + c.dy}), c.hits);
  }
  // Positions of a damaged file at the ends of the range neither overflow nor hit far away.
  EXPECT_FALSE(Hits(POINT{INT_MIN, INT_MIN}, POINT{INT_MAX, INT_MAX}));
  EXPECT_TRUE(Hits(POINT{INT_MAX, INT_MIN}, POINT{INT_MAX - 9, INT_MIN + 9}));
}

TEST(MapGeometry, IconsSitFourteenPixelsUpAndLeftAndNamesStandOnThem) {
  const POINT corner = IconCorner(POINT{100, 200});
  EXPECT_EQ(corner.x, 86);
  EXPECT_EQ(corner.y, 186);
  const RECT name = NameBox(POINT{100, 200}, SIZE{40, 16});
  EXPECT_EQ(name.bottom, 186) << "the box's bottom edge on the icon's top edge";
  EXPECT_EQ(name.top, 170);
  EXPECT_EQ((name.left + name.right) / 2, 86) << "its centre on the icon's left edge";
  EXPECT_EQ(name.right - name.left, 40);
  const POINT clamped = IconCorner(POINT{INT_MIN, INT_MIN});
  EXPECT_EQ(clamped.x, INT_MIN);
}

// A 1000 x 800 client and a 2000 x 1400 picture: zoom in grows by 100 and 60
// on each side until the rectangle is at least the picture; zoom out shrinks
// back to the client and no further.
TEST(MapGeometry, ZoomStepsStopAtThePictureAndAtTheClient) {
  const SIZE client{1000, 800};
  const SIZE picture{2000, 1400};
  RECT r{0, 0, 1000, 800};
  r = ZoomIn(r, client, picture);
  EXPECT_EQ(r, (RECT{-100, -60, 1100, 860}));
  int steps = 1;
  while (r.Width() < picture.cx || r.Height() < picture.cy) {
    r = ZoomIn(r, client, picture);
    ASSERT_LT(++steps, 20);
  }
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(r, (RECT{-500, -300, 1500, 1100}));
  EXPECT_EQ(ZoomIn(r, client, picture), r) << "nothing changes at the picture's size";
  for (int i = 0; i < 5; ++i) r = ZoomOut(r, client, picture);
  EXPECT_EQ(r, (RECT{0, 0, 1000, 800}));
  EXPECT_EQ(ZoomOut(r, client, picture), r) << "nothing changes at the client's size";

  // Each direction on its own: a picture wider than the client but not higher.
  const RECT wide = ZoomIn(RECT{0, 0, 1000, 800}, client, SIZE{3000, 700});
  EXPECT_EQ(wide, (RECT{-200, 0, 1200, 800}));
  // A picture smaller than the client never turns a step round.
  EXPECT_EQ(ZoomIn(RECT{0, 0, 1000, 800}, client, SIZE{400, 300}), (RECT{0, 0, 1000, 800}));
  EXPECT_EQ(ZoomOut(RECT{0, 0, 1100, 900}, client, SIZE{400, 300}), (RECT{0, 0, 1100, 900}));
}

TEST(MapGeometry, TheMovedPictureStaysOverTheClient) {
  const SIZE client{1000, 800};
  const SIZE size{2000, 1400};
  const struct {
    POINT wanted;
    POINT kept;
  } cases[] = {
      {{-300, -200}, {-300, -200}},
      {{50, 20}, {0, 0}},              // the left and top edges stay at the client's
      {{-1500, -900}, {-1000, -600}},  // the right and bottom edges too
      {{-1000, 0}, {-1000, 0}},
  };
  for (const auto& c : cases) {
    const POINT kept = ClampPan(c.wanted, client, size);
    EXPECT_EQ(kept.x, c.kept.x);
    EXPECT_EQ(kept.y, c.kept.y);
  }
  const POINT small = ClampPan(POINT{30, -30}, client, SIZE{500, 400});
  EXPECT_EQ(small.x, 0) << "a picture smaller than the client stays at the origin";
  EXPECT_EQ(small.y, 0);
}

}  // namespace

// A place measured in a window of one size, in a window of another over which
// the picture is stretched the same way; no known size leaves it as it is.
TEST(MapGeometry, APlaceIsScaledFromTheWindowItWasMeasuredIn) {
  const struct {
    POINT p;
    SIZE from;
    SIZE to;
    POINT expected;
  } cases[] = {
      {{960, 540}, {1920, 1080}, {1366, 768}, {683, 384}},     // the middle stays the middle
      {{1919, 1079}, {1920, 1080}, {1366, 768}, {1365, 767}},  // the last pixel stays in the window
      {{3, 3}, {1920, 1080}, {1366, 768}, {2, 2}},             // 2.13 and 2.13: nearest
      {{100, 100}, {400, 300}, {800, 600}, {200, 200}},
      {{-10, 5}, {100, 100}, {50, 50}, {-5, 3}},     // halves away from zero
      {{100, 100}, {0, 0}, {800, 600}, {100, 100}},  // no size known: as it is
      {{100, 100}, {800, 600}, {0, 600}, {100, 100}},
      {{100, 100}, {-800, 600}, {800, 600}, {100, 100}},
      {{2147483647, -2147483647 - 1}, {1, 1}, {2147483647, 2147483647}, {2147483647, -2147483647 - 1}},
  };
  for (const auto& c : cases) {
    const POINT got = mapgeom::Rescale(c.p, c.from, c.to);
    EXPECT_EQ(got.x, c.expected.x) << c.p.x << " from " << c.from.cx << " to " << c.to.cx;
    EXPECT_EQ(got.y, c.expected.y) << c.p.y << " from " << c.from.cy << " to " << c.to.cy;
  }
}
