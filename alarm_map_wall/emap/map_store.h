// CMapStore: the e-map's maps and camera points, in file order, and their
// record files (map_records.h). Names are GBK texts compared byte for byte.
// The map window owns one and keeps its rules: a map name is unique, a device
// has at most one camera point, new records are appended zero-filled.
//
// Each map may have a place size: the map window's size that its places (the
// points on it, the links of its sub-maps) are measured in. The window draws
// them scaled from it to its size now, and measures new places in it, so a
// place stays on the same spot of the stretched picture whatever the window's
// size. A map without one keeps its places as window pixels.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "alarm_map_wall/emap/map_records.h"
#include "platform/win_types.h"

class CMapStore {
 public:
  // Fills the lists from the files of the program folder (ANSI, ending in a
  // separator). Records that cannot be used are left out with a log line: a
  // map without a name or with the name of a map before it, a point without a
  // map or device name, a place size of no map listed or not above zero. A
  // point of a device renamed after the files were written (former_names.h)
  // takes the name it has now, a point of a stream or channel its device lost
  // in a change goes, and the files are written so: the paths that could not
  // be written then (as Save).
  std::vector<std::string> Load(const std::string& programFolder);
  // Rewrites the files from the lists, the place sizes first (a crash between
  // the files leaves no place measured in a size not written); a file that
  // cannot be written (no "MapData" folder, a full disk) is logged and left as
  // it was, the others are still written. Returns the paths not written
  // (none: all were). A point is written with its normal look: an alarm look
  // is what the point shows while an alarm blinks, and no alarm outlives the
  // program.
  std::vector<std::string> Save(const std::string& programFolder) const;
  // The points follow the device list (g_lstDevInfo): a point of a device
  // renamed since takes its name now, a point of a device the list does not
  // hold goes. True when a point changed (the files are not written).
  bool FollowDeviceList();

  const std::vector<MapInfo>& Maps() const { return m_maps; }
  const std::vector<MapDevInfo>& Points() const { return m_points; }
  const std::vector<MapSizeInfo>& PlaceSizes() const { return m_sizes; }
  // Changes whenever a map or point is added, removed or moved (not for an
  // alarm look): what is drawn from the lists can be kept until it changes.
  uint64_t Generation() const { return m_generation; }

  // The first map of that name, or null.
  const MapInfo* FindMap(std::string_view name) const;
  // Appends a zero-filled map record; false (nothing changes) when a map of
  // that name exists. Texts longer than their field are cut.
  bool AddMap(std::string_view name, std::string_view picture, int type, std::string_view parent, POINT link);
  // Removes the map, every map below it (its sub-maps, theirs ...) and every
  // camera point on them. False when there is no such map; else `parent` is
  // the removed map's parent name (empty when there is no such map, or when
  // it went with it).
  bool DeleteMap(std::string_view name, std::string* parent);
  // The map's name with the names of every map below it.
  std::set<std::string> MapAndMapsBelow(std::string_view name) const;
  // True when a camera point lies on the map or on a map below it.
  bool HasPointsOnOrBelow(std::string_view name) const;
  // The maps whose parent is `map`, in list order.
  std::vector<const MapInfo*> SubMapsOf(std::string_view map) const;

  // The points on `map`, in list order.
  std::vector<const MapDevInfo*> PointsOn(std::string_view map) const;
  // The first point of the device on any map, or null.
  const MapDevInfo* FindPoint(std::string_view devName) const;
  // Places the device's point: a new zero-filled record appended, or, when
  // the device has a point, that point moved to `map` at `at` (its alarm look
  // kept). True when a new point was made.
  bool PlacePoint(std::string_view map, std::string_view devName, POINT at);
  // Removes the first point of the device on any map; false when it has none.
  bool RemovePoint(std::string_view devName);
  // The device's point takes the device's new name (it keeps its map and
  // place); false when the device has no point or the new name does not fit.
  bool RenamePoint(std::string_view devName, std::string_view newName);
  // Sets the alarm look of the device's first point on `map`: that point, or
  // null when the device has no point there.
  const MapDevInfo* SetAlarm(std::string_view devName, std::string_view map, int state);

  // The size the map's places are measured in; {0, 0} when it has none.
  SIZE PlaceSize(std::string_view map) const;
  // Gives the map its place size when it has none (a size not above zero is
  // not taken); the size it has then.
  SIZE EnsurePlaceSize(std::string_view map, SIZE size);

 private:
  std::vector<MapInfo> m_maps;
  std::vector<MapDevInfo> m_points;
  std::vector<MapSizeInfo> m_sizes;
  uint64_t m_generation = 0;
};
