/*
 * Builds and paints the time-line bar's 8-bit palette pictures on CRasterImage. Every picture made
 * by CreateBarImage gets the shared palette and is cleared to the background, and the drawing
 * helpers take colours by palette index through PaletteColour. Row pictures receive a day map and
 * are then copied into the rows image, and the scale strips get their ticks and labels. Name texts
 * are rendered with Qt into a white-on-black mask and set pixel by pixel, so they are placed by
 * their drawn pixels.
 */
#include "records/playback/time_bar_images.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/text/codepage.h"
#include "records/playback/time_bar_geometry.h"

namespace timebar {

namespace {

struct PaletteEntry {
  BYTE index;
  COLORREF colour;
};

// Each index appears once: PaletteColour searches this list, and CreateBarImage loads every entry
// into a new image.
constexpr PaletteEntry kPalette[] = {
    {0, RGB(0, 0, 0)},       {1, RGB(248, 255, 248)}, {2, RGB(0, 220, 0)},       {3, RGB(220, 0, 0)},
    {4, RGB(220, 220, 220)}, {5, RGB(255, 0, 0)},     {6, RGB(0, 255, 0)},       {7, RGB(0, 0, 255)},
    {8, RGB(255, 255, 255)}, {9, RGB(255, 0, 0)},     {250, RGB(254, 254, 254)},
};

constexpr long kLabelTop = kScaleTop - 10;  // labels stand 10 pixels above the scale top
constexpr long kLabelHeight = 12;

RGBQUAD Quad(COLORREF colour) {
  RGBQUAD q;
  q.rgbRed = GetRValue(colour);
  q.rgbGreen = GetGValue(colour);
  q.rgbBlue = GetBValue(colour);
  return q;
}

// A tick at x from y (line convention) down to the base line.
void Tick(CRasterImage& strip, long x, long fromY) {
  // A tick runs in the line convention down to y 28, the bottom row, where each strip's base line
  // is drawn.
  strip.DrawLine(x, x, fromY, kScaleHeight, Quad(PaletteColour(kIndexBlack)));
}

}  // namespace

COLORREF PaletteColour(BYTE index) {
  for (const PaletteEntry& e : kPalette) {
    if (e.index == index) return e.colour;
  }
  // An index that is not in the palette gives black.
  return RGB(0, 0, 0);
}

bool CreateBarImage(CRasterImage& image, long width, long height) {
  if (width <= 0 || height <= 0) {
    // A width or height of zero or less destroys any picture held and fails.
    image.Destroy();
    return false;
  }
  if (!image.Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 8, 0)) return false;
  for (const PaletteEntry& e : kPalette) image.SetPaletteColor(e.index, e.colour);
  image.SetTransparentIndex(kIndexTransparent);
  ClearBarImage(image);
  return true;
}

void ClearBarImage(CRasterImage& image) {
  if (!image.IsValid()) return;
  for (DWORD row = 0; row < image.GetHeight(); ++row) {
    // Fills each stored line over its effective width, padding bytes included, with the background
    // index.
    std::memset(image.GetBits(row), kIndexBackground, image.GetEffWidth());
  }
}

void PaintDayMap(CRasterImage& row, const char* map, size_t length) {
  ClearBarImage(row);
  if (!row.IsValid() || !map) return;
  length = std::min<size_t>(length, kDayMinutes);
  size_t start = 0;
  // Paints runs rather than single minutes: "AAB" gives one green rectangle over x 0 to 1 and one
  // red rectangle at x 2, from row 3 to row 14.
  while (start < length) {
    size_t end = start + 1;
    while (end < length && map[end] == map[start]) ++end;
    const BYTE index = map[start] == 'A' ? kIndexSchedule : map[start] == 'B' ? kIndexAlarm : kIndexNoRecord;
    row.DrawRectangle(static_cast<long>(start), kMapTop, static_cast<long>(end - 1), kMapBottom, index, true);
    start = end;
  }
}

bool CopyRowInto(const CRasterImage& row, CRasterImage& rows, long y) {
  if (!row.IsValid() || !rows.IsValid() || row.GetWidth() != rows.GetWidth() || row.GetBpp() != rows.GetBpp())
    return false;
  const long rowHeight = static_cast<long>(row.GetHeight());
  const long rowsHeight = static_cast<long>(rows.GetHeight());
  // The picture must end above the last line. With rows 100 high and a row picture 20 high, y may
  // be 0 to 79.
  if (y < 0 || y + rowHeight >= rowsHeight) return false;
  for (long r = 0; r < rowHeight; ++r) {
    // Stored lines run bottom-up in both images.
    std::memcpy(rows.GetBits(static_cast<DWORD>(rowsHeight - 1 - (y + r))),
                row.GetBits(static_cast<DWORD>(rowHeight - 1 - r)), row.GetEffWidth());
  }
  return true;
}

void HLine(CRasterImage& image, long y, BYTE index) {
  if (!image.IsValid()) return;
  image.DrawLine(0, static_cast<long>(image.GetWidth()) - 1, y, y, Quad(PaletteColour(index)));
}

void VLine(CRasterImage& image, long x, long y1, long y2, BYTE index) {
  if (!image.IsValid()) return;
  image.DrawLine(x, x, y1, y2, Quad(PaletteColour(index)));
}

void Text(CRasterImage& image, long x, long y, const char* text, long height, long weight) {
  image.DrawString(nullptr, x, y, text, Quad(PaletteColour(kIndexBlack)), "Arial", height, weight, 0, 0);
}

namespace {

// The text's glyphs in white on black, cropped to the pixels they cover
// (crisp, one bit a pixel, as the bar's 8-bit pictures draw them).
QImage Glyphs(const QString& text, int pixels) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(font);
  const QRect ink = metrics.tightBoundingRect(text);
  if (ink.isEmpty()) return QImage();
  // Drawn with a 1-pixel margin so that no ink is lost at an edge, then cropped again below to the
  // pixels actually lit.
  QImage glyphs(ink.size() + QSize(2, 2), QImage::Format_RGB32);
  glyphs.fill(Qt::black);
  QPainter painter(&glyphs);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QPoint(1 - ink.left(), 1 - ink.top()), text);
  painter.end();
  // Down to the pixels drawn.
  int left = glyphs.width(), right = -1, top = glyphs.height(), bottom = -1;
  for (int y = 0; y < glyphs.height(); ++y) {
    for (int x = 0; x < glyphs.width(); ++x) {
      // A pixel counts as ink when its green channel is 128 or more: white text on a black ground.
      if (qGreen(glyphs.pixel(x, y)) < 128) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? QImage() : glyphs.copy(left, top, right - left + 1, bottom - top + 1);
}

void PutGlyphs(CRasterImage& image, const QImage& glyphs, long x, long y) {
  const long h = static_cast<long>(image.GetHeight());
  const long w = static_cast<long>(image.GetWidth());
  for (int r = 0; r < glyphs.height(); ++r) {
    for (int c = 0; c < glyphs.width(); ++c) {
      if (qGreen(glyphs.pixel(c, r)) < 128) continue;
      const long px = x + c, py = y + r;
      // Pixels outside the image are dropped. The y passed on is h - 1 - py, the same bottom-up
      // count that CopyRowInto uses.
      if (px >= 0 && px < w && py >= 0 && py < h) image.SetPixelIndex(px, h - 1 - py, kIndexBlack);
    }
  }
}

}  // namespace

bool FittedText(CRasterImage& image, long x, long top, long width, long height, const char* text, long largest) {
  constexpr int kSmallest = 10;
  // Nothing to draw counts as drawn whole, so an invalid image or an empty text returns true.
  if (!image.IsValid()) return true;
  const QString shown = codepage::ToQString(text ? text : "");
  if (shown.isEmpty()) return true;
  QImage glyphs;
  bool whole = false;
  // Tries each size from largest down to 10 pixels and stops at the first size whose glyphs fit
  // the band.
  for (int pixels = static_cast<int>(largest); pixels >= kSmallest && !whole; --pixels) {
    glyphs = Glyphs(shown, pixels);
    whole = glyphs.width() <= width && glyphs.height() <= height;
  }
  // At 10 pixels, one character at a time is dropped and "..." is added, until the glyphs fit or
  // the text is used up.
  if (!whole) {
    QString cut = shown;
    while (!cut.isEmpty() && (glyphs.isNull() || glyphs.width() > width || glyphs.height() > height)) {
      cut.chop(1);
      glyphs = Glyphs(cut + QStringLiteral("..."), kSmallest);
    }
  }
  if (glyphs.isNull()) return whole;
  PutGlyphs(image, glyphs, x, top + (height - glyphs.height()) / 2);
  return whole;
}

bool BuildHourStrip(CRasterImage& strip, long width) {
  if (!CreateBarImage(strip, width, kScaleHeight)) return false;
  for (int i = 0; i <= 48; ++i) {
    // 48 half-hour steps are spread over the width in floating point. A width of 960 puts a tick
    // every 20 pixels, and i = 48 lands on x 960.
    const long x = static_cast<long>(i * (static_cast<double>(width) / 48));
    if (i % 2 == 0) {
      // Whole hours get a long tick and a label from 0 to 24; half hours get a tick 4 pixels
      // shorter.
      Tick(strip, x, kScaleTop);
      char label[8];
      std::snprintf(label, sizeof(label), "%d", i / 2);
      Text(strip, x + 1, kLabelTop, label, kLabelHeight);
    } else {
      Tick(strip, x, kScaleTop + 4);
    }
  }
  HLine(strip, kScaleHeight, kIndexBlack);
  return true;
}

bool BuildMinuteStrip(CRasterImage& strip) {
  if (!CreateBarImage(strip, kDayMinutes * 4, kScaleHeight)) return false;
  for (int minute = 0; minute < kDayMinutes; ++minute) {
    const long x = 4L * minute;
    if (minute % 10 == 0) {
      Tick(strip, x, kScaleTop);
      char label[8];
      std::snprintf(label, sizeof(label), "%02d:%02d", minute / 60, minute % 60);
      Text(strip, x + 1, kLabelTop, label, kLabelHeight);
    } else {
      // Ten-minute ticks start at y 20 with an "HH:MM" label, five-minute ticks start at 22, and
      // all others at 25.
      Tick(strip, x, minute % 5 == 0 ? kScaleTop + 2 : kScaleTop + 5);
    }
  }
  HLine(strip, kScaleHeight, kIndexBlack);
  return true;
}

bool BuildSecondStrip(CRasterImage& strip, int firstHour) {
  if (!CreateBarImage(strip, kSecondStripWidth, kScaleHeight)) return false;
  // With firstHour 8, the strip covers seconds 28800 to 57599.
  const int first = firstHour * 3600;
  for (int s = 0; s < kSecondStripWidth / 2; ++s) {
    const long x = 2L * s;
    const int second = first + s;
    // Every 30 seconds there is a tick from y 12 and a label; every 10 seconds a tick from 20,
    // every 5 from 22, and the others from 25.
    if (second % 30 == 0) {
      Tick(strip, x, 12);
      char label[16];
      FormatHms(second, label);
      Text(strip, x + 1, kLabelTop, label, kLabelHeight);
    } else {
      Tick(strip, x, second % 10 == 0 ? kScaleTop : second % 5 == 0 ? kScaleTop + 2 : kScaleTop + 5);
    }
  }
  HLine(strip, kScaleHeight, kIndexBlack);
  return true;
}

}  // namespace timebar
