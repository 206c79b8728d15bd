// "Config\\TVWall.xml": the TV wall's grid size and monitors between runs.
//
//   <TVWallInfo>
//       <TVWallX>rows</TVWallX>
//       <TVWallY>columns</TVWallY>
//       <MonitorList>                      (left out when there is no monitor)
//           <Monitor>                      (one per monitor, in list order)
//               <nBegin/> <nEnd/> <ptBx/> <ptBy/> <ptEx/> <ptEy/> <Status/>
//               <DevName/>                 (the camera's DevName, or empty)
//               <DecName/>                 (the decoder's DevName, or empty)
//
// A file that cannot be loaded is replaced by the default document (a damaged
// one kept as TVWall.xml.bad); its values count from the next start on.
#pragma once

#include <string>
#include <vector>

#include "alarm_map_wall/tvwall/tv_wall_model.h"

// The default document, byte for byte.
extern const char kTVWallDefaultDocument[];

// The program's path of the file.
std::string TVWallFilePath();

struct TVWallFileContent {
  int nRows = kTVWallStartLines;  // TVWallX
  int nCols = kTVWallStartLines;  // TVWallY
  std::vector<MonitorInfo> monitors;
  // A renamed device was read by a name it had, and the file could not be
  // written naming it as it is now.
  bool renamedUnsaved = false;
};

// Reads the file into `content` (left as it is when the file cannot be loaded:
// the default document is then written, and false returned). Grid sizes are
// held to 1..20; monitors whose cells lie outside the grid, or that share a cell
// with a monitor read before them, are left out; a state other than 1 to 4 is
// read as 1. Each such change is logged. Names are looked up in g_lstDevInfo;
// a name a device had before it was renamed (former_names.h) finds the device
// as it is now, and the file is written so.
bool LoadTVWallFile(const std::string& path, TVWallFileContent& content);

// Writes the grid size and the monitors into the existing file: the first
// MonitorList goes, TVWallX and TVWallY (where present) take the values, a new
// MonitorList is appended when there are monitors. Nothing is written when the
// file cannot be loaded or has no root. True when the file was written.
bool SaveTVWallFile(const std::string& path, const TVWallFileContent& content);
