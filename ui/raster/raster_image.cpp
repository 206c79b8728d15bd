// Core of the raster image: the pixel block, palette, pixel access, drawing of
// rectangles and lines, copying and rescaling.
#include "ui/raster/raster_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// The block comes from std::calloc in Create, so it is released with std::free and not with
// delete.
void CRasterImage::FreeDeleter::operator()(BYTE* p) const { std::free(p); }

CRasterImage::CRasterImage(DWORD imageType) : type_(imageType) {}

// Sub-images are released first. Destroy then frees the block unless this image is a ghost, which
// never holds one in ownDib_.
CRasterImage::~CRasterImage() {
  frames_.clear();
  layers_.clear();
  Destroy();
}

// Empties everything tied to the pixel block, including alpha, selection, frames and layers, but
// keeps type_, lastError_, transparency, DPI and the other description fields. It frees the owned
// block and does not check for a ghost.
void CRasterImage::Reset() {
  ownDib_.reset();
  dib_ = nullptr;
  bits_ = nullptr;
  ghostOf_ = nullptr;
  head_ = BITMAPINFOHEADER{};
  effWidth_ = 0;
  alpha_.clear();
  selection_.clear();
  frames_.clear();
  layers_.clear();
  cacheValid_ = false;
}

bool CRasterImage::Destroy() {
  // Because a ghost refuses, Create on a ghost returns null and the shared block is left alone.
  if (ghostOf_) return false;
  Reset();
  return true;
}

void CRasterImage::UpdateHeaderPointers() {
  if (!dib_) {
    bits_ = nullptr;
    return;
  }
  // Rows start after the 40-byte header and the palette; an 8-bit image has 40 + 256 * 4 = 1064
  // bytes before its bottom row. head_ must already be set when this runs.
  bits_ = dib_ + sizeof(BITMAPINFOHEADER) + head_.biClrUsed * sizeof(RGBQUAD);
}

BYTE* CRasterImage::Create(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD imageType) {
  if (!Destroy()) return nullptr;
  if (width == 0 || height == 0) {
    SetError("CRasterImage::Create : width and height must be greater than zero");
    return nullptr;
  }
  // Depths round up to 1, 4, 8 or 24. For example, 2 becomes 4, 5 becomes 8, and 16 or 32 become
  // 24.
  DWORD bpp = bitsPerPixel <= 1 ? 1 : bitsPerPixel <= 4 ? 4 : bitsPerPixel <= 8 ? 8 : 24;
  // The product is taken in double so that it cannot wrap. 16384 x 16384 at 8 bpp is exactly
  // RASTER_MAX_MEMORY and is refused.
  if (static_cast<double>(width) * static_cast<double>(height) * bpp / 8.0 >= RASTER_MAX_MEMORY) {
    SetError("RASTER_MAX_MEMORY exceeded");
    return nullptr;
  }
  // Only the indexed depths get a full palette; a 24-bit image has none, and biClrUsed 0 is what
  // the rest of the class tests for that.
  DWORD paletteSize = bpp == 1 ? 2 : bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
  // The memory check above keeps every one of these well inside 32 bits.
  DWORD effWidth = static_cast<DWORD>(((static_cast<uint64_t>(width) * bpp + 31) / 8) & ~3ull);
  // Rows are padded to 4 bytes. At width 5 and 24 bpp: (120 + 31) / 8 = 18, masked down to 16.
  DWORD imageSize = effWidth * height;

  size_t total = sizeof(BITMAPINFOHEADER) + paletteSize * sizeof(RGBQUAD) + imageSize;
  // Cleared memory: a file that holds fewer pixels than its header promises
  // shows black there, never what the heap held before.
  BYTE* block = static_cast<BYTE*>(std::calloc(total, 1));
  if (!block) {
    SetError("CRasterImage::Create can't allocate memory");
    return nullptr;
  }
  ownDib_.reset(block);
  dib_ = block;
  head_ = BITMAPINFOHEADER{};
  head_.biSize = sizeof(BITMAPINFOHEADER);
  head_.biWidth = static_cast<LONG>(width);
  head_.biHeight = static_cast<LONG>(height);
  head_.biPlanes = 1;
  head_.biBitCount = static_cast<WORD>(bpp);
  head_.biCompression = BI_RGB;
  head_.biSizeImage = imageSize;
  head_.biClrUsed = paletteSize;
  // The header is copied into the block so that GetDIB yields a complete bitmap. The palette stays
  // all zero (black) until it is set.
  std::memcpy(dib_, &head_, sizeof(head_));
  effWidth_ = effWidth;
  type_ = imageType;
  alpha_.clear();
  cacheValid_ = false;
  UpdateHeaderPointers();
  // Returns the bottom stored row, or null on any failure, with the reason in lastError_.
  return bits_;
}

RGBQUAD* CRasterImage::GetPalette() const {
  // Null for 24-bit images, which have no palette.
  if (!dib_ || head_.biClrUsed == 0) return nullptr;
  return reinterpret_cast<RGBQUAD*>(dib_ + sizeof(BITMAPINFOHEADER));
}

BYTE* CRasterImage::GetBits(DWORD row) const {
  if (!dib_) return nullptr;
  // Rows count from the bottom; past the height the result is null.
  if (row == 0) return bits_;
  if (row < GetHeight()) return bits_ + static_cast<size_t>(row) * effWidth_;
  return nullptr;
}

void CRasterImage::CopyDescription(const CRasterImage& from) {
  // Copies no pixels, header or type, only the decoder-facing description.
  lastError_ = from.lastError_;
  transIndex_ = from.transIndex_;
  transColor_ = from.transColor_;
  xDpi_ = from.xDpi_;
  yDpi_ = from.yDpi_;
  enabled_ = from.enabled_;
  cancel_ = from.cancel_;
  numFrames_ = from.numFrames_;
}

void CRasterImage::Ghost(const CRasterImage& owner) {
  // An image that owns pixels frees them first; a ghost has nothing to free.
  if (!IsGhost()) Destroy();
  Reset();
  // A ghost of a ghost points at the first owner, so ghostOf_ never chains more than one step.
  const CRasterImage& root = owner.ghostOf_ ? *owner.ghostOf_ : owner;
  CopyDescription(owner);
  head_ = owner.head_;
  effWidth_ = owner.effWidth_;
  type_ = owner.type_;
  // The block is borrowed. ownDib_ stays empty, and no alpha or selection is shared.
  dib_ = owner.dib_;
  ghostOf_ = &root;
  UpdateHeaderPointers();
}

void CRasterImage::Transfer(CRasterImage& from) {
  // Whatever this image held is freed first; the block and the planes are then moved in.
  Reset();
  CopyDescription(from);
  type_ = from.type_;
  head_ = from.head_;
  effWidth_ = from.effWidth_;
  ownDib_ = std::move(from.ownDib_);
  dib_ = from.dib_;
  // Taking over a ghost makes this a ghost of the same owner.
  ghostOf_ = from.ghostOf_;
  alpha_ = std::move(from.alpha_);
  selection_ = std::move(from.selection_);
  frames_ = std::move(from.frames_);
  layers_ = std::move(from.layers_);
  UpdateHeaderPointers();
  // The source keeps its description but no pixels, so it is valid to reuse or destroy.
  from.Reset();
}

void CRasterImage::Copy(const CRasterImage& src, bool copyPixels, bool copySelection, bool copyAlpha) {
  if (&src == this) return;
  // Copying a ghost yields another ghost, not a duplicate of the pixels.
  if (src.IsGhost()) {
    Ghost(src);
    return;
  }
  // This runs before Create so that the description is taken even when Create fails; the call
  // after Create repeats it on success.
  CopyDescription(src);
  if (!Create(src.GetWidth(), src.GetHeight(), src.GetBpp(), src.GetType())) return;
  CopyDescription(src);
  if (copyPixels && src.dib_) {
    size_t total = sizeof(BITMAPINFOHEADER) + head_.biClrUsed * sizeof(RGBQUAD) + head_.biSizeImage;
    // Source and copy have equal width, depth and palette size, so the whole block (header,
    // palette and rows) matches byte for byte.
    std::memcpy(dib_, src.dib_, total);
  } else if (src.dib_ && head_.biClrUsed) {
    // Without pixels, only the palette is copied; the rows stay zero.
    std::memcpy(GetPalette(), src.GetPalette(), std::min<DWORD>(head_.biClrUsed, 256) * sizeof(RGBQUAD));
  }
  // Create has already cleared both planes, so an absent or unrequested plane stays empty.
  if (copySelection && !src.selection_.empty()) selection_ = src.selection_;
  if (copyAlpha && !src.alpha_.empty()) alpha_ = src.alpha_;
}

// --- palette and transparency ---

void CRasterImage::SetPaletteColor(BYTE index, COLORREF colour) {
  RGBQUAD q;
  // A COLORREF holds red in its low byte; its bytes are placed in RGBQUAD order.
  q.rgbBlue = GetBValue(colour);
  q.rgbGreen = GetGValue(colour);
  q.rgbRed = GetRValue(colour);
  SetPaletteColor(index, q);
}

void CRasterImage::SetPaletteColor(BYTE index, RGBQUAD colour) {
  RGBQUAD* pal = GetPalette();
  // Indexes past the palette, and any index on a 24-bit image, are ignored.
  if (!pal || index >= head_.biClrUsed) return;
  colour.rgbReserved = 0;
  pal[index] = colour;
  // The nearest-index cache may refer to the old entry, so it is dropped.
  cacheValid_ = false;
}

RGBQUAD CRasterImage::GetPaletteColor(BYTE index) const {
  RGBQUAD* pal = GetPalette();
  // Out of range gives an all-zero colour.
  if (!pal || index >= head_.biClrUsed) return RGBQUAD{};
  return pal[index];
}

void CRasterImage::SetTransparentIndex(long index) {
  if (index < 0) {
    transIndex_ = -1;
    return;
  }
  // An index past the palette becomes 0. On a 24-bit image, any non-negative index becomes 0.
  transIndex_ = index < static_cast<long>(head_.biClrUsed) ? index : 0;
}

RGBQUAD CRasterImage::GetTransparentColor() const {
  // Indexed images with a transparent index take its palette colour; otherwise transColor_ is
  // used.
  if (head_.biBitCount < 24 && transIndex_ >= 0) {
    return GetPaletteColor(static_cast<BYTE>(transIndex_));
  }
  return transColor_;
}

BYTE CRasterImage::GetNearestIndex(RGBQUAD c) {
  RGBQUAD* pal = GetPalette();
  if (!pal) return 0;
  // The last looked-up colour is cached, so repeated pixels of one colour, as in a line, skip the
  // search. The fourth byte is not compared.
  if (cacheValid_ && cacheColour_.rgbBlue == c.rgbBlue && cacheColour_.rgbGreen == c.rgbGreen &&
      cacheColour_.rgbRed == c.rgbRed) {
    return cacheIndex_;
  }
  // The largest possible squared distance, 3 * 255^2 = 195075, is below this start value, so entry
  // 0 always sets a best.
  long best = 200000;
  int bestIndex = 0;
  for (DWORD i = 0; i < head_.biClrUsed; ++i) {
    long db = pal[i].rgbBlue - c.rgbBlue;
    long dg = pal[i].rgbGreen - c.rgbGreen;
    long dr = pal[i].rgbRed - c.rgbRed;
    // For a black/white palette and grey (100,100,100): black scores 30000 and white 72075, so
    // index 0 is chosen.
    long d = db * db + dg * dg + dr * dr;
    if (d == 0) {
      bestIndex = static_cast<int>(i);
      break;
    }
    if (d < best) {
      best = d;
      bestIndex = static_cast<int>(i);
    }
  }
  cacheValid_ = true;
  cacheColour_ = c;
  cacheIndex_ = static_cast<BYTE>(bestIndex);
  return cacheIndex_;
}

// --- pixels ---

bool CRasterImage::IsInside(long x, long y) const {
  // Without pixels nothing is inside, so every pixel accessor then does nothing or returns zero.
  return dib_ && x >= 0 && y >= 0 && x < head_.biWidth && y < head_.biHeight;
}

BYTE CRasterImage::GetPixelIndex(long x, long y) const {
  if (!IsInside(x, y)) return 0;
  const BYTE* row = bits_ + static_cast<size_t>(y) * effWidth_;
  switch (head_.biBitCount) {
    // Even x takes the high nibble; at 1 bpp, x 0 is bit 7. A 24-bit image has no index, so the
    // result is 0.
    case 8: return row[x];
    case 4: {
      BYTE b = row[x >> 1];
      return (x & 1) ? (b & 0x0F) : (b >> 4);
    }
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    default: return 0;
  }
}

void CRasterImage::SetPixelIndex(long x, long y, BYTE index) {
  if (!IsInside(x, y)) return;
  BYTE* row = bits_ + static_cast<size_t>(y) * effWidth_;
  switch (head_.biBitCount) {
    case 8: row[x] = index; break;
    case 4: {
      BYTE& b = row[x >> 1];
      // Only the low nibble, or at 1 bpp only bit 0, of the index is stored.
      index &= 0x0F;
      b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | index) : static_cast<BYTE>((b & 0x0F) | (index << 4));
      break;
    }
    case 1: {
      BYTE& b = row[x >> 3];
      BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
      b = (index & 1) ? static_cast<BYTE>(b | mask) : static_cast<BYTE>(b & ~mask);
      break;
    }
    default: break;
  }
}

RGBQUAD CRasterImage::GetPixelColor(long x, long y, bool getAlpha) const {
  if (!dib_) return RGBQUAD{};
  if (!IsInside(x, y)) {
    // Outside points give the transparent colour when one is set, else the colour of pixel (0,0).
    if (transIndex_ >= 0) return GetTransparentColor();
    x = 0;
    y = 0;
  }
  RGBQUAD c;
  if (head_.biClrUsed) {
    c = GetPaletteColor(GetPixelIndex(x, y));
  } else {
    // 24-bit rows hold blue, green and red at x * 3.
    const BYTE* p = bits_ + static_cast<size_t>(y) * effWidth_ + x * 3;
    c.rgbBlue = p[0];
    c.rgbGreen = p[1];
    c.rgbRed = p[2];
    c.rgbReserved = 0;
  }
  // The alpha plane, when present, replaces the fourth byte.
  if (getAlpha && !alpha_.empty()) c.rgbReserved = AlphaGet(x, y);
  return c;
}

void CRasterImage::SetPixelColor(long x, long y, RGBQUAD c, bool setAlpha) {
  if (!IsInside(x, y)) return;
  if (head_.biClrUsed) {
    // Indexed images store the nearest palette entry, so the colour read back may differ from the
    // one set.
    SetPixelIndex(x, y, GetNearestIndex(c));
  } else {
    BYTE* p = bits_ + static_cast<size_t>(y) * effWidth_ + x * 3;
    p[0] = c.rgbBlue;
    p[1] = c.rgbGreen;
    p[2] = c.rgbRed;
  }
  if (setAlpha && !alpha_.empty()) AlphaSet(x, y, c.rgbReserved);
}

// --- alpha plane ---

bool CRasterImage::AlphaCreate() {
  if (!dib_) return false;
  if (alpha_.empty()) {
    // A new plane is fully opaque; an existing plane is kept.
    alpha_.assign(static_cast<size_t>(GetWidth()) * GetHeight(), 255);
  }
  return true;
}

BYTE CRasterImage::AlphaGet(long x, long y) const {
  if (alpha_.empty() || !IsInside(x, y)) return 0;
  // Alpha rows are exactly width bytes long, without the 4-byte padding of the pixel rows.
  return alpha_[static_cast<size_t>(y) * GetWidth() + x];
}

void CRasterImage::AlphaSet(long x, long y, BYTE value) {
  if (alpha_.empty() || !IsInside(x, y)) return;
  alpha_[static_cast<size_t>(y) * GetWidth() + x] = value;
}

// --- drawing into the image ---

bool CRasterImage::DrawRectangle(long left, long top, long right, long bottom, DWORD pixelValue, bool fill) {
  // Only 8- and 24-bit images are drawn on.
  if (!dib_ || head_.biBitCount < 8) return false;
  long w = head_.biWidth;
  long h = head_.biHeight;
  // Clamping squeezes a rectangle lying off the image onto its nearest edge. The swaps below
  // accept corners in either order.
  left = std::clamp(left, 0L, w - 1);
  right = std::clamp(right, 0L, w - 1);
  top = std::clamp(top, 0L, h - 1);
  bottom = std::clamp(bottom, 0L, h - 1);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);

  // 8-bit images take the low byte as the index; 24-bit images take the value
  // as a COLORREF.
  auto put = [&](long x, long rowFromTop) {
    // Rows counted from the top become stored row h - 1 - r.
    BYTE* row = bits_ + static_cast<size_t>(h - 1 - rowFromTop) * effWidth_;
    if (head_.biBitCount == 8) {
      row[x] = static_cast<BYTE>(pixelValue & 0xFF);
    } else {
      row[x * 3] = GetBValue(pixelValue);
      row[x * 3 + 1] = GetGValue(pixelValue);
      row[x * 3 + 2] = GetRValue(pixelValue);
    }
  };
  for (long r = top; r <= bottom; ++r) {
    // Fill draws every row. An outline draws the top and bottom rows whole and only the two side
    // pixels in between.
    if (fill || r == top || r == bottom) {
      for (long x = left; x <= right; ++x) put(x, r);
    } else {
      put(left, r);
      put(right, r);
    }
  }
  return true;
}

void CRasterImage::DrawLine(long x1, long x2, long y1, long y2, RGBQUAD colour, bool setAlpha) {
  if (!dib_) return;
  long h = head_.biHeight;
  long dx = std::labs(x2 - x1);
  long dy = std::labs(y2 - y1);
  long sx = x2 >= x1 ? 1 : -1;
  long sy = y2 >= y1 ? 1 : -1;
  long x = x1;
  long y = y1;
  bool xLonger = dx >= dy;
  long longer = xLonger ? dx : dy;
  long shorter = xLonger ? dy : dx;
  // The accumulator starts at half the longer run, so the steps on the shorter axis fall midway.
  // (0,0) to (4,2) gives (0,0),(1,1),(2,1),(3,2),(4,2).
  long acc = longer / 2;
  for (long i = 0; i <= longer; ++i) {
    // y 0 maps to stored row h, which lies outside and is skipped.
    SetPixelColor(x, h - y, colour, setAlpha);
    acc += shorter;
    // With equal endpoints, longer is 0 and the guard leaves a single pixel.
    if (acc >= longer && longer > 0) {
      acc -= longer;
      if (xLonger) y += sy;
      else x += sx;
    }
    if (xLonger) x += sx;
    else y += sy;
  }
}

void CRasterImage::DrawLineColor(long x1, long x2, long y1, long y2, COLORREF colour) {
  RGBQUAD q;
  q.rgbBlue = GetBValue(colour);
  q.rgbGreen = GetGValue(colour);
  q.rgbRed = GetRValue(colour);
  // The alpha plane is never written by this overload.
  DrawLine(x1, x2, y1, y2, q, false);
}

// --- rescaling ---

bool CRasterImage::Resample(long newWidth, long newHeight, int /*mode*/, CRasterImage* target) {
  if (newWidth <= 0 || newHeight <= 0) return false;
  if (!dib_) return false;
  // At the same size, the result is a plain copy into target, or nothing when there is no target.
  if (newWidth == head_.biWidth && newHeight == head_.biHeight) {
    if (target) target->Copy(*this);
    return true;
  }
  // The result is built in a separate image so that the source stays readable through the loop; it
  // replaces this image or fills target only at the end.
  CRasterImage out(type_);
  out.CopyDescription(*this);
  if (!out.Create(newWidth, newHeight, head_.biBitCount, type_)) {
    SetError(out.GetLastError());
    return false;
  }
  // With the same palette, nearest-index lookups in out return the source's own entries.
  if (head_.biClrUsed) std::memcpy(out.GetPalette(), GetPalette(), head_.biClrUsed * sizeof(RGBQUAD));
  if (!alpha_.empty()) out.AlphaCreate();

  // Shrinking 100 columns to 40 gives a scale of 2.5, so output column 3 reads source column 7.
  float xScale = static_cast<float>(head_.biWidth) / static_cast<float>(newWidth);
  float yScale = static_cast<float>(head_.biHeight) / static_cast<float>(newHeight);
  for (long j = 0; j < newHeight; ++j) {
    progress_ = static_cast<BYTE>(j * 100 / newHeight);
    // On cancel, the partial result is dropped and this image is unchanged.
    if (cancel_) return false;
    long sy = std::min(static_cast<long>(j * yScale), static_cast<long>(head_.biHeight) - 1);
    for (long i = 0; i < newWidth; ++i) {
      long sx = std::min(static_cast<long>(i * xScale), static_cast<long>(head_.biWidth) - 1);
      out.SetPixelColor(i, j, GetPixelColor(sx, sy, false), false);
      if (!alpha_.empty()) out.AlphaSet(i, j, AlphaGet(sx, sy));
    }
  }
  if (target) {
    target->Transfer(out);
  } else {
    Transfer(out);
  }
  return true;
}
