/*
 * Turns the e-map's three record types to and from their fixed little-endian byte layouts, and
 * reads or writes whole record files of them. Each Encode function packs fields in layout order
 * through PutInt and PutField, and the matching Decode unpacks them in the same order. ReadRecords
 * and WriteRecords apply one such function to each record of a file. Reading keeps every whole
 * record whatever its bytes; the IsSoundRecord checks let the caller decide which decoded records
 * to drop.
 */
#include "alarm_map_wall/emap/map_records.h"

#include <cstdio>
#include <cstring>

#include "core/config_files/config_xml.h"
#include "core/logs/client_log.h"
#include "platform/files/file_api.h"

// Each check ties the bytes the Encode and Decode functions walk to the record size: for MapInfo,
// three texts of 1024 bytes plus three 4-byte integers make 3084. A field resized in the header
// stops the build instead of shifting every later record in a file.
static_assert(sizeof(MapInfo::szName) + sizeof(MapInfo::szPicture) + sizeof(MapInfo::szParent) + 3 * 4 == kMapInfoSize);
static_assert(sizeof(MapDevInfo::szMapName) + sizeof(MapDevInfo::szDevName) + 3 * 4 == kMapDevInfoSize);
static_assert(sizeof(MapSizeInfo::szMapName) + 2 * 4 == kMapSizeInfoSize);

namespace {

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01, and -2
// becomes FE FF FF FF through the unsigned cast. Both integer helpers advance the cursor they are
// given, so calls in sequence lay fields end to end.
void PutInt(unsigned char*& at, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) *at++ = static_cast<unsigned char>(bits >> (8 * i));
}

int32_t GetInt(const unsigned char*& at) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(*at++) << (8 * i);
  return static_cast<int32_t>(bits);
}

// Copies the whole field, including the zero padding and any bytes after the terminator, which is
// what keeps a loaded and saved record byte for byte the same.
template <size_t N>
void PutField(unsigned char*& at, const char (&field)[N]) {
  std::memcpy(at, field, N);
  at += N;
}

template <size_t N>
void GetField(const unsigned char*& at, char (&field)[N]) {
  std::memcpy(field, at, N);
  at += N;
}

// Every whole record of the file, decoded; the rest of a record at the end is logged.
template <class Record>
std::vector<Record> ReadRecords(const std::string& path, size_t size, Record (*decode)(const unsigned char*),
                                MapFileRead* read) {
  std::vector<Record> records;
  MapFileRead ignored;
  // With no caller struct, a local one takes the results. Either way it is reset first, so a
  // MapFileRead passed to several reads in a row carries only the last file's error and partial
  // count.
  MapFileRead& found = read != nullptr ? *read : ignored;
  found = MapFileRead{};
  fileapi::DataFileError& error = found.error;
  FILE* file = fileapi::OpenDataFile(path, fileapi::kMaxDataFileBytes, &error);
  if (file == nullptr) {
    // A missing file is the normal empty case: it gives an empty list without a log line, while
    // any other open failure is logged.
    if (error != fileapi::DataFileError::kMissing) {
      WriteLog(6, "CMapDlg::LoadMapFiles(): %s is %s, left out", path.c_str(), fileapi::DataFileErrorText(error));
    }
    return records;
  }
  std::vector<unsigned char> bytes(size);
  // The loop decodes while fread fills a whole record. Its last call returns the bytes of a
  // cut-off tail, or 0 at a clean end, and that count becomes partialBytes; a 3000-byte MapInfo
  // file thus yields no records and partialBytes 3000.
  size_t got = 0;
  while ((got = std::fread(bytes.data(), 1, size, file)) == size) records.push_back(decode(bytes.data()));
  std::fclose(file);
  found.partialBytes = got;
  if (got != 0) {
    WriteLog(6, "CMapDlg::LoadMapFiles(): %s ends with %zu bytes of a partial record, left out", path.c_str(), got);
  }
  return records;
}

template <class Record>
bool WriteRecords(const std::string& path, const std::vector<Record>& records, size_t size,
                  void (*encode)(const Record&, unsigned char*)) {
  // An empty list gives an empty buffer, so the file is written with zero bytes rather than left
  // as it was.
  std::vector<unsigned char> bytes(records.size() * size);
  for (size_t i = 0; i < records.size(); ++i) encode(records[i], bytes.data() + i * size);
  return WriteProgramFile(path, bytes.data(), bytes.size());  // a cut save's leftover goes too
}

// A text field as the program writes it: ended by a zero inside the field,
// with no control character before it.
template <size_t N>
bool IsSoundText(const char (&field)[N]) {
  // length == N means strnlen found no zero in the field. Bytes 0x80 and above pass, so GBK texts
  // count as sound; only bytes below 0x20 before the zero fail.
  const size_t length = strnlen(field, N);
  if (length == N) return false;
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(field[i]) < 0x20) return false;
  }
  return true;
}

}  // namespace

// A MapInfo needs the type check as well as its three texts, so nType 2 fails even with
// well-formed names.
bool IsSoundRecord(const MapInfo& map) {
  return (map.nType == 0 || map.nType == 1) && IsSoundText(map.szName) && IsSoundText(map.szPicture) &&
         IsSoundText(map.szParent);
}

bool IsSoundRecord(const MapDevInfo& point) { return IsSoundText(point.szMapName) && IsSoundText(point.szDevName); }

bool IsSoundRecord(const MapSizeInfo& size) { return IsSoundText(size.szMapName); }

void EncodeMapInfo(const MapInfo& map, unsigned char* bytes) {
  unsigned char* at = bytes;
  PutInt(at, map.nType);
  PutField(at, map.szName);
  PutField(at, map.szPicture);
  PutField(at, map.szParent);
  PutInt(at, map.x);
  PutInt(at, map.y);
}

void EncodeMapDevInfo(const MapDevInfo& point, unsigned char* bytes) {
  unsigned char* at = bytes;
  PutField(at, point.szMapName);
  PutField(at, point.szDevName);
  PutInt(at, point.nAlarm);
  PutInt(at, point.x);
  PutInt(at, point.y);
}

MapInfo DecodeMapInfo(const unsigned char* bytes) {
  MapInfo map;
  const unsigned char* at = bytes;
  map.nType = GetInt(at);
  GetField(at, map.szName);
  GetField(at, map.szPicture);
  GetField(at, map.szParent);
  map.x = GetInt(at);
  map.y = GetInt(at);
  return map;
}

MapDevInfo DecodeMapDevInfo(const unsigned char* bytes) {
  MapDevInfo point;
  const unsigned char* at = bytes;
  GetField(at, point.szMapName);
  GetField(at, point.szDevName);
  point.nAlarm = GetInt(at);
  point.x = GetInt(at);
  point.y = GetInt(at);
  return point;
}

void EncodeMapSizeInfo(const MapSizeInfo& size, unsigned char* bytes) {
  unsigned char* at = bytes;
  PutField(at, size.szMapName);
  PutInt(at, size.nWidth);
  PutInt(at, size.nHeight);
}

MapSizeInfo DecodeMapSizeInfo(const unsigned char* bytes) {
  MapSizeInfo size;
  const unsigned char* at = bytes;
  GetField(at, size.szMapName);
  size.nWidth = GetInt(at);
  size.nHeight = GetInt(at);
  return size;
}

std::string MapInfoFilePath(const std::string& programFolder) { return programFolder + "MapData\\MapInfo.dll"; }

std::string MapSizeInfoFilePath(const std::string& programFolder) { return programFolder + "MapData\\MapSizeInfo.dll"; }

std::vector<MapSizeInfo> ReadMapSizeInfoFile(const std::string& path, MapFileRead* read) {
  return ReadRecords<MapSizeInfo>(path, kMapSizeInfoSize, &DecodeMapSizeInfo, read);
}

bool WriteMapSizeInfoFile(const std::string& path, const std::vector<MapSizeInfo>& sizes) {
  return WriteRecords<MapSizeInfo>(path, sizes, kMapSizeInfoSize, &EncodeMapSizeInfo);
}

std::string MapDevInfoFilePath(const std::string& programFolder) { return programFolder + "MapData\\MapDevInfo.dll"; }

std::vector<MapInfo> ReadMapInfoFile(const std::string& path, MapFileRead* read) {
  return ReadRecords<MapInfo>(path, kMapInfoSize, &DecodeMapInfo, read);
}

std::vector<MapDevInfo> ReadMapDevInfoFile(const std::string& path, MapFileRead* read) {
  return ReadRecords<MapDevInfo>(path, kMapDevInfoSize, &DecodeMapDevInfo, read);
}

bool WriteMapInfoFile(const std::string& path, const std::vector<MapInfo>& maps) {
  return WriteRecords<MapInfo>(path, maps, kMapInfoSize, &EncodeMapInfo);
}

bool WriteMapDevInfoFile(const std::string& path, const std::vector<MapDevInfo>& points) {
  return WriteRecords<MapDevInfo>(path, points, kMapDevInfoSize, &EncodeMapDevInfo);
}
