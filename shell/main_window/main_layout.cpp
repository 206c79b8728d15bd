/*
 * Computes the main window's rectangles from the screen size; each RECT is left, top, right,
 * bottom.
 */
#include "shell/main_window/main_layout.h"

namespace {
constexpr int kColumnX = 10;
constexpr int kColumnWidth = 219;
constexpr int kButtonHeight = 23;
}  // namespace

RECT RectXYWH(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

MainLayout MainLayout::ForScreen(int width, int height) {
  MainLayout layout;
  layout.W = width;
  layout.H = height;
  // Integer scaling of a 52-pixel header at 768 rows: 768 gives 52, and 1080 gives 56160 / 768 =
  // 73.
  layout.T = height * 52 / 768;
  return layout;
}

RECT MainLayout::PageRect() const { return RECT{235, T + 39, W - 8, H - 10}; }

// The three title buttons are 26 wide and abut: close spans W - 32 to W - 6, and minimise ends
// where close starts.
RECT MainLayout::CloseButton() const { return RectXYWH(W - 32, 2, 26, 17); }
RECT MainLayout::MinimiseButton() const { return RectXYWH(W - 58, 2, 26, 17); }
RECT MainLayout::SettingsButton() const { return RectXYWH(W - 84, 2, 26, 17); }

RECT MainLayout::NavigationBar() const { return RectXYWH(0, T - 35, W, 34); }
RECT MainLayout::VideoToolbar() const { return RectXYWH(kColumnX, T - 1, W - 18, 40); }
RECT MainLayout::LogToolPanel() const { return RectXYWH(kColumnX, T - 1, W, 40); }
RECT MainLayout::ConfigManager() const { return RECT{kColumnX, T - 1, W - 8, H - 10}; }
RECT MainLayout::PtzPanel() const { return RectXYWH(kColumnX, H - 333, kColumnWidth, 300); }
RECT MainLayout::AlarmListPanel() const { return RectXYWH(kColumnX, H - 310, kColumnWidth, 277); }

// Panel bottoms meet the buttons below them: T + 39 + (H - T - 95) = H - 56, the closed PTZ button
// top; the short panel ends at H - 356, the open one.
RECT MainLayout::DevicePanelLive() const { return RectXYWH(kColumnX, T + 39, kColumnWidth, H - T - 95); }
RECT MainLayout::DevicePanelShort() const { return RectXYWH(kColumnX, T + 39, kColumnWidth, H - T - 395); }
RECT MainLayout::DevicePanelFull() const { return RectXYWH(kColumnX, T + 39, kColumnWidth, H - T - 49); }

RECT MainLayout::ColumnButton(int top) { return RectXYWH(kColumnX, top, kColumnWidth, kButtonHeight); }

RECT MainLayout::TabUnderline() const { return RECT{15, T - 4, W, T - 1}; }
