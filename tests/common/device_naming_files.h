// The files of a program folder that name devices (the record schemes, the
// panes shown last, the patrol plans, the broadcast list, the TV wall and the
// maps), read as they are now: what the tests compare byte for byte when
// nothing may have been written over them.
#pragma once

#include <map>
#include <string>

#include "common/file_bytes.h"
#include "common/temp_folder.h"

inline std::map<std::string, std::string> DeviceNamingFiles(const TempFolder& folder) {
  std::map<std::string, std::string> files;
  for (const char* file :
       {"Config/RecInfo.xml", "Config/Recover.xml", "Config/PatrolInfo.xml", "Config/BroadcastInfo.xml",
        "Config/TVWall.xml", "MapData/MapInfo.dll", "MapData/MapDevInfo.dll"}) {
    files[file] = ReadFile(folder.File(file));
  }
  return files;
}
