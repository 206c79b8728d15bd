// The map-list tree of a device list panel as the map window reaches it: the
// main window's panel (filled by the main window) and the e-map page's own
// (filled by the main window when it makes the page's panel). An empty hook
// does nothing. The panel keeps its tree only while it shows the map list.
#pragma once

#include <functional>
#include <string>

struct MapListPanel {
  // Rebuilds the map-list tree from the map window's maps.
  std::function<void()> RefreshMapList;
  // Adds one map's item under its parent map's (or the root when `parent` is empty).
  std::function<void(const std::string& map, const std::string& parent)> AddMapItem;
  // Selects and shows that map's item.
  std::function<void(const std::string& map)> SelectMapItem;

  void Refresh() const {
    if (RefreshMapList) RefreshMapList();
  }
  void Add(const std::string& map, const std::string& parent) const {
    if (AddMapItem) AddMapItem(map, parent);
  }
  void Select(const std::string& map) const {
    if (SelectMapItem) SelectMapItem(map);
  }
};

class CDeviceListDlg;
class QWidget;

// The e-map page's own device list panel, made by the main window for the page
// (host code 5): the panel for the main window's calls, its widget for the
// page's layout, its map-list mode and its map-list tree.
struct MapPagePanel {
  CDeviceListDlg* panel = nullptr;
  QWidget* widget = nullptr;
  std::function<void()> ShowMapList;
  MapListPanel mapList;
};
