// Text drawn into an image, and the reading of a Qt bitmap into an image.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>

#include "platform/text/codepage.h"
#include "ui/raster/raster_image.h"

// Converts a Qt image into this raster image and renders text into it. CreateFromBitmap rebuilds
// the image at the Qt image's size and depth. It copies the colour table for palette images and
// otherwise each pixel's colour, flipping rows so Qt's top row becomes the last stored row.
// DrawString lays text out with QFont and paints it white on black into a work QImage. It reads
// that image through CreateFromBitmap into a second raster image, then paints the given colour
// into this image wherever the work image is lit.
bool CRasterImage::CreateFromBitmap(const QImage& bitmap, bool transparency) {
  if (!Destroy()) return false;
  if (bitmap.isNull()) {
    SetError("GetDIBits failed");
    return false;
  }
  const int w = bitmap.width();
  const int h = bitmap.height();
  bool withAlpha = false;
  // Alpha is kept only when asked for, when the source is a 32-bit image with an alpha channel,
  // and when at least one pixel is not fully transparent; an image whose alpha is zero everywhere
  // is read as opaque.
  if (transparency && bitmap.hasAlphaChannel() && bitmap.depth() == 32) {
    for (int y = 0; y < h && !withAlpha; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        if (qAlpha(line[x]) != 0) {
          withAlpha = true;
          break;
        }
      }
    }
  }
  // With alpha, the colour part is stored at 24 bits and the alpha separately through AlphaCreate;
  // otherwise the Qt depth is used as it is.
  DWORD bpp = withAlpha ? 24 : static_cast<DWORD>(bitmap.depth());
  if (!Create(w, h, bpp, RASTER_FORMAT_UNKNOWN)) return false;
  if (GetPaletteSize()) {
    QList<QRgb> table = bitmap.colorTable();
    // Only as many entries as both the Qt colour table and this image's palette hold are copied.
    for (int i = 0; i < table.size() && i < static_cast<int>(GetPaletteSize()); ++i) {
      RGBQUAD q;
      q.rgbRed = static_cast<BYTE>(qRed(table[i]));
      q.rgbGreen = static_cast<BYTE>(qGreen(table[i]));
      q.rgbBlue = static_cast<BYTE>(qBlue(table[i]));
      SetPaletteColor(static_cast<BYTE>(i), q);
    }
  }
  if (withAlpha) AlphaCreate();
  const QImage argb = bitmap.convertToFormat(QImage::Format_ARGB32);
  for (int r = 0; r < h; ++r) {
    const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(r));
    // Qt row 0 is the top but stored row 0 is the bottom, so for h = 4 the Qt row 0 goes to y = 3.
    long y = h - 1 - r;
    for (int x = 0; x < w; ++x) {
      if (GetPaletteSize()) {
        // Palette images take the index from the original image, not from the ARGB copy.
        SetPixelIndex(x, y, static_cast<BYTE>(bitmap.pixelIndex(x, r)));
        continue;
      }
      RGBQUAD q;
      q.rgbRed = static_cast<BYTE>(qRed(line[x]));
      q.rgbGreen = static_cast<BYTE>(qGreen(line[x]));
      q.rgbBlue = static_cast<BYTE>(qBlue(line[x]));
      q.rgbReserved = static_cast<BYTE>(qAlpha(line[x]));
      SetPixelColor(x, y, q, withAlpha);
    }
  }
  return true;
}

bool CRasterImage::DrawString(QPainter* /*hdc*/, long x, long y, const char* text, RGBQUAD colour, const char* fontFace,
                              long height, long weight, BYTE italic, BYTE underline, bool setAlpha) {
  // Without a bitmap there is nothing to draw into, and this counts as success.
  if (!dib_) return true;
  QFont font;
  if (fontFace) font.setFamily(codepage::ToQString(std::string(fontFace).substr(0, 31)));
  // The sign of height is dropped, so -12 and 12 both give 12-pixel text; 0 keeps the default
  // size.
  if (height != 0) font.setPixelSize(static_cast<int>(height < 0 ? -height : height));
  if (weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp<long>(weight, 1, 1000)));
  font.setItalic(italic != 0);
  font.setUnderline(underline != 0);

  const QString str = codepage::ToQString(text ? text : "");
  const QFontMetrics metrics(font);
  // An empty string gets zero height, so the box is empty and the call returns early with success.
  const QSize box(metrics.horizontalAdvance(str), str.isEmpty() ? 0 : metrics.height());
  if (box.isEmpty()) return true;

  // White text on black in a work bitmap of the text box's size.
  QImage bitmap(box, QImage::Format_RGB32);
  if (bitmap.isNull()) return false;
  bitmap.fill(Qt::black);
  {
    QPainter painter(&bitmap);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), box), Qt::AlignLeft | Qt::AlignTop, str);
  }
  CRasterImage textImage;
  if (!textImage.CreateFromBitmap(bitmap, false)) return false;

  // Every pixel the glyphs touch at all takes the full colour; the top of the
  // text box lands on row y counted from the top.
  const long h = head_.biHeight;
  for (long r = 0; r < box.height(); ++r) {
    for (long c = 0; c < box.width(); ++c) {
      // The work image is stored bottom-up too, so row r from the top is read at box.height() - 1
      // - r; a zero blue channel means no glyph touched that pixel.
      if (textImage.GetPixelColor(c, box.height() - 1 - r, false).rgbBlue == 0) continue;
      // For h = 100, y = 10 and r = 0, the pixel goes to stored row 89.
      SetPixelColor(x + c, h - 1 - (y + r), colour, setAlpha);
    }
  }
  return true;
}
