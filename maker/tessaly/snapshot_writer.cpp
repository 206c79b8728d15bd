/*
 * Writes a picture to disk as BMP, JPG or a headerless YUV 4:2:0 frame, converting to YUV itself
 * with integer arithmetic. Save picks the file name (a timestamp inside a folder, plus the raw
 * frame's size), builds all the bytes in memory, then makes missing folders and writes the file in
 * one call. An encoding failure returns an empty path before anything on disk is made.
 */
#include "tessaly/snapshot_writer.h"

#include <QBuffer>
#include <QDateTime>
#include <algorithm>
#include <array>

#include "platform/files/file_api.h"
#include "platform/files/paths.h"

namespace snapshotwriter {
namespace {

// Makes the folder named by the prefix before each separator position, keeping those that exist.
// With positions 2, 4 and 6 in C:\a\b\x.bmp the prefixes are C: (skipped as a drive), C:\a and
// C:\a\b. The first folder that cannot be made ends the walk with false.
bool MakeParents(const std::string& path) {
  for (size_t i : paths::SeparatorPositions(path)) {
    // A separator at position 0 would give an empty prefix.
    if (i == 0) continue;
    const std::string level = path.substr(0, i);
    if (level.size() == 2 && level[1] == ':') continue;  // a drive
    if (!fileapi::IsDirectory(level) && !fileapi::MakeDirectory(level)) return false;
  }
  return true;
}

const char* Extension(Kind kind) {
  switch (kind) {
    case Kind::kRaw: return ".yuv";
    case Kind::kJpg: return ".jpg";
    case Kind::kBmp: return ".bmp";
  }
  return ".bmp";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && QString::fromStdString(text.substr(text.size() - end.size()))
                                              .compare(QString::fromStdString(end), Qt::CaseInsensitive) == 0;
}

uint8_t Clamp(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

Kind KindOfPictureFormat(long format) {
  if (format == 0) return Kind::kRaw;
  if (format == 1) return Kind::kJpg;
  return Kind::kBmp;
}

QByteArray RawFrame(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  const int w = (rgb.width() + 1) & ~1;
  const int h = (rgb.height() + 1) & ~1;
  // A 641x480 picture becomes 642x480: 308160 luma bytes plus two 321x240 chroma planes, 462240
  // bytes in all.
  QByteArray frame(w * h * 3 / 2, '\0');
  auto* y = reinterpret_cast<uint8_t*>(frame.data());
  uint8_t* u = y + w * h;
  uint8_t* v = u + (w / 2) * (h / 2);
  // BT.601, limited range (what a player takes a plain yuv420p frame to be).
  auto pixel = [&rgb](int x, int row) {
    // Coordinates past an odd picture's last row or column repeat that edge, so the even padding
    // is filled.
    const uchar* p = rgb.constScanLine(std::min(row, rgb.height() - 1)) + 3 * std::min(x, rgb.width() - 1);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  for (int row = 0; row < h; ++row) {
    for (int x = 0; x < w; ++x) {
      const auto [r, g, b] = pixel(x, row);
      // White (255,255,255) gives ((220*255+128)>>8)+16 = 235; black gives 16.
      y[row * w + x] = Clamp(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    }
  }
  for (int row = 0; row < h / 2; ++row) {
    for (int x = 0; x < w / 2; ++x) {
      int r = 0, g = 0, b = 0;
      // Each chroma sample takes the mean of its 2x2 block: k runs left-top, right-top,
      // left-bottom, right-bottom.
      for (int k = 0; k < 4; ++k) {
        const auto c = pixel(2 * x + k % 2, 2 * row + k / 2);
        r += c[0];
        g += c[1];
        b += c[2];
      }
      r /= 4;
      g /= 4;
      b /= 4;
      u[row * (w / 2) + x] = Clamp(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      v[row * (w / 2) + x] = Clamp(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  }
  return frame;
}

std::string Save(const QImage& picture, Kind kind, const std::string& ansiPath) {
  if (picture.isNull() || ansiPath.empty()) return {};
  std::string path = ansiPath;
  if (paths::EndsWithSeparator(path) || fileapi::IsDirectory(path)) {
    if (!paths::EndsWithSeparator(path)) path += '\\';
    path += QDateTime::currentDateTime().toString("yyyyMMddHHmmsszzz").toStdString() + Extension(kind);
  }
  QByteArray bytes;
  if (kind == Kind::kRaw) {
    const std::string size =
        "_" + std::to_string((picture.width() + 1) & ~1) + "x" + std::to_string((picture.height() + 1) & ~1);
    // The size goes in only for a name ending in .yuv (any case) that does not already carry it:
    // a.yuv from a 641x480 picture becomes a_642x480.yuv, and a_642x480.yuv stays as it is.
    if (EndsWith(path, ".yuv") && !EndsWith(path, size + ".yuv")) path.insert(path.size() - 4, size);
    bytes = RawFrame(picture);
  } else {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPG is written at quality 90; -1 leaves BMP at Qt's default.
    if (!picture.save(&buffer, kind == Kind::kJpg ? "JPG" : "BMP", kind == Kind::kJpg ? 90 : -1)) return {};
  }
  if (!MakeParents(path)) return {};
  return fileapi::WriteWhole(path, bytes.constData(), static_cast<size_t>(bytes.size())) ? path : std::string();
}

}  // namespace snapshotwriter
