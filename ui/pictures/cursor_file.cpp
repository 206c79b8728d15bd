#include "ui/pictures/cursor_file.h"

#include <QImage>
#include <QPixmap>
#include <algorithm>

#include "platform/files/file_api.h"

namespace {

// A cursor file is an icon file whose type word is 2 and whose first entry
// holds the hot spot where an icon keeps its planes and bit count.
constexpr size_t kHeader = 6;
constexpr size_t kEntry = 16;

unsigned Word(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

QCursor LoadCursorFile(const std::string& path, Qt::CursorShape fallback) {
  std::string bytes;
  if (!fileapi::ReadWhole(path, bytes) || bytes.size() < kHeader + kEntry) return QCursor(fallback);
  if (Word(bytes, 0) != 0 || Word(bytes, 2) != 2 || Word(bytes, 4) < 1) return QCursor(fallback);
  const int hotX = static_cast<int>(Word(bytes, kHeader + 4));
  const int hotY = static_cast<int>(Word(bytes, kHeader + 6));
  // The picture decoder reads icon files: the same bytes with the icon's type word.
  bytes[2] = 1;
  const QImage picture =
      QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "ICO");
  if (picture.isNull()) return QCursor(fallback);
  return QCursor(QPixmap::fromImage(picture), std::min(hotX, picture.width() - 1),
                 std::min(hotY, picture.height() - 1));
}
