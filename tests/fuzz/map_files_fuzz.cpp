// The e-map's two record files of arbitrary bytes (cut, padded, fields
// without zeros, any positions): they load without reading past a field, the
// lists answer every question the map window asks, a map deleted takes what
// is below it, and what is saved loads again as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "alarm_map_wall/emap/map_geometry.h"
#include "alarm_map_wall/emap/map_records.h"
#include "alarm_map_wall/emap/map_store.h"
#include "common/temp_folder.h"
#include "platform/files/file_api.h"
#include "platform/files/paths.h"

namespace {

const TempFolder& Folder() {
  static TempFolder folder;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const std::string program = paths::FromNativePath(Folder().Path());
  fileapi::MakeDirectory(program + "MapData");
  // The first two bytes say where the map file ends and the point file begins.
  const size_t split = std::min<size_t>(size - 2, (static_cast<size_t>(data[0]) << 8 | data[1]) * 64);
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  fileapi::WriteWhole(MapInfoFilePath(program), bytes.data(), split);
  fileapi::WriteWhole(MapDevInfoFilePath(program), bytes.data() + split, bytes.size() - split);

  CMapStore store;
  store.Load(program);
  for (const MapInfo& map : store.Maps()) {
    const std::string_view name = FieldText(map.szName);
    if (name.empty() || name.size() > sizeof map.szName) std::abort();
    for (const MapInfo* sub : store.SubMapsOf(name)) mapgeom::Hits(POINT{sub->x, sub->y}, POINT{map.x, map.y});
    for (const MapDevInfo* point : store.PointsOn(name)) {
      mapgeom::NameBox(POINT{point->x, point->y}, SIZE{300, 20});
      store.SetAlarm(FieldText(point->szDevName), name, 1);
    }
    store.HasPointsOnOrBelow(name);
  }
  store.Save(program);
  CMapStore again;
  again.Load(program);
  if (again.Maps().size() != store.Maps().size() || again.Points().size() != store.Points().size()) std::abort();

  if (!store.Maps().empty()) {
    const std::string first(FieldText(store.Maps().front().szName));
    const std::set<std::string> below = store.MapAndMapsBelow(first);
    std::string parent;
    if (!store.DeleteMap(first, &parent)) std::abort();
    for (const MapInfo& map : store.Maps()) {
      if (below.count(std::string(FieldText(map.szName))) != 0) std::abort();
    }
    for (const MapDevInfo& point : store.Points()) {
      if (below.count(std::string(FieldText(point.szMapName))) != 0) std::abort();
    }
    if (!parent.empty() && store.FindMap(parent) == nullptr) std::abort();
  }
  return 0;
}
