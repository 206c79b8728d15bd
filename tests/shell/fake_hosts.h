// Hosts of the panels for the tests: each call is written down as a line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "shell/device_tree/device_list_host.h"
#include "shell/main_window/view_state.h"
#include "shell/navigation/page_host.h"

// The device list panel's host. Every call adds "Name(argument)" to `calls`;
// a device reads as its DevName, null as "-".
class FakeDeviceListHost : public CDeviceListHost {
 public:
  // Every call appends one entry here in call order, so a test can compare the whole sequence of
  // calls.
  std::vector<std::string> calls;
  // Set by both DropDevOnVideoWnd and SelectDropPane, so it holds the widget of whichever of them
  // ran last.
  QWidget* dropWnd = nullptr;
  // The size of this vector is the live grid count, and each entry caps the panes of that grid;
  // the default is one grid of four panes.
  std::vector<int> gridPanes = {4};  // panes of each live grid
  std::vector<MapEntry> maps;
  CString shownMap;
  // GetMapsHoldingDevice reads this with operator[], so an unlisted device name gets an empty
  // vector inserted and returned.
  std::map<CString, std::vector<CString>> deviceMaps;  // device name -> maps with its camera points
  bool recordSearchOnExtScreen = false;

  // A null pointer reads as "-" so that calls with no device still leave a readable entry.
  static std::string Name(const DevInfo* dev) { return dev != nullptr ? dev->DevName : "-"; }
  static std::string Name(const DevGroupInfo* group) { return group != nullptr ? group->GroupName : "-"; }

  void ShowDevInfo(DevGroupInfo* group) override { calls.push_back("ShowDevInfo(" + Name(group) + ")"); }
  void OnDevSelected(DevInfo* dev) override { calls.push_back("OnDevSelected(" + Name(dev) + ")"); }
  void ClearDevInfo() override { calls.push_back("ClearDevInfo"); }
  void OnVssChannelSelected(RelayDevice* dev) override {
    // A non-null relay device is logged without any name; only a null one gets "(-)".
    calls.push_back(dev != nullptr ? "OnVssChannelSelected" : "OnVssChannelSelected(-)");
  }
  void OnRecSchemeSelected(RecSchemeInfo*) override { calls.push_back("OnRecSchemeSelected"); }
  void DropDevOnVideoWnd(QWidget* wnd, DevInfo* dev) override {
    dropWnd = wnd;
    calls.push_back("DropDevOnVideoWnd(" + Name(dev) + ")");
  }
  void OpenDevInFreeWnd(DevInfo* dev) override { calls.push_back("OpenDevInFreeWnd(" + Name(dev) + ")"); }
  void DropDevOnTVWall(int x, int y, DevInfo* dev) override { calls.push_back(At("DropDevOnTVWall", x, y, dev)); }
  void DropChannelOnTVWall(int x, int y, DevInfo* dev) override {
    calls.push_back(At("DropChannelOnTVWall", x, y, dev));
  }
  void DropDevOnMap(int x, int y, DevInfo* dev) override { calls.push_back(At("DropDevOnMap", x, y, dev)); }
  int GetLiveGridCount() override { return static_cast<int>(gridPanes.size()); }
  int AddWatchInGrid(int grid, int pane, DevInfo* dev) override {
    // A pane at or past the grid's cap returns -100 and logs nothing. With the default {4}, pane 4
    // of grid 0 fails, while pane 3 logs "AddWatch(0,3,Gate)" and returns 0.
    if (pane >= gridPanes[static_cast<size_t>(grid)]) return -100;
    calls.push_back("AddWatch(" + std::to_string(grid) + "," + std::to_string(pane) + "," + Name(dev) + ")");
    return 0;
  }
  bool IsRecordSearchOnExtScreen() override { return recordSearchOnExtScreen; }
  void SetSearchDevInfo(DevInfo* dev) override { calls.push_back("SetSearchDevInfo(" + Name(dev) + ")"); }
  std::vector<MapEntry> GetMapList() override { return maps; }
  CString GetShownMapName() override { return shownMap; }
  // Storing the name lets a later GetShownMapName report the map this call showed.
  void ShowMap(const CString& name) override {
    shownMap = name;
    calls.push_back("ShowMap(" + name + ")");
  }
  // Unlisted device names go through operator[], which inserts an empty entry.
  std::vector<CString> GetMapsHoldingDevice(const CString& devName) override { return deviceMaps[devName]; }

  // Relay channels: the grid of the pane a drop finds (-1: no pane there).
  int dropPaneGrid = 0;
  int mainGridShown = 4;
  // Logs the call and records the widget even when no pane is found; a negative dropPaneGrid
  // returns false and leaves *grid unwritten.
  bool SelectDropPane(QWidget* wnd, int* grid) override {
    dropWnd = wnd;
    calls.push_back("SelectDropPane");
    if (dropPaneGrid < 0) return false;
    *grid = dropPaneGrid;
    return true;
  }
  void StopSelectedPane(int grid) override { calls.push_back("StopSelectedPane(" + std::to_string(grid) + ")"); }
  // Defined after the class, below the include of relay/login/vss_info.h, where it reads the relay
  // device's DevName.
  void CloseMainGridRelay(const RelayDevice& dev) override;
  void StopAllLivePanes() override { calls.push_back("StopAllLivePanes"); }
  int MainGridShownCount() override { return mainGridShown; }
  void SetExtGridRelayFlag(int flag) override { calls.push_back("SetExtGridRelayFlag(" + std::to_string(flag) + ")"); }

 private:
  // Formats a positioned drop: At("DropDevOnMap", 10, 20, a device named Gate) gives
  // "DropDevOnMap(10,20,Gate)".
  static std::string At(const char* name, int x, int y, const DevInfo* dev) {
    return std::string(name) + "(" + std::to_string(x) + "," + std::to_string(y) + "," + Name(dev) + ")";
  }
};

// The navigation bar's host: module switches set g_nCurModule as the main window does.
class FakePageHost : public CPageHost {
 public:
  std::vector<std::string> calls;
  // Indexed by the module numbers that Switch assigns, 0 for video through 5 for map.
  int moduleMonitor[6] = {0, 0, 0, 0, 0, 0};
  int extScreens = 0;
  bool multiScreen = false;
  CDeviceListDlg* panel = nullptr;

  void ShowVideoModule() override { Switch("ShowVideoModule", 0); }
  void ShowRecordModule() override { Switch("ShowRecordModule", 1); }
  void ShowAlarmModule() override { Switch("ShowAlarmModule", 2); }
  void ShowConfigModule() override { Switch("ShowConfigModule", 3); }
  void ShowTVWallModule() override { Switch("ShowTVWallModule", 4); }
  void ShowMapModule() override { Switch("ShowMapModule", 5); }
  int GetModuleMonitor(int module) override { return moduleMonitor[module]; }
  int GetExtScreenCount() override { return extScreens; }
  bool IsMultiScreen() override { return multiScreen; }
  void MoveModuleToScreen(int monitor) override {
    calls.push_back("MoveModuleToScreen(" + std::to_string(monitor) + ")");
  }
  void ShowResMsg(const CStringW& text, int type) override {
    // The wide text goes through QString into the codepage string, so it can be joined into a
    // std::string entry.
    calls.push_back("ShowResMsg(" + codepage::FromQString(QString::fromStdWString(text)) + "," + std::to_string(type) +
                    ")");
  }
  CDeviceListDlg* GetDeviceListDlg() override { return panel; }
  void RedrawCaptionBackground() override { calls.push_back("RedrawCaptionBackground"); }

 private:
  // Sets the global g_nCurModule after logging, so code that reads the current module sees the
  // switch just as it would after a real one.
  void Switch(const char* name, int module) {
    calls.push_back(name);
    g_nCurModule = module;
  }
};

#include "relay/login/vss_info.h"

inline void FakeDeviceListHost::CloseMainGridRelay(const RelayDevice& dev) {
  calls.push_back(std::string("CloseMainGridRelay(") + dev.DevName + ")");
}
