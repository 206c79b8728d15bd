// Writes a picture as a snapshot file: a BMP, a JPG, or the raw picture (one
// frame of planar YUV 4:2:0, 8 bits, BT.601 limited range, no header).
#pragma once

#include <QImage>
#include <string>

namespace snapshotwriter {

enum class Kind { kRaw, kJpg, kBmp };

// The kind of the players' picture format setting: 0 raw data, 1 JPG, 2 (and
// any other value) BMP.
Kind KindOfPictureFormat(long format);

// ansiPath: the program's Windows-form path of the file, or of a folder (ending
// in a backslash or naming an existing folder), in which the file is named
// "YYYYMMDDHHMMSSmmm" from the local time. The extension is the kind's
// (".bmp", ".jpg", ".yuv"); a raw file's name also carries the picture's size,
// "_<width>x<height>" before ".yuv", which a raw frame needs to be read back.
// Missing folders are made; the file is replaced whole. Returns the ANSI path
// written, empty on failure.
std::string Save(const QImage& picture, Kind kind, const std::string& ansiPath);

// The raw frame of a picture (width and height rounded up to even numbers
// for the chroma planes' sake).
QByteArray RawFrame(const QImage& picture);

}  // namespace snapshotwriter
