// The e-map's two record files in the program folder's "MapData":
// "MapInfo.dll" holds the maps and "MapDevInfo.dll" the camera points, each a
// run of fixed-size records one after another (plain record files despite
// their extension). Integers are 32-bit little-endian; texts are GBK, ended by
// a zero inside their field and padded with zeros.
//
//   MapInfo, 3084 bytes            MapDevInfo, 1292 bytes
//     0     nType (0 map, 1 sub)     0     szMapName (1024)
//     4     szName (1024)            1024  szDevName (256)
//     1028  szPicture (1024)         1280  nAlarm (0 normal icon)
//     2052  szParent (1024)          1284  x
//     3076  x                        1288  y
//     3080  y
//
// Beside them, "MapSizeInfo.dll" holds the size of the map window that each
// map's places (its camera points and the links of its sub-maps) are measured
// in, so that they keep their place on the picture in a window of another size:
//
//   MapSizeInfo, 1032 bytes
//     0     szMapName (1024)
//     1024  nWidth (client width of the map window)
//     1028  nHeight
//
// A map without a record there has its places in the window as it is.
//
// A field read from a file may lack its zero (a file written by something
// else, or damaged): every text is read through FieldText, which stops at the
// field's end. Records keep their bytes as read, so a file loaded and saved
// again is the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/fixed_text.h"
#include "platform/files/file_api.h"

struct MapInfo {
  int32_t nType = 0;          // 0 a top-level map, 1 a sub-map placed on its parent
  char szName[1024] = {};     // unique over all maps (exact byte comparison)
  char szPicture[1024] = {};  // full path of the map picture
  char szParent[1024] = {};   // the parent map's name; empty for a top-level map
  int32_t x = 0;              // a sub-map's link on its parent, client coordinates of the map window
  int32_t y = 0;
};

struct MapDevInfo {
  char szMapName[1024] = {};  // the map that shows the point
  char szDevName[256] = {};   // the device's DevName
  int32_t nAlarm = 0;         // 0 the normal icon, else the alarm icon
  int32_t x = 0;              // the point's centre, client coordinates of the map window
  int32_t y = 0;
};

struct MapSizeInfo {
  char szMapName[1024] = {};  // the map whose places are measured in this size
  int32_t nWidth = 0;         // the map window's client size they were placed in
  int32_t nHeight = 0;
};

constexpr size_t kMapInfoSize = 3084;
constexpr size_t kMapDevInfoSize = 1292;
constexpr size_t kMapSizeInfoSize = 1032;

// The text of a record field, never past the field.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return FixedTextView(field);
}

// A record's bytes in the file's layout, and back (`bytes` holds a whole record).
void EncodeMapInfo(const MapInfo& map, unsigned char* bytes);
void EncodeMapDevInfo(const MapDevInfo& point, unsigned char* bytes);
MapInfo DecodeMapInfo(const unsigned char* bytes);
MapDevInfo DecodeMapDevInfo(const unsigned char* bytes);
void EncodeMapSizeInfo(const MapSizeInfo& size, unsigned char* bytes);
MapSizeInfo DecodeMapSizeInfo(const unsigned char* bytes);

// The two files below a program folder (ANSI, ending in a separator):
// "<folder>MapData\MapInfo.dll" and "<folder>MapData\MapDevInfo.dll".
std::string MapInfoFilePath(const std::string& programFolder);
std::string MapDevInfoFilePath(const std::string& programFolder);
std::string MapSizeInfoFilePath(const std::string& programFolder);  // "<folder>MapData\MapSizeInfo.dll"

// What a read of a record file found: why it could not be opened (kMissing:
// there is none), and the bytes of a last record cut off.
struct MapFileRead {
  fileapi::DataFileError error = fileapi::DataFileError::kNone;
  size_t partialBytes = 0;
};

// Reads every whole record of a file; a trailing part of a record is left
// (and logged). A file that cannot be opened gives no records.
std::vector<MapInfo> ReadMapInfoFile(const std::string& path, MapFileRead* read = nullptr);
std::vector<MapDevInfo> ReadMapDevInfoFile(const std::string& path, MapFileRead* read = nullptr);
std::vector<MapSizeInfo> ReadMapSizeInfoFile(const std::string& path, MapFileRead* read = nullptr);

// Whether a record read holds what the program writes: each text ended by a
// zero inside its field, with no control character before it, and a map of
// type 0 or 1. A record of other bytes (a damaged file) is of no use.
bool IsSoundRecord(const MapInfo& map);
bool IsSoundRecord(const MapDevInfo& point);
bool IsSoundRecord(const MapSizeInfo& size);

// Writes the whole file from the records, in their order. The file is
// replaced whole: a crash while writing leaves the old one. False when it
// cannot be written (its folder is missing, for one); the folder is not made.
bool WriteMapInfoFile(const std::string& path, const std::vector<MapInfo>& maps);
bool WriteMapDevInfoFile(const std::string& path, const std::vector<MapDevInfo>& points);
bool WriteMapSizeInfoFile(const std::string& path, const std::vector<MapSizeInfo>& sizes);
