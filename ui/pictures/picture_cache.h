// The pictures of the skin, decoded once: a picture file is read and decoded
// the first time it is asked for, and again only once the file has changed
// (its size, time or identity, looked at on every call); the stretched copies
// that windows draw as their backgrounds are made once per size. A picture is
// known by its path, so the pictures of another skin folder are pictures of
// their own. Safe from any thread.
//
// Bounded: at most kMaxPictures files and kSizesPerPicture stretched sizes of
// each are kept (the least recently used go first); a picture larger than
// kMaxCachedPixels is decoded at every call and never kept.
#pragma once

#include <QImage>
#include <QSize>
#include <string>

namespace picturecache {

constexpr int kMaxPictures = 256;
constexpr int kSizesPerPicture = 4;
constexpr qint64 kMaxCachedPixels = 4096 * 2160;

// The decoded picture of the file (the program's ANSI path); a null image when
// the file is missing or is not a picture.
QImage Picture(const std::string& path);

// The picture stretched to `size` with a smooth filter, in a format drawn
// without conversion; null as above, or for an empty size.
QImage Stretched(const std::string& path, const QSize& size);

// How many times files were read and decoded since the start (status, tests).
unsigned long long Decodes();

}  // namespace picturecache
