/*
 * Holds the e-map's maps, camera points and place sizes as three lists loaded from and saved to
 * the MapData record files, and keeps them consistent by name. Load filters each file's records
 * and notes for the user what each read found. It then brings the points in line with the device
 * list and writes the files back when that changed something. The editing methods find records by
 * exact byte comparison of field text and bump m_generation on each structural change. Pointers
 * handed out by the find and list methods point into the vectors, which an insert or erase may
 * invalidate.
 */
#include "alarm_map_wall/emap/map_store.h"

#include <algorithm>
#include <optional>
#include <set>

#include "core/config_files/config_xml.h"
#include "core/config_files/store_problems.h"
#include "core/devices/device_store_hold.h"
#include "core/devices/former_names.h"
#include "core/logs/client_log.h"
#include "core/stores/dev_info_store.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"

namespace {

// The text passes through a std::string so that CopyFixedText gets a zero-terminated string; it is
// fitted to the field, so a text too long for it ends up cut.
template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
  CopyFixedText(field, std::string(text).c_str());
}

// A text of a file for a log line: printable ASCII kept, the rest as '?'.
template <size_t N>
std::string LogText(const char (&field)[N]) {
  // Only the first 64 bytes of the field are logged. The range test replaces GBK bytes whether
  // char is signed (they compare below 0x20) or unsigned (they compare above 0x7E).
  std::string text(FieldText(field).substr(0, 64));
  for (char& c : text) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return text;
}

// The copy of these bytes already kept aside as <path>.bad, .bad.2 ..., or "".
std::string CopyKeptAside(const std::string& path, const std::string& bytes) {
  // Tries .bad, .bad.2, .bad.3 and so on in order, and stops at the first name that does not
  // exist, returning empty so the caller writes a new copy. A copy holding exactly these bytes
  // returns its name, so a damaged file seen on several starts is kept aside once; empty also
  // comes back when all 999 names hold other bytes.
  for (int n = 1; n < 1000; ++n) {
    const std::string copy = path + (n == 1 ? std::string(".bad") : ".bad." + std::to_string(n));
    if (!fileapi::Exists(copy)) return {};
    std::string kept;
    if (fileapi::ReadWhole(copy, kept) && kept == bytes) return copy;
  }
  return {};
}

// Notes for the user what a read of one of the files found (store_problems.h):
// a file that could not be read is left as it is (and not written); one with
// records of no use (`damaged`, or a last record cut off) is kept aside as it
// was before its sound records are written back without them.
void NoteMapFile(const std::string& path, const MapFileRead& read, int damaged) {
  ConfigFileProblem problem{ConfigFileProblem::kNone, path, ""};
  // damaged counts records that failed IsSoundRecord, and a cut-off tail adds one more: two
  // damaged records plus a partial tail give leftOut 3.
  const int leftOut = damaged + (read.partialBytes != 0 ? 1 : 0);
  // A file too large to open is reported as left as it is. Any other open failure except a missing
  // file is reported as unreadable, together with the kind of entry found at the path.
  if (read.error == fileapi::DataFileError::kTooLarge) {
    problem.kind = ConfigFileProblem::kLeft;
  } else if (read.error != fileapi::DataFileError::kNone && read.error != fileapi::DataFileError::kMissing) {
    problem.kind = ConfigFileProblem::kUnreadable;
    const fileapi::EntryKind entry = fileapi::KindOfNativeEntry(paths::NativePath(path));
    problem.entry = entry == fileapi::EntryKind::kFile ? fileapi::EntryKind::kMissing : entry;
  } else if (leftOut > 0) {
    std::string bytes;
    // The file is read again whole because the records kept in memory lack the damaged bytes. When
    // neither an earlier copy nor a new one exists, the problem is reported as left rather than
    // partly read.
    if (fileapi::ReadWhole(path, bytes)) {
      // A file read again before it was written (a later start while it is
      // held) is kept aside once.
      problem.copy = CopyKeptAside(path, bytes);
      if (problem.copy.empty()) problem.copy = fileapi::WriteAside(path, bytes.data(), bytes.size());
    }
    problem.kind = problem.copy.empty() ? ConfigFileProblem::kLeft : ConfigFileProblem::kPartlyRead;
    problem.leftOut = leftOut;
  }
  // A read with nothing to report still notes the file as read.
  if (problem.kind == ConfigFileProblem::kNone) {
    NoteStoreRead(path);
  } else {
    NoteStoreProblem(problem);
  }
}

}  // namespace

std::vector<std::string> CMapStore::Load(const std::string& programFolder) {
  // All three lists are cleared and the generation bumped before reading, so a failed read leaves
  // empty lists rather than stale ones.
  m_maps.clear();
  m_points.clear();
  m_sizes.clear();
  ++m_generation;
  // names gathers the accepted map names and is used again for the size file, so a size whose map
  // was left out is left out too.
  std::set<std::string> names;
  MapFileRead read;
  int damaged = 0;
  const std::string mapFile = MapInfoFilePath(programFolder);
  // The one MapFileRead serves all three files: ReadRecords resets it each time, and each
  // NoteMapFile call right after its loop sees that file's results.
  for (const MapInfo& map : ReadMapInfoFile(mapFile, &read)) {
    if (!IsSoundRecord(map)) {
      ++damaged;
    } else if (FieldText(map.szName).empty()) {
      WriteLog(6, "CMapDlg::LoadMapFiles(): a map record without a name is left out");
    } else if (!names.emplace(FieldText(map.szName)).second) {
      WriteLog(6, "CMapDlg::LoadMapFiles(): a second map named \"%s\" is left out", LogText(map.szName).c_str());
    } else {
      m_maps.push_back(map);
    }
  }
  NoteMapFile(mapFile, read, damaged);
  // damaged starts again at zero for each file, since each NoteMapFile call counts only its own
  // file.
  damaged = 0;
  const std::string pointFile = MapDevInfoFilePath(programFolder);
  for (const MapDevInfo& point : ReadMapDevInfoFile(pointFile, &read)) {
    if (!IsSoundRecord(point)) {
      ++damaged;
    } else if (FieldText(point.szMapName).empty() || FieldText(point.szDevName).empty()) {
      WriteLog(6, "CMapDlg::LoadMapFiles(): a camera point without a map or device name is left out (\"%s\", \"%s\")",
               LogText(point.szMapName).c_str(), LogText(point.szDevName).c_str());
    } else {
      m_points.push_back(point);
    }
  }
  NoteMapFile(pointFile, read, damaged);
  damaged = 0;
  const std::string sizeFile = MapSizeInfoFilePath(programFolder);
  for (const MapSizeInfo& size : ReadMapSizeInfoFile(sizeFile, &read)) {
    const std::string_view map = FieldText(size.szMapName);
    if (!IsSoundRecord(size)) {
      ++damaged;
    } else if (names.count(std::string(map)) == 0 || size.nWidth <= 0 || size.nHeight <= 0 || PlaceSize(map).cx != 0) {
      WriteLog(6, "CMapDlg::LoadMapFiles(): a place size of \"%s\" (%d x %d) is left out",
               LogText(size.szMapName).c_str(), static_cast<int>(size.nWidth), static_cast<int>(size.nHeight));
    } else {
      m_sizes.push_back(size);
    }
  }
  NoteMapFile(sizeFile, read, damaged);
  // An unread device list names no device: the points stay as they are.
  if (DeviceStoresHeld() || !FollowDeviceList()) return {};
  // This line is reached only when the stores are not held and FollowDeviceList changed a point;
  // while the stores are held, the || skips that call altogether.
  std::vector<std::string> failed = Save(programFolder);
  if (!failed.empty()) {
    WriteLog(3, "CMapDlg::LoadMapFiles(): a renamed or removed device's point stays in the file until its next save");
  }
  return failed;
}

bool CMapStore::FollowDeviceList() {
  // A point of a device renamed after the file was written takes the name it
  // has now; a point of a device no longer there (deleted, or a stream or
  // channel its device lost in a change, while the program ended before the
  // files were written) goes, so that no later device of its name takes its place.
  bool changed = false;
  // Renames run before removals, so a point under a former name first takes the device's current
  // name and then passes the lookup below.
  for (size_t i = 0; i < m_points.size(); ++i) {
    const std::string name(FieldText(m_points[i].szDevName));
    // RenamePoint is on the left of ||, so it runs for every point even after an earlier change.
    if (const std::optional<std::string> now = CurrentNameOf(name)) changed = RenamePoint(name, *now) || changed;
  }
  const size_t points = m_points.size();
  std::erase_if(m_points,
                [](const MapDevInfo& point) { return FindDevInfoByName(FieldText(point.szDevName)) == nullptr; });
  // A rename already bumps the generation inside RenamePoint, so only the erase needs a bump here.
  if (m_points.size() != points) ++m_generation;
  return changed || m_points.size() != points;
}

std::vector<std::string> CMapStore::Save(const std::string& programFolder) const {
  std::vector<std::string> failed;
  // The size file is written before the other two. With no sizes and no file on disk, nothing is
  // created and it counts as written; its failure is added to the list last, after the map and
  // point files.
  const std::string sizeFile = MapSizeInfoFilePath(programFolder);
  // No size to keep and no file to empty: nothing is made.
  const bool sizesWritten = (m_sizes.empty() && !fileapi::Exists(sizeFile)) || WriteMapSizeInfoFile(sizeFile, m_sizes);
  const std::string mapFile = MapInfoFilePath(programFolder);
  // A failed write does not stop the rest: each file is tried and its path collected.
  if (!WriteMapInfoFile(mapFile, m_maps)) failed.push_back(mapFile);
  const std::string pointFile = MapDevInfoFilePath(programFolder);
  // The alarm look is cleared on a copy, so the points in memory keep what they show while the
  // file always gets 0.
  std::vector<MapDevInfo> points = m_points;
  for (MapDevInfo& point : points) point.nAlarm = 0;
  if (!WriteMapDevInfoFile(pointFile, points)) failed.push_back(pointFile);
  if (!sizesWritten) failed.push_back(sizeFile);
  for (const std::string& file : failed) WriteLog(6, "CMapDlg::SaveMapFiles(): %s not written", file.c_str());
  return failed;
}

const MapInfo* CMapStore::FindMap(std::string_view name) const {
  for (const MapInfo& map : m_maps) {
    if (FieldText(map.szName) == name) return &map;
  }
  return nullptr;
}

bool CMapStore::AddMap(std::string_view name, std::string_view picture, int type, std::string_view parent, POINT link) {
  MapInfo map;
  SetField(map.szName, name);
  // The name is checked after SetField, so it is the cut name that must be non-empty and unique. A
  // rejected map leaves the lists and the generation as they were.
  if (FieldText(map.szName).empty() || FindMap(FieldText(map.szName)) != nullptr) return false;
  map.nType = type;
  SetField(map.szPicture, picture);
  SetField(map.szParent, parent);
  map.x = link.x;
  map.y = link.y;
  m_maps.push_back(map);
  ++m_generation;
  return true;
}

std::set<std::string> CMapStore::MapAndMapsBelow(std::string_view name) const {
  // By name; a loop of parents ends at a name seen.
  std::set<std::string> found{std::string(name)};
  std::vector<std::string> open{std::string(name)};
  while (!open.empty()) {
    const std::string current = open.back();
    open.pop_back();
    for (const MapInfo* sub : SubMapsOf(current)) {
      if (found.emplace(FieldText(sub->szName)).second) open.emplace_back(FieldText(sub->szName));
    }
  }
  return found;
}

bool CMapStore::HasPointsOnOrBelow(std::string_view name) const {
  // The given name is in the set even when no map of that name exists, so points naming it still
  // count.
  const std::set<std::string> maps = MapAndMapsBelow(name);
  return std::any_of(m_points.begin(), m_points.end(),
                     [&](const MapDevInfo& point) { return maps.count(std::string(FieldText(point.szMapName))) != 0; });
}

bool CMapStore::DeleteMap(std::string_view name, std::string* parent) {
  const MapInfo* found = FindMap(name);
  if (found == nullptr) return false;
  // The parent name is copied out before the erases, because found points into m_maps and becomes
  // invalid once maps are removed.
  const std::string kept(FieldText(found->szParent));
  const std::set<std::string> gone = MapAndMapsBelow(name);
  const auto isGone = [&](std::string_view text) { return gone.count(std::string(text)) != 0; };
  // Points, maps and place sizes on any removed map all go, so no record is left naming a map that
  // no longer exists.
  std::erase_if(m_points, [&](const MapDevInfo& point) { return isGone(FieldText(point.szMapName)); });
  std::erase_if(m_maps, [&](const MapInfo& map) { return isGone(FieldText(map.szName)); });
  std::erase_if(m_sizes, [&](const MapSizeInfo& size) { return isGone(FieldText(size.szMapName)); });
  ++m_generation;
  // The parent comes back empty when it was itself removed, as happens when parent names form a
  // loop, or when no map of that name is listed.
  if (parent != nullptr) *parent = isGone(kept) || FindMap(kept) == nullptr ? std::string() : kept;
  return true;
}

std::vector<const MapInfo*> CMapStore::SubMapsOf(std::string_view map) const {
  std::vector<const MapInfo*> subs;
  for (const MapInfo& each : m_maps) {
    // An empty map name gives the maps whose parent field is empty, that is, the top-level ones.
    if (FieldText(each.szParent) == map) subs.push_back(&each);
  }
  return subs;
}

std::vector<const MapDevInfo*> CMapStore::PointsOn(std::string_view map) const {
  std::vector<const MapDevInfo*> points;
  for (const MapDevInfo& point : m_points) {
    if (FieldText(point.szMapName) == map) points.push_back(&point);
  }
  return points;
}

const MapDevInfo* CMapStore::FindPoint(std::string_view devName) const {
  for (const MapDevInfo& point : m_points) {
    if (FieldText(point.szDevName) == devName) return &point;
  }
  return nullptr;
}

bool CMapStore::PlacePoint(std::string_view map, std::string_view devName, POINT at) {
  // The generation is bumped even when the point is moved to where it already was.
  ++m_generation;
  auto* point = const_cast<MapDevInfo*>(FindPoint(devName));
  const bool added = point == nullptr;
  if (added) {
    // The record is appended before its address is taken, so growth of the vector cannot leave
    // point dangling.
    m_points.emplace_back();
    point = &m_points.back();
    // Only a new record gets the device name; a moved point keeps its name, its nAlarm and its
    // other bytes.
    SetField(point->szDevName, devName);
  }
  SetField(point->szMapName, map);
  point->x = at.x;
  point->y = at.y;
  return added;
}

bool CMapStore::RemovePoint(std::string_view devName) {
  const auto found = std::find_if(m_points.begin(), m_points.end(),
                                  [&](const MapDevInfo& point) { return FieldText(point.szDevName) == devName; });
  if (found == m_points.end()) return false;
  m_points.erase(found);
  ++m_generation;
  return true;
}

bool CMapStore::RenamePoint(std::string_view devName, std::string_view newName) {
  const auto found = std::find_if(m_points.begin(), m_points.end(),
                                  [&](const MapDevInfo& point) { return FieldText(point.szDevName) == devName; });
  // The new name must leave room for the terminating zero, so szDevName's 256 bytes allow at most
  // 255.
  if (found == m_points.end() || newName.empty() || newName.size() >= sizeof(found->szDevName)) return false;
  // The same name returns true with no change and no generation bump.
  if (devName == newName) return true;
  SetField(found->szDevName, newName);
  ++m_generation;
  return true;
}

const MapDevInfo* CMapStore::SetAlarm(std::string_view devName, std::string_view map, int state) {
  for (MapDevInfo& point : m_points) {
    // Matching both device and map means a device whose point is on another map gives null. The
    // generation is left alone because an alarm look is not a structural change.
    if (FieldText(point.szDevName) == devName && FieldText(point.szMapName) == map) {
      point.nAlarm = state;
      return &point;
    }
  }
  return nullptr;
}

SIZE CMapStore::PlaceSize(std::string_view map) const {
  for (const MapSizeInfo& size : m_sizes) {
    if (FieldText(size.szMapName) == map) return SIZE{size.nWidth, size.nHeight};
  }
  return SIZE{0, 0};
}

SIZE CMapStore::EnsurePlaceSize(std::string_view map, SIZE size) {
  const SIZE has = PlaceSize(map);
  // A size already present (cx above zero) is never replaced. A non-positive size, an empty name
  // or a name with no map changes nothing and returns what the map has, {0, 0} when none.
  if (has.cx > 0 || size.cx <= 0 || size.cy <= 0 || map.empty() || FindMap(map) == nullptr) return has;
  MapSizeInfo record;
  SetField(record.szMapName, map);
  if (FieldText(record.szMapName) != map) return has;  // a name longer than the field
  record.nWidth = size.cx;
  record.nHeight = size.cy;
  m_sizes.push_back(record);
  ++m_generation;
  return size;
}
