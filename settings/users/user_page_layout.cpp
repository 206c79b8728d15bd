/*
 * Computes the rectangle of every control of the user page from the client rectangle, keyed by
 * control id, for the page to apply. The page is split into four stacked bands: groups, users,
 * roles and the caption. Each band's frame is a quarter of the height left after 55 pixels of
 * gaps. Inside a band, rows sit at fixed offsets from its top and at fixed x positions.
 */
#include "settings/users/user_page_layout.h"

namespace {

struct Cell {
  int id, x, width;
};

// Cell x and row y are offsets from the client's top-left corner; every cell of a row gets the
// same height, and a later call for the same id replaces the earlier rectangle.
void PlaceRow(std::map<int, QRect>& out, const QRect& client, int y, int height, std::initializer_list<Cell> cells) {
  for (const Cell& cell : cells) out[cell.id] = QRect(client.left() + cell.x, client.top() + y, cell.width, height);
}

// Three buttons of a part: add, remove, modify.
void PlaceButtons(std::map<int, QRect>& out, const QRect& client, int y, int add, int remove, int modify) {
  PlaceRow(out, client, y, 28, {{add, 19, 120}, {remove, 144, 120}, {modify, 269, 120}});
}

}  // namespace

std::map<int, QRect> UserPageLayout(const QRect& client) {
  std::map<int, QRect> out;
  const int w = client.width();
  const int h = client.height();
  // For example, h = 655 gives quarter = 150, so every frame is 150 pixels high.
  const int quarter = (h - 55) / 4;
  const int groupWidth = w - 14;

  PlaceRow(out, client, 0, quarter, {{1076, 3, groupWidth}});
  PlaceRow(out, client, 30, 23, {{1097, 14, 130}, {1099, 150, 150}, {1098, 320, 130}});
  PlaceRow(out, client, 30, 23, {{1079, 455, 150}});  // its list opens below, over the page
  PlaceButtons(out, client, 70, 1082, 1081, 1080);

  // With quarter = 150 the user band starts at 175, 25 pixels below the group frame.
  const int userTop = quarter + 25;
  PlaceRow(out, client, userTop, quarter, {{1077, 3, groupWidth}});
  PlaceRow(out, client, userTop + 30, 23, {{1100, 14, 130}, {1083, 150, 150}, {1101, 320, 130}});
  PlaceRow(out, client, userTop + 30, 23, {{1085, 455, 150}});
  PlaceRow(out, client, userTop + 60, 23, {{1102, 14, 130}, {1084, 150, 150}, {1103, 320, 130}, {1086, 455, 150}});
  PlaceButtons(out, client, userTop + 100, 1089, 1088, 1087);

  // Close to 2 * quarter + 50, but rounded from the whole expression; h = 655 gives (1310 - 110) /
  // 4 + 50 = 350.
  const int roleTop = (2 * h - 110) / 4 + 50;
  PlaceRow(out, client, roleTop, quarter, {{1078, 3, groupWidth}});
  PlaceRow(out, client, roleTop + 30, 23, {{1104, 14, 130}, {1106, 150, 150}});
  int buttonsTop = roleTop + 100;
  // A wide page puts all six rights on one row; a narrower one moves the last three to a second
  // row 28 pixels lower and pushes the buttons down from roleTop + 100 to roleTop + 118.
  if (w >= kUserPageOneRightsRow) {
    PlaceRow(out, client, roleTop + 60, 23,
             {{1105, 14, 150},
              {1006, 170, 150},
              {1011, 320, 150},
              {1090, 470, 150},
              {1092, 660, 190},
              {1091, 850, 190},
              {1093, 1040, 190}});
  } else {
    PlaceRow(out, client, roleTop + 60, 23, {{1105, 14, 150}, {1006, 170, 150}, {1011, 320, 150}, {1090, 470, 150}});
    PlaceRow(out, client, roleTop + 88, 23, {{1092, 170, 190}, {1091, 370, 150}, {1093, 520, 190}});
    buttonsTop = roleTop + 118;
  }
  PlaceButtons(out, client, buttonsTop, 1096, 1095, 1094);

  // h = 655 gives 3 * 600 / 4 + 75 = 525, 25 pixels below the role frame, which ends at 500.
  const int captionTop = 3 * (h - 55) / 4 + 75;
  PlaceRow(out, client, captionTop, 100, {{1353, 3, groupWidth}});
  PlaceRow(out, client, captionTop + 28, 25, {{1354, 14, 130}});
  // The edit takes the width left of the save button; with w = 800 it spans x 150 to 710 and the
  // button sits at 720, 60 wide.
  PlaceRow(out, client, captionTop + 30, 23, {{1048, 150, w - 240}, {1352, w - 80, 60}});
  return out;
}
