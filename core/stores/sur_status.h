// The remembered screen state: which device each pane of each monitor showed.
#pragma once

#include <list>
#include <map>

struct SurStatus {
  char DevId[256] = {};
  char DevName[256] = {};
  int WndNo = 0;       // pane number
  int MonitorNum = 0;  // monitor number
  int DispMode = 0;    // pane layout
};

extern std::list<SurStatus> g_lstSurStatus;  // the logged-in user's panes

// The layout each monitor's grid had last, by monitor number: the operator's
// choice, also for a grid that shows no device of the list. Kept in
// "Recover.xml" as a DispStatus element with the grid's MonitorNum.
extern std::map<int, int> g_mapDispMode;
