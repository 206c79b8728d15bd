// The stores that name a device, as a start finds them: a program folder with
// a device list and every store naming its devices (a record scheme, a
// remembered pane, a patrol plan, the broadcast list, a TV-wall monitor and a
// map point each), the lists read as the program reads them at start (without
// windows), and what each store names then.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "alarm_map_wall/emap/map_store.h"
#include "alarm_map_wall/tvwall/tv_wall_file.h"
#include "common/file_bytes.h"
#include "core/config_files/config_xml_testing.h"
#include "core/config_files/store_problems.h"
#include "core/devices/device_store_hold.h"
#include "core/devices/former_names.h"
#include "core/program/module_path.h"
#include "core/stores/dev_info_store.h"
#include "core/stores/rec_scheme_store.h"
#include "core/stores/sur_status_store.h"
#include "live/audio/broadcast_info.h"
#include "live/patrol/patrol_info.h"
#include "tests/shell/dev_records.h"
#include "tests/shell/main_window_fixture.h"

namespace device_stores {

namespace fs = std::filesystem;

inline DevInfo Record(const char* id, const char* name, int type, int channel = 0, int channels = 0) {
  DevInfo dev = Dev(id, name, type, "Default", 0, channel);
  dev.NVRChannels = channels;
  dev.VideoPort = 554;
  dev.PtzPort = 8091;
  return dev;
}

using Keys = std::set<std::string>;  // "DevId|DevName" or a DevName alone

inline std::string Key(const std::string& devId, const std::string& devName) { return devId + "|" + devName; }

// Whether a store's file names `name` as a device's DevId or DevName (in an
// element's text, an attribute or a record's field).
inline bool FileNames(const std::string& text, const std::string& name) {
  for (const std::string& form : {">" + name + "<", "\"" + name + "\"", std::string(1, '\0') + name + '\0'}) {
    if (text.find(form) != std::string::npos) return true;
  }
  return false;
}

class DeviceStoresTest : public MainWindowTest {
 protected:
  void TearDown() override {
    SetProgramFileWrittenForTest(nullptr);
    ReleaseDeviceStores();
    ClearStoreProblems();
    g_szCurUser[0] = '\0';
    g_lstSurStatus.clear();
    MainWindowTest::TearDown();
  }

  // The files of a program that knows the device `records` (and a camera
  // "Yard" beside it): in a scheme, a remembered pane, a patrol plan, the
  // broadcast list, a TV-wall monitor and the map, each record where it can be.
  void WriteStores(const std::vector<DevInfo>& records) {
    fs::remove_all(folder_.File("Config"));
    fs::remove_all(folder_.File("MapData"));
    fs::create_directories(folder_.File("Config"));
    fs::create_directories(folder_.File("MapData"));
    ClearFormerNames();
    g_lstDevInfo.clear();
    ASSERT_NE(LoadDevInfo(), 0);  // the default document
    g_lstDevInfo.assign(records.begin(), records.end());
    g_lstDevInfo.push_back(Record("Yard", "Yard", 1));
    ASSERT_TRUE(SaveDevInfo());
    FreeRecSchemeList();
    LoadRecInfo();
    auto* scheme = NewScheme("Default Strategy", 1, TimeOfDay::FromHms(0, 0, 0), TimeOfDay::FromHms(23, 59, 59));
    std::string recover = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<RecoverInfo>\n";
    std::string points;
    std::string broadcast = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<BroadcastList audio=\"1\">\n";
    std::string monitors;
    CMapStore maps;
    maps.AddMap("Site", "plan.jpg", 0, "", POINT{});
    int pane = 0;
    for (const DevInfo& dev : g_lstDevInfo) {
      if (dev.DevType == kDevTypeNvr && dev.CurNVRChannel < 1) continue;  // an NVR records its channels
      scheme->lstDev.push_back(dev);
      recover += "\t<SurStauts UserName=\"admin\" DevId=\"" + FixedText(dev.DevId) + "\" DevName=\"" +
                 FixedText(dev.DevName) + "\" WndNo=\"" + std::to_string(pane) +
                 "\" MonitorNum=\"0\" DispMode=\"4\" />\n";
      broadcast += "\t<DevInfo DevId=\"" + FixedText(dev.DevId) + "\" DevName=\"" + FixedText(dev.DevName) + "\" />\n";
      if (dev.DevType != kDevTypeNvr) {  // named by its DevName alone
        points += "<Point><StayTime>10</StayTime><DevName1>" + FixedText(dev.DevName) + "</DevName1></Point>";
        monitors += "<Monitor><nBegin>" + std::to_string(pane) + "</nBegin><nEnd>" + std::to_string(pane) +
                    "</nEnd><Status>2</Status><DevName>" + FixedText(dev.DevName) +
                    "</DevName><DecName></DecName>"
                    "</Monitor>";
        maps.PlacePoint("Site", FixedText(dev.DevName), POINT{10 * pane, 10});
      }
      ++pane;
    }
    g_lstRecSchemeInfo.push_back(scheme);
    ASSERT_TRUE(SaveRecInfo());
    Write("Recover.xml", recover + "\t<DispStatus UserName=\"admin\" DispMode=\"4\" />\n</RecoverInfo>\n");
    Write("PatrolInfo.xml",
          "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<PatrolList><Patrol><DecodeName>Player-1"
          "</DecodeName>" +
              points + "</Patrol></PatrolList>\n");
    Write("BroadcastInfo.xml", broadcast + "</BroadcastList>\n");
    Write("TVWall.xml",
          "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<TVWallInfo><TVWallX>4</TVWallX><TVWallY>4"
          "</TVWallY><MonitorList>" +
              monitors + "</MonitorList></TVWallInfo>\n");
    ASSERT_TRUE(maps.Save(folder_.Path()).empty());
  }
  void Write(const char* name, const std::string& text) {
    std::ofstream(folder_.File(std::string("Config/") + name)) << text;
  }

  // The program's start: the lists read as the program reads them at start.
  void Start() {
    FreeRecSchemeList();
    g_lstDevInfo.clear();
    g_lstSurStatus.clear();
    ClearFormerNames();
    ASSERT_EQ(LoadDevInfo(), 0);
    LoadRecInfo();
    CopyFixedText(g_szCurUser, "admin");
    LoadRecoverInfo();
  }

  // What each store names after a start, in memory.
  std::map<std::string, Keys> Named() {
    std::map<std::string, Keys> named;
    for (const RecSchemeInfo* scheme : g_lstRecSchemeInfo) {
      for (const DevInfo& dev : scheme->lstDev) named["RecInfo.xml"].insert(Key(dev.DevId, dev.DevName));
    }
    for (const SurStatus& status : g_lstSurStatus) named["Recover.xml"].insert(Key(status.DevId, status.DevName));
    std::vector<PatrolPlan> plans;
    LoadPatrolInfo(plans);
    for (const PatrolPlan& plan : plans) {
      for (const PatrolPoint& point : plan.points) named["PatrolInfo.xml"].insert(point.DevName1);
    }
    BroadcastSettings broadcast;
    LoadBroadcastInfo(broadcast);
    for (const BroadcastDevice& dev : broadcast.devices) named["BroadcastInfo.xml"].insert(Key(dev.devId, dev.devName));
    TVWallFileContent wall;
    LoadTVWallFile(TVWallFilePath(), wall);
    for (const MonitorInfo& monitor : wall.monitors) {
      if (!monitor.strDevName.empty()) named["TVWall.xml"].insert(monitor.strDevName);
    }
    CMapStore maps;
    maps.Load(GetModuleDir());
    for (const MapDevInfo& point : maps.Points())
      named["MapDevInfo.dll"].insert(std::string(FieldText(point.szDevName)));
    return named;
  }

  // What a program that knows `records` names in each store.
  static std::map<std::string, Keys> Expected(const std::vector<DevInfo>& records) {
    std::map<std::string, Keys> named;
    std::vector<DevInfo> all = records;
    all.push_back(Record("Yard", "Yard", 1));
    for (const DevInfo& dev : all) {
      if (dev.DevType == kDevTypeNvr && dev.CurNVRChannel < 1) continue;
      for (const char* store : {"RecInfo.xml", "Recover.xml", "BroadcastInfo.xml"})
        named[store].insert(Key(dev.DevId, dev.DevName));
      if (dev.DevType == kDevTypeNvr) continue;
      for (const char* store : {"PatrolInfo.xml", "TVWall.xml", "MapDevInfo.dll"}) named[store].insert(dev.DevName);
    }
    return named;
  }
};

}  // namespace device_stores
