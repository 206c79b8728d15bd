#include "settings/devices/dev_page_layout.h"

#include <utility>

namespace {

constexpr int kLeft = 14;
constexpr int kLabelWidth = 130;
constexpr int kFieldWidth = 190;
constexpr int kColumnGap = 20;
constexpr int kRowHeight = 23;
constexpr int kRowStep = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kSearchButtonWidth = 110;
constexpr int kAddressLabelWidth = 110;
constexpr int kAddressFieldWidth = 130;
constexpr int kAddressCell = kAddressLabelWidth + 5 + kAddressFieldWidth + 10;

// The form's rows: label and field of the left column, then of the right.
struct FormRow {
  int leftLabel, leftField, rightLabel, rightField;
};
constexpr FormRow kRows[] = {
    {1125, 1114, 1126, 1054}, {1285, 1286, 1129, 1116}, {1127, 1117, 1128, 1115},
    {1130, 1049, 1131, 1051}, {1132, 1053, 1147, 1055}, {1133, 1050, 1134, 1052},
};

}  // namespace

std::map<int, QRect> DevPageLayout(const QRect& client) {
  std::map<int, QRect> at;
  const int x = client.left() + kLeft;
  const int top = client.top();
  auto put = [&](int id, int left, int y, int width, int height) { at[id] = QRect(left, top + y, width, height); };

  const int field = x + kLabelWidth + 5;
  put(1097, x, 12, kLabelWidth, kRowHeight);
  put(1099, field, 12, kFieldWidth, kRowHeight);
  const int groupButtons = field + kFieldWidth + kColumnGap;
  put(1082, groupButtons, 10, kButtonWidth, kButtonHeight);
  put(1081, groupButtons + kButtonWidth + 5, 10, kButtonWidth, kButtonHeight);
  put(1080, groupButtons + 2 * (kButtonWidth + 5), 10, kButtonWidth, kButtonHeight);

  put(1396, x, 50, kLabelWidth, kRowHeight);
  put(1397, field, 50, kFieldWidth, kRowHeight);
  put(1398, groupButtons, 50, kFieldWidth, kRowHeight);

  const int right = field + kFieldWidth + kColumnGap;
  const int rightField = right + kLabelWidth + 5;
  int y = 88;
  for (const FormRow& row : kRows) {
    put(row.leftLabel, x, y, kLabelWidth, kRowHeight);
    put(row.leftField, field, y, kFieldWidth, kRowHeight);
    put(row.rightLabel, right, y, kLabelWidth, kRowHeight);
    put(row.rightField, rightField, y, kFieldWidth, kRowHeight);
    y += kRowStep;
  }
  y += 4;
  put(1121, field, y, kButtonWidth, kButtonHeight);
  put(1119, field + kButtonWidth + 5, y, kButtonWidth, kButtonHeight);
  put(1120, field + 2 * (kButtonWidth + 5), y, kButtonWidth, kButtonHeight);
  // The hint follows the three buttons.
  const int hint = field + 3 * (kButtonWidth + 5) + 10;
  put(1140, hint, y + 2, rightField + kFieldWidth - hint, kRowHeight);

  // The LAN search: its buttons (search, batch add, modify camera, restore,
  // auto gain) and the count of devices found.
  y += kButtonHeight + 14;
  int left = x;
  for (int id : {1122, 1123, 1118, 1148, 1146}) {
    put(id, left, y, kSearchButtonWidth, kButtonHeight);
    left += kSearchButtonWidth + 5;
  }
  put(1301, left + 5, y + 2, kAddressCell - 5, kRowHeight);
  // A found camera's new addresses, label before field, three to a row; the
  // tick boxes of the list after the last two.
  y += kButtonHeight + 8;
  const std::pair<int, int> addresses[] = {{1151, 1141}, {1152, 1142}, {1153, 1144}, {1154, 1143}, {1155, 1145}};
  for (int i = 0; i < 5; ++i) {
    const int cellX = x + (i % 3) * kAddressCell;
    const int cellY = y + (i / 3) * (kRowHeight + 7);
    put(addresses[i].first, cellX, cellY, kAddressLabelWidth, kRowHeight);
    put(addresses[i].second, cellX + kAddressLabelWidth + 5, cellY, kAddressFieldWidth, kRowHeight);
  }
  y += kRowHeight + 7;
  put(1299, x + 2 * kAddressCell, y, kAddressCell / 2 - 5, kRowHeight);
  put(1300, x + 2 * kAddressCell + kAddressCell / 2, y, kAddressCell / 2 - 5, kRowHeight);
  y += kRowHeight + 7;
  const int listWidth = client.width() - 2 * kLeft;
  put(1124, x, y, listWidth > 0 ? listWidth : 0, client.bottom() - top - y - 10);
  return at;
}

void FoundListColumnWidths(int listWidth, int widths[8]) {
  // Shares in hundredths of a quarter: addresses wider, the short texts narrower.
  constexpr int kShares[8] = {55, 55, 60, 40, 40, 50, 50, 50};
  const int quarter = listWidth / 4;
  for (int i = 0; i < 8; ++i) widths[i] = quarter * kShares[i] / 100;
}
